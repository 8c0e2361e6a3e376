#include "TextCut.h"

#include <QTextBoundaryFinder>

qsizetype TextCut::wholeLength(QStringView text, qsizetype length)
{
    if (text.size() <= length)
        return text.size();
    if (length <= 0)
        return 0;
    // Whether a cluster ends at a position depends on what lies before it and on the one
    // character after it (two units when that is a surrogate pair).
    const QStringView head = text.left(length + 2);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, head);
    finder.setPosition(length);
    qsizetype end = finder.isAtBoundary() ? length : finder.toPreviousBoundary();
    if (end > 0)
        return end;
    // The first character runs past the length: it is kept whole.
    QTextBoundaryFinder whole(QTextBoundaryFinder::Grapheme, text);
    end = whole.toNextBoundary();
    return end > 0 ? end : text.size();
}
