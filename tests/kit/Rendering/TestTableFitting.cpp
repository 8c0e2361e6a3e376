#include "MarkupModel/Markup.h"
#include "Near.h"
#include "TextLayout/MarkupText.h"

#include <QTest>

#include <cmath>

using Sizes = QList<double>;

namespace {

const QString longText = QStringLiteral("Provide 2 No. N16 trimmer bars each side of the new opening");

// Three columns of 60 and three rows of 30 at font size 9.
Markup tableMarkup()
{
    Markup markup;
    markup.kind = MarkupKind::table;
    markup.points = {{0, 0}, {180, 90}};
    markup.fontSize = 9;
    markup.table = TableGrid::uniform(3, 3, std::nullopt);
    return markup;
}

Markup withText(Markup markup, qint64 row, qint64 column, const QString& text)
{
    return markup.settingTableCellText(text, {row, column});
}

// The room a cell's text asks for, by the same measuring the renderer draws with.
double wrappedNeed(const QString& text, double width, const MarkupStyle& style)
{
    return MarkupText::textHeight(text, 9, std::max(width - 6, 12.0), style) + 6;
}

} // namespace

class TestTableFitting : public QObject
{
    Q_OBJECT

private slots:
    void oneLineRowHeight()
    {
        const double h = TableGrid::singleLineRowHeight(9);
        QCOMPARE(h, MarkupText::textHeight(QStringLiteral("Xg"), 9, 10000) + 6);
        QVERIFY(h > 9 + 6 && h < 2 * 9 + 6);
        QCOMPARE(h, std::ceil(h));
        QVERIFY(TableGrid::singleLineRowHeight(18) > h);
    }

    void rowsGrowToTheirText()
    {
        const Markup markup = withText(withText(tableMarkup(), 0, 1, longText), 0, 2, QStringLiteral("Xg"));
        const Markup fitted = markup.fittingTableRowsToText(0, false);
        const double need = wrappedNeed(longText, 60, markup.tableCellStyle(0, 1));
        QVERIFY2(need > 30, "the long text wraps to several lines");
        const Sizes heights = fitted.tableRowHeights(0);
        QVERIFY(near(heights[0], need));
        QVERIFY(near(heights[1], 30));
        QVERIFY(near(heights[2], 30));
        // The displayed top edge stays; the table grows downwards.
        QVERIFY(near(fitted.textBox().y + fitted.textBox().height, 90));
        QVERIFY(near(fitted.textBox().height, need + 60));
    }

    void tightRowsShrink()
    {
        const Markup markup = withText(tableMarkup(), 1, 0, QStringLiteral("Xg"));
        const Sizes loose = markup.fittingTableRowsToText(0, false).tableRowHeights(0);
        QVERIFY(near(loose[0], 30) && near(loose[1], 30) && near(loose[2], 30));
        const Sizes tight = markup.fittingTableRowsToText(0, true).tableRowHeights(0);
        QVERIFY(near(tight[0], 10));
        QVERIFY(near(tight[1], TableGrid::singleLineRowHeight(9)));
        QVERIFY(near(tight[2], 10));
    }

    void headerCellsAreMeasuredBold()
    {
        // In a narrow column the bold header text wraps no earlier than the plain one.
        Markup markup = withText(tableMarkup(), 0, 0, longText);
        markup.table->headerRows = 1;
        const double bold = markup.fittingTableRowsToText(0, true).tableRowHeights(0)[0];
        QCOMPARE(bold, wrappedNeed(longText, 60, markup.tableCellStyle(0, 0)));
        QVERIFY(markup.tableCellStyle(0, 0).textBold.value_or(false));
    }

    void mergedCellsCountOnlyAlongTheirSingleAxis()
    {
        // A cell spanning two rows asks nothing of the row heights but sizes its column.
        Markup markup = withText(tableMarkup(), 0, 0, longText);
        markup = markup.mergingTableCells({{0, 0}, {1, 0}});
        const Sizes heights = markup.fittingTableRowsToText(0, true).tableRowHeights(0);
        QVERIFY(near(heights[0], 10) && near(heights[1], 10));
        const Sizes widths = markup.fittingTableToText(0).tableColumnWidths(0);
        QVERIFY(near(widths[0], MarkupText::textNaturalWidth(longText, 9, markup.tableCellStyle(0, 0)) + 6));

        // A cell spanning two columns is wrapped at their joint width.
        Markup wide = withText(tableMarkup(), 2, 0, longText).mergingTableCells({{2, 0}, {2, 1}});
        const Sizes wideHeights = wide.fittingTableRowsToText(0, true).tableRowHeights(0);
        QVERIFY(near(wideHeights[2], wrappedNeed(longText, 120, wide.tableCellStyle(2, 0))));
    }

    void fittingTheWholeTable()
    {
        const Markup markup = withText(withText(tableMarkup(), 0, 0, QStringLiteral("W")), 1, 2, longText);
        const Markup fitted = markup.fittingTableToText(0);
        const Sizes widths = fitted.tableColumnWidths(0);
        // A short text is given at least 20 + 6; a column without text shrinks to 14.
        QVERIFY(near(widths[0], 26));
        QVERIFY(near(widths[1], 14));
        const double natural = MarkupText::textNaturalWidth(longText, 9, markup.tableCellStyle(1, 2));
        QVERIFY(near(widths[2], natural + 6));
        // Each text now sits on one line, and empty rows are 10 high.
        const Sizes heights = fitted.tableRowHeights(0);
        QVERIFY(near(heights[0], TableGrid::singleLineRowHeight(9)));
        QVERIFY(near(heights[1], wrappedNeed(longText, natural + 6, markup.tableCellStyle(1, 2))));
        QVERIFY(near(heights[2], 10));
    }

    void otherKindsAreLeftAlone()
    {
        Markup markup = withText(tableMarkup(), 0, 0, longText);
        markup.kind = MarkupKind::rectangle;
        QCOMPARE(markup.fittingTableRowsToText(0, true), markup);
        QCOMPARE(markup.fittingTableToText(0), markup);
    }
};

QTEST_MAIN(TestTableFitting)
#include "TestTableFitting.moc"
