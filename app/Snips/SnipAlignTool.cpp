/*
 * Drives and draws the clicks of a running SnipAlignSession, which it finds through the canvas. It
 * offers a snap point for each pointer position and hands each click, snapped where possible, to
 * the session's record(). The overlay shows the snip's box dashed and a numbered marker for each
 * side of every pair, joined by dashed lines. It also shows the pending snip point stretched to
 * the pointer, a ring on the snap target and a prompt by the cursor. mouseMoved sets cursor and
 * snap and drawOverlay reads them; once an outcome exists, clicks and snaps are ignored and only
 * the box is drawn.
 */
#include "SnipAlignTool.h"

#include "SnipAlignSession.h"
#include "SnipCapture.h"

#include "Canvas/CanvasController.h"
#include "Foundation/AppSettings.h"

#include "Persistence/MarkupCollection.h"
#include "Snapping/VectorSnapIndex.h"

#include <QPainter>

namespace {

const QColor snipColor = QColor::fromRgbF(0.85f, 0.55f, 0.15f);
const QColor sheetColor = QColor::fromRgbF(0.32f, 0.50f, 0.72f);
// A pale underlay is stroked beneath the coloured strokes so they stay visible over dark linework.
const QColor underlay = QColor::fromRgbF(1, 1, 1, 0.85f);

void circle(QPainter& painter, const QPointF& at, double diameter, const QColor& color)
{
    // Each circle is stroked twice, first with a 3-wide pale pen and then with the 1.5-wide
    // colour, which leaves a halo around it.
    const QRectF box(at - QPointF(diameter / 2, diameter / 2), QSizeF(diameter, diameter));
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(underlay, 3));
    painter.drawEllipse(box);
    painter.setPen(QPen(color, 1.5));
    painter.drawEllipse(box);
}

// Text on a pale backing, its baseline starting at origin.
void label(QPainter& painter, const QPointF& origin, const QString& text, const QColor& color)
{
    QFont font = painter.font();
    font.setPixelSize(10);
    font.setWeight(QFont::DemiBold);
    painter.setFont(font);
    const QFontMetricsF metrics(font);
    const QRectF ink = metrics.boundingRect(text);
    // There are 3 units of padding left and right. Vertically, with a 12-high ink box at baseline
    // y 100, the backing runs from 88 to 106.
    const QRectF backing(origin.x() - 3, origin.y() + 3 - ink.height() - 6 + 3, ink.width() + 6, ink.height() + 6);
    painter.fillRect(backing, QColor::fromRgbF(1, 1, 1, 0.88f));
    painter.setPen(color);
    painter.drawText(origin, text);
}

void marker(QPainter& painter, const QPointF& at, const QColor& color, int number, bool dot)
{
    circle(painter, at, 10, color);
    if (dot) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        painter.drawEllipse(at, 2, 2);
    }
    // The number sits 9 right and 7 down from the centre, clear of the 10-wide circle.
    label(painter, at + QPointF(9, 7), QString::number(number), color);
}

void connect(QPainter& painter, const QPointF& a, const QPointF& b)
{
    // Lines of half a unit or less are skipped, for instance when both ends coincide.
    if (QLineF(a, b).length() <= 0.5)
        return;
    QPen pen(sheetColor, 1);
    pen.setDashPattern({4, 3});
    painter.setPen(pen);
    painter.drawLine(a, b);
}

void ring(QPainter& painter, const QPointF& at, const QColor& color)
{
    circle(painter, at, 14, color);
    painter.setPen(QPen(color, 1.5));
    // Four ticks run from 5 to 11 units out along each axis, crossing the 14-wide circle (radius
    // 7).
    for (const QPointF& d : {QPointF(1, 0), QPointF(-1, 0), QPointF(0, 1), QPointF(0, -1)})
        painter.drawLine(at + d * 5, at + d * 11);
}

} // namespace

SnipAlignSession* SnipAlignTool::session() const
{
    return canvas()->session<SnipAlignSession>();
}

std::optional<PagePoint> SnipAlignTool::snapCandidate(const PagePoint& point, const PointerEvent& event) const
{
    SnipAlignSession* running = session();
    // No snap when linework snapping is off, Alt is held, no session runs or an outcome is shown.
    if (!CanvasController::snapsToLinework() || event.modifiers.testFlag(Qt::AltModifier) || !running ||
        running->outcome())
        return std::nullopt;
    // The radius is the snap distance from the settings, converted by SnipCapture::pagePoints.
    const double radius = SnipCapture::pagePoints(*canvas(), AppSettings::instance().snapDistanceViewPoints());
    // A pending snip point means this click belongs on the drawing, so the sheet is searched, with
    // the snip's id passed to sheetSnapTarget.
    if (running->pendingOnSnip())
        return canvas()->sheetSnapTarget(point, radius, {running->snipID()});
    const std::optional<Markup> snip = canvas()->collection().markup(running->snipID());
    if (!snip)
        return std::nullopt;
    // Otherwise the snap comes from the snip's own linework, read once by the session; with none,
    // there is no snap.
    const VectorSnapIndex* index = running->linework(*snip);
    if (!index)
        return std::nullopt;
    return SnipAlignment::snipSnapPoint(*snip, point, radius, *index);
}

void SnipAlignTool::mouseDown(const PagePoint& point, const PointerEvent& event)
{
    SnipAlignSession* running = session();
    if (!running || running->outcome())
        return;
    // The snap is computed afresh for the click's own position and not taken from the last hover;
    // the hover ring is then cleared.
    const std::optional<PagePoint> snapped = snapCandidate(point, event);
    snap.reset();
    // On the sixth click record() solves, so the next overlay shows only the box.
    running->record(snapped.value_or(point));
}

void SnipAlignTool::mouseMoved(const PagePoint& point, const PointerEvent& event)
{
    cursor = point;
    // Every move refreshes, so the ring and the prompt follow the pointer.
    snap = snapCandidate(point, event);
    canvas()->refreshChrome();
}

bool SnipAlignTool::hasWorkInProgress() const
{
    const SnipAlignSession* running = session();
    return running && running->hasClicks();
}

void SnipAlignTool::cancel()
{
    cursor.reset();
    snap.reset();
    // clearClicks() refreshes the chrome itself, so the refresh is needed only when no session
    // runs.
    if (SnipAlignSession* running = session())
        running->clearClicks();
    else
        canvas()->refreshChrome();
}

void SnipAlignTool::drawOverlay(QPainter& painter)
{
    SnipAlignSession* running = session();
    if (!running)
        return;
    const int page = running->pageIndex();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (const std::optional<Markup> snip = canvas()->collection().markup(running->snipID())) {
        if (const std::optional<QRectF> box =
                canvas()->overlayRect(snip->pageBounds(snip->geometryBounds()), int(snip->pageIndex))) {
            const QRectF r = box->normalized();
            // Boxes half a unit wide or tall or smaller are skipped.
            if (r.width() > 0.5 && r.height() > 0.5) {
                painter.setBrush(Qt::NoBrush);
                painter.setPen(QPen(underlay, 3));
                painter.drawRect(r);
                QPen dashed(snipColor, 1.5);
                // Dash lengths are in pen widths: 6/1.5 and 4/1.5 at width 1.5 give dashes of 6
                // units and gaps of 4.
                dashed.setDashPattern({6 / 1.5, 4 / 1.5});
                painter.setPen(dashed);
                painter.drawRect(r);
            }
        }
    }
    // After an outcome only the box stays on screen; solve() has already cleared the pairs.
    if (running->outcome()) {
        painter.restore();
        return;
    }
    // Every mark is placed on the session's page, where all its clicks are recorded.
    const auto at = [&](const PagePoint& p) { return canvas()->overlayPoint(p, page); };
    int number = 1;
    for (const SnipAlignment::Pair& pair : running->pairs()) {
        const std::optional<QPointF> a = at(pair.onSnip);
        const std::optional<QPointF> b = at(pair.onSheet);
        if (a)
            marker(painter, *a, snipColor, number, true);
        if (b)
            marker(painter, *b, sheetColor, number, false);
        if (a && b)
            connect(painter, *a, *b);
        ++number;
    }
    if (running->pendingOnSnip()) {
        if (const std::optional<QPointF> a = at(*running->pendingOnSnip())) {
            marker(painter, *a, snipColor, number, true);
            // The rubber band ends at the snap target when there is one, else at the raw pointer.
            const std::optional<PagePoint> to = snap ? snap : cursor;
            if (to) {
                if (const std::optional<QPointF> b = at(*to))
                    connect(painter, *a, *b);
            }
        }
    }
    if (snap) {
        if (const std::optional<QPointF> s = at(*snap))
            ring(painter, *s, running->pendingOnSnip() ? sheetColor : snipColor);
    }
    if (cursor) {
        if (const std::optional<QPointF> c = at(*cursor)) {
            const bool pending = running->pendingOnSnip().has_value();
            // The number counts completed pairs plus one, matching the bar's "Point n".
            label(painter, *c + QPointF(14, 18),
                  QStringLiteral("point %1").arg(running->pairs().size() + 1) +
                      (pending ? QObject::tr(": now the same spot on the drawing")
                               : QObject::tr(": click a spot on the snip")),
                  pending ? sheetColor : snipColor);
        }
    }
    painter.restore();
}

QRectF SnipAlignTool::previewBounds() const
{
    // The marks reach across the snip and the drawing: the whole pane is redrawn.
    return session() ? QRectF(-1e6, -1e6, 2e6, 2e6) : QRectF();
}
