// A detail's search text: tidy lines from snipped PDF text, typed text and table cells, and
// extra text merged in without repeating lines.
#include "DetailLibrary/DetailTextExtractor.h"

#include "TestMarkups.h"
#include "TestPdfs.h"

#include <QTest>

namespace {

// A one-page PDF whose text layer holds the given lines, or no text at all.
QByteArray oneSheetTextPdf(const QList<QByteArray>& lines)
{
    // The drawn line gives the page content even when it carries no text at all.
    QByteArray content = "0 0 m 100 100 l S\n";
    if (!lines.isEmpty()) {
        // Text starts at (20, 150) in 12-point Helvetica, and each further line moves 20 points
        // down.
        content += "BT /F1 12 Tf 20 150 Td\n";
        for (const QByteArray& line : lines)
            content += "(" + line + ") Tj 0 -20 Td\n";
        content += "ET\n";
    }
    // The references "2 0 R" through "5 0 R" expect the objects to be numbered from 1 in list
    // order.
    return assemblePdf({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 4 0 R /Resources << /Font "
                        "<< /F1 5 0 R >> >> >>",
                        "<< /Length " + QByteArray::number(content.size()) + " >>\nstream\n" + content + "\nendstream",
                        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"});
}

} // namespace

class TestDetailTextExtractor : public QObject
{
    Q_OBJECT

private slots:
    void normalize_data();
    void normalize();
    void merge_data();
    void merge();
    void markupText();
    void snipText();
};

void TestDetailTextExtractor::normalize_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    // Within a line, runs of spaces and tabs shrink to one space and the ends are trimmed. Blank
    // lines are dropped, so the whole input here becomes one line.
    QTest::newRow("spaces, tabs and line breaks") << "  Beam  B1\t\tgrid 3 \r\n\r\n\n  "
                                                  << "Beam B1 grid 3";
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("only blanks") << " \t\r\n \n"
                                 << "";
    // Vertical tab, form feed, NEL, line and paragraph separators and a lone CR all end a line,
    // and each becomes "\n".
    QTest::newRow("every kind of line break")
        << QString::fromUtf16(u"a\u000Bb\u000Cc\u0085d\u2028e\u2029f\rg") << "a\nb\nc\nd\ne\nf\ng";
    // A no-break space is not treated as a blank, so its line is kept.
    QTest::newRow("a no-break space is text")
        << QString::fromUtf16(u"A\n\u00A0\nB") << QString::fromUtf16(u"A\n\u00A0\nB");
    QTest::newRow("case, order and repeats stay") << "b\nA\nb"
                                                  << "b\nA\nb";
}

void TestDetailTextExtractor::normalize()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(DetailTextExtractor::normalize(text), expected);
}

void TestDetailTextExtractor::merge_data()
{
    QTest::addColumn<QString>("base");
    QTest::addColumn<std::optional<QString>>("additional");
    QTest::addColumn<QString>("expected");
    using O = std::optional<QString>;
    // merge appends the lines of the normalized addition that base lacks, comparing with case. An
    // absent, empty or all-blank addition leaves base unchanged.
    QTest::newRow("case counts") << "A" << O("a") << "A\na";
    QTest::newRow("only missing lines") << "A\nB" << O("B\nC") << "A\nB\nC";
    QTest::newRow("absent") << "A" << O() << "A";
    QTest::newRow("empty") << "A" << O("") << "A";
    QTest::newRow("all blank") << "A" << O(" \n\t ") << "A";
    QTest::newRow("empty base") << "" << O(" x ") << "x";
    // Lines are checked against base only, so both Cs are appended.
    QTest::newRow("repeats within the addition stay") << "A" << O("C\nC") << "A\nC\nC";
    // "  B " normalizes to "B", which base already holds, so nothing is added.
    QTest::newRow("nothing new") << "A\nB" << O("  B ") << "A\nB";
}

void TestDetailTextExtractor::merge()
{
    QFETCH(QString, base);
    QFETCH(std::optional<QString>, additional);
    QFETCH(QString, expected);
    QCOMPARE(DetailTextExtractor::merge(base, additional), expected);
}

void TestDetailTextExtractor::markupText()
{
    Markup note = textMarkup(0, PageRect{0, 0, 80, 20}, QStringLiteral("Note A"));
    Markup table = makeMarkup(MarkupKind::table, {{0, 0}, {100, 40}});
    TableGrid grid;
    // A cell with no text and a cell with empty text must both be skipped, so only "Size" and
    // "200" appear.
    for (const std::optional<QString>& text : {std::optional<QString>("Size"), std::optional<QString>(),
                                               std::optional<QString>(""), std::optional<QString>("200")}) {
        TableCell cell;
        cell.text = text;
        grid.cells.append(cell);
    }
    table.table = grid;
    Markup spaced = textMarkup(0, PageRect{0, 0, 80, 20}, QStringLiteral("  two   words "));
    Markup label = makeMarkup(MarkupKind::line, {{0, 0}, {1, 1}});
    label.label = QStringLiteral("not searched");
    // Text from text markups and table cells comes out normalized and in markup order. A line's
    // label does not count as searchable text.
    QCOMPARE(DetailTextExtractor::text({note, table, spaced, label}), QStringLiteral("Note A\nSize\n200\ntwo words"));
    QCOMPARE(DetailTextExtractor::text({label}), QString());

    Markup snip = makeMarkup(MarkupKind::snip, {{0, 0}, {100, 100}});
    snip.snipData = oneSheetTextPdf({"Eaves  detail", "grid 3"});
    snip.text = QStringLiteral("typed");
    // For a snip, the text from its PDF comes first and its typed text after. The double space in
    // "Eaves  detail" is collapsed.
    QCOMPARE(DetailTextExtractor::text({snip}), QStringLiteral("Eaves detail\ngrid 3\ntyped"));
}

void TestDetailTextExtractor::snipText()
{
    QCOMPARE(DetailTextExtractor::text(oneSheetTextPdf({"Beam B1"})), std::optional<QString>("Beam B1"));
    // The byte-array overload returns nullopt, not an empty string, for a PDF without text, for
    // bytes that are not a PDF and for empty input.
    QCOMPARE(DetailTextExtractor::text(oneSheetTextPdf({})), std::nullopt); // no text layer
    QCOMPARE(DetailTextExtractor::text(QByteArray("not a PDF at all")), std::nullopt);
    QCOMPARE(DetailTextExtractor::text(QByteArray()), std::nullopt);
}

QTEST_MAIN(TestDetailTextExtractor)
#include "TestDetailTextExtractor.moc"
