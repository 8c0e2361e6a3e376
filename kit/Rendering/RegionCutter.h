#pragma once

#include <QLineF>
#include <QList>
#include <QPainterPath>
#include <QRectF>
#include <QTransform>

// Cuts strokes at the outline of a region instead of clipping them. Qt's raster engine
// strokes lines of at most one device pixel many times more slowly under a path clip (for
// every line that runs up and to the right on the device), so on raster targets the
// renderer cuts such strokes itself and draws the pieces unclipped. Works in device space,
// where curves are flattened finely enough for the device.
class RegionCutter
{
public:
    // region in the painter's current space; toDevice maps it to the device.
    RegionCutter(const QPainterPath& region, const QTransform& toDevice);

    // The parts of path (current space) inside the region, in device space. Pieces that
    // continue each other stay one subpath, so they keep their joins.
    QPainterPath inside(const QPainterPath& path, const QTransform& toDevice) const;
    // Whether any edge of the region's outline passes through a device rectangle.
    bool outlineCrosses(const QRectF& deviceRect) const;
    // Whether the region holds a device point (its fill rule).
    bool contains(QPointF devicePoint) const;
    QRectF deviceBounds() const { return m_bounds; }

private:
    void cutSegment(QPointF a, QPointF b, QPainterPath& into, QPointF& last) const;

    QList<QLineF> m_edges; // device space
    QRectF m_bounds;       // device space
    bool m_evenOdd = false;
};
