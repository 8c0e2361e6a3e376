#include "SheetIndexer.h"

#include "Measurement/PageMetadata.h"
#include "Pdf/PdfDocument.h"
#include "Pdf/PdfError.h"
#include "Pdf/PdfPage.h"
#include "Pdf/PdfPageLabels.h"
#include "Persistence/PageMetadataAnnotation.h"

#include <QRegularExpression>

namespace {

const QRegularExpression& numberPattern()
{
    static const QRegularExpression pattern(QStringLiteral("\\b[A-Z]{1,3}[-. ]?\\d{1,4}(?:[-.]\\d{1,3})?[A-Z]?\\b"),
                                            QRegularExpression::UseUnicodePropertiesOption);
    return pattern;
}

// A whole decimal integer with an optional sign, within 64 bits; anything else is no number.
std::optional<qint64> wholeNumber(const QString& text)
{
    static const QRegularExpression pattern(QStringLiteral("^[+-]?[0-9]+$"));
    if (!pattern.match(text).hasMatch())
        return std::nullopt;
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return value;
}

} // namespace

QList<SheetInfo> SheetIndexer::sheets(const PdfDocument& document)
{
    QList<SheetInfo> result;
    const int count = document.pageCount();
    for (int i = 0; i < count; ++i) {
        SheetInfo info;
        info.pageIndex = i;
        try {
            info.label = label(document.page(i));
        } catch (...) {
        }
        result.append(info);
    }
    return result;
}

std::optional<QString> SheetIndexer::storedLabel(const PdfPage& page)
{
    // The storage's own reader, so that the record is read the same way everywhere.
    for (const PdfObject& annotation : page.annotations()) {
        if (const std::optional<PageMetadata> metadata = PageMetadataAnnotation::metadataFrom(annotation)) {
            if (metadata->sheetLabel)
                return metadata->sheetLabel;
        }
    }
    return std::nullopt;
}

QString SheetIndexer::cheapSheetTitle(const PdfDocument& document, int pageIndex)
{
    const QString number = QString::number(qint64(pageIndex) + 1);
    if (!document.isNull() && pageIndex >= 0 && pageIndex < document.pageCount()) {
        try {
            if (std::optional<QString> stored = storedLabel(document.page(pageIndex)))
                return *stored;
        } catch (const PdfError&) {
        }
        // Untrimmed: a label with spaces around its number is not the plain number.
        if (std::optional<QString> pdfLabel = PdfPageLabels::label(document, pageIndex);
            pdfLabel && !pdfLabel->isEmpty() && *pdfLabel != number)
            return *pdfLabel;
    }
    return QStringLiteral("Sheet ") + number;
}

std::optional<QString> SheetIndexer::label(const PdfPage& page)
{
    if (auto quick = quickLabel(page))
        return quick;
    return titleBlockNumber(page);
}

std::optional<QString> SheetIndexer::quickLabel(const PdfPage& page)
{
    if (auto stored = storedLabel(page))
        return stored;
    const int index = page.index();
    if (auto pdfLabel = PdfPageLabels::label(page.document(), index)) {
        const QString trimmed = pdfLabel->trimmed();
        // A label that only repeats the page's number says nothing about the sheet.
        if (!trimmed.isEmpty() && (index < 0 || trimmed != QString::number(index + 1)))
            return trimmed;
    }
    return std::nullopt;
}

std::optional<QString> SheetIndexer::titleBlockNumber(const PdfPage& page)
{
    // The right quarter and the lowest 15 per cent of the sheet as shown, whatever its rotation.
    const QSizeF shown = page.displaySize();
    const QRectF regionShown(QPointF(0.75 * shown.width(), 0.85 * shown.height()),
                             QPointF(shown.width(), shown.height()));
    const QRectF region = page.userToDisplay().inverted().mapRect(regionShown);

    const QList<PdfTextChar> chars = page.textChars();
    const std::optional<QString> shownNumber = numberIn(chars, region);
    if (page.rotation() == 0)
        return shownNumber;
    // A sheet turned in the drawing (often by its user, to read it upright) keeps its title
    // block where it was drawn, in the lower right corner of the unturned sheet, while a
    // grid reference may now lie in the corner shown. The better number of the two wins,
    // the corner shown on equal scores: a number must not vanish because the sheet turned.
    const QRectF crop = page.cropBox();
    const QRectF unturned(crop.left() + 0.75 * crop.width(), crop.top(), 0.25 * crop.width(), 0.15 * crop.height());
    const std::optional<QString> drawnNumber = numberIn(chars, unturned);
    if (drawnNumber && (!shownNumber || score(*drawnNumber) > score(*shownNumber)))
        return drawnNumber;
    return shownNumber;
}

std::optional<QString> SheetIndexer::numberIn(const QList<PdfTextChar>& chars, const QRectF& region)
{
    QString text;
    int line = -1;
    for (const PdfTextChar& c : chars) {
        if (!region.contains(c.box.center()))
            continue;
        if (line != -1 && c.line != line)
            text += QLatin1Char('\n');
        line = c.line;
        text += QString::fromUcs4(&c.character, 1);
    }
    text = text.toUpper();
    if (text.isEmpty())
        return std::nullopt;
    return bestSheetNumber(text);
}

std::optional<QString> SheetIndexer::bestSheetNumber(const QString& text)
{
    std::optional<QString> best;
    int bestScore = -1;
    auto it = numberPattern().globalMatch(text);
    while (it.hasNext()) {
        const QString candidate = it.next().captured(0);
        const int s = score(candidate);
        if (s > bestScore) {
            best = candidate;
            bestScore = s;
        }
    }
    return best;
}

int SheetIndexer::score(const QString& candidate)
{
    int points = 0;
    if (candidate.contains(QLatin1Char('-')) || candidate.contains(QLatin1Char('.')))
        points += 2;
    int numeric = 0;
    for (QChar c : candidate)
        if (c.isNumber())
            ++numeric;
    if (numeric > 2)
        points += 1;
    if (!candidate.isEmpty() && candidate.at(0).isLetter())
        points += 1;
    return points;
}

QString SheetIndexer::normalized(const QString& text)
{
    QString key;
    for (QChar c : text.toUpper())
        if (c.isLetterOrNumber())
            key += c;
    return key;
}

std::optional<int> SheetIndexer::match(const QString& query, const QList<SheetInfo>& sheets, int pageCount)
{
    const QString trimmed = query.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    if (auto n = wholeNumber(trimmed); n && *n >= 1 && *n <= pageCount)
        return int(*n - 1);
    const QString key = normalized(trimmed);
    if (key.isEmpty())
        return std::nullopt;
    for (const SheetInfo& s : sheets)
        if (s.label && normalized(*s.label).startsWith(key))
            return s.pageIndex;
    for (const SheetInfo& s : sheets)
        if (s.label && normalized(*s.label).contains(key))
            return s.pageIndex;
    return std::nullopt;
}

QList<SheetInfo> SheetIndexer::filter(const QString& query, const QList<SheetInfo>& sheets)
{
    const QString trimmed = query.trimmed();
    if (trimmed.isEmpty())
        return sheets;
    const QString key = normalized(trimmed);
    if (key.isEmpty())
        return sheets;
    const auto number = wholeNumber(trimmed);
    QList<SheetInfo> kept;
    for (const SheetInfo& s : sheets)
        if ((number && *number == qint64(s.pageIndex) + 1) || (s.label && normalized(*s.label).contains(key)))
            kept.append(s);
    return kept;
}
