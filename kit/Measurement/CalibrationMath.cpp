/*
 * Computes a page calibration in two ways: from a drawing scale and the sheet it was plotted for,
 * or from a known length measured on the page. Both return nothing rather than a result that is
 * not positive or not finite.
 */
#include "CalibrationMath.h"

#include <algorithm>
#include <cmath>

std::optional<CalibrationMath::PresetResult> CalibrationMath::preset(double scale, const SheetSize& sheet,
                                                                     const QSizeF& pageSizePoints, double userUnit)
{
    const double pageLong = std::max(pageSizePoints.width(), pageSizePoints.height());
    // The negated comparisons also reject NaN, which fails every "> 0" test.
    if (!(scale > 0) || !(pageLong > 0) || !(userUnit > 0))
        return std::nullopt;
    // Example: a sheet whose long edge is 841 mm, on a page whose long side measures 420.5 mm on
    // paper, gives shrink 2.
    const double shrink = sheet.longEdgeMM / (pageLong * PageCalibration::paperMMPerPoint);
    // Example: scale 100 with shrink 2 and userUnit 1 gives 200 × paperMMPerPoint millimetres per
    // page point.
    const double mmPerPoint = scale * PageCalibration::paperMMPerPoint * shrink * userUnit;
    // A calibration that is not a finite number could never be stored.
    if (!std::isfinite(mmPerPoint) || !std::isfinite(shrink))
        return std::nullopt;
    return PresetResult{PageCalibration{mmPerPoint}, shrink};
}

std::optional<PageCalibration> CalibrationMath::manual(double knownMM, double measuredPoints)
{
    if (!(knownMM > 0) || !(measuredPoints > 0))
        return std::nullopt;
    const double mmPerPoint = knownMM / measuredPoints;
    if (!std::isfinite(mmPerPoint))
        return std::nullopt;
    return PageCalibration{mmPerPoint};
}
