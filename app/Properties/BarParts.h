#pragma once

#include "MarkupModel/MarkupColor.h"

#include <QColor>
#include <QIcon>
#include <QList>
#include <QPair>
#include <QString>

#include <functional>

class CanvasController;
class QLabel;
class QToolButton;
class QWidget;

// The small pieces the rows of the properties bar are made of: captions, dividers, symbol
// buttons, the hand-back of the keyboard to the sheet, and the bar's colours.
class BarParts
{
public:
    // A caption inside a row: the small caption type in the secondary text colour.
    static QLabel* caption(const QString& text, QWidget* parent);
    // A vertical divider 16 points high.
    static QWidget* divider(QWidget* parent);
    // A borderless button showing a named symbol (a short text stands in for a symbol
    // without a drawing), with the help text as its tool tip; a symbol is named by the
    // help text's words.
    static QToolButton* symbolButton(const QString& symbolName, const QString& fallbackText, const QString& help,
                                     QWidget* parent);
    // Draws the button's symbol in the accent colour when highlighted, else in the
    // primary text colour.
    static void setHighlighted(QToolButton* button, bool highlighted);
    static bool isHighlighted(const QToolButton* button);

    // The pane's drawing view takes the keyboard back: its window becomes the active one
    // and the view the focus. Nothing when the view is gone or has no window.
    static void focusCanvas(CanvasController& canvas);
    // The same as a field's Return action. It holds only the canvas, so it may run after
    // the commit before it rebuilt the row that made it.
    static std::function<void()> focusCanvasAction(CanvasController& canvas);

    // The ink dot of the palette rows: a 14-point dot of the colour at full opacity, ringed
    // white, boldly when current.
    static QIcon inkDot(const MarkupColor& colour, bool current);

    // Writes a size for menu titles: whole sizes without a decimal point, others with one
    // decimal ("12", "13.5").
    static QString trimmed(double value);

    // The accent of chosen items (sRGB 0.32, 0.45, 0.58).
    static QColor accent();

    // The named colours offered for fills, borders and text: "White", then the ink palette.
    static const QList<QPair<QString, MarkupColor>>& fillColors();
};
