#pragma once

#include "Export/PrintLayout.h"
#include "Measurement/PageCalibration.h"

#include <QList>
#include <QMarginsF>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <functional>
#include <optional>

// The choices of one print job, shared by the print options tab (which edits them) and the
// job writer (which reads them): which sheets print, whether markups and watermarks print,
// the scaling and whether sheets may turn. It also says what the choices will give, as the
// tab's summary and its items show it, by placing the first chosen sheet on the printable
// area exactly as the job writer places it. Main thread only.
class PrintSettings
{
public:
    // Also the indexes of the tab's scope choices.
    enum class Scope { allSheets = 0, currentSheet = 1, custom = 2 };

    struct SummaryItem
    {
        QString name;
        QString description;
        bool operator==(const SummaryItem&) const = default;
    };

    // One paper of a printer, in points, upright (portrait).
    struct Paper
    {
        QString id;    // the printer's key for it ("A4", "Letter")
        QString title; // the name shown, the id when the printer gives none
        QSizeF size;
        QMarginsF minimumMargins; // what the printer cannot print on
        bool operator==(const Paper&) const = default;

        // "A4 — 210 × 297 mm": millimetres rounded half away from zero, never the locale's.
        QString menuTitle() const;
    };

    PrintSettings(int pageCount, int currentPageIndex, const QString& currentSheetTitle, bool hasWatermarks);

    int pageCount = 1;        // at least 1
    int currentPageIndex = 0; // within 0 … pageCount − 1
    QString currentSheetTitle;
    bool hasWatermarks = false;
    Scope scope = Scope::allSheets;
    QString rangeText;
    bool printsMarkups = true;
    bool printsWatermarks = true;
    PrintLayout::Scaling scaling = PrintLayout::Scaling::fitToPaper();
    bool autoRotates = true;

    // The displayed size of a sheet (none when the sheet has no page or no size) and its
    // calibration; unset lookups know nothing.
    std::function<std::optional<QSizeF>(int pageIndex)> sheetSize;
    std::function<std::optional<PageCalibration>(int pageIndex)> calibration;

    // Sheets chosen before the print began (a sheet sidebar's selection): the current sheet
    // alone is "This sheet", fewer than all a custom range ("2-4, 7"), all of them or none
    // leave all sheets.
    void preselect(const QList<int>& pageIndices);

    // The range is only ever not understood while the scope is custom.
    bool rangeIsUnderstood() const;
    // The sheets that print, ascending, each once; all of them for a range not understood.
    QList<int> sheetIndices() const;

    // The placement of the first chosen sheet on printable (none without a chosen sheet, its
    // size or a printable area).
    std::optional<PrintLayout::Placement> firstPlacement(const std::optional<QRectF>& printable) const;
    // "3 sheets · 71% · turned to fit", and on a second line the drawing scale on paper of a
    // calibrated first sheet.
    QString summaryText(const std::optional<QRectF>& printable) const;
    // Sheets, Markups, Size and (when some sheet has one) Watermark.
    QList<SummaryItem> summaryItems(const std::optional<QRectF>& printable) const;
    // "That range was not understood — printing all sheets." while it is not; else empty.
    QString rangeWarning() const;

    // A typed scale in percent: "62.5" or "62,5", above 0, held within 1 … 1000; none for
    // anything else (a word, a sign, a percent sign, nothing).
    static std::optional<double> readScalePercent(const QString& text);
    // The printable rectangle of a paper in the given orientation: the paper less its
    // minimum margins, in a y-up space with the paper's lower-left corner at the origin;
    // none when nothing is left.
    static std::optional<QRectF> printableRect(const Paper& paper, bool landscape);
};
