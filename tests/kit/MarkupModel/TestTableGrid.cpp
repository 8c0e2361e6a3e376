/*
 * Tests the table model in three layers. TableGrid holds column and row fractions, row-major cells
 * and an optional header-row count, and its normalization repairs fractions, fits the cell list to
 * the grid, clips spans and header rows. TableCoverage resolves merged cells into non-overlapping
 * anchors, so that each slot has one owner. TableLayout places a normalized grid in a page box
 * under a rotation, mapping between local table coordinates and page points and hit-testing cells.
 * The last test reads grids from JSON and checks the size limits that make reading fail with a
 * JsonError.
 */
#include "MarkupModel/CanonicalJson.h"
#include "MarkupModel/TableGrid.h"
#include "MarkupModel/TableLayout.h"
#include "Near.h"
#include "TestMetaTypes.h"

#include <QJsonArray>
#include <QTest>

#include <cmath>
#include <limits>

using Fractions = QList<double>;
using Cells = QList<TableCell>;
using Anchors = QList<TableCoverage::Anchor>;
using OptionalInt = std::optional<qint64>;
// Registered so TableGrid and an optional cell reference can be QTest data columns.
Q_DECLARE_METATYPE(TableGrid)
Q_DECLARE_METATYPE(std::optional<TableCellRef>)

namespace {

constexpr double third = 1.0 / 3;

// Text is set only when non-empty, so unnamed cells keep a null text and compare equal to default
// cells.
TableCell spanning(qint64 rows, qint64 columns, const QString& text = QString())
{
    TableCell cell;
    if (!text.isEmpty())
        cell.text = text;
    cell.rowSpan = rows;
    cell.columnSpan = columns;
    return cell;
}

// A grid of equal fractions with some cells set.
TableGrid gridWith(qint64 columns, qint64 rows, const QList<std::pair<qint64, TableCell>>& set = {})
{
    // No header rows; cells are indexed row-major, so slot (row, column) is row × columns +
    // column.
    TableGrid grid = TableGrid::uniform(columns, rows, std::nullopt);
    for (const auto& [index, cell] : set)
        grid.cells[index] = cell;
    return grid;
}

} // namespace

class TestTableGrid : public QObject
{
    Q_OBJECT

private slots:
    void fractions_data()
    {
        QTest::addColumn<Fractions>("stored");
        QTest::addColumn<Fractions>("expected");
        const double inf = std::numeric_limits<double>::infinity();
        // An empty list becomes a single full fraction.
        QTest::newRow("empty") << Fractions{} << Fractions{1.0};
        // Zeros are replaced by 0.0001 before dividing by the sum, so {0, 0, 2} sums to 2.0002.
        QTest::newRow("zeros") << Fractions{0, 0, 2} << Fractions{0.0001 / 2.0002, 0.0001 / 2.0002, 2 / 2.0002};
        // NaN and both infinities are also replaced by 0.0001, so the sum is 1.0003.
        QTest::newRow("not numbers") << Fractions{std::nan(""), inf, -inf, 1}
                                     << Fractions{0.0001 / 1.0003, 0.0001 / 1.0003, 0.0001 / 1.0003, 1 / 1.0003};
        QTest::newRow("already fractions") << Fractions{0.25, 0.75} << Fractions{0.25, 0.75};
        // Plain widths are scaled by their sum: 10 / 40 = 0.25 and 30 / 40 = 0.75.
        QTest::newRow("widths") << Fractions{10, 30} << Fractions{0.25, 0.75};
    }
    void fractions()
    {
        QFETCH(Fractions, stored);
        QFETCH(Fractions, expected);
        const Fractions repaired = TableGrid::normalizedFractions(stored);
        QCOMPARE(repaired.size(), expected.size());
        for (qsizetype i = 0; i < repaired.size(); ++i)
            QVERIFY2(near(repaired[i], expected[i]), qPrintable(QString::number(repaired[i])));
    }

    void cellCountFollowsTheGrid_data()
    {
        QTest::addColumn<qsizetype>("stored");
        QTest::newRow("surplus") << qsizetype(7);
        QTest::newRow("too few") << qsizetype(1);
    }
    void cellCountFollowsTheGrid()
    {
        QFETCH(qsizetype, stored);
        // A 2 × 2 grid needs exactly 4 cells. Surplus cells are cut from the end, and missing ones
        // are added with null text.
        TableGrid grid{{0.5, 0.5}, {0.5, 0.5}, {}, std::nullopt};
        for (qsizetype i = 0; i < stored; ++i)
            grid.cells.append(spanning(1, 1, QString::number(i)));
        const TableGrid normalized = grid.normalized();
        QCOMPARE(normalized.cells.size(), 4);
        for (qsizetype i = 0; i < 4; ++i) {
            const std::optional<QString> text = i < stored ? std::optional(QString::number(i)) : std::nullopt;
            QCOMPARE(normalized.cells[i].text, text);
        }
    }

    void spansAreCutAtTheEdge_data()
    {
        QTest::addColumn<OptionalInt>("span");
        QTest::addColumn<OptionalInt>("expected");
        // Slot 10 of a 4 × 4 grid is row 2, column 2, leaving two slots to the edge, so a span of
        // 5 is cut to 2.
        QTest::newRow("past the edge") << OptionalInt(5) << OptionalInt(2);
        QTest::newRow("fits") << OptionalInt(2) << OptionalInt(2);
        // Spans of 1 or less are stored as absent, the same as a missing span.
        QTest::newRow("one") << OptionalInt(1) << OptionalInt();
        QTest::newRow("zero") << OptionalInt(0) << OptionalInt();
        QTest::newRow("negative") << OptionalInt(-3) << OptionalInt();
        QTest::newRow("absent") << OptionalInt() << OptionalInt();
    }
    void spansAreCutAtTheEdge()
    {
        QFETCH(OptionalInt, span);
        QFETCH(OptionalInt, expected);
        TableCell cell;
        cell.columnSpan = span;
        cell.rowSpan = span;
        // Column 2 of 4 columns, row 2 of 4 rows: two slots to the edge either way.
        const TableGrid grid = gridWith(4, 4, {{10, cell}}).normalized();
        QCOMPARE(grid.cells[10].columnSpan, expected);
        QCOMPARE(grid.cells[10].rowSpan, expected);
    }

    void headerRows_data()
    {
        QTest::addColumn<OptionalInt>("stored");
        QTest::addColumn<OptionalInt>("normalized");
        QTest::addColumn<qint64>("resolved");
        QTest::newRow("absent") << OptionalInt() << OptionalInt() << qint64(0);
        // Zero or negative counts become absent and resolve to 0. A count above the 3 rows is cut
        // to 3.
        QTest::newRow("zero") << OptionalInt(0) << OptionalInt() << qint64(0);
        QTest::newRow("negative") << OptionalInt(-1) << OptionalInt() << qint64(0);
        QTest::newRow("one") << OptionalInt(1) << OptionalInt(1) << qint64(1);
        QTest::newRow("more than the rows") << OptionalInt(7) << OptionalInt(3) << qint64(3);
    }
    void headerRows()
    {
        QFETCH(OptionalInt, stored);
        QFETCH(OptionalInt, normalized);
        QFETCH(qint64, resolved);
        TableGrid grid = gridWith(3, 3);
        grid.headerRows = stored;
        QCOMPARE(grid.normalized().headerRows, normalized);
        QCOMPARE(grid.resolvedHeaderRows(), resolved);
    }

    void normalizingKeepsTexts()
    {
        // The 0 column fraction is repaired, and the empty row list becomes one row. The grid then
        // has 2 columns and 1 row, so both spans of 9 are clipped and the 4 header rows become 1.
        TableGrid grid{{0, 1}, {}, {TableCell{QStringLiteral("a"), MarkupTextAlignment::right, true, 9, 9}}, 4};
        const TableGrid once = grid.normalized();
        // Normalizing an already normalized grid changes no cell.
        QCOMPARE(once.normalized().cells, once.cells);
        QCOMPARE(once.cells[0].text, std::optional<QString>(QStringLiteral("a")));
        QCOMPARE(once.cells[0].alignment, std::optional(MarkupTextAlignment::right));
        QCOMPARE(once.cells[0].columnSpan, OptionalInt(2));
        QCOMPARE(once.cells[0].rowSpan, OptionalInt());
        QCOMPARE(once.headerRows, OptionalInt(1));
    }

    void coverage_data()
    {
        QTest::addColumn<TableGrid>("grid");
        QTest::addColumn<Anchors>("anchors");
        using A = TableCoverage::Anchor;
        QTest::newRow("no merges") << gridWith(2, 2)
                                   << Anchors{A{0, 0, 1, 1, 0}, A{0, 1, 1, 1, 1}, A{1, 0, 1, 1, 2}, A{1, 1, 1, 1, 3}};
        // Cell 0's 2 × 2 block covers slots 0, 1, 3 and 4, so cell 4's own span is ignored, and
        // slot 7 stays a separate anchor.
        QTest::newRow("2 × 2 block hides a later merge")
            << gridWith(3, 3, {{0, spanning(2, 2)}, {4, spanning(2, 1, QStringLiteral("hidden"))}})
            << Anchors{A{0, 0, 2, 2, 0}, A{0, 2, 1, 1, 2}, A{1, 2, 1, 1, 5},
                       A{2, 0, 1, 1, 6}, A{2, 1, 1, 1, 7}, A{2, 2, 1, 1, 8}};
        // Cell 2 takes column 2 in every row first, so cell 3's three-column span in row 1 shrinks
        // to 2.
        QTest::newRow("a column span gives way") << gridWith(3, 3, {{2, spanning(3, 1)}, {3, spanning(1, 3)}})
                                                 << Anchors{A{0, 0, 1, 1, 0}, A{0, 1, 1, 1, 1}, A{0, 2, 3, 1, 2},
                                                            A{1, 0, 1, 2, 3}, A{2, 0, 1, 1, 6}, A{2, 1, 1, 1, 7}};
        // Column 1 is taken in every row by cell 1, so cell 3's 2 × 2 block collides. The expected
        // anchors show it cut to 1 × 1 and slot 6 left on its own, not kept as two rows by one
        // column.
        QTest::newRow("a square block gives up a row first")
            << gridWith(3, 3, {{1, spanning(3, 1)}, {3, spanning(2, 2)}})
            << Anchors{A{0, 0, 1, 1, 0}, A{0, 1, 3, 1, 1}, A{0, 2, 1, 1, 2}, A{1, 0, 1, 1, 3},
                       A{1, 2, 1, 1, 5}, A{2, 0, 1, 1, 6}, A{2, 2, 1, 1, 8}};
    }
    void coverage()
    {
        QFETCH(TableGrid, grid);
        QFETCH(Anchors, anchors);
        const TableCoverage coverage = grid.normalized().coverage();
        QCOMPARE(coverage.anchors, anchors);
        // Every slot is covered by exactly one anchor.
        for (qint64 slot = 0; slot < coverage.anchorIndex.size(); ++slot) {
            const qint64 r = slot / coverage.columnCount;
            const qint64 c = slot % coverage.columnCount;
            int covering = 0;
            for (const auto& anchor : anchors)
                covering += anchor.covers(r, c) ? 1 : 0;
            QCOMPARE(covering, 1);
        }
    }

    void anchorLookups()
    {
        const TableCoverage coverage = gridWith(3, 3, {{0, spanning(2, 2)}}).normalized().coverage();
        // A slot inside a merged block looks up the block's top-left anchor.
        QCOMPARE(coverage.anchor(1, 1)->ref(), (TableCellRef{0, 0}));
        QVERIFY(coverage.anchor(1, 1)->isMerged());
        QCOMPARE(coverage.anchorRef(1, 2), (TableCellRef{1, 2}));
        // A position outside the grid maps to itself as a reference, while anchor() gives nothing
        // there.
        QCOMPARE(coverage.anchorRef(5, 7), (TableCellRef{5, 7}));
        QVERIFY(!coverage.anchor(3, 0));
        QVERIFY(coverage.sameBlock(0, 0, 1, 1));
        QVERIFY(!coverage.sameBlock(0, 0, 0, 2));
        // Two slots are in one block only when both lie inside the grid and share an anchor.
        QVERIFY(!coverage.sameBlock(0, 0, -1, 0));
    }

    void cellReadsAnySlot()
    {
        TableGrid grid = gridWith(3, 2);
        grid.cells[3].text = QStringLiteral("row 1");
        // No column check is made, so (0, 3) in a 3-column grid reads index 0 × 3 + 3 = 3, the
        // first cell of row 1.
        QCOMPARE(grid.cell(0, 3).text, grid.cells[3].text); // past the last column: the next row
        // Rows out of range, including negative ones, read a default cell.
        QCOMPARE(grid.cell(2, 0), TableCell{});
        QCOMPARE(grid.cell(-1, 0), TableCell{});
        QVERIFY(grid.contains({1, 2}));
        QVERIFY(!grid.contains({2, 0}));
        QVERIFY(!grid.contains({0, -1}));
    }

    void uniform()
    {
        // Zero columns give one full column, so the cell count is 1 × 2 = 2. The header count of 5
        // is stored without clipping to the rows.
        const TableGrid grid = TableGrid::uniform(0, 2, 5);
        QCOMPARE(grid.columns, Fractions{1.0});
        QCOMPARE(grid.rows, (Fractions{0.5, 0.5}));
        QCOMPARE(grid.cells.size(), 2);
        QCOMPARE(grid.headerRows, OptionalInt(5));
        QCOMPARE(TableGrid::uniform(3, 3, 1).columns, (Fractions{third, third, third}));
    }

    // --- Layout ---

    void displayOrientation_data()
    {
        QTest::addColumn<int>("rotation");
        QTest::addColumn<int>("normalized");
        QTest::addColumn<double>("width");
        QTest::addColumn<PagePoint>("topLeft");
        // Box (10, 20, 100 × 40).
        QTest::newRow("0") << 0 << 0 << 100.0 << PagePoint{10, 60};
        QTest::newRow("90") << 90 << 90 << 40.0 << PagePoint{10, 20};
        QTest::newRow("180") << 180 << 180 << 100.0 << PagePoint{110, 20};
        QTest::newRow("270") << 270 << 270 << 40.0 << PagePoint{110, 60};
        // Rotations are reduced to 0–359, so −90 becomes 270 and 450 becomes 90.
        QTest::newRow("-90") << -90 << 270 << 40.0 << PagePoint{110, 60};
        QTest::newRow("450") << 450 << 90 << 40.0 << PagePoint{10, 20};
    }
    void displayOrientation()
    {
        QFETCH(int, rotation);
        QFETCH(int, normalized);
        QFETCH(double, width);
        QFETCH(PagePoint, topLeft);
        const TableLayout layout = TableLayout::make({10, 20, 100, 40}, gridWith(4, 2), rotation);
        QCOMPARE(layout.rotation, normalized);
        QCOMPARE(layout.displaySize.width(), width);
        // The box sides are 100 and 40, so the displayed width and height always sum to 140,
        // swapping at 90 and 270.
        QCOMPARE(layout.displaySize.height(), 140 - width);
        QCOMPARE(layout.center, (PagePoint{60, 40}));
        const PagePoint corner = layout.pagePoint(0, 0);
        QVERIFY(near(corner.x, topLeft.x) && near(corner.y, topLeft.y));
        // local() inverts pagePoint() for both the origin corner and the far corner.
        const TableLayout::Local back = layout.local(corner);
        QVERIFY(near(back.u, 0) && near(back.v, 0));
        const TableLayout::Local far = layout.local(layout.pagePoint(width, 140 - width));
        QVERIFY(near(far.u, width) && near(far.v, 140 - width));
        // The columns run along the displayed width.
        QCOMPARE(layout.columnEdges.last(), width);
        // The 4 columns share the displayed width equally.
        QVERIFY(near(layout.columnWidth(1), width / 4));
    }

    void edgesEndExactly()
    {
        // The last edges must equal 10 exactly, even though three thirds of 10 may not add up to
        // 10 in floating point.
        const TableLayout layout = TableLayout::make({0, 0, 10, 10}, gridWith(3, 3), 0);
        QCOMPARE(layout.columnEdges.size(), 4);
        QCOMPARE(layout.columnEdges.first(), 0.0);
        QCOMPARE(layout.columnEdges.last(), 10.0);
        QCOMPARE(layout.rowEdges.last(), 10.0);
        QCOMPARE(layout.columnCount(), 3);
        // Columns outside 0–2 have width 0.
        QCOMPARE(layout.columnWidth(-1), 0.0);
        QCOMPARE(layout.columnWidth(3), 0.0);
    }

    void blocks()
    {
        // 3 columns of 30, 2 rows of 20, box at (0, 0).
        const TableLayout layout = TableLayout::make({0, 0, 90, 40}, gridWith(3, 2), 0);
        QCOMPARE(layout.localRect(0, 1), QRectF(30, 0, 30, 20));
        // Spans of 0 count as 1, and spans of 5 from (1, 1) are clipped to the remaining 2 columns
        // and 1 row, giving 60 × 20.
        QCOMPARE(layout.localRect(0, 1, 0, 0), QRectF(30, 0, 30, 20));
        QCOMPARE(layout.localRect(1, 1, 5, 5), QRectF(30, 20, 60, 20));
        // Out-of-range cells give a null local rect.
        QCOMPARE(layout.localRect(0, -1), QRectF());
        QCOMPARE(layout.localRect(0, 3), QRectF());
        // drawRect is offset by −45, half the 90-unit width. For an out-of-range column it gives a
        // zero-size rect at (−45, 20) instead of a null one.
        QCOMPARE(layout.drawRect(0, 0), QRectF(-45, 0, 30, 20));
        QCOMPARE(layout.drawRect(0, 3), QRectF(-45, 20, 0, 0));
        // The box is 40 high, so local row 0 (y 0–20) lands at page y 20–40.
        QCOMPARE(layout.pageRect(0, 0), (PageRect{0, 20, 30, 20}));
        // At 90 the 40 × 90 box displays as 90 wide and 40 tall, so cell (0, 0) is 30 × 20 locally
        // and 20 wide by 30 tall on the page.
        const TableLayout turned = TableLayout::make({0, 0, 40, 90}, gridWith(3, 2), 90);
        const PageRect page = turned.pageRect(0, 0);
        QVERIFY(near(page.x, 0) && near(page.y, 0) && near(page.width, 20) && near(page.height, 30));
    }

    void hitTesting_data()
    {
        QTest::addColumn<PagePoint>("point");
        QTest::addColumn<std::optional<TableCellRef>>("expected");
        using Ref = std::optional<TableCellRef>;
        // 3 columns of 30, 2 rows of 20, box at (0, 0): row 0 is at the top (y 20…40).
        QTest::newRow("top left") << PagePoint{1, 39} << Ref(TableCellRef{0, 0});
        QTest::newRow("bottom right") << PagePoint{89, 1} << Ref(TableCellRef{1, 2});
        // Points on an edge go to the cell past it or, at the outer edge, to the last cell. Moving
        // 0.001 beyond the box gives no cell.
        QTest::newRow("on the right edge") << PagePoint{90, 30} << Ref(TableCellRef{0, 2});
        QTest::newRow("on an inner edge") << PagePoint{30, 30} << Ref(TableCellRef{0, 1});
        QTest::newRow("on the bottom edge") << PagePoint{10, 0} << Ref(TableCellRef{1, 0});
        QTest::newRow("just outside") << PagePoint{90.001, 30} << Ref();
        QTest::newRow("below") << PagePoint{10, -0.001} << Ref();
    }
    void hitTesting()
    {
        QFETCH(PagePoint, point);
        QFETCH(std::optional<TableCellRef>, expected);
        QCOMPARE(TableLayout::make({0, 0, 90, 40}, gridWith(3, 2), 0).cell(point), expected);
    }

    // --- Reading a grid from a file ---

    void sizeIsCappedAtRead_data()
    {
        QTest::addColumn<int>("columns");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("cells");
        QTest::addColumn<bool>("reads");
        // At most 100 columns, 100 rows and 10000 cells are accepted; one more column, or one more
        // cell even in a 1 × 1 grid, is refused.
        QTest::newRow("at the cap") << 100 << 100 << 10000 << true;
        QTest::newRow("one column too many") << 101 << 100 << 0 << false;
        QTest::newRow("huge grid, no cells") << 100000 << 100000 << 0 << false;
        QTest::newRow("too many cells") << 1 << 1 << 10001 << false;
        // An empty column list counts as one column, so 1 × 10000 slots pass the cap. The cell
        // list is kept at its stored length of 0.
        QTest::newRow("empty lists read as one slot") << 0 << 10000 << 0 << true;
    }
    void sizeIsCappedAtRead()
    {
        QFETCH(int, columns);
        QFETCH(int, rows);
        QFETCH(int, cells);
        QFETCH(bool, reads);
        QJsonObject object;
        // QVariantList(n, 1.0) builds n entries of 1.0, so only the list lengths vary between
        // rows.
        object.insert(QStringLiteral("columns"), QJsonArray::fromVariantList(QVariantList(columns, 1.0)));
        object.insert(QStringLiteral("rows"), QJsonArray::fromVariantList(QVariantList(rows, 1.0)));
        QJsonArray cellArray;
        for (int i = 0; i < cells; ++i)
            cellArray.append(QJsonObject());
        object.insert(QStringLiteral("cells"), cellArray);
        try {
            // A refused grid throws JsonError of kind InvalidValue, with the path given here as
            // the second argument.
            const TableGrid grid = TableGrid::fromJson(object, QStringLiteral("table"));
            QVERIFY(reads);
            QCOMPARE(grid.cells.size(), cells);
        } catch (const JsonError& error) {
            QVERIFY2(!reads, qPrintable(error.message()));
            QCOMPARE(error.kind(), JsonError::Kind::InvalidValue);
            QCOMPARE(error.path(), QStringLiteral("table"));
        }
    }
};

QTEST_GUILESS_MAIN(TestTableGrid)
#include "TestTableGrid.moc"
