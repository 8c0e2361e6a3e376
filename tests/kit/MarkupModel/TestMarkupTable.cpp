/*
 * Tests table markups, whose grid stores column and row sizes as fractions of the markup's box and
 * keeps one cell per slot, row-major, with spans on the anchor cell. The helpers build tables from
 * absolute sizes, label cells and read texts back. The tests check lookup, cell styles, inserting
 * and removing columns and rows, sharing out the size, moving edges, merging and splitting, header
 * rows, and the cell-count limit. Every edit returns a new Markup, and the sizes it reports depend
 * on the page rotation passed in.
 */
#include "MarkupModel/Markup.h"
#include "TestMetaTypes.h"

#include <QJsonObject>
#include <QTest>

#include <cmath>

using Sizes = QList<double>;
using OptionalInt = std::optional<qint64>;
using Texts = QList<std::optional<QString>>;

namespace {

// A table whose columns and rows have these sizes (page rotation 0), in a box whose
// minimum corner is at (x, y).
Markup tableMarkup(const Sizes& widths, const Sizes& heights, double x = 0, double y = 0)
{
    // The sizes are summed into the box size, and each is stored as a fraction of that total. For
    // example widths {20, 30, 40} give w = 90 and fractions 2/9, 1/3, 4/9, so tableColumnWidths(0)
    // gives the widths back.
    double w = 0;
    double h = 0;
    for (double width : widths)
        w += width;
    for (double height : heights)
        h += height;
    // A uniform grid supplies one default cell per slot; its fractions are overwritten just below.
    TableGrid grid = TableGrid::uniform(widths.size(), heights.size(), std::nullopt);
    for (qsizetype i = 0; i < widths.size(); ++i)
        grid.columns[i] = widths[i] / w;
    for (qsizetype i = 0; i < heights.size(); ++i)
        grid.rows[i] = heights[i] / h;
    Markup markup;
    markup.kind = MarkupKind::table;
    markup.points = {{x, y}, {x + w, y + h}};
    markup.table = grid;
    return markup;
}

// A 3 × 3 table whose nine cells hold "r,c".
Markup labelledTable()
{
    // Nine cells of 30 × 20 in a 90 × 60 box, each stored at index r * 3 + c.
    Markup markup = tableMarkup({30, 30, 30}, {20, 20, 20});
    for (qint64 r = 0; r < 3; ++r) {
        for (qint64 c = 0; c < 3; ++c)
            markup.table->cells[r * 3 + c].text = QStringLiteral("%1,%2").arg(r).arg(c);
    }
    return markup;
}

Markup withCell(Markup markup, qint64 row, qint64 column, std::optional<qint64> rowSpan,
                std::optional<qint64> columnSpan, std::optional<QString> text = std::nullopt)
{
    // The index is row-major, so row and column must be inside the grid and the table must be
    // present. The spans are always set, and absent ones clear any merge, but the text is replaced
    // only when given.
    TableCell& cell = markup.table->cells[row * markup.table->columnCount() + column];
    cell.rowSpan = rowSpan;
    cell.columnSpan = columnSpan;
    if (text)
        cell.text = text;
    return markup;
}

bool nearList(const Sizes& actual, const Sizes& expected)
{
    if (actual.size() != expected.size())
        return false;
    for (qsizetype i = 0; i < actual.size(); ++i) {
        // Sizes pass through fractions and back, so exact equality would fail on rounding; 1e-9
        // allows for that.
        if (std::abs(actual[i] - expected[i]) > 1e-9)
            return false;
    }
    return true;
}

bool nearRect(const PageRect& a, const PageRect& b)
{
    return std::abs(a.x - b.x) < 1e-9 && std::abs(a.y - b.y) < 1e-9 && std::abs(a.width - b.width) < 1e-9 &&
           std::abs(a.height - b.height) < 1e-9;
}

// Joins sizes with commas for QVERIFY2 failure messages.
QString describe(const Sizes& sizes)
{
    QStringList parts;
    for (double size : sizes)
        parts.append(QString::number(size));
    return parts.join(QStringLiteral(", "));
}

// The texts of the visible cells, row-major, as the renderer would show them.
QStringList visibleTexts(const Markup& markup)
{
    // coverage() lists only anchor slots, so cells hidden under a merge are skipped, and an absent
    // text reads as "".
    const TableGrid grid = markup.tableGrid();
    QStringList texts;
    for (const auto& anchor : grid.coverage().anchors)
        texts.append(grid.cells[anchor.index].text.value_or(QString()));
    return texts;
}

// Unlike visibleTexts, this returns every stored cell, hidden ones included, so merge and split
// tests can show that no text is lost.
Texts storedTexts(const Markup& markup)
{
    Texts texts;
    for (const TableCell& cell : markup.tableGrid().cells)
        texts.append(cell.text);
    return texts;
}

} // namespace

class TestMarkupTable : public QObject
{
    Q_OBJECT

private slots:
    // --- Queries ---

    void missingGridReadsAsTheDefault()
    {
        // A table with no stored grid reads as 3 × 3 with one header row and equal fractions. With
        // rotation 90 the row heights come from the 90-wide side of the box, giving 30 each.
        Markup markup;
        markup.kind = MarkupKind::table;
        markup.points = {{0, 0}, {90, 30}};
        const TableGrid grid = markup.tableGrid();
        QCOMPARE(grid.columnCount(), 3);
        QCOMPARE(grid.rowCount(), 3);
        QCOMPARE(grid.headerRows, OptionalInt(1));
        QCOMPARE(grid.columns[0], 1.0 / 3);
        QCOMPARE(grid.cells, QList<TableCell>(9));
        QVERIFY(nearList(markup.tableColumnWidths(0), {30, 30, 30}));
        QVERIFY(nearList(markup.tableRowHeights(90), {30, 30, 30}));
    }

    void cellUnderAPointIsTheAnchor()
    {
        // The 2 × 2 merge at (0, 0) covers x 0..60 and y 0..40. (45, 30) falls in slot (1, 1) but
        // returns the anchor (0, 0); (75, 30) is row 1, column 2; x 95 is past the 90-wide box.
        const Markup markup = withCell(labelledTable(), 0, 0, 2, 2);
        QCOMPARE(markup.tableCell({45, 30}, 0), std::optional(TableCellRef{0, 0}));
        QCOMPARE(markup.tableCell({75, 30}, 0), std::optional(TableCellRef{1, 2}));
        QCOMPARE(markup.tableCell({95, 30}, 0), std::optional<TableCellRef>());
        // The slot's own text, also when it is hidden.
        QCOMPARE(markup.tableCellText({1, 1}), std::optional<QString>(QStringLiteral("1,1")));
        Markup notATable = markup;
        notATable.kind = MarkupKind::rectangle;
        QCOMPARE(notATable.tableCell({45, 30}, 0), std::optional<TableCellRef>());
    }

    void cellStyle()
    {
        // Cells 1, 4 and 5 are slots (0, 1), (1, 1) and (1, 2). A cell's own bold or alignment
        // wins, header rows are bold by default, and other cells fall back to the markup style.
        Markup markup = labelledTable();
        markup.table->headerRows = 1;
        markup.style.textBold = false;
        markup.style.textAlignment = MarkupTextAlignment::left;
        markup.table->cells[1].bold = false;
        markup.table->cells[4].alignment = MarkupTextAlignment::right;
        markup.table->cells[5].bold = true;
        QCOMPARE(markup.tableCellStyle(0, 0).textBold, std::optional(true));  // header row
        QCOMPARE(markup.tableCellStyle(0, 1).textBold, std::optional(false)); // its cell says not
        QCOMPARE(markup.tableCellStyle(1, 0).textBold, std::optional(false)); // the style's
        QCOMPARE(markup.tableCellStyle(1, 2).textBold, std::optional(true));
        QCOMPARE(markup.tableCellStyle(1, 1).textAlignment, std::optional(MarkupTextAlignment::right));
        QCOMPARE(markup.tableCellStyle(1, 0).textAlignment, std::optional(MarkupTextAlignment::left));
        QCOMPARE(markup.tableCellStyle(1, 1).color, markup.style.color);
        markup.style.textBold.reset();
        // Once the style's bold is cleared, a body cell with no bold of its own gets no value
        // rather than false.
        QCOMPARE(markup.tableCellStyle(1, 0).textBold, std::optional<bool>());
    }

    // --- Inserting and removing ---

    void insertingAColumn_data()
    {
        QTest::addColumn<qint64>("at");
        QTest::addColumn<Sizes>("widths");
        // The insert position is clamped into the grid. The new column copies the width of the
        // column it lands beside, and the box grows by that width: 90 + 40 gives 130 when
        // appending.
        QTest::newRow("past the end appends the last width") << qint64(5) << Sizes{20, 30, 40, 40};
        QTest::newRow("before the front takes the first width") << qint64(-2) << Sizes{20, 20, 30, 40};
        QTest::newRow("inside takes the width of the column it pushes") << qint64(1) << Sizes{20, 30, 30, 40};
    }
    void insertingAColumn()
    {
        QFETCH(qint64, at);
        QFETCH(Sizes, widths);
        const Markup inserted = tableMarkup({20, 30, 40}, {20, 20}).insertingTableColumn(at, 0);
        QVERIFY2(nearList(inserted.tableColumnWidths(0), widths), qPrintable(describe(inserted.tableColumnWidths(0))));
        QVERIFY(nearList(inserted.tableRowHeights(0), {20, 20}));
        double total = 0;
        for (double width : widths)
            total += width;
        QVERIFY(nearRect(inserted.textBox(), {0, 0, total, 40}));
    }

    void insertingAColumnBesideAMergedCell_data()
    {
        QTest::addColumn<qint64>("at");
        QTest::addColumn<qint64>("anchorColumn");
        QTest::addColumn<qint64>("span");
        // The merged cell "M" spans columns 0..2. Inserting at 1 falls inside it and widens it to
        // 4; inserting at 0 shifts it to column 1 with span 3; inserting at 3, just past it,
        // leaves it alone.
        QTest::newRow("inside the block widens it") << qint64(1) << qint64(0) << qint64(4);
        QTest::newRow("before the block moves it") << qint64(0) << qint64(1) << qint64(3);
        QTest::newRow("just after the block") << qint64(3) << qint64(0) << qint64(3);
    }
    void insertingAColumnBesideAMergedCell()
    {
        QFETCH(qint64, at);
        QFETCH(qint64, anchorColumn);
        QFETCH(qint64, span);
        const Markup markup = withCell(tableMarkup({20, 20, 20}, {20, 20}), 0, 0, std::nullopt, 3, QStringLiteral("M"));
        const TableGrid grid = markup.insertingTableColumn(at, 0).tableGrid();
        QCOMPARE(grid.cell(0, anchorColumn).text, std::optional<QString>(QStringLiteral("M")));
        QCOMPARE(grid.cell(0, anchorColumn).resolvedColumnSpan(), span);
    }

    void insertingARowAndTheHeader_data()
    {
        QTest::addColumn<OptionalInt>("headerRows");
        QTest::addColumn<qint64>("at");
        QTest::addColumn<OptionalInt>("expected");
        // A row inserted above or within the header rows adds to the header count, one inserted
        // below leaves the count unchanged, and an absent count stays absent.
        QTest::newRow("above the header") << OptionalInt(1) << qint64(0) << OptionalInt(2);
        QTest::newRow("below the header") << OptionalInt(1) << qint64(1) << OptionalInt(1);
        QTest::newRow("no header") << OptionalInt() << qint64(0) << OptionalInt();
    }
    void insertingARowAndTheHeader()
    {
        QFETCH(OptionalInt, headerRows);
        QFETCH(qint64, at);
        QFETCH(OptionalInt, expected);
        Markup markup = tableMarkup({20, 20}, {20, 30, 40});
        markup.table->headerRows = headerRows;
        const Markup inserted = markup.insertingTableRow(at, 0);
        QCOMPARE(inserted.tableGrid().headerRows, expected);
        QCOMPARE(inserted.tableGrid().rowCount(), 4);
    }

    void insertingARowWidensAMergeAcrossIt()
    {
        // The merge at (0, 1) covers rows 0..2, so a row inserted at 2 lands inside it and the row
        // span becomes 4. The new slot in column 0 gets a default, empty cell.
        const Markup markup = withCell(tableMarkup({20, 20}, {20, 20, 20}), 0, 1, 3, std::nullopt, QStringLiteral("M"));
        const TableGrid grid = markup.insertingTableRow(2, 0).tableGrid();
        QCOMPARE(grid.cell(0, 1).resolvedRowSpan(), 4);
        QCOMPARE(grid.cell(2, 0), TableCell{});
    }

    void resizingKeepsTheDisplayedTopLeftCorner_data()
    {
        QTest::addColumn<int>("rotation");
        QTest::addColumn<PageRect>("box");
        QTest::addColumn<PageRect>("expected");
        // Three columns of 30 as displayed, two rows of 20; one more column of 30.
        QTest::newRow("0: top left stays") << 0 << PageRect{10, 10, 90, 40} << PageRect{10, 10, 120, 40};
        QTest::newRow("90: minimum corner stays, grows in y")
            << 90 << PageRect{10, 10, 40, 90} << PageRect{10, 10, 40, 120};
        QTest::newRow("180: grows leftwards") << 180 << PageRect{10, 10, 90, 40} << PageRect{-20, 10, 120, 40};
        QTest::newRow("270: grows downwards") << 270 << PageRect{10, 10, 40, 90} << PageRect{10, -20, 40, 120};
        QTest::newRow("-90 as 270") << -90 << PageRect{10, 10, 40, 90} << PageRect{10, -20, 40, 120};
    }
    // For 90 and 270 the stored box is 40 wide and 90 tall, because the displayed columns run
    // along y. At 180 and 270 the displayed top-left is the maximum corner, so the box grows
    // toward smaller x or y: 10 - 30 = -20. -90 is handled as 270.
    void resizingKeepsTheDisplayedTopLeftCorner()
    {
        QFETCH(int, rotation);
        QFETCH(PageRect, box);
        QFETCH(PageRect, expected);
        Markup markup;
        markup.kind = MarkupKind::table;
        markup.points = {{box.x, box.y}, {box.x + box.width, box.y + box.height}};
        markup.table = TableGrid::uniform(3, 2, std::nullopt);
        const Markup inserted = markup.insertingTableColumn(3, rotation);
        QVERIFY2(nearRect(inserted.textBox(), expected), qPrintable(QStringLiteral("%1 %2 %3 %4")
                                                                        .arg(inserted.textBox().x)
                                                                        .arg(inserted.textBox().y)
                                                                        .arg(inserted.textBox().width)
                                                                        .arg(inserted.textBox().height)));
        QVERIFY(nearList(inserted.tableColumnWidths(rotation), {30, 30, 30, 30}));
    }

    void narrowColumnsGrowToTheMinimum()
    {
        // Columns of 10 are below the 14 minimum these tests show, so after the insert all four
        // become 14 and the box widens to 56.
        const Markup inserted = tableMarkup({10, 10, 10}, {20}).insertingTableColumn(1, 0);
        QVERIFY(nearList(inserted.tableColumnWidths(0), {14, 14, 14, 14}));
        QVERIFY(nearRect(inserted.textBox(), {0, 0, 56, 20}));
    }

    void theLastColumnOrRowStays()
    {
        // A table with one column and one row cannot lose either, and the remove calls return it
        // unchanged.
        const Markup single = tableMarkup({30}, {20});
        QVERIFY(!single.canRemoveTableColumn());
        QVERIFY(!single.canRemoveTableRow());
        QCOMPARE(single.removingTableColumn(0, 0), single);
        QCOMPARE(single.removingTableRow(0, 0), single);
        QVERIFY(labelledTable().canRemoveTableColumn());
    }

    void removingAColumn()
    {
        Markup markup = labelledTable();
        markup = withCell(markup, 0, 1, std::nullopt, 2); // "0,1" over (0, 1) and (0, 2)
        markup = withCell(markup, 1, 0, std::nullopt, 3); // "1,0" over the whole row
        // Removes column 1 from a table where row 0 merges columns 1..2 and row 1 merges all three
        // columns.
        const Markup removed = markup.removingTableColumn(1, 0);
        const TableGrid grid = removed.tableGrid();
        QCOMPARE(grid.columnCount(), 2);
        // The merged cell moves into the slot it covered; the hidden text there is gone.
        QCOMPARE(grid.cell(0, 1).text, std::optional<QString>(QStringLiteral("0,1")));
        QCOMPARE(grid.cell(0, 1).columnSpan, OptionalInt());
        // A merge across the removed column shrinks.
        QCOMPARE(grid.cell(1, 0).columnSpan, OptionalInt(2));
        // An unmerged cell goes with its column.
        QCOMPARE(grid.cell(2, 1).text, std::optional<QString>(QStringLiteral("2,2")));
        QVERIFY(nearRect(removed.textBox(), {0, 0, 60, 60}));
    }

    void removingARow_data()
    {
        QTest::addColumn<OptionalInt>("headerRows");
        QTest::addColumn<qint64>("at");
        QTest::addColumn<OptionalInt>("expected");
        QTest::addColumn<QString>("lastRowText");
        // Rows 10, 20, 30, 40 hold "r,0". Removing the only header row makes headerRows absent,
        // removing a row inside the header lowers it by one, and index 99 is clamped to the last
        // row.
        QTest::newRow("the only header row") << OptionalInt(1) << qint64(0) << OptionalInt() << QStringLiteral("3,0");
        QTest::newRow("below the header") << OptionalInt(2) << qint64(3) << OptionalInt(2) << QStringLiteral("2,0");
        QTest::newRow("past the end removes the last")
            << OptionalInt(2) << qint64(99) << OptionalInt(2) << QStringLiteral("2,0");
        QTest::newRow("inside the header") << OptionalInt(3) << qint64(1) << OptionalInt(2) << QStringLiteral("3,0");
    }
    void removingARow()
    {
        QFETCH(OptionalInt, headerRows);
        QFETCH(qint64, at);
        QFETCH(OptionalInt, expected);
        QFETCH(QString, lastRowText);
        Markup markup = tableMarkup({20}, {10, 20, 30, 40});
        for (qint64 r = 0; r < 4; ++r)
            markup.table->cells[r].text = QStringLiteral("%1,0").arg(r);
        markup.table->headerRows = headerRows;
        const Markup removed = markup.removingTableRow(at, 0);
        QCOMPARE(removed.tableGrid().rowCount(), 3);
        QCOMPARE(removed.tableGrid().headerRows, expected);
        QCOMPARE(removed.tableGrid().cell(2, 0).text, std::optional(lastRowText));
    }

    void removingARowCarriesAMergeDown()
    {
        // Row 0 anchors a two-row merge in column 0 and a three-row merge in column 2. Removing
        // row 0 moves each anchor, with its text, into the next slot down: column 0 drops to span
        // 1, stored as absent, and column 2 to span 2. Column 1 just shifts up.
        Markup markup = withCell(labelledTable(), 0, 0, 2, std::nullopt);
        markup = withCell(markup, 0, 2, 3, std::nullopt);
        const TableGrid grid = markup.removingTableRow(0, 0).tableGrid();
        QCOMPARE(grid.cell(0, 0).text, std::optional<QString>(QStringLiteral("0,0")));
        QCOMPARE(grid.cell(0, 0).rowSpan, OptionalInt());
        QCOMPARE(grid.cell(0, 2).rowSpan, OptionalInt(2));
        QCOMPARE(grid.cell(0, 1).text, std::optional<QString>(QStringLiteral("1,1")));
        // Removing row 1 from inside a three-row merge anchored above it shrinks the span to 2.
        const TableGrid shrunk = withCell(labelledTable(), 0, 1, 3, std::nullopt).removingTableRow(1, 0).tableGrid();
        QCOMPARE(shrunk.cell(0, 1).rowSpan, OptionalInt(2));
    }

    // --- Sharing out the size ---

    void distributing()
    {
        // Distributing splits the current total evenly, 90 into three 30s and 20 into two 10s, and
        // keeps the box and the other axis unchanged.
        const Markup markup = tableMarkup({10, 20, 60}, {5, 15});
        const Markup columns = markup.distributingTableColumns();
        QVERIFY(nearList(columns.tableColumnWidths(0), {30, 30, 30}));
        QVERIFY(nearList(columns.tableRowHeights(0), {5, 15}));
        QCOMPARE(columns.points, markup.points);
        QVERIFY(nearList(markup.distributingTableRows().tableRowHeights(0), {10, 10}));
    }

    void movingAnEdge_data()
    {
        QTest::addColumn<Sizes>("widths");
        QTest::addColumn<qint64>("edge");
        QTest::addColumn<double>("u");
        QTest::addColumn<Sizes>("expected");
        // Edge k lies between columns k - 1 and k, and u is its new page coordinate. Only the two
        // columns beside the edge change, and their sum stays the same: 60 to 75 gives 45 and 15.
        // Moves that would take a column below 14 stop at 14. A pair of only 28, outer edges 0 and
        // 3, and NaN change nothing.
        QTest::newRow("inside the pair") << Sizes{30, 30, 30} << qint64(2) << 75.0 << Sizes{30, 45, 15};
        QTest::newRow("into column 0 stops at the minimum")
            << Sizes{30, 30, 30} << qint64(2) << 5.0 << Sizes{30, 14, 46};
        QTest::newRow("past the pair") << Sizes{30, 30, 30} << qint64(1) << 100.0 << Sizes{46, 14, 30};
        QTest::newRow("a pair of 28 stays") << Sizes{14, 14, 30} << qint64(1) << 20.0 << Sizes{14, 14, 30};
        QTest::newRow("left outer edge") << Sizes{30, 30, 30} << qint64(0) << 10.0 << Sizes{30, 30, 30};
        QTest::newRow("right outer edge") << Sizes{30, 30, 30} << qint64(3) << 80.0 << Sizes{30, 30, 30};
        QTest::newRow("not a number") << Sizes{30, 30, 30} << qint64(1) << std::nan("") << Sizes{30, 30, 30};
    }
    void movingAnEdge()
    {
        QFETCH(Sizes, widths);
        QFETCH(qint64, edge);
        QFETCH(double, u);
        QFETCH(Sizes, expected);
        const Markup markup = tableMarkup(widths, {20});
        const Markup moved = markup.settingTableColumnEdge(edge, u, 0);
        QVERIFY2(nearList(moved.tableColumnWidths(0), expected), qPrintable(describe(moved.tableColumnWidths(0))));
        // Moving an edge shares width between neighbours, so the box corners stay where they were.
        QCOMPARE(moved.points, markup.points);
    }

    void movingARowEdge()
    {
        const Markup markup = tableMarkup({30}, {20, 20, 20});
        // Moving edge 1 to 35 would leave row 1 only 5 high, so the expected {30, 10, 20} shows
        // rows held at a minimum of 10.
        QVERIFY(nearList(markup.settingTableRowEdge(1, 35, 0).tableRowHeights(0), {30, 10, 20}));
        QVERIFY(nearList(markup.settingTableRowEdge(1, 10, 0).tableRowHeights(0), {10, 30, 20}));
    }

    // --- Merging and splitting ---

    void mergingAllAndSplittingKeepsEveryText()
    {
        const Markup markup = labelledTable();
        // The range corners are given in reverse and still cover the whole grid, so (0, 0) gets
        // both spans 3. The hidden cells keep their texts and only "0,0" stays visible.
        const Markup merged = markup.mergingTableCells({{2, 2}, {0, 0}});
        const TableGrid grid = merged.tableGrid();
        QCOMPARE(grid.cells[0].columnSpan, OptionalInt(3));
        QCOMPARE(grid.cells[0].rowSpan, OptionalInt(3));
        QCOMPARE(storedTexts(merged), storedTexts(markup));
        QCOMPARE(visibleTexts(merged), QStringList{QStringLiteral("0,0")});
        QVERIFY(merged.tableCellIsMerged({1, 1}));

        // Splitting through any slot the merge covers, here (1, 1), clears the anchor's spans and
        // shows all nine cells again.
        const Markup split = merged.splittingTableCell({1, 1});
        QCOMPARE(split.tableGrid().cells[0].columnSpan, OptionalInt());
        QCOMPARE(split.tableGrid().cells[0].rowSpan, OptionalInt());
        QCOMPARE(visibleTexts(split).size(), 9);
        QCOMPARE(storedTexts(split), storedTexts(markup));
        QVERIFY(!split.tableCellIsMerged({1, 1}));
    }

    void mergingARow()
    {
        const TableGrid grid = labelledTable().mergingTableCells({{0, 0}, {0, 2}}).tableGrid();
        QCOMPARE(grid.cells[0].columnSpan, OptionalInt(3));
        QCOMPARE(grid.cells[0].rowSpan, OptionalInt());
    }

    void mergesThatDoNothing_data()
    {
        QTest::addColumn<TableCellRange>("range");
        // Ranges are clipped to the grid first. {0, 2}..{0, 7} clips to the single slot (0, 2),
        // and ranges wholly outside clip to nothing, so no merge happens.
        QTest::newRow("one slot") << TableCellRange::single({1, 1});
        QTest::newRow("clamps to one slot") << TableCellRange{{0, 2}, {0, 7}};
        QTest::newRow("rows outside the grid") << TableCellRange{{5, 0}, {5, 2}};
        QTest::newRow("columns outside the grid") << TableCellRange{{0, -4}, {2, -1}};
    }
    void mergesThatDoNothing()
    {
        QFETCH(TableCellRange, range);
        const Markup markup = labelledTable();
        QCOMPARE(markup.mergingTableCells(range), markup);
    }

    void splittingAnUnmergedSlotDoesNothing()
    {
        const Markup markup = labelledTable();
        QCOMPARE(markup.splittingTableCell({1, 1}), markup);
        QCOMPARE(markup.splittingTableCell({7, 7}), markup);
    }

    // --- Cells and header rows ---

    void settingCellText()
    {
        // (0, 0)..(1, 1) merges into a 2 × 2 block. Writing an empty string stores no text but
        // keeps the merge.
        const Markup merged = labelledTable().mergingTableCells({{0, 0}, {1, 1}});
        const Markup cleared = merged.settingTableCellText(QString(), {0, 0});
        QCOMPARE(cleared.tableCellText({0, 0}), std::optional<QString>());
        QCOMPARE(cleared.tableGrid().cells[0].columnSpan, OptionalInt(2));
        // Aimed at a hidden slot, the hidden cell is written.
        const Markup hidden = merged.settingTableCellText(QStringLiteral("x"), {1, 1});
        QCOMPARE(hidden.tableCellText({1, 1}), std::optional<QString>(QStringLiteral("x")));
        QCOMPARE(hidden.tableCellText({0, 0}), std::optional<QString>(QStringLiteral("0,0")));
        // Slot references outside the grid leave the markup unchanged.
        QCOMPARE(merged.settingTableCellText(QStringLiteral("x"), {3, 0}), merged);
        QCOMPARE(merged.settingTableCellText(QStringLiteral("x"), {0, -1}), merged);
        // A span of 1 written by an edit is stored as absent.
        const Markup edited = merged.settingTableCell({0, 0}, [](TableCell& cell) { cell.columnSpan = 1; });
        QCOMPARE(edited.tableGrid().cells[0].columnSpan, OptionalInt());
    }

    void settingHeaderRows_data()
    {
        QTest::addColumn<OptionalInt>("given");
        QTest::addColumn<OptionalInt>("stored");
        // Zero header rows is stored as absent, and a count above the three rows is clamped to 3.
        QTest::newRow("zero") << OptionalInt(0) << OptionalInt();
        QTest::newRow("absent") << OptionalInt() << OptionalInt();
        QTest::newRow("two") << OptionalInt(2) << OptionalInt(2);
        QTest::newRow("more than the rows") << OptionalInt(9) << OptionalInt(3);
    }
    void settingHeaderRows()
    {
        QFETCH(OptionalInt, given);
        QFETCH(OptionalInt, stored);
        QCOMPARE(labelledTable().settingTableHeaderRows(given).table->headerRows, stored);
    }

    void everyEditLeavesOtherKindsAlone()
    {
        // Changing the kind to rectangle makes every table edit return the markup unchanged and
        // every table query answer false, even though the table data is still present.
        Markup markup = labelledTable();
        markup.kind = MarkupKind::rectangle;
        QCOMPARE(markup.insertingTableColumn(0, 0), markup);
        QCOMPARE(markup.insertingTableRow(0, 0), markup);
        QCOMPARE(markup.removingTableColumn(0, 0), markup);
        QCOMPARE(markup.removingTableRow(0, 0), markup);
        QCOMPARE(markup.distributingTableColumns(), markup);
        QCOMPARE(markup.distributingTableRows(), markup);
        QCOMPARE(markup.settingTableColumnEdge(1, 10, 0), markup);
        QCOMPARE(markup.settingTableRowEdge(1, 10, 0), markup);
        QCOMPARE(markup.mergingTableCells({{0, 0}, {2, 2}}), markup);
        QCOMPARE(markup.splittingTableCell({0, 0}), markup);
        QCOMPARE(markup.settingTableCellText(QStringLiteral("x"), {0, 0}), markup);
        QCOMPARE(markup.settingTableHeaderRows(1), markup);
        QVERIFY(!markup.canRemoveTableColumn());
        QVERIFY(!markup.tableCellIsMerged({0, 0}));
    }

    void cellReferenceJson()
    {
        const TableCellRef ref{2, 5};
        QCOMPARE(TableCellRef::fromJson(ref.toJson()), ref);
        // A cell reference writes "row" and "column" keys, and reading one with either key missing
        // throws JsonError.
        QCOMPARE(ref.toJson(), (QJsonObject{{QStringLiteral("row"), 2}, {QStringLiteral("column"), 5}}));
        QVERIFY_THROWS_EXCEPTION(JsonError, TableCellRef::fromJson(QJsonObject{{QStringLiteral("row"), 1}}));
    }

    // A file's oversized grid fails the whole markup, which then stays another program's
    // annotation, instead of being laid out cell by cell.
    void oversizedGridFailsTheMarkup()
    {
        Markup markup = tableMarkup({20}, {20});
        // 200 × 200 gives 40,000 slots and decoding throws, while 200 × 50 = 10,000 decodes.
        markup.table->columns = QList<double>(200, 1);
        markup.table->rows = QList<double>(200, 1);
        const QByteArray json = markup.encodedJSON();
        QVERIFY_THROWS_EXCEPTION(JsonError, Markup::decode(json));
        markup.table->rows = QList<double>(50, 1);
        QCOMPARE(Markup::decode(markup.encodedJSON()).table->rows.size(), 50);
    }

    void insertingStopsAtTheCellCap()
    {
        // A 100 × 100 grid holds 10,000 slots, so either insert would reach 10,100 and is refused.
        // After removing a row, 99 × 101 = 9,999 is allowed.
        const Markup markup = tableMarkup(Sizes(100, 20), Sizes(100, 20));
        QCOMPARE(markup.insertingTableColumn(0, 0), markup);
        QCOMPARE(markup.insertingTableRow(0, 0), markup);
        QCOMPARE(markup.removingTableRow(0, 0).insertingTableColumn(0, 0).tableGrid().cells.size(), 9999);
    }
};

// Generates main() without a GUI application object. The .moc include is needed for the Q_OBJECT
// class declared in this file.
QTEST_GUILESS_MAIN(TestMarkupTable)
#include "TestMarkupTable.moc"
