/*
 * Converts between page-range text typed by the user and 0-based page indices. parse() reads
 * comma-separated pages and ranges bounded by pageCount and returns sorted distinct indices, or
 * nothing when any piece is bad; rangeString() goes the other way, joining runs of consecutive
 * indices into ranges.
 */
#include "PageRangeParser.h"

#include "MarkupModel/TextBlanks.h"

#include <QStringView>

#include <algorithm>
#include <limits>
#include <set>

namespace {

// Trimmed of tabs and every horizontal space; never of a line break.
QStringView trimmed(QStringView text)
{
    return TextBlanks::trimmed(text, TextBlanks::isHorizontalSpace);
}

// An optional plus sign and ASCII digits that fit a signed 64-bit integer. Read by hand:
// Qt's own conversions skip white space, line breaks included.
std::optional<qint64> number(QStringView text)
{
    if (text.startsWith(u'+'))
        text = text.sliced(1);
    if (text.isEmpty())
        return std::nullopt;
    constexpr qint64 max = std::numeric_limits<qint64>::max();
    qint64 value = 0;
    for (const QChar c : text) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
        const int digit = c.unicode() - u'0';
        // Checking before each step keeps the value from overflowing, so a 20-digit number gives
        // nothing instead of wrapping.
        if (value > (max - digit) / 10)
            return std::nullopt;
        value = value * 10 + digit;
    }
    return value;
}

} // namespace

std::optional<QList<int>> PageRangeParser::parse(const QString& text, int pageCount)
{
    const QStringView whole = trimmed(text);
    if (whole.isEmpty() || pageCount < 1)
        return std::nullopt;
    // The set drops overlaps and sorts: "5, 1-3, 2" gives indices 0, 1, 2, 4.
    std::set<qint64> indices;
    for (const QStringView piece : whole.split(u',')) {
        const QStringView item = trimmed(piece);
        if (item.isEmpty())
            return std::nullopt;
        qint64 first = 0;
        qint64 last = 0;
        // Only the first dash splits the piece, so in "1-2-3" the right side "2-3" is rejected by
        // number().
        const qsizetype dash = item.indexOf(u'-');
        if (dash < 0) {
            const std::optional<qint64> n = number(item);
            if (!n)
                return std::nullopt;
            first = last = *n;
        } else {
            const QStringView left = trimmed(item.first(dash));
            const QStringView right = trimmed(item.sliced(dash + 1));
            if (left.isEmpty() && right.isEmpty())
                return std::nullopt;
            // An open end takes the first or last page: with 10 pages, "-3" means 1 to 3 and "8-"
            // means 8 to 10.
            const std::optional<qint64> a = left.isEmpty() ? std::optional<qint64>(1) : number(left);
            const std::optional<qint64> b = right.isEmpty() ? std::optional<qint64>(pageCount) : number(right);
            if (!a || !b)
                return std::nullopt;
            first = *a;
            last = *b;
        }
        // Any page outside 1..pageCount or a reversed range such as "3-2" rejects the whole text,
        // not just that piece.
        if (first < 1 || last > pageCount || last < first)
            return std::nullopt;
        for (qint64 sheet = first; sheet <= last; ++sheet)
            indices.insert(sheet - 1);
    }
    QList<int> result;
    result.reserve(qsizetype(indices.size()));
    for (const qint64 index : indices)
        result.append(int(index));
    return result;
}

QString PageRangeParser::rangeString(const QList<int>& indices)
{
    QList<int> sorted;
    for (const int index : indices) {
        // Negative indices are skipped; the rest are sorted and deduplicated before runs are
        // found.
        if (index >= 0)
            sorted.append(index);
    }
    std::sort(sorted.begin(), sorted.end());
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    QStringList pieces;
    for (qsizetype i = 0; i < sorted.size();) {
        qsizetype j = i;
        while (j + 1 < sorted.size() && sorted[j + 1] == sorted[j] + 1)
            ++j;
        // Widening to qint64 keeps index + 1 from overflowing; [4, 0, 1, 2] gives "1-3, 5".
        const QString first = QString::number(qint64(sorted[i]) + 1);
        pieces.append(i == j ? first : first + u'-' + QString::number(qint64(sorted[j]) + 1));
        i = j + 1;
    }
    return pieces.join(QStringLiteral(", "));
}
