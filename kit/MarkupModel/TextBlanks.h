#pragma once

#include <QStringView>

// Spaces and tabs, the blanks a typed field or a search is trimmed of. Line breaks and other
// white space are text and stay.
class TextBlanks
{
public:
    static bool isBlank(QChar c) { return c == u' ' || c == u'\t'; }
    // The text without the blanks at either end.
    static QStringView trimmed(QStringView text);
};
