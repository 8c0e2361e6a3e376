/*
 * Draws and tracks the instrument's live preview. mouseDown forwards each click to the session and
 * mouseMoved only records the pointer; the canvas then calls previewBounds to find the area to
 * repaint and drawOverlay to paint it. Every paint reads the session's mode and points afresh,
 * while acted caches the markups and their bounds until the collection's change count moves, and
 * sprite caches an image of them. drawOverlay places that image with ghostMotion's transform, and
 * when no image is kept it draws ghosts one by one. swingDegrees and the two readout formatters
 * depend only on their arguments.
 */
#include "MoveCopyTool.h"

#include "MoveCopySession.h"

#include "Canvas/CanvasController.h"
#include "Canvas/MarkupOverlayView.h"
#include "SheetView/DrawingView.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTransform>

#include <cmath>
#include <numbers>

namespace {

using Mode = CanvasController::MoveCopyMode;

// The same split as in the session: rotate and scale pivot on the base point and need a reference
// point.
bool pivoting(Mode mode)
{
    return mode == Mode::rotate || mode == Mode::scale;
}

} // namespace

MoveCopyTool::MoveCopyTool(CanvasController* canvas, MoveCopySession& session)
    : ToolController(canvas), m_session(&session)
{
}

void MoveCopyTool::mouseDown(const PagePoint& point, const PointerEvent&)
{
    // The tool keeps no click state of its own; the session decides what each click means.
    m_session->click(point);
}

void MoveCopyTool::mouseMoved(const PagePoint& point, const PointerEvent&)
{
    cursor = point;
    // The preview follows through previewBounds(): the canvas repaints where it was and
    // where it is now, not the whole overlay.
}

// True from the base point on, which is also when cancel has a point to step back.
bool MoveCopyTool::hasWorkInProgress() const
{
    const MoveCopySession* session = m_session;
    return session && session->basePoint;
}

void MoveCopyTool::cancel()
{
    m_session->stepBack();
    // With the pointer cleared no ghost or arm shows until the next move.
    cursor.reset();
}

double MoveCopyTool::swingDegrees(const PagePoint& base, const PagePoint& reference, const PagePoint& cursor)
{
    double angle =
        (std::atan2(cursor.y - base.y, cursor.x - base.x) - std::atan2(reference.y - base.y, reference.x - base.x)) *
        180 / std::numbers::pi;
    // Example: reference at 170 degrees and pointer at -170 degrees give -340, which becomes 20;
    // the commit's raw difference turns to the same place.
    if (angle > 180)
        angle -= 360;
    if (angle <= -180)
        angle += 360;
    return angle;
}

QString MoveCopyTool::angleReadout(double degrees)
{
    // One decimal, a whole number without it; the C locale's point whatever the user's.
    QString text = QString::number(degrees, 'f', 1) + QChar(0x00B0);
    text.replace(QStringLiteral(".0") + QChar(0x00B0), QString(QChar(0x00B0)));
    // A swing that rounds to nothing reads 0°, not -0°; a clockwise one shows a true minus.
    if (text == QStringLiteral("-0") + QChar(0x00B0))
        return QStringLiteral("0") + QChar(0x00B0);
    if (text.startsWith(QLatin1Char('-')))
        text.replace(0, 1, QChar(0x2212));
    return text;
}

QString MoveCopyTool::factorReadout(double factor)
{
    // Two decimals with a fixed format, so 1.5 reads "× 1.50" and factors under 0.005 read "×
    // 0.00".
    return QChar(0x00D7) + QStringLiteral(" ") + QString::number(factor, 'f', 2);
}

const MoveCopyTool::Acted& MoveCopyTool::acted() const
{
    const CanvasController* canvas = this->canvas();
    // The instrument's markups stay the same while it runs: only a change of the drawing
    // reads them again.
    if (!m_acted.read || m_acted.changes != canvas->collectionChanges()) {
        m_acted.read = true;
        m_acted.changes = canvas->collectionChanges();
        m_acted.markups = m_session->markups();
        m_acted.bounds = QRectF();
        // With no markups the bounds stay a null rectangle, which ghostBounds and sprite take as
        // nothing to show.
        for (const Markup& markup : std::as_const(m_acted.markups))
            m_acted.bounds |= markup.renderBounds().qRectF();
    }
    return m_acted;
}

std::optional<QTransform> MoveCopyTool::ghostMotion() const
{
    const MoveCopySession* session = m_session;
    if (!session || !session->basePoint || !cursor)
        return std::nullopt;
    const PagePoint base = *session->basePoint;
    QTransform motion;
    if (!pivoting(session->mode)) {
        // Move and copy previews are a plain offset from the base point to the pointer.
        motion.translate(cursor->x - base.x, cursor->y - base.y);
        return motion;
    }
    if (!session->referencePoint)
        return std::nullopt;
    const PagePoint reference = *session->referencePoint;
    // Moving the base to the origin, turning or scaling, then moving back makes the base the fixed
    // point: a point p goes to base + M(p - base).
    motion.translate(base.x, base.y);
    if (session->mode == Mode::rotate) {
        motion.rotate(swingDegrees(base, reference, *cursor));
    } else {
        const double r = std::hypot(reference.x - base.x, reference.y - base.y);
        const double c = std::hypot(cursor->x - base.x, cursor->y - base.y);
        if (!(r > 0) || !(c > 0))
            return std::nullopt;
        motion.scale(c / r, c / r);
    }
    motion.translate(-base.x, -base.y);
    return motion;
}

std::optional<QRectF> MoveCopyTool::ghostBounds() const
{
    const std::optional<QTransform> motion = ghostMotion();
    const QRectF bounds = acted().bounds;
    if (!motion || bounds.isNull())
        return std::nullopt;
    // Labels that keep upright as their markup turns may reach a little beyond.
    return motion->mapRect(bounds).adjusted(-6, -6, 6, 6);
}

const MoveCopyTool::Sprite& MoveCopyTool::sprite(int pageIndex) const
{
    const CanvasController* canvas = this->canvas();
    const Acted& now = acted();
    const QTransform pageToOverlay = canvas->pageToOverlayTransform(pageIndex);
    const QWidget* overlay = canvas->overlay();
    const qreal ratio = overlay ? overlay->devicePixelRatioF() : 1;
    const QSet<QUuid>& ids = m_session->ids;
    // Key: the markups, the drawing's change count, the page-to-overlay transform (zoom and
    // scroll) and the device pixel ratio; a change in any of them renders again.
    if (m_sprite.ids == ids && m_sprite.changes == now.changes && m_sprite.pageToOverlay == pageToOverlay &&
        m_sprite.ratio == ratio)
        return m_sprite;
    // The entry is reset before any early return, so a refused picture is cached as a null image
    // for the same key.
    m_sprite = Sprite{ids, now.changes, pageToOverlay, ratio, QImage(), QPointF()};
    if (now.bounds.isNull())
        return m_sprite;
    // A pixel more around for antialiased edges.
    const QRect area = pageToOverlay.mapRect(now.bounds).toAlignedRect().adjusted(-2, -2, 2, 2);
    const double pixels = double(area.width()) * area.height() * ratio * ratio;
    // At ratio 2 a 2000 by 2000 area is exactly 16e6 pixels and is kept; anything larger is left
    // to the per-ghost drawing.
    if (area.isEmpty() || pixels > 16e6)
        return m_sprite;
    QImage image((QSizeF(area.size()) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return m_sprite;
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // The markups are drawn in overlay coordinates, so shifting by the area's corner puts that
    // corner at the image's origin.
    painter.translate(-QPointF(area.topLeft()));
    canvas->drawGhosts(now.markups, painter);
    painter.end();
    m_sprite.image = image;
    m_sprite.origin = area.topLeft();
    return m_sprite;
}

QList<Markup> MoveCopyTool::ghosts() const
{
    const MoveCopySession* session = m_session;
    if (!session || !session->basePoint || !cursor)
        return {};
    const PagePoint base = *session->basePoint;
    // The same transform as ghostMotion, applied to the markups themselves, used when no picture
    // is kept.
    QList<Markup> markups = acted().markups;
    if (!pivoting(session->mode)) {
        for (Markup& markup : markups)
            markup = markup.translated(cursor->x - base.x, cursor->y - base.y);
        return markups;
    }
    if (!session->referencePoint)
        return {};
    const PagePoint reference = *session->referencePoint;
    if (session->mode == Mode::rotate) {
        const double angle = swingDegrees(base, reference, *cursor);
        for (Markup& markup : markups)
            markup = markup.rotated(angle, base);
        return markups;
    }
    const double r = std::hypot(reference.x - base.x, reference.y - base.y);
    const double c = std::hypot(cursor->x - base.x, cursor->y - base.y);
    if (!(r > 0) || !(c > 0))
        return {};
    for (Markup& markup : markups)
        markup = markup.scaled(c / r, base);
    return markups;
}

std::optional<std::pair<QPointF, QString>> MoveCopyTool::readout() const
{
    const MoveCopySession* session = m_session;
    const std::optional<int> page = canvas()->currentPageIndex();
    // The readout needs a reference point, so only rotate and scale ever show one.
    if (!session || !session->basePoint || !session->referencePoint || !cursor || !page)
        return std::nullopt;
    const std::optional<QPointF> at = canvas()->overlayPoint(*cursor, *page);
    if (!at)
        return std::nullopt;
    const PagePoint base = *session->basePoint;
    const PagePoint reference = *session->referencePoint;
    if (session->mode == Mode::rotate)
        return std::pair{*at, angleReadout(swingDegrees(base, reference, *cursor))};
    if (session->mode == Mode::scale) {
        const double r = std::hypot(reference.x - base.x, reference.y - base.y);
        const double c = std::hypot(cursor->x - base.x, cursor->y - base.y);
        if (r > 0 && c > 0)
            return std::pair{*at, factorReadout(c / r)};
    }
    return std::nullopt;
}

void MoveCopyTool::drawOverlay(QPainter& painter)
{
    CanvasController* canvas = this->canvas();
    const MoveCopySession* session = m_session;
    if (!session || !session->basePoint)
        return;
    const PagePoint base = *session->basePoint;
    canvas->drawAimMark(base, painter);
    if (!cursor)
        return;
    const std::optional<int> page = canvas->currentPageIndex();

    if (const std::optional<QTransform> motion = ghostMotion(); motion && page) {
        painter.save();
        // Ghosts are drawn at 0.6 opacity whether from the picture or one by one.
        painter.setOpacity(0.6);
        const Sprite& picture = sprite(*page);
        if (!picture.image.isNull()) {
            // The page-space motion as seen in the overlay: back to the page, moved, and out.
            const QTransform toOverlay = picture.pageToOverlay;
            // A preview follows the pointer: sampling the picture plainly keeps the turn quick.
            painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
            // The combine flag puts the motion on top of the painter's existing transform, and the
            // picture is placed at the overlay corner it was rendered from.
            painter.setTransform(toOverlay.inverted() * *motion * toOverlay, true);
            painter.drawImage(picture.origin, picture.image);
        } else {
            canvas->drawGhosts(ghosts(), painter);
        }
        painter.restore();
    }
    // Move and copy end with the displacement aid from base to pointer; no arms or readout.
    if (!pivoting(session->mode)) {
        canvas->drawAimDisplacement(base, *cursor, painter);
        return;
    }
    if (!page)
        return;
    const auto arm = [&](const PagePoint& to, double alpha) {
        const std::optional<QPointF> a = canvas->overlayPoint(base, *page);
        const std::optional<QPointF> b = canvas->overlayPoint(to, *page);
        // An arm shorter than half an overlay pixel, or with an end that has no overlay point, is
        // not drawn.
        if (!a || !b || QLineF(*a, *b).length() <= 0.5)
            return;
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        QColor colour = CanvasController::instrumentColor();
        colour.setAlphaF(float(alpha));
        QPen pen(colour, 1);
        pen.setDashPattern({4, 3});
        painter.setPen(pen);
        painter.drawLine(*a, *b);
        painter.restore();
    };
    if (session->referencePoint) {
        const double r = std::hypot(session->referencePoint->x - base.x, session->referencePoint->y - base.y);
        const double c = std::hypot(cursor->x - base.x, cursor->y - base.y);
        // A scale with the pointer on the base shows nothing but the base mark.
        if (session->mode == Mode::scale && (!(r > 0) || !(c > 0)))
            return;
        // The reference arm is faint at 0.45 alpha; the arm to the pointer is drawn at full
        // strength.
        arm(*session->referencePoint, 0.45);
    }
    arm(*cursor, 1);
    if (const auto label = readout())
        canvas->drawDistanceReadout(label->second, label->first, painter);
}

QRectF MoveCopyTool::previewBounds() const
{
    const CanvasController* canvas = this->canvas();
    const MoveCopySession* session = m_session;
    const std::optional<int> page = canvas->currentPageIndex();
    // Without a base point nothing of the preview is drawn, so the empty rectangle asks for no
    // repaint.
    if (!session || !session->basePoint || !page)
        return QRectF();
    QRectF bounds;
    const auto include = [&](const PagePoint& point, double margin) {
        if (const std::optional<QPointF> at = canvas->overlayPoint(point, *page))
            bounds |= QRectF(*at - QPointF(margin, margin), QSizeF(2 * margin, 2 * margin));
    };
    // The base mark gets an 8-unit margin; the reference point and pointer get 4.
    include(*session->basePoint, 8);
    if (session->referencePoint)
        include(*session->referencePoint, 4);
    if (cursor) {
        include(*cursor, 4);
        // The readout sits right of and below the pointer.
        if (const std::optional<QPointF> at = canvas->overlayPoint(*cursor, *page)) {
            const QFontMetricsF metrics(CanvasController::dimensionChipFont());
            // Width and height are the sample text's size in the chip font plus fixed offsets for
            // the chip's place and padding.
            bounds |= QRectF(*at, QSizeF(14 + metrics.horizontalAdvance(QStringLiteral("-000000 mm")) + 8,
                                         14 + metrics.height() + 6));
        }
    }
    if (const std::optional<QRectF> ghosts = ghostBounds()) {
        // The ghost rectangle is in page space and is mapped to the overlay before joining the
        // other areas.
        if (const std::optional<QRectF> rect = canvas->overlayRect(PageRect::fromQRectF(*ghosts), *page))
            bounds |= rect->adjusted(-2, -2, 2, 2);
    }
    return bounds;
}
