#pragma once

#include <QList>
#include <QPageLayout>
#include <QPrinter>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class MarkupCollection;
class PdfDocument;
class PrintSettings;
class QPrintDialog;
class QWidget;

// Printing a drawing: the window-modal print dialog over the drawing's printer, with the
// "Ambrelith" tab for the sheets, paper and scaling; once confirmed, the job is the kit's
// vector PDF of the chosen sheets on the chosen paper, handed to the print service (CUPS)
// with the dialog's printer, copies, two-sided printing, paper and title, or written to the
// file the dialog names for "Print to File (PDF)". Never a page rendered as one image.
// A failure shows "The drawing was not printed." with the reason. Main thread only.
class PrintSession
{
public:
    PrintSession() = delete;

    // How the drawing's first sheet lies, as the paper should first lie: landscape for a
    // sheet wider than tall as shown; none without a sheet of any size.
    static std::optional<QPageLayout::Orientation> suggestedOrientation(const PdfDocument& document);
    // The settings of a new print of the drawing: the current sheet (held within the
    // drawing), its title, whether any sheet carries a watermark, and the sheets chosen
    // before the print began (empty: none).
    static std::shared_ptr<PrintSettings> settings(const MarkupCollection& collection, int currentPageIndex,
                                                   const QList<int>& preselection);

    // Opens the print dialog, window-modal on window, and prints when it is confirmed.
    // printer is the drawing's: it keeps the printer, paper and orientation chosen.
    static QPrintDialog* begin(const std::shared_ptr<MarkupCollection>& collection, QPrinter& printer, QWidget* window,
                               int currentPageIndex, const QString& jobTitle, const QList<int>& preselection = {});

    // Hands a written job to the print service; returns the service's job id. Throws
    // PrintJob::Failure with the service's reason.
    static int submit(const QString& printerName, const QString& file, const QString& title, int copies,
                      QPrinter::DuplexMode duplex, const QString& media);

    // The alert "The drawing was not printed." with the reason, window-modal on window.
    static void reportFailure(const QString& reason, QWidget* window);
};
