#include "OversizedPlaceholder.h"

#include "LabelLine.h"
#include "MarkupRenderer.h"
#include "PainterHelpers.h"

#include <QCoreApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPen>

#include <cmath>

namespace {

bool finiteBox(const QRectF& r)
{
    return std::isfinite(r.left()) && std::isfinite(r.top()) && std::isfinite(r.width()) && std::isfinite(r.height());
}

} // namespace

QString OversizedPlaceholder::label(const QString& kind, const QString& excess)
{
    const QString named = kind.isEmpty() ? QCoreApplication::translate("OversizedPlaceholder", "Markup") : kind;
    return QCoreApplication::translate("OversizedPlaceholder", "%1: too large to draw (%2)").arg(named, excess);
}

QColor OversizedPlaceholder::color()
{
    return QColor(200, 40, 40);
}

void OversizedPlaceholder::draw(QPainter& painter, const QRectF& rect, const QString& label, int pageRotation)
{
    const QRectF box = rect.normalized();
    const QRectF visible = PainterHelpers::visibleRect(painter);
    if (!finiteBox(box) || visible.isEmpty())
        return;
    // A little beyond what shows, so that the cut edges stay out of sight.
    const double margin = std::max(visible.width(), visible.height()) * 0.01 + 2;
    const QRectF reach = visible.adjusted(-margin, -margin, margin, margin);
    // A box of zero width or height intersects nothing, so such a box still draws when its corner
    // lies within reach.
    if (!box.intersects(reach) && !(box.isEmpty() && reach.contains(box.topLeft())))
        return;
    const QRectF drawn = box.intersected(reach);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    QPen pen(color());
    pen.setWidthF(1);
    pen.setJoinStyle(Qt::MiterJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    QPainterPath outline;
    // When the intersection comes out invalid, as it does for a box of zero width or height, the
    // box's own rectangle is outlined instead.
    outline.addRect(drawn.isValid() ? drawn : QRectF(box.topLeft(), box.size()));
    painter.strokePath(outline, pen);

    // The label inside the corner that shows at the top left of the rectangle.
    const int rotation = MarkupRenderer::normalizedRotation(pageRotation);
    const LabelLine line = LabelLine::make(label, fontSize);
    const double inset = 4;
    painter.translate(MarkupRenderer::displayTopLeft(drawn, rotation));
    painter.rotate(rotation);
    line.draw(painter, QPointF(inset, -inset - line.ascent()), color());
    painter.restore();
}
