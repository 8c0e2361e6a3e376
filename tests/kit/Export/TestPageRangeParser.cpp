/*
 * Checks PageRangeParser in both directions. parse reads 1-based sheet text against a sheet count
 * and returns sorted, duplicate-free 0-based indices, or no value when any item is bad or the
 * count is not positive. rangeString writes indices back as comma-separated runs. The *_data
 * tables feed rows to the slots through QTest columns, and writesRanges also parses what it wrote
 * to check that the text reads back to the same indices.
 */
#include "Export/PageRangeParser.h"

#include <QTest>

using Indices = QList<int>;
using Parsed = std::optional<QList<int>>;

class TestPageRangeParser : public QObject
{
    Q_OBJECT

private slots:
    // Every row runs against a ten-sheet document. Accepted rows expect ascending 0-based indices
    // with repeats merged. Rejected rows carry an empty list that the test never compares.
    void parsesTenSheets_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<Indices>("indices");

        // All ten indices, which both "1-10" and the open "1-" must produce.
        const Indices all{0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
        QTest::newRow("list") << "1-3,5" << true << Indices{0, 1, 2, 4};
        QTest::newRow("any order") << "5, 1-3" << true << Indices{0, 1, 2, 4};
        QTest::newRow("overlaps once") << "2,2,1-2" << true << Indices{0, 1};
        // An open end runs to the last sheet: sheets 8, 9 and 10 become indices 7, 8 and 9.
        QTest::newRow("open end") << "8-" << true << Indices{7, 8, 9};
        QTest::newRow("open start") << "-2" << true << Indices{0, 1};
        QTest::newRow("spaces everywhere") << "  3 - 4  " << true << Indices{2, 3};
        // Tabs, U+00A0 and U+2003 count as spaces around numbers and dashes, while the line breaks
        // in the rejected rows below do not.
        QTest::newRow("tabs and no-break spaces") << "\t1\u00a0-\u20032\t" << true << Indices{0, 1};
        // A leading plus sign belongs to the number, also on either side of a range's dash and
        // after an open start's dash.
        QTest::newRow("plus sign") << "+3" << true << Indices{2};
        QTest::newRow("plus sign in a range") << "+2-+3" << true << Indices{1, 2};
        QTest::newRow("open start with a plus sign") << "-+2" << true << Indices{0, 1};
        QTest::newRow("whole") << "1-10" << true << all;
        QTest::newRow("whole, open") << "1-" << true << all;

        // Rejected rows: any single bad item rejects the whole text, as the last row shows with
        // two good items before it.
        QTest::newRow("dash alone") << "-" << false << Indices{};
        QTest::newRow("zero") << "0" << false << Indices{};
        QTest::newRow("past the end") << "11" << false << Indices{};
        QTest::newRow("range past the end") << "3-11" << false << Indices{};
        QTest::newRow("backwards") << "4-2" << false << Indices{};
        QTest::newRow("two dashes") << "1-2-3" << false << Indices{};
        QTest::newRow("double dash") << "3--5" << false << Indices{};
        QTest::newRow("letter") << "a" << false << Indices{};
        QTest::newRow("two numbers") << "1 2" << false << Indices{};
        QTest::newRow("semicolon") << "1;2" << false << Indices{};
        QTest::newRow("double comma") << "1,,2" << false << Indices{};
        QTest::newRow("trailing comma") << "1,2," << false << Indices{};
        QTest::newRow("leading comma") << ",1" << false << Indices{};
        QTest::newRow("empty") << "" << false << Indices{};
        QTest::newRow("spaces only") << "   " << false << Indices{};
        QTest::newRow("two lines") << "1\n2" << false << Indices{};
        QTest::newRow("line break around an item") << "1,\n2" << false << Indices{};
        QTest::newRow("trailing line break") << "1\n" << false << Indices{};
        // Twenty digits do not fit in 64 bits, and the text must be refused rather than read as
        // some wrapped value.
        QTest::newRow("beyond 64 bits") << "99999999999999999999" << false << Indices{};
        // Only ASCII digits are read, so the full-width digit one is refused.
        QTest::newRow("full-width digit") << "\uff11" << false << Indices{};
        QTest::newRow("good items before a bad one") << "1,2,x" << false << Indices{};
    }

    void parsesTenSheets()
    {
        QFETCH(QString, text);
        QFETCH(bool, accepted);
        QFETCH(Indices, indices);
        // Ten sheets, so the valid sheet numbers are 1 to 10.
        const Parsed parsed = PageRangeParser::parse(text, 10);
        QCOMPARE(parsed.has_value(), accepted);
        // A rejected parse has no list to compare.
        if (accepted)
            QCOMPARE(*parsed, indices);
    }

    // With zero or a negative number of sheets, even texts naming sheet 1 are refused.
    void rejectsEverythingWithoutSheets()
    {
        for (const QString& text : {QStringLiteral("1"), QStringLiteral("1-"), QStringLiteral("-1")}) {
            QVERIFY(!PageRangeParser::parse(text, 0));
            QVERIFY(!PageRangeParser::parse(text, -3));
        }
    }

    // Input may be unsorted, repeated or negative. Output is ascending, with runs joined by ", ".
    // Two neighbours already form a run, negatives are dropped, and no indices give empty text.
    void writesRanges_data()
    {
        QTest::addColumn<Indices>("indices");
        QTest::addColumn<QString>("text");
        QTest::newRow("runs, repeats, any order") << Indices{4, 0, 1, 2, 2, 7, 8} << "1-3, 5, 8-9";
        QTest::newRow("none") << Indices{} << "";
        QTest::newRow("one") << Indices{3} << "4";
        QTest::newRow("a run and one") << Indices{1, 2, 3, 6} << "2-4, 7";
        QTest::newRow("pairs are runs") << Indices{0, 1} << "1-2";
        QTest::newRow("negative left out") << Indices{-1, 0} << "1";
    }

    void writesRanges()
    {
        QFETCH(Indices, indices);
        QFETCH(QString, text);
        QCOMPARE(PageRangeParser::rangeString(indices), text);
        // Empty text is left out of the round trip because parse rejects empty input.
        if (text.isEmpty())
            return;
        // What is written reads back as the sorted, duplicate-free indices.
        Indices expected;
        for (const int index : indices) {
            if (index >= 0 && !expected.contains(index))
                expected.append(index);
        }
        // Sorting after removing repeats matches the ascending order that parse returns.
        std::sort(expected.begin(), expected.end());
        // Twenty sheets keep every written index, at most 8 here, inside the count.
        QCOMPARE(PageRangeParser::parse(text, 20), Parsed(expected));
    }
};

QTEST_APPLESS_MAIN(TestPageRangeParser)
#include "TestPageRangeParser.moc"
