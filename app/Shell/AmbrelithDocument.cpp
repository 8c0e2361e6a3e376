// The drawing document: reading, its window, its name, writing, saving and closing.
#include "AmbrelithDocument.h"

#include "AppDelegate.h"
#include "Canvas/CanvasController.h"
#include "Canvas/DrawingDialogs.h"
#include "Canvas/FolderSaveWait.h"
#include "Canvas/PaneTextEdit.h"
#include "DocumentController.h"
#include "DocumentWindowView.h"
#include "DrawingWindow.h"
#include "LastSession.h"
#include "OverlaySelfTest.h"
#include "RecentDrawingsPanel.h"
#include "RecentFiles.h"
#include "SplitController.h"

#include "Pdf/PdfError.h"
#include "Persistence/MarkupCollection.h"
#include "Persistence/MarkupStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPrinter>
#include <QThread>
#include <QUndoStack>

#include <algorithm>

AmbrelithDocument::AmbrelithDocument(QObject* parent) : QObject(parent)
{
    connect(m_undoManager.stack(), &QUndoStack::cleanChanged, this, &AmbrelithDocument::updateEdited);
}

AmbrelithDocument::~AmbrelithDocument()
{
    disconnect(m_undoManager.stack(), nullptr, this, nullptr);
    // A collection held on elsewhere tells this document of typing no more.
    if (const std::shared_ptr<MarkupCollection> own = collection())
        own->setOnPendingEditsChange(nullptr);
    // The tab's content goes before the panes it shows.
    delete m_window.data();
    m_split.reset();
}

std::shared_ptr<MarkupCollection> AmbrelithDocument::collection() const
{
    return m_split ? m_split->collection() : nullptr;
}

void AmbrelithDocument::setExtractedDisplayName(const std::optional<QString>& name)
{
    m_extractedDisplayName = name;
    emit displayNameChanged();
}

void AmbrelithDocument::read(const QString& path)
{
    const QFileInfo info(path);
    try {
        m_pdfDocument = PdfDocument::open(info.absoluteFilePath());
    } catch (const PdfError&) {
        throw DocumentError(DocumentError::Code::readCorrupt,
                            tr("%1 could not be read as a PDF.").arg(info.fileName()));
    }
    m_filePath = info.absoluteFilePath();
    // What saves of this drawing that were killed midway left beside it goes now.
    MarkupStore::removeAbandonedScratchFiles(m_filePath);
}

void AmbrelithDocument::makeWindowControllers()
{
    if (!m_filePath.isEmpty())
        RecentFilesStore::shared().noteOpened(m_filePath);
    if (m_pdfDocument.isNull() || m_split)
        return;
    if (QWidget* drawings = RecentDrawingsWindow::shared().window())
        drawings->close();
    LastSession::sync();

    auto collection = std::make_shared<MarkupCollection>(m_pdfDocument);
    collection->setUndoManager(&m_undoManager);
    // A change the drawing refuses (a damaged sheet, a record too large to keep) is said,
    // never dropped in silence; so is an undo or redo step that could not be carried out.
    QPointer<AmbrelithDocument> self(this);
    collection->setOnRefusal([self](const QString& message) {
        if (self)
            self->presentRefusal(message);
    });
    collection->setOnPendingEditsChange([self] {
        if (self)
            self->updateEdited();
    });
    connect(&m_undoManager, &UndoManager::stepFailed, this, [this](const QString& what, const QString& why) {
        presentRefusal(why.isEmpty() ? what : what + QStringLiteral("\n") + why);
    });
    m_split = std::make_unique<SplitController>(collection);
    m_window = new DocumentWindowView(m_pdfDocument, m_split.get());
    m_window->setDocumentEdited(isDocumentEdited());
}

DocumentWindowView* AmbrelithDocument::window() const
{
    return m_window;
}

void AmbrelithDocument::showWindows()
{
    if (m_window && !m_closed)
        DrawingWindow::present(this);
}

QString AmbrelithDocument::displayName() const
{
    if (m_filePath.isEmpty() && m_extractedDisplayName)
        return *m_extractedDisplayName;
    if (!m_filePath.isEmpty())
        return QFileInfo(m_filePath).fileName();
    return tr("Untitled");
}

bool AmbrelithDocument::isDocumentEdited() const
{
    if (m_changeRecorded || !m_undoManager.isClean())
        return true;
    // Text typed in any pane that the drawing does not hold yet is a change a kill would lose.
    const QList<CanvasController*> canvases = canvasesShowingThisDrawing();
    return std::any_of(canvases.begin(), canvases.end(), [](const CanvasController* canvas) {
        return canvas->textSession() && canvas->textSession()->hasUnstoredText();
    });
}

void AmbrelithDocument::updateChangeCount()
{
    m_changeRecorded = true;
    updateEdited();
}

void AmbrelithDocument::updateEdited()
{
    const bool edited = isDocumentEdited();
    if (m_window)
        m_window->setDocumentEdited(edited);
    if (edited == m_lastEdited)
        return;
    m_lastEdited = edited;
    emit editedChanged(edited);
}

void AmbrelithDocument::markSaved()
{
    // A step still being collected this turn is in the written file: close it first, so
    // that the saved state includes it.
    m_undoManager.closeGroup();
    m_undoManager.setClean();
    m_changeRecorded = false;
    updateEdited();
}

void AmbrelithDocument::write(const QString& path, bool repaired, bool overwriteChangedFile)
{
    Q_ASSERT(QThread::currentThread() == QCoreApplication::instance()->thread());
    if (m_pdfDocument.isNull())
        throw DocumentError(DocumentError::Code::writeUnknown, tr("There is no drawing to write."));
    try {
        if (m_split) {
            // The markups draw themselves into the written file.
            m_split->collection()->withAnnotationsDisplayed([&] {
                if (repaired)
                    MarkupStore::saveRepaired(m_pdfDocument, path);
                else
                    MarkupStore::saveSmallest(m_pdfDocument, path, {overwriteChangedFile});
            });
            m_split->collection()->noteSavedToDisk();
        } else if (repaired) {
            MarkupStore::saveRepaired(m_pdfDocument, path);
        } else {
            MarkupStore::save(m_pdfDocument, path, {overwriteChangedFile});
        }
    } catch (const MarkupStore::SaveError& error) {
        if (error.kind() == MarkupStore::SaveError::Kind::changedOnDisk)
            throw DocumentError(DocumentError::Code::writeChangedOnDisk, error.description());
        if (error.repair() && !repaired)
            throw DocumentError(DocumentError::Code::writeDamaged, error.description(), error.repair()->leftOutText());
        throw DocumentError(DocumentError::Code::writeUnknown, error.description());
    } catch (const PdfError& error) {
        throw DocumentError(DocumentError::Code::writeUnknown, error.message());
    }
}

void AmbrelithDocument::save(const QString& path, SaveOperation operation, const SaveCompletion& completion,
                             bool overwriteChangedFile)
{
    // Its folder would let a new file take its place, but the file says it is not to be
    // changed: Save, the close question's Save and Replace alike ask first.
    if (MarkupStore::isReadOnly(path)) {
        askAboutReadOnlyFile(path, completion);
        return;
    }
    QPointer<AmbrelithDocument> self(this);
    writeWhenFolderFree(
        path,
        [self, path, operation, completion, overwriteChangedFile] {
            if (!self)
                return;
            std::optional<DocumentError> error;
            try {
                self->write(path, false, overwriteChangedFile);
            } catch (const DocumentError& e) {
                error = e;
            }
            if (error && error->code() == DocumentError::Code::writeDamaged) {
                if (self->m_repairAccepted)
                    self->saveRepaired(path, operation, completion);
                else
                    self->askToSaveRepaired(path, operation, *error, completion);
                return;
            }
            self->finishSave(path, operation, error, completion);
        },
        completion);
}

void AmbrelithDocument::saveRepaired(const QString& path, SaveOperation operation, const SaveCompletion& completion)
{
    std::optional<DocumentError> error;
    try {
        write(path, true);
    } catch (const DocumentError& e) {
        error = e;
    }
    finishSave(path, operation, error, completion);
}

void AmbrelithDocument::writeWhenFolderFree(const QString& path, const std::function<void()>& writing,
                                            const SaveCompletion& completion)
{
    // Another copy of the program saving in the folder is waited for without stopping this
    // one; the drawing stays as it is meanwhile, the text being typed in its editor, and the
    // user may stop waiting: nothing is then written.
    FolderSaveWait::run(MarkupStore::saveFolder(path), collection().get(), alertParent(), writing, [completion] {
        if (completion)
            completion(DocumentError(DocumentError::Code::writeCancelled, QString()));
    });
}

void AmbrelithDocument::finishSave(const QString& path, SaveOperation operation,
                                   const std::optional<DocumentError>& error, const SaveCompletion& completion)
{
    QPointer<AmbrelithDocument> self(this);
    if (!error) {
        const QString absolute = QFileInfo(path).absoluteFilePath();
        if (operation == SaveOperation::saveAs && absolute != m_filePath) {
            m_filePath = absolute;
            emit displayNameChanged();
        }
        markSaved();
        RecentFilesStore::shared().noteOpened(absolute);
        LastSession::sync();
    }
    if (self && m_split)
        refreshCanvases();
    if (completion)
        completion(error);
}

void AmbrelithDocument::refreshCanvases()
{
    m_split->primary()->notifyWillChange();
    if (CanvasController* secondary = m_split->secondary())
        secondary->notifyWillChange();
}

void AmbrelithDocument::close()
{
    if (m_closed)
        return;
    m_closed = true;
    // What was opened for this drawing goes with it, before the printer, the file and the
    // panes those dialogs work on (the print dialog, page setup, export, the sheets' alerts;
    // some may be up in a window that stays, over another tab).
    if (const std::shared_ptr<MarkupCollection> own = collection())
        DrawingDialogs::closeAll(*own);
    // A second pane over another drawing goes with this tab; the text typed there belongs
    // to that drawing, which stays open: closing the pane commits it.
    if (m_split && m_split->foreignSource())
        m_split->closeSplit();
    // Panes of other windows that show this drawing close first.
    if (m_window)
        m_window->announceClose();
    DocumentController::shared().removeDocument(this);
    if (m_window)
        DrawingWindow::remove(this);
    LastSession::sync();
    deleteLater();
    if (AppDelegate::isTerminating())
        return;
    if (OverlaySelfTest::isRequested())
        return;
    if (DocumentController::shared().documents().isEmpty())
        RecentDrawingsWindow::shared().show();
}
