/*
 * Keeps the list of open drawings that the rest of the program reads, and installs two hooks when
 * its statics initialise so that the overlay comparison and the sheet commands can reach the other
 * open drawings. Opening a path first looks for an open drawing of the same file, and otherwise
 * reads a new one. Only a drawing that reads without error is listed, given its window controllers
 * and shown, and the completion runs before the call returns either way. The quit review keeps its
 * queue in a shared Review that each canClose answer carries on to the next question, so the first
 * cancel ends it. discardAll deletes the drawings first, then the drawing windows.
 */
#include "DocumentController.h"

#include "AmbrelithDocument.h"
#include "AppDelegate.h"
#include "DrawingWindow.h"
#include "Output/WatermarkSession.h"
#include "Overlay/OverlaySession.h"
#include "Panels/SheetCommands.h"
#include "Panels/SheetOperations.h"

#include "Persistence/MarkupCollection.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>

#include <memory>

namespace {

// The comparison offers the open drawings' sheets as layers.
const bool overlayDrawingsInstalled = [] {
    // Each call lists the drawings open at that moment, in the controller's order, and skips any
    // drawing that has no collection.
    OverlaySession::openDrawings() = [] {
        QList<OverlaySession::OpenDrawing> drawings;
        for (const AmbrelithDocument* document : DocumentController::shared().documents()) {
            if (const std::shared_ptr<MarkupCollection> collection = document->collection())
                drawings.append({collection->document(), document->displayName(), document->filePath()});
        }
        return drawings;
    };
    return true;
}();

// The sheet commands add sheets from the other open drawings, each copied with its markups
// written; the drawing itself is left as it is.
const bool sheetSourcesInstalled = [] {
    // Each call builds a fresh list of sources from the drawings open at that moment, again
    // skipping drawings without a collection.
    SheetOperations::openDrawings() = [] {
        QList<SheetOperations::Source> sources;
        for (const AmbrelithDocument* document : DocumentController::shared().documents()) {
            const std::shared_ptr<MarkupCollection> collection = document->collection();
            if (!collection)
                continue;
            // The source keeps only a weak reference. If the drawing's collection is gone by the
            // time the copy is asked for, the lambda returns an empty byte array and does not keep
            // the collection alive.
            const std::weak_ptr<MarkupCollection> weak = collection;
            sources.append({document->displayName(), collection->document(), [weak]() -> QByteArray {
                                const std::shared_ptr<MarkupCollection> held = weak.lock();
                                if (!held)
                                    return {};
                                const PdfDocument pdf = held->document();
                                // The PDF is written to bytes inside withAnnotationsDisplayed, and
                                // the lambda returns whatever that call returns.
                                return held->withAnnotationsDisplayed([&pdf] { return pdf.toBytes({}); });
                            }});
        }
        return sources;
    };
    // The sheet commands open the watermark bar for the sheets they act on.
    SheetCommands::beginWatermark() = [](CanvasController& canvas, const QString& rangeText) {
        // An empty range text means the current sheet; any other text is passed on unchanged as a
        // custom range.
        WatermarkSession::begin(
            canvas, rangeText.isEmpty() ? WatermarkSession::Scope::current : WatermarkSession::Scope::custom,
            rangeText);
    };
    return true;
}();

} // namespace

DocumentController& DocumentController::shared()
{
    // Made on first use and never deleted here, so the hooks above and main's discardAll at exit
    // find it still in place.
    static DocumentController* controller = new DocumentController();
    return *controller;
}

AmbrelithDocument* DocumentController::currentDocument() const
{
    DrawingWindow* window = DrawingWindow::frontmost();
    return window ? window->currentDocument() : nullptr;
}

// A drawing without a file never matches. Otherwise the absolute paths are compared first, then
// the canonical paths. A canonical path is empty for a file that does not exist, so in that case
// only the absolute comparison can match.
AmbrelithDocument* DocumentController::documentForPath(const QString& path) const
{
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    for (AmbrelithDocument* document : m_documents) {
        if (document->filePath().isEmpty())
            continue;
        const QFileInfo other(document->filePath());
        if (other.absoluteFilePath() == info.absoluteFilePath() ||
            (!canonical.isEmpty() && other.canonicalFilePath() == canonical))
            return document;
    }
    return nullptr;
}

bool DocumentController::hasEditedDocuments() const
{
    for (AmbrelithDocument* document : m_documents) {
        // Text still being typed counts as an edit even before it is committed into the drawing.
        if (document->isDocumentEdited() || document->hasTextBeingTyped())
            return true;
    }
    return false;
}

void DocumentController::addDocument(AmbrelithDocument* document)
{
    // Null and already listed drawings are ignored, so documentsChanged is only sent when the list
    // really grows.
    if (!document || m_documents.contains(document))
        return;
    m_documents.append(document);
    emit documentsChanged();
}

void DocumentController::removeDocument(AmbrelithDocument* document)
{
    // removeOne returns false for a drawing that is not listed, and then no signal is sent.
    if (m_documents.removeOne(document))
        emit documentsChanged();
}

void DocumentController::openDocumentAt(const QString& path, bool display, const OpenCompletion& completion)
{
    // A file that is already open is not read again: the completion gets the existing drawing and
    // no error.
    if (AmbrelithDocument* open = documentForPath(path)) {
        if (display)
            open->showWindows();
        if (completion)
            completion(open, std::nullopt);
        return;
    }
    // If the read throws, the new drawing is deleted and the completion gets null with the error,
    // so a file that fails to read never enters the list or gets a window.
    auto* document = new AmbrelithDocument();
    try {
        document->read(path);
    } catch (const DocumentError& error) {
        delete document;
        if (completion)
            completion(nullptr, error);
        return;
    }
    addDocument(document);
    document->makeWindowControllers();
    if (display)
        document->showWindows();
    if (completion)
        completion(document, std::nullopt);
}

namespace {

// pending holds QPointers, so a drawing deleted while a question is open reads as null and is
// skipped. done is called exactly once: with true when the queue runs out, or with false at the
// first cancel.
struct Review
{
    QList<QPointer<AmbrelithDocument>> pending;
    std::function<void(bool)> done;
};

// One drawing after the other: each answer leads to the next question.
void reviewNext(const std::shared_ptr<Review>& review)
{
    // Drops from the front any drawing that has been deleted or already closed since it was
    // queued.
    while (!review->pending.isEmpty() && (!review->pending.first() || review->pending.first()->isClosed()))
        review->pending.removeFirst();
    if (review->pending.isEmpty()) {
        review->done(true);
        return;
    }
    // The answer lambda holds the shared Review, and that keeps it alive until the last answer.
    // Example: with three edited drawings, the user answers the first and cancels the second;
    // done(false) runs once and the third drawing is never asked about.
    QPointer<AmbrelithDocument> document = review->pending.takeFirst();
    document->canClose([review, document](bool shouldClose) {
        if (!shouldClose) {
            review->done(false);
            return;
        }
        // The drawing may have gone while its question was open, so it is checked again before
        // closing.
        if (document)
            document->close();
        reviewNext(review);
    });
}

} // namespace

void DocumentController::reviewUnsavedDocuments(std::function<void(bool)> didReviewAll)
{
    auto review = std::make_shared<Review>();
    review->done = std::move(didReviewAll);
    // Text still being typed is a change like any other: it is in the drawings before
    // they are asked about.
    for (AmbrelithDocument* document : std::as_const(m_documents))
        document->commitTextEdits();
    // Only drawings still edited after the commit are queued. With none, reviewNext calls
    // done(true) at once, before this method returns.
    for (AmbrelithDocument* document : std::as_const(m_documents)) {
        if (document->isDocumentEdited())
            review->pending.append(document);
    }
    reviewNext(review);
}

void DocumentController::discardAll()
{
    // The list is copied and cleared before anything is deleted. If deleting a drawing reaches
    // removeDocument, it finds nothing to remove, and the loop runs over the copy.
    const QList<AmbrelithDocument*> documents = m_documents;
    m_documents.clear();
    for (AmbrelithDocument* document : documents)
        delete document;
    // The drawing windows go only after every drawing has been deleted.
    DrawingWindow::discardAll();
}

QString DocumentController::openFolder()
{
    // A folder that does not exist (a new account may have no Documents folder) would be
    // taken as a file name and written into the dialog's name field.
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return !documents.isEmpty() && QFileInfo(documents).isDir() ? documents : QDir::homePath();
}

void DocumentController::openDocument()
{
    // The active window becomes the dialog's parent; it is null when no window of the program is
    // active.
    QWidget* parent = QApplication::activeWindow();
    const QStringList paths =
        QFileDialog::getOpenFileNames(parent, tr("Open"), openFolder(), tr("PDF drawings (*.pdf)"));
    // Each chosen file opens on its own. The completion runs before the next file is tried, so a
    // failure shows its alert and the remaining files still open.
    for (const QString& path : paths) {
        openDocumentAt(path, true, [path](AmbrelithDocument*, const std::optional<DocumentError>& error) {
            if (error)
                AppDelegate::report(AppDelegate::openFailureMessage(path), *error);
        });
    }
}
