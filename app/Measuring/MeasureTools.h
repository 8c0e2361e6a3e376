#pragma once

#include "Canvas/ToolController.h"
#include "Canvas/ToolKind.h"

#include "MarkupModel/Markup.h"

#include <QList>

#include <optional>

// The measuring tools and the calibration's reference line. Thresholds are distances on
// screen: 3 view points for the shortest length (and to tell a click from a drag), 7 for
// the closing click of an area, 8 for the shortest reference line. A length, path or area
// started where no scale governs opens the calibration bar instead; a count needs none.
// Finished measurements go through the canvas as one step each and are selected.

// A straight distance: dragged from start to end, or a click at the start and a click (or
// double click) at the end. Return leaves it; Escape drops it.
class MeasureLengthTool : public ToolController
{
public:
    using ToolController::ToolController;

    const std::optional<Markup>& draft() const { return m_draft; }
    bool awaitingSecondPoint() const { return m_awaitingSecondPoint; }

    void mouseDown(const PagePoint& point, const PointerEvent& event) override;
    void mouseDragged(const PagePoint& point, const PointerEvent& event) override;
    void mouseUp(const PagePoint& point, const PointerEvent& event) override;
    void mouseMoved(const PagePoint& point, const PointerEvent& event) override;
    void doubleClick(const PagePoint& point, const PointerEvent& event) override;
    void drawOverlay(QPainter& painter) override;
    QRectF previewBounds() const override;
    bool hasWorkInProgress() const override { return m_draft.has_value(); }
    bool wantsLineworkSnapping() const override { return true; }
    std::optional<TypedDimensionRequest> typedDimensionRequest() const override;
    // Lays the length toward the pointer (screen right when it is near the start) and
    // commits it; always false: a length takes one value.
    bool applyTypedDimension(const TypedDimension& dimension) override;
    void cancel() override;

private:
    void follow(const PagePoint& point, const PointerEvent& event);
    void commitFinalEnd(const PagePoint& end);

    std::optional<PagePoint> m_anchor;
    std::optional<Markup> m_draft;
    bool m_awaitingSecondPoint = false;
};

// A polyline (path) or a polygon (area) placed click by click; a double click or Return
// finishes, and an area also closes with a click near its first vertex. The scale is the
// one at the first vertex.
class VertexMeasureTool : public ToolController
{
public:
    const QList<PagePoint>& vertices() const { return m_vertices; }
    // The measurement shown while placing: the vertices and the pointer; absent below two.
    std::optional<Markup> ghost() const;

    void mouseDown(const PagePoint& point, const PointerEvent& event) override;
    void mouseMoved(const PagePoint& point, const PointerEvent& event) override;
    void doubleClick(const PagePoint& point, const PointerEvent& event) override;
    void drawOverlay(QPainter& painter) override;
    QRectF previewBounds() const override;
    bool hasWorkInProgress() const override { return !m_vertices.isEmpty(); }
    bool wantsLineworkSnapping() const override { return true; }
    std::optional<TypedDimensionRequest> typedDimensionRequest() const override;
    // Appends a vertex the typed length away toward the pointer; true, so the entry stays
    // open for the next segment.
    bool applyTypedDimension(const TypedDimension& dimension) override;
    void finish() override;
    void cancel() override;

protected:
    VertexMeasureTool(CanvasController* canvas, bool area) : ToolController(canvas), m_area(area) {}

private:
    // The measurement of the given points as it would be committed (or shown as a ghost).
    std::optional<Markup> measurement(const QList<PagePoint>& points) const;
    void reset();

    bool m_area;
    QList<PagePoint> m_vertices;
    std::optional<int> m_pageIndex;
    std::optional<double> m_mmPerPoint;
    std::optional<PagePoint> m_hover;
};

class MeasurePathTool : public VertexMeasureTool
{
public:
    explicit MeasurePathTool(CanvasController* canvas) : VertexMeasureTool(canvas, false) {}
};

class MeasureAreaTool : public VertexMeasureTool
{
public:
    explicit MeasureAreaTool(CanvasController* canvas) : VertexMeasureTool(canvas, true) {}
};

// Counts items: each click drops a marker; Return or a double click makes them one count.
// No scale needed (a count on an uncalibrated sheet stores 0), no snapping, no angle lock.
class CountTool : public ToolController
{
public:
    using ToolController::ToolController;

    const QList<PagePoint>& points() const { return m_points; }

    void mouseDown(const PagePoint& point, const PointerEvent& event) override;
    void doubleClick(const PagePoint& point, const PointerEvent& event) override;
    void drawOverlay(QPainter& painter) override;
    QRectF previewBounds() const override;
    bool hasWorkInProgress() const override { return !m_points.isEmpty(); }
    void finish() override;
    void cancel() override;

    // The count so far, as it would be committed on a sheet.
    Markup draft(int pageIndex) const;

private:
    QList<PagePoint> m_points;
    std::optional<int> m_pageIndex;
};

// Draws the reference line of a calibration by a known dimension and hands it to the
// session; a line of 8 view points or less is dropped.
class CalibrateLineTool : public ToolController
{
public:
    using ToolController::ToolController;
    void mouseDown(const PagePoint& point, const PointerEvent& event) override;
    void mouseDragged(const PagePoint& point, const PointerEvent& event) override;
    void mouseUp(const PagePoint& point, const PointerEvent& event) override;
    // The line being dragged, else the session's line while a session runs.
    void drawOverlay(QPainter& painter) override;
    QRectF previewBounds() const override;
    bool hasWorkInProgress() const override { return anchor.has_value(); }
    bool wantsLineworkSnapping() const override { return true; }
    // Clears both points and refreshes the chrome.
    void cancel() override;

    std::optional<PagePoint> anchor;
    std::optional<PagePoint> current;

private:
    std::optional<std::pair<PagePoint, PagePoint>> shownLine() const;
};
