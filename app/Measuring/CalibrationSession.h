#pragma once

#include "Canvas/PaneSession.h"

#include "MarkupModel/PagePoint.h"
#include "Measurement/CalibrationMath.h"
#include "Measurement/PageCalibration.h"
#include "Measurement/SheetSize.h"

#include <QList>
#include <QSizeF>
#include <QString>

#include <memory>
#include <optional>

class CalibrateLineTool;
class CanvasController;

// The calibration of one sheet of a pane, open while the calibration bar shows: the
// choices made in the bar and the scale they give. Two ways: the paper size the sheet was
// issued at and its drawing scale (preset), or a line drawn over a dimension whose real
// length is typed (manual). The bar edits it; applying hands the scale to the canvas,
// which stores it and ends the session. It ends when its sheet leaves the screen or the
// drawing's sheets change (its sheet index could then name another sheet). Main thread only.
class CalibrationSession : public PaneSession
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
    CalibrationSession(CanvasController& canvas, int pageIndex, bool prompted, Purpose purpose);
    ~CalibrationSession() override;

    // Opens the calibration bar on the canvas's current sheet (an open one is dropped
    // without being applied); nothing without a sheet. Returns the session.
    static CalibrationSession* begin(CanvasController& canvas, bool prompted, Purpose purpose);
    // Stores a calibration for the session's sheet as the step "Calibrate page", brings the
    // sheet's lengths, paths, areas, page-scale triangles and placed sections to it
    // (members of a scaled group keep theirs) and ends the session; a section waiting for
    // the scale is then armed. A scale that is not a finite number above 0 changes nothing.
    void applyCalibration(const PageCalibration& calibration);
    // The section to arm once the sheet is calibrated (the section picker asked for the
    // scale first).
    const std::optional<QString>& pendingProfileDesignation() const { return m_pendingProfileDesignation; }
    void setPendingProfileDesignation(const std::optional<QString>& designation)
    {
        m_pendingProfileDesignation = designation;
    }
    // The tool that draws the reference line.
    CalibrateLineTool* lineTool() const { return m_lineTool.get(); }

    ToolController* tool() override;
    int toolRank() const override { return calibrationLine; }
    int escapeRank() const override { return PaneSession::calibration; }
    void draw(QPainter& painter, Layer layer) override;
    bool wantsCrosshair() const override { return wantsLine(); }
    std::optional<Panel> panel() const override;
    QWidget* makePanelContent(QWidget* parent) override;
    void syncPanelContent(QWidget* content) override;
    std::optional<QPointF> panelOrigin(const QSizeF& size, const PanelFrame& frame) const override;
    std::optional<int> boundSheet() const override { return m_pageIndex; }
    bool survivesPageStructureChange() const override { return false; }
    bool returnsFocusOnEnd() const override { return true; }
    // Arming a remembered snip for placing or opening an overlay comparison ends it.
    bool endsOn(PaneEvent event) const override
    {
        return event == PaneEvent::snipPasteArmed || event == PaneEvent::comparisonStarted;
    }

    // The drawing scales the bar offers, 1:1 to 1:500.
    static const QList<double>& commonScales();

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

protected:
    void end() override;

private:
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
    std::optional<QString> m_pendingProfileDesignation;
    std::unique_ptr<CalibrateLineTool> m_lineTool;
};
