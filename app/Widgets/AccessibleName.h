#pragma once

#include <QString>

class QWidget;

// The name a screen reader reads for a control whose face shows no words (a symbol, a colour
// dot): the words of its help text, without the keys in parentheses at its end and without
// the explanation after an em dash or a colon. "Save (Ctrl S)" is named "Save", "Detail
// library — your filed snips" "Detail library", "Paste (Ctrl V) — copied markups…" "Paste",
// "Move: click a start point…" "Move". The whole help text stays the control's tool tip,
// which Qt reads out as its description.
class AccessibleName
{
public:
    AccessibleName() = delete;

    static QString fromHelp(const QString& help);

    // Names the widget from its tool tip now and again whenever the tool tip changes, so a
    // control whose help follows its state ("Hide sheets", "Show sheets") is named by it.
    // A name the code gives the widget itself is left alone.
    static void followToolTip(QWidget* widget);
};
