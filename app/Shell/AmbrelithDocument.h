#pragma once

#include "DocumentError.h"
#include "Pdf/PdfDocument.h"
#include "Persistence/UndoManager.h"

#include <QObject>
#include <QPageLayout>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class CanvasController;
class DocumentWindowView;
class MarkupCollection;
class QAction;
class QDialog;
class QFileDialog;
class QMessageBox;
class QPrinter;
class SplitController;

// One open drawing: an ordinary PDF file, or a new drawing that has no file yet. The
// document reads the file, makes the drawing's live model, its panes and its tab, writes
// and saves it, asks before closing it with unsaved changes, and answers the drawing's
// menu commands (undo and redo, the split, delete, paste of a remembered snip, save,
// duplicate, page setup, new tab).
// Drawings are never saved automatically. Main thread only.
//
// Its definitions are spread over AmbrelithDocument.cpp (reading, the window, the name,
// writing, saving and closing) and AmbrelithDocumentCommands.cpp (the close alert and the
// menu commands).
class AmbrelithDocument : public QObject
{
    Q_OBJECT

public:
    enum class SaveOperation { save, saveAs };
    using SaveCompletion = std::function<void(const std::optional<DocumentError>& error)>;

    explicit AmbrelithDocument(QObject* parent = nullptr);
    ~AmbrelithDocument() override;

    // --- The drawing --------------------------------------------------------------------

    PdfDocument pdfDocument() const { return m_pdfDocument; }
    void setPdfDocument(const PdfDocument& document) { m_pdfDocument = document; }
    SplitController* split() const { return m_split.get(); }
    std::shared_ptr<MarkupCollection> collection() const;
    bool hasChosenPaper() const { return m_hasChosenPaper; }
    // The paper Page setup works on; null until Page setup first runs.
    QPrinter* printer() const { return m_printer.get(); }
    // The drawing's first sheet as paper: its size as it shows, named where it is a
    // standard size, turned as it is; absent for a drawing without a sheet of any size.
    std::optional<QPageLayout> sheetPageLayout() const;
    const std::optional<QString>& extractedDisplayName() const { return m_extractedDisplayName; }
    void setExtractedDisplayName(const std::optional<QString>& name);

    // The drawing's file, absolute; empty while it has none.
    QString filePath() const { return m_filePath; }
    UndoManager* undoManager() { return &m_undoManager; }

    // Opens the file as a PDF; throws DocumentError ("Plan.pdf could not be read as a PDF.").
    // Scratch files that killed saves of it left behind are removed.
    void read(const QString& path);
    // Makes the live model, the panes and the tab's content; once.
    void makeWindowControllers();
    // The tab's content once made.
    DocumentWindowView* window() const;
    // Puts the drawing's tab in the frontmost drawing window (a new one when none is open),
    // selects it and brings the window forward.
    void showWindows();

    // The file name, or the extracted name of a drawing without file, or "Untitled".
    QString displayName() const;

    // --- Edited state -------------------------------------------------------------------

    // True while the drawing has changes that are not saved, text typed that it does not
    // hold yet among them.
    bool isDocumentEdited() const;
    // Records a change that no undo step covers (a new drawing): edited until saved.
    void updateChangeCount();

    // --- Writing and saving --------------------------------------------------------------

    // Writes the drawing with its markups to path through a scratch file beside it that
    // then takes its place, so that a failure leaves the file as it was; throws
    // DocumentError. A damaged drawing that cannot be written as it is fails with
    // writeDamaged; repaired writes the repaired drawing instead (MarkupStore::saveRepaired).
    // A file another program changed since it was opened or last saved is written over only
    // when overwriteChangedFile is set (the user said so).
    void write(const QString& path, bool repaired = false, bool overwriteChangedFile = false);
    // Writes to path and, when that worked, takes it as the drawing's file (for Save As),
    // marks the drawing saved and records it among the recent drawings and in the last
    // session. The completion always runs, with the error when the write failed; the
    // drawing then stays edited. While another copy of the program saves in the file's
    // folder, the save waits for it without stopping the program, and may be cancelled
    // (FolderSaveWait; it then completes with writeCancelled, having written nothing). A
    // damaged drawing that cannot be written as it is asks first whether to save it repaired
    // (or, over its own file, under another name); once the user agreed, later saves of it
    // are repaired without asking. A file its user may not write (MarkupStore::isReadOnly)
    // is not written: the user is told, and may save the drawing as a new file instead
    // (askAboutReadOnlyFile).
    void save(const QString& path, SaveOperation operation, const SaveCompletion& completion,
              bool overwriteChangedFile = false);

    // --- Closing ------------------------------------------------------------------------

    // Commits the text being typed in every pane that shows this drawing, in any window,
    // then asks about unsaved changes when there are any; answer(true) means the drawing
    // may close. The alert is window-modal on the drawing's window.
    void canClose(std::function<void(bool shouldClose)> answer);
    // Closes the drawing: the dialogs, panels and alerts opened for it go (rejected, without
    // acting), its tab goes, the last session is updated, and the Drawings window comes up
    // when it was the last drawing (not while quitting, nor during the scripted overlay run).
    void close();
    bool isClosed() const { return m_closed; }
    // Commits open text edits of every canvas showing this drawing, in any window, and ends
    // them (the drawing is about to close). A save keeps them open.
    void commitTextEdits();
    // True while text is being typed into this drawing in any pane, in any window.
    bool hasTextBeingTyped() const;

    // The close alert's texts.
    QString closeAlertMessage() const;
    static QString closeAlertInformativeText();
    // The file name the Save panel offers.
    QString proposedFileName() const;
    // The Save panel of this drawing: window-modal, PDF only, named proposedFileName().
    QFileDialog* makeSavePanel();

    // Shows another open drawing (or this one) in the second pane of this drawing's window.
    void showInSplit(AmbrelithDocument* other);

    // The undo manager that Undo and Redo act on: the focused pane's drawing's.
    UndoManager* commandUndoManager();

public slots:
    // Menu commands.
    void saveDocument();
    void saveDocumentAs();
    void duplicateDocument();
    void runPageLayout();
    // Print…: the print dialog over the drawing's printer, the given sheets chosen
    // beforehand (empty: none). The paper first lies as the first sheet does, until a paper
    // has been chosen.
    void print(const QList<int>& preselection = {});
    void newWindowForTab();
    void undo();
    void redo();
    void toggleSplitView();
    void splitSideBySide();
    void splitStacked();
    void deleteSelection();
    // An item of "Paste earlier snip": its data is the remembered capture's id. Arms the
    // focused pane to place that capture; nothing when the capture has been forgotten.
    void pasteSnipEntry(QAction* sender);

public:
    Q_INVOKABLE bool validateUserInterfaceItem(QAction* item);

signals:
    void editedChanged(bool edited);
    void displayNameChanged();

private:
    void updateEdited();
    void markSaved();
    void saveAsForClose(const std::function<void(bool)>& then);
    void saveForCloseCompleted(const std::optional<DocumentError>& error, const std::function<void(bool)>& then);
    void presentSaveError(const DocumentError& error);
    // Asks whether to write over path, which another program changed or removed; Replace
    // saves again over it, Cancel completes with writeCancelled (nothing written).
    void askToReplaceChangedFile(const QString& path, SaveOperation operation, const SaveCompletion& completion);
    // Says that path is read-only and offers Save As…, which saves the drawing as a new file
    // (completing with that save), or Cancel, which completes with writeCancelled; nothing is
    // written over path.
    void askAboutReadOnlyFile(const QString& path, const SaveCompletion& completion);
    // Opens the Save As panel; the file chosen is saved as the drawing's new file (completing
    // with that save), Cancel completes with writeCancelled.
    void saveAsNewFile(const SaveCompletion& completion);
    // Saves over the drawing's own file, as Save and the close alert's Save do: when another
    // program changed or removed the file meanwhile, asks first (askToReplaceChangedFile).
    void saveOverOwnFile(const SaveCompletion& completion);
    // Saves the drawing as the file chosen in a Save panel. The drawing's own file, chosen
    // again, is saved over as Save does: the panel's question came before another copy of
    // the program may have replaced it, so a changed file is asked about once more.
    void saveAsChosenFile(const QString& path, const SaveCompletion& completion);
    // Shows what the drawing refused to do (a markup too large to keep, a damaged sheet, an
    // undo step that could not be carried out), window-modal.
    void presentRefusal(const QString& message);
    void askToSaveRepaired(const QString& path, SaveOperation operation, const DocumentError& error,
                           const SaveCompletion& completion);
    void finishSave(const QString& path, SaveOperation operation, const std::optional<DocumentError>& error,
                    const SaveCompletion& completion);
    // Writes the drawing repaired to path, holding its folder, and finishes the save.
    void saveRepaired(const QString& path, SaveOperation operation, const SaveCompletion& completion);
    // Runs writing, which writes the drawing to path, once no other copy of the program saves
    // in path's folder, holding the folder (FolderSaveWait); a wait the user cancels, or that
    // ends as the drawing closes, completes with writeCancelled without writing.
    void writeWhenFolderFree(const QString& path, const std::function<void()>& writing,
                             const SaveCompletion& completion);
    QWidget* alertParent() const;
    // Ties a dialog, panel or alert opened for this drawing to it: it goes when the drawing
    // closes (DrawingDialogs).
    void tieToDrawing(QDialog* dialog) const;
    QList<CanvasController*> canvasesShowingThisDrawing() const;
    void refreshCanvases();

    PdfDocument m_pdfDocument;
    std::unique_ptr<SplitController> m_split;
    bool m_hasChosenPaper = false;
    std::optional<QString> m_extractedDisplayName;

    QString m_filePath;
    UndoManager m_undoManager;
    bool m_changeRecorded = false;
    bool m_lastEdited = false;
    bool m_closed = false;
    bool m_repairAccepted = false;
    QPointer<DocumentWindowView> m_window;
    std::unique_ptr<QPrinter> m_printer;
};
