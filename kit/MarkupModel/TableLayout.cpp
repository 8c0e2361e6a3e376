/*
 * Builds the geometry of a table on a page shown at some rotation, and converts between
 * table-local, centred drawing and page coordinates. make swaps width and height unless the
 * rotation is 0 or 180. It splits each displayed side into edges by the normalised grid fractions
 * and keeps the box centre and the rotation. localRect is the basis of drawRect and pageRect.
 * pagePoint and local rotate in opposite directions about the centre, and cell uses local to find
 * the slot under a page point.
 */
#include "TableLayout.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// Sine and cosine of a rotation in degrees, exact for no rotation.
std::pair<double, double> sineAndCosine(double degrees)
{
    const double a = degrees * std::numbers::pi / 180;
    // Angles under 0.0001 radians count as no rotation, so an unrotated table maps with exact 0
    // and 1 instead of rounded sine and cosine.
    if (std::abs(a) < 0.0001)
        return {0.0, 1.0};
    return {std::sin(a), std::cos(a)};
}

// Running sums of length × fraction, starting at 0. Example: fractions {0.25, 0.75} and length 200
// give {0, 50, 200}.
QList<double> edges(const QList<double>& fractions, double length)
{
    QList<double> result{0};
    result.reserve(fractions.size() + 1);
    for (double fraction : fractions)
        result.append(result.last() + length * fraction);
    // Overwrites the accumulated sum so the final edge equals length exactly, whatever rounding
    // crept into the additions.
    result.last() = length;
    return result;
}

double span(const QList<double>& edges, qint64 i)
{
    // Negative i and the last edge, which has no edge after it, both give 0.
    if (i < 0 || i + 1 >= edges.size())
        return 0;
    return edges[i + 1] - edges[i];
}

// The largest i in 0…count − 1 whose edge lies at or before position (0 when none).
qint64 slotAt(const QList<double>& edges, double position)
{
    qint64 found = 0;
    // The final edge is never tested, so a position on the far edge falls in the last slot.
    // Example: edges {0, 50, 200} and position 200 give 1.
    for (qint64 i = 0; i + 1 < edges.size(); ++i) {
        if (position >= edges[i])
            found = i;
    }
    return found;
}

} // namespace

TableLayout TableLayout::make(const PageRect& box, const TableGrid& grid, int pageRotation)
{
    const TableGrid normalized = grid.normalized();
    TableLayout layout;
    // In C++ the sign of % follows its left operand, so -90 gives -90 here and is raised to 270.
    layout.rotation = pageRotation % 360;
    if (layout.rotation < 0)
        layout.rotation += 360;
    // Any rotation other than 0 or 180 swaps the box's width and height for display.
    const bool upright = layout.rotation == 0 || layout.rotation == 180;
    const double w = upright ? box.width : box.height;
    const double h = upright ? box.height : box.width;
    // The centre is taken from the unrotated page box, because rotation about it leaves it in
    // place.
    layout.center = {box.x + box.width / 2, box.y + box.height / 2};
    layout.displaySize = QSizeF(w, h);
    layout.columnEdges = edges(normalized.columns, w);
    layout.rowEdges = edges(normalized.rows, h);
    return layout;
}

double TableLayout::columnWidth(qint64 column) const
{
    return span(columnEdges, column);
}

double TableLayout::rowHeight(qint64 row) const
{
    return span(rowEdges, row);
}

QRectF TableLayout::localRect(qint64 row, qint64 column, qint64 rowSpan, qint64 columnSpan) const
{
    // A start outside the grid gives the null rectangle; only spans are cut to fit.
    if (column < 0 || column >= columnCount() || row < 0 || row >= rowCount())
        return QRectF();
    // Example: column 2 of 4 with columnSpan 5 ends at edge 4; a span of 0 or less is treated as
    // 1.
    const qint64 endColumn = std::min(column + std::max<qint64>(columnSpan, 1), columnCount());
    const qint64 endRow = std::min(row + std::max<qint64>(rowSpan, 1), rowCount());
    const double x = columnEdges[column];
    const double y = rowEdges[row];
    return QRectF(x, y, columnEdges[endColumn] - x, rowEdges[endRow] - y);
}

QRectF TableLayout::drawRect(qint64 row, qint64 column, qint64 rowSpan, qint64 columnSpan) const
{
    const QRectF local = localRect(row, column, rowSpan, columnSpan);
    const double w = displaySize.width();
    const double h = displaySize.height();
    // Moves the origin to the table centre and flips y. Example: W 200, H 100 and local (0, 0, 50,
    // 25) give (-100, 25, 50, 25).
    return QRectF(local.left() - w / 2, h / 2 - local.bottom(), local.width(), local.height());
}

PagePoint TableLayout::pagePoint(double u, double v) const
{
    const auto [sine, cosine] = sineAndCosine(rotation);
    // Centre-relative offsets with v turned upward, then rotated by the page rotation and added to
    // the centre.
    const double dx = u - displaySize.width() / 2;
    const double dy = displaySize.height() / 2 - v;
    return {center.x + dx * cosine - dy * sine, center.y + dx * sine + dy * cosine};
}

TableLayout::Local TableLayout::local(const PagePoint& point) const
{
    // Undoes pagePoint: it rotates by the negative angle and flips v back, so local(pagePoint(u,
    // v)) returns (u, v) up to rounding.
    const auto [sine, cosine] = sineAndCosine(-rotation);
    const double dx = point.x - center.x;
    const double dy = point.y - center.y;
    return {dx * cosine - dy * sine + displaySize.width() / 2, displaySize.height() / 2 - (dx * sine + dy * cosine)};
}

PageRect TableLayout::pageRect(qint64 row, qint64 column, qint64 rowSpan, qint64 columnSpan) const
{
    const QRectF local = localRect(row, column, rowSpan, columnSpan);
    // Maps two opposite corners only; min and abs build the rectangle whichever corner each lands
    // on after rotation.
    const PagePoint a = pagePoint(local.left(), local.top());
    const PagePoint b = pagePoint(local.right(), local.bottom());
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::abs(a.x - b.x), std::abs(a.y - b.y)};
}

std::optional<TableCellRef> TableLayout::cell(const PagePoint& point) const
{
    const Local at = local(point);
    // The negated form makes a NaN coordinate fail, so it gives nothing; points on the border
    // count as inside.
    if (!(at.u >= 0 && at.u <= displaySize.width() && at.v >= 0 && at.v <= displaySize.height()))
        return std::nullopt;
    return TableCellRef{slotAt(rowEdges, at.v), slotAt(columnEdges, at.u)};
}
