#pragma once

#include <QColor>
#include <QRectF>
#include <QString>

class QPainter;

// A stored markup too large to draw (its record beyond what decoding may allocate, kept in
// the drawing as it is): wherever the drawing is shown, on the canvas, flattened or printed,
// it stands as a plain outline of its rectangle with its kind and "too large to draw".
class OversizedPlaceholder
{
public:
    OversizedPlaceholder() = delete;

    // "pen: too large to draw (2,500,000 points)"; a kind not named reads "Markup".
    static QString label(const QString& kind, const QString& excess);
    // The outline's and the label's colour.
    static QColor color();
    // The label's size on a sheet, points.
    static constexpr double fontSize = 10;

    // Draws the placeholder of rect (page space, y up, under the painter's transform): the
    // outline a point wide, and the label upright for the page's rotation inside the top left
    // corner as it shows. Only the part of the rectangle that can show is drawn: it may be
    // far larger than the sheet. A rectangle that is not finite draws nothing.
    static void draw(QPainter& painter, const QRectF& rect, const QString& label, int pageRotation);
};
