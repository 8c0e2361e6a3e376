#pragma once

#include <QColor>
#include <QRect>
#include <QString>

class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPainter;
class QPushButton;

// The look the typed-entry bars share (a dark rounded bar, captions, number fields) and the
// strict number reader behind their fields.
class BarStyle
{
public:
    static void applyRow(QHBoxLayout* row);
    static void applyCaption(QLabel* label, bool semibold);
    static void applyField(QLineEdit* field, int width);
    // A circle-mode button, filled with the accent when chosen.
    static void applyModeButton(QPushButton* button, bool chosen);
    static void paintGround(QPainter& painter, const QRect& rect);
    // sRGB 0.32, 0.5, 0.72: the colour of aim graphics and the chosen circle mode.
    static QColor accent();
};
