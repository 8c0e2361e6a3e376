// Text search without a window: a sheet's text as read (line breaks as spaces, case folded),
// every match with its boxes and context, and finds over real drawings from their bytes.
#include "Navigation/PageText.h"
#include "Navigation/TextSearchEngine.h"

#include "TestData.h"
#include "TestPdfs.h"

#include <QFile>
#include <QTest>

#include <atomic>

Q_DECLARE_METATYPE(QList<QStringList>)

namespace {

// A page's characters laid out as the given lines, each character 6 wide and 10 high,
// lines 20 apart downwards.
QList<PdfTextChar> chars(const QStringList& lines)
{
    QList<PdfTextChar> result;
    for (int l = 0; l < lines.size(); ++l) {
        const QList<uint> codes = lines[l].toUcs4();
        for (int i = 0; i < codes.size(); ++i) {
            PdfTextChar c;
            c.character = char32_t(codes[i]);
            c.box = QRectF(10 + 6 * i, 500 - 20 * l, 6, 10);
            c.line = l;
            result.append(c);
        }
    }
    return result;
}

QByteArray fileBytes(const char* relative)
{
    QFile file(testdata::path(relative));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

QStringList contexts(const QList<TextSearchMatch>& matches)
{
    QStringList result;
    for (const TextSearchMatch& match : matches)
        result.append(match.context);
    return result;
}

} // namespace

class TestTextSearchEngine : public QObject
{
    Q_OBJECT

private slots:
    // What a query finds on a page, and the context each match shows.
    void matchesOnAPage_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("found");
        QTest::newRow("case folded beyond ASCII")
            << QStringList{"ÉTAGE 1", "étage 2"} << "étage" << QStringList{"ÉTAGE 1 étage 2", "ÉTAGE 1 étage 2"};
        QTest::newRow("umlaut") << QStringList{"MÄRZ"} << "märz" << QStringList{"MÄRZ"};
        QTest::newRow("phrase over a line break")
            << QStringList{"SEE DETAIL", "PLAN FOR"} << "detail plan" << QStringList{"SEE DETAIL PLAN FOR"};
        QTest::newRow("break after a space stays one space")
            << QStringList{"SEE ", "PLAN"} << "see plan" << QStringList{"SEE PLAN"};
        QTest::newRow("no overlaps") << QStringList{"aaaaa"} << "aa" << QStringList{"aaaaa", "aaaaa"};
        QTest::newRow("two spaces are searched") << QStringList{"A  B C D"} << "  " << QStringList{"A B C D"};
        QTest::newRow("nothing") << QStringList{"GRID A"} << "grid b" << QStringList{};
        QTest::newRow("context: 18 either side, white space collapsed")
            << QStringList{"0123456789abcdefghijKLM   XYZ\tzz 0123456789abcdefghij"} << "xyz"
            << QStringList{"89abcdefghijKLM XYZ zz 0123456789abcd"};
        // The 18 units either side end inside a pair of surrogates before the match and
        // between a letter and its accent after it: both stay whole.
        QTest::newRow("context keeps its end characters whole")
            << QStringList{QString::fromUtf8("x😀abcdefghijklmnopqKEYrstuvwxyz01234567e\u0301zz")} << "key"
            << QStringList{QString::fromUtf8("😀abcdefghijklmnopqKEYrstuvwxyz01234567e\u0301")};
        QTest::newRow("context at the start of the page")
            << QStringList{"A-101 FLOOR PLAN LEVEL ONE AND MORE"} << "a-101" << QStringList{"A-101 FLOOR PLAN LEVEL"};
    }

    void matchesOnAPage()
    {
        QFETCH(QStringList, lines);
        QFETCH(QString, query);
        QFETCH(QStringList, found);
        const QList<TextSearchMatch> matches = PageText::fromChars(chars(lines)).find(query, 4);
        QCOMPARE(contexts(matches), found);
        for (const TextSearchMatch& match : matches)
            QCOMPARE(match.pageIndex, 4);
    }

    // A match has one box per line it covers, spanning just its own characters.
    void boxesPerLine()
    {
        const PageText page = PageText::fromChars(chars({"SEE DETAIL", "PLAN FOR"}));
        const QList<TextSearchMatch> matches = page.find("detail plan", 0);
        QCOMPARE(matches.size(), 1);
        QCOMPARE(matches[0].lineBoxes, (QList<QRectF>{QRectF(10 + 6 * 4, 500, 36, 10), QRectF(10, 480, 24, 10)}));
        // One line: one box over the whole word.
        QCOMPARE(page.find("PLAN", 0).value(0).lineBoxes, (QList<QRectF>{QRectF(10, 480, 24, 10)}));
    }

    // Every match is kept, however many a page holds.
    void thousandsOnAPage()
    {
        QStringList lines;
        for (int i = 0; i < 200; ++i)
            lines.append(QString("door door door door door door door door door door"));
        QCOMPARE(PageText::fromChars(chars(lines)).find("DOOR", 0).size(), 2000);
    }

    // Finds over a PDF's bytes, through MuPDF's text of each page.
    void findsInAPdf_data()
    {
        QTest::addColumn<QByteArray>("pdf");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QList<int>>("pages");
        const QByteArray etage = textPdf({{"PLAN", "\311TAGE 1"}, {"\351tage 2 et \311TAGE 3"}});
        QTest::newRow("accented capitals fold") << etage << "étage" << QList<int>{0, 1, 1};
        QTest::newRow("phrase over a line break") << etage << "plan étage" << QList<int>{0};
        QList<QByteArray> crowded;
        for (int i = 0; i < 100; ++i)
            crowded.append(QByteArray("WALL ").repeated(20));
        QTest::newRow("2,000 on one page") << textPdf({crowded}) << "wall" << QList<int>(2000, 0);
        QTest::newRow("the A101 plan's sheet number")
            << fileBytes("drawings/interior-plan_A101_A2.pdf") << "a-101" << QList<int>{0};
        QTest::newRow("a sheet of the schematic set")
            << fileBytes("drawings/schematic_STMP157-LIME2_RevB1_5p.pdf") << "Id: 3/5" << QList<int>{2};
        QTest::newRow("a drawing without text")
            << fileBytes("drawings/schematic_A10-MICRO_RevB_A2_notext_dense.pdf") << "gnd" << QList<int>{};
        QTest::newRow("damaged bytes") << QByteArray("%PDF-1.4 not really") << "plan" << QList<int>{};
    }

    void findsInAPdf()
    {
        QFETCH(QByteArray, pdf);
        QFETCH(QString, query);
        QFETCH(QList<int>, pages);
        TextSearchEngine engine(pdf, "test.pdf");
        const std::optional<QList<TextSearchMatch>> matches = engine.find(query);
        QVERIFY(matches);
        QList<int> found;
        for (const TextSearchMatch& match : *matches) {
            found.append(match.pageIndex);
            QVERIFY(!match.lineBoxes.isEmpty());
            QVERIFY(match.context.contains(query, Qt::CaseInsensitive) || query.contains(' '));
        }
        QCOMPARE(found, pages);
    }

    // The plan's match lies where the sheet shows "A-101": inside the page, on one line.
    void matchBoxOnARealSheet()
    {
        TextSearchEngine engine(fileBytes("drawings/interior-plan_A101_A2.pdf"), "plan.pdf");
        const QList<TextSearchMatch> matches = engine.find("A-101").value_or(QList<TextSearchMatch>());
        QVERIFY(!matches.isEmpty());
        for (const TextSearchMatch& match : matches) {
            QCOMPARE(match.lineBoxes.size(), 1);
            const QRectF box = match.lineBoxes.first();
            QVERIFY(box.width() > 0 && box.height() > 0);
            QVERIFY(QRectF(0, 0, 1684, 1191).contains(box));
        }
    }

    // A find told to stop ends at its next sheet and gives nothing; the sheets it read are
    // kept, so the next find gives every match.
    void stopsAtTheNextSheet()
    {
        TextSearchEngine engine(fileBytes("drawings/schematic_STMP157-LIME2_RevB1_5p.pdf"), "set.pdf");
        int asked = 0;
        QVERIFY(!engine.find("Id:", [&] { return ++asked > 2; }));
        QCOMPARE(asked, 3);
        QCOMPARE(engine.pageCount(), 5);
        const std::optional<QList<TextSearchMatch>> all = engine.find("Id:");
        QVERIFY(all);
        QList<int> pages;
        for (const TextSearchMatch& match : *all)
            pages.append(match.pageIndex);
        QCOMPARE(pages, (QList<int>{0, 1, 2, 3, 4}));
    }
};

QTEST_GUILESS_MAIN(TestTextSearchEngine)
#include "TestTextSearchEngine.moc"
