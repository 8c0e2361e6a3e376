/*
 * Checks how SheetIndexer names and finds sheets. It covers picking a sheet number from title
 * block text and labelling the pages of a three-sheet sample set. It also covers the cheap title,
 * which skips page text, and matching or filtering sheets by typed text. Helpers build SheetInfo
 * lists from plain labels and write a PDF page-label tree into a document's catalog. The label
 * tests show the order label() follows: a stored label first, then a PDF label that is not just
 * the page's own number, then the title block.
 */
#include "Measurement/PageMetadata.h"
#include "Navigation/SheetIndexer.h"
#include "Pdf/PdfDocument.h"
#include "Pdf/PdfPage.h"

#include <QtTest>

// Lets QList<SheetInfo> serve as a column type in the data-driven tests.
Q_DECLARE_METATYPE(QList<SheetInfo>)

namespace {

// Each sheet's index is its position in the list, and an empty optional makes an unlabelled sheet.
QList<SheetInfo> labelled(const QList<std::optional<QString>>& labels)
{
    QList<SheetInfo> sheets;
    for (int i = 0; i < labels.size(); ++i)
        sheets.append({i, labels[i]});
    return sheets;
}

// Tests that add labels or annotations call this for their own document instead of sharing one.
PdfDocument sample() { return PdfDocument::open(QStringLiteral(AMBRELITH_SOURCE_DIR "/samples/structural-set.pdf")); }

void setPageLabels(PdfDocument& doc, const QList<QPair<int, QString>>& ranges)
{
    // Builds a /PageLabels number tree whose Nums array alternates a starting page index with a
    // label dictionary. Because /P is given without a numbering style, the prefix is the whole
    // label for every page from that start on. The starts must be in ascending order, as every
    // caller passes them.
    PdfObject nums = doc.newArray();
    for (const auto& [start, prefix] : ranges) {
        PdfObject range = doc.newDictionary();
        range.putTextString("P", prefix);
        nums.appendNumber(start);
        nums.append(range);
    }
    PdfObject tree = doc.newDictionary();
    tree.put("Nums", nums);
    doc.catalog().put("PageLabels", tree);
}

} // namespace

class TestSheetIndexer : public QObject
{
    Q_OBJECT

private slots:
    void picksTheBestTitleBlockCandidate_data()
    {
        // Each row pairs title block text with the number expected; an empty number means no
        // candidate is found.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("number");
        QTest::newRow("drawing number beats revision") << "REV P3 DWG NO A1.01" << "A1.01";
        QTest::newRow("equal scores: first wins") << "A-101 S-102" << "A-101";
        QTest::newRow("letters and digits") << "PROJECT 1234 DWG A101" << "A101";
        QTest::newRow("space separator kept") << "E 5 REV C2" << "E 5";
        QTest::newRow("no candidate") << "GENERAL ARRANGEMENT" << "";
    }

    void picksTheBestTitleBlockCandidate()
    {
        QFETCH(QString, text);
        QFETCH(QString, number);
        QCOMPARE(SheetIndexer::bestSheetNumber(text).value_or(QString()), number);
    }

    void readsTheTitleBlockOfARealSheet()
    {
        // No PDF labels or stored labels are set here, so each of the three labels comes from that
        // sheet's own title block.
        const QList<SheetInfo> sheets = SheetIndexer::sheets(sample());
        QCOMPARE(sheets.size(), 3);
        QCOMPARE(sheets[0].label.value_or("?"), QStringLiteral("S-101"));
        QCOMPARE(sheets[1].label.value_or("?"), QStringLiteral("S-201"));
        QCOMPARE(sheets[2].label.value_or("?"), QStringLiteral("S-301"));
    }

    // A sheet turned in the drawing keeps the number of its title block, drawn in the
    // lower right corner of the unturned sheet, over a grid reference ("C1") that the turn
    // brought into the lower right corner as shown.
    void aTurnedSheetKeepsItsTitleBlockNumber_data()
    {
        QTest::addColumn<int>("rotation");
        QTest::newRow("quarter turn") << 90;
        QTest::newRow("half turn") << 180;
        QTest::newRow("three quarter turns") << 270;
    }

    void aTurnedSheetKeepsItsTitleBlockNumber()
    {
        QFETCH(int, rotation);
        const PdfDocument doc = sample();
        PdfPage page = doc.page(1);
        // Only the page's rotation changes, and label() must still give S-201, the same number the
        // unturned sheet gives.
        page.setRotation(rotation);
        QCOMPARE(SheetIndexer::label(page).value_or("?"), QStringLiteral("S-201"));
    }

    void pdfLabelsThatRepeatThePageNumberDoNotCount()
    {
        PdfDocument doc = sample();
        // Page 0's label comes back trimmed. Page 1's "3" is kept because that page's own number
        // is 2.
        setPageLabels(doc, {{0, "  A-001 "}, {1, "3"}, {2, "3"}});
        QCOMPARE(SheetIndexer::label(doc.page(0)).value_or("?"), QStringLiteral("A-001"));
        QCOMPARE(SheetIndexer::label(doc.page(1)).value_or("?"), QStringLiteral("3"));
        // On the third page "3" is just its number: the title block decides.
        QCOMPARE(SheetIndexer::label(doc.page(2)).value_or("?"), QStringLiteral("S-301"));
    }

    void storedLabelWins()
    {
        PdfDocument doc = sample();
        PdfPage page = doc.page(0);
        PageMetadata unlabelled;
        PageMetadata labelledMeta;
        labelledMeta.sheetLabel = QStringLiteral("E-2");
        // The first annotation's metadata has no sheet label, and it does not hide the "E-2"
        // carried by the second one.
        page.createAnnotation("Square", QRectF(0, 0, 1, 1)).putTextString("AmbrelithPageData", QString::fromUtf8(unlabelled.encodedJSON()));
        page.createAnnotation("Square", QRectF(0, 0, 1, 1)).putTextString("AmbrelithPageData", QString::fromUtf8(labelledMeta.encodedJSON()));
        QCOMPARE(SheetIndexer::storedLabel(page).value_or("?"), QStringLiteral("E-2"));
        // The stored label also beats the title block, which reads S-101 on this sheet.
        QCOMPARE(SheetIndexer::label(page).value_or("?"), QStringLiteral("E-2"));
    }

    // The cheap title reads stored labels and PDF page labels only, never the page's text.
    void cheapSheetTitle_data()
    {
        QTest::addColumn<std::optional<QString>>("pdfLabel");
        QTest::addColumn<std::optional<QString>>("stored");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("title");
        const std::optional<QString> none;
        QTest::newRow("no labels: the number, not the title block") << none << none << 2 << "Sheet 3";
        QTest::newRow("PDF label repeating the number") << std::optional<QString>("3") << none << 2 << "Sheet 3";
        QTest::newRow("PDF label of another number") << std::optional<QString>("4") << none << 2 << "4";
        // Unlike label(), the cheap title keeps a PDF label's spaces.
        QTest::newRow("PDF label kept with its spaces") << std::optional<QString>(" 3 ") << none << 2 << " 3 ";
        QTest::newRow("PDF label") << std::optional<QString>("A-101") << none << 2 << "A-101";
        // An empty PDF label falls back to "Sheet N", while an empty stored label is returned as
        // it is.
        QTest::newRow("empty PDF label") << std::optional<QString>("") << none << 2 << "Sheet 3";
        QTest::newRow("stored label wins")
            << std::optional<QString>("A-101") << std::optional<QString>("E-2") << 2 << "E-2";
        QTest::newRow("stored empty label") << std::optional<QString>("A-101") << std::optional<QString>("") << 2 << "";
        // Index 7 is past the three sheets, so the title is just the 1-based number, "Sheet 8".
        QTest::newRow("no such sheet") << std::optional<QString>("A-101") << none << 7 << "Sheet 8";
    }

    void cheapSheetTitle()
    {
        QFETCH(std::optional<QString>, pdfLabel);
        QFETCH(std::optional<QString>, stored);
        QFETCH(int, index);
        QFETCH(QString, title);
        PdfDocument doc = sample();
        if (pdfLabel)
            setPageLabels(doc, {{0, "A-001"}, {1, "A-002"}, {2, *pdfLabel}});
        if (stored) {
            PageMetadata metadata;
            metadata.sheetLabel = stored;
            doc.page(2)
                .createAnnotation("Square", QRectF(0, 0, 1, 1))
                .putTextString("AmbrelithPageData", QString::fromUtf8(metadata.encodedJSON()));
        }
        QCOMPARE(SheetIndexer::cheapSheetTitle(doc, index), title);
    }

    void matchesTypedText_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QList<SheetInfo>>("sheets");
        QTest::addColumn<int>("pageCount");
        QTest::addColumn<int>("expected"); // -1: nothing

        // With forty unlabelled sheets, "12" can only match as a sheet number, giving index 11.
        const auto forty = labelled(QList<std::optional<QString>>(40));
        const auto ten = labelled({"A-101", "A-102", "S-12", "0 GENERAL", "X-3", {}, {}, {}, {}, {}});
        QTest::newRow("sheet number") << "12" << forty << 40 << 11;
        // With ten pages, "12" is past the count and is matched as text instead, finding "S-12" at
        // index 2. In the same way, "0" and "-3" fall to text and find "0 GENERAL" and "X-3".
        QTest::newRow("number beyond the count is text") << "12" << ten << 10 << 2;
        QTest::newRow("zero is text") << "0" << ten << 10 << 3;
        QTest::newRow("negative is text") << "-3" << ten << 10 << 4;
        QTest::newRow("punctuation ignored") << "a101" << ten << 10 << 0;
        // "10" is past five pages, so it is matched as text. Both labels contain it, but "10-B"
        // starts with it, so index 1 wins over "A-110".
        QTest::newRow("prefix preferred") << "10" << labelled({"A-110", "10-B", {}, {}, {}}) << 5 << 1;
        // A query of only punctuation matches no sheet here, whereas filter below returns every
        // sheet for one.
        QTest::newRow("only punctuation") << "--" << ten << 10 << -1;
        QTest::newRow("nothing matches") << "Z9" << ten << 10 << -1;
    }

    void matchesTypedText()
    {
        QFETCH(QString, query);
        QFETCH(QList<SheetInfo>, sheets);
        QFETCH(int, pageCount);
        QFETCH(int, expected);
        // value_or(-1) turns "no match" into -1 to fit the int column.
        QCOMPARE(SheetIndexer::match(query, sheets, pageCount).value_or(-1), expected);
    }

    void filtersSheets()
    {
        const auto sheets = labelled({"S-201", "A-102", "S2.03", {}, "B-15"});
        // A blank or punctuation-only query leaves the list whole.
        QCOMPARE(SheetIndexer::filter("  ", sheets), sheets);
        QCOMPARE(SheetIndexer::filter("-.", sheets), sheets);
        // Case and punctuation are ignored, so "s2" finds "S-201" and "S2.03" but not "A-102".
        QCOMPARE(SheetIndexer::filter("s2", sheets), (QList<SheetInfo>{sheets[0], sheets[2]}));
        QCOMPARE(SheetIndexer::filter("5", sheets), (QList<SheetInfo>{sheets[4]}));
        // The unlabelled fourth sheet is found through its 1-based number, 4.
        QCOMPARE(SheetIndexer::filter("4", sheets), (QList<SheetInfo>{sheets[3]}));
    }
};

QTEST_GUILESS_MAIN(TestSheetIndexer)
#include "TestSheetIndexer.moc"
