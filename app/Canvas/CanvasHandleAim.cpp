// The marks of an aim, which the handle aim and the move/copy instrument draw: the base
// mark and the dashed displacement with its length.
#include "CanvasController.h"

#include "MarkupOverlayView.h"
#include "SheetView/DrawingView.h"

#include <QPainter>

#include <cmath>

void CanvasController::drawAimMark(const PagePoint& point, QPainter& painter) const
{
    if (!m_pdfView || !m_overlay)
        return;
    const std::optional<int> page = currentPageIndex();
    if (!page)
        return;
    // The mark is placed on the current sheet, whatever sheet the point was taken from.
    const std::optional<QPointF> centre = overlayPoint(point, *page);
    if (!centre)
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    // A wider, nearly opaque white ring is drawn under the coloured ring, so the mark stands out
    // on dark and light drawings alike.
    painter.setPen(QPen(QColor::fromRgbF(1, 1, 1, 0.85f), 3));
    painter.drawEllipse(*centre, 5.0, 5.0);
    painter.setPen(QPen(instrumentColor(), 1.5));
    painter.drawEllipse(*centre, 5.0, 5.0);
    painter.setPen(Qt::NoPen);
    painter.setBrush(instrumentColor());
    painter.drawEllipse(*centre, 2.0, 2.0);
    painter.restore();
}

void CanvasController::drawAimDisplacement(const PagePoint& from, const PagePoint& to, QPainter& painter) const
{
    const std::optional<int> page = currentPageIndex();
    if (!page)
        return;
    const std::optional<QPointF> a = overlayPoint(from, *page);
    const std::optional<QPointF> b = overlayPoint(to, *page);
    // A displacement shorter than half a pixel on screen draws nothing, not even a readout.
    if (!a || !b || QLineF(*a, *b).length() <= 0.5)
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPen dashed(instrumentColor(), 1);
    dashed.setDashPattern({4, 3});
    painter.setPen(dashed);
    painter.drawLine(*a, *b);
    painter.restore();
    // The length uses the working calibration, which is the edited group's scale before the
    // sheet's. For example, a 100-point move at 0.5 mm per point reads "50 mm". No readout is
    // drawn without a positive scale.
    const std::optional<PageCalibration> calibration = workingCalibration();
    if (!calibration || !(calibration->mmPerPoint > 0))
        return;
    const double mm = std::hypot(to.x - from.x, to.y - from.y) * calibration->mmPerPoint;
    drawDistanceReadout(QString::number(std::llround(mm)) + QStringLiteral(" mm"), *b, painter);
}
