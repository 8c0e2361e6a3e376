#pragma once

#include "MarkupCarrier.h"
#include "MarkupModel/Markup.h"
#include "MarkupModel/PageRect.h"
#include "MarkupModel/Watermark.h"
#include "Measurement/PageCalibration.h"
#include "Measurement/PageMetadata.h"
#include "Pdf/PdfDocument.h"
#include "Pdf/PdfObject.h"
#include "Pdf/PdfPage.h"
#include "UndoManager.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QSet>
#include <QSizeF>
#include <QString>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

class KitAnnotation;
class PageMetadataAnnotation;
class WatermarkAnnotation;

// The live model of one open drawing and the only way the rest of the program reads or
// changes its markups, page metadata and watermarks. It holds the PDF document; every
// markup lives in one carrier annotation on its page, each page has at most one page
// metadata annotation and one watermark annotation, and a page's /Annots order is the
// stacking order of its markups. The watermark lies beneath the markups and above other
// programs' annotations, as the sheet shows them, so that every reader draws them so.
//
// Every edit is a public verb taking an action name: it names the undo step, applies the
// change, registers the inverse with the undo manager (by markup id, never by pointer) and
// then reports the regions to redraw through onChange. An inverse registers its own
// inverse, which becomes the redo. Without an undo manager edits still apply and report.
// An edit whose arguments do not apply does nothing at all. Main thread only.
//
// Other programs' annotations (foreign annotations) stay on their pages untouched. Whether
// one is displayed is an in-memory flag that the canvas and the printing code read; the
// file's /F is never written.
class MarkupCollection
{
public:
    // One region to redraw: a page and a rectangle in its unrotated page space.
    struct ChangedRegion
    {
        int pageIndex = 0;
        PageRect bounds;
    };

    // A restacking request for a selection of markups on one page.
    enum class StackingChange {
        toFront,  // above all others of the page
        forward,  // each one place up
        backward, // each one place down
        toBack,   // below all others of the page
    };

    // Opens the live model over document: every annotation that carries a markup, page
    // metadata or a watermark is replaced by the program's own annotation, appended after
    // the page's other annotations (the watermark beneath the markups); the rest are left as
    // they are. Never fails because of one annotation. The document counts as matching its
    // file from here on.
    explicit MarkupCollection(const PdfDocument& document);
    ~MarkupCollection();

    MarkupCollection(const MarkupCollection&) = delete;
    MarkupCollection& operator=(const MarkupCollection&) = delete;

    PdfDocument document() const { return m_document; }

    // A new id for every opened drawing: what remembers where something came from keeps this
    // rather than the collection's address, which a drawing opened later may be given.
    const QUuid& drawingID() const { return m_drawingID; }
    // Raised by every page operation (move, remove, insert, rotate) and by its undo and
    // redo: a page index taken at one generation names the same sheet only while it lasts.
    quint64 pageStructureGeneration() const { return m_pageStructureGeneration; }

    // Not owned; the collection forgets it when it is destroyed.
    UndoManager* undoManager() const { return m_undoManager; }
    void setUndoManager(UndoManager* undoManager);

    // Called synchronously from within an edit, after the change and its undo step.
    void setOnChange(std::function<void(const QList<ChangedRegion>&)> handler) { m_onChange = std::move(handler); }
    // Called when something shown per page changed (a watermark, a sheet label).
    void setOnPagesChange(std::function<void()> handler) { m_onPagesChange = std::move(handler); }
    // Called instead of applying an edit that the drawing cannot keep (a markup or
    // watermark whose record would be too large to read back) or that MuPDF failed to make,
    // with a message for the user. The edit then changes nothing and records no undo step.
    void setOnRefusal(std::function<void(const QString&)> handler) { m_onRefusal = std::move(handler); }

    // --- Edits not yet in the drawing ---
    // What becomes of an edit held outside the drawing once its result is in: it stays open
    // for the user to go on (a save, a print or an export only reads the drawing), or it
    // ends (the drawing closes).
    enum class OpenEdits { stayOpen, end };
    // Called by commitPendingEdits(): what holds edits that are not in the drawing yet (text
    // still being typed in a pane) puts them in, each as the edit it would be anyway.
    void setOnPendingEdits(std::function<void(OpenEdits)> handler) { m_onPendingEdits = std::move(handler); }
    // Brings the edits held outside the drawing in, then closes the undo step being collected,
    // so that what follows from them (instance copies kept in step) is in the drawing too.
    // Whatever writes the drawing or hands it on runs this before it reads: what it writes is
    // what the panes show.
    void commitPendingEdits(OpenEdits then = OpenEdits::stayOpen);
    // Called whenever the edits held outside the drawing may have come to differ from what it
    // holds, or stopped differing (a key typed, an edit put in or ended): the drawing's owner
    // tells again whether it has unsaved changes.
    void setOnPendingEditsChange(std::function<void()> handler) { m_onPendingEditsChange = std::move(handler); }
    void notePendingEditsChanged();

    // --- Display ---
    // While true (a canvas shows the drawing) the carriers and watermark annotations
    // suppress their own drawing and foreign annotations other than highlights are hidden,
    // so that the canvas draws them. Writing a new value applies it at once.
    bool hidesAnnotations() const { return m_hidesAnnotations; }
    void setHidesAnnotations(bool hides);
    // Runs function with annotations displayed; restores the display mode afterwards, also
    // when the function throws. Returns what the function returns. Appearances stay: a save
    // draws again only those whose record changed since they were drawn. Every writer of the
    // drawing's bytes runs through here, so the pending edits are committed first.
    template <typename Function> std::invoke_result_t<Function> withAnnotationsDisplayed(Function&& function);
    // Applies the display mode again to every foreign annotation of every page.
    void applyForeignSuppression();
    // The display flag of an annotation: the one the display mode set for a foreign
    // annotation, otherwise what its file says (not hidden by /F).
    bool shouldDisplay(const PdfObject& annotation) const;

    // --- Queries ---
    // Every markup, by page index and then by the id's text.
    QList<Markup> all() const;
    // Markups put in that order.
    static QList<Markup> inCollectionOrder(QList<Markup> markups);
    // The markups whose pageIndex is pageIndex, in no defined order.
    QList<Markup> markups(int pageIndex) const;
    // Shows every markup as stored, in no particular order, without copying it: for
    // passes that keep only a few of many. The visitor must not change the collection.
    void forEachMarkup(const std::function<void(const Markup&)>& visit) const;
    // Every markup as its annotation holds it, shared: a reader that keeps markups between
    // changes can tell an unchanged one by its pointer.
    void forEachSharedMarkup(const std::function<void(const std::shared_ptr<const Markup>&)>& visit) const;
    std::optional<Markup> markup(const QUuid& id) const;
    // The carrier filed under id; null when none. Owned by the collection.
    MarkupCarrier* annotation(const QUuid& id) const;
    // The page's metadata, or the default page metadata when it has none.
    PageMetadata metadata(int pageIndex) const;
    // The first stored calibration of the page.
    std::optional<PageCalibration> calibration(int pageIndex) const;
    std::optional<WatermarkSpec> watermark(int pageIndex) const;
    bool hasAnyWatermark() const;
    // The page's foreign annotations, in list order, that are displayed by their first
    // remembered flag; empty for an index without a page.
    QList<PdfObject> foreignAnnotations(int pageIndex) const;
    // The same without highlights, which the canvas draws itself while annotations are
    // hidden, and without the oversized markups, which it draws as placeholders.
    QList<PdfObject> canvasDrawnForeignAnnotations(int pageIndex) const;
    // A stored markup whose record exceeds what decoding may allocate (MarkupLimits): kept
    // in the drawing as it is, as another program's annotation would be, and shown as a
    // plain outline of its rectangle with its kind.
    struct OversizedMarkup
    {
        PdfObject annotation;
        QRectF rect;    // the annotation's rectangle, page space
        QString kind;   // as stored ("pen", "cloud", …); empty when it names none
        QString excess; // what exceeds the limits ("2,500,000 points", …)
    };
    // The page's oversized markups that are displayed, in list order.
    QList<OversizedMarkup> oversizedMarkups(int pageIndex) const;
    // True for a Highlight annotation, which blends with the page beneath and stays drawn
    // with the page while the others are hidden.
    static bool blendsWithPageBeneath(const PdfObject& annotation);

    // Whether the document's pages were moved, removed, inserted or rotated in memory since
    // it was opened or last saved, so that its file no longer shows the same sheets.
    static bool hasDivergedFromDisk(const PdfDocument& document);
    // After a successful save: the document matches its file again.
    void noteSavedToDisk();

    // --- Edits ---
    // Adds the markup on top of its page. A markup whose id is already filed replaces the
    // earlier one (taken off its page), as part of the same undo step.
    void add(const Markup& markup, const QString& actionName);
    void remove(const QUuid& id, const QString& actionName);
    // Writes to into the carrier filed under its id; undo restores from.
    void update(const Markup& to, const Markup& from, const QString& actionName);
    // The same without an undo step, for derived markups kept up to date by the canvas.
    void stage(const Markup& markup);
    void setMetadata(const PageMetadata& metadata, int pageIndex, const QString& actionName);
    // Sets (or, with none or a spec without content, clears) the watermark of the given
    // pages as one undo step; indexes without a page are skipped.
    void setWatermark(const std::optional<WatermarkSpec>& spec, const QList<int>& pageIndexes,
                      const QString& actionName);

    // The metadata edit without an action name, for the page operations and saving.
    void performSetMetadata(const PageMetadata& metadata, int pageIndex);
    // Reports the rectangles of one page through onChange, in the given order.
    void notifyChanged(int pageIndex, const QList<PageRect>& rects);

    // --- Stacking ---
    // Every carrier lying on the page, in /Annots order (bottom first), also one that is
    // not filed by id (a duplicate id read from the file); empty without a page.
    QList<MarkupCarrier*> markupAnnotationsInDrawOrder(int pageIndex) const;
    QList<Markup> markupsInDrawOrder(int pageIndex) const;
    // Whether restack with these arguments would change anything.
    bool canRestack(const QSet<QUuid>& ids, StackingChange change) const;
    // Restacks markups of one page as one undo step. The restacked carriers end above every
    // other annotation of the page.
    void restack(const QSet<QUuid>& ids, StackingChange change, const QString& actionName);
    // The draw order after moving the ids of moving; ids not in order play no part.
    static QList<QUuid> restacking(const QList<QUuid>& order, const QSet<QUuid>& moving, StackingChange change);

    // --- Page operations ---
    // Each is one undo step that markups follow: their pageIndex and snipSourcePageIndex are
    // renumbered with their pages. Arguments that do not apply do nothing at all. Every
    // operation but renaming marks the document as diverged from its file and all of them
    // run onPagesChange. Indices are taken as a set; those outside the document are ignored.

    // Moves the pages before the page now at position (0 to the page count; the count puts
    // them at the end), keeping their order.
    void movePages(const QList<int>& indices, int position, const QString& actionName);
    // Refused as a whole when it would leave no page.
    void removePages(const QList<int>& indices, const QString& actionName);
    // Moves the given pages of source (in the given order) to position: source loses them.
    // Their markups get new ids (one new group id per old one), lose instance links and snip
    // sources; a page without a stored sheet label keeps its label as one. Returns the
    // number of pages inserted; 0 when refused, also when source is this drawing's own
    // document (that would strip the live drawing's pages without undo).
    int insertPages(const PdfDocument& source, const QList<int>& sourceIndices, int position,
                    const QString& actionName);
    void insertBlankPage(const QSizeF& sizePoints, int position, const QString& actionName);
    // quarterTurnsClockwise may be negative; multiples of 4 do nothing.
    void rotatePages(const QList<int>& indices, int quarterTurnsClockwise, const QString& actionName);
    // Stores the trimmed name as the sheet label; none or blank removes it.
    void renamePage(int index, const std::optional<QString>& name, const QString& actionName);

    // --- Other programs' annotations ---
    // Replaces a foreign annotation of the page by the markup that stands for it (on top of
    // the page), with its popup, as one undo step; undo brings both back. Returns the markup,
    // or none when nothing was converted.
    std::optional<Markup> convertForeignAnnotation(const PdfObject& annotation, int pageIndex,
                                                   const QString& actionName);

private:
    struct PageEntry
    {
        int index = 0;
        PdfPage page;
    };
    using RestoringMap = QHash<QUuid, Markup>;

    // Before the first change of the page structure: inherited page attributes flattened,
    // and each page's PDF label stored as its sheet label where none is stored, since PDF
    // page labels belong to positions, not pages.
    void prepareStructuralEdit();
    bool m_structurePrepared = false;
    void performPermutePages(const QList<int>& newIndices);
    void performRemovePages(const QList<int>& indices);
    void performReinsertPages(QList<PageEntry> entries, const RestoringMap& restoring);
    void performRotatePages(const QList<int>& indices, int quarterTurns);
    RestoringMap modelsShifted(int insertingCount, int position) const;
    void rebuildMetadataMap();
    // Rewrites the PDF's page labels from the sheet labels stored with the pages.
    void writePageLabels();
    void pagesChanged();
    void performConvertForeign(const PdfObject& annotation, const PdfObject& popup, const Markup& markup,
                               int pageIndex);
    void performRestoreForeign(const PdfObject& annotation, const PdfObject& popup, const Markup& markup,
                               int pageIndex);

    struct StackingPlan
    {
        int pageIndex = 0;
        QList<QUuid> previous;
        QList<QUuid> target;
    };

    // How a foreign annotation is identified: its object number, or for a direct
    // dictionary its address while the entry keeps it alive.
    using ObjectKey = std::pair<int, quintptr>;
    static ObjectKey keyOf(const PdfObject& annotation);

    struct ForeignDisplay
    {
        PdfObject annotation; // kept, so that the key of a direct dictionary stays unique
        bool originallyDisplayed = true;
        bool displayed = true;
    };

    std::optional<PdfPage> pageAt(int pageIndex) const;
    bool isKitAnnotation(const PdfObject& annotation) const;
    // Puts the watermark on the page where every reader draws it as the sheet shows it:
    // above other programs' annotations and beneath the markups.
    void placeWatermark(WatermarkAnnotation& watermark, const PdfPage& page);
    static bool displayedInFile(const PdfObject& annotation);
    // Whether annotation counts as displayed for the lists: its first remembered flag.
    bool rememberedDisplay(const PdfObject& annotation) const;
    // The page's annotations that are not ours, in list order.
    QList<PdfObject> foreignOnPage(int pageIndex) const;
    // The page's annotations read once, both ways; kept while neither the pages'
    // annotation lists nor the set of our own annotations change: every paint of a sheet
    // asks, and a busy sheet holds a thousand annotations to walk.
    struct PageAnnotations
    {
        quint64 annotationListsStamp = 0;
        quint64 kitAnnotationsStamp = 0;
        QList<PdfObject> foreign;         // not ours, in list order
        QList<MarkupCarrier*> carriers;   // ours that carry a markup, in list order
    };
    const PageAnnotations& pageAnnotations(int pageIndex) const;

    void rehydrate();
    // The program's own annotation for one annotation of the page, made and filed but not
    // yet placed; null for a foreign annotation.
    // stored is the annotation's markup record as decoded, if it holds one.
    std::shared_ptr<KitAnnotation> rehydrate(int pageIndex, const PdfPage& page, const PdfObject& annotation,
                                             std::optional<MarkupCarrier::StoredMarkup> stored);
    void file(const std::shared_ptr<KitAnnotation>& annotation);
    void unfile(const KitAnnotation& annotation);

    void setActionName(const QString& name);
    void refuse(const QString& message);
    // Registers an inverse with the undo manager, when there is one; the inverse does
    // nothing once the collection is gone.
    void registerUndo(std::function<void(MarkupCollection&)> inverse);

    void performAdd(const Markup& markup);
    void performRemove(const QUuid& id);
    void performUpdate(const Markup& to, const Markup& from, bool undoable);
    void performSetWatermark(const std::optional<WatermarkSpec>& spec, int pageIndex);

    std::optional<StackingPlan> plan(const QSet<QUuid>& ids, StackingChange change) const;
    void performSetOrder(const QList<QUuid>& order, int pageIndex, const QList<QUuid>& previous);

    PdfDocument m_document;
    QUuid m_drawingID = QUuid::createUuid();
    quint64 m_pageStructureGeneration = 0;
    QPointer<UndoManager> m_undoManager;
    std::function<void(const QList<ChangedRegion>&)> m_onChange;
    std::function<void()> m_onPagesChange;
    std::function<void(const QString&)> m_onRefusal;
    std::function<void(OpenEdits)> m_onPendingEdits;
    std::function<void()> m_onPendingEditsChange;
    QHash<QUuid, std::shared_ptr<MarkupCarrier>> m_annotationsByID;
    // The oversized markups found on opening, by annotation.
    QHash<ObjectKey, OversizedMarkup> m_oversized;
    QMap<int, std::shared_ptr<PageMetadataAnnotation>> m_metadataAnnotationsByPage;
    QMap<int, std::shared_ptr<WatermarkAnnotation>> m_watermarkAnnotationsByPage;
    bool m_hidesAnnotations = false;
    // Every annotation of ours that lies on a page, filed or not, by object number.
    QHash<int, std::shared_ptr<KitAnnotation>> m_kitAnnotations;
    // Changes whenever m_kitAnnotations does.
    quint64 m_kitAnnotationsStamp = 0;
    mutable QHash<int, PageAnnotations> m_pageAnnotations;
    // The display flag each foreign annotation had when the display mode first touched it,
    // and the one it has now. Entries are never removed.
    QHash<ObjectKey, ForeignDisplay> m_foreignDisplay;
    // Undo closures hold it weakly, so that one outliving the collection does nothing.
    std::shared_ptr<MarkupCollection*> m_self;
};

template <typename Function>
std::invoke_result_t<Function> MarkupCollection::withAnnotationsDisplayed(Function&& function)
{
    commitPendingEdits();
    struct Restore
    {
        MarkupCollection* collection;
        bool hides;
        ~Restore() { collection->setHidesAnnotations(hides); }
    } restore{this, m_hidesAnnotations};
    setHidesAnnotations(false);
    return std::forward<Function>(function)();
}
