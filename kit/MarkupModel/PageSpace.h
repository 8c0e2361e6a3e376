#pragma once

#include <QRectF>
#include <QSizeF>
#include <QTransform>

// A PDF page's raw space (unrotated, y upwards: where markups are stored) seen upright, for
// the page's rotation and a page box. Everything that shows, exports, prints or reads a
// page turned uses these, so that pages turn the same way everywhere.
//
// The rotation is the page's PDF rotation in degrees, reduced into 0…359; the box is a
// rectangle of raw page space (media or crop box) whose edges are its minimum and maximum
// x and y. Rotations that are not a multiple of 90 give identity transforms.
class PageSpace
{
public:
    // The page's size upright: width and height swapped unless the rotation is a multiple
    // of 180.
    static QSizeF exportedSize(int rotation, const QRectF& box);
    // Raw space to the upright exported page, whose origin is the box's lower-left corner as
    // seen upright.
    static QTransform rawToExportTransform(int rotation, const QRectF& box);
    // Raw space to the upright display space of a page view: as the export transform,
    // except that an unrotated page keeps its raw coordinates.
    static QTransform rawToDisplayTransform(int rotation, const QRectF& box);
};
