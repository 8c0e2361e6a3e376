// The same scenes as the reference images drawn through the PDF paint device, read back by
// MuPDF and by poppler, match the raster drawing; blend modes reach the PDF as /BM.

#include "RenderCases.h"

#include "Pdf/PdfDocument.h"

#include <QRegularExpression>
#include <QTest>

using namespace rendercases;

namespace {

QByteArray uncompressed(const QByteArray& pdf)
{
    const PdfDocument document = PdfDocument::openBytes(pdf, QStringLiteral("test.pdf"));
    PdfDocument::WriteOptions options;
    options.compress = false;
    return document.toBytes(options);
}

const Case& findCase(const QString& name)
{
    for (const Case& c : allCases()) {
        if (c.name == name)
            return c;
    }
    qFatal("no case %s", qPrintable(name));
}

} // namespace

class TestRenderPdf : public QObject
{
    Q_OBJECT

private slots:
    void matchesRaster_data()
    {
        QTest::addColumn<int>("index");
        for (int i = 0; i < allCases().size(); ++i) {
            if (allCases()[i].pdf.compared)
                QTest::newRow(qPrintable(allCases()[i].name)) << i;
        }
    }

    // Vector output looks like the canvas: MuPDF and poppler both render it like the raster,
    // each within the limits of its case.
    void matchesRaster()
    {
        QFETCH(int, index);
        const Case& c = allCases()[index];
        const PdfCheck& check = c.pdf;
        const QRectF box = boxFor(c);
        const QImage image = raster(box, c.rotation, c.scene, check.scale);
        const QByteArray pdf = pdfPage(box, c.rotation, c.scene);
        const QImage mupdf = mupdfRender(pdf, check.scale);
        const QImage poppler = popplerRender(pdf, check.scale);
        QVERIFY(!mupdf.isNull());
        QVERIFY(!poppler.isNull());
        keep(c.name + QStringLiteral("-raster"), image);
        keep(c.name + QStringLiteral("-mupdf"), mupdf);
        keep(c.name + QStringLiteral("-poppler"), poppler);
        const Difference byMupdf = compare(image, mupdf, check.tolerance, check.halvings);
        const Difference byPoppler = compare(image, poppler, check.tolerance, check.halvings);
        QVERIFY2(byMupdf.mean < check.mean && byMupdf.differingShare < check.mupdfShare,
                 qPrintable(QStringLiteral("MuPDF: ") + byMupdf.describe()));
        QVERIFY2(byPoppler.mean < check.mean && byPoppler.differingShare < check.popplerShare,
                 qPrintable(QStringLiteral("poppler: ") + byPoppler.describe()));
    }

    // A text highlight multiplies on paper as on screen; a tinted snip screens its page.
    void blendModesReachThePdf_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("blendModes");
        QTest::newRow("text highlight") << "kind-texthighlight" << QStringList{"/Multiply"};
        QTest::newRow("tinted snip") << "snip-tint" << QStringList{"/Screen", "/Multiply"};
        QTest::newRow("background removed") << "snip-removed-background" << QStringList{"/Multiply"};
        QTest::newRow("appearance: no multiply") << "snip-removed-background-appearance" << QStringList{};
    }

    void blendModesReachThePdf()
    {
        QFETCH(QString, name);
        QFETCH(QStringList, blendModes);
        const Case& c = findCase(name);
        const QByteArray pdf = uncompressed(pdfPage(boxFor(c), c.rotation, c.scene));
        const QString text = QString::fromLatin1(pdf);
        for (const QString& mode : blendModes)
            QVERIFY2(text.contains(QRegularExpression(QStringLiteral("/BM\\s*") + mode)), qPrintable(mode));
        if (blendModes.isEmpty())
            QVERIFY(!text.contains(QRegularExpression(QStringLiteral("/BM\\s*/(Multiply|Screen)"))));
    }

    // Snips and their backdrop stay vector in a PDF: pages become forms, never images.
    void snipsStayVector()
    {
        const Case& c = findCase(QStringLiteral("snip-removed-background-rotated"));
        const QByteArray pdf = uncompressed(pdfPage(boxFor(c), c.rotation, c.scene));
        const QString text = QString::fromLatin1(pdf);
        QVERIFY(text.contains(QRegularExpression(QStringLiteral("/Subtype\\s*/Form"))));
        QVERIFY(!text.contains(QRegularExpression(QStringLiteral("/Subtype\\s*/Image"))));
    }
};

QTEST_MAIN(TestRenderPdf)
#include "TestRenderPdf.moc"
