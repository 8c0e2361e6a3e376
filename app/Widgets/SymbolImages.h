#pragma once

#include <QColor>
#include <QIcon>
#include <QString>
#include <QStringList>

class QPainter;
class QRectF;

// The program's own line symbols for the tool bar, drawn from small SVG texts under the
// names the tools and commands use ("rectangle", "arrow.uturn.backward", …), in any ink.
class SymbolImages
{
public:
    // Whether a symbol of that name exists.
    static bool has(const QString& name);
    static QStringList names();
    // The symbol's SVG text in the given ink; empty for an unknown name.
    static QByteArray svg(const QString& name, const QColor& ink);
    // Draws the symbol into box (centred, square); nothing for an unknown name.
    static void paint(QPainter& painter, const QString& name, const QRectF& box, const QColor& ink);
    // The symbol as an icon of size × size device-independent pixels, sharp at 1× and 2×;
    // with a valid disabledInk, drawn in that ink where the icon shows disabled.
    static QIcon icon(const QString& name, int size, const QColor& ink, const QColor& disabledInk = QColor());
};
