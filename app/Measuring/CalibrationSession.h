#pragma once

#include "MarkupModel/PagePoint.h"
#include "Measurement/CalibrationMath.h"
#include "Measurement/PageCalibration.h"
#include "Measurement/SheetSize.h"

#include <QList>
#include <QSizeF>
#include <QString>

#include <optional>

class CanvasController;

// The calibration of one sheet of a pane, open while the calibration bar shows: the
// choices made in the bar and the scale they give. Two ways: the paper size the sheet was
// issued at and its drawing scale (preset), or a line drawn over a dimension whose real
// length is typed (manual). The bar edits it; applying hands the scale to the canvas,
// which stores it and ends the session. Main thread only.
class CalibrationSession
{
public:
    enum class Purpose { measure, placeProfile };
    enum class Mode { preset, manual };
    struct Line
    {
        PagePoint a;
        PagePoint b;
        bool operator==(const Line&) const = default;
    };

    // Preset mode at 1:100, no line, nothing typed, the sheet the ISO size nearest to the
    // page's media box (in points, its user unit applied), A1 when that cannot be read.
    CalibrationSession(CanvasController* canvas, int pageIndex, bool prompted, Purpose purpose);

    // The drawing scales the bar offers, 1:1 to 1:500.
    static const QList<double>& commonScales();

    CanvasController* canvas() const { return m_canvas; }
    int pageIndex() const { return m_pageIndex; }
    bool prompted() const { return m_prompted; }
    Purpose purpose() const { return m_purpose; }
    QSizeF pageSizePoints() const { return m_pageSizePoints; }
    // The points of one unit of the page's user space (its /UserUnit, else 1): markups and
    // calibrations are in those units.
    double userUnit() const { return m_userUnit; }

    Mode mode() const { return m_mode; }
    void setMode(Mode mode) { m_mode = mode; }
    const SheetSize& sheet() const { return m_sheet; }
    void setSheet(const SheetSize& sheet) { m_sheet = sheet; }
    double scaleDenominator() const { return m_scaleDenominator; }
    void setScaleDenominator(double scale) { m_scaleDenominator = scale; }
    const std::optional<Line>& drawnLine() const { return m_drawnLine; }
    void setDrawnLine(const std::optional<Line>& line) { m_drawnLine = line; }
    const QString& typedLengthMM() const { return m_typedLengthMM; }
    void setTypedLengthMM(const QString& text) { m_typedLengthMM = text; }

    // Manual mode without a line: the pane's pointer draws the reference line.
    bool wantsLine() const { return m_mode == Mode::manual && !m_drawnLine; }
    std::optional<CalibrationMath::PresetResult> presetResult() const;
    // The percentage of the named sheet the page was plotted at, when it is not the sheet
    // at full size (within 0.5 %).
    std::optional<qint64> shrinkWarningPercent() const;
    // The typed length over the drawn line, when both are usable.
    std::optional<PageCalibration> manualCalibration() const;
    // The scale the current mode gives; absent when it gives none.
    std::optional<PageCalibration> calibration() const;

    // A typed known length: "," read as ".", then the whole text one plain number, finite
    // and above 0. No spaces, no unit.
    static std::optional<double> knownLength(const QString& text);

    // Forgets the line and the typed length, so that a new line is drawn.
    void redrawLine();
    // Stores the calibration of the current mode through the canvas, which ends the
    // session; nothing when the mode gives none.
    void apply();

private:
    CanvasController* m_canvas;
    int m_pageIndex;
    bool m_prompted;
    Purpose m_purpose;
    Mode m_mode = Mode::preset;
    SheetSize m_sheet;
    double m_scaleDenominator = 100;
    std::optional<Line> m_drawnLine;
    QString m_typedLengthMM;
    QSizeF m_pageSizePoints;
    double m_userUnit = 1;
};
