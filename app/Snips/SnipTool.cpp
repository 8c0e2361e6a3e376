/*
 * Runs both modes of the snip tool from one set of pointer handlers. With no armed entry, a press,
 * drag and release on the current sheet cut a rectangle through SnipCapture. With an armed entry,
 * a press sets the centre, a drag sets the scale, and the release adds the placed markup. A press
 * sets the three capture fields together and capture or cancel clears them together. The overlay
 * draws the capture rectangle if there is one, else the ghost from ghost(), rendered into a
 * picture kept until its key changes. Static registration routes the canvas's drop, refusal and
 * paste callbacks to SnipCapture and this tool.
 */
#include "SnipTool.h"

#include "SnipCapture.h"

#include "Canvas/CanvasController.h"
#include "Canvas/MarkupOverlayView.h"
#include "Canvas/ToolRegistry.h"
#include "SheetView/DrawingView.h"

#include "SnipEngine/SnipMemory.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// The click tolerance in page points, a point put exactly at it included.
double clickReach(const CanvasController& canvas)
{
    // The factor widens the reach by a billionth, so rounding in the view-to-page conversion
    // cannot push a drag of exactly the tolerance just past it.
    return SnipCapture::pagePoints(canvas, SnipTool::clickTolerance) * (1 + 1e-9);
}

} // namespace

// The ghost picture is kept here. Its key begins with the entry's id, so a different entry redraws
// it on the next overlay.
void SnipTool::arm(const SnipEntry& entry)
{
    m_captureStart.reset();
    m_captureCurrent.reset();
    m_capturePageIndex.reset();
    m_captured = entry;
    canvas()->refreshChrome();
}

PagePoint SnipTool::squared(const PagePoint& start, const PagePoint& point)
{
    // Example: start (0, 0) and point (3, −5) give side 5 and the result (5, −5).
    const double side = std::max(std::abs(point.x - start.x), std::abs(point.y - start.y));
    return PagePoint{start.x + (point.x < start.x ? -side : side), start.y + (point.y < start.y ? -side : side)};
}

void SnipTool::mouseDown(const PagePoint& point, const PointerEvent&)
{
    // Once armed, a press only anchors the placement centre. It never starts a capture.
    if (m_captured) {
        m_pasteAnchor = point;
        m_pasteCurrent = point;
        return;
    }
    const std::optional<int> page = canvas()->currentPageIndex();
    // With no current sheet the press is ignored, and the later drag and release find no start.
    if (!page)
        return;
    m_captureStart = point;
    m_captureCurrent = point;
    m_capturePageIndex = *page;
}

void SnipTool::mouseDragged(const PagePoint& point, const PointerEvent& event)
{
    if (m_captured) {
        if (m_pasteAnchor)
            m_pasteCurrent = point;
        return;
    }
    if (!m_captureStart)
        return;
    // Shift squares each drag position about the start. Releasing without Shift keeps the
    // unsquared point.
    m_captureCurrent = event.modifiers.testFlag(Qt::ShiftModifier) ? squared(*m_captureStart, point) : point;
}

void SnipTool::mouseUp(const PagePoint& point, const PointerEvent& event)
{
    if (m_captured) {
        place(point);
        return;
    }
    // When no capture was started, capture() returns at once, so passing the raw point costs
    // nothing.
    capture(event.modifiers.testFlag(Qt::ShiftModifier) && m_captureStart ? squared(*m_captureStart, point) : point);
}

void SnipTool::mouseMoved(const PagePoint& point, const PointerEvent&)
{
    // Hover is only tracked while armed. ghost() shows the entry there at scale 1 until a press.
    if (m_captured)
        m_hover = point;
}

void SnipTool::capture(const PagePoint& end)
{
    if (!m_captureStart || !m_capturePageIndex)
        return;
    const PagePoint start = *m_captureStart;
    const int pageIndex = *m_capturePageIndex;
    // The capture state is cleared before cutting, because conclude may end this tool.
    m_captureStart.reset();
    m_captureCurrent.reset();
    m_capturePageIndex.reset();
    CanvasController* canvas = this->canvas();
    const PageRect rect = PageRect::fromCorners(start, end);
    const double minimum = SnipCapture::pagePoints(*canvas, minimumSide);
    // Both sides must exceed the minimum. A side exactly at it cuts nothing.
    if (rect.width > minimum && rect.height > minimum) {
        if (const std::optional<SnipEntry> entry = SnipCapture::cut(*canvas, pageIndex, rect, std::nullopt)) {
            // Selecting cancels this tool: nothing of it is touched after this.
            SnipCapture::conclude(*canvas, *entry, pageIndex, end);
            canvas->refreshChrome();
            return;
        }
    }
    // A capture that was too small or cut nothing still refreshes, so the dashed rectangle goes
    // away.
    canvas->refreshChrome();
}

std::optional<Markup> SnipTool::placement(const PagePoint& centre, double scale) const
{
    // Placement uses the sheet current now, not the one under the press.
    const std::optional<int> page = canvas()->currentPageIndex();
    if (!m_captured || !page)
        return std::nullopt;
    return SnipMemory::placedMarkup(*m_captured, centre, scale, SnipCapture::target(*canvas(), *page));
}

void SnipTool::place(const PagePoint& end)
{
    if (!m_pasteAnchor || !m_captured)
        return;
    const PagePoint anchor = *m_pasteAnchor;
    // The scale is measured from the anchor to the release. A drag within clickReach keeps the
    // captured size.
    const double scale = SnipMemory::pasteScale(*m_captured, anchor, end, clickReach(*canvas()));
    m_pasteAnchor.reset();
    m_pasteCurrent.reset();
    m_hover.reset();
    const std::optional<Markup> markup = placement(anchor, scale);
    // With no sheet nothing is added, and the entry stays armed for another try.
    if (!markup) {
        canvas()->refreshChrome();
        return;
    }
    // The action name is read before the entry is reset, because it comes from the entry.
    const QString name = SnipMemory::placementActionName(*m_captured);
    m_captured.reset();
    m_ghostPicture.reset();
    canvas()->addMarkup(*markup, name);
}

std::optional<Markup> SnipTool::ghost() const
{
    if (!m_captured)
        return std::nullopt;
    // While a placement press is held, the ghost sits at the anchor, scaled by the drag so far (1
    // before any drag). Otherwise it follows the hover.
    if (m_pasteAnchor) {
        const double scale =
            m_pasteCurrent ? SnipMemory::pasteScale(*m_captured, *m_pasteAnchor, *m_pasteCurrent, clickReach(*canvas()))
                           : 1;
        return placement(*m_pasteAnchor, scale);
    }
    if (m_hover)
        return placement(*m_hover, 1);
    return std::nullopt;
}

void SnipTool::drawOverlay(QPainter& painter)
{
    if (m_captureStart && m_captureCurrent && m_capturePageIndex) {
        const std::optional<QRectF> rect =
            canvas()->overlayRect(PageRect::fromCorners(*m_captureStart, *m_captureCurrent), *m_capturePageIndex);
        if (!rect)
            return;
        painter.save();
        painter.fillRect(*rect, SnipCapture::ink(0.08));
        // Below half a pixel in both directions only the tint is drawn. An outline would be a dot.
        if (rect->width() > 0.5 || rect->height() > 0.5) {
            QPen pen(SnipCapture::ink(1), 1);
            pen.setDashPattern({5, 3});
            painter.setPen(pen);
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(*rect);
        }
        painter.restore();
        return;
    }
    const std::optional<Markup> markup = ghost();
    if (!markup)
        return;
    const std::optional<QRectF> box = canvas()->overlayRect(markup->renderBounds(), int(markup->pageIndex));
    if (!box)
        return;
    // Whole pixels around the ghost, so that the picture only moves between frames.
    const QRectF bounds = box->normalized();
    // Example: left 10.4 and width 20.2 give origin x 9 and width 24. The image then spans 9 to 33
    // around the ghost's 10.4 to 30.6.
    const QPointF origin(std::floor(bounds.left()) - 1, std::floor(bounds.top()) - 1);
    const QSize size(int(std::ceil(bounds.width())) + 3, int(std::ceil(bounds.height())) + 3);
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1;
    // Past 40 million device pixels the ghost is drawn directly rather than cached.
    if (size.width() * size.height() * ratio * ratio > 40'000'000) {
        canvas()->drawGhost(*markup, painter);
        return;
    }
    const PageRect placed = markup->geometryBounds();
    // The key holds no position, so a pointer move alone reuses the picture. A new entry, sheet,
    // placed size, pixel size, ratio, width fraction or symbol turn redraws it.
    const QString key = m_captured->id.toString() +
                        QStringLiteral("/%1/%2/%3/%4/%5/%6/%7")
                            .arg(markup->pageIndex)
                            .arg(placed.width, 0, 'f', 3)
                            .arg(placed.height, 0, 'f', 3)
                            .arg(size.width())
                            .arg(size.height())
                            .arg(ratio)
                            .arg(bounds.width() - std::floor(bounds.width()), 0, 'f', 1) +
                        QStringLiteral("/%1").arg(markup->symbolTurns.value_or(0));
    if (!m_ghostPicture || m_ghostPicture->key != key) {
        QImage image(size * ratio, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(ratio);
        image.fill(Qt::transparent);
        QPainter picture(&image);
        picture.setRenderHints(painter.renderHints());
        // Shifting by −origin makes drawGhost, which paints at overlay coordinates, land inside
        // the image.
        picture.translate(-origin);
        canvas()->drawGhost(*markup, picture);
        picture.end();
        m_ghostPicture = GhostPicture{key, image};
    }
    painter.drawImage(origin, m_ghostPicture->image);
}

QRectF SnipTool::previewBounds() const
{
    std::optional<QRectF> rect;
    if (m_captureStart && m_captureCurrent && m_capturePageIndex)
        rect = canvas()->overlayRect(PageRect::fromCorners(*m_captureStart, *m_captureCurrent), *m_capturePageIndex);
    else if (const std::optional<Markup> markup = ghost())
        rect = canvas()->overlayRect(markup->renderBounds(), int(markup->pageIndex));
    // The rect is padded by 2 on each side so the outline pen stays inside the refreshed area.
    return rect ? rect->normalized().adjusted(-2, -2, 2, 2) : QRectF();
}

bool SnipTool::hasWorkInProgress() const
{
    return m_captureStart.has_value() || m_pasteAnchor.has_value();
}

void SnipTool::cancel()
{
    m_captureStart.reset();
    m_captureCurrent.reset();
    m_capturePageIndex.reset();
    // Unlike arm, cancel also drops the armed entry and its cached picture.
    m_captured.reset();
    m_ghostPicture.reset();
    m_hover.reset();
    m_pasteAnchor.reset();
    m_pasteCurrent.reset();
    canvas()->refreshChrome();
}

// Enters the tool in the tool registry as the library loads, and arms it for the canvas's
// paste commands.
namespace {
[[maybe_unused]] const bool snipToolRegistered = ToolRegistry::registerTool<SnipTool>({ToolKind::snip});
// This runs once at static initialisation and sets the canvas's static hooks.
[[maybe_unused]] const bool snipPlacingRegistered = [] {
    MarkupOverlayView::placeDroppedImage() = [](CanvasController& canvas, const QByteArray& bytes,
                                                const QPointF& overlayPoint) {
        return SnipCapture::placeDroppedImage(canvas, bytes, overlayPoint);
    };
    CanvasController::imageRefused() = [](CanvasController& canvas, const QString& reason) {
        SnipCapture::reportImageError(canvas, reason);
    };
    CanvasController::placeSnip() = [](CanvasController& canvas, const SnipEntry& entry) {
        // If the canvas holds no SnipTool for the snip kind, the paste does nothing.
        if (auto* snip = dynamic_cast<SnipTool*>(canvas.tool(ToolKind::snip)))
            snip->arm(entry);
    };
    return true;
}();
} // namespace
