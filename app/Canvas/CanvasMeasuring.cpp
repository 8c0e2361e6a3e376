// Calibrating the pane's sheet and the measurement legend: opening and applying a
// calibration, the settings a new measurement starts with, and placing a legend.
#include "CanvasController.h"

#include "MarkupOverlayView.h"
#include "Measuring/CalibrationSession.h"
#include "Measuring/MeasureTools.h"
#include "SheetView/DrawingView.h"
#include "Tools/TextEditingSession.h"

#include "Measurement/MeasurementLegend.h"

#include <cmath>

void CanvasController::beginCalibration(bool prompted, int purpose)
{
    const std::optional<int> page = currentPageIndex();
    if (!page || !m_pdfView || m_pdfView->document().isNull())
        return;
    if (m_textSession)
        m_textSession->commit();
    emit willChange();
    // A session already open is dropped without being applied; a line half drawn for it
    // goes with it.
    if (m_calibrationSession)
        calibrateLineTool()->cancel();
    m_calibrationSession =
        std::make_unique<CalibrationSession>(this, *page, prompted, CalibrationSession::Purpose(purpose));
    refreshChrome();
    invalidateCanvasCursor();
}

void CanvasController::applyCalibration(const PageCalibration& calibration)
{
    if (!m_calibrationSession)
        return;
    // A scale that is not a finite number above 0 would make every measurement of the
    // sheet unreadable and the sheet's record unwritable: it is never stored.
    if (!std::isfinite(calibration.mmPerPoint) || !(calibration.mmPerPoint > 0))
        return;
    const int page = m_calibrationSession->pageIndex();
    const QString action = QStringLiteral("Calibrate page");
    PageMetadata metadata = m_collection->metadata(page);
    metadata.calibrations = {calibration};
    m_collection->setMetadata(metadata, page, action);

    for (const Markup& stored : m_collection->markups(page)) {
        // A group with its own scale keeps it.
        if (stored.groupMMPerPoint)
            continue;
        const Markup markup = stored.rescaled(calibration.mmPerPoint);
        if (markup != stored)
            m_collection->update(markup, stored, action);
    }

    const std::optional<QString> designation = m_pendingProfileDesignation;
    endCalibration();
    if (designation && currentPageIndex() == page)
        armProfileStamp(*designation);
}

MeasurementInfo CanvasController::measurementInfo(const MeasurementInfo& info, ToolKind kind) const
{
    if (!m_transientStyle || m_transientStyle->tool != kind || !m_transientStyle->measurement ||
        m_transientStyle->measurement->type != info.type)
        return info;
    const MeasurementInfo& armed = *m_transientStyle->measurement;
    MeasurementInfo result = info;
    result.unit = armed.unit;
    result.precision = armed.precision;
    result.symbol = armed.symbol;
    result.symbolSize = armed.symbolSize;
    result.thicknessMM = armed.thicknessMM;
    result.showsLabel = armed.showsLabel;
    return result;
}

bool CanvasController::currentPageHasMeasurements() const
{
    const std::optional<int> page = currentPageIndex();
    if (!page || !m_pdfView || m_pdfView->document().isNull())
        return false;
    for (const Markup& markup : m_collection->markups(*page)) {
        if (markup.measurement && markup.measurement->type != MeasurementType::legend)
            return true;
    }
    return false;
}

void CanvasController::placeLegend()
{
    const std::optional<int> page = currentPageIndex();
    if (!page || !m_overlay || !m_pdfView || m_pdfView->document().isNull())
        return;
    // The middle of what the pane shows, whatever the zoom and scroll.
    const std::optional<PagePoint> anchor = pagePoint(QRectF(m_overlay->rect()).center());
    if (!anchor)
        return;

    const MarkupColor ink{0.12, 0.12, 0.12, 1};
    Markup legend;
    legend.pageIndex = *page;
    legend.kind = MarkupKind::measurement;
    legend.points = {*anchor, *anchor};
    legend.style.color = ink;
    legend.style.lineWidth = 1;
    legend.style.opacity = 1;
    legend.style.fill = MarkupColor{1, 1, 1, 0.92};
    legend.style.borderColor = ink;
    legend.text = MeasurementLegend::text(m_collection->markups(*page));
    legend.fontSize = 10;
    legend.measurement = MeasurementInfo::make(MeasurementType::legend, 0, MeasurementUnit::millimetres);
    legend = legend.fittingBoxToText(pageRotation(*page));
    const QPointF centre = legend.textBox().qRectF().center();
    legend = legend.translated(anchor->x - centre.x(), anchor->y - centre.y());
    addMarkup(legend, QStringLiteral("Place legend"));
}
