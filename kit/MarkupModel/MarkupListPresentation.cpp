// How a markup reads in the markups list: its row texts, the filter and the sort.
#include "Markup.h"
#include "TextBlanks.h"
#include "TextCut.h"

#include "Symbols/BuiltinSymbols.h"
#include "Symbols/RebarShapes.h"
#include "Symbols/SteelProfiles.h"

#include <QCollator>
#include <QLocale>
#include <QStringList>

#include <algorithm>
#include <vector>

namespace {

// The spaced middle dot that joins the pieces of a list text.
const QString separator = QStringLiteral(" \u00B7 ");

// Empty pieces are dropped before the join, so a text made only of blank lines lists as no text at
// all.
std::optional<QString> joined(const QStringList& pieces)
{
    QStringList kept;
    for (const QString& piece : pieces) {
        if (!piece.isEmpty())
            kept.append(piece);
    }
    if (kept.isEmpty())
        return std::nullopt;
    return kept.join(separator);
}

// One markup with the keys its sort compares, worked out once.
struct SortEntry
{
    const Markup* markup = nullptr;
    // Compared as sequences of code points, so the type order follows code point values, not the
    // locale.
    QList<uint> typeKey;         // the type name's code points, canonically composed
    std::optional<QString> text; // the list text
    // Upper-casing makes the identifier order independent of how the identifier was written.
    QString idKey;               // the canonical upper-case identifier
};

// By page, then by identifier: a total order, so that every list is built alike.
bool sheetLess(const SortEntry& a, const SortEntry& b)
{
    if (a.markup->pageIndex != b.markup->pageIndex)
        return a.markup->pageIndex < b.markup->pageIndex;
    return a.idKey < b.idKey;
}

} // namespace

QString Markup::listTypeName() const
{
    // A measurement's own type wins over its kind. An area with a positive thickness reads as
    // "Volume"; with no thickness, or zero, it reads as "Area".
    if (measurement) {
        switch (measurement->type) {
        case MeasurementType::length:
            return QStringLiteral("Length");
        case MeasurementType::path:
            return QStringLiteral("Path");
        case MeasurementType::area:
            return measurement->thicknessMM && *measurement->thicknessMM > 0 ? QStringLiteral("Volume")
                                                                             : QStringLiteral("Area");
        case MeasurementType::count:
            return QStringLiteral("Count");
        case MeasurementType::legend:
            return QStringLiteral("Legend");
        }
    }
    switch (kind) {
    case MarkupKind::text:
        return QStringLiteral("Text");
    case MarkupKind::pen:
        return QStringLiteral("Pen");
    case MarkupKind::highlighter:
        return QStringLiteral("Highlighter");
    case MarkupKind::line:
        return QStringLiteral("Line");
    case MarkupKind::arrow:
        return QStringLiteral("Arrow");
    case MarkupKind::rectangle:
        return QStringLiteral("Rectangle");
    case MarkupKind::ellipse:
        return QStringLiteral("Ellipse");
    case MarkupKind::polyline:
        return QStringLiteral("Polyline");
    case MarkupKind::polygon:
        return QStringLiteral("Polygon");
    case MarkupKind::callout:
        return QStringLiteral("Callout");
    case MarkupKind::measurement:
        return QStringLiteral("Measurement");
    case MarkupKind::snip:
        return QStringLiteral("Snip");
    case MarkupKind::symbol:
        // A symbol, rebar shape or steel section whose name is not found in its catalogue falls
        // back to the generic type name.
        if (symbolName) {
            if (const auto symbol = BuiltinSymbols::symbol(*symbolName))
                return symbol->name;
        }
        return QStringLiteral("Symbol");
    case MarkupKind::rebar:
        if (rebarShape) {
            if (const auto shape = RebarShapes::shape(*rebarShape))
                return QStringLiteral("Rebar ") + shape->code;
        }
        return QStringLiteral("Rebar");
    case MarkupKind::table: {
        const TableGrid grid = tableGrid();
        // Rows come first: a grid of 3 rows and 4 columns reads "Table 3×4".
        return QStringLiteral("Table %1\u00D7%2").arg(grid.rowCount()).arg(grid.columnCount());
    }
    case MarkupKind::cloud:
        return cloudHasNote() ? QStringLiteral("Cloud note") : QStringLiteral("Cloud");
    case MarkupKind::triangle:
        return QStringLiteral("Triangle");
    case MarkupKind::groupFrame:
        return QStringLiteral("Group frame");
    case MarkupKind::steelProfile:
        if (profileDesignation) {
            if (const auto section = SteelProfiles::section(*profileDesignation))
                return section->displayName;
        }
        return QStringLiteral("Steel profile");
    case MarkupKind::textHighlight:
        return QStringLiteral("Highlight");
    }
    // Reached only for a kind value outside the listed cases.
    return QString();
}

std::optional<QString> Markup::listText() const
{
    QStringList pieces;
    if (kind == MarkupKind::table) {
        // The first row's cells, untrimmed.
        const TableGrid grid = tableGrid();
        for (qint64 column = 0; column < grid.columnCount(); ++column) {
            const TableCell cell = grid.cell(0, column);
            // Cells without text are skipped, and joined drops any empty pieces that remain.
            if (cell.hasText())
                pieces.append(*cell.text);
        }
    } else {
        if (!text)
            return std::nullopt;
        for (const QString& line : text->split(QLatin1Char('\n')))
            pieces.append(TextBlanks::trimmed(line).toString());
    }
    return joined(pieces);
}

std::optional<QString> Markup::listTextShown() const
{
    // Cut after listTextShownLength characters, never inside one.
    const auto cut = [](QString shown) {
        // A text within the limit is returned unchanged. A longer one is truncated at the length
        // TextCut::wholeLength gives and ends in an ellipsis.
        if (shown.size() <= listTextShownLength)
            return shown;
        shown.truncate(TextCut::wholeLength(shown, listTextShownLength));
        return shown + QChar(0x2026);
    };
    // Tables take their text from the first row, and a markup without text yields nothing, so both
    // go through listText.
    if (kind == MarkupKind::table || !text) {
        const std::optional<QString> whole = listText();
        return whole ? std::optional<QString>(cut(*whole)) : std::nullopt;
    }
    // A text may run to millions of characters and lines: only its beginning is looked at,
    // with the character after the cut whole (it tells whether the cut splits one).
    constexpr qsizetype looked = listTextShownLength + 2;
    QString shown;
    QStringView rest(*text);
    // Stops as soon as looked characters are gathered, so only the first lines of a long text are
    // split and trimmed.
    while (shown.size() < looked) {
        const qsizetype end = rest.indexOf(QLatin1Char('\n'));
        const QStringView line = TextBlanks::trimmed(end < 0 ? rest : rest.left(end));
        if (!line.isEmpty()) {
            if (!shown.isEmpty())
                shown += separator;
            // Appends only what still fits within looked. std::min keeps the count at zero, not
            // negative, once the separator alone has filled the budget.
            shown += line.left(looked - std::min(shown.size(), looked));
        }
        if (end < 0)
            break;
        rest = rest.mid(end + 1);
    }
    // When every line is blank the result is nothing, as listText gives.
    if (shown.isEmpty())
        return std::nullopt;
    return cut(shown);
}

std::optional<QString> Markup::listLabel() const
{
    // An empty label counts as none. A measurement then falls back to its text, which holds its
    // shown value.
    if (label && !label->isEmpty())
        return label;
    if (measurement && text && !text->isEmpty())
        return text;
    return std::nullopt;
}

std::optional<QString> Markup::listNumber() const
{
    if (!number)
        return std::nullopt;
    return QString::number(*number);
}

bool Markup::matchesListFilter(const QString& search) const
{
    // A search that is empty or all blanks matches every markup.
    const QString needle = TextBlanks::trimmed(search).toString();
    if (needle.isEmpty())
        return true;
    QStringList haystack{listTypeName()};
    if (label)
        haystack.append(*label);
    if (const auto listed = listText())
        haystack.append(*listed);
    if (const auto value = listValue())
        haystack.append(*value);
    if (const auto numbered = listNumber())
        haystack.append(*numbered);
    // The pieces are joined with spaces before the search, so one needle can span two of them:
    // "Line A" matches the type "Line" with the label "A".
    return haystack.join(QLatin1Char(' ')).contains(needle, Qt::CaseInsensitive);
}

QList<Markup> Markup::markupList(const QList<Markup>& markups, MarkupListSort sortedBy, const QString& matching)
{
    std::vector<SortEntry> entries;
    for (const Markup& markup : markups) {
        if (!markup.matchesListFilter(matching))
            continue;
        SortEntry entry;
        // Entries point into markups, which outlives them, so the sort moves pointers instead of
        // whole markups.
        entry.markup = &markup;
        // Every sort ends in the sheet order, so the identifier key is always needed.
        entry.idKey = markup.id.toString(QUuid::WithoutBraces).toUpper();
        // The type and text keys are built only for the chosen sort, once per markup instead of
        // once per comparison.
        if (sortedBy == MarkupListSort::type)
            entry.typeKey = markup.listTypeName().normalized(QString::NormalizationForm_C).toUcs4();
        if (sortedBy == MarkupListSort::text)
            entry.text = markup.listText();
        entries.push_back(std::move(entry));
    }

    // The collator follows the default locale and ignores case. Texts that differ only in case
    // compare equal and fall through to the sheet order.
    QCollator collator{QLocale()};
    collator.setCaseSensitivity(Qt::CaseInsensitive);

    // Every rule is a strict weak ordering: a tie in type or text (texts that differ only
    // in case included) falls through to the sheet order.
    const auto less = [&](const SortEntry& a, const SortEntry& b) {
        switch (sortedBy) {
        case MarkupListSort::type:
            if (a.typeKey != b.typeKey)
                return a.typeKey < b.typeKey;
            break;
        case MarkupListSort::text:
            if (a.text.has_value() != b.text.has_value())
                return a.text.has_value(); // markups without text come last
            // Identical texts skip the collator, and so does a pair where both entries lack text.
            if (a.text && *a.text != *b.text) {
                const int order = collator.compare(*a.text, *b.text);
                if (order != 0)
                    return order < 0;
            }
            break;
        case MarkupListSort::sheet:
            break;
        }
        return sheetLess(a, b);
    };
    // Elements that compare equal keep their input order.
    std::stable_sort(entries.begin(), entries.end(), less);

    QList<Markup> result;
    result.reserve(static_cast<qsizetype>(entries.size()));
    for (const SortEntry& entry : entries)
        result.append(*entry.markup);
    return result;
}
