#include "CalibrationSession.h"

#include "Canvas/CanvasController.h"
#include "SheetView/DrawingView.h"

#include "Measurement/DecimalReader.h"
#include "Pdf/PdfError.h"
#include "Pdf/PdfPage.h"

#include <cmath>
#include <tuple>

namespace {

// The sheet's page: its media box in points (its user unit applied), and the points of
// one unit of its user space; an empty box when it cannot be read.
std::pair<QSizeF, double> mediaBoxSize(const CanvasController* canvas, int pageIndex)
{
    const DrawingView* view = canvas ? canvas->pdfView() : nullptr;
    if (!view)
        return {QSizeF(0, 0), 1.0};
    try {
        const PdfDocument document = view->document();
        if (document.isNull() || pageIndex < 0 || pageIndex >= document.pageCount())
            return {QSizeF(0, 0), 1.0};
        const PdfPage page = document.page(pageIndex);
        const double unit = page.userUnit();
        return {page.mediaBox().size() * unit, unit};
    } catch (const PdfError&) {
        return {QSizeF(0, 0), 1.0};
    }
}

} // namespace

CalibrationSession::CalibrationSession(CanvasController* canvas, int pageIndex, bool prompted, Purpose purpose)
    : m_canvas(canvas), m_pageIndex(pageIndex), m_prompted(prompted), m_purpose(purpose), m_pageSizePoints(0, 0)
{
    std::tie(m_pageSizePoints, m_userUnit) = mediaBoxSize(canvas, pageIndex);
    m_sheet = SheetSize::bestMatch(m_pageSizePoints).value_or(SheetSize::iso().at(1));
}

const QList<double>& CalibrationSession::commonScales()
{
    static const QList<double> scales{1, 2, 5, 10, 20, 25, 50, 100, 125, 150, 200, 250, 500};
    return scales;
}

std::optional<CalibrationMath::PresetResult> CalibrationSession::presetResult() const
{
    return CalibrationMath::preset(m_scaleDenominator, m_sheet, m_pageSizePoints, m_userUnit);
}

std::optional<qint64> CalibrationSession::shrinkWarningPercent() const
{
    const std::optional<CalibrationMath::PresetResult> result = presetResult();
    if (!result || std::abs(result->shrink - 1) <= 0.005)
        return std::nullopt;
    const double percent = std::round(100 / result->shrink);
    // A page box far beyond any paper gives a percentage no integer holds: none is shown.
    if (!std::isfinite(percent) || std::abs(percent) >= 9.0e18)
        return std::nullopt;
    return qint64(percent);
}

std::optional<double> CalibrationSession::knownLength(const QString& text)
{
    QString rewritten = text;
    rewritten.replace(QLatin1Char(','), QLatin1Char('.'));
    const std::optional<double> number = DecimalReader::read(rewritten);
    if (!number || !std::isfinite(*number) || !(*number > 0))
        return std::nullopt;
    return number;
}

std::optional<PageCalibration> CalibrationSession::manualCalibration() const
{
    if (!m_drawnLine)
        return std::nullopt;
    const std::optional<double> known = knownLength(m_typedLengthMM);
    if (!known)
        return std::nullopt;
    // Nothing for a line of no length, and nothing that is not a finite scale above 0
    // (a huge length over a short line): such a scale could never be stored.
    return CalibrationMath::manual(*known, m_drawnLine->a.distance(m_drawnLine->b));
}

std::optional<PageCalibration> CalibrationSession::calibration() const
{
    if (m_mode == Mode::manual)
        return manualCalibration();
    const std::optional<CalibrationMath::PresetResult> result = presetResult();
    if (!result)
        return std::nullopt;
    return result->calibration;
}

void CalibrationSession::redrawLine()
{
    m_drawnLine.reset();
    m_typedLengthMM.clear();
    if (m_canvas)
        m_canvas->refreshChrome();
}

void CalibrationSession::apply()
{
    const std::optional<PageCalibration> result = calibration();
    if (result && m_canvas)
        m_canvas->applyCalibration(*result);
}
