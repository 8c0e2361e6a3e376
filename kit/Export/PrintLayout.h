#pragma once

#include "Measurement/PageCalibration.h"

#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QTransform>

#include <optional>

// Where one sheet lands on one piece of paper: the factor it prints at, whether it is
// turned a quarter turn to use the paper better, where it sits and whether part of it
// falls off. The print view and the print panel's summary call it with the same arguments,
// so they always agree. Geometry is in points, y up (origin lower left); the sheet is
// given by its displayed size (its page box with the page's own rotation applied).
// Pure functions; any thread.
class PrintLayout
{
public:
    PrintLayout() = delete;

    struct Scaling
    {
        enum class Kind {
            fixed,           // factor of the sheet's size; 1 is 100 %
            fitToPaper,      // just fits the paper, larger or smaller than 100 %
            shrinkOversized, // like fitToPaper, never above 100 %
        };
        Kind kind = Kind::fitToPaper;
        double factor = 1; // fixed only

        static Scaling fixed(double factor) { return {Kind::fixed, factor}; }
        static Scaling fitToPaper() { return {Kind::fitToPaper, 1}; }
        static Scaling shrinkOversized() { return {Kind::shrinkOversized, 1}; }
        static Scaling actualSize() { return fixed(1); }

        // "Scale 50%", "Fit to page", "Shrink oversized sheets".
        QString label() const;

        // The factor matters to fixed scalings only.
        bool operator==(const Scaling& other) const
        {
            return kind == other.kind && (kind != Kind::fixed || factor == other.factor);
        }
    };

    struct Placement
    {
        // The sheet's displayed space (origin at its lower-left corner, y up) to paper space.
        QTransform transform;
        double scale = 1;
        bool isRotated = false;
        // At this factor the sheet is larger than the paper rectangle in its orientation.
        bool isClipped = false;
        // The area covered on paper, in paper orientation (swapped when turned).
        QSizeF drawnSize = QSizeF(0, 0);

        bool operator==(const Placement&) const = default;
    };

    // The sheet centred on the paper rectangle. It is turned when autoRotate allows it and
    // turning fits strictly better. A fixed factor never goes below 0.01 and is not capped
    // above; it clips when it exceeds the fit of the chosen orientation (by more than
    // 1e-9). An empty sheet or paper gives the identity at factor 1 with no drawn size.
    static Placement place(QSizeF sheet, const QRectF& paper, const Scaling& scaling, bool autoRotate);
    // The upright fit factor of sheet in available; 1 for an empty sheet.
    static double fitScale(QSizeF sheet, QSizeF available);
    // The drawing scale a calibrated sheet has on paper at factor ("1:200" for a 1:100
    // sheet at 0.5); none for a factor of 0 or below.
    static std::optional<QString> printedScaleLabel(const PageCalibration& calibration, double factor);
    // "71%", "100%" from 10 % up (rounded half away from zero), one decimal below ("5.0%",
    // "9.5%"); never follows the locale.
    static QString percentageLabel(double factor);
};
