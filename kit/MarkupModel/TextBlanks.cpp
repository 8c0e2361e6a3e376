/*
 * Returns a view of text without leading and trailing characters that the predicate accepts; an
 * all-trimmed text gives an empty view.
 */
#include "TextBlanks.h"

QStringView TextBlanks::trimmed(QStringView text, bool (*isTrimmed)(QChar))
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && isTrimmed(text[start]))
        ++start;
    while (end > start && isTrimmed(text[end - 1]))
        --end;
    return text.mid(start, end - start);
}
