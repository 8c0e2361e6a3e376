#pragma once

#include "TextSearchMatch.h"

#include "Pdf/PdfPage.h"

#include <QList>
#include <QString>

// The text of one sheet as a search reads it: its characters in reading order, a line break
// standing as one space, each character's box kept beside it. A plain value without MuPDF
// behind it, so it is made once on a worker and searched on any thread.
class PageText
{
public:
    PageText() = default;
    static PageText fromChars(const QList<PdfTextChar>& chars);

    // The text as searched (line breaks as spaces).
    const QString& text() const { return m_text; }

    // Every occurrence of query, compared with Unicode case folding, in reading order and
    // without overlaps; each one on pageIndex. Empty for an empty query.
    QList<TextSearchMatch> find(const QString& query, int pageIndex) const;

    // How many characters of context stand either side of a match.
    static constexpr int contextLength = 18;

private:
    // Per UTF-16 unit of m_text: the character it came from, or -1 for a line break.
    QString m_text;
    QList<int> m_source;
    QList<QRectF> m_boxes;
    QList<int> m_lines;
};
