#pragma once

#include "SheetInfo.h"

#include <QList>
#include <QString>

#include <optional>

class PdfDocument;
class PdfPage;
class QRectF;
struct PdfTextChar;

// Finds sheet labels and looks sheets up by what a user types. A label comes from the
// first source that gives one: the label stored with the sheet's page metadata, the PDF's
// own page label, or a sheet number read from the title block in the lower right corner
// (of the sheet as shown, or, scoring better, of a turned sheet as drawn).
class SheetIndexer
{
public:
    SheetIndexer() = delete;

    static QList<SheetInfo> sheets(const PdfDocument& document);
    static std::optional<QString> label(const PdfPage& page);
    // The label that needs no reading of the sheet's text: the stored label, else the PDF's
    // own page label (as label() takes them). None when only the title block could name it.
    static std::optional<QString> quickLabel(const PdfPage& page);
    static std::optional<QString> storedLabel(const PdfPage& page);
    // How a sheet is named without reading its text: the stored label (even an empty one),
    // else the PDF's page label as it stands unless it is empty or just the page number,
    // else "Sheet " and the 1-based number (also for an index outside the document).
    static QString cheapSheetTitle(const PdfDocument& document, int pageIndex);

    // The 0-based page to go to for the typed text, or none.
    static std::optional<int> match(const QString& query, const QList<SheetInfo>& sheets, int pageCount);
    // The sheets that the typed text selects, in their given order.
    static QList<SheetInfo> filter(const QString& query, const QList<SheetInfo>& sheets);

    // Exposed for tests: the title-block candidate chosen from upper-cased text.
    static std::optional<QString> bestSheetNumber(const QString& text);
    static QString normalized(const QString& text);

private:
    static std::optional<QString> titleBlockNumber(const PdfPage& page);
    // The best sheet number among the characters (in PDF user space) within region.
    static std::optional<QString> numberIn(const QList<PdfTextChar>& chars, const QRectF& region);
    static int score(const QString& candidate);
};
