/*
 * Holds the state of one overlay session: the base sheet's look, the layers, a pending sheet, an
 * alignment and a compare region. Each setter compares with the stored value and emits changed()
 * only on a difference. Adding a layer runs through PendingLayer::of, setPending and
 * setPendingPageIndex, then commitPending. Alignment runs through beginAlignment, optionally
 * setPairTarget, then pairs of recordAlignmentClick that fit the layer's transform, ended by
 * finishAlignment or cancelAlignment. compositorLayers hands the drawable sheets to
 * OverlayCompositor, and snap indexes are cached per page for the session.
 */
#include "OverlaySessionModel.h"

#include "Navigation/SheetIndexer.h"
#include "Pdf/PdfError.h"
#include "Snapping/VectorSnapIndex.h"

#include <algorithm>
#include <cmath>

namespace {

// Example: 0.05 becomes 0.1 and 3 becomes 1. Callers reject NaN before they get here.
double keptOpacity(double opacity)
{
    return std::clamp(opacity, OverlaySessionModel::minimumOpacity, OverlaySessionModel::maximumOpacity);
}

// Whether the page is still one of its document's sheets.
bool inDocument(const PdfPage& page)
{
    return !page.isNull() && page.index() >= 0;
}

} // namespace

OverlaySessionModel::PendingLayer OverlaySessionModel::PendingLayer::of(const PdfDocument& document, int pageIndex,
                                                                        const QString& documentName)
{
    PendingLayer pending;
    pending.document = document;
    pending.pageIndex = pageIndex;
    pending.documentName = documentName;
    // A null document counts as having no pages. Like a one-page document, it offers no sheet
    // choice and gets no titles.
    const int count = document.isNull() ? 0 : document.pageCount();
    pending.offersSheetChoice = count > 1;
    if (pending.offersSheetChoice) {
        for (int i = 0; i < count; ++i)
            pending.sheetTitles.append(SheetIndexer::cheapSheetTitle(document, i));
    }
    return pending;
}

OverlaySessionModel::OverlaySessionModel(const PdfDocument& baseDocument, int basePageIndex, QObject* parent)
    : QObject(parent), m_baseDocument(baseDocument), m_basePageIndex(basePageIndex)
{
}

OverlaySessionModel::~OverlaySessionModel() = default;

const QList<OverlaySessionModel::ColorChoice>& OverlaySessionModel::colorChoices()
{
    // Built once, on the first call.
    static const QList<ColorChoice> choices = {
        {QStringLiteral("Grey"), OverlayCompositor::baseColor},
        {QStringLiteral("Red"), OverlayCompositor::layerColors[0]},
        {QStringLiteral("Blue"), OverlayCompositor::layerColors[1]},
        {QStringLiteral("Green"), OverlayCompositor::layerColors[2]},
        {QStringLiteral("Orange"), OverlayCompositor::layerColors[3]},
        {QStringLiteral("Purple"), OverlayCompositor::layerColors[4]},
        {QStringLiteral("Teal"), OverlayCompositor::layerColors[5]},
    };
    return choices;
}

QString OverlaySessionModel::colorName(const MarkupColor& color)
{
    for (const ColorChoice& choice : colorChoices()) {
        // The comparison is exact, alpha included. For example, OverlayCompositor::baseColor gives
        // "grey", but a colour off by any rounding gives "coloured".
        if (choice.color == color)
            return choice.name.toLower();
    }
    return QStringLiteral("coloured");
}

void OverlaySessionModel::setBaseColor(const MarkupColor& color)
{
    if (m_baseColor == color)
        return;
    m_baseColor = color;
    emit changed();
}

void OverlaySessionModel::setBaseOpacity(double opacity)
{
    // The opacity is clamped before the comparison, so setting 1.5 while the opacity is already 1
    // emits nothing.
    if (std::isnan(opacity) || keptOpacity(opacity) == m_baseOpacity)
        return;
    m_baseOpacity = keptOpacity(opacity);
    emit changed();
}

std::optional<OverlaySessionModel::Layer> OverlaySessionModel::layer(const QUuid& id) const
{
    for (const Layer& layer : m_layers) {
        if (layer.id == id)
            return layer;
    }
    return std::nullopt;
}

// The pointer is valid only until m_layers is next changed.
OverlaySessionModel::Layer* OverlaySessionModel::findLayer(const QUuid& id)
{
    for (Layer& layer : m_layers) {
        if (layer.id == id)
            return &layer;
    }
    return nullptr;
}

void OverlaySessionModel::setLayerColor(const QUuid& id, const MarkupColor& color)
{
    Layer* layer = findLayer(id);
    if (!layer || layer->color == color)
        return;
    layer->color = color;
    emit changed();
}

void OverlaySessionModel::setLayerOpacity(const QUuid& id, double opacity)
{
    Layer* layer = findLayer(id);
    if (!layer || std::isnan(opacity) || keptOpacity(opacity) == layer->opacity)
        return;
    layer->opacity = keptOpacity(opacity);
    emit changed();
}

MarkupColor OverlaySessionModel::suggestedColor() const
{
    // The colours cycle with the layer count: no layers gives red, six layers give red again and
    // seven give blue.
    return OverlayCompositor::layerColors[std::size_t(m_layers.size()) % OverlayCompositor::layerColors.size()];
}

void OverlaySessionModel::setPending(const std::optional<PendingLayer>& pending)
{
    if (m_pending == pending)
        return;
    m_pending = pending;
    emit changed();
}

void OverlaySessionModel::setPendingPageIndex(int pageIndex)
{
    // Nothing changes when there is no pending sheet, when the index is the same, or when pageAt
    // cannot open that index.
    if (!m_pending || m_pending->pageIndex == pageIndex || pageAt(m_pending->document, pageIndex).isNull())
        return;
    m_pending->pageIndex = pageIndex;
    emit changed();
}

PdfPage OverlaySessionModel::pageAt(const PdfDocument& document, int index)
{
    if (document.isNull() || index < 0 || index >= document.pageCount())
        return {};
    try {
        return document.page(index);
    } catch (const PdfError&) {
        return {};
    }
}

void OverlaySessionModel::commitPending(const MarkupColor& color)
{
    if (!m_pending)
        return;
    // The pending sheet is cleared before the layer is built. A sheet that can no longer be opened
    // is therefore dropped, and changed() is still emitted because the pending sheet has gone.
    const PendingLayer pending = *std::exchange(m_pending, std::nullopt);
    const PdfPage page = pageAt(pending.document, pending.pageIndex);
    if (!page.isNull()) {
        Layer layer;
        layer.id = QUuid::createUuid();
        layer.page = page;
        layer.document = pending.document;
        layer.pageIndex = pending.pageIndex;
        layer.name = SheetIndexer::cheapSheetTitle(pending.document, pending.pageIndex) + QStringLiteral(" · ") +
                     pending.documentName;
        layer.color = color;
        m_layers.append(layer);
    }
    emit changed();
}

void OverlaySessionModel::removeLayer(const QUuid& id)
{
    if (!findLayer(id))
        return;
    // Ending the alignment first keeps it from referring to a layer that no longer exists.
    if (m_alignment && m_alignment->layerID == id)
        cancelAlignment();
    m_layers.removeIf([&](const Layer& layer) { return layer.id == id; });
    emit changed();
}

void OverlaySessionModel::publishAlignment(std::optional<AlignmentState> alignment)
{
    if (m_alignment == alignment)
        return;
    m_alignment = std::move(alignment);
    emit changed();
}

void OverlaySessionModel::beginAlignment(const QUuid& layerID)
{
    const Layer* layer = findLayer(layerID);
    if (!layer)
        return;
    AlignmentState alignment;
    alignment.layerID = layerID;
    alignment.originalTransform = layer->transform;
    // Beginning an alignment ends any region sweep. The previous alignment's layer is not
    // restored.
    const bool wasSweeping = std::exchange(m_sweepingRegion, false);
    // The comparison covers the whole state. Beginning again on the same layer, with the same
    // transform and no clicks, emits only if a sweep was ended.
    if (m_alignment != alignment) {
        m_alignment = alignment;
        emit changed();
    } else if (wasSweeping) {
        emit changed();
    }
}

void OverlaySessionModel::setPairTarget(int pairs)
{
    if (!m_alignment || (pairs != 2 && pairs != 3))
        return;
    // A new pair count discards every click made so far.
    AlignmentState alignment = *m_alignment;
    alignment.pairTarget = pairs;
    alignment.pairs.clear();
    alignment.pendingMoving.reset();
    alignment.collecting = true;
    publishAlignment(alignment);
}

void OverlaySessionModel::recordAlignmentClick(const PagePoint& point)
{
    if (!m_alignment || !m_alignment->collecting)
        return;
    AlignmentState alignment = *m_alignment;
    // Clicks alternate: an odd click is stored as the moving point, and the following click
    // completes the pair as the fixed point.
    if (!alignment.pendingMoving) {
        alignment.pendingMoving = point;
        publishAlignment(alignment);
        return;
    }
    alignment.pairs.append({*alignment.pendingMoving, point});
    alignment.pendingMoving.reset();
    if (alignment.pairs.size() >= alignment.pairTarget) {
        if (const std::optional<QTransform> fit = OverlayAlignment::transform(alignment.pairs)) {
            if (Layer* layer = findLayer(alignment.layerID))
                layer->transform = layer->transform * *fit;
        }
        alignment.pairs.clear();
        alignment.collecting = false;
        // The layer may have moved even when the alignment record ends up as it was.
        m_alignment = alignment;
        emit changed();
        return;
    }
    publishAlignment(alignment);
}

void OverlaySessionModel::clearAlignmentClicks()
{
    if (!m_alignment)
        return;
    AlignmentState alignment = *m_alignment;
    alignment.pairs.clear();
    alignment.pendingMoving.reset();
    // The collecting flag is left as it was.
    publishAlignment(alignment);
}

void OverlaySessionModel::redoAlignment()
{
    if (!m_alignment)
        return;
    // originalTransform is kept, so cancelling after a refit still goes back to before the first
    // fit.
    AlignmentState alignment = *m_alignment;
    alignment.pairs.clear();
    alignment.pendingMoving.reset();
    alignment.collecting = true;
    publishAlignment(alignment);
}

void OverlaySessionModel::finishAlignment()
{
    publishAlignment(std::nullopt);
}

void OverlaySessionModel::cancelAlignment()
{
    if (!m_alignment)
        return;
    // If the layer is gone, the alignment simply ends.
    if (Layer* layer = findLayer(m_alignment->layerID))
        layer->transform = m_alignment->originalTransform;
    m_alignment.reset();
    emit changed();
}

bool OverlaySessionModel::hasAlignmentClicks() const
{
    // A lone first click of a pair counts as a click.
    return m_alignment && (!m_alignment->pairs.isEmpty() || m_alignment->pendingMoving);
}

void OverlaySessionModel::setRegion(const std::optional<PageRect>& region)
{
    if (m_region == region)
        return;
    m_region = region;
    emit changed();
}

void OverlaySessionModel::setSweepingRegion(bool sweeping)
{
    if (m_sweepingRegion == sweeping)
        return;
    m_sweepingRegion = sweeping;
    emit changed();
}

void OverlaySessionModel::beginRegionSweep()
{
    // Cancelling first puts the aligned layer back before the sweep starts.
    cancelAlignment();
    setSweepingRegion(true);
}

void OverlaySessionModel::tookRegion(const PageRect& region)
{
    // Whether anything changes is worked out before the fields are overwritten.
    const bool changes = m_region != region || m_sweepingRegion;
    m_region = region;
    m_sweepingRegion = false;
    if (changes)
        emit changed();
}

bool OverlaySessionModel::wantsInstrumentClicks() const
{
    // Once a fit ends collecting, clicks are no longer claimed, unless a sweep is running.
    return (m_alignment && m_alignment->collecting) || m_sweepingRegion;
}

QList<OverlayCompositor::Layer> OverlaySessionModel::compositorLayers() const
{
    QList<OverlayCompositor::Layer> result;
    // The base sheet comes first with an identity transform, so it lies at the bottom and is the
    // first layer that makePDF treats as the base. It is looked up again from the document on each
    // call.
    const PdfPage base = pageAt(m_baseDocument, m_basePageIndex);
    if (!base.isNull())
        result.append({base, m_baseColor, m_baseOpacity, QTransform()});
    for (const Layer& layer : m_layers) {
        // A layer whose page has left its document is skipped; it stays in m_layers.
        if (inDocument(layer.page))
            result.append({layer.page, layer.color, layer.opacity, layer.transform});
    }
    return result;
}

std::shared_ptr<const VectorSnapIndex> OverlaySessionModel::snapIndex(const PdfPage& page)
{
    if (!inDocument(page))
        return nullptr;
    // A linear search by page. On a miss the index is built here, on the calling thread.
    for (const auto& [indexed, index] : m_snapIndexes) {
        if (indexed == page)
            return index;
    }
    auto index = std::make_shared<const VectorSnapIndex>(page);
    m_snapIndexes.emplace_back(page, index);
    return index;
}

std::shared_ptr<const VectorSnapIndex> OverlaySessionModel::baseSnapIndex()
{
    return snapIndex(pageAt(m_baseDocument, m_basePageIndex));
}

std::shared_ptr<const VectorSnapIndex> OverlaySessionModel::snapIndex(const Layer& layer)
{
    return snapIndex(layer.page);
}

void OverlaySessionModel::adoptSnapIndex(const PdfPage& page, std::shared_ptr<const VectorSnapIndex> index)
{
    if (!index || !inDocument(page))
        return;
    // An adopted index replaces any index already kept for that page.
    for (auto& [indexed, kept] : m_snapIndexes) {
        if (indexed == page) {
            kept = std::move(index);
            return;
        }
    }
    m_snapIndexes.emplace_back(page, std::move(index));
}

std::shared_ptr<const VectorSnapIndex> OverlaySessionModel::keptSnapIndex(const PdfPage& page) const
{
    // Only looks up the cache; it never builds an index and does not check whether the page is
    // still in its document.
    for (const auto& [indexed, index] : m_snapIndexes) {
        if (indexed == page)
            return index;
    }
    return nullptr;
}
