#pragma once

#include "Canvas/ToolController.h"

#include <QColor>

#include <optional>

class OverlaySession;

// The two tools of overlay comparison: they take the pane's pointer while the comparison
// matches points or sweeps a region, feed the comparison and draw their instruments over
// the sheet. Neither changes the drawing; both take the pointer unsnapped from the canvas.

// Matching points: each click records one point of a pair, snapped to the line ends of
// the sheet the click belongs to (the layer for the first of a pair, the base sheet for
// the second), or where it lands with Alt held or before the sheet's linework is read.
class OverlayAlignTool : public ToolController
{
public:
    using ToolController::ToolController;
    void mouseDown(const PagePoint& point, const PointerEvent& event) override;
    void mouseMoved(const PagePoint& point, const PointerEvent& event) override;
    void drawOverlay(QPainter& painter) override;
    QRectF previewBounds() const override;
    bool hasWorkInProgress() const override;
    bool wantsLineworkSnapping() const override { return false; }
    // Clears the comparison's alignment clicks, the cursor and the snap point.
    void cancel() override;

    // The last pointer position, and the snapped point under it (none out of reach).
    std::optional<PagePoint> cursor;
    std::optional<PagePoint> snap;

    // Where a click at point would land: a line end within the snap distance on the sheet
    // the next click belongs to; none with Alt held or nothing in reach.
    std::optional<PagePoint> snapCandidate(const PagePoint& point, const PointerEvent& event);
    // The prompt drawn by the pointer; empty without a collecting alignment.
    QString prompt() const;

    static QColor instrumentColor();
    static QColor instrumentUnderlay();

private:
    OverlaySession* session() const;
};

// Sweeping a region: a press and a drag span the rectangle compared; a sweep shorter than
// 6 view points takes nothing and sweeping goes on.
class OverlayRegionTool : public ToolController
{
public:
    using ToolController::ToolController;
    void mouseDown(const PagePoint& point, const PointerEvent& event) override;
    void mouseDragged(const PagePoint& point, const PointerEvent& event) override;
    void mouseUp(const PagePoint& point, const PointerEvent& event) override;
    void drawOverlay(QPainter& painter) override;
    QRectF previewBounds() const override;
    bool hasWorkInProgress() const override { return m_anchor.has_value(); }
    bool wantsLineworkSnapping() const override { return false; }
    // Clears the drag and stops the comparison's region sweep.
    void cancel() override;

private:
    OverlaySession* session() const;
    std::optional<PagePoint> m_anchor;
    std::optional<PagePoint> m_current;
};
