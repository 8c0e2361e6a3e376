#include "PageText.h"

#include <QTextBoundaryFinder>

#include <optional>

namespace {

bool isSpace(char32_t c)
{
    return QChar::isSpace(c);
}

} // namespace

PageText PageText::fromChars(const QList<PdfTextChar>& chars)
{
    PageText page;
    page.m_boxes.reserve(chars.size());
    page.m_lines.reserve(chars.size());
    page.m_text.reserve(chars.size() + chars.size() / 16);
    page.m_source.reserve(chars.size() + chars.size() / 16);
    for (qsizetype i = 0; i < chars.size(); ++i) {
        const PdfTextChar& c = chars[i];
        // A phrase set over two lines reads as one: the break stands as a space, unless
        // the text has white space there already.
        if (i > 0 && c.line != chars[i - 1].line && !isSpace(c.character) && !isSpace(chars[i - 1].character)) {
            page.m_text.append(QLatin1Char(' '));
            page.m_source.append(-1);
        }
        const int index = int(page.m_boxes.size());
        page.m_boxes.append(c.box);
        page.m_lines.append(c.line);
        const char32_t code = c.character && c.character <= 0x10FFFF ? c.character : char32_t(0xFFFD);
        const QString unit = QString::fromUcs4(&code, 1);
        page.m_text.append(unit);
        for (qsizetype k = 0; k < unit.size(); ++k)
            page.m_source.append(index);
    }
    return page;
}

QList<TextSearchMatch> PageText::find(const QString& query, int pageIndex) const
{
    QList<TextSearchMatch> matches;
    if (query.isEmpty())
        return matches;
    const qsizetype length = query.size();
    // The context is cut between characters: a pair of surrogates or a letter and its
    // accents stay whole at either end. Set up for the first match only.
    std::optional<QTextBoundaryFinder> characters;
    const auto wholeFrom = [&](qsizetype at) {
        characters->setPosition(at);
        return characters->isAtBoundary() ? at : std::max<qsizetype>(0, characters->toPreviousBoundary());
    };
    const auto wholeTo = [&](qsizetype at) {
        characters->setPosition(at);
        return characters->isAtBoundary() ? at : std::min(m_text.size(), characters->toNextBoundary());
    };
    for (qsizetype at = m_text.indexOf(query, 0, Qt::CaseInsensitive); at >= 0;
         at = m_text.indexOf(query, at + length, Qt::CaseInsensitive)) {
        TextSearchMatch match;
        match.pageIndex = pageIndex;
        // One box per line the match covers, the union of its characters' boxes there.
        int line = -1;
        int last = -1;
        for (qsizetype k = at; k < at + length; ++k) {
            const int source = m_source[k];
            if (source < 0 || source == last)
                continue;
            last = source;
            const QRectF& box = m_boxes[source];
            if (m_lines[source] != line || match.lineBoxes.isEmpty()) {
                line = m_lines[source];
                match.lineBoxes.append(box);
            } else {
                match.lineBoxes.last() |= box;
            }
        }
        if (!characters)
            characters.emplace(QTextBoundaryFinder::Grapheme, m_text);
        const qsizetype from = wholeFrom(std::max<qsizetype>(0, at - contextLength));
        const qsizetype to = wholeTo(std::min(m_text.size(), at + length + contextLength));
        match.context = m_text.mid(from, to - from).simplified();
        matches.append(std::move(match));
    }
    return matches;
}
