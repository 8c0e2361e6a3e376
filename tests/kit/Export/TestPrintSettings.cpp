/*
 * Tests PrintSettings, which turns the print tab's choices into the sheets that print, a range
 * warning and summaries of the first chosen sheet's size and scale. Sheet sizes and calibrations
 * come from callbacks taking a sheet index, assigned after construction. The constructor takes the
 * page count, the current sheet's index and its name, and a flag that brings in the watermark
 * choice. The tests also cover readScalePercent, preselect, which turns a chosen set back into a
 * scope and range text, and the Paper helpers menuTitle and printableRect.
 */
#include "Export/PrintSettings.h"

#include <QTest>

namespace {

// Sizes in points. The printable area is all of A4 with no margins.
const QSizeF a3Sheet(1190.55, 841.89);
const QSizeF a4Sheet(595.28, 841.89);
const QRectF a4Printable(0, 0, 595.28, 841.89);

// Millimetres per paper point times n, as a 1:n calibration.
PageCalibration calibratedOneTo(double n)
{
    return {n * PageCalibration::paperMMPerPoint};
}

} // namespace

class TestPrintSettings : public QObject
{
    Q_OBJECT

private slots:
    // The tab's summary for the first chosen sheet, and the sheets that print.
    void summarisesTheFirstSheet_data()
    {
        QTest::addColumn<int>("pageCount");
        // Scope as an int cast to the enum: 0 all sheets, 1 the current sheet, 2 a custom range,
        // as the rows and preselect's results use them.
        QTest::addColumn<int>("scope");
        QTest::addColumn<QString>("range");
        QTest::addColumn<QSizeF>("sheet");
        QTest::addColumn<double>("fixedPercent"); // 0: Fit to page
        QTest::addColumn<bool>("turns");
        QTest::addColumn<double>("calibratedAt"); // 0: not calibrated
        QTest::addColumn<QString>("summary");
        QTest::addColumn<QList<int>>("printed");
        QTest::addColumn<QString>("warning");

        // Shown when the custom range text cannot be parsed, and the summary then counts every
        // sheet.
        const QString notUnderstood = QStringLiteral("That range was not understood — printing all sheets.");
        // Upright A3 on A4 is 50%, so a 1:100 sheet prints at 1:200. The calibration adds a second
        // line.
        QTest::newRow("A3 1:100 on A4, no turning")
            << 1 << 0 << QString() << a3Sheet << 0.0 << false << 100.0
            << QStringLiteral("1 sheet · 50%\nThis sheet is 1:100 and prints at 1:200 on this paper.") << QList<int>{0}
            << QString();
        // The turned fit of 71% adds "turned to fit".
        QTest::newRow("A3 turned to fit A4")
            << 1 << 0 << QString() << a3Sheet << 0.0 << true << 0.0 << QStringLiteral("1 sheet · 71% · turned to fit")
            << QList<int>{0} << QString();
        // At 200% an A4 sheet overhangs A4 paper, so the summary adds "cut off by the paper".
        QTest::newRow("200% on a just-fitting sheet")
            << 1 << 0 << QString() << a4Sheet << 200.0 << true << 0.0
            << QStringLiteral("1 sheet · 200% · cut off by the paper") << QList<int>{0} << QString();
        QTest::newRow("empty range prints all")
            << 3 << 2 << QString() << a4Sheet << 0.0 << true << 0.0 << QStringLiteral("3 sheets · 100%")
            << QList<int>{0, 1, 2} << notUnderstood;
        // "5, 1-2" becomes indices 0, 1 and 4 in ascending order.
        QTest::newRow("a range in any order prints ascending")
            << 6 << 2 << QStringLiteral("5, 1-2") << a4Sheet << 0.0 << true << 0.0 << QStringLiteral("3 sheets · 100%")
            << QList<int>{0, 1, 4} << QString();
        // The current-sheet scope ignores the range text "5" and prints index 3, the sheet the
        // constructor names.
        QTest::newRow("this sheet") << 6 << 1 << QStringLiteral("5") << a4Sheet << 50.0 << true << 0.0
                                    << QStringLiteral("1 sheet · 50%") << QList<int>{3} << QString();
    }
    void summarisesTheFirstSheet()
    {
        QFETCH(int, pageCount);
        QFETCH(int, scope);
        QFETCH(QString, range);
        QFETCH(QSizeF, sheet);
        QFETCH(double, fixedPercent);
        QFETCH(bool, turns);
        QFETCH(double, calibratedAt);

        // Current sheet index 3 throughout.
        PrintSettings settings(pageCount, 3, QStringLiteral("S-101"), false);
        settings.scope = static_cast<PrintSettings::Scope>(scope);
        settings.rangeText = range;
        if (fixedPercent > 0)
            settings.scaling = PrintLayout::Scaling::fixed(fixedPercent / 100);
        settings.autoRotates = turns;
        // Every sheet gets the same size and calibration from the callbacks.
        settings.sheetSize = [sheet](int) { return std::optional<QSizeF>(sheet); };
        settings.calibration = [calibratedAt](int) {
            return calibratedAt > 0 ? std::optional<PageCalibration>(calibratedOneTo(calibratedAt)) : std::nullopt;
        };

        QTEST(settings.summaryText(a4Printable), "summary");
        QTEST(settings.sheetIndices(), "printed");
        QTEST(settings.rangeWarning(), "warning");
        // Without a printable area or a sheet size there is only the count to tell.
        const QString count = settings.summaryText(a4Printable).section(QStringLiteral(" · "), 0, 0);
        // With no printable area, or a callback giving no size, the summary is only the count.
        QCOMPARE(settings.summaryText(std::nullopt), count);
        // This callback reports no size for any sheet.
        settings.sheetSize = [](int) { return std::optional<QSizeF>(); };
        QCOMPARE(settings.summaryText(a4Printable), count);
    }

    void readsTypedScales_data()
    {
        QTest::addColumn<QString>("text");
        // Accepted values are clamped to 1–1000: 5000 becomes 1000 and 0.5 becomes 1. Zero and
        // negatives are refused, not clamped. Either decimal sign is read, but a percent sign, an
        // exponent or two decimal signs are not.
        QTest::addColumn<double>("percent"); // -1: ignored

        QTest::newRow("whole") << QStringLiteral("50") << 50.0;
        QTest::newRow("decimal point") << QStringLiteral("62.5") << 62.5;
        QTest::newRow("decimal comma") << QStringLiteral("62,5") << 62.5;
        QTest::newRow("above the top") << QStringLiteral("5000") << 1000.0;
        QTest::newRow("below one") << QStringLiteral("0.5") << 1.0;
        QTest::newRow("zero") << QStringLiteral("0") << -1.0;
        QTest::newRow("negative") << QStringLiteral("-5") << -1.0;
        QTest::newRow("word") << QStringLiteral("half") << -1.0;
        QTest::newRow("percent sign") << QStringLiteral("50%") << -1.0;
        QTest::newRow("two decimal signs") << QStringLiteral("1.2,5") << -1.0;
        QTest::newRow("exponent") << QStringLiteral("1e999") << -1.0;
        QTest::newRow("empty") << QString() << -1.0;
    }
    // A negative percent in the table means the text must give no value.
    void readsTypedScales()
    {
        QFETCH(QString, text);
        QFETCH(double, percent);
        const std::optional<double> read = PrintSettings::readScalePercent(text);
        if (percent < 0)
            QVERIFY(!read);
        else
            QCOMPARE(read, std::optional<double>(percent));
    }

    void preselectsSheets_data()
    {
        QTest::addColumn<int>("pageCount");
        QTest::addColumn<QList<int>>("chosen");
        QTest::addColumn<int>("scope");
        QTest::addColumn<QString>("range");

        // A single chosen sheet that is the current one (3) gives the current-sheet scope with no
        // text. Any other single sheet, here index 5, is written as the custom range "6".
        QTest::newRow("the current sheet alone") << 10 << QList<int>{3} << 1 << QString();
        QTest::newRow("another sheet alone") << 10 << QList<int>{5} << 2 << QStringLiteral("6");
        // Unsorted indices are written as 1-based runs.
        QTest::newRow("runs and singles") << 10 << QList<int>{6, 1, 2, 3} << 2 << QStringLiteral("2-4, 7");
        // Choosing every sheet, or none, gives the all-sheets scope with no text.
        QTest::newRow("every sheet") << 4 << QList<int>{0, 1, 2, 3} << 0 << QString();
        QTest::newRow("none") << 10 << QList<int>{} << 0 << QString();
    }
    void preselectsSheets()
    {
        QFETCH(int, pageCount);
        QFETCH(QList<int>, chosen);
        PrintSettings settings(pageCount, 3, QStringLiteral("S-104"), false);
        settings.preselect(chosen);
        QTEST(static_cast<int>(settings.scope), "scope");
        QTEST(settings.rangeText, "range");
    }

    // summaryItems gives name and description pairs, and the helper reports "(absent)" when a name
    // is missing.
    void describesTheChoicesAsItems()
    {
        PrintSettings settings(3, 1, QStringLiteral("S-101"), false);
        settings.sheetSize = [](int) { return std::optional<QSizeF>(a3Sheet); };
        const auto item = [&settings](const QString& name) {
            for (const PrintSettings::SummaryItem& item : settings.summaryItems(a4Printable)) {
                if (item.name == name)
                    return item.description;
            }
            return QStringLiteral("(absent)");
        };
        QCOMPARE(item("Sheets"), QStringLiteral("All (3)"));
        // 71% is the turned fit of A3 on A4, so turning is on by default.
        QCOMPARE(item("Size"), QStringLiteral("Fit to page (71%)"));
        QCOMPARE(item("Markups"), QStringLiteral("Printed"));
        // No watermark item when the constructor's flag is false.
        QCOMPARE(item("Watermark"), QStringLiteral("(absent)"));

        settings.scope = PrintSettings::Scope::currentSheet;
        settings.printsMarkups = false;
        settings.scaling = PrintLayout::Scaling::shrinkOversized();
        // The current sheet is described by the name given to the constructor.
        QCOMPARE(item("Sheets"), QStringLiteral("S-101"));
        QCOMPARE(item("Markups"), QStringLiteral("Hidden"));
        QCOMPARE(item("Size"), QStringLiteral("Shrink oversized sheets"));

        settings.scope = PrintSettings::Scope::custom;
        settings.rangeText = QStringLiteral("2-3");
        // Counts the sheets in the range: "2-3" names two.
        QCOMPARE(item("Sheets"), QStringLiteral("2 chosen"));
        // Sheet 9 lies past the three sheets, so the range is not understood and all sheets print.
        settings.rangeText = QStringLiteral("9");
        QCOMPARE(item("Sheets"), QStringLiteral("All (range not understood)"));

        PrintSettings watermarked(3, 0, QStringLiteral("S-100"), true);
        watermarked.printsWatermarks = false;
        // The watermark item comes last, and it is present while watermarks are switched off.
        QCOMPARE(watermarked.summaryItems(a4Printable).last(),
                 (PrintSettings::SummaryItem{QStringLiteral("Watermark"), QStringLiteral("Hidden")}));
    }

    void namesPapersAndTheirPrintableArea()
    {
        // Margins in QMarginsF order: left 10, top 20, right 30, bottom 40.
        const PrintSettings::Paper paper{QStringLiteral("A4"), QStringLiteral("A4"), a4Sheet,
                                         QMarginsF(10, 20, 30, 40)};
        // The title gives the size in millimetres: 595.28 × 841.89 points is 210 × 297 mm.
        QCOMPARE(paper.menuTitle(), QStringLiteral("A4 — 210 × 297 mm"));
        // The area starts at the bottom margin, with y running up: (10, 40), 595.28 − 10 − 30 =
        // 555.28 wide and 841.89 − 20 − 40 = 781.89 tall.
        QCOMPARE(PrintSettings::printableRect(paper, false), std::optional<QRectF>(QRectF(10, 40, 555.28, 781.89)));
        // Turned, the paper's top margin runs down its left side.
        QCOMPARE(PrintSettings::printableRect(paper, true), std::optional<QRectF>(QRectF(20, 10, 781.89, 555.28)));
        // A 50-point paper with 30-point left and right margins leaves no width, so there is no
        // printable rectangle.
        QVERIFY(
            !PrintSettings::printableRect({QStringLiteral("x"), {}, QSizeF(50, 50), QMarginsF(30, 0, 30, 0)}, false));
    }
};

QTEST_APPLESS_MAIN(TestPrintSettings)
#include "TestPrintSettings.moc"
