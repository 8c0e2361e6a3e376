#include "PrintSession.h"

#include "PrintOptionsTab.h"

#include "Canvas/DrawingDialogs.h"
#include "Canvas/FolderSaveWait.h"

#include "Export/PrintJob.h"
#include "Export/PrintSettings.h"
#include "MarkupModel/PageSpace.h"
#include "Navigation/SheetIndexer.h"
#include "Pdf/PdfError.h"
#include "Persistence/MarkupCollection.h"
#include "Persistence/MarkupStore.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinterInfo>
#include <QTemporaryDir>

#include <cups/cups.h>

#include <algorithm>

namespace {

// The printer the dialog shows: a system printer by its name, else the PDF file.
QString dialogPrinter(QPrintDialog* dialog)
{
    if (auto* printers = dialog->findChild<QComboBox*>(QStringLiteral("printers"))) {
        const QString shown = printers->currentText();
        if (QPrinterInfo::availablePrinterNames().contains(shown))
            return shown;
        return QString();
    }
    return dialog->printer()->outputFormat() == QPrinter::PdfFormat ? QString() : dialog->printer()->printerName();
}

QString reasonOf(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const MarkupStore::SaveError& saveError) {
        return saveError.description();
    } catch (const std::exception& other) {
        return QString::fromUtf8(other.what());
    } catch (...) {
    }
    return QObject::tr("The operation couldn't be completed.");
}

// The paper the dialog's tab chose, kept once the dialog has gone.
struct JobPaper
{
    std::optional<PrintSettings::Paper> paper;
    std::optional<QRectF> printable;
    QSizeF size;
};

// Whether the job goes to a file of the user's (else to a printer, through a file of its own).
bool printsToFile(const QPrinter& printer)
{
    return printer.outputFormat() == QPrinter::PdfFormat;
}

// Writes the job and sends it where the dialog said.
void printJob(const MarkupCollection& collection, const PrintSettings& settings, const JobPaper& paper,
              const QPrinter& printer, const QString& title)
{
    if (!paper.paper || !paper.printable)
        throw PrintJob::Failure("The paper leaves nothing to print on.");
    if (printsToFile(printer)) {
        if (printer.outputFileName().isEmpty())
            throw PrintJob::Failure("No file was chosen to print to.");
        PrintJob::writeTo(collection, settings, paper.size, *paper.printable, printer.outputFileName());
        return;
    }
    QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/ambrelith-print-XXXXXX"));
    if (!folder.isValid())
        throw PrintJob::Failure("The print job could not be created.");
    const QString file = folder.filePath(QStringLiteral("job.pdf"));
    PrintJob::writeTo(collection, settings, paper.size, *paper.printable, file);
    PrintSession::submit(printer.printerName(), file, title, printer.copyCount(), printer.duplex(), paper.paper->id);
}

} // namespace

std::optional<QPageLayout::Orientation> PrintSession::suggestedOrientation(const PdfDocument& document)
{
    try {
        if (document.isNull() || document.pageCount() < 1)
            return std::nullopt;
        const PdfPage page = document.page(0);
        const QSizeF shown = PageSpace::exportedSize(page.rotation(), page.mediaBox());
        if (!(shown.width() > 0) || !(shown.height() > 0))
            return std::nullopt;
        return shown.height() < shown.width() ? QPageLayout::Landscape : QPageLayout::Portrait;
    } catch (const PdfError&) {
        return std::nullopt;
    }
}

std::shared_ptr<PrintSettings> PrintSession::settings(const MarkupCollection& collection, int currentPageIndex,
                                                      const QList<int>& preselection)
{
    const PdfDocument document = collection.document();
    const int pageCount = document.isNull() ? 0 : document.pageCount();
    const int current = std::clamp(currentPageIndex, 0, std::max(pageCount - 1, 0));
    auto settings = std::make_shared<PrintSettings>(
        pageCount, current, pageCount > 0 ? SheetIndexer::cheapSheetTitle(document, current) : QString(),
        collection.hasAnyWatermark());
    settings->preselect(preselection);
    settings->sheetSize = [document](int index) -> std::optional<QSizeF> {
        try {
            if (index < 0 || index >= document.pageCount())
                return std::nullopt;
            const PdfPage page = document.page(index);
            const QSizeF size = PageSpace::exportedSize(page.rotation(), page.mediaBox());
            if (size.width() > 0 && size.height() > 0)
                return size;
        } catch (const PdfError&) {
        }
        return std::nullopt;
    };
    const MarkupCollection* source = &collection;
    settings->calibration = [source](int index) { return source->calibration(index); };
    return settings;
}

QPrintDialog* PrintSession::begin(const std::shared_ptr<MarkupCollection>& collection, QPrinter& printer,
                                  QWidget* window, int currentPageIndex, const QString& jobTitle,
                                  const QList<int>& preselection)
{
    if (!collection || collection->document().isNull())
        return nullptr;
    const std::shared_ptr<PrintSettings> settings = PrintSession::settings(*collection, currentPageIndex, preselection);
    // The calibration lookup reads the live drawing, which outlives the dialog only while
    // the document is open.
    const std::weak_ptr<MarkupCollection> weakCollection = collection;
    settings->calibration = [weakCollection](int index) -> std::optional<PageCalibration> {
        const std::shared_ptr<MarkupCollection> live = weakCollection.lock();
        return live ? live->calibration(index) : std::nullopt;
    };

    auto* dialog = new QPrintDialog(&printer, window);
    dialog->setObjectName(QStringLiteral("printDialog"));
    dialog->setWindowTitle(QObject::tr("Print “%1”").arg(jobTitle));
    // Sheets, paper and scaling are the tab's; the dialog keeps its printer, copies and
    // two-sided printing.
    dialog->setOptions(QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintCollateCopies);
    auto* tab = new PrintOptionsTab(settings, collection, printer, [dialog] { return dialogPrinter(dialog); });
    dialog->setOptionTabs({tab});
    dialog->setWindowModality(Qt::WindowModal);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // The printer is the drawing's and goes with it; so does the dialog. The tab keeps the
    // drawing's markups alive, so the check below cannot tell on its own.
    DrawingDialogs::tie(dialog, *collection);

    QPointer<QWidget> weakWindow(window);
    QPrinter* target = &printer;
    QObject::connect(dialog, &QDialog::finished, dialog, [=](int result) {
        const std::shared_ptr<MarkupCollection> live = weakCollection.lock();
        if (result != QDialog::Accepted || !live)
            return;
        // The drawing's printer keeps the paper for the next print.
        if (const std::optional<QPageLayout> layout = tab->pageLayout())
            target->setPageLayout(*layout);
        // The tab goes with the dialog.
        const JobPaper paper{tab->paper(), tab->printableRect(), tab->paperSize()};
        const auto print = [=] {
            const std::shared_ptr<MarkupCollection> drawing = weakCollection.lock();
            if (!drawing)
                return;
            // Text typed meanwhile, in a pane of another window, prints too.
            drawing->commitPendingEdits();
            try {
                printJob(*drawing, *settings, paper, *target, jobTitle);
            } catch (...) {
                reportFailure(reasonOf(std::current_exception()), weakWindow);
            }
        };
        // A file printed to is saved as a drawing is: while another copy of the program saves
        // in its folder, it waits without stopping the program, and a cancel prints nothing.
        if (printsToFile(*target) && !target->outputFileName().isEmpty())
            FolderSaveWait::run(MarkupStore::saveFolder(target->outputFileName()), live.get(), weakWindow, print,
                                nullptr);
        else
            print();
    });
    dialog->open();
    return dialog;
}

int PrintSession::submit(const QString& printerName, const QString& file, const QString& title, int copies,
                         QPrinter::DuplexMode duplex, const QString& media)
{
    if (printerName.isEmpty())
        throw PrintJob::Failure("No printer was chosen.");
    cups_option_t* options = nullptr;
    int count = 0;
    count = cupsAddOption("copies", QByteArray::number(std::max(copies, 1)).constData(), count, &options);
    const char* sides = duplex == QPrinter::DuplexLongSide    ? "two-sided-long-edge"
                        : duplex == QPrinter::DuplexShortSide ? "two-sided-short-edge"
                                                              : "one-sided";
    count = cupsAddOption("sides", sides, count, &options);
    if (!media.isEmpty())
        count = cupsAddOption("media", media.toUtf8().constData(), count, &options);
    const int job = cupsPrintFile2(CUPS_HTTP_DEFAULT, printerName.toUtf8().constData(),
                                   QFile::encodeName(file).constData(), title.toUtf8().constData(), count, options);
    cupsFreeOptions(count, options);
    if (job == 0) {
        const QString reason = QString::fromUtf8(cupsLastErrorString());
        throw PrintJob::Failure(
            (reason.isEmpty() ? QStringLiteral("The printer did not take the job.") : reason).toStdString());
    }
    return job;
}

void PrintSession::reportFailure(const QString& reason, QWidget* window)
{
    auto* alert = new QMessageBox(QMessageBox::Warning, QString(), QObject::tr("The drawing was not printed."),
                                  QMessageBox::Ok, window);
    alert->setObjectName(QStringLiteral("printFailureAlert"));
    alert->setInformativeText(reason);
    alert->setWindowModality(Qt::WindowModal);
    alert->setAttribute(Qt::WA_DeleteOnClose);
    alert->open();
}
