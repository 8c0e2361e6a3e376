#pragma once

#include <QString>
#include <QStringView>

// A user's text cut to a length for a name or a title, never inside a character: a cut
// falls between grapheme clusters, so a surrogate pair, a letter with its combining marks,
// a flag or an emoji sequence is kept whole or left out whole.
class TextCut
{
public:
    // The length of the longest beginning of text of at most length UTF-16 units that ends
    // between two characters; when the first character alone is longer, its length (a cut
    // leaves at least one character). Looks at no more of a longer text than it needs.
    static qsizetype wholeLength(QStringView text, qsizetype length);
    // That beginning.
    static QString cut(QStringView text, qsizetype length) { return text.left(wholeLength(text, length)).toString(); }
};
