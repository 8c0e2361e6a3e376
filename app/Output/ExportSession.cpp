#include "ExportSession.h"

#include "ExportPanelAccessory.h"

#include "Canvas/CanvasController.h"
#include "Canvas/CanvasSheetClient.h"
#include "Canvas/DrawingDialogs.h"
#include "Canvas/FolderSaveWait.h"
#include "SheetView/DrawingView.h"

#include "Export/ExportText.h"
#include "Export/Flattener.h"
#include "Export/MeasurementCSV.h"
#include "Navigation/SheetIndexer.h"
#include "Pdf/PdfError.h"
#include "Persistence/MarkupCollection.h"
#include "Persistence/MarkupStore.h"
#include "Persistence/UndoManager.h"

#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QMessageBox>
#include <QPointer>
#include <QSaveFile>
#include <QStandardPaths>

#include <stdexcept>

namespace {

// The panel both exports open: window-modal on the drawing's window, in the drawing's
// folder, deleted once closed or once the drawing closes.
QFileDialog* makePanel(QWidget* window, const CanvasController& canvas, const QString& message, const QString& filter,
                       const QString& suffix, const QString& name)
{
    auto* panel = new QFileDialog(window, message);
    panel->setObjectName(QStringLiteral("exportPanel"));
    panel->setOption(QFileDialog::DontUseNativeDialog);
    panel->setAcceptMode(QFileDialog::AcceptSave);
    panel->setFileMode(QFileDialog::AnyFile);
    panel->setNameFilter(filter);
    panel->setDefaultSuffix(suffix);
    panel->setLabelText(QFileDialog::Accept, QFileDialog::tr("Export"));
    const QString path = canvas.collection().document().path();
    panel->setDirectory(path.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)
                                       : QFileInfo(path).absolutePath());
    panel->selectFile(name);
    panel->setWindowModality(Qt::WindowModal);
    panel->setAttribute(Qt::WA_DeleteOnClose);
    DrawingDialogs::tie(panel, canvas.collection());
    return panel;
}

QString sheetTitle(const PdfDocument& document, int pageIndex)
{
    return SheetIndexer::cheapSheetTitle(document, pageIndex);
}

// The chosen destination once the panel closed with it, else empty.
QString destinationOf(QFileDialog* panel, int result)
{
    const QStringList files = panel->selectedFiles();
    return result == QDialog::Accepted && !files.isEmpty() ? files.first() : QString();
}

} // namespace

bool ExportSession::isEdited(const CanvasController& canvas)
{
    if (drawingEdited())
        return drawingEdited()(canvas);
    const UndoManager* undo = canvas.collection().undoManager();
    return undo && !undo->isClean();
}

std::function<bool(const CanvasController&)>& ExportSession::drawingEdited()
{
    static std::function<bool(const CanvasController&)> hook;
    return hook;
}

void ExportSession::beginExport(CanvasController& canvas)
{
    DrawingView* view = canvas.pdfView();
    if (!view || canvas.collection().document().isNull() || !view->window())
        return;
    // Text being typed shows in the drawing while the panel is up.
    canvas.collection().commitPendingEdits();
    const PdfDocument document = canvas.collection().document();
    QWidget* window = view->window();
    const int current = canvas.currentPageIndex().value_or(0);
    const QString title = sheetTitle(document, current);
    const QString drawingName = ExportText::drawingName(document.path());

    auto* accessory = new ExportPanelAccessory(title, document.pageCount() > 1);
    const auto suggested = [accessory, drawingName, title] {
        const bool oneSheet = accessory->scope() == ExportPanelAccessory::Scope::currentSheet;
        return ExportText::pdfFileName(drawingName, oneSheet ? std::optional<QString>(title) : std::nullopt,
                                       accessory->flattens());
    };
    QFileDialog* panel = makePanel(window, canvas, QFileDialog::tr("Export a PDF to send on."),
                                   QFileDialog::tr("PDF documents (*.pdf)"), QStringLiteral("pdf"), suggested());
    accessory->setParent(panel);
    // Under the name and type fields, across the panel.
    if (auto* grid = qobject_cast<QGridLayout*>(panel->layout()))
        grid->addWidget(accessory->view(), grid->rowCount(), 0, 1, grid->columnCount());
    // A typed name is replaced whenever a choice changes: the name says what is written.
    accessory->onChange = [panel, suggested] { panel->selectFile(suggested()); };

    QPointer<CanvasController> weak(&canvas);
    QPointer<QWidget> weakWindow(window);
    QObject::connect(panel, &QFileDialog::finished, panel, [=](int result) {
        const QString destination = destinationOf(panel, result);
        if (destination.isEmpty() || !weak)
            return;
        // The panel, and the choices with it, go once it has closed.
        const bool oneSheet = accessory->scope() == ExportPanelAccessory::Scope::currentSheet;
        const bool flattens = accessory->flattens();
        const auto write = [=] {
            if (!weak)
                return;
            MarkupCollection& collection = weak->collection();
            // Text typed meanwhile, in a pane of another window, is written too; the drawing
            // counts as edited once it is in.
            collection.commitPendingEdits();
            QList<int> sheets;
            if (oneSheet) {
                sheets = {current};
            } else {
                for (int index = 0; index < collection.document().pageCount(); ++index)
                    sheets.append(index);
            }
            try {
                if (flattens)
                    Flattener::exportFlattened(collection, sheets, destination);
                else if (oneSheet)
                    exportEditableCopy(collection, sheets, destination);
                else
                    exportEditableWholeSet(collection, isEdited(*weak), destination);
            } catch (...) {
                reportExportFailure(reasonOf(std::current_exception()), weakWindow);
            }
        };
        // An export is saved as a drawing is: while another copy of the program saves in
        // its folder, it waits without stopping the program, and a cancel exports nothing.
        FolderSaveWait::run(MarkupStore::saveFolder(destination), &weak->collection(), weakWindow, write, nullptr);
    });
    panel->open();
}

void ExportSession::beginCSVExport(CanvasController& canvas)
{
    DrawingView* view = canvas.pdfView();
    if (!view || canvas.collection().document().isNull() || !view->window())
        return;
    canvas.collection().commitPendingEdits();
    // The markups as they are when the panel opens, with the text being typed.
    const QList<Markup> markups = canvas.collection().all();
    if (!MeasurementCSV::hasRows(markups))
        return;
    const PdfDocument document = canvas.collection().document();
    QWidget* window = view->window();
    QFileDialog* panel =
        makePanel(window, canvas, QFileDialog::tr("Export every measurement, count and callout as a spreadsheet."),
                  QFileDialog::tr("Comma-separated values (*.csv)"), QStringLiteral("csv"),
                  ExportText::csvFileName(ExportText::drawingName(document.path())));
    QPointer<CanvasController> weak(&canvas);
    QPointer<QWidget> weakWindow(window);
    QObject::connect(panel, &QFileDialog::finished, panel, [=](int result) {
        const QString destination = destinationOf(panel, result);
        if (destination.isEmpty() || !weak)
            return;
        try {
            const QString text =
                MeasurementCSV::csv(markups, [&document](int pageIndex) { return sheetTitle(document, pageIndex); });
            writeAtomically(destination, text.toUtf8());
        } catch (...) {
            reportExportFailure(reasonOf(std::current_exception()), weakWindow);
        }
    });
    panel->open();
}

void ExportSession::exportEditableWholeSet(MarkupCollection& collection, bool drawingEdited, const QString& destination)
{
    const PdfDocument document = collection.document();
    // Written over the drawing's own file, a copy would leave the drawing counted as saved
    // while its file no longer holds what it shows.
    if (Flattener::replacesDrawing(document, destination))
        throw Flattener::ExportError(Flattener::ExportError::Kind::replacesDrawing);
    const QString path = document.path();
    // An unchanged drawing is copied byte for byte, but only while its file still holds what
    // was read: a file another program has changed since is not the drawing.
    if (!drawingEdited && !path.isEmpty() && QFileInfo(path).isFile() && !document.fileChangedOnDisk(path) &&
        !document.hasDivergedFromDisk()) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            throw Flattener::ExportError(Flattener::ExportError::Kind::unreadableSource);
        writeAtomically(destination, file.readAll());
        return;
    }
    // The current state, saved as saving the drawing does, from a copy of its own: the
    // drawing itself keeps standing for its own file.
    const QByteArray bytes = collection.withAnnotationsDisplayed([&document] {
        return document.toBytes(PdfDocument::WriteOptions{0, false});
    });
    const PdfDocument copy = PdfDocument::openBytes(bytes, QFileInfo(destination).fileName());
    MarkupStore::saveSmallest(copy, destination);
}

void ExportSession::exportEditableCopy(MarkupCollection& collection, const QList<int>& pageIndices,
                                       const QString& destination)
{
    const PdfDocument document = collection.document();
    if (Flattener::replacesDrawing(document, destination))
        throw Flattener::ExportError(Flattener::ExportError::Kind::replacesDrawing);
    QByteArray bytes;
    try {
        bytes = collection.withAnnotationsDisplayed([&document] {
            return document.toBytes(PdfDocument::WriteOptions{0, false});
        });
    } catch (const PdfError&) {
    }
    if (bytes.isEmpty())
        throw Flattener::ExportError(Flattener::ExportError::Kind::unreadableSource);
    const std::optional<PdfDocument> copy = MarkupStore::editableCopy(bytes, pageIndices);
    if (!copy)
        throw Flattener::ExportError(Flattener::ExportError::Kind::noPages);
    MarkupStore::save(*copy, destination);
}

void ExportSession::writeAtomically(const QString& destination, const QByteArray& bytes)
{
    QSaveFile file(destination);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        const QString reason = file.errorString();
        file.cancelWriting();
        throw std::runtime_error(reason.isEmpty() ? std::string("The file could not be written.")
                                                  : reason.toStdString());
    }
}

QString ExportSession::reasonOf(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const Flattener::ExportError& exportError) {
        return exportError.description();
    } catch (const MarkupStore::SaveError& saveError) {
        return saveError.description();
    } catch (const std::exception& other) {
        return QString::fromUtf8(other.what());
    } catch (...) {
    }
    return QObject::tr("The operation couldn't be completed.");
}

void ExportSession::reportExportFailure(const QString& reason, QWidget* window)
{
    auto* alert =
        new QMessageBox(QMessageBox::Warning, QString(), ExportText::failureMessage(), QMessageBox::Ok, window);
    alert->setObjectName(QStringLiteral("exportFailureAlert"));
    alert->setInformativeText(ExportText::failureDetail(reason));
    alert->setWindowModality(Qt::WindowModal);
    alert->setAttribute(Qt::WA_DeleteOnClose);
    alert->open();
}

namespace {

// The drawing's export commands, installed as the library loads.
const bool exportCommandsInstalled = [] {
    CanvasSheetClient::featureCommands().insert("exportPDF",
                                                {[](CanvasController&, QAction*) { return true; },
                                                 [](CanvasController& canvas) { ExportSession::beginExport(canvas); }});
    CanvasSheetClient::featureCommands().insert(
        "exportCSV",
        {[](CanvasController& canvas, QAction*) { return MeasurementCSV::hasRows(canvas.collection().all()); },
         [](CanvasController& canvas) { ExportSession::beginCSVExport(canvas); }});
    return true;
}();

} // namespace
