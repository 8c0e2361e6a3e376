#pragma once

#include "MarkupModel/PagePoint.h"
#include "PointerEvent.h"

#include <QRectF>

#include <optional>
#include <variant>

class CanvasController;
class QPainter;

// What a drawing tool accepts as a typed size: the point it is measured from (which finds
// the calibration that governs it) and whether a width and height, or a circle value, may
// be typed besides a length.
struct TypedDimensionRequest
{
    PagePoint anchor;
    bool acceptsSize = false;
    bool acceptsCircle = false;

    bool operator==(const TypedDimensionRequest&) const = default;
};

// A typed size handed to a tool, in page points: a length, a width and height, or a radius.
struct TypedDimension
{
    struct Length
    {
        double value = 0;
        bool operator==(const Length&) const = default;
    };
    struct Size
    {
        double width = 0;
        double height = 0;
        bool operator==(const Size&) const = default;
    };
    struct Radius
    {
        double value = 0;
        bool operator==(const Radius&) const = default;
    };

    std::variant<Length, Size, Radius> value;

    bool operator==(const TypedDimension&) const = default;
};

// One canvas tool. The pane's canvas controller owns its tools and hands the active one
// the pane's pointer events as page points of the sheet it works on, asks it to draw its
// preview over the sheet, and lets it answer Return (finish) and Escape (cancel). Every
// operation has the answer of a tool with nothing to do, so a tool implements only what it
// does. A tool keeps its canvas non-owning: the canvas outlives its tools.
class ToolController
{
public:
    explicit ToolController(CanvasController* canvas) : m_canvas(canvas) {}
    virtual ~ToolController() = default;

    ToolController(const ToolController&) = delete;
    ToolController& operator=(const ToolController&) = delete;

    CanvasController* canvas() const { return m_canvas; }

    // 1-6: a press (snapped point), a drag, a release, a hover, a double click (the exact
    // point) and a secondary press.
    virtual void mouseDown(const PagePoint& point, const PointerEvent& event) = 0;
    virtual void mouseDragged(const PagePoint& point, const PointerEvent& event);
    virtual void mouseUp(const PagePoint& point, const PointerEvent& event);
    virtual void mouseMoved(const PagePoint& point, const PointerEvent& event);
    virtual void doubleClick(const PagePoint& point, const PointerEvent& event);
    virtual void rightMouseDown(const PagePoint& point, const PointerEvent& event);
    // 7: draws the preview in overlay coordinates.
    virtual void drawOverlay(QPainter& painter);
    // The overlay rectangle the preview covers now (overlay coordinates); empty when the
    // tool draws nothing. After each pointer event the canvas repaints the preview's
    // rectangles from before and after the event and nothing else, so a tool whose
    // preview follows the pointer reports its bounds here instead of repainting itself.
    virtual QRectF previewBounds() const;
    // 8: something is half done; Return finishes it, Escape cancels it.
    virtual bool hasWorkInProgress() const;
    // 9: whether pointer points snap to the sheet's linework.
    virtual bool wantsLineworkSnapping() const;
    // 10: present while typed digits may give the size of what is being drawn.
    virtual std::optional<TypedDimensionRequest> typedDimensionRequest() const;
    // 11: applies a typed size; true when further values are still accepted.
    virtual bool applyTypedDimension(const TypedDimension& dimension);
    // 12: completes the work in progress.
    virtual void finish();
    // 13: abandons the work in progress and clears the tool's transient state.
    virtual void cancel();
    // The last pointer position on the sheet, for a tool that aims typed distances toward
    // it (the move/copy instrument); none for the others.
    virtual std::optional<PagePoint> trackedPointer() const;

private:
    CanvasController* m_canvas;
};
