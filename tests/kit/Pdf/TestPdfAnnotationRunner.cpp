/*
 * Builds small one-page PDFs in memory and checks that drawing the annotation under test by itself
 * gives exactly the pixels of drawing it together with a square that has no appearance. The data
 * function pairs each document with a flag saying whether any ink should show. The test function
 * opens the document, draws both ways at scale 2 and through a user-to-pixel transform, and
 * compares the results. The inked helper decides visibility by looking for any pixel with nonzero
 * alpha.
 */
#include "Pdf/PdfDocument.h"
#include "Pdf/PdfObject.h"
#include "Pdf/PdfPage.h"

#include "TestPdfs.h"

#include <QImage>
#include <QtTest>

// Other programs' annotations that carry their own appearance are drawn from it without
// loading the page's other annotations. Each must come out exactly as MuPDF's own page
// draws it: an annotation without an appearance in the same request makes the drawing go
// through MuPDF's page, which gives the reference.
class TestPdfAnnotationRunner : public QObject
{
    Q_OBJECT

private slots:
    void drawnAsMuPdfDrawsThem_data();
    void drawnAsMuPdfDrawsThem();
};

namespace {

// The /Length counts only content's bytes, not the newline before endstream, so a reader gets back
// exactly content; dictionary is spliced in as it stands and must hold whole dictionary entries.
QByteArray formXObject(const QByteArray& dictionary, const QByteArray& content)
{
    return "<< /Type /XObject /Subtype /Form " + dictionary + " /Length " + QByteArray::number(content.size()) +
           " >>\nstream\n" + content + "\nendstream";
}

// A 200 × 200 page carrying the annotation under test (object 5) and, far to the right, a
// square with no appearance (object 6); further objects follow as 7, 8, … .
QByteArray annotatedPage(const QByteArray& annotation, const QList<QByteArray>& more, int rotate = 0,
                         const QByteArray& catalogExtra = {})
{
    // The order here fixes the object numbers the strings refer to: catalog 1, page tree 2, page
    // 3, contents 4.
    QList<QByteArray> objects;
    objects.append("<< /Type /Catalog /Pages 2 0 R " + catalogExtra + " >>");
    objects.append("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    objects.append("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Rotate " + QByteArray::number(rotate) +
                   " /Contents 4 0 R /Annots [5 0 R 6 0 R] >>");
    // The page's own contents draw nothing, so any ink in a picture comes from annotations.
    objects.append("<< /Length 3 >>\nstream\nq Q\nendstream");
    objects.append(annotation);
    objects.append("<< /Type /Annot /Subtype /Square /Rect [180 180 195 195] /C [0 0 1] >>");
    objects.append(more);
    return assemblePdf(objects);
}

// The 60 × 40 point rectangle at (20, 20) matches the 60 × 40 box of the plain form below, so that
// appearance lands unscaled.
const QByteArray redSquare = "<< /Type /Annot /Subtype /Square /Rect [20 20 80 60] /AP << /N 7 0 R >> >>";
// Fills the whole box red, then strokes a blue 4-point-wide frame inset by 5.
const QByteArray redFill = "1 0 0 rg 0 0 60 40 re f 0 0 1 RG 4 w 5 5 50 30 re S";

// Stops at the first pixel with any alpha; an image with no pixels, or all transparent ones, gives
// false.
bool inked(const QImage& image)
{
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(image.pixel(x, y)))
                return true;
        }
    }
    return false;
}

} // namespace

void TestPdfAnnotationRunner::drawnAsMuPdfDrawsThem_data()
{
    QTest::addColumn<QByteArray>("pdf");
    QTest::addColumn<bool>("shows");

    const QByteArray box = "/BBox [0 0 60 40]";
    QTest::newRow("a stream") << annotatedPage(redSquare, {formXObject(box, redFill)}) << true;
    // The 30 × 20 box at (10, 10) has to be stretched onto the 60 × 40 rectangle, twice in each
    // direction.
    QTest::newRow("fitted to its rectangle")
        << annotatedPage(redSquare, {formXObject("/BBox [10 10 40 30]", "1 0 0 rg 10 10 30 20 re f 0 g 10 10 m 40 30 l S")})
        << true;
    // The matrix maps (x, y) to (−y, x), so the 40 × 60 box becomes 60 wide and 40 tall, the
    // rectangle's shape.
    QTest::newRow("turned by its matrix")
        << annotatedPage(redSquare, {formXObject("/BBox [0 0 40 60] /Matrix [0 1 -1 0 0 0]",
                                          "1 0 0 rg 0 0 20 60 re f 0 0 1 rg 20 0 20 60 re f")})
        << true;
    // AS /Off selects object 8, the green fill, rather than object 7.
    QTest::newRow("state named by AS")
        << annotatedPage("<< /Type /Annot /Subtype /Square /Rect [20 20 80 60] /AP << /N << /On 7 0 R /Off 8 0 R >> "
                         ">> /AS /Off >>",
                         {formXObject(box, redFill), formXObject(box, "0 1 0 rg 0 0 60 40 re f")})
        << true;
    QTest::newRow("translucent group")
        << annotatedPage(redSquare,
                         {formXObject(box + " /Group << /S /Transparency >> /Resources << /ExtGState << /a << /ca 0.4 "
                                     "/BM /Multiply >> >> >>",
                               "/a gs 1 0 0 rg 0 0 60 40 re f 0 0 1 rg 20 10 40 30 re f")})
        << true;
    QTest::newRow("on a turned page") << annotatedPage(redSquare, {formXObject(box, redFill)}, 90) << true;
    // Each /F value is one flag bit: 1 invisible, 2 hidden, 32 not for viewing; any of them alone
    // must leave the picture blank.
    for (const auto& [name, flag] : {std::pair{"invisible", 1}, {"hidden", 2}, {"not for viewing", 32}}) {
        QTest::newRow(name) << annotatedPage("<< /Type /Annot /Subtype /Square /Rect [20 20 80 60] /F " +
                                                 QByteArray::number(flag) + " /AP << /N 7 0 R >> >>",
                                             {formXObject(box, redFill)})
                            << false;
    }
    // Pop-ups and links, even with an appearance, are never drawn.
    for (const char* subtype : {"Popup", "Link"}) {
        QTest::addRow("%s", subtype) << annotatedPage("<< /Type /Annot /Subtype /" + QByteArray(subtype) +
                                                          " /Rect [20 20 80 60] /AP << /N 7 0 R >> >>",
                                                      {formXObject(box, redFill)})
                                     << false;
    }
    // Object 8 here is the optional content group, listed in the default configuration's OFF
    // array, so the annotation marked with it stays undrawn.
    QTest::newRow("in a layer turned off")
        << annotatedPage("<< /Type /Annot /Subtype /Square /Rect [20 20 80 60] /OC 8 0 R /AP << /N 7 0 R >> >>",
                         {formXObject(box, redFill), "<< /Type /OCG /Name (Comments) >>"}, 0,
                         "/OCProperties << /OCGs [8 0 R] /D << /OFF [8 0 R] >> >>")
        << false;
}

void TestPdfAnnotationRunner::drawnAsMuPdfDrawsThem()
{
    QFETCH(QByteArray, pdf);
    QFETCH(bool, shows);
    const PdfDocument document = PdfDocument::openBytes(pdf, QStringLiteral("annotated.pdf"));
    const PdfPage page = document.page(0);
    const QList<PdfObject> annotations = page.annotations();
    // annotations[0] is taken to be object 5, listed first in /Annots.
    QCOMPARE(annotations.size(), 2);
    // The left 170 points of the page: the square without an appearance lies beyond.
    const QRect clip(0, 0, 340, 400);
    const QImage alone = page.renderAnnotations({annotations[0]}, 2.0, clip);
    // Including object 6 sends the drawing through MuPDF's page; the clip keeps object 6 itself
    // out of both images.
    const QImage throughMuPdf = page.renderAnnotations(annotations, 2.0, clip);
    QVERIFY(!alone.isNull());
    QCOMPARE(alone, throughMuPdf);
    QCOMPARE(inked(alone), shows);

    // Placed in user space as the flattener asks for it, the same.
    const QTransform userToPixel = QTransform::fromScale(2, -2) * QTransform::fromTranslate(0, 400);
    QCOMPARE(page.renderAnnotationsTransparent({annotations[0]}, userToPixel, clip),
             page.renderAnnotationsTransparent(annotations, userToPixel, clip));
}

QTEST_GUILESS_MAIN(TestPdfAnnotationRunner)
#include "TestPdfAnnotationRunner.moc"
