// The drawing document: the close alert with its Save panel, and the menu commands the
// document answers.
#include "AmbrelithDocument.h"

#include "Canvas/CanvasController.h"
#include "Canvas/DrawingDialogs.h"
#include "DocumentController.h"
#include "DocumentWindowView.h"
#include "DrawingWindow.h"
#include "Editing/SnipClipboard.h"
#include "MainMenu.h"
#include "Output/PrintSession.h"
#include "SplitController.h"
#include "Widgets/UtilityWindowStyle.h"

#include "Pdf/PdfError.h"
#include "Persistence/MarkupCollection.h"
#include "Persistence/MarkupStore.h"

#include <QAction>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPageSetupDialog>
#include <QPrinter>
#include <QPushButton>
#include <QStandardPaths>

#include <algorithm>

// Alerts go to the drawing window holding this drawing's tab. Without one they go to the tab's
// content, a QPointer that is null before makeWindowControllers or once that content is gone.
QWidget* AmbrelithDocument::alertParent() const
{
    if (DrawingWindow* window = DrawingWindow::windowOf(this))
        return window;
    return m_window;
}

// Before makeWindowControllers there is no collection, so the dialog is tied to nothing, and
// close() (DrawingDialogs::closeAll on the collection) will not take it down.
void AmbrelithDocument::tieToDrawing(QDialog* dialog) const
{
    if (const std::shared_ptr<MarkupCollection> own = collection())
        DrawingDialogs::tie(dialog, *own);
}

// A pane counts when its collection is this drawing's own object, compared by address. The list
// therefore also holds the second pane of another drawing's window that shows this drawing. It is
// empty before the live model exists.
QList<CanvasController*> AmbrelithDocument::canvasesShowingThisDrawing() const
{
    QList<CanvasController*> canvases;
    const std::shared_ptr<MarkupCollection> own = collection();
    if (!own)
        return canvases;
    // Its own panes, and the second pane of any other drawing's window that shows it.
    QList<SplitController*> splits{m_split.get()};
    // This document is itself among the open documents, so the contains check keeps its own split
    // from being walked twice and its canvases from being listed twice.
    for (AmbrelithDocument* document : DocumentController::shared().documents()) {
        if (document->split() && !splits.contains(document->split()))
            splits.append(document->split());
    }
    for (SplitController* split : std::as_const(splits)) {
        for (CanvasController* canvas : split->canvases()) {
            if (&canvas->collection() == own.get())
                canvases.append(canvas);
        }
    }
    return canvases;
}

// Any open text session counts here, even one whose text is already stored. isDocumentEdited, by
// contrast, only counts text not yet held by the drawing.
bool AmbrelithDocument::hasTextBeingTyped() const
{
    const QList<CanvasController*> canvases = canvasesShowingThisDrawing();
    return std::any_of(canvases.begin(), canvases.end(),
                       [](const CanvasController* canvas) { return canvas->textSession() != nullptr; });
}

// The order matters: commit, then close the undo group, then update. Without closeGroup the
// committed text would stay in a step still being collected, and the edited state published by
// updateEdited would not yet count it.
void AmbrelithDocument::commitTextEdits()
{
    // The call every writer of the drawing makes, ending the edits: each pane showing it, in
    // any window, commits what is being typed there and closes its editor.
    if (const std::shared_ptr<MarkupCollection> own = collection())
        own->commitPendingEdits(MarkupCollection::OpenEdits::end);
    // What was committed is an undo step of this turn: count it now.
    m_undoManager.closeGroup();
    updateEdited();
}

// An extracted name may be empty, so the question falls back to "this drawing" rather than showing
// empty quotes.
QString AmbrelithDocument::closeAlertMessage() const
{
    const QString name = displayName().isEmpty() ? tr("this drawing") : displayName();
    return tr("Do you want to save the changes made to “%1”?").arg(name);
}

QString AmbrelithDocument::closeAlertInformativeText()
{
    return tr("Your changes will be lost if you don't save them.");
}

// A drawing with a file offers its own name. Otherwise ".pdf" is appended to the display name; a
// duplicate named "Plan copy" offers "Plan copy.pdf".
QString AmbrelithDocument::proposedFileName() const
{
    if (!m_filePath.isEmpty())
        return QFileInfo(m_filePath).fileName();
    const QString name = displayName().isEmpty() ? tr("Drawing") : displayName();
    return name + QStringLiteral(".pdf");
}

void AmbrelithDocument::canClose(std::function<void(bool)> answer)
{
    // Committing first turns typed text into an undo step, so the edited check below counts it and
    // the alert is shown for it.
    commitTextEdits();
    // Without tab content there is no window to put the question on, so the drawing may close at
    // once, edited or not.
    if (!isDocumentEdited() || !m_window) {
        answer(true);
        return;
    }
    // The user sees which drawing the question is about.
    DrawingWindow::present(this);
    auto* alert =
        new QMessageBox(QMessageBox::Warning, QString(), closeAlertMessage(), QMessageBox::NoButton, alertParent());
    alert->setObjectName(QStringLiteral("closeAlert"));
    alert->setPalette(UtilityWindowStyle::darkPalette());
    alert->setInformativeText(closeAlertInformativeText());
    QPushButton* save = alert->addButton(tr("Save"), QMessageBox::AcceptRole);
    QPushButton* saveAs = alert->addButton(tr("Save As…"), QMessageBox::ActionRole);
    QPushButton* dontSave = alert->addButton(tr("Don't Save"), QMessageBox::DestructiveRole);
    QPushButton* cancel = alert->addButton(tr("Cancel"), QMessageBox::RejectRole);
    // Don't Save also answers to Ctrl+D.
    dontSave->setShortcut(QKeySequence(Qt::ControlModifier | Qt::Key_D));
    alert->setDefaultButton(save);
    alert->setEscapeButton(cancel);
    alert->setWindowModality(Qt::WindowModal);
    alert->setAttribute(Qt::WA_DeleteOnClose);
    tieToDrawing(alert);
    // The alert is modal to this drawing's window only, so text may meanwhile be typed into
    // this drawing in a pane of another window. Before the drawing may close, that text
    // becomes a change too, and the question is asked again.
    QPointer<AmbrelithDocument> self(this);
    // Only a "may close" answer is checked again. If text was typed in another window while the
    // alert was up, canClose runs anew: it commits that text and asks again with the same answer
    // callback. A "keep open" answer passes straight through.
    std::function<void(bool)> closeOrAskAgain = [self, answer](bool shouldClose) {
        if (shouldClose && self && self->hasTextBeingTyped()) {
            self->canClose(answer);
            return;
        }
        answer(shouldClose);
    };
    // The alert holds the document weakly: a document gone meanwhile gets no answer.
    connect(alert, &QMessageBox::finished, this, [this, self, alert, save, saveAs, dontSave, closeOrAskAgain] {
        QAbstractButton* clicked = alert->clickedButton();
        if (clicked == save) {
            // A drawing without a file has nothing to save over, so Save takes the Save panel path
            // just as Save As does.
            if (m_filePath.isEmpty()) {
                saveAsForClose(closeOrAskAgain);
                return;
            }
            // A failed save is reported by saveForCloseCompleted, which also answers "keep open".
            saveOverOwnFile([self, closeOrAskAgain](const std::optional<DocumentError>& error) {
                if (self)
                    self->saveForCloseCompleted(error, closeOrAskAgain);
            });
        } else if (clicked == saveAs) {
            saveAsForClose(closeOrAskAgain);
        } else if (clicked == dontSave) {
            // Don't Save still goes through closeOrAskAgain, so text typed elsewhere during the
            // alert brings the question back.
            closeOrAskAgain(true);
        } else {
            // Cancel, Escape, or an alert closed without a button (as when the drawing's dialogs
            // are all closed) answers "keep open".
            closeOrAskAgain(false);
        }
    });
    alert->open();
}

QFileDialog* AmbrelithDocument::makeSavePanel()
{
    // Each caller connects finished and then opens the panel. WA_DeleteOnClose frees it after
    // finished, so the chosen files must be read inside that handler.
    auto* panel = new QFileDialog(alertParent(), tr("Save this drawing, with its markups, as a new file."));
    panel->setObjectName(QStringLiteral("savePanel"));
    panel->setPalette(UtilityWindowStyle::darkPalette());
    panel->setAcceptMode(QFileDialog::AcceptSave);
    panel->setFileMode(QFileDialog::AnyFile);
    panel->setNameFilter(tr("PDF drawings (*.pdf)"));
    panel->setDefaultSuffix(QStringLiteral("pdf"));
    panel->setLabelText(QFileDialog::Accept, tr("Save"));
    // A drawing without a file starts in the user's Documents folder; otherwise the panel opens
    // beside the drawing's file.
    const QString folder = m_filePath.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)
                                                : QFileInfo(m_filePath).absolutePath();
    panel->setDirectory(folder);
    panel->selectFile(proposedFileName());
    panel->setWindowModality(Qt::WindowModal);
    panel->setAttribute(Qt::WA_DeleteOnClose);
    tieToDrawing(panel);
    return panel;
}

void AmbrelithDocument::saveAsForClose(const std::function<void(bool)>& then)
{
    QFileDialog* panel = makeSavePanel();
    connect(panel, &QFileDialog::finished, this, [this, panel, then](int result) {
        const QStringList files = panel->selectedFiles();
        // A rejected panel, or one accepted with no file, keeps the drawing open and shows no
        // error.
        if (result != QDialog::Accepted || files.isEmpty()) {
            then(false);
            return;
        }
        QPointer<AmbrelithDocument> self(this);
        // saveAsChosenFile treats the drawing's own file chosen again as a save over it, with the
        // changed-on-disk question.
        saveAsChosenFile(files.first(), [self, then](const std::optional<DocumentError>& error) {
            if (self)
                self->saveForCloseCompleted(error, then);
        });
    });
    panel->open();
}

void AmbrelithDocument::saveForCloseCompleted(const std::optional<DocumentError>& error,
                                              const std::function<void(bool)>& then)
{
    // The close answer comes before any error alert. presentSaveError shows nothing for
    // writeCancelled, so a cancelled save just keeps the drawing open silently.
    if (!error) {
        then(true);
        return;
    }
    then(false);
    presentSaveError(*error);
}

void AmbrelithDocument::askToSaveRepaired(const QString& path, SaveOperation operation, const DocumentError& error,
                                          const SaveCompletion& completion)
{
    auto* alert =
        new QMessageBox(QMessageBox::Warning, QString(),
                        tr("“%1” is damaged and can’t be saved as it is. Save a repaired drawing?").arg(displayName()),
                        QMessageBox::NoButton, alertParent());
    alert->setObjectName(QStringLiteral("saveRepairedAlert"));
    alert->setPalette(UtilityWindowStyle::darkPalette());
    alert->setInformativeText(
        tr("The repaired drawing is a new PDF holding the sheets with their markups. %1").arg(error.repairText()));
    QPushButton* repair = alert->addButton(tr("Save Repaired"), QMessageBox::AcceptRole);
    // Over the drawing's own file, the damaged original can be kept by saving elsewhere.
    const bool overOriginal = QFileInfo(path).absoluteFilePath() == m_filePath;
    // The Save As button exists only over the original, so the damaged file can be kept by saving
    // elsewhere.
    QPushButton* saveAs = overOriginal ? alert->addButton(tr("Save As…"), QMessageBox::ActionRole) : nullptr;
    alert->addButton(QMessageBox::Cancel);
    alert->setDefaultButton(repair);
    alert->setWindowModality(Qt::WindowModal);
    alert->setAttribute(Qt::WA_DeleteOnClose);
    tieToDrawing(alert);
    QPointer<AmbrelithDocument> self(this);
    connect(alert, &QMessageBox::finished, this, [self, alert, repair, saveAs, path, operation, completion](int) {
        if (!self)
            return;
        QAbstractButton* clicked = alert->clickedButton();
        if (clicked == repair) {
            // Once set, save() goes to saveRepaired for every later writeDamaged failure without
            // asking again.
            self->m_repairAccepted = true;
            // The repaired write also goes through writeWhenFolderFree. It therefore waits for
            // other copies of the program saving in the folder, and the user may still cancel it
            // with writeCancelled.
            self->writeWhenFolderFree(
                path,
                [self, path, operation, completion] {
                    if (self)
                        self->saveRepaired(path, operation, completion);
                },
                completion);
            return;
        }
        // saveAs is null when the button was not added; the check stops a null clickedButton from
        // matching it.
        if (saveAs && clicked == saveAs) {
            self->m_repairAccepted = true;
            self->saveAsNewFile(completion);
            return;
        }
        // Cancel, or any other ending, completes as cancelled with nothing written.
        if (completion)
            completion(DocumentError(DocumentError::Code::writeCancelled, QString()));
    });
    alert->open();
}

// Only informs: there is no callback and no choice, with the refused change's reason as the detail
// text.
void AmbrelithDocument::presentRefusal(const QString& message)
{
    auto* alert = new QMessageBox(QMessageBox::Warning, QString(), tr("“%1” was not changed.").arg(displayName()),
                                  QMessageBox::Ok, alertParent());
    alert->setObjectName(QStringLiteral("refusalAlert"));
    alert->setPalette(UtilityWindowStyle::darkPalette());
    alert->setInformativeText(message);
    alert->setWindowModality(Qt::WindowModal);
    alert->setAttribute(Qt::WA_DeleteOnClose);
    tieToDrawing(alert);
    alert->open();
}

void AmbrelithDocument::presentSaveError(const DocumentError& error)
{
    // The user chose not to save: nothing to report.
    if (error.code() == DocumentError::Code::writeCancelled)
        return;
    auto* alert = new QMessageBox(QMessageBox::Warning, QString(), tr("“%1” could not be saved.").arg(displayName()),
                                  QMessageBox::Ok, alertParent());
    alert->setObjectName(QStringLiteral("saveErrorAlert"));
    alert->setPalette(UtilityWindowStyle::darkPalette());
    // The error's description is shown as the detail below the drawing's name.
    alert->setInformativeText(error.description());
    alert->setWindowModality(Qt::WindowModal);
    alert->setAttribute(Qt::WA_DeleteOnClose);
    tieToDrawing(alert);
    alert->open();
}

// No default button is set here, so Replace, which loses the other program's changes, is not what
// Return picks.
void AmbrelithDocument::askToReplaceChangedFile(const QString& path, SaveOperation operation,
                                                const SaveCompletion& completion)
{
    auto* alert = new QMessageBox(
        QMessageBox::Warning, QString(),
        tr("“%1” was changed by another program since it was opened or last saved.").arg(QFileInfo(path).fileName()),
        QMessageBox::NoButton, alertParent());
    alert->setObjectName(QStringLiteral("changedOnDiskAlert"));
    alert->setPalette(UtilityWindowStyle::darkPalette());
    alert->setInformativeText(tr("Replace it with this drawing? Its changes are then lost. To keep both, cancel "
                                 "and choose Save As…"));
    QPushButton* replace = alert->addButton(tr("Replace"), QMessageBox::DestructiveRole);
    alert->addButton(tr("Cancel"), QMessageBox::RejectRole);
    alert->setWindowModality(Qt::WindowModal);
    alert->setAttribute(Qt::WA_DeleteOnClose);
    tieToDrawing(alert);
    QPointer<AmbrelithDocument> self(this);
    connect(alert, &QMessageBox::finished, this, [self, alert, replace, path, operation, completion] {
        if (!self)
            return;
        // Saving again with overwriteChangedFile set still passes the read-only check and the
        // folder wait. It cannot come back as writeChangedOnDisk, so the question is not asked
        // twice.
        if (alert->clickedButton() == replace)
            self->save(path, operation, completion, true);
        else if (completion)
            completion(DocumentError(DocumentError::Code::writeCancelled, QString()));
    });
    alert->open();
}

void AmbrelithDocument::askAboutReadOnlyFile(const QString& path, const SaveCompletion& completion)
{
    auto* alert =
        new QMessageBox(QMessageBox::Warning, QString(), tr("“%1” is read-only.").arg(QFileInfo(path).fileName()),
                        QMessageBox::NoButton, alertParent());
    alert->setObjectName(QStringLiteral("readOnlyAlert"));
    alert->setPalette(UtilityWindowStyle::darkPalette());
    alert->setInformativeText(tr("Your changes can’t be saved to it. To keep them, save this drawing as a new file."));
    QPushButton* saveAs = alert->addButton(tr("Save As…"), QMessageBox::AcceptRole);
    QPushButton* cancel = alert->addButton(tr("Cancel"), QMessageBox::RejectRole);
    alert->setDefaultButton(saveAs);
    alert->setEscapeButton(cancel);
    alert->setWindowModality(Qt::WindowModal);
    alert->setAttribute(Qt::WA_DeleteOnClose);
    tieToDrawing(alert);
    QPointer<AmbrelithDocument> self(this);
    connect(alert, &QMessageBox::finished, this, [self, alert, saveAs, completion] {
        if (!self)
            return;
        // Save As saves to a new file chosen in the panel; nothing is ever written over the
        // read-only path.
        if (alert->clickedButton() == saveAs)
            self->saveAsNewFile(completion);
        else if (completion)
            completion(DocumentError(DocumentError::Code::writeCancelled, QString()));
    });
    alert->open();
}

void AmbrelithDocument::saveAsNewFile(const SaveCompletion& completion)
{
    QFileDialog* panel = makeSavePanel();
    QPointer<AmbrelithDocument> self(this);
    connect(panel, &QFileDialog::finished, this, [self, panel, completion](int result) {
        // The chosen files are read before the self check because the panel is deleted after
        // finished either way.
        const QStringList files = panel->selectedFiles();
        // With the document gone the completion never runs.
        if (!self)
            return;
        if (result != QDialog::Accepted || files.isEmpty()) {
            if (completion)
                completion(DocumentError(DocumentError::Code::writeCancelled, QString()));
            return;
        }
        self->saveAsChosenFile(files.first(), completion);
    });
    panel->open();
}

void AmbrelithDocument::saveOverOwnFile(const SaveCompletion& completion)
{
    QPointer<AmbrelithDocument> self(this);
    // Only writeChangedOnDisk is turned into the Replace question, asked over the current
    // m_filePath. Every other result, success included, goes to the completion unchanged.
    save(m_filePath, SaveOperation::save, [self, completion](const std::optional<DocumentError>& error) {
        if (self && error && error->code() == DocumentError::Code::writeChangedOnDisk) {
            self->askToReplaceChangedFile(self->m_filePath, SaveOperation::save, completion);
            return;
        }
        if (completion)
            completion(error);
    });
}

void AmbrelithDocument::saveAsChosenFile(const QString& path, const SaveCompletion& completion)
{
    const QFileInfo chosen(path);
    const QFileInfo own(m_filePath);
    // The chosen file is the drawing's own when the absolute paths match, or when both resolve to
    // the same canonical path (a link to the file, say). A file that does not exist yet has an
    // empty canonical path, which is excluded so that two missing files never match.
    const bool isOwn =
        !m_filePath.isEmpty() &&
        (chosen.absoluteFilePath() == own.absoluteFilePath() ||
         (!chosen.canonicalFilePath().isEmpty() && chosen.canonicalFilePath() == own.canonicalFilePath()));
    if (isOwn)
        saveOverOwnFile(completion);
    else
        save(path, SaveOperation::saveAs, completion);
}

// --- Menu commands ---------------------------------------------------------------------

void AmbrelithDocument::saveDocument()
{
    // Without a file, Save behaves as Save As.
    if (m_filePath.isEmpty()) {
        saveDocumentAs();
        return;
    }
    QPointer<AmbrelithDocument> self(this);
    // Errors are shown; writeCancelled is silent in presentSaveError.
    saveOverOwnFile([self](const std::optional<DocumentError>& error) {
        if (self && error)
            self->presentSaveError(*error);
    });
}

void AmbrelithDocument::saveDocumentAs()
{
    QFileDialog* panel = makeSavePanel();
    connect(panel, &QFileDialog::finished, this, [this, panel](int result) {
        const QStringList files = panel->selectedFiles();
        // Cancelling the panel does nothing at all: there is no completion to call.
        if (result != QDialog::Accepted || files.isEmpty())
            return;
        QPointer<AmbrelithDocument> self(this);
        saveAsChosenFile(files.first(), [self](const std::optional<DocumentError>& error) {
            if (self && error)
                self->presentSaveError(*error);
        });
    });
    panel->open();
}

void AmbrelithDocument::duplicateDocument()
{
    if (m_pdfDocument.isNull())
        return;
    QByteArray bytes;
    try {
        // The copy's markups carry their appearances, as in a saved file.
        auto write = [&] {
            // The appearances are written into this drawing's own document before it is turned
            // into bytes. Any exception while doing so leaves without making a copy or telling the
            // user.
            MarkupStore::writeAppearances(m_pdfDocument);
            return m_pdfDocument.toBytes(PdfDocument::WriteOptions{});
        };
        // With a live model, the markups are displayed for the duration of the write, as write()
        // does for a save.
        bytes = m_split ? m_split->collection()->withAnnotationsDisplayed(write) : write();
    } catch (const std::exception&) {
        return;
    }
    // The copy's name is built from the base name: "Plan.v2.pdf" gives "Plan.v2 copy". When the
    // base name comes out empty, the whole display name is used instead.
    const QString base = QFileInfo(displayName()).completeBaseName();
    auto* copy = new AmbrelithDocument();
    try {
        // If the bytes do not open again as a PDF, the copy is deleted before it was registered
        // anywhere.
        copy->setPdfDocument(PdfDocument::openBytes(bytes, displayName()));
    } catch (const std::exception&) {
        delete copy;
        return;
    }
    copy->setExtractedDisplayName(tr("%1 copy").arg(base.isEmpty() ? displayName() : base));
    // The copy has no file path, so it is not noted among recent files, and Save on it opens the
    // Save panel.
    DocumentController::shared().addDocument(copy);
    copy->makeWindowControllers();
    copy->showWindows();
    // This runs after the window exists, so updateEdited reaches the tab and the copy shows as
    // edited until saved.
    copy->updateChangeCount();
}

namespace {

// Holds the handler that pageSetupMessages replaced, so every other message still reaches it.
QtMessageHandler g_pageSetupPreviousHandler = nullptr;

// Qt's page setup dialog warns whenever its printer is not a system printer. On Linux the
// dialog serves the PDF printer Qt falls back to on a machine without printers just as well,
// so that one warning says nothing wrong and is kept out of the log.
void pageSetupMessages(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    // Only this one warning is dropped; all other messages go to the previous handler, if there
    // was one.
    if (type == QtWarningMsg && message.contains(QLatin1String("Cannot be used on non-native printers")))
        return;
    if (g_pageSetupPreviousHandler)
        g_pageSetupPreviousHandler(type, context, message);
}

} // namespace

void AmbrelithDocument::runPageLayout()
{
    // Set before the dialog is even shown, so print() will not override the orientation
    // afterwards, even when this dialog is cancelled.
    m_hasChosenPaper = true;
    // The printer is made once, on first use, and starts from the first sheet's layout when the
    // drawing has one.
    if (!m_printer) {
        m_printer = std::make_unique<QPrinter>();
        // The paper starts as the drawing's first sheet, as it shows, named where it is a
        // standard size (an A1 sheet is A1 landscape).
        if (const std::optional<QPageLayout> sheet = sheetPageLayout())
            m_printer->setPageLayout(*sheet);
    }
    // The filter is in place only while the dialog is constructed and is taken out right after.
    g_pageSetupPreviousHandler = qInstallMessageHandler(pageSetupMessages);
    auto* dialog = new QPageSetupDialog(m_printer.get(), alertParent());
    qInstallMessageHandler(g_pageSetupPreviousHandler);
    dialog->setWindowModality(Qt::WindowModal);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    tieToDrawing(dialog);
    dialog->open();
}

void AmbrelithDocument::print(const QList<int>& preselection)
{
    // Without a model or panes, the refusal alert says there is nothing to print.
    if (m_pdfDocument.isNull() || !m_split) {
        presentRefusal(tr("There is nothing to print."));
        return;
    }
    if (!m_printer)
        m_printer = std::make_unique<QPrinter>();
    // Until paper was chosen, the orientation follows PrintSession's suggestion for the drawing.
    // Taking a suggestion counts as a choice, so later prints keep whatever the printer holds.
    // When nothing is suggested, the question stays open for the next print.
    if (!m_hasChosenPaper) {
        if (const std::optional<QPageLayout::Orientation> orientation =
                PrintSession::suggestedOrientation(m_pdfDocument)) {
            m_printer->setPageOrientation(*orientation);
            m_hasChosenPaper = true;
        }
    }
    CanvasController* pane = m_split->focused();
    // The print dialog starts on the focused pane's current sheet, or the first sheet when there
    // is no pane or no current page.
    const int current = pane ? pane->currentPageIndex().value_or(0) : 0;
    const QString title = displayName().isEmpty() ? tr("Drawing") : displayName();
    PrintSession::begin(collection(), *m_printer, alertParent(), current, title, preselection);
}

std::optional<QPageLayout> AmbrelithDocument::sheetPageLayout() const
{
    try {
        if (m_pdfDocument.isNull() || m_pdfDocument.pageCount() < 1)
            return std::nullopt;
        const QSizeF shown = m_pdfDocument.page(0).displaySize();
        // The negated comparisons also reject NaN sizes, not just zero and negative ones.
        if (!(shown.width() > 0) || !(shown.height() > 0))
            return std::nullopt;
        // The page size is matched upright and the turn is kept separately. A sheet shown
        // 2384×1684 points gives size 1684×2384 and Landscape. A square sheet counts as Portrait.
        const QSizeF upright(std::min(shown.width(), shown.height()), std::max(shown.width(), shown.height()));
        const QPageSize size(upright, QPageSize::Point, QString(), QPageSize::FuzzyMatch);
        const auto orientation = shown.width() > shown.height() ? QPageLayout::Landscape : QPageLayout::Portrait;
        return QPageLayout(size, orientation, QMarginsF());
    } catch (const PdfError&) {
        return std::nullopt;
    }
}

void AmbrelithDocument::newWindowForTab()
{
    DocumentController::shared().openDocument();
}

UndoManager* AmbrelithDocument::commandUndoManager()
{
    if (m_split) {
        // The focused pane may show another drawing, so Undo acts on that drawing's undo manager;
        // this document's own manager is the fallback.
        if (UndoManager* focused = m_split->focused()->collection().undoManager())
            return focused;
    }
    return &m_undoManager;
}

void AmbrelithDocument::undo()
{
    UndoManager* undo = commandUndoManager();
    if (!undo->canUndo())
        return;
    undo->undo();
    // Both panes refresh after the step, as either may show what the undo changed.
    if (m_split) {
        m_split->primary()->refreshChrome();
        if (CanvasController* secondary = m_split->secondary())
            secondary->refreshChrome();
    }
}

void AmbrelithDocument::redo()
{
    UndoManager* undo = commandUndoManager();
    if (!undo->canRedo())
        return;
    undo->redo();
    if (m_split) {
        m_split->primary()->refreshChrome();
        if (CanvasController* secondary = m_split->secondary())
            secondary->refreshChrome();
    }
}

void AmbrelithDocument::toggleSplitView()
{
    if (m_split)
        m_split->toggleSplit();
}

void AmbrelithDocument::splitSideBySide()
{
    if (!m_split)
        return;
    // An open split only changes its orientation; a closed one opens in the asked orientation.
    if (m_split->isSplit())
        m_split->setOrientation(SplitOrientation::sideBySide);
    else
        m_split->openSplit(SplitOrientation::sideBySide);
}

void AmbrelithDocument::splitStacked()
{
    if (!m_split)
        return;
    if (m_split->isSplit())
        m_split->setOrientation(SplitOrientation::stacked);
    else
        m_split->openSplit(SplitOrientation::stacked);
}

void AmbrelithDocument::deleteSelection()
{
    if (m_split)
        m_split->focused()->deleteSelection();
}

void AmbrelithDocument::pasteSnipEntry(QAction* sender)
{
    if (!sender || !sender->data().canConvert<QUuid>())
        return;
    const QUuid id = sender->data().toUuid();
    // A null id matches no remembered capture, so it is rejected before the lookup.
    if (id.isNull())
        return;
    const QList<SnipEntry>& entries = SnipClipboard::shared().entries();
    const auto entry = std::find_if(entries.begin(), entries.end(), [&id](const SnipEntry& e) { return e.id == id; });
    // A capture forgotten since the menu was built matches no entry, and nothing is armed.
    if (entry != entries.end() && m_split)
        m_split->focused()->armSnipPaste(*entry);
}

void AmbrelithDocument::showInSplit(AmbrelithDocument* other)
{
    if (!m_split || !other)
        return;
    // Showing this drawing in its own split reopens the second pane with the orientation already
    // set.
    if (other == this) {
        m_split->openSplit(m_split->orientation());
        return;
    }
    // A drawing without live model or document cannot supply a foreign pane.
    if (!other->split() || other->pdfDocument().isNull())
        return;
    SplitController::ForeignPaneSource source;
    source.id = other;
    source.pdfDocument = other->pdfDocument();
    source.collection = other->collection();
    source.window = other->window();
    // The second pane opens at the page the other drawing's focused pane shows, and this drawing's
    // tab is then brought forward.
    m_split->openSplit(source, other->split()->focused()->currentPageIndex());
    showWindows();
}

bool AmbrelithDocument::validateUserInterfaceItem(QAction* item)
{
    const QByteArray command = MainMenu::commandOf(item);
    if (command == "undo" || command == "redo") {
        // Undo and Redo are off while any pane of this split has a text session. Otherwise they
        // follow the focused drawing's undo manager.
        if (m_split && m_split->anyTextSessionCanvas())
            return false;
        UndoManager* undo = commandUndoManager();
        const bool isUndo = command == "undo";
        const bool can = isUndo ? undo->canUndo() : undo->canRedo();
        // The menu names the step.
        if (item) {
            const QString verb = isUndo ? tr("Undo") : tr("Redo");
            const QString name = can ? (isUndo ? undo->undoActionName() : undo->redoActionName()) : QString();
            // The item reads "Undo" alone when nothing can be undone or the step has no name, and
            // "Undo <step name>" otherwise.
            item->setText(name.isEmpty() ? verb : verb + QLatin1Char(' ') + name);
        }
        return can;
    }
    if (command == "deleteSelection")
        return m_split && !m_split->focused()->selectedIDs().isEmpty();
    // Paste of a remembered snip needs at least one entry and no text being typed in the focused
    // pane.
    if (command == "pasteSnipEntry")
        return !SnipClipboard::shared().entries().isEmpty() && !(m_split && m_split->focused()->textSession());
    if (command == "toggleSplitView" || command == "splitSideBySide" || command == "splitStacked") {
        if (!m_split)
            return false;
        if (item) {
            // Toggle shows checked whenever split; each orientation item shows checked only when
            // split in that orientation.
            bool on = m_split->isSplit();
            if (command == "splitSideBySide")
                on = on && m_split->orientation() == SplitOrientation::sideBySide;
            else if (command == "splitStacked")
                on = on && m_split->orientation() == SplitOrientation::stacked;
            item->setChecked(on);
        }
        return true;
    }
    // Every other command is always enabled.
    return true;
}
