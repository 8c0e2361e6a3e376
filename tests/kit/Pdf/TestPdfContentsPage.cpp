#include "Pdf/PdfContext.h"
#include "Pdf/PdfDisplayList.h"
#include "Pdf/PdfDocument.h"
#include "Pdf/PdfPage.h"

#include "TestPdfs.h"

#include <QImage>
#include <QtTest>

// The sheet's pictures run a page's contents on a page set up without its annotations.
// That set-up must still put the page in a transparency group when its contents blend, as
// MuPDF's own page does: a screen or difference blend over the bare white page otherwise
// comes out white or cyan instead of the colour drawn.
class TestPdfContentsPage : public QObject
{
    Q_OBJECT

private slots:
    void blendedContentsKeepTheirColours_data();
    void blendedContentsKeepTheirColours();
    void annotationsAreLeftOut();
};

namespace {

// A 60 × 40 page carrying pageExtra and the resources given, drawing content; the other
// objects follow as objects 5, 6, … .
QByteArray fixture(const QByteArray& pageExtra, const QByteArray& resources, const QByteArray& content,
                   const QList<QByteArray>& more = {})
{
    QList<QByteArray> objects;
    objects.append("<< /Type /Catalog /Pages 2 0 R >>");
    objects.append("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    objects.append("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 60 40] /Contents 4 0 R /Resources " + resources + " " +
                   pageExtra + " >>");
    objects.append("<< /Length " + QByteArray::number(content.size()) + " >>\nstream\n" + content + "\nendstream");
    objects.append(more);
    return assemblePdf(objects);
}

QByteArray form(const QByteArray& dictionary, const QByteArray& content)
{
    return "<< /Type /XObject /Subtype /Form /BBox [0 0 60 40] /Length " + QByteArray::number(content.size()) + " " +
           dictionary + " >>\nstream\n" + content + "\nendstream";
}

// A blue square, and over it a red one drawn in the state /G. At twice the page's size,
// pixel (80, 4) lies on the red square alone.
const QByteArray blueThenRed = "0 0 1 rg 5 5 30 30 re f /G gs 1 0 0 rg 15 15 30 30 re f";
const QByteArray redOnly = "0 0 1 rg 5 5 30 30 re f /F Do";
const QPoint onRedAlone(80, 4);
const QRgb red = 0xffff0000;

} // namespace

void TestPdfContentsPage::blendedContentsKeepTheirColours_data()
{
    QTest::addColumn<QByteArray>("pdf");
    QTest::addColumn<QPoint>("probe");
    QTest::addColumn<QRgb>("colour");

    const QByteArray state = "<< /ExtGState << /G 5 0 R >> >>";
    for (const char* mode : {"/Normal", "/Screen", "/Difference", "[/Screen /Normal]"})
        QTest::addRow("blend %s", mode) << fixture("", state, blueThenRed, {"<< /BM " + QByteArray(mode) + " >>"})
                                        << onRedAlone << red;
    QTest::newRow("state inherited from the page tree")
        << assemblePdf(
               {"<< /Type /Catalog /Pages 2 0 R >>",
                "<< /Type /Pages /Kids [3 0 R] /Count 1 /Resources << /ExtGState << /G 5 0 R >> >> >>",
                "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 60 40] /Contents 4 0 R >>",
                "<< /Length " + QByteArray::number(blueThenRed.size()) + " >>\nstream\n" + blueThenRed + "\nendstream",
                "<< /BM /Screen >>"})
        << onRedAlone << red;

    // Forms: a blend two forms down, one resource dictionary shared by two forms (read
    // once), and a form that draws itself (the reading ends).
    const QByteArray red = "/G gs 1 0 0 rg 15 15 30 30 re f";
    QTest::newRow("blend two forms down")
        << fixture("", "<< /XObject << /F 5 0 R >> >>", redOnly,
                   {form("/Resources << /XObject << /F2 6 0 R >> >>", "/F2 Do"),
                    form("/Resources << /ExtGState << /G 7 0 R >> >>", red), "<< /BM /Screen >>"})
        << onRedAlone << ::red;
    QTest::newRow("shared resources") << fixture("", "<< /XObject << /A 5 0 R /F 6 0 R >> >>", "/A Do " + redOnly,
                                                 {form("/Resources 7 0 R", "0 0 1 1 re f"),
                                                  form("/Resources 7 0 R", red), "<< /ExtGState << /G 8 0 R >> >>",
                                                  "<< /BM /Difference >>"})
                                      << onRedAlone << ::red;
    QTest::newRow("form drawing itself") << fixture("", "<< /XObject << /F 5 0 R >> >>", "/F Do",
                                                    {form("/Resources 6 0 R", "0 0 9 9 re f"),
                                                     "<< /XObject << /F 5 0 R >> >>"})
                                         << QPoint(6, 74) << QRgb(0xff000000);
}

void TestPdfContentsPage::blendedContentsKeepTheirColours()
{
    QFETCH(QByteArray, pdf);
    QFETCH(QPoint, probe);
    QFETCH(QRgb, colour);
    const PdfDocument document = PdfDocument::openBytes(pdf, QStringLiteral("fixture.pdf"));
    const QImage image = document.page(0).render(2.0);
    QCOMPARE(image.size(), QSize(120, 80));
    QCOMPARE(image.pixel(probe), colour);
    // The sheet's tiles come from the display list: the same page set-up, the same pixels.
    QCOMPARE(document.page(0).displayList().render(PdfContext::current(), 2.0, image.rect()), image);
}

void TestPdfContentsPage::annotationsAreLeftOut()
{
    // Fifty annotations with no appearance of their own: the contents come out as on the
    // same page without them, and the annotations stay on the page.
    QByteArray annots;
    QList<QByteArray> more;
    for (int i = 0; i < 50; ++i) {
        annots += QByteArray::number(5 + i) + " 0 R ";
        more.append("<< /Type /Annot /Subtype /Square /Rect [" + QByteArray::number(i) + " 0 " +
                    QByteArray::number(i + 8) + " 8] /C [1 0 0] /IC [0 1 0] >>");
    }
    const QByteArray content = "0 0 1 rg 5 5 30 30 re f";
    const PdfDocument annotated =
        PdfDocument::openBytes(fixture("/Annots [" + annots + "]", "<< >>", content, more), QStringLiteral("a.pdf"));
    const PdfDocument bare = PdfDocument::openBytes(fixture("", "<< >>", content), QStringLiteral("b.pdf"));

    QCOMPARE(annotated.page(0).render(2.0), bare.page(0).render(2.0));
    QCOMPARE(annotated.page(0).displayList().render(PdfContext::current(), 2.0, QRect(0, 0, 120, 80)),
             bare.page(0).render(2.0));
    QCOMPARE(annotated.page(0).annotations().size(), 50);
    // Drawn on their own, the annotations are still there to be seen.
    const QImage drawn =
        annotated.page(0).renderAnnotations(annotated.page(0).annotations(), 2.0, QRect(0, 0, 120, 80));
    QVERIFY(qAlpha(drawn.pixel(8, 72)) > 0);
}

QTEST_GUILESS_MAIN(TestPdfContentsPage)
#include "TestPdfContentsPage.moc"
