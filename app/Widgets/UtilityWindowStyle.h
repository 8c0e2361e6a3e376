#pragma once

#include <QColor>
#include <QFont>
#include <QPalette>

class QPainter;
class QRect;
class QWidget;

// The look shared by the utility windows (Drawings, Keyboard shortcuts, Settings): they are
// always dark, whatever the desktop's own colours, and draw with a few opaque greys.
class UtilityWindowStyle
{
public:
    // An opaque grey of the given white level, 0 (black) to 1 (white).
    static QColor grey(double whiteLevel);
    // Text of secondary importance on a dark background.
    static QColor secondaryText();

    // The dark palette the utility windows force on their contents.
    static QPalette darkPalette();
    // Gives the widget and its children the dark palette and fills its background with
    // grey 0.18.
    static void applyDark(QWidget* widget);
    // The ground of a bar floating over the sheet (calibration, watermark, section picker,
    // three-point scale): a rounded, nearly opaque dark grey with a fine lighter rim.
    static void paintFloatingBar(QPainter& painter, const QRect& rect);

    // The system font at a size given in device-independent pixels, so that sizes match
    // the window sizes whatever the screen's dots per inch.
    static QFont font(double pixelSize, QFont::Weight weight = QFont::Normal);
    static QFont monospaceFont(double pixelSize, QFont::Weight weight = QFont::Normal);
};
