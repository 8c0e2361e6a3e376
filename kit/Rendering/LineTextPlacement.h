#pragma once

#include "MarkupRenderer.h"

#include <QList>
#include <QPolygonF>
#include <QRectF>

#include <vector>

// The labels of a line's text as placed along the whole line, indexed by where they lie: a
// long line carries hundreds of thousands of them, and drawing one tile visits only the
// labels near it. Which labels show in a tile, and which of them are drawn where they pile up
// many deep, is decided exactly as over the whole list.
class LineTextPlacement
{
public:
    using Slot = MarkupRenderer::LineTextSlot;

    // Labels drawn at most, per label's worth of the visible area: beyond that they lie on
    // one another several deep, and more of them would change nothing but the time taken.
    static constexpr double labelsPerArea = 2;

    explicit LineTextPlacement(QList<Slot> placed);

    const QList<Slot>& all() const { return m_slots; }
    // The box a label cuts out of the stroke, page space.
    static QPolygonF cutout(const Slot& slot);

    // The labels whose cutout's bounding box meets rect, in their order along the line.
    QList<qsizetype> meeting(const QRectF& rect) const;
    // The labels drawn where visible shows (page space) and a unit of page area covers
    // deviceArea device pixels: those that meet it, and where more of them meet it than
    // cover it labelsPerArea times over (at least 64), every k-th of them, evenly spread.
    QList<qsizetype> shown(const QRectF& visible, double deviceArea) const;

private:
    // Cells of the slots' centres, each slot filed in every cell its cutout can reach.
    bool gridded() const { return !m_cellStarts.empty(); }
    QList<Slot> m_slots;
    QRectF m_area; // the cells' extent
    qsizetype m_columns = 0, m_rows = 0;
    double m_cellWidth = 0, m_cellHeight = 0;
    std::vector<qsizetype> m_cellStarts; // cell c: m_filed[m_cellStarts[c] … m_cellStarts[c + 1])
    std::vector<qsizetype> m_filed;
};
