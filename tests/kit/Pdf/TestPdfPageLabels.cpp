/*
 * Tests page labels. formatNumber turns a number into text in one label style, and label reads the
 * catalog's /PageLabels number tree to give a page's label. The second test builds such a tree in
 * memory on a sample document and checks a style change, a prefix and a start value.
 */
#include "Pdf/PdfDocument.h"
#include "Pdf/PdfPageLabels.h"

#include <QtTest>

class TestPdfPageLabels : public QObject
{
    Q_OBJECT

private slots:
    void formatsEachStyle_data()
    {
        QTest::addColumn<char>("style");
        QTest::addColumn<long long>("number");
        QTest::addColumn<QString>("text");
        QTest::newRow("decimal") << 'D' << 12LL << "12";
        // 1994 is M + CM + XC + IV.
        QTest::newRow("upper roman") << 'R' << 1994LL << "MCMXCIV";
        QTest::newRow("lower roman") << 'r' << 4LL << "iv";
        QTest::newRow("upper letters") << 'A' << 1LL << "A";
        // Letters past z repeat: 27 is aa and 28 is bb.
        QTest::newRow("letters wrap by repeating") << 'a' << 28LL << "bb";
        // A style letter that is not known gives empty text.
        QTest::newRow("unknown style") << 'X' << 3LL << "";
    }

    void formatsEachStyle()
    {
        QFETCH(char, style);
        QFETCH(long long, number);
        QFETCH(QString, text);
        QCOMPARE(PdfPageLabels::formatNumber(style, number), text);
    }

    void readsRangesWithPrefixAndStart()
    {
        PdfDocument doc = PdfDocument::open(QStringLiteral(AMBRELITH_SOURCE_DIR "/samples/structural-set.pdf"));
        // The sample has no /PageLabels entry, so page 0 has no label at all.
        QVERIFY(!PdfPageLabels::label(doc, 0).has_value());

        PdfObject roman = doc.newDictionary();
        roman.putName("S", "r");
        PdfObject sheets = doc.newDictionary();
        sheets.putName("S", "D");
        sheets.putTextString("P", "S-");
        sheets.putInt("St", 101);
        // /Nums pairs each range's first page index with its label dictionary. Page 0 starts a
        // lower-roman range, and page 1 starts a decimal range with the prefix S- whose numbers
        // begin at 101.
        PdfObject nums = doc.newArray();
        nums.appendNumber(0);
        nums.append(roman);
        nums.appendNumber(1);
        nums.append(sheets);
        PdfObject tree = doc.newDictionary();
        tree.put("Nums", nums);
        PdfObject catalog = doc.catalog();
        // The tree becomes visible to label once it is set on the catalog; no save is needed.
        catalog.put("PageLabels", tree);

        QCOMPARE(PdfPageLabels::label(doc, 0).value_or("?"), QStringLiteral("i"));
        QCOMPARE(PdfPageLabels::label(doc, 1).value_or("?"), QStringLiteral("S-101"));
        // Page 2 is the second page of the range that starts at page 1, so its number is 101 + 1.
        QCOMPARE(PdfPageLabels::label(doc, 2).value_or("?"), QStringLiteral("S-102"));
    }
};

QTEST_GUILESS_MAIN(TestPdfPageLabels)
#include "TestPdfPageLabels.moc"
