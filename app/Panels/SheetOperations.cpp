/*
 * Carries out whole-sheet edits of a pane's drawing through its MarkupCollection: removing,
 * inserting from a file, from another open drawing or from the sheet clipboard, copying and
 * extracting. Interactive paths open a window-modal dialog tied to the collection and hold the
 * canvas by QPointer, so each finishing handler checks it before acting. Insertions go through
 * insert, which calls prepareForPageChanges before insertPages; removal likewise calls it before
 * removePages. Index lists given to editableCopy are sorted and de-duplicated first, and copy and
 * extract both build their document with editableSheets.
 */
#include "SheetOperations.h"

#include "SheetRangePrompt.h"

#include "Canvas/CanvasController.h"
#include "Canvas/DrawingDialogs.h"
#include "Editing/SheetClipboard.h"
#include "Export/ExportText.h"
#include "Navigation/SheetIndexer.h"
#include "Pdf/PdfError.h"
#include "Persistence/MarkupCollection.h"
#include "Persistence/MarkupStore.h"
#include "SheetView/DrawingView.h"
#include "Widgets/UtilityWindowStyle.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

#include <algorithm>
#include <exception>

namespace {

// Sorts and drops repeats, so [3,1,3] becomes [1,3]; taken by value, the caller's list stays as it
// was.
QList<int> sheetIndicesSorted(QList<int> indices)
{
    std::sort(indices.begin(), indices.end());
    indices.erase(std::unique(indices.begin(), indices.end()), indices.end());
    return indices;
}

// A count of 3 gives [0,1,2]; zero or less gives an empty list.
QList<int> everySheetIndex(int count)
{
    QList<int> pages;
    for (int i = 0; i < count; ++i)
        pages.append(i);
    return pages;
}

// A PdfError becomes no page, so remove then shows no survivor.
std::optional<PdfPage> sheetPageAt(const PdfDocument& document, int index)
{
    try {
        return document.page(index);
    } catch (const PdfError&) {
        return std::nullopt;
    }
}

PdfDocument::WriteOptions sheetCopyWriteOptions()
{
    PdfDocument::WriteOptions options;
    options.garbage = 1;
    return options;
}

} // namespace

std::function<QList<SheetOperations::Source>()>& SheetOperations::openDrawings()
{
    // A function-local static: one hook for every caller, empty until assigned; openSources checks
    // it before calling.
    static std::function<QList<Source>()> hook;
    return hook;
}

QWidget* SheetOperations::window(const CanvasController& canvas)
{
    DrawingView* view = canvas.pdfView();
    return view ? view->window() : nullptr;
}

// --- Removing ---

void SheetOperations::confirmRemove(CanvasController& canvas, const QList<int>& indices)
{
    QWidget* parent = window(canvas);
    const PdfDocument document = canvas.collection().document();
    const qsizetype n = indices.size();
    // No question without a window or indices, or when the count reaches the page count;
    // duplicates count here, so [1,1] in a two-page drawing is refused.
    if (!parent || n < 1 || n >= document.pageCount())
        return;
    auto* alert = new QMessageBox(QMessageBox::Warning, QString(), QString(), QMessageBox::NoButton, parent);
    alert->setObjectName(QStringLiteral("removeSheetsAlert"));
    alert->setPalette(UtilityWindowStyle::darkPalette());
    if (n == 1) {
        alert->setText(QObject::tr("Remove sheet %1?").arg(SheetIndexer::cheapSheetTitle(document, indices.first())));
        alert->setInformativeText(QObject::tr("Its markups go with it. Undo brings it back."));
    } else {
        alert->setText(QObject::tr("Remove %1 sheets?").arg(n));
        alert->setInformativeText(QObject::tr("Their markups go with them. Undo brings everything back."));
    }
    QPushButton* removeButton = alert->addButton(QObject::tr("Remove"), QMessageBox::DestructiveRole);
    QPushButton* cancel = alert->addButton(QObject::tr("Cancel"), QMessageBox::RejectRole);
    alert->setDefaultButton(removeButton);
    alert->setEscapeButton(cancel);
    alert->setWindowModality(Qt::WindowModal);
    alert->setAttribute(Qt::WA_DeleteOnClose);
    DrawingDialogs::tie(alert, canvas.collection());
    // The alert can outlive the pane; the weak pointer lets the handler skip removal once the
    // canvas is gone.
    QPointer<CanvasController> weak(&canvas);
    // The alert is the connection's context, so the connection ends with the dialog, which deletes
    // itself on close.
    QObject::connect(alert, &QMessageBox::finished, alert, [alert, removeButton, weak, indices] {
        // Escape and Cancel leave another button clicked, so only Remove removes.
        if (alert->clickedButton() == removeButton && weak)
            remove(*weak, indices);
    });
    alert->open();
}

void SheetOperations::remove(CanvasController& canvas, const QList<int>& indices)
{
    const PdfDocument document = canvas.collection().document();
    const int count = document.pageCount();
    // Duplicates go before counting, and removing every page is refused, so at least one sheet
    // remains.
    const QList<int> removing = sheetIndicesSorted(indices);
    if (removing.isEmpty() || removing.size() >= count || !canvas.pdfView())
        return;
    // Called before the current page is read and anything is removed, so holders of page indices
    // are put away first.
    canvas.prepareForPageChanges();
    const std::optional<int> current = canvas.currentPageIndex();
    std::optional<PdfPage> survivor;
    // A survivor is sought only when the sheet on screen is among those removed.
    if (current && removing.contains(*current)) {
        // Pages 0 to 5, current 2, removing [1,2,3]: the forward scan finds 4; removing [2,3,4,5]
        // leaves it to the backward scan, which finds 1.
        int pick = -1;
        for (int i = *current + 1; i < count && pick < 0; ++i) {
            if (!removing.contains(i))
                pick = i;
        }
        for (int i = *current - 1; i >= 0 && pick < 0; --i) {
            if (!removing.contains(i))
                pick = i;
        }
        if (pick >= 0)
            survivor = sheetPageAt(document, pick);
    }
    canvas.collection().removePages(removing,
                                    removing.size() == 1 ? QObject::tr("Remove sheet") : QObject::tr("Remove sheets"));
    if (!survivor)
        return;
    const int index = survivor->index();
    DrawingView* view = canvas.pdfView();
    // Jumps only if the view is not already on that sheet; a negative index is skipped.
    if (view && index >= 0 && (!canvas.currentPageIndex() || index != *canvas.currentPageIndex()))
        view->goToSheet(index);
}

// --- Adding ---

void SheetOperations::insert(CanvasController& canvas, const PdfDocument& source, const QList<int>& sourceIndices,
                             int destination, const QString& actionName)
{
    // Same order as removal: indices held elsewhere are put away before the collection changes.
    canvas.prepareForPageChanges();
    canvas.collection().insertPages(source, sourceIndices, destination, actionName);
}

void SheetOperations::beginAddFromFile(CanvasController& canvas, int destination)
{
    QWidget* parent = window(canvas);
    // Without a window no panel opens and nothing is added.
    if (!parent)
        return;
    auto* panel = new QFileDialog(parent, QObject::tr("Choose a PDF — its sheets join this set."));
    panel->setObjectName(QStringLiteral("addSheetsPanel"));
    panel->setPalette(UtilityWindowStyle::darkPalette());
    panel->setAcceptMode(QFileDialog::AcceptOpen);
    panel->setFileMode(QFileDialog::ExistingFile);
    panel->setNameFilter(QObject::tr("PDF drawings (*.pdf)"));
    panel->setLabelText(QFileDialog::Accept, QObject::tr("Add sheets"));
    panel->setWindowModality(Qt::WindowModal);
    panel->setAttribute(Qt::WA_DeleteOnClose);
    DrawingDialogs::tie(panel, canvas.collection());
    QPointer<CanvasController> weak(&canvas);
    QObject::connect(panel, &QFileDialog::finished, panel, [panel, weak, destination](int result) {
        // Used only when accepted, with at least one file and a live canvas.
        const QStringList files = panel->selectedFiles();
        if (result == QDialog::Accepted && !files.isEmpty() && weak)
            addFromFile(*weak, files.first(), destination);
    });
    panel->open();
}

void SheetOperations::addFromFile(CanvasController& canvas, const QString& path, int destination)
{
    const QString name = QFileInfo(path).fileName();
    std::optional<PdfDocument> source;
    try {
        // A file that opens with no pages is treated as a failed open; both lead to the warning.
        source = PdfDocument::open(path);
        if (source->pageCount() < 1)
            source.reset();
    } catch (const std::exception&) {
        source.reset();
    }
    if (!source) {
        // The warning needs a window; either way nothing is inserted.
        if (QWidget* parent = window(canvas)) {
            auto* alert = new QMessageBox(QMessageBox::Warning, QString(), QObject::tr("No sheets were added."),
                                          QMessageBox::Ok, parent);
            alert->setObjectName(QStringLiteral("addSheetsFailedAlert"));
            alert->setPalette(UtilityWindowStyle::darkPalette());
            alert->setInformativeText(QObject::tr("%1 could not be read as a PDF.").arg(name));
            alert->setWindowModality(Qt::WindowModal);
            alert->setAttribute(Qt::WA_DeleteOnClose);
            DrawingDialogs::tie(alert, canvas.collection());
            alert->open();
        }
        return;
    }
    QPointer<CanvasController> weak(&canvas);
    // Copied into the handler so the document is still there when the range prompt answers later.
    const PdfDocument document = *source;
    // The first prompt shows no error; the step is named in the singular for fewer than two
    // sheets.
    askForRange(canvas, document, name, false, [weak, document, destination](const QList<int>& chosen) {
        if (weak)
            insert(*weak, document, chosen, destination,
                   chosen.size() < 2 ? QObject::tr("Add sheet") : QObject::tr("Add sheets"));
    });
}

void SheetOperations::askForRange(CanvasController& canvas, const PdfDocument& source, const QString& name,
                                  bool errored, const std::function<void(const QList<int>&)>& chosen)
{
    const int count = source.pageCount();
    QWidget* parent = window(canvas);
    // A one-sheet or empty source, or no window, skips the prompt: chosen gets every index at
    // once, an empty list for a count of 0.
    if (count <= 1 || !parent) {
        chosen(everySheetIndex(count));
        return;
    }
    auto* prompt = new SheetRangePrompt(name, count, errored, parent);
    DrawingDialogs::tie(prompt, canvas.collection());
    QPointer<CanvasController> weak(&canvas);
    // Everything needed for a retry is copied in, since the handler runs after this call has
    // returned.
    QObject::connect(prompt, &QDialog::finished, prompt, [prompt, weak, source, name, count, chosen](int result) {
        if (result != QDialog::Accepted || !weak)
            return;
        // An unreadable range reopens the prompt with the error shown, as often as needed; Cancel
        // or a gone canvas ends it without calling chosen.
        if (const std::optional<QList<int>> sheets = SheetRangePrompt::sheetsOf(prompt->field()->text(), count))
            chosen(*sheets);
        else
            askForRange(*weak, source, name, true, chosen);
    });
    prompt->open();
    // Focus goes to the range field once the prompt is open.
    prompt->field()->setFocus();
}

QList<SheetOperations::Source> SheetOperations::openSources(const CanvasController& canvas)
{
    QList<Source> sources;
    // No view or no hook gives an empty list.
    if (!canvas.pdfView() || !openDrawings())
        return sources;
    const PdfDocument own = canvas.collection().document();
    for (Source source : openDrawings()()) {
        // Null, empty and this pane's own documents are skipped; an unnamed source gets a generic
        // name.
        if (source.document.isNull() || source.document == own || source.document.pageCount() < 1)
            continue;
        if (source.name.isEmpty())
            source.name = QObject::tr("Open document");
        sources.append(source);
    }
    return sources;
}

void SheetOperations::beginAddFromOpen(CanvasController& canvas, const Source& source, int destination)
{
    QPointer<CanvasController> weak(&canvas);
    askForRange(canvas, source.document, source.name, false, [weak, source, destination](const QList<int>& chosen) {
        // Nothing happens for a gone canvas, an empty choice or a source without a data function.
        if (!weak || chosen.isEmpty() || !source.data)
            return;
        QByteArray data;
        try {
            // The data is fetched only after the choice; a throw or empty result adds nothing.
            data = source.data();
        } catch (const std::exception&) {
            return;
        }
        if (data.isEmpty())
            return;
        // The copy holds only the chosen sheets in ascending order, so all its pages are inserted:
        // choosing [5,2] inserts sheet 2, then sheet 5.
        const std::optional<PdfDocument> copy = MarkupStore::editableCopy(data, sheetIndicesSorted(chosen));
        if (!copy)
            return;
        insert(*weak, *copy, everySheetIndex(copy->pageCount()), destination,
               chosen.size() < 2 ? QObject::tr("Add sheet") : QObject::tr("Add sheets"));
    });
}

// --- Copying, pasting, extracting ---

std::optional<PdfDocument> SheetOperations::editableSheets(CanvasController& canvas, const QList<int>& sortedIndices)
{
    MarkupCollection& collection = canvas.collection();
    const PdfDocument document = collection.document();
    try {
        // The bytes are written inside withAnnotationsDisplayed so they carry the markups; an
        // exception here or in editableCopy yields no document.
        const QByteArray data = collection.withAnnotationsDisplayed([&document] { return document.toBytes({}); });
        return MarkupStore::editableCopy(data, sortedIndices);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

void SheetOperations::copy(CanvasController& canvas, const QList<int>& indices)
{
    if (indices.isEmpty() || !canvas.pdfView())
        return;
    const std::optional<PdfDocument> copy = editableSheets(canvas, sheetIndicesSorted(indices));
    if (!copy)
        return;
    QByteArray data;
    try {
        // A failed write leaves the clipboard as it was.
        data = copy->toBytes(sheetCopyWriteOptions());
    } catch (const std::exception&) {
        return;
    }
    SheetClipboard::shared().copy(data, int(indices.size()));
}

void SheetOperations::paste(CanvasController& canvas, int destination)
{
    const SheetClipboard& clipboard = SheetClipboard::shared();
    if (!clipboard.hasContent())
        return;
    // A fresh document on every paste: the same copy pastes any number of times.
    std::optional<PdfDocument> source;
    try {
        // Opened fresh from the clipboard bytes; a failed open pastes nothing.
        source = PdfDocument::openBytes(clipboard.data(), QStringLiteral("Copied sheets.pdf"));
    } catch (const std::exception&) {
        return;
    }
    const int count = source->pageCount();
    // The destination must lie from 0 to the page count; in a four-page drawing 4 appends and 5 is
    // refused.
    if (count < 1 || destination < 0 || destination > canvas.collection().document().pageCount())
        return;
    insert(canvas, *source, everySheetIndex(count), destination,
           count < 2 ? QObject::tr("Paste sheet") : QObject::tr("Paste sheets"));
    // The view moves to the first pasted sheet.
    if (DrawingView* view = canvas.pdfView())
        view->goToSheet(destination);
}

QString SheetOperations::extractedName(const CanvasController& canvas, const QList<int>& sortedIndices)
{
    const PdfDocument document = canvas.collection().document();
    const QString drawing = ExportText::drawingName(document.path());
    // One sheet gives the drawing name and that sheet's title; two give the drawing name and "2
    // sheets".
    if (sortedIndices.size() == 1)
        return drawing + u' ' + SheetIndexer::cheapSheetTitle(document, sortedIndices.first());
    return drawing + u' ' + QObject::tr("%1 sheets").arg(sortedIndices.size());
}

void SheetOperations::beginExtract(CanvasController& canvas, const QList<int>& indices)
{
    // Nothing happens without indices, a view or the present hook.
    if (indices.isEmpty() || !canvas.pdfView() || !CanvasController::presentExtractedDocument)
        return;
    const QList<int> sorted = sheetIndicesSorted(indices);
    const std::optional<PdfDocument> copy = editableSheets(canvas, sorted);
    if (!copy)
        return;
    CanvasController::presentExtractedDocument(*copy, extractedName(canvas, sorted));
}
