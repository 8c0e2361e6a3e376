/*
 * Single-markup, page-metadata and watermark edits on a MarkupCollection. Each public entry sets
 * the undo action name and calls a perform method. Each perform method applies the change,
 * registers the perform call that reverses it, and reports the changed page rectangles through
 * notifyChanged. Undo closures reach the collection through a weak pointer, so they do nothing
 * once the collection has gone. Encoding limits (AnnotationJson::TooLong) and damaged pages are
 * reported through refuse instead of propagating.
 */
#include "MarkupCollection.h"

#include "AnnotationJson.h"
#include "PageMetadataAnnotation.h"
#include "Pdf/PdfError.h"
#include "UndoManager.h"
#include "WatermarkAnnotation.h"

void MarkupCollection::setActionName(const QString& name)
{
    // Without an undo manager the name is dropped; the edit itself still goes ahead.
    if (m_undoManager)
        m_undoManager->setActionName(name);
}

void MarkupCollection::registerUndo(std::function<void(MarkupCollection&)> inverse)
{
    // Without an undo manager no inverse is kept, but the caller's change has already been
    // applied.
    if (!m_undoManager)
        return;
    // Only a weak copy is captured. If the shared owner of the collection pointer has been
    // released, lock fails and the inverse is skipped instead of touching a destroyed collection.
    std::weak_ptr<MarkupCollection*> self = m_self;
    m_undoManager->registerUndo([self, inverse = std::move(inverse)] {
        if (const auto collection = self.lock())
            inverse(**collection);
    });
}

void MarkupCollection::refuse(const QString& message)
{
    // Without a refusal handler the message is dropped; the refusing method has already returned
    // without changes.
    if (m_onRefusal)
        m_onRefusal(message);
}

void MarkupCollection::notifyChanged(int pageIndex, const QList<PageRect>& rects)
{
    // Without a listener nothing is built.
    if (!m_onChange)
        return;
    QList<ChangedRegion> regions;
    regions.reserve(rects.size());
    // Every rect is tagged with the same page index; for example, an update sends two regions for
    // one page, the old bounds and the new.
    for (const PageRect& rect : rects)
        regions.append({pageIndex, rect});
    m_onChange(regions);
}

// --- Markups ---

void MarkupCollection::add(const Markup& markup, const QString& actionName)
{
    setActionName(actionName);
    performAdd(markup);
}

void MarkupCollection::performAdd(const Markup& markup)
{
    // A page index outside 0 to pageCount-1 is a silent no-op: no undo step and no notification.
    if (markup.pageIndex < 0 || markup.pageIndex >= m_document.pageCount())
        return;
    const std::optional<PdfPage> page = pageAt(int(markup.pageIndex));
    if (!page)
        return;
    std::shared_ptr<MarkupCarrier> carrier;
    try {
        // The carrier is built before any removal, so a markup that is too long leaves an existing
        // carrier with the same id untouched.
        carrier = MarkupCarrier::makeAnnotation(markup, m_document);
    } catch (const AnnotationJson::TooLong& error) {
        refuse(error.description(QStringLiteral("The markup")));
        return;
    }
    // An id that is already filed: take the earlier carrier off its page as part of this
    // step, so that no carrier is left behind outside the map, and undo brings it back.
    if (m_annotationsByID.contains(markup.id))
        performRemove(markup.id);

    // The earlier performRemove has already registered its own inverse (re-adding the old markup).
    // Undoing this action therefore removes the new carrier and also restores the old one.
    carrier->setSuppressesRendering(m_hidesAnnotations);
    try {
        // addToPage is the only step that can hit a damaged page, and it runs before filing, so
        // the map and filed set never hold a carrier that is not on its page.
        carrier->addToPage(*page);
    } catch (const PdfError&) {
        // A damaged sheet that cannot take annotations: nothing changes.
        refuse(QStringLiteral("The markup could not be added: sheet %1 of %2 is damaged.")
                   .arg(markup.pageIndex + 1)
                   .arg(m_document.displayName()));
        return;
    }
    file(carrier);
    m_annotationsByID.insert(markup.id, carrier);

    const QUuid id = markup.id;
    // Only the id is captured: undo removes whatever carrier is filed under it then, and
    // performRemove's own inverse re-adds a copy, which gives redo.
    registerUndo([id](MarkupCollection& collection) { collection.performRemove(id); });
    notifyChanged(int(markup.pageIndex), {markup.renderBounds()});
}

void MarkupCollection::remove(const QUuid& id, const QString& actionName)
{
    setActionName(actionName);
    performRemove(id);
}

void MarkupCollection::performRemove(const QUuid& id)
{
    const std::shared_ptr<MarkupCarrier> carrier = m_annotationsByID.value(id);
    if (!carrier)
        return;
    // The model is copied before the carrier is detached, because the inverse rebuilds a new
    // carrier from this value through performAdd.
    const Markup copy = carrier->markup();
    carrier->removeFromPage();
    unfile(*carrier);
    m_annotationsByID.remove(id);

    // The model is passed by value into performAdd, so its pageIndex at removal time decides which
    // page undo puts it back on.
    registerUndo([copy](MarkupCollection& collection) { collection.performAdd(copy); });
    notifyChanged(int(copy.pageIndex), {copy.renderBounds()});
}

// from is the state undo returns to; to is applied now.
void MarkupCollection::update(const Markup& to, const Markup& from, const QString& actionName)
{
    setActionName(actionName);
    performUpdate(to, from, true);
}

// Applies a markup live with no undo step. from is unused when undoable is false, so the same
// markup fills both arguments.
void MarkupCollection::stage(const Markup& markup)
{
    performUpdate(markup, markup, false);
}

void MarkupCollection::performUpdate(const Markup& to, const Markup& from, bool undoable)
{
    // Lookup is by to.id; an unknown id is a silent no-op.
    const std::shared_ptr<MarkupCarrier> carrier = m_annotationsByID.value(to.id);
    if (!carrier)
        return;
    // The old bounds are kept so that the notification repaints both where the markup was and
    // where it is now, for example after a move.
    const PageRect before = carrier->markup().renderBounds();
    // The carrier stays on the page it lies on, whatever to's pageIndex says.
    try {
        carrier->setMarkup(to);
    } catch (const AnnotationJson::TooLong& error) {
        refuse(error.description(QStringLiteral("The markup")));
        return;
    }
    if (undoable) {
        // The inverse swaps to and from, so undo applies from and in turn registers the redo that
        // applies to again.
        registerUndo([to, from](MarkupCollection& collection) { collection.performUpdate(from, to, true); });
    }
    notifyChanged(int(to.pageIndex), {before, to.renderBounds()});
}

// --- Page metadata ---

void MarkupCollection::setMetadata(const PageMetadata& metadata, int pageIndex, const QString& actionName)
{
    setActionName(actionName);
    performSetMetadata(metadata, pageIndex);
}

void MarkupCollection::performSetMetadata(const PageMetadata& metadata, int pageIndex)
{
    const std::optional<PdfPage> page = pageAt(pageIndex);
    if (!page)
        return;
    const auto found = m_metadataAnnotationsByPage.constFind(pageIndex);
    // A page with no metadata annotation counts as a default PageMetadata. Undoing the first set
    // therefore writes defaults into the annotation created below; it does not take the annotation
    // away.
    const PageMetadata previous =
        found != m_metadataAnnotationsByPage.constEnd() ? (*found)->metadata() : PageMetadata();
    if (found != m_metadataAnnotationsByPage.constEnd()) {
        (*found)->setMetadata(metadata);
    } else {
        auto annotation = std::make_shared<PageMetadataAnnotation>(m_document, metadata);
        annotation->addToPage(*page);
        file(annotation);
        m_metadataAnnotationsByPage.insert(pageIndex, annotation);
    }

    registerUndo(
        [previous, pageIndex](MarkupCollection& collection) { collection.performSetMetadata(previous, pageIndex); });
    // The whole media box is reported, since metadata is not tied to a region of the page.
    notifyChanged(pageIndex, {PageRect::fromQRectF(page->mediaBox())});
    // Only a change of sheet label touches the PDF page labels and the page listener. Labels are
    // written only once prepareStructuralEdit has run.
    if (metadata.sheetLabel != previous.sheetLabel) {
        if (m_structurePrepared)
            writePageLabels();
        if (m_onPagesChange)
            m_onPagesChange();
    }
}

// --- Watermarks ---

void MarkupCollection::setWatermark(const std::optional<WatermarkSpec>& spec, const QList<int>& pageIndexes,
                                    const QString& actionName)
{
    const int count = m_document.pageCount();
    QList<int> kept;
    for (const int index : pageIndexes) {
        // Out-of-range indices are dropped but duplicates stay; a second pass over the same page
        // finds previous equal to spec and returns.
        if (index >= 0 && index < count)
            kept.append(index);
    }
    if (kept.isEmpty())
        return;
    setActionName(actionName);
    // A spec without content is treated like no spec, so it removes the page's watermark.
    const std::optional<WatermarkSpec> applied = spec && spec->hasContent() ? spec : std::nullopt;
    for (const int index : std::as_const(kept))
        performSetWatermark(applied, index);
}

void MarkupCollection::performSetWatermark(const std::optional<WatermarkSpec>& spec, int pageIndex)
{
    const std::optional<PdfPage> page = pageAt(pageIndex);
    if (!page)
        return;
    const std::shared_ptr<WatermarkAnnotation> existing = m_watermarkAnnotationsByPage.value(pageIndex);
    const std::optional<WatermarkSpec> previous = existing ? std::optional(existing->spec()) : std::nullopt;
    // An unchanged page returns before registering undo, so pages that are already right add no
    // steps to the action.
    if (previous == spec)
        return;

    if (!spec) {
        // existing is non-null here: with no spec and no existing watermark, previous equals spec
        // and the method has already returned.
        existing->removeFromPage();
        unfile(*existing);
        m_watermarkAnnotationsByPage.remove(pageIndex);
    } else if (existing) {
        try {
            existing->setSpec(*spec);
        } catch (const AnnotationJson::TooLong& error) {
            refuse(error.description(QStringLiteral("The watermark")));
            return;
        }
    } else {
        std::shared_ptr<WatermarkAnnotation> annotation;
        try {
            // The new watermark is sized from this page's media box.
            annotation = std::make_shared<WatermarkAnnotation>(m_document, *spec, page->mediaBox());
        } catch (const AnnotationJson::TooLong& error) {
            refuse(error.description(QStringLiteral("The watermark")));
            return;
        }
        annotation->setSuppressesRendering(m_hidesAnnotations);
        placeWatermark(*annotation, *page);
        file(annotation);
        m_watermarkAnnotationsByPage.insert(pageIndex, annotation);
    }

    // previous is nullopt for a newly made watermark, so undo removes it again; for a replaced
    // spec, undo writes the old spec back.
    registerUndo(
        [previous, pageIndex](MarkupCollection& collection) { collection.performSetWatermark(previous, pageIndex); });
    notifyChanged(pageIndex, {PageRect::fromQRectF(page->mediaBox())});
    // Unlike metadata, every watermark change calls the page listener.
    if (m_onPagesChange)
        m_onPagesChange();
}
