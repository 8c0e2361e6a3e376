/*
 * Holds a table's fractions, cells and header rows, repairs them into a consistent grid, and
 * resolves merges into a coverage. normalized() fixes the list sizes and clamps each cell's spans
 * on its own. coverage() then walks the slots row-major and shrinks any block that would overlap
 * one already placed.
 */
#include "TableGrid.h"

#include "Hasher.h"
#include "JsonObjectReader.h"
#include "JsonObjectWriter.h"

#include <algorithm>
#include <cmath>

namespace {

// This is the floor a fraction gets before dividing, so a zero, negative or non-finite entry still
// gets a small share and the sum stays positive.
constexpr double smallestFraction = 0.0001;

// A present span cut to [1, limit], absent when below 2.
std::optional<qint64> clampedSpan(std::optional<qint64> span, qint64 limit)
{
    if (!span)
        return std::nullopt;
    // A span of 0 or below becomes 1 and so absent; a span of 5 with limit 3 becomes 3.
    const qint64 clamped = std::min(std::max<qint64>(*span, 1), limit);
    if (clamped < 2)
        return std::nullopt;
    return clamped;
}

} // namespace

qint64 TableGrid::rowCount() const
{
    return std::max<qint64>(rows.size(), 1);
}

qint64 TableGrid::columnCount() const
{
    return std::max<qint64>(columns.size(), 1);
}

TableCell TableGrid::cell(qint64 row, qint64 column) const
{
    const qint64 i = index(row, column);
    if (i < 0 || i >= cells.size())
        return {};
    return cells[i];
}

bool TableGrid::contains(const TableCellRef& ref) const
{
    return ref.row >= 0 && ref.row < rowCount() && ref.column >= 0 && ref.column < columnCount();
}

qint64 TableGrid::resolvedHeaderRows() const
{
    // headerRows 5 on a 3-row grid gives 3; -2 or absent gives 0.
    return std::min(std::max<qint64>(headerRows.value_or(0), 0), rowCount());
}

QList<double> TableGrid::normalizedFractions(const QList<double>& fractions)
{
    QList<double> values = fractions.isEmpty() ? QList<double>{1.0} : fractions;
    double sum = 0;
    for (double& value : values) {
        // Fractions [2, 0, 2]: the 0 becomes 0.0001 and the sum 4.0001, giving about 0.49999,
        // 0.000025 and 0.49999.
        if (!std::isfinite(value) || !(value > smallestFraction))
            value = smallestFraction;
        sum += value;
    }
    for (double& value : values)
        value = sum > 0 ? value / sum : 1.0 / values.size();
    return values;
}

TableGrid TableGrid::normalized() const
{
    TableGrid grid;
    grid.columns = normalizedFractions(columns);
    grid.rows = normalizedFractions(rows);
    // These counts come from the repaired lists, which are never empty, so the grid has at least
    // one slot.
    const qint64 columnCount = grid.columns.size();
    const qint64 rowCount = grid.rows.size();
    grid.cells = cells.mid(0, columnCount * rowCount);
    grid.cells.resize(columnCount * rowCount);
    for (qint64 r = 0; r < rowCount; ++r) {
        for (qint64 c = 0; c < columnCount; ++c) {
            TableCell& cell = grid.cells[r * columnCount + c];
            // Each limit counts the slots from here to the edge: in a 4-column grid, a span of 6
            // at column 1 is cut to 3.
            cell.columnSpan = clampedSpan(cell.columnSpan, columnCount - c);
            cell.rowSpan = clampedSpan(cell.rowSpan, rowCount - r);
        }
    }
    // A headerRows of 0 or below stays absent in the result; 7 on 5 rows becomes 5.
    if (headerRows && *headerRows >= 1)
        grid.headerRows = std::min(*headerRows, rowCount);
    return grid;
}

TableCoverage TableGrid::coverage() const
{
    TableCoverage coverage;
    // The counts use the at-least-one accessors, so empty lists still give one slot. In
    // anchorIndex, -1 marks a slot that is not yet covered.
    coverage.columnCount = columnCount();
    coverage.rowCount = rowCount();
    const qint64 C = coverage.columnCount;
    const qint64 R = coverage.rowCount;
    coverage.anchorIndex = QList<qint64>(C * R, -1);

    // Checks each slot of the rs × cs block at (r, c); the spans are already clamped to the grid,
    // so every index is in range.
    const auto blockIsFree = [&](qint64 r, qint64 c, qint64 rs, qint64 cs) {
        for (qint64 row = r; row < r + rs; ++row) {
            for (qint64 column = c; column < c + cs; ++column) {
                if (coverage.anchorIndex[row * C + column] >= 0)
                    return false;
            }
        }
        return true;
    };

    for (qint64 r = 0; r < R; ++r) {
        for (qint64 c = 0; c < C; ++c) {
            const qint64 slot = r * C + c;
            if (coverage.anchorIndex[slot] >= 0)
                continue;
            // cells may be shorter than the grid when it has not been normalised; missing slots
            // act as empty 1 × 1 cells.
            const TableCell stored = slot < cells.size() ? cells[slot] : TableCell{};
            qint64 cs = std::min(std::max<qint64>(stored.columnSpan.value_or(1), 1), C - c);
            qint64 rs = std::min(std::max<qint64>(stored.rowSpan.value_or(1), 1), R - r);
            // A block that runs into an earlier one gives way; a square one gives up a row first.
            while ((cs > 1 || rs > 1) && !blockIsFree(r, c, rs, cs)) {
                // Example: a 2 × 2 block at (1, 0) where column 1 is held by an earlier tall
                // block. On the tie, rs drops to 1; the block still overlaps, so cs (2 > 1) drops
                // to 1.
                if (cs > rs)
                    --cs;
                else
                    --rs;
            }
            // The shrinking stops at 1 × 1 at the latest, and that slot was found free above, so
            // the block written here never overwrites an earlier anchor.
            for (qint64 row = r; row < r + rs; ++row) {
                for (qint64 column = c; column < c + cs; ++column)
                    coverage.anchorIndex[row * C + column] = slot;
            }
            coverage.anchors.append({r, c, rs, cs, slot});
        }
    }
    return coverage;
}

TableGrid TableGrid::uniform(qint64 columns, qint64 rows, std::optional<qint64> headerRows)
{
    // Counts below 1 become 1: uniform(0, 3, {}) gives one column of width 1 and three rows of
    // 1/3.
    const qint64 columnCount = std::max<qint64>(columns, 1);
    const qint64 rowCount = std::max<qint64>(rows, 1);
    TableGrid grid;
    grid.columns = QList<double>(columnCount, 1.0 / columnCount);
    grid.rows = QList<double>(rowCount, 1.0 / rowCount);
    grid.cells = QList<TableCell>(columnCount * rowCount);
    grid.headerRows = headerRows;
    return grid;
}

QJsonObject TableGrid::toJson() const
{
    return JsonObjectWriter()
        .set(QStringLiteral("columns"), columns)
        .set(QStringLiteral("rows"), rows)
        .set(QStringLiteral("cells"), cells)
        .set(QStringLiteral("headerRows"), headerRows)
        .object();
}

TableGrid TableGrid::fromJson(const QJsonValue& value, const QString& path)
{
    const JsonObjectReader reader(value, path);
    TableGrid grid{reader.required<QList<double>>(QStringLiteral("columns")),
                   reader.required<QList<double>>(QStringLiteral("rows")),
                   reader.required<QList<TableCell>>(QStringLiteral("cells")),
                   reader.optional<qint64>(QStringLiteral("headerRows"))};
    // Each count is at most the JSON array's size, so the product cannot overflow.
    if (grid.columnCount() * grid.rowCount() > maximumCells || grid.cells.size() > maximumCells) {
        // The raw counts are tested, so 200 columns and 100 rows give 20000 slots and fail even
        // when few cells are stored.
        throw JsonError(JsonError::Kind::InvalidValue, path,
                        QStringLiteral("a table of more than %1 cells").arg(maximumCells));
    }
    return grid;
}

size_t qHash(const TableGrid& grid, size_t seed) noexcept
{
    return Hasher(seed).add(grid.columns).add(grid.rows).add(grid.cells).add(grid.headerRows).value();
}
