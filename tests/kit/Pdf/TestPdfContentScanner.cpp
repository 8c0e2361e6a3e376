/*
 * Tests a scanner that walks a page's content stream and the forms it draws, reporting path
 * building to a handler in page coordinates. A Recorder turns each report into one line and can
 * call stopScan or throw once a set number of lines exist. Pages carry a form named F that shares
 * the page's resources, so it can draw itself. Data rows compare recorded lines with expected
 * ones; other tests check stopping, a throwing handler, and input that cannot be scanned.
 */
#include "Pdf/PdfContentScanner.h"
#include "Pdf/PdfContext.h"
#include "Pdf/PdfDocument.h"
#include "Pdf/PdfPageBuilder.h"
#include "TestData.h"

#include <QFile>
#include <QtTest>

#include <stdexcept>

namespace {

// QString::number prints at most six significant digits and drops a zero fraction, so 12.0 reads
// "12".
QString text(QPointF p)
{
    return QString::number(p.x()) + QLatin1Char(' ') + QString::number(p.y());
}

// Writes every report as one line, for comparison with the expected lines.
class Recorder : public PdfContentScanner::Handler
{
public:
    QStringList lines;
    // Both counts start at −1, which lines.size() never equals, so neither stopping nor throwing
    // happens unless a test sets it.
    int stopAfter = -1;
    int throwAfter = -1;

    void moveTo(QPointF p) override { add(QStringLiteral("m ") + text(p)); }
    void lineTo(QPointF p) override { add(QStringLiteral("l ") + text(p)); }
    // Only the end point is recorded, so c, v and y all show as one "c" line.
    void curveTo(QPointF end) override { add(QStringLiteral("c ") + text(end)); }
    void closePath() override { add(QStringLiteral("h")); }
    void rectangle(const QPointF (&c)[4]) override
    {
        add(QStringLiteral("re %1, %2, %3, %4").arg(text(c[0]), text(c[1]), text(c[2]), text(c[3])));
    }
    void beginForm() override { add(QStringLiteral("begin")); }
    // Appends directly rather than through add, so once throwAfter is reached ending a form cannot
    // throw again, and an "end" is recorded even after a stop or a throw.
    void endForm() override { lines.append(QStringLiteral("end")); }

private:
    // The throw is checked before appending and the stop after: with throwAfter 3 the fourth
    // report throws unrecorded, with stopAfter 3 the third is recorded and then stops the scan.
    void add(const QString& line)
    {
        if (int(lines.size()) == throwAfter)
            throw std::runtime_error("handler failure");
        lines.append(line);
        if (int(lines.size()) == stopAfter)
            stopScan();
    }
};

// A document with one page drawing content, and the form "F" drawing formContent, whose
// resources are the page's (so it can draw itself).
PdfPage pageWithForm(const PdfDocument& doc, const QByteArray& content, const QByteArray& formContent,
                     const QTransform& formMatrix = QTransform())
{
    PdfObject xobjects = doc.addDictionary();
    PdfObject resources = doc.addDictionary();
    resources.put("XObject", xobjects);
    // The form gets the same resources dictionary holding F, so "/F Do" inside the form finds
    // itself.
    xobjects.put("F", PdfPageBuilder::addForm(doc, formContent, QRectF(0, 0, 10, 10), formMatrix, resources));
    return PdfPageBuilder::addPage(doc, QRectF(0, 0, 100, 100), content, resources);
}

} // namespace

class TestPdfContentScanner : public QObject
{
    Q_OBJECT

private slots:
    void reports_data();
    void reports();
    void stopScanEndsTheScan();
    void handlerFailureEndsTheScan();
    void unreadableInput();
};

void TestPdfContentScanner::reports_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QByteArray>("formContent");
    QTest::addColumn<QStringList>("expected");

    // The rectangle 1 1 2 3 is reported as its four corners, counterclockwise from (1, 1).
    QTest::newRow("path operators") << QByteArray("1 2 m 3 4 l 0 0 1 1 5 6 c 7 7 8 9 v 7 7 10 11 y h 1 1 2 3 re S")
                                    << QByteArray()
                                    << QStringList{
                                           "m 1 2", "l 3 4", "c 5 6", "c 8 9", "c 10 11", "h", "re 1 1, 3 1, 3 4, 1 4"};
    QTest::newRow("painting, text and colour are not reported")
        << QByteArray("1 0 0 RG 0.5 g 2 w BT (x) Tj ET 1 2 m S f n W n") << QByteArray() << QStringList{"m 1 2"};
    // The second cm applies first: (1, 1) doubles to (2, 2), then shifts by 10 to (12, 2).
    QTest::newRow("cm applies before the transform in force")
        << QByteArray("1 0 0 1 10 0 cm 2 0 0 2 0 0 cm 1 1 m") << QByteArray() << QStringList{"m 12 2"};
    // The unmatched second Q leaves the transform as it is, so the last point comes out unmoved.
    QTest::newRow("q and Q") << QByteArray("q 1 0 0 1 5 5 cm 0 0 m Q 0 0 m Q 1 1 m") << QByteArray()
                             << QStringList{"m 5 5", "m 0 0", "m 1 1"};
    // After the form ends, the page transform still holds its shift of 100, so 1 1 l gives 101 1.
    QTest::newRow("a form under its matrix and the page transform")
        << QByteArray("1 0 0 1 100 0 cm /F Do 1 1 l") << QByteArray("0 0 m 1 0 l")
        << QStringList{"begin", "m 100 0", "l 101 0", "end", "l 101 1"};
    // Only entering F from inside F is refused; the page's second Do enters it again.
    QTest::newRow("a form drawing itself is not entered again")
        << QByteArray("/F Do /F Do") << QByteArray("0 0 m /F Do")
        << QStringList{"begin", "m 0 0", "end", "begin", "m 0 0", "end"};
}

void TestPdfContentScanner::reports()
{
    QFETCH(QByteArray, content);
    QFETCH(QByteArray, formContent);
    QFETCH(QStringList, expected);
    PdfDocument doc = PdfDocument::create();
    Recorder recorder;
    QVERIFY(PdfContentScanner::scan(pageWithForm(doc, content, formContent), recorder));
    QCOMPARE(recorder.lines, expected);
}

void TestPdfContentScanner::stopScanEndsTheScan()
{
    PdfDocument doc = PdfDocument::create();
    const PdfPage page = pageWithForm(doc, "0 0 m /F Do 9 9 m", "1 1 m 2 2 m 3 3 m");
    Recorder recorder;
    recorder.stopAfter = 3; // stops inside the form: the form still ends, nothing else comes
    QVERIFY(PdfContentScanner::scan(page, recorder));
    QCOMPARE(recorder.lines, (QStringList{"m 0 0", "begin", "m 1 1", "end"}));
}

void TestPdfContentScanner::handlerFailureEndsTheScan()
{
    PdfDocument doc = PdfDocument::create();
    const PdfPage page = pageWithForm(doc, "0 0 m /F Do 9 9 m", "1 1 m 2 2 m");
    Recorder recorder;
    // The fourth report, "m 2 2", throws: scan returns false, the form still ends, and 9 9 m is
    // never reached.
    recorder.throwAfter = 3;
    QVERIFY(!PdfContentScanner::scan(page, recorder));
    QCOMPARE(recorder.lines, (QStringList{"m 0 0", "begin", "m 1 1", "end"}));
}

void TestPdfContentScanner::unreadableInput()
{
    Recorder recorder;
    QVERIFY(!PdfContentScanner::scan(PdfPage(), recorder));
    QVERIFY(!PdfContentScanner::scan(PdfContext::main(), QByteArray("%PDF-1.7 nothing"), 0, recorder));

    PdfDocument doc = PdfDocument::create();
    PdfPageBuilder::addPage(doc, QRectF(0, 0, 100, 100), "1 2 m");
    const QByteArray bytes = doc.toBytes({});
    // The document has only page 0, so indexes 1 and −1 both fail.
    QVERIFY(!PdfContentScanner::scan(PdfContext::main(), bytes, 1, recorder));
    QVERIFY(!PdfContentScanner::scan(PdfContext::main(), bytes, -1, recorder));
    // Failed scans report nothing to the handler.
    QVERIFY(recorder.lines.isEmpty());
    QVERIFY(PdfContentScanner::scan(PdfContext::main(), bytes, 0, recorder));
    QCOMPARE(recorder.lines, QStringList{"m 1 2"});

    // The file needs a password, which is not given, so it cannot be scanned.
    QFile locked(testdata::path("encrypted/aes128_user-pw_password.pdf"));
    QVERIFY(locked.open(QIODevice::ReadOnly));
    QVERIFY(!PdfContentScanner::scan(PdfContext::main(), locked.readAll(), 0, recorder));
}

QTEST_GUILESS_MAIN(TestPdfContentScanner)
#include "TestPdfContentScanner.moc"
