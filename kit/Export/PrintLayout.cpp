/*
 * Places a sheet on a paper rectangle and formats scale labels. place compares the upright fit
 * with the quarter-turned fit, applies the scaling kind, centres the drawn rectangle and composes
 * the transform. percentageLabel formats through fixedText, which uses std::to_chars, so the text
 * never follows the locale.
 */
#include "PrintLayout.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace {

QString fixedText(double value, int decimals)
{
    // Fixed notation of the largest double has 309 integer digits, so 400 characters hold it with
    // the zero or one decimal used here.
    char buffer[400];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    if (result.ec != std::errc())
        return QString();
    return QString::fromLatin1(buffer, result.ptr - buffer);
}

} // namespace

QString PrintLayout::Scaling::label() const
{
    switch (kind) {
    case Kind::fixed:
        return QStringLiteral("Scale ") + percentageLabel(factor);
    case Kind::fitToPaper:
        return QStringLiteral("Fit to page");
    case Kind::shrinkOversized:
        return QStringLiteral("Shrink oversized sheets");
    }
    return QString();
}

PrintLayout::Placement PrintLayout::place(QSizeF sheet, const QRectF& paper, const Scaling& scaling, bool autoRotate)
{
    const double sw = sheet.width();
    const double sh = sheet.height();
    const double pw = paper.width();
    const double ph = paper.height();
    if (!(sw > 0) || !(sh > 0) || !(pw > 0) || !(ph > 0))
        return Placement{};

    // Example: an 842 × 595 sheet on a 559 × 806 rectangle fits upright at min(0.664, 1.355) =
    // 0.664 and turned at min(0.940, 0.957) = 0.940, so it turns.
    const double upright = std::min(pw / sw, ph / sh);
    const double turned = std::min(pw / sh, ph / sw);
    // Strictly less, so on a tie the sheet stays upright.
    const bool rotated = autoRotate && upright < turned;
    const double fit = rotated ? turned : upright;
    double factor = fit;
    switch (scaling.kind) {
    case Scaling::Kind::fitToPaper:
        factor = fit;
        break;
    case Scaling::Kind::shrinkOversized:
        factor = std::min(fit, 1.0);
        break;
    case Scaling::Kind::fixed:
        factor = std::max(scaling.factor, 0.01);
        break;
    }

    const QSizeF drawn = rotated ? QSizeF(sh * factor, sw * factor) : QSizeF(sw * factor, sh * factor);
    const QPointF corner(paper.center().x() - drawn.width() / 2, paper.center().y() - drawn.height() / 2);
    // Applied to a sheet point right to left: scale, (when turned) a quarter turn
    // anticlockwise and a shift by the drawn width, then the move to the corner.
    QTransform transform = QTransform::fromScale(factor, factor);
    if (rotated)
        transform = transform * QTransform(0, 1, -1, 0, 0, 0) * QTransform::fromTranslate(drawn.width(), 0);
    transform = transform * QTransform::fromTranslate(corner.x(), corner.y());

    Placement placement;
    placement.transform = transform;
    placement.scale = factor;
    placement.isRotated = rotated;
    // The tolerance keeps fitToPaper from ever counting as clipped; a fixed 100 % on the example
    // above (fit 0.940) does clip.
    placement.isClipped = factor > fit + 1e-9;
    placement.drawnSize = drawn;
    return placement;
}

double PrintLayout::fitScale(QSizeF sheet, QSizeF available)
{
    if (!(sheet.width() > 0) || !(sheet.height() > 0))
        return 1;
    return std::min(available.height() / sheet.height(), available.width() / sheet.width());
}

std::optional<QString> PrintLayout::printedScaleLabel(const PageCalibration& calibration, double factor)
{
    if (!(factor > 0))
        return std::nullopt;
    // Dividing the calibration's millimetres per point by the factor gives the millimetres that
    // each point on paper stands for.
    return PageCalibration{calibration.mmPerPoint / factor}.scaleLabel();
}

QString PrintLayout::percentageLabel(double factor)
{
    const double percent = factor * 100;
    if (percent >= 10)
        return fixedText(std::round(percent), 0) + u'%';
    return fixedText(percent, 1) + u'%';
}
