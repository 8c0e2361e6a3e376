#pragma once

#include "Canvas/ToolController.h"

#include "MarkupModel/Markup.h"
#include "SnipEngine/SnipEntry.h"

#include <QImage>
#include <QString>

#include <optional>

// The snip tool: a drag cuts a rectangle of the sheet into a remembered snip; armed with a
// remembered snip it places it instead, at its captured size by a click or at the size a
// drag from its centre sets.
class SnipTool : public ToolController
{
public:
    // A capture smaller than this (view points, each side) cuts nothing.
    static constexpr double minimumSide = 8;
    // A placement drag up to this (view points) is a click: the snip keeps its size.
    static constexpr double clickTolerance = 6;

    using ToolController::ToolController;

    // Enters paste mode with the entry (replacing one armed before); a capture in progress
    // is dropped.
    void arm(const SnipEntry& entry);
    const std::optional<SnipEntry>& armedEntry() const { return m_captured; }

    void mouseDown(const PagePoint& point, const PointerEvent& event) override;
    void mouseDragged(const PagePoint& point, const PointerEvent& event) override;
    void mouseUp(const PagePoint& point, const PointerEvent& event) override;
    void mouseMoved(const PagePoint& point, const PointerEvent& event) override;
    void drawOverlay(QPainter& painter) override;
    QRectF previewBounds() const override;
    // A capture from its press, a placement from its press; an armed entry alone is not
    // work in progress, so that the sheet under the pointer follows it until the press.
    bool hasWorkInProgress() const override;
    void cancel() override;

    // The markup a placement at the point and scale adds on the current sheet; absent
    // without an armed entry or a sheet.
    std::optional<Markup> placement(const PagePoint& centre, double scale) const;

    // The point squared about start: both sides the larger distance, each keeping its
    // direction.
    static PagePoint squared(const PagePoint& start, const PagePoint& point);

private:
    void capture(const PagePoint& end);
    void place(const PagePoint& end);
    // The ghost's markup at this moment; absent when none is drawn.
    std::optional<Markup> ghost() const;

    std::optional<PagePoint> m_captureStart;
    std::optional<PagePoint> m_captureCurrent;
    std::optional<int> m_capturePageIndex;
    std::optional<SnipEntry> m_captured;
    std::optional<PagePoint> m_hover;
    std::optional<PagePoint> m_pasteAnchor;
    std::optional<PagePoint> m_pasteCurrent;
    // The ghost drawn once into a picture that follows the pointer: drawing a snip reads its
    // payload, far too slow to do again for every move. Drawn anew when the entry, its size
    // on screen or the sheet's turn changes.
    struct GhostPicture
    {
        QString key;
        QImage image;
    };
    std::optional<GhostPicture> m_ghostPicture;
};
