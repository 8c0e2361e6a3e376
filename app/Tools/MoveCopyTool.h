#pragma once

#include "Canvas/ToolController.h"
#include "MarkupModel/Markup.h"

#include <QList>

#include <optional>

// The tool of the move, copy, rotate and scale instrument while the canvas has one open:
// its clicks go to the instrument, and it previews the result under the pointer (the
// markups moved, turned or scaled at reduced opacity, the arms from the base point and a
// readout of the angle or factor).
class MoveCopyTool : public ToolController
{
public:
    using ToolController::ToolController;

    void mouseDown(const PagePoint& point, const PointerEvent& event) override;
    void mouseMoved(const PagePoint& point, const PointerEvent& event) override;
    void drawOverlay(QPainter& painter) override;
    QRectF previewBounds() const override;
    bool hasWorkInProgress() const override;
    bool wantsLineworkSnapping() const override { return true; }
    // Steps the instrument back one click.
    void cancel() override;

    // The last pointer position on the sheet; typed distances aim toward it.
    std::optional<PagePoint> cursor;

    // The angle the rotate preview shows, in (-180, 180], and its readout ("22.5°", "-90°").
    static double swingDegrees(const PagePoint& base, const PagePoint& reference, const PagePoint& cursor);
    static QString angleReadout(double degrees);
    // "× 0.50".
    static QString factorReadout(double factor);

private:
    // The markups as the instrument would leave them with the pointer where it is; empty
    // when nothing is previewed.
    QList<Markup> ghosts() const;
    // Where the readout is drawn and its text; absent when none shows.
    std::optional<std::pair<QPointF, QString>> readout() const;
};
