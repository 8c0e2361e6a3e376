/*
 * Exercises the table-editing helpers as plain functions, with no application object:
 * spreadsheet-style column letters, range names, clamping a range into a grid, and keyboard walks
 * through grids with merged cells. The grid helper builds a uniform grid and writes spans into
 * each merge's top-left cell before normalizing. The walk helper follows nextCell from a start
 * cell until it runs out, so each walk can be compared whole.
 */
#include "Editing/TableEditing.h"

#include <QTest>

namespace {

// A grid of columns × rows with the given merges (top-left row, column, rows, columns).
TableGrid grid(qint64 columns, qint64 rows, const QList<std::array<qint64, 4>>& merges = {})
{
    TableGrid g = TableGrid::uniform(columns, rows, std::nullopt);
    for (const auto& [row, column, rowSpan, columnSpan] : merges) {
        // Cells are stored row by row. In a 3-column grid the slot at row 1, column 2 is index 1 ×
        // 3 + 2 = 5.
        TableCell& cell = g.cells[row * columns + column];
        cell.rowSpan = rowSpan;
        cell.columnSpan = columnSpan;
    }
    // The normalized grid is returned, so each test sees what the grid itself makes of the spans.
    return g.normalized();
}

// byRows and columns give the step: (0, 1) is Tab, (0, −1) is Shift-Tab and (1, 0) is Return. The
// walk stops once it holds more than 100 cells, so a cycle cannot loop forever.
QList<TableCellRef> walk(const TableGrid& g, TableCellRef from, int byRows, int columns)
{
    QList<TableCellRef> cells{from};
    while (const std::optional<TableCellRef> next = TableEditing::nextCell(g, cells.last(), byRows, columns)) {
        if (cells.size() > 100)
            break;
        cells.append(*next);
    }
    return cells;
}

} // namespace

class TestTableEditing : public QObject
{
    Q_OBJECT

private slots:
    // Letters count in base 26 with no zero digit: 25 is Z and 26 is AA. Since 26 + 26 × 26 = 702,
    // index 701 is ZZ and 702 starts AAA.
    void columnNames_data()
    {
        QTest::addColumn<qint64>("column");
        QTest::addColumn<QString>("name");
        QTest::newRow("A") << qint64(0) << "A";
        QTest::newRow("Z") << qint64(25) << "Z";
        QTest::newRow("AA") << qint64(26) << "AA";
        QTest::newRow("AB") << qint64(27) << "AB";
        QTest::newRow("AZ") << qint64(51) << "AZ";
        QTest::newRow("BA") << qint64(52) << "BA";
        QTest::newRow("ZZ") << qint64(701) << "ZZ";
        QTest::newRow("AAA") << qint64(702) << "AAA";
    }
    void columnNames()
    {
        QFETCH(qint64, column);
        QFETCH(QString, name);
        QCOMPARE(TableEditing::columnName(column), name);
    }

    // References are {row, column}, and names show the column letter before a row number counted
    // from 1. Corners in any order give the same name: rows 1–3 and columns 0–2 always read A2:C4.
    void rangeNamesPutTheTopLeftFirst()
    {
        QCOMPARE(TableEditing::rangeName(TableCellRange::single({1, 1})), QStringLiteral("Cell B2"));
        QCOMPARE(TableEditing::rangeName({{3, 2}, {1, 0}}), QStringLiteral("Cells A2:C4"));
        QCOMPARE(TableEditing::rangeName({{1, 0}, {3, 2}}), QStringLiteral("Cells A2:C4"));
        QCOMPARE(TableEditing::rangeName({{3, 0}, {1, 2}}), QStringLiteral("Cells A2:C4"));
    }

    void aRangeIsClampedIntoTheGrid()
    {
        QCOMPARE(TableEditing::clamped({{0, 3}, {2, 3}}, grid(3, 3)), (TableCellRange{{0, 2}, {2, 2}}));
        // grid(3, 2) has 3 columns and 2 rows. Each coordinate is pinned separately, {−1, 9} → {0,
        // 2} and {7, −4} → {1, 0}, and the corners keep their order.
        QCOMPARE(TableEditing::clamped({{-1, 9}, {7, -4}}, grid(3, 2)), (TableCellRange{{0, 2}, {1, 0}}));
    }

    // Tab and Shift-Tab visit every visible cell once, in reading order, each merged cell
    // at its top-left slot; Return goes down from below a merged cell's bottom edge.
    void theWalkMeetsEachMergedCellOnce_data()
    {
        QTest::addColumn<TableGrid>("g");
        QTest::addColumn<QList<TableCellRef>>("tabs");
        QTest::addColumn<QList<TableCellRef>>("returnsFromTop");
        // The 2 × 2 merge hides slots {0,1}, {1,0} and {1,1}. Return from {0,0} lands on row 2,
        // below the merge, and then stops at the last row.
        QTest::newRow("2 x 2 merge at the top left of 3 x 3")
            << grid(3, 3, {{0, 0, 2, 2}}) << QList<TableCellRef>{{0, 0}, {0, 2}, {1, 2}, {2, 0}, {2, 1}, {2, 2}}
            << QList<TableCellRef>{{0, 0}, {2, 0}};
        QTest::newRow("middle column merged over two rows")
            << grid(3, 3, {{0, 1, 2, 1}})
            << QList<TableCellRef>{{0, 0}, {0, 1}, {0, 2}, {1, 0}, {1, 2}, {2, 0}, {2, 1}, {2, 2}}
            << QList<TableCellRef>{{0, 0}, {1, 0}, {2, 0}};
    }
    void theWalkMeetsEachMergedCellOnce()
    {
        QFETCH(TableGrid, g);
        QFETCH(QList<TableCellRef>, tabs);
        QFETCH(QList<TableCellRef>, returnsFromTop);
        QCOMPARE(walk(g, {0, 0}, 0, 1), tabs);
        QList<TableCellRef> backwards = tabs;
        std::reverse(backwards.begin(), backwards.end());
        // Shift-Tab is checked by walking back from the last Tab cell and expecting the same list
        // reversed.
        QCOMPARE(walk(g, backwards.first(), 0, -1), backwards);
        QCOMPARE(walk(g, {0, 0}, 1, 0), returnsFromTop);
    }

    void returnFromAMergedCellLandsOnTheCellBelowIt()
    {
        const TableGrid g = grid(3, 3, {{0, 1, 2, 1}});
        QCOMPARE(TableEditing::nextCell(g, {0, 1}, 1, 0), std::optional<TableCellRef>(TableCellRef{2, 1}));
        // A covered slot stands for its cell.
        QCOMPARE(TableEditing::nextCell(g, {1, 1}, 0, 1), std::optional<TableCellRef>(TableCellRef{0, 2}));
        // Return from the bottom row, and any step from a slot outside the grid, gives no cell.
        QCOMPARE(TableEditing::nextCell(g, {2, 1}, 1, 0), std::nullopt);
        QCOMPARE(TableEditing::nextCell(g, {5, 5}, 0, 1), std::nullopt);
    }
};

// Needs no application object, since only plain data is tested.
QTEST_APPLESS_MAIN(TestTableEditing)
#include "TestTableEditing.moc"
