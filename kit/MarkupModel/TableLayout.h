#pragma once

#include "PagePoint.h"
#include "PageRect.h"
#include "TableCellRef.h"
#include "TableGrid.h"

#include <QList>
#include <QRectF>
#include <QSizeF>

#include <algorithm>
#include <optional>

// A table grid placed on its page, in the orientation in which the page is displayed:
// on a page shown at 90 degrees the columns follow one another along the page's y axis.
// Table-local coordinates: u to the right from the table's left edge and v down from its
// top edge, in page points as displayed. Computed whenever needed, never stored.
struct TableLayout
{
    // Local coordinates of a point.
    struct Local
    {
        double u = 0;
        double v = 0;
        bool operator==(const Local&) const = default;
    };

    PagePoint center;          // the centre of the table's box, page space
    QSizeF displaySize;        // W × H as displayed
    int rotation = 0;          // the page rotation, 0…359
    QList<double> columnEdges; // columnCount + 1 distances from the left edge: 0 … W
    QList<double> rowEdges;    // rowCount + 1 distances from the top edge: 0 … H

    // The layout of any grid (normalised here) in a page-space box on a page displayed at
    // pageRotation degrees (any whole number; brought into 0…359).
    static TableLayout make(const PageRect& box, const TableGrid& grid, int pageRotation);

    qint64 columnCount() const { return std::max<qint64>(columnEdges.size() - 1, 0); }
    qint64 rowCount() const { return std::max<qint64>(rowEdges.size() - 1, 0); }
    // 0 for an index outside the grid.
    double columnWidth(qint64 column) const;
    double rowHeight(qint64 row) const;

    // A block in local coordinates: the zero rectangle for a slot outside the grid; spans
    // below 1 count as 1 and are cut at the grid's edge.
    QRectF localRect(qint64 row, qint64 column, qint64 rowSpan = 1, qint64 columnSpan = 1) const;
    // The same block in a frame centred on the table with y upwards.
    QRectF drawRect(qint64 row, qint64 column, qint64 rowSpan = 1, qint64 columnSpan = 1) const;
    PagePoint pagePoint(double u, double v) const;
    Local local(const PagePoint& point) const;
    // The block's rectangle in page space (exact for quarter-turn rotations).
    PageRect pageRect(qint64 row, qint64 column, qint64 rowSpan = 1, qint64 columnSpan = 1) const;
    // The slot (not its anchor) under a page point, edges included; absent outside.
    std::optional<TableCellRef> cell(const PagePoint& point) const;

    bool operator==(const TableLayout&) const = default;
};
