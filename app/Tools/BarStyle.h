#pragma once

#include <QColor>
#include <QRect>
#include <QString>

#include <optional>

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
    // The whole text as a finite decimal number read in the C locale: no trimming, no
    // leading "+", no words for infinity. Each field rewrites its text before asking.
    static std::optional<double> readNumber(const QString& text);
};
