/*
 * Reads and edits list prefixes line by line. prefix finds a bullet or a number followed by ". ".
 * The two toggles split the text at "\n" and first check whether every non-blank line already has
 * the prefix. They then strip it from every non-blank line, or put it on each one, and leave blank
 * lines untouched. continuationPrefix reads the number of the current item to produce the next
 * one.
 */
#include "TextList.h"

#include <QStringList>

#include <limits>

// Matched with startsWith, so a bullet without its following space is not a prefix.
const QString TextList::bulletPrefix = QStringLiteral("\u2022 ");

namespace {

// The length in UTF-16 units of the run of number characters at the start of line.
qsizetype leadingNumberLength(const QString& line)
{
    // Walks code points so that a number character outside the Basic Multilingual Plane counts as
    // one character while adding 2 to the length. For example, "12. x" gives 2.
    qsizetype i = 0;
    while (i < line.size()) {
        char32_t codePoint = line.at(i).unicode();
        qsizetype width = 1;
        // An unpaired high surrogate is read on its own; it is not a number, so the scan stops
        // there.
        if (line.at(i).isHighSurrogate() && i + 1 < line.size() && line.at(i + 1).isLowSurrogate()) {
            codePoint = QChar::surrogateToUcs4(line.at(i), line.at(i + 1));
            width = 2;
        }
        if (!QChar::isNumber(codePoint))
            break;
        i += width;
    }
    return i;
}

std::optional<QString> numberPrefix(const QString& line)
{
    const qsizetype digits = leadingNumberLength(line);
    // "12. Steel" gives "12. ". "12.Steel" and ". x" give nothing. On a short line mid returns
    // fewer than 2 units, so the comparison fails.
    if (digits == 0 || QStringView(line).mid(digits, 2) != QLatin1String(". "))
        return std::nullopt;
    return line.left(digits + 2);
}

// Blank: nothing left once spaces and tabs (white space other than line breaks) are taken
// from both ends. The lines handed in never contain "\n".
bool isBlank(const QString& line)
{
    for (const QChar c : line) {
        // An empty line counts as blank. A line holding "\r" or another line or page separator
        // does not.
        if (!c.isSpace() || c == QLatin1Char('\r') || c == QChar(0x2028) || c == QChar(0x2029) || c == QChar(0x0B) ||
            c == QChar(0x0C) || c == QChar(0x85))
            return false;
    }
    return true;
}

QString withoutPrefix(const QString& line)
{
    // Either prefix is stripped, so toggling never stacks a bullet on a number or the other way
    // round.
    const auto p = TextList::prefix(line);
    return p ? line.mid(p->size()) : line;
}

} // namespace

std::optional<QString> TextList::prefix(const QString& ofLine)
{
    if (ofLine.startsWith(bulletPrefix))
        return bulletPrefix;
    return numberPrefix(ofLine);
}

QString TextList::toggledBullets(const QString& text)
{
    QStringList lines = text.split(QLatin1Char('\n'));
    bool anyNonBlank = false;
    bool allBulleted = true;
    for (const QString& line : lines) {
        if (isBlank(line))
            continue;
        anyNonBlank = true;
        if (!line.startsWith(bulletPrefix))
            allBulleted = false;
    }
    // With only blank lines, on stays false, but the loop below skips every line, so the text
    // comes back unchanged.
    const bool on = anyNonBlank && allBulleted;
    for (QString& line : lines) {
        if (isBlank(line))
            continue;
        // "• a\n\n1. b" is not all bulleted, so it becomes "• a\n\n• b". Calling it again gives
        // "a\n\nb".
        line = on ? withoutPrefix(line) : bulletPrefix + withoutPrefix(line);
    }
    return lines.join(QLatin1Char('\n'));
}

QString TextList::toggledNumbering(const QString& text)
{
    QStringList lines = text.split(QLatin1Char('\n'));
    bool anyNonBlank = false;
    bool allNumbered = true;
    for (const QString& line : lines) {
        if (isBlank(line))
            continue;
        anyNonBlank = true;
        if (!numberPrefix(line))
            allNumbered = false;
    }
    const bool on = anyNonBlank && allNumbered;
    // Counts only non-blank lines, so "a\n\nb" becomes "1. a\n\n2. b".
    qint64 n = 0;
    for (QString& line : lines) {
        if (isBlank(line))
            continue;
        if (on) {
            // When on is true, every non-blank line passed numberPrefix above, so the optional
            // always holds a value here.
            line = line.mid(numberPrefix(line)->size());
        } else {
            ++n;
            line = QString::number(n) + QStringLiteral(". ") + withoutPrefix(line);
        }
    }
    return lines.join(QLatin1Char('\n'));
}

std::optional<QString> TextList::continuationPrefix(const QString& afterLine)
{
    const auto p = prefix(afterLine);
    // An empty item such as "• " or "3. " ends the list: it is no longer than its prefix.
    if (!p || afterLine.size() <= p->size())
        return std::nullopt;
    if (*p == bulletPrefix)
        return bulletPrefix;

    // ASCII digits only, within 64 bits. The largest 64-bit number has no successor: it is
    // read as unreadable rather than incremented into an overflow.
    const QStringView digits = QStringView(*p).chopped(2);
    qint64 value = 0;
    bool readable = true;
    for (const QChar c : digits) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) {
            readable = false;
            break;
        }
        const int d = c.unicode() - '0';
        // Keeps value * 10 + d within qint64 before it is computed.
        if (value > (std::numeric_limits<qint64>::max() - d) / 10) {
            readable = false;
            break;
        }
        value = value * 10 + d;
    }
    if (!readable || value == std::numeric_limits<qint64>::max())
        value = 0;
    // "41. x" gives "42. ". Arabic-Indic digits, or a number that overflows, reach here as 0 and
    // give "1. ".
    return QString::number(value + 1) + QStringLiteral(". ");
}
