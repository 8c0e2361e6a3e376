#pragma once

#include <QStringView>

// Spaces and tabs, the blanks a typed field or a search is trimmed of. Line breaks and other
// white space are text and stay.
class TextBlanks
{
public:
    static bool isBlank(QChar c) { return c == u' ' || c == u'\t'; }
    // Tabs and every horizontal space (Unicode Zs, the no-break space among them); never a
    // line break.
    static bool isHorizontalSpace(QChar c) { return c == u'\t' || c.category() == QChar::Separator_Space; }
    // The text without what isTrimmed takes (blanks unless told) at either end.
    static QStringView trimmed(QStringView text, bool (*isTrimmed)(QChar) = isBlank);
};
