/*
 * Turns detail content into search text. lines and normalize split text at line breaks and
 * collapse white space. text() gathers the text of snip PDFs, markup text and table cells. merge
 * appends the lines of extra text that the base lacks.
 */
#include "DetailTextExtractor.h"

#include "Pdf/PdfDocument.h"
#include "Pdf/PdfError.h"
#include "Pdf/PdfPage.h"

#include <QSet>

namespace {

bool isLineBreak(QChar c)
{
    const char16_t u = c.unicode();
    return u == 0x0A || u == 0x0B || u == 0x0C || u == 0x0D || u == 0x85 || u == 0x2028 || u == 0x2029;
}

} // namespace

QStringList DetailTextExtractor::lines(const QString& text)
{
    QStringList result;
    qsizetype start = 0;
    // Running on to i == size flushes a last line that has no trailing break; empty pieces are
    // dropped, so "a\r\n\nb" gives "a" and "b".
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i == text.size() || isLineBreak(text[i])) {
            if (i > start)
                result.append(text.mid(start, i - start));
            start = i + 1;
        }
    }
    return result;
}

QString DetailTextExtractor::normalize(const QString& text)
{
    QStringList kept;
    for (const QString& line : lines(text)) {
        QStringList words;
        qsizetype start = 0;
        for (qsizetype i = 0; i <= line.size(); ++i) {
            // Only spaces and tabs separate words: "  a \t b " becomes "a b", and a line of blanks
            // disappears.
            if (i == line.size() || line[i] == u' ' || line[i] == u'\t') {
                if (i > start)
                    words.append(line.mid(start, i - start));
                start = i + 1;
            }
        }
        if (!words.isEmpty())
            kept.append(words.join(u' '));
    }
    return kept.join(u'\n');
}

std::optional<QString> DetailTextExtractor::text(const QByteArray& snipPayload)
{
    QString raw;
    try {
        // Any PdfError while opening or reading the payload ends in nullopt rather than an
        // exception.
        const PdfDocument document = PdfDocument::openBytes(snipPayload, QStringLiteral("snip.pdf"));
        if (document.pageCount() < 1)
            return std::nullopt;
        // The page's text in reading order, one line of the text layer per line.
        int line = -1;
        for (const PdfTextChar& c : document.page(0).textChars()) {
            // A change of line index starts a new line; line starts at -1, so no break comes
            // before the first character.
            if (line >= 0 && c.line != line)
                raw.append(u'\n');
            line = c.line;
            raw.append(QString::fromUcs4(&c.character, 1));
        }
    } catch (const PdfError&) {
        return std::nullopt;
    }
    const QString normalized = normalize(raw);
    if (normalized.isEmpty())
        return std::nullopt;
    return normalized;
}

QString DetailTextExtractor::text(const QList<Markup>& markups)
{
    QStringList parts;
    for (const Markup& markup : markups) {
        if (markup.snipData) {
            // For each markup in list order: its snip text first, then its own text, then its
            // table cells.
            if (const std::optional<QString> snip = text(*markup.snipData))
                parts.append(*snip);
        }
        if (markup.text && !markup.text->isEmpty())
            parts.append(*markup.text);
        if (markup.table) {
            for (const TableCell& cell : markup.table->cells) {
                if (cell.hasText())
                    parts.append(*cell.text);
            }
        }
    }
    return normalize(parts.join(u'\n'));
}

QString DetailTextExtractor::merge(const QString& base, const std::optional<QString>& additional)
{
    if (!additional || additional->isEmpty())
        return base;
    // Lines of additional are checked only against base, not against each other; base "a\nb" with
    // "b\nc" gives "a\nb\nc".
    const QString extra = normalize(*additional);
    if (base.isEmpty())
        return extra;
    const QStringList baseLines = lines(base);
    const QSet<QString> present(baseLines.begin(), baseLines.end());
    QStringList added;
    for (const QString& line : lines(extra)) {
        if (!present.contains(line))
            added.append(line);
    }
    if (added.isEmpty())
        return base;
    return base + u'\n' + added.join(u'\n');
}
