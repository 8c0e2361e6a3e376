#pragma once

#include <QColor>
#include <QIcon>
#include <QString>

class QPainter;
class QRectF;

// The pictures of the transform buttons, drawn as strokes in a 24 × 24 box: move, copy,
// rotate by clicks, scale, the quarter turns, the two flips and the two restacking
// commands, under the names the buttons give them.
class TransformSymbols
{
public:
    static bool has(const QString& name);
    static void paint(QPainter& painter, const QString& name, const QRectF& box, const QColor& ink);
    static QIcon icon(const QString& name, int size, const QColor& ink);
};
