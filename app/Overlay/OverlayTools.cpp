/*
 * Drives the pointer during an overlay comparison. The matching tool turns each click into one
 * point of an alignment pair on the session's model, snapping it to the linework of the sheet the
 * click belongs to. The region tool turns a press, drag and release into a rectangle handed to the
 * model. Both look up their session through the canvas on every call and do nothing when no
 * overlay session runs. Between events the matching tool keeps the last pointer and snap point for
 * drawOverlay, and the region tool keeps the drag's two corners from press to release. Every mark
 * is drawn twice, a wide pale underlay and then the colour, so it reads over dark and light
 * linework alike.
 */
#include "OverlayTools.h"

#include "OverlaySession.h"

#include "Canvas/CanvasController.h"
#include "Canvas/MarkupOverlayView.h"
#include "Foundation/AppSettings.h"
#include "SheetView/DrawingView.h"

#include "OverlayEngine/OverlayCompositor.h"
#include "Snapping/VectorSnapIndex.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {

// The markup colour's own alpha is dropped so that instrument marks are always opaque.
QColor instrumentColourOf(const MarkupColor& color)
{
    return QColor::fromRgbF(float(color.red), float(color.green), float(color.blue), 1.0f);
}

QFont instrumentFont()
{
    QFont font;
    font.setPointSizeF(10);
    font.setWeight(QFont::DemiBold);
    return font;
}

// A text on the label ground, its baseline starting at origin.
void drawInstrumentLabel(QPainter& painter, const QString& text, const QPointF& origin, const QColor& color)
{
    // The ground is padded 3 points on each side and reaches h above the baseline. For example, a
    // text 20 wide and 8 high at (100, 50) is filled from (97, 39) to (123, 53).
    const QFont font = instrumentFont();
    const QFontMetricsF metrics(font);
    const QRectF bounds = metrics.tightBoundingRect(text);
    const double w = bounds.width();
    const double h = bounds.height();
    painter.fillRect(QRectF(origin.x() - 3, origin.y() - h - 3, w + 6, h + 6), QColor::fromRgbF(1, 1, 1, 0.88f));
    painter.setFont(font);
    painter.setPen(color);
    painter.drawText(origin, text);
}

void drawInstrumentRing(QPainter& painter, const QPointF& centre, double diameter, const QColor& color)
{
    const QRectF ring(centre.x() - diameter / 2, centre.y() - diameter / 2, diameter, diameter);
    painter.setBrush(Qt::NoBrush);
    // A 3-wide pale ring lies under the 1.5-wide coloured ring, so the ring stays visible on any
    // linework.
    painter.setPen(QPen(OverlayAlignTool::instrumentUnderlay(), 3));
    painter.drawEllipse(ring);
    painter.setPen(QPen(color, 1.5));
    painter.drawEllipse(ring);
}

// The marker is a ring 10 across. A filled centre dot marks a layer point and no dot marks a base
// point. The pair's number sits below and to the right of the ring.
void drawPointMarker(QPainter& painter, const QPointF& centre, const QColor& color, bool dot, int number)
{
    drawInstrumentRing(painter, centre, 10, color);
    if (dot) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        painter.drawEllipse(centre, 2, 2);
        painter.setBrush(Qt::NoBrush);
    }
    drawInstrumentLabel(painter, QString::number(number), centre + QPointF(9, 7), color);
}

void drawInstrumentDash(QPainter& painter, const QPointF& from, const QPointF& to)
{
    // A dash between points less than half a point apart is skipped, for example when a pair's two
    // points coincide on screen.
    if (std::hypot(to.x() - from.x(), to.y() - from.y()) <= 0.5)
        return;
    QPen pen(OverlayAlignTool::instrumentColor(), 1);
    pen.setDashPattern({4, 3});
    painter.setPen(pen);
    painter.drawLine(from, to);
}

} // namespace

QColor OverlayAlignTool::instrumentColor()
{
    return QColor::fromRgbF(0.32f, 0.5f, 0.72f, 1.0f);
}

QColor OverlayAlignTool::instrumentUnderlay()
{
    return QColor::fromRgbF(1, 1, 1, 0.85f);
}

OverlaySession* OverlayAlignTool::session() const
{
    return canvas()->session<OverlaySession>();
}

std::optional<PagePoint> OverlayAlignTool::snapCandidate(const PagePoint& point, const PointerEvent& event)
{
    // Holding Alt places the click exactly where it lands.
    if (event.modifiers & Qt::AltModifier)
        return std::nullopt;
    OverlaySession* overlay = session();
    if (!overlay || !overlay->model().alignment() || !overlay->model().alignment()->collecting)
        return std::nullopt;
    const OverlaySessionModel::AlignmentState& alignment = *overlay->model().alignment();
    // The snap reach is set in view points and converted to page units, so it covers the same
    // distance on screen at any zoom.
    const double radius = canvas()->pageDistance(AppSettings::instance().snapDistanceViewPoints());
    // A pending layer point means the first click of the pair is already recorded.
    if (alignment.pendingMoving) {
        // The second click of a pair belongs to the base sheet.
        const std::shared_ptr<const VectorSnapIndex> index = overlay->baseSnapIndex();
        // The index is null until the base linework has been read, so the click lands unsnapped.
        if (!index)
            return std::nullopt;
        const std::optional<QPointF> found = index->nearestPoint(point.qPointF(), radius);
        return found ? std::optional(PagePoint::fromQPointF(*found)) : std::nullopt;
    }
    const std::optional<OverlaySessionModel::Layer> layer = overlay->model().layer(alignment.layerID);
    if (!layer)
        return std::nullopt;
    const QTransform& t = layer->transform;
    // k is the absolute determinant of the layer's transform, which is its area scale; sqrt(k) is
    // its linear scale.
    const double k = std::abs(t.m11() * t.m22() - t.m12() * t.m21());
    // A transform with no area cannot be inverted. The negated test also rejects a NaN.
    if (!(k > 1e-9))
        return std::nullopt;
    const std::shared_ptr<const VectorSnapIndex> index = overlay->layerSnapIndex(layer->id);
    if (!index)
        return std::nullopt;
    // The layer's own space, where its linework is indexed; the reach scaled to its size
    // on screen.
    const QPointF inLayer = t.inverted().map(point.qPointF());
    // Example: a layer drawn at twice its size has k = 4, so a reach of 10 page units becomes 5 in
    // layer space, the same distance on screen.
    const std::optional<QPointF> found = index->nearestPoint(inLayer, radius / std::sqrt(k));
    // The line end is mapped back to page space, where the model records clicks.
    return found ? std::optional(PagePoint::fromQPointF(t.map(*found))) : std::nullopt;
}

void OverlayAlignTool::mouseDown(const PagePoint& point, const PointerEvent& event)
{
    OverlaySession* overlay = session();
    if (!overlay)
        return;
    // The snap is computed again with this event's modifiers, so Alt at the moment of the click
    // decides.
    const std::optional<PagePoint> candidate = snapCandidate(point, event);
    // Recording the click changes which sheet the next click belongs to, so the hover snap no
    // longer applies until the pointer moves.
    snap.reset();
    overlay->model().recordAlignmentClick(candidate.value_or(point));
}

void OverlayAlignTool::mouseMoved(const PagePoint& point, const PointerEvent& event)
{
    // The raw position is kept even when snapped, because the prompt label follows the pointer
    // itself.
    cursor = point;
    snap = snapCandidate(point, event);
    canvas()->refreshChrome();
}

bool OverlayAlignTool::hasWorkInProgress() const
{
    const OverlaySession* overlay = session();
    return overlay && overlay->model().hasAlignmentClicks();
}

void OverlayAlignTool::cancel()
{
    if (OverlaySession* overlay = session())
        overlay->model().clearAlignmentClicks();
    cursor.reset();
    snap.reset();
}

QString OverlayAlignTool::prompt() const
{
    const OverlaySession* overlay = session();
    if (!overlay || !overlay->model().alignment() || !overlay->model().alignment()->collecting)
        return {};
    const OverlaySessionModel::AlignmentState& alignment = *overlay->model().alignment();
    const std::optional<OverlaySessionModel::Layer> layer = overlay->model().layer(alignment.layerID);
    // The first palette colour stands in when the alignment's layer is no longer in the model.
    const MarkupColor layerColor = layer ? layer->color : OverlayCompositor::layerColors[0];
    // n numbers the pair being made, one past the completed pairs; with two pairs done it reads
    // "point 3".
    const int n = int(alignment.pairs.size()) + 1;
    if (!alignment.pendingMoving)
        return QStringLiteral("point %1: click the %2 layer").arg(n).arg(OverlaySessionModel::colorName(layerColor));
    return QStringLiteral("point %1: now the same spot on the %2 sheet")
        .arg(n)
        .arg(OverlaySessionModel::colorName(overlay->model().baseColor()));
}

void OverlayAlignTool::drawOverlay(QPainter& painter)
{
    const OverlaySession* overlay = session();
    if (!overlay || !overlay->model().alignment() || !overlay->model().alignment()->collecting)
        return;
    const OverlaySessionModel::AlignmentState& alignment = *overlay->model().alignment();
    const std::optional<OverlaySessionModel::Layer> layer = overlay->model().layer(alignment.layerID);
    const QColor layerColor = instrumentColourOf(layer ? layer->color : OverlayCompositor::layerColors[0]);
    const QColor baseColor = instrumentColourOf(overlay->model().baseColor());
    const int base = overlay->basePageIndex();
    // This maps a page point on the base sheet to pane coordinates. A point that yields no
    // position is simply not drawn.
    const auto at = [&](const PagePoint& point) { return canvas()->overlayPoint(point, base); };
    painter.setRenderHint(QPainter::Antialiasing);

    // Pairs are numbered from 1 in recorded order, matching the count in the prompt.
    int number = 1;
    for (const OverlayAlignment::Pair& pair : alignment.pairs) {
        const std::optional<QPointF> moving = at(pair.moving);
        const std::optional<QPointF> fixed = at(pair.fixed);
        if (moving && fixed)
            drawInstrumentDash(painter, *moving, *fixed);
        if (moving)
            drawPointMarker(painter, *moving, layerColor, true, number);
        if (fixed)
            drawPointMarker(painter, *fixed, baseColor, false, number);
        ++number;
    }
    // A half-made pair shows its layer point with a dashed line to the snap point, or to the bare
    // pointer when nothing snaps.
    if (alignment.pendingMoving) {
        if (const std::optional<QPointF> moving = at(*alignment.pendingMoving)) {
            const std::optional<PagePoint> end = snap ? snap : cursor;
            if (end) {
                if (const std::optional<QPointF> to = at(*end))
                    drawInstrumentDash(painter, *moving, *to);
            }
            drawPointMarker(painter, *moving, layerColor, true, number);
        }
    }
    // This is the colour of the sheet the next click belongs to: the base after a layer point, the
    // layer otherwise.
    const QColor nextColor = alignment.pendingMoving ? baseColor : layerColor;
    if (snap) {
        if (const std::optional<QPointF> centre = at(*snap)) {
            drawInstrumentRing(painter, *centre, 14, nextColor);
            // Four ticks run from 5 to 11 points out of the centre, like a crosshair around the
            // 14-wide snap ring.
            for (const QPointF direction : {QPointF(-1, 0), QPointF(1, 0), QPointF(0, -1), QPointF(0, 1)}) {
                const auto tick = [&](QPen pen) {
                    painter.setPen(pen);
                    painter.drawLine(*centre + direction * 5, *centre + direction * 11);
                };
                tick(QPen(instrumentUnderlay(), 3));
                tick(QPen(nextColor, 1.5));
            }
        }
    }
    if (cursor) {
        if (const std::optional<QPointF> pointer = at(*cursor))
            drawInstrumentLabel(painter, prompt(), *pointer + QPointF(14, 18), nextColor);
    }
}

QRectF OverlayAlignTool::previewBounds() const
{
    // Markers, the rubber band and the prompt may lie anywhere over the pane.
    const OverlaySession* overlay = session();
    // The whole pane is returned while any alignment exists, even when it is not collecting.
    if (!overlay || !overlay->model().alignment() || !canvas()->overlay())
        return {};
    return QRectF(canvas()->overlay()->rect());
}

// --- Region sweep --------------------------------------------------------------------------------

OverlaySession* OverlayRegionTool::session() const
{
    return canvas()->session<OverlaySession>();
}

void OverlayRegionTool::mouseDown(const PagePoint& point, const PointerEvent&)
{
    // Both corners start at the press, so drawOverlay has a rectangle of zero size until the first
    // drag.
    m_anchor = point;
    m_current = point;
}

void OverlayRegionTool::mouseDragged(const PagePoint& point, const PointerEvent&)
{
    // A drag whose press this tool never saw is ignored.
    if (!m_anchor)
        return;
    m_current = point;
    canvas()->refreshChrome();
}

void OverlayRegionTool::mouseUp(const PagePoint& point, const PointerEvent&)
{
    OverlaySession* overlay = session();
    if (m_anchor && overlay) {
        // 6 view points, however far the sheet is zoomed.
        const double threshold = canvas()->pageDistance(6);
        // Only the straight distance between the corners is tested. A shorter sweep hands nothing
        // to the model, so sweep mode stays on.
        if (m_anchor->distance(point) > threshold)
            overlay->model().tookRegion(PageRect::fromCorners(*m_anchor, point));
    }
    // The corners are cleared after every release, whether or not a region was taken.
    m_anchor.reset();
    m_current.reset();
    canvas()->refreshChrome();
}

void OverlayRegionTool::drawOverlay(QPainter& painter)
{
    const OverlaySession* overlay = session();
    if (!overlay || !m_anchor || !m_current)
        return;
    const std::optional<QRectF> rect =
        canvas()->overlayRect(PageRect::fromCorners(*m_anchor, *m_current), overlay->basePageIndex());
    // Nothing is drawn while the rectangle is under half a point in both width and height.
    if (!rect || (rect->width() <= 0.5 && rect->height() <= 0.5))
        return;
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(OverlayAlignTool::instrumentUnderlay(), 3));
    painter.drawRect(*rect);
    QPen dashed(OverlayAlignTool::instrumentColor(), 1.5);
    // Qt measures dash patterns in pen widths, so at width 1.5 this gives dashes 6 points long and
    // gaps 4 points long.
    dashed.setDashPattern({6 / 1.5, 4 / 1.5});
    painter.setPen(dashed);
    painter.drawRect(*rect);
}

QRectF OverlayRegionTool::previewBounds() const
{
    const OverlaySession* overlay = session();
    if (!overlay || !m_anchor || !m_current)
        return {};
    const std::optional<QRectF> rect =
        canvas()->overlayRect(PageRect::fromCorners(*m_anchor, *m_current), overlay->basePageIndex());
    // The 3-point margin takes in the outer half of the 3-wide underlay stroke, with room to
    // spare.
    return rect ? rect->adjusted(-3, -3, 3, 3) : QRectF();
}

void OverlayRegionTool::cancel()
{
    m_anchor.reset();
    m_current.reset();
    if (OverlaySession* overlay = session()) {
        // Turning sweeping off in the model ends sweep mode. The cursor is invalidated so the
        // pointer shape follows.
        overlay->model().setSweepingRegion(false);
        canvas()->refreshChrome();
        canvas()->invalidateCanvasCursor();
    }
}
