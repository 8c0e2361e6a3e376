#pragma once

#include "PageCalibration.h"
#include "SheetSize.h"

#include <QSizeF>

#include <optional>

// The two ways to a calibration: from the sheet size and drawing scale a page was issued
// at ("preset"), or from a known length measured on the sheet ("manual").
class CalibrationMath
{
public:
    struct PresetResult
    {
        PageCalibration calibration;
        // Millimetres of the named sheet that one millimetre of the PDF page stands for:
        // 1 when the page is the sheet at full size, 2 when it is printed at half size.
        double shrink = 1;

        bool operator==(const PresetResult&) const = default;
    };

    // scale is the n of 1:n. A page plotted smaller than the sheet it represents gets a
    // proportionally larger scale, so measurements read true at the sheet's scale.
    // pageSizePoints is the page's size in points (its user unit applied); the calibration
    // is per unit of the page's user space, which is userUnit points (a /UserUnit page
    // keeps its markups in those units). Nothing when scale, the page's longer side or the
    // unit is not above 0, or the result is not a finite number.
    static std::optional<PresetResult> preset(double scale, const SheetSize& sheet, const QSizeF& pageSizePoints,
                                              double userUnit = 1);

    // knownMM / measuredPoints; nothing unless both are above 0 and the result is finite.
    static std::optional<PageCalibration> manual(double knownMM, double measuredPoints);

    CalibrationMath() = delete;
};
