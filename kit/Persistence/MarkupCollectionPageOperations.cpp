/*
 * Structural page edits: moving, removing, inserting copied or blank pages, rotating and renaming.
 * Before the first such edit, prepareStructuralEdit flattens inherited page attributes and copies
 * the PDF page labels into per-page metadata annotations; after each edit, pagesChanged rewrites
 * the PDF labels from that metadata. Markup models carry page indices, so every edit renumbers
 * them. rebuildMetadataMap then re-derives the per-page metadata and watermark maps from the
 * annotations actually lying on each page. Each perform method registers its inverse: a
 * permutation with the inverse permutation, removal with reinsertion, insertion with removal,
 * rotation with the opposite turns.
 */
#include "MarkupCollection.h"

#include "BlankSheet.h"
#include "KitAnnotation.h"
#include "Navigation/SheetIndexer.h"
#include "PageMetadataAnnotation.h"
#include "Pdf/PdfError.h"
#include "Pdf/PdfPageLabels.h"
#include "WatermarkAnnotation.h"

#include <algorithm>
#include <exception>
#include <functional>
#include <set>

namespace {

// The distinct indices from 0 to count - 1, ascending.
QList<int> validIndices(const QList<int>& indices, int count)
{
    // std::set both drops duplicates and sorts; for example, {2, -1, 2, 0} with count 3 gives [0,
    // 2].
    std::set<int> kept;
    for (const int index : indices) {
        if (index >= 0 && index < count)
            kept.insert(index);
    }
    return QList<int>(kept.begin(), kept.end());
}

} // namespace

// --- Preparing the document ---

void MarkupCollection::prepareStructuralEdit()
{
    // Runs once per collection; the same flag later lets performSetMetadata write labels.
    if (m_structurePrepared)
        return;
    m_structurePrepared = true;
    try {
        // Flattening runs before any page moves, so each page carries its own copy of the
        // attributes it inherited.
        m_document.flattenInheritedPageAttributes();
    } catch (const PdfError&) {
        // A page that cannot be flattened keeps inheriting; it still moves.
    }
    // PDF page labels are numbered by position: once pages move, a label would name another
    // sheet. The label each sheet shows now is kept with the sheet. This is bookkeeping, not
    // an edit of the user's: no undo step, no report.
    const int count = m_document.pageCount();
    for (int i = 0; i < count; ++i) {
        const std::optional<QString> pdfLabel = PdfPageLabels::label(m_document, i);
        if (!pdfLabel)
            continue;
        const QString label = pdfLabel->trimmed();
        // A label equal to the plain 1-based position adds nothing and is skipped; for example,
        // page 0 labelled "1" is skipped, while "A-1" is kept.
        if (label.isEmpty() || label == QString::number(i + 1))
            continue;
        const auto found = m_metadataAnnotationsByPage.constFind(i);
        if (found != m_metadataAnnotationsByPage.constEnd()) {
            // A sheet label already stored in metadata wins over the PDF's label.
            if ((*found)->metadata().sheetLabel)
                continue;
            PageMetadata metadata = (*found)->metadata();
            metadata.sheetLabel = label;
            (*found)->setMetadata(metadata);
        } else if (const std::optional<PdfPage> page = pageAt(i)) {
            // A page without a metadata annotation gets a new one that holds only the label.
            PageMetadata metadata;
            metadata.sheetLabel = label;
            auto annotation = std::make_shared<PageMetadataAnnotation>(m_document, metadata);
            annotation->addToPage(*page);
            file(annotation);
            m_metadataAnnotationsByPage.insert(i, annotation);
        }
    }
}

void MarkupCollection::writePageLabels()
{
    QList<std::optional<QString>> labels;
    const int count = m_document.pageCount();
    for (int i = 0; i < count; ++i) {
        const auto found = m_metadataAnnotationsByPage.constFind(i);
        // Each page gets exactly one entry, nullopt where it has no metadata, so the list lines up
        // with page positions.
        labels.append(found != m_metadataAnnotationsByPage.constEnd() ? (*found)->metadata().sheetLabel : std::nullopt);
    }
    try {
        PdfPageLabels::write(m_document, labels);
    } catch (const PdfError&) {
        // Only a failing MuPDF ends here: other readers keep the labels they had; this
        // program reads the labels stored with the sheets.
    }
}

void MarkupCollection::pagesChanged()
{
    // The PDF's labels belong to positions: rewritten from the labels stored with the
    // sheets, they name the same sheets in every reader.
    writePageLabels();
    // The generation counter changes with each structural edit, and the document is marked as
    // differing from its file.
    ++m_pageStructureGeneration;
    m_document.setDivergedFromDisk(true);
    if (m_onPagesChange)
        m_onPagesChange();
}

void MarkupCollection::rebuildMetadataMap()
{
    QMap<int, std::shared_ptr<PageMetadataAnnotation>> metadata;
    QMap<int, std::shared_ptr<WatermarkAnnotation>> watermarks;
    const int count = m_document.pageCount();
    for (int i = 0; i < count; ++i) {
        const std::optional<PdfPage> page = pageAt(i);
        if (!page)
            continue;
        for (const PdfObject& annotation : page->annotations()) {
            const int number = annotation.objectNumber();
            // m_kitAnnotations is keyed by object number, so an object without a positive number
            // cannot be one of ours.
            if (number <= 0)
                continue;
            const std::shared_ptr<KitAnnotation> ours = m_kitAnnotations.value(number);
            // Foreign annotations and markup carriers cast to neither type and are skipped. A page
            // with two metadata annotations keeps the last one in its list.
            if (auto entry = std::dynamic_pointer_cast<PageMetadataAnnotation>(ours)) {
                metadata.insert(i, entry);
            } else if (auto entry = std::dynamic_pointer_cast<WatermarkAnnotation>(ours)) {
                entry->setSuppressesRendering(m_hidesAnnotations);
                watermarks.insert(i, entry);
            }
        }
    }
    // The maps are replaced whole, so entries for pages that moved or left do not linger under old
    // indices.
    m_metadataAnnotationsByPage = std::move(metadata);
    m_watermarkAnnotationsByPage = std::move(watermarks);
    applyForeignSuppression();
}

// --- Moving ---

void MarkupCollection::movePages(const QList<int>& indices, int position, const QString& actionName)
{
    const int count = m_document.pageCount();
    const QList<int> moving = validIndices(indices, count);
    // position is counted in pre-move indices and may equal count, meaning the end.
    if (moving.isEmpty() || position < 0 || position > count)
        return;
    QList<int> remaining;
    for (int i = 0; i < count; ++i) {
        if (!std::binary_search(moving.begin(), moving.end(), i))
            remaining.append(i);
    }
    // The insertion point is the number of staying pages before position. Example: count 5, moving
    // [1,3], position 4 gives remaining [0,2,4], insertion point 2, order [0,2,1,3,4].
    const qsizetype insertionPoint =
        std::count_if(remaining.begin(), remaining.end(), [position](int i) { return i < position; });
    QList<int> order = remaining.mid(0, insertionPoint);
    order.append(moving);
    order.append(remaining.mid(insertionPoint));

    // newIndices maps each old index to its new place; in the example, old page 1 goes to place 2
    // and old page 2 goes to place 1.
    QList<int> newIndices(count, 0);
    bool changes = false;
    for (int place = 0; place < count; ++place) {
        newIndices[order[place]] = place;
        changes = changes || order[place] != place;
    }
    // A move that leaves every page where it was registers nothing and leaves the labels alone.
    if (!changes)
        return;
    setActionName(actionName);
    try {
        performPermutePages(newIndices);
    } catch (const PdfError& error) {
        // By the time the error arrives, performPermutePages has already put the pages back, so
        // the user only needs the message.
        refuse(error.message());
    }
}

void MarkupCollection::performPermutePages(const QList<int>& newIndices)
{
    const int count = m_document.pageCount();
    // A permutation whose length does not match the current page count is ignored.
    if (newIndices.size() != count)
        return;
    QList<PdfPage> arranged(count);
    for (int i = 0; i < count; ++i) {
        // arranged[target] ends up holding the page that belongs at position target after the
        // move.
        const int target = newIndices[i];
        if (target < 0 || target >= count)
            return;
        // A page that cannot be read is a failure, not an argument that does not apply:
        // the move (or its undo) must not pass as done.
        arranged[target] = m_document.page(i);
    }
    // Preparation runs before any page leaves, so the PDF labels are read while still at their
    // original positions.
    prepareStructuralEdit();
    QList<PdfPage> previous(count);
    for (int i = 0; i < count; ++i)
        previous[i] = arranged[newIndices[i]];
    const auto arrange = [this](const QList<PdfPage>& pages) {
        // The new order is built by emptying the document and inserting the pages again in order.
        while (m_document.pageCount() > 0)
            m_document.removePage(0);
        for (qsizetype i = 0; i < pages.size(); ++i)
            m_document.insertPage(int(i), pages[i]);
    };
    try {
        arrange(arranged);
    } catch (const PdfError&) {
        // Only a failing MuPDF (out of memory) ends here: the pages go back to the order
        // they had (whatever was taken out comes back at the end when even that fails, so
        // that no sheet is lost), and the caller learns that the move did not happen.
        try {
            arrange(previous);
        } catch (const PdfError&) {
            for (const PdfPage& page : std::as_const(previous)) {
                // A page reporting a negative index is taken as outside the document; only those
                // are appended, so no page is added twice.
                if (page.index() < 0) {
                    try {
                        m_document.insertPage(m_document.pageCount(), page);
                    } catch (const PdfError&) {
                    }
                }
            }
        }
        throw;
    }

    // Indices outside the page range pass through unchanged.
    const auto mapped = [&](qint64 p) { return p >= 0 && p < count ? qint64(newIndices[int(p)]) : p; };
    QList<std::pair<std::shared_ptr<MarkupCarrier>, Markup>> renumbered; // with the markup before
    try {
        for (const auto& carrier : std::as_const(m_annotationsByID)) {
            const Markup before = carrier->markup();
            Markup after = before;
            after.pageIndex = mapped(before.pageIndex);
            if (before.snipSourcePageIndex)
                after.snipSourcePageIndex = mapped(*before.snipSourcePageIndex);
            // Only changed markups are touched, and each is paired with its prior model so that a
            // failure can restore it.
            if (!(after == before)) {
                renumbered.append({carrier, before});
                carrier->setMarkup(after);
            }
        }
    } catch (const std::exception&) {
        // The move is taken back whole: markups and pages as they were.
        for (const auto& [carrier, before] : std::as_const(renumbered)) {
            try {
                carrier->setMarkup(before);
            } catch (const std::exception&) {
            }
        }
        try {
            arrange(previous);
        } catch (const PdfError&) {
        }
        throw;
    }
    // The maps are rebuilt only after the pages and models have settled, because they are keyed by
    // the new positions.
    rebuildMetadataMap();

    // Example: newIndices [1,2,0] gives inverse [2,0,1], which puts every page back.
    QList<int> inverse(count, 0);
    for (int i = 0; i < count; ++i)
        inverse[newIndices[i]] = i;
    registerUndo([inverse](MarkupCollection& collection) { collection.performPermutePages(inverse); });
    pagesChanged();
}

// --- Removing ---

void MarkupCollection::removePages(const QList<int>& indices, const QString& actionName)
{
    const QList<int> valid = validIndices(indices, m_document.pageCount());
    // Removing every page is refused, so at least one page always remains.
    if (valid.isEmpty() || valid.size() >= m_document.pageCount())
        return;
    setActionName(actionName);
    performRemovePages(valid);
}

void MarkupCollection::performRemovePages(const QList<int>& indices)
{
    // Every markup model is recorded before renumbering, including the snip sources cleared below,
    // so reinsertion can restore the exact models.
    RestoringMap snapshot;
    for (auto it = m_annotationsByID.cbegin(); it != m_annotationsByID.cend(); ++it)
        snapshot.insert(it.key(), (*it)->markup());

    QList<PageEntry> entries;
    for (const int index : indices) {
        // Each entry keeps the page object with its original index, which undo needs to put the
        // page back.
        if (const std::optional<PdfPage> page = pageAt(index))
            entries.append({index, *page});
    }
    if (entries.isEmpty())
        return;
    prepareStructuralEdit();
    // Indices arrive ascending (from validIndices, or sorted by reinsertion), so removing from the
    // last one keeps the earlier indices pointing at the same pages.
    for (auto it = entries.crbegin(); it != entries.crend(); ++it) {
        try {
            m_document.removePage(it->index);
        } catch (const PdfError&) {
        }
    }

    // Carriers on the removed pages leave the map; they stay on their pages (and filed as
    // ours), so that putting a page back brings them back.
    for (auto it = m_annotationsByID.begin(); it != m_annotationsByID.end();) {
        // Pages are compared as objects, since indices have already shifted after the removals.
        const PdfPage page = (*it)->page();
        const bool removed =
            std::any_of(entries.cbegin(), entries.cend(), [&](const PageEntry& entry) { return entry.page == page; });
        if (removed)
            it = m_annotationsByID.erase(it);
        else
            ++it;
    }

    // Example: with [1,3] removed, page 4 becomes 2 and page 2 becomes 1.
    const auto lowered = [&](qint64 p) {
        return p - std::count_if(indices.begin(), indices.end(), [p](int removed) { return removed < p; });
    };
    const auto isRemoved = [&](qint64 p) { return std::find(indices.begin(), indices.end(), p) != indices.end(); };
    for (const auto& carrier : std::as_const(m_annotationsByID)) {
        const Markup before = carrier->markup();
        Markup after = before;
        if (!isRemoved(before.pageIndex))
            after.pageIndex = lowered(before.pageIndex);
        if (before.snipSourcePageIndex) {
            // A snip whose source page is gone loses its source index, rectangle and polygon
            // together.
            if (isRemoved(*before.snipSourcePageIndex)) {
                after.snipSourcePageIndex.reset();
                after.snipSourceRect.reset();
                after.snipSourcePolygon.reset();
            } else {
                after.snipSourcePageIndex = lowered(*before.snipSourcePageIndex);
            }
        }
        if (!(after == before))
            carrier->setMarkup(after);
    }
    rebuildMetadataMap();

    // Undo needs both the page objects and the snapshot: pages alone would bring the carriers back
    // with renumbered models.
    registerUndo(
        [entries, snapshot](MarkupCollection& collection) { collection.performReinsertPages(entries, snapshot); });
    pagesChanged();
}

// --- Inserting ---

void MarkupCollection::performReinsertPages(QList<PageEntry> entries, const RestoringMap& restoring)
{
    // Sorting by target index lets each insertion land at its final place; for example, pages
    // removed from [1,3] go back at 1 and then at 3.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const PageEntry& a, const PageEntry& b) { return a.index < b.index; });
    prepareStructuralEdit();
    for (const PageEntry& entry : std::as_const(entries)) {
        try {
            // Clamping keeps the index inside the document when it has fewer pages than the entry
            // expects.
            m_document.insertPage(std::clamp(entry.index, 0, m_document.pageCount()), entry.page);
        } catch (const PdfError&) {
            continue;
        }
        // Carriers still attached to a reinserted page return to the id map, found through their
        // object number in m_kitAnnotations.
        for (const PdfObject& annotation : entry.page.annotations()) {
            const int number = annotation.objectNumber();
            if (number <= 0)
                continue;
            if (auto carrier = std::dynamic_pointer_cast<MarkupCarrier>(m_kitAnnotations.value(number))) {
                carrier->setSuppressesRendering(m_hidesAnnotations);
                m_annotationsByID.insert(carrier->markup().id, carrier);
            }
        }
    }
    // The recorded models replace the current ones: page indices and snip sources from before the
    // removal, or the shifted models prepared for an insertion.
    for (auto it = restoring.cbegin(); it != restoring.cend(); ++it) {
        const std::shared_ptr<MarkupCarrier> carrier = m_annotationsByID.value(it.key());
        if (carrier && !(carrier->markup() == *it))
            carrier->setMarkup(*it);
    }
    rebuildMetadataMap();

    // The pages' final indices, which a later entry's insertion may have moved up.
    QList<int> indices;
    for (const PageEntry& entry : std::as_const(entries)) {
        // The index is read from the page, because clamping can leave it different from
        // entry.index.
        const int index = entry.page.index();
        if (index >= 0)
            indices.append(index);
    }
    std::sort(indices.begin(), indices.end());
    // Inserted pages that failed to go in are left out of the indices, so undo removes only pages
    // that really arrived.
    registerUndo([indices](MarkupCollection& collection) { collection.performRemovePages(indices); });
    pagesChanged();
}

// Models as they will be after inserting pages: for example, inserting 2 pages at 3 moves a markup
// on page 3 to 5 and leaves page 2 alone.
MarkupCollection::RestoringMap MarkupCollection::modelsShifted(int insertingCount, int position) const
{
    RestoringMap result;
    for (auto it = m_annotationsByID.cbegin(); it != m_annotationsByID.cend(); ++it) {
        Markup markup = (*it)->markup();
        if (markup.pageIndex >= position)
            markup.pageIndex += insertingCount;
        if (markup.snipSourcePageIndex && *markup.snipSourcePageIndex >= position)
            *markup.snipSourcePageIndex += insertingCount;
        result.insert(it.key(), markup);
    }
    return result;
}

int MarkupCollection::insertPages(const PdfDocument& source, const QList<int>& sourceIndices, int position,
                                  const QString& actionName)
{
    if (position < 0 || position > m_document.pageCount() || source.isNull())
        return 0;
    // Taking pages out of the live drawing's own document would bypass undo entirely.
    if (source == m_document)
        return 0;
    // Out-of-range source indices are dropped; duplicates are kept and copy the page again.
    const int sourceCount = source.pageCount();
    QList<int> kept;
    for (const int index : sourceIndices) {
        if (index >= 0 && index < sourceCount)
            kept.append(index);
    }
    if (kept.isEmpty())
        return 0;

    struct Noted
    {
        PdfPage page; // the copy in this document
        std::optional<QString> label;
    };
    QList<Noted> noted;
    for (const int index : std::as_const(kept)) {
        try {
            const PdfPage sourcePage = source.page(index);
            // The label is read from the source page before the page is copied.
            const std::optional<QString> label = SheetIndexer::label(sourcePage);
            noted.append({m_document.graftPage(sourcePage), label});
        } catch (const PdfError&) {
            // A page of a damaged source that cannot be read or copied is left out.
        }
    }
    if (noted.isEmpty())
        return 0;
    // Copied source pages are then removed from the source, highest index first and each only
    // once, so every index still names the intended page.
    QList<int> descending = kept;
    std::sort(descending.begin(), descending.end(), std::greater<int>());
    descending.erase(std::unique(descending.begin(), descending.end()), descending.end());
    for (const int index : std::as_const(descending)) {
        try {
            source.removePage(index);
        } catch (const PdfError&) {
        }
    }

    // n counts only the pages actually copied, which can be fewer than kept; positions and the
    // return value follow n.
    const int n = int(noted.size());
    RestoringMap restoring = modelsShifted(n, position);
    QHash<QUuid, QUuid> groups;
    QList<PageEntry> entries;
    for (int k = 0; k < n; ++k) {
        PdfPage page = noted[k].page;
        const int newIndex = position + k;
        std::optional<PageMetadata> metadata;
        for (const PdfObject& annotation : page.annotations()) {
            // A kit markup on a copied page is rebuilt here as a new carrier with a fresh id; its
            // instance fields and snip source are cleared.
            if (std::optional<Markup> decoded = MarkupCarrier::markupFrom(annotation)) {
                page.removeAnnotation(annotation);
                Markup markup = std::move(*decoded);
                markup.instanceID.reset();
                markup.instanceMemberID.reset();
                markup.instanceFrame.reset();
                markup.id = QUuid::createUuid();
                if (markup.groupID) {
                    // Group ids are remapped consistently: markups that share a group in the
                    // source share one new group here.
                    auto found = groups.find(*markup.groupID);
                    if (found == groups.end())
                        found = groups.insert(*markup.groupID, QUuid::createUuid());
                    markup.groupID = *found;
                }
                markup.pageIndex = newIndex;
                markup.snipSourcePageIndex.reset();
                markup.snipSourceRect.reset();
                markup.snipSourcePolygon.reset();
                std::shared_ptr<MarkupCarrier> carrier = MarkupCarrier::makeAnnotation(markup, m_document);
                carrier->setSuppressesRendering(m_hidesAnnotations);
                carrier->addToPage(page);
                file(carrier);
                // The model goes into restoring, and the carrier already lies on the page, so
                // reinsertion files it under this id and sets exactly this model.
                restoring.insert(markup.id, markup);
            } else if (std::optional<PageMetadata> found = PageMetadataAnnotation::metadataFrom(annotation)) {
                page.removeAnnotation(annotation);
                // If a page holds several metadata annotations, the last one found wins.
                metadata = std::move(found);
            } else if (std::optional<WatermarkSpec> spec = WatermarkAnnotation::specFrom(annotation)) {
                page.removeAnnotation(annotation);
                auto watermark = std::make_shared<WatermarkAnnotation>(m_document, *spec, page.mediaBox());
                watermark->setSuppressesRendering(m_hidesAnnotations);
                placeWatermark(*watermark, page);
                file(watermark);
            }
        }
        const std::optional<QString>& label = noted[k].label;
        // The source's sheet label fills in only where the copied metadata has none; a page with
        // only a label gets metadata made for it.
        if (metadata && !metadata->sheetLabel)
            metadata->sheetLabel = label;
        if (!metadata && label) {
            metadata = PageMetadata();
            metadata->sheetLabel = label;
        }
        if (metadata) {
            auto annotation = std::make_shared<PageMetadataAnnotation>(m_document, *metadata);
            annotation->addToPage(page);
            file(annotation);
        }
        entries.append({newIndex, page});
    }

    setActionName(actionName);
    // Entries ascend from position, so each page is inserted at its intended index.
    performReinsertPages(entries, restoring);
    return n;
}

void MarkupCollection::insertBlankPage(const QSizeF& sizePoints, int position, const QString& actionName)
{
    if (position < 0 || position > m_document.pageCount())
        return;
    // If BlankSheet cannot produce a page, nothing is inserted and no undo step is made.
    const std::optional<PdfPage> page = BlankSheet::makePage(m_document, sizePoints);
    if (!page)
        return;
    // The blank sheet's metadata annotation is filed as ours, so that the page maps find it.
    for (const PdfObject& annotation : page->annotations()) {
        if (const std::optional<PageMetadata> metadata = PageMetadataAnnotation::metadataFrom(annotation)) {
            PdfPage target = *page;
            target.removeAnnotation(annotation);
            auto replacement = std::make_shared<PageMetadataAnnotation>(m_document, *metadata);
            replacement->addToPage(target);
            file(replacement);
        }
    }
    // Markups at or after position move down by one page.
    const RestoringMap restoring = modelsShifted(1, position);
    setActionName(actionName);
    performReinsertPages({{position, *page}}, restoring);
}

// --- Rotating ---

void MarkupCollection::rotatePages(const QList<int>& indices, int quarterTurnsClockwise, const QString& actionName)
{
    const QList<int> valid = validIndices(indices, m_document.pageCount());
    if (valid.isEmpty())
        return;
    const int turns = quarterTurnsClockwise % 4; // keeps the sign: -6 gives -2
    if (turns == 0)
        return;
    setActionName(actionName);
    performRotatePages(valid, turns);
}

void MarkupCollection::performRotatePages(const QList<int>& indices, int quarterTurns)
{
    prepareStructuralEdit();
    for (const int index : indices) {
        if (std::optional<PdfPage> page = pageAt(index)) {
            // Example: a page at 90 with -2 turns gives (90 - 180) % 360 = -90, corrected to 270.
            int rotation = (page->rotation() + 90 * quarterTurns) % 360;
            if (rotation < 0)
                rotation += 360;
            page->setRotation(rotation);
        }
    }
    // Undo applies the opposite number of turns to the same indices.
    registerUndo([indices, quarterTurns](MarkupCollection& collection) {
        collection.performRotatePages(indices, -quarterTurns);
    });
    pagesChanged();
}

// --- Renaming ---

void MarkupCollection::renamePage(int index, const std::optional<QString>& name, const QString& actionName)
{
    if (index < 0 || index >= m_document.pageCount())
        return;
    // An absent or whitespace-only name clears the label; any other name is stored trimmed.
    std::optional<QString> label;
    if (name) {
        const QString trimmed = name->trimmed();
        if (!trimmed.isEmpty())
            label = trimmed;
    }
    const PageMetadata current = metadata(index);
    // An unchanged label returns early, so no undo step is made.
    if (current.sheetLabel == label)
        return;
    PageMetadata changed = current;
    changed.sheetLabel = label;
    setActionName(actionName);
    // Going through performSetMetadata means a label change rewrites the PDF labels once prepared,
    // and calls the page listener.
    performSetMetadata(changed, index);
}
