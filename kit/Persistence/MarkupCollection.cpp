#include "MarkupCollection.h"

#include "AnnotationJson.h"
#include "KitAnnotation.h"
#include "MarkupModel/MarkupLimits.h"
#include "PageMetadataAnnotation.h"
#include "Pdf/PdfError.h"
#include "UndoManager.h"
#include "WatermarkAnnotation.h"

#include <QFuture>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <exception>

MarkupCollection::MarkupCollection(const PdfDocument& document)
    : m_document(document), m_self(std::make_shared<MarkupCollection*>(this))
{
    // A document that has just been read matches its file.
    m_document.setDivergedFromDisk(false);
    rehydrate();
}

MarkupCollection::~MarkupCollection() = default;

void MarkupCollection::setUndoManager(UndoManager* undoManager)
{
    m_undoManager = undoManager;
}

// --- Opening ---

namespace {

// Markup records decoded on the worker pool while this thread goes on reading pages: a batch
// is handed over as soon as it is full, so decoding overlaps MuPDF's parsing of the pages
// after it and the taking over of the pages before it.
class RecordDecoder
{
public:
    ~RecordDecoder()
    {
        // Workers write into the batches: none may outlive them, whatever ended the opening.
        for (const std::unique_ptr<Batch>& batch : m_batches)
            batch->done.waitForFinished();
    }

    // Where the record is kept, to ask for it `decoded`.
    std::pair<qsizetype, qsizetype> add(QByteArray record)
    {
        if (m_batches.empty() || qsizetype(m_batches.back()->records.size()) == batchSize)
            m_batches.push_back(std::make_unique<Batch>());
        Batch& batch = *m_batches.back();
        batch.records.push_back(std::move(record));
        ++m_count;
        const std::pair<qsizetype, qsizetype> place(qsizetype(m_batches.size()) - 1,
                                                    qsizetype(batch.records.size()) - 1);
        // A drawing with only a few records decodes them on this thread: handing them to
        // other threads would cost more than it saves.
        if (m_count >= handOverFrom)
            handOver(false);
        return place;
    }

    // Every record is in: what is left goes to the pool too.
    void finish()
    {
        if (m_count >= handOverFrom)
            handOver(true);
    }

    // The record as read.
    const QByteArray& record(std::pair<qsizetype, qsizetype> place) const
    {
        return m_batches[std::size_t(place.first)]->records[std::size_t(place.second)];
    }

    std::optional<MarkupCarrier::StoredMarkup> decoded(std::pair<qsizetype, qsizetype> place)
    {
        Batch& batch = *m_batches[std::size_t(place.first)];
        if (batch.done.isValid())
            batch.done.waitForFinished();
        else if (batch.results.empty())
            decode(batch);
        return std::move(batch.results[std::size_t(place.second)]);
    }

private:
    // Large batches: with many small tasks the memory each task leaves on another thread
    // spreads the threads' allocations over each other's arenas, and every thread (this one
    // too, parsing with MuPDF) then waits on the others' locks: 64-record batches made the
    // opening slower than decoding everything here.
    static constexpr qsizetype batchSize = 512;
    static constexpr qsizetype handOverFrom = batchSize;

    struct Batch
    {
        std::vector<QByteArray> records;
        std::vector<std::optional<MarkupCarrier::StoredMarkup>> results;
        QFuture<void> done;
    };

    static void decode(Batch& batch)
    {
        batch.results.resize(batch.records.size());
        for (std::size_t i = 0; i < batch.records.size(); ++i)
            batch.results[i] = MarkupCarrier::decodeStored(batch.records[i]);
    }

    // Full batches (and with `all`, the last one too) not yet handed over.
    void handOver(bool all)
    {
        for (; m_handedOver < m_batches.size(); ++m_handedOver) {
            Batch* batch = m_batches[m_handedOver].get();
            if (!all && qsizetype(batch->records.size()) < batchSize)
                return;
            batch->done = QtConcurrent::run([batch] { decode(*batch); });
        }
    }

    std::vector<std::unique_ptr<Batch>> m_batches;
    std::size_t m_handedOver = 0;
    qsizetype m_count = 0;
};

} // namespace

void MarkupCollection::rehydrate()
{
    // Every page's annotations and their markup records are read first (MuPDF, this
    // thread), the records decoded on the pool as they come, and the annotations then taken
    // over page by page.
    const int count = m_document.pageCount();
    QList<std::optional<PdfPage>> pages;
    QList<QList<PdfObject>> annotationsOfPage;
    RecordDecoder decoder;
    std::vector<std::pair<qsizetype, qsizetype>> places; // one per annotation of every page, in order
    for (int i = 0; i < count; ++i) {
        std::optional<PdfPage> page = pageAt(i);
        annotationsOfPage.append(page ? page->annotations() : QList<PdfObject>());
        pages.append(std::move(page));
        for (const PdfObject& annotation : std::as_const(annotationsOfPage.last()))
            places.push_back(decoder.add(
                AnnotationJson::read(annotation, MarkupCarrier::markupDataAnnotationKey).value_or(QByteArray())));
    }
    decoder.finish();

    qsizetype next = 0;
    for (int i = 0; i < count; ++i) {
        std::optional<PdfPage>& page = pages[i];
        const QList<PdfObject>& annotations = annotationsOfPage[i];
        const qsizetype first = next;
        next += annotations.size();
        if (!page)
            continue;
        QList<PdfObject> foreign;
        QList<std::pair<PdfObject, std::shared_ptr<KitAnnotation>>> ours; // replaced entry, replacement
        for (qsizetype k = 0; k < annotations.size(); ++k) {
            const PdfObject& annotation = annotations[k];
            std::shared_ptr<KitAnnotation> made;
            // The replacement takes over the annotation's object and may empty it first:
            // what it held comes back when the replacement fails half-way.
            PdfObject before;
            try {
                if (annotation.isIndirect() && !isKitAnnotation(annotation))
                    before = annotation.shallowCopy();
                made = rehydrate(i, *page, annotation, decoder.decoded(places[std::size_t(first + k)]));
            } catch (const std::exception&) {
                // One annotation that cannot be read or replaced stays as it is; the rest
                // of the drawing opens.
                if (!before.isNull()) {
                    PdfObject target = annotation;
                    target.assignEntries(before);
                }
            }
            if (made) {
                ours.append({annotation, made});
                continue;
            }
            foreign.append(annotation);
            // A record too large to decode is still a markup of ours: it is kept as it is
            // and shown by a placeholder.
            const QByteArray& record = decoder.record(places[std::size_t(first + k)]);
            if (!record.isEmpty()) {
                if (const std::optional<QString> excess = MarkupLimits::excess(record)) {
                    m_oversized.insert(keyOf(annotation),
                                       OversizedMarkup{annotation, annotation.rect("Rect").value_or(QRectF()),
                                                       MarkupLimits::storedKind(record), *excess});
                }
            }
        }

        // Ours go after the others, in the order found, but for the watermark, which goes
        // beneath the markups (an earlier version put it on top of those already there). A
        // drawing this program saved already lists them so, with the same objects: its
        // /Annots stays as it is.
        const auto isCarrier = [](const auto& entry) {
            return dynamic_cast<const MarkupCarrier*>(entry.second.get()) != nullptr;
        };
        const auto watermark = std::find_if(ours.begin(), ours.end(), [](const auto& entry) {
            return dynamic_cast<const WatermarkAnnotation*>(entry.second.get()) != nullptr;
        });
        if (watermark != ours.end()) {
            const auto firstCarrier = std::find_if(ours.begin(), watermark, isCarrier);
            std::rotate(firstCarrier, watermark, watermark + 1);
        }
        bool placed = true;
        for (qsizetype k = 0; k < annotations.size() && placed; ++k) {
            const PdfObject expected = k < foreign.size() ? foreign[k] : ours[k - foreign.size()].second->dictionary();
            placed = annotations[k].sameAs(expected);
        }
        for (const auto& [replaced, replacement] : std::as_const(ours)) {
            try {
                if (placed) {
                    replacement->settleOnPage(*page);
                } else {
                    page->removeAnnotation(replaced);
                    replacement->addToPage(*page);
                }
            } catch (const std::exception&) {
                // Only a failing MuPDF (out of memory) ends here; the annotation keeps the
                // place it has.
            }
        }
    }
}

std::shared_ptr<KitAnnotation> MarkupCollection::rehydrate(int pageIndex, const PdfPage& page,
                                                           const PdfObject& annotation,
                                                           std::optional<MarkupCarrier::StoredMarkup> stored)
{
    // Each takes over the annotation's object, unless an earlier entry already did (an
    // annotation listed twice).
    const PdfObject replacing = isKitAnnotation(annotation) ? PdfObject() : annotation;
    if (stored) {
        // The stored pageIndex is kept as read, even when it names another page.
        const QUuid id = stored->markup.id;
        std::shared_ptr<MarkupCarrier> carrier =
            MarkupCarrier::makeAnnotation(std::move(stored->markup), m_document, stored->storedJson, replacing);
        file(carrier);
        m_annotationsByID.insert(id, carrier);
        return carrier;
    }
    if (const std::optional<PageMetadata> metadata = PageMetadataAnnotation::metadataFrom(annotation)) {
        auto replacement = std::make_shared<PageMetadataAnnotation>(m_document, *metadata);
        file(replacement);
        m_metadataAnnotationsByPage.insert(pageIndex, replacement);
        return replacement;
    }
    if (const std::optional<WatermarkSpec> spec = WatermarkAnnotation::specFrom(annotation)) {
        auto replacement = std::make_shared<WatermarkAnnotation>(m_document, *spec, page.mediaBox());
        file(replacement);
        m_watermarkAnnotationsByPage.insert(pageIndex, replacement);
        return replacement;
    }
    return nullptr;
}

void MarkupCollection::file(const std::shared_ptr<KitAnnotation>& annotation)
{
    m_kitAnnotations.insert(annotation->objectNumber(), annotation);
    ++m_kitAnnotationsStamp;
}

void MarkupCollection::unfile(const KitAnnotation& annotation)
{
    m_kitAnnotations.remove(annotation.objectNumber());
    ++m_kitAnnotationsStamp;
}

// --- Helpers ---

std::optional<PdfPage> MarkupCollection::pageAt(int pageIndex) const
{
    if (pageIndex < 0 || pageIndex >= m_document.pageCount())
        return std::nullopt;
    try {
        return m_document.page(pageIndex);
    } catch (const PdfError&) {
        return std::nullopt;
    }
}

bool MarkupCollection::isKitAnnotation(const PdfObject& annotation) const
{
    const int number = annotation.objectNumber();
    return number > 0 && m_kitAnnotations.contains(number);
}

void MarkupCollection::placeWatermark(WatermarkAnnotation& watermark, const PdfPage& page)
{
    // A reader draws a page's annotations in list order; the sheet shows other programs'
    // annotations, then the watermark, then the markups. Ours normally follow the others;
    // markups lying beneath one of theirs (put back on top by undoing its conversion) are
    // lifted above it, in their order, so that the watermark fits between.
    watermark.removeFromPage();
    const QList<PdfObject> annotations = page.annotations();
    qsizetype lastForeign = -1;
    for (qsizetype i = annotations.size() - 1; i >= 0 && lastForeign < 0; --i) {
        if (!isKitAnnotation(annotations[i]))
            lastForeign = i;
    }
    QList<std::shared_ptr<MarkupCarrier>> lifted;
    for (qsizetype i = 0; i < lastForeign; ++i) {
        if (auto carrier =
                std::dynamic_pointer_cast<MarkupCarrier>(m_kitAnnotations.value(annotations[i].objectNumber())))
            lifted.append(carrier);
    }
    for (const auto& carrier : std::as_const(lifted))
        carrier->removeFromPage();
    const int place = int(lastForeign + 1 - lifted.size());
    watermark.addToPage(page, place);
    for (qsizetype k = 0; k < lifted.size(); ++k)
        lifted[k]->addToPage(page, place + 1 + int(k));
}

MarkupCollection::ObjectKey MarkupCollection::keyOf(const PdfObject& annotation)
{
    if (annotation.isIndirect())
        return {annotation.objectNumber(), 0};
    return {0, reinterpret_cast<quintptr>(annotation.raw())};
}

bool MarkupCollection::displayedInFile(const PdfObject& annotation)
{
    // Hidden (bit 2) and NoView (bit 6) keep an annotation off the screen.
    const int flags = int(annotation.number("F").value_or(0));
    return (flags & (2 | 32)) == 0;
}

bool MarkupCollection::rememberedDisplay(const PdfObject& annotation) const
{
    const auto found = m_foreignDisplay.constFind(keyOf(annotation));
    return found != m_foreignDisplay.constEnd() ? found->originallyDisplayed : displayedInFile(annotation);
}

bool MarkupCollection::shouldDisplay(const PdfObject& annotation) const
{
    const auto found = m_foreignDisplay.constFind(keyOf(annotation));
    return found != m_foreignDisplay.constEnd() ? found->displayed : displayedInFile(annotation);
}

QList<PdfObject> MarkupCollection::foreignOnPage(int pageIndex) const
{
    return pageAnnotations(pageIndex).foreign;
}

const MarkupCollection::PageAnnotations& MarkupCollection::pageAnnotations(int pageIndex) const
{
    static const PageAnnotations none;
    const quint64 listsStamp = m_document.annotationListsStamp();
    const auto kept = m_pageAnnotations.constFind(pageIndex);
    if (kept != m_pageAnnotations.cend() && kept->annotationListsStamp == listsStamp &&
        kept->kitAnnotationsStamp == m_kitAnnotationsStamp)
        return *kept;
    const std::optional<PdfPage> page = pageAt(pageIndex);
    if (!page) {
        m_pageAnnotations.remove(pageIndex);
        return none;
    }
    PageAnnotations& read = m_pageAnnotations[pageIndex];
    read.foreign.clear();
    read.carriers.clear();
    for (const PdfObject& annotation : page->annotations()) {
        const int number = annotation.objectNumber();
        const auto found = number > 0 ? m_kitAnnotations.constFind(number) : m_kitAnnotations.constEnd();
        if (found == m_kitAnnotations.constEnd())
            read.foreign.append(annotation);
        else if (auto* carrier = dynamic_cast<MarkupCarrier*>(found->get()))
            read.carriers.append(carrier);
    }
    read.annotationListsStamp = listsStamp;
    read.kitAnnotationsStamp = m_kitAnnotationsStamp;
    return read;
}

bool MarkupCollection::blendsWithPageBeneath(const PdfObject& annotation)
{
    return annotation.name("Subtype") == QByteArray("Highlight");
}

// --- Edits not yet in the drawing ---

void MarkupCollection::commitPendingEdits(OpenEdits then)
{
    if (m_onPendingEdits)
        m_onPendingEdits(then);
    if (m_undoManager)
        m_undoManager->closeGroup();
}

void MarkupCollection::notePendingEditsChanged()
{
    if (m_onPendingEditsChange)
        m_onPendingEditsChange();
}

// --- Display ---

void MarkupCollection::setHidesAnnotations(bool hides)
{
    if (hides == m_hidesAnnotations)
        return;
    m_hidesAnnotations = hides;
    for (const auto& carrier : std::as_const(m_annotationsByID))
        carrier->setSuppressesRendering(hides);
    for (const auto& watermark : std::as_const(m_watermarkAnnotationsByPage))
        watermark->setSuppressesRendering(hides);
    applyForeignSuppression();
}

void MarkupCollection::applyForeignSuppression()
{
    const int count = m_document.pageCount();
    for (int i = 0; i < count; ++i) {
        for (const PdfObject& annotation : foreignOnPage(i)) {
            const ObjectKey key = keyOf(annotation);
            auto found = m_foreignDisplay.find(key);
            if (found == m_foreignDisplay.end()) {
                const bool inFile = displayedInFile(annotation);
                found = m_foreignDisplay.insert(key, ForeignDisplay{annotation, inFile, inFile});
            }
            const bool remembered = found->originallyDisplayed;
            found->displayed = !m_hidesAnnotations || blendsWithPageBeneath(annotation) ? remembered : false;
        }
    }
}

// --- Queries ---

QList<Markup> MarkupCollection::all() const
{
    QList<Markup> markups;
    markups.reserve(qsizetype(m_annotationsByID.size()));
    for (const auto& carrier : m_annotationsByID)
        markups.append(carrier->markup());
    return inCollectionOrder(std::move(markups));
}

QList<Markup> MarkupCollection::inCollectionOrder(QList<Markup> markups)
{
    // Each id's text is made once, not at every comparison.
    struct Entry
    {
        Markup markup;
        QString idText;
    };
    std::vector<Entry> entries;
    entries.reserve(size_t(markups.size()));
    for (Markup& markup : markups) {
        QString idText = markup.id.toString(QUuid::WithoutBraces).toUpper();
        entries.push_back({std::move(markup), std::move(idText)});
    }
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        if (a.markup.pageIndex != b.markup.pageIndex)
            return a.markup.pageIndex < b.markup.pageIndex;
        return a.idText < b.idText;
    });
    QList<Markup> result;
    result.reserve(qsizetype(entries.size()));
    for (Entry& entry : entries)
        result.append(std::move(entry.markup));
    return result;
}

void MarkupCollection::forEachMarkup(const std::function<void(const Markup&)>& visit) const
{
    for (const auto& carrier : m_annotationsByID)
        visit(carrier->storedMarkup());
}

void MarkupCollection::forEachSharedMarkup(const std::function<void(const std::shared_ptr<const Markup>&)>& visit) const
{
    for (const auto& carrier : m_annotationsByID)
        visit(carrier->sharedMarkup());
}

QList<Markup> MarkupCollection::markups(int pageIndex) const
{
    QList<Markup> result;
    for (const auto& carrier : m_annotationsByID) {
        // Only the page's markups are copied.
        const Markup& markup = carrier->storedMarkup();
        if (markup.pageIndex == pageIndex)
            result.append(markup);
    }
    return result;
}

std::optional<Markup> MarkupCollection::markup(const QUuid& id) const
{
    const auto found = m_annotationsByID.constFind(id);
    if (found == m_annotationsByID.constEnd())
        return std::nullopt;
    return (*found)->markup();
}

MarkupCarrier* MarkupCollection::annotation(const QUuid& id) const
{
    const auto found = m_annotationsByID.constFind(id);
    return found == m_annotationsByID.constEnd() ? nullptr : found->get();
}

PageMetadata MarkupCollection::metadata(int pageIndex) const
{
    const auto found = m_metadataAnnotationsByPage.constFind(pageIndex);
    return found == m_metadataAnnotationsByPage.constEnd() ? PageMetadata() : (*found)->metadata();
}

std::optional<PageCalibration> MarkupCollection::calibration(int pageIndex) const
{
    const auto found = m_metadataAnnotationsByPage.constFind(pageIndex);
    if (found == m_metadataAnnotationsByPage.constEnd())
        return std::nullopt;
    return (*found)->metadata().calibration();
}

std::optional<WatermarkSpec> MarkupCollection::watermark(int pageIndex) const
{
    const auto found = m_watermarkAnnotationsByPage.constFind(pageIndex);
    if (found == m_watermarkAnnotationsByPage.constEnd())
        return std::nullopt;
    return (*found)->spec();
}

bool MarkupCollection::hasAnyWatermark() const
{
    return !m_watermarkAnnotationsByPage.isEmpty();
}

QList<PdfObject> MarkupCollection::foreignAnnotations(int pageIndex) const
{
    QList<PdfObject> result;
    for (const PdfObject& annotation : foreignOnPage(pageIndex)) {
        if (rememberedDisplay(annotation))
            result.append(annotation);
    }
    return result;
}

QList<PdfObject> MarkupCollection::canvasDrawnForeignAnnotations(int pageIndex) const
{
    QList<PdfObject> result = foreignAnnotations(pageIndex);
    result.removeIf([this](const PdfObject& annotation) {
        return blendsWithPageBeneath(annotation) || m_oversized.contains(keyOf(annotation));
    });
    return result;
}

QList<MarkupCollection::OversizedMarkup> MarkupCollection::oversizedMarkups(int pageIndex) const
{
    QList<OversizedMarkup> result;
    if (m_oversized.isEmpty())
        return result;
    for (const PdfObject& annotation : foreignAnnotations(pageIndex)) {
        const auto found = m_oversized.constFind(keyOf(annotation));
        if (found != m_oversized.cend())
            result.append(*found);
    }
    return result;
}

bool MarkupCollection::hasDivergedFromDisk(const PdfDocument& document)
{
    return document.hasDivergedFromDisk();
}

void MarkupCollection::noteSavedToDisk()
{
    m_document.setDivergedFromDisk(false);
}
