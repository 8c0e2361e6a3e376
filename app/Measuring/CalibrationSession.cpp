#include "CalibrationSession.h"

#include "CalibrationBar.h"
#include "MeasureTools.h"

#include "Canvas/CanvasController.h"
#include "SheetView/DrawingView.h"

#include "Measurement/DecimalReader.h"
#include "Pdf/PdfError.h"
#include "Pdf/PdfPage.h"

#include <QPainter>

#include <cmath>
#include <tuple>

namespace {

// The sheet's page: its media box in points (its user unit applied), and the points of
// one unit of its user space; an empty box when it cannot be read.
std::pair<QSizeF, double> mediaBoxSize(const CanvasController& canvas, int pageIndex)
{
    const DrawingView* view = canvas.pdfView();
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

CalibrationSession::CalibrationSession(CanvasController& canvas, int pageIndex, bool prompted, Purpose purpose)
    : PaneSession(canvas),
      m_pageIndex(pageIndex),
      m_prompted(prompted),
      m_purpose(purpose),
      m_pageSizePoints(0, 0),
      m_lineTool(std::make_unique<CalibrateLineTool>(&canvas))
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
    canvas().refreshChrome();
}

void CalibrationSession::apply()
{
    const std::optional<PageCalibration> result = calibration();
    if (result)
        applyCalibration(*result);
}

CalibrationSession::~CalibrationSession() = default;

CalibrationSession* CalibrationSession::begin(CanvasController& canvas, bool prompted, Purpose purpose)
{
    const std::optional<int> page = canvas.currentPageIndex();
    if (!page || !canvas.pdfView() || canvas.pdfView()->document().isNull())
        return nullptr;
    return canvas.startSession(std::make_unique<CalibrationSession>(canvas, *page, prompted, purpose));
}

void CalibrationSession::applyCalibration(const PageCalibration& calibration)
{
    if (!isRunning())
        return;
    // A scale that is not a finite number above 0 would make every measurement of the
    // sheet unreadable and the sheet's record unwritable: it is never stored.
    if (!std::isfinite(calibration.mmPerPoint) || !(calibration.mmPerPoint > 0))
        return;
    CanvasController& canvas = this->canvas();
    MarkupCollection& collection = canvas.collection();
    const int page = m_pageIndex;
    const QString action = QStringLiteral("Calibrate page");
    PageMetadata metadata = collection.metadata(page);
    metadata.calibrations = {calibration};
    collection.setMetadata(metadata, page, action);

    for (const Markup& stored : collection.markups(page)) {
        // A group with its own scale keeps it.
        if (stored.groupMMPerPoint)
            continue;
        const Markup markup = stored.rescaled(calibration.mmPerPoint);
        if (markup != stored)
            collection.update(markup, stored, action);
    }

    const std::optional<QString> designation = m_pendingProfileDesignation;
    canvas.endSession(this);
    if (designation && canvas.currentPageIndex() == page)
        canvas.armProfileStamp(*designation);
}

ToolController* CalibrationSession::tool()
{
    return wantsLine() ? m_lineTool.get() : nullptr;
}

void CalibrationSession::draw(QPainter& painter, Layer layer)
{
    // The finished line stays on show while the length is typed.
    if (layer != Layer::aboveTool || wantsLine())
        return;
    painter.save();
    m_lineTool->drawOverlay(painter);
    painter.restore();
}

std::optional<PaneSession::Panel> CalibrationSession::panel() const
{
    return Panel{QStringLiteral("Calibrate"), false};
}

QWidget* CalibrationSession::makePanelContent(QWidget* parent)
{
    return new CalibrationBar(&canvas(), parent);
}

void CalibrationSession::syncPanelContent(QWidget* content)
{
    if (auto* bar = qobject_cast<CalibrationBar*>(content)) {
        bar->setCanvas(&canvas());
        bar->sync();
    }
}

std::optional<QPointF> CalibrationSession::panelOrigin(const QSizeF& size, const PanelFrame& frame) const
{
    return QPointF(frame.pane.left() + 12, frame.pane.bottom() - size.height() - 12);
}

void CalibrationSession::end()
{
    // A line half drawn goes with the session.
    m_lineTool->cancel();
}

namespace {

// A section picked on a sheet without a scale waits for the sheet's calibration: installed as
// the library loads, before any pane is made.
const bool sectionCalibrationInstalled = [] {
    CanvasController::calibrateForSection() = [](CanvasController& canvas, const QString& designation) {
        if (CalibrationSession* session =
                CalibrationSession::begin(canvas, true, CalibrationSession::Purpose::placeProfile))
            session->setPendingProfileDesignation(designation);
    };
    return true;
}();

} // namespace
