// Measuring on the pane: the settings a new measurement starts with, and placing a legend.
#include "CanvasController.h"

#include "MarkupOverlayView.h"
#include "SheetView/DrawingView.h"

#include "Measurement/MeasurementLegend.h"

#include <cmath>

// Returns info untouched unless an armed transient style exists for this same tool and carries a
// measurement of the same type. For example, an armed area style leaves a length's info as it is.
// When all of these match, the armed display settings replace info's own, and the rest of info,
// its type included, is kept.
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
    // Legends are skipped, so a page that holds only legends counts as having no measurements.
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
    // No page point at the pane's centre means nothing is placed.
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
    // The legend text is built from every markup the page holds at this moment.
    legend.text = MeasurementLegend::text(m_collection->markups(*page));
    legend.fontSize = 10;
    legend.measurement = MeasurementInfo::make(MeasurementType::legend, 0, MeasurementUnit::millimetres);
    // The box is fitted to the text at the page's rotation first, so its centre is known before
    // the move.
    legend = legend.fittingBoxToText(pageRotation(*page));
    const QPointF centre = legend.textBox().qRectF().center();
    // Shifts the whole legend so its text box is centred on the anchor: anchor (300, 400) and a
    // fitted centre of (310, 390) give a shift of (-10, +10).
    legend = legend.translated(anchor->x - centre.x(), anchor->y - centre.y());
    addMarkup(legend, QStringLiteral("Place legend"));
}
