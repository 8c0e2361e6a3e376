/*
 * Checks flattening, in which Flattener::flatten paints each chosen sheet's page content, other
 * programs' annotations, the watermark and the markups into upright pages of a new PdfDocument
 * that has no annotations, and exportFlattened writes that document to a destination through a
 * scratch file. The anonymous-namespace helpers build small PDFs byte by byte, sample pixels and
 * build markups of every kind. canvasImage paints the same layers the way the canvas does, and
 * serves as the reference image. The flattened output is rendered by both MuPDF and poppler and
 * compared with expected colours or with that reference. Other tests cover errors for bad page
 * lists, refusal to overwrite the drawing's own file, and failed writes that must leave the
 * destination unchanged.
 */
#include "Export/Flattener.h"
#include "TestData.h"

#include "../Rendering/RenderFixtures.h"
#include "BlankPdf.h"
#include "RenderTestSupport.h"

#include "MarkupModel/PageSpace.h"
#include "MarkupModel/TableGrid.h"
#include "MarkupModel/TriangleSpec.h"
#include "Persistence/MarkupCollection.h"
#include "Persistence/MarkupStore.h"
#include "Rendering/MarkupRenderer.h"
#include "Rendering/WatermarkRenderer.h"
#include "Symbols/BuiltinSymbols.h"
#include "Symbols/RebarShapes.h"
#include "Symbols/SteelProfiles.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/resource.h>

using namespace rendertest;
using namespace renderfixtures;

namespace {

// A PDF of the given objects (object 1 the catalog), with a correct cross-reference table.
QByteArray pdfOf(const QList<QByteArray>& objects)
{
    // Writes the header, then numbers the objects from 1 in list order, recording each object's
    // byte offset for the cross-reference table.
    QByteArray out = "%PDF-1.7\n";
    QList<qsizetype> offsets;
    for (int i = 0; i < objects.size(); ++i) {
        offsets.append(out.size());
        out += QByteArray::number(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const qsizetype xref = out.size();
    // The table starts at object 0, the head of the free list, so it has one entry more than there
    // are objects. Each offset is padded to ten digits, as the fixed-width entry format requires.
    out += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (const qsizetype offset : offsets)
        out += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    // The trailer names object 1 as the root, and startxref gives the byte offset at which the
    // table begins.
    out += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
           QByteArray::number(xref) + "\n%%EOF\n";
    return out;
}

QByteArray stream(const QByteArray& dictionary, const QByteArray& data)
{
    // Length is the byte count of the data alone, without the line feeds that surround it.
    return "<< " + dictionary + " /Length " + QByteArray::number(data.size()) + " >>\nstream\n" + data + "\nendstream";
}

// A 600 × 600 sheet painted blue, with another program's Square annotation whose
// appearance fills (20, 20)–(260, 260) green.
QByteArray blueSheetWithGreenAnnotation()
{
    // The objects are, in order: the catalog, the page tree, the page, its content stream, the
    // Square annotation, and the form XObject that is the annotation's normal appearance. The
    // appearance's 240-unit box maps onto the 240-unit Rect.
    return pdfOf({
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 600 600] /Contents 4 0 R /Annots [5 0 R] >>",
        stream("", "0 0 1 rg 0 0 600 600 re f"),
        "<< /Type /Annot /Subtype /Square /Rect [20 20 260 260] /AP << /N 6 0 R >> >>",
        stream("/Type /XObject /Subtype /Form /BBox [0 0 240 240]", "0 0.8 0 rg 0 0 240 240 re f"),
    });
}

// Two layers: "Shown" paints a red square, "Hidden" (off by default) a blue one.
QByteArray layeredSheet()
{
    // The catalog's default configuration switches the second group off, while that group's usage
    // entry asks for it to print. The layers test checks that flattening still leaves it out.
    return pdfOf({
        "<< /Type /Catalog /Pages 2 0 R /OCProperties << /OCGs [5 0 R 6 0 R] /D << /OFF [6 0 R] >> >> >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 100] /Contents 4 0 R"
        " /Resources << /Properties << /L1 5 0 R /L2 6 0 R >> >> >>",
        stream("", "/OC /L1 BDC 1 0 0 rg 10 10 80 80 re f EMC /OC /L2 BDC 0 0 1 rg 110 10 80 80 re f EMC"),
        "<< /Type /OCG /Name (Shown) >>",
        "<< /Type /OCG /Name (Hidden) /Usage << /Print << /PrintState /ON >> >> >>",
    });
}

// Maps a page point, measured with y up from the bottom, to an image pixel, measured with y down
// from the top. For example, at scale 2 on a 100-point-high page, (150, 50) lands on pixel (300,
// 100).
QColor pixelAt(const QImage& image, QPointF pagePoint, double pageHeight, double scale = kScale)
{
    return image.pixelColor(int(pagePoint.x() * scale), int((pageHeight - pagePoint.y()) * scale));
}

bool looksLike(const QColor& actual, const QColor& expected)
{
    // Colours match when each channel is within 39 of the expected one, which allows for small
    // differences between renderers.
    return std::abs(actual.red() - expected.red()) < 40 && std::abs(actual.green() - expected.green()) < 40 &&
           std::abs(actual.blue() - expected.blue()) < 40;
}

QString describe(const QColor& color)
{
    return QStringLiteral("(%1, %2, %3)").arg(color.red()).arg(color.green()).arg(color.blue());
}

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    // An unreadable file gives empty bytes, which then fail any comparison against the expected
    // content.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // Reports success only if the file opened and every byte was written.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QStringList scratchFiles(const QString& folder)
{
    // Lists hidden files whose names start with the scratch-file prefix; after every export,
    // successful or not, the list must be empty.
    return QDir(folder).entryList({QStringLiteral(".ambrelith-save-*")}, QDir::Files | QDir::Hidden);
}

WatermarkSpec yellowImageWatermark()
{
    // A solid image at full opacity, so that any watermark pixel reads as exactly this yellow, the
    // colour probed in the ordering test.
    QImage yellow(10, 10, QImage::Format_RGB32);
    yellow.fill(QColor(255, 230, 0));
    WatermarkSpec spec;
    spec.imageData = pngBytes(yellow);
    spec.opacity = 1;
    return spec;
}

// Every kind the renderer draws, spread over an A4 portrait sheet.
QList<Markup> everyKind()
{
    // Each markup gets its own area of the 595 × 842 sheet so that the kinds do not overlap one
    // another.
    const MarkupColor blue = rgb(0.1, 0.25, 0.75);
    const MarkupColor red = rgb(0.85, 0.1, 0.1);
    QList<Markup> list;
    Markup text = markup(MarkupKind::text, {{270, 400}, {540, 460}}, style(blue, 1));
    text.text = QStringLiteral("Check the beam depth");
    text.fontSize = 12;
    list.append(text);
    list.append(markup(MarkupKind::pen, {{250, 770}, {280, 800}, {310, 765}, {340, 805}}, style(red, 2)));
    Markup highlighter = markup(MarkupKind::highlighter, {{360, 780}, {540, 790}}, style(rgb(1, 0.9, 0.1), 12, 0.5));
    list.append(highlighter);
    list.append(markup(MarkupKind::line, {{40, 700}, {200, 740}}, style(blue, 2)));
    list.append(markup(MarkupKind::arrow, {{220, 700}, {380, 740}}, style(red, 2)));
    MarkupStyle filled = style(blue, 2);
    filled.fill = rgb(0.6, 0.8, 1);
    list.append(markup(MarkupKind::rectangle, {{400, 690}, {540, 740}}, filled));
    list.append(markup(MarkupKind::ellipse, {{40, 620}, {180, 680}}, filled));
    list.append(markup(MarkupKind::polyline, {{200, 620}, {250, 680}, {300, 630}, {350, 680}}, style(red, 1.5)));
    list.append(markup(MarkupKind::polygon, {{380, 620}, {450, 690}, {540, 630}}, filled));
    Markup callout = markup(MarkupKind::callout, {{60, 520}, {200, 570}, {300, 480}}, style(red, 1));
    callout.text = QStringLiteral("Callout words");
    callout.number = 3;
    list.append(callout);
    Markup length = markup(MarkupKind::measurement, {{320, 540}, {540, 540}}, style(blue, 1));
    length.measurement = MeasurementInfo::make(MeasurementType::length, 10, MeasurementUnit::millimetres);
    list.append(length);
    // Over the sheet's own words, which show through the snip's removed white ground.
    Markup snip = markup(MarkupKind::snip, {{50, 735}, {210, 790}}, style(blue, 1));
    snip.snipData = snipPdf();
    snip.snipRemovesBackground = true;
    list.append(snip);
    // Symbols, rebar shapes and steel profiles come from built-in lists. Each is added only when
    // its list has an entry, and it takes the first entry.
    if (!BuiltinSymbols::all().isEmpty()) {
        Markup symbol = markup(MarkupKind::symbol, {{40, 380}, {120, 460}}, style(red, 1));
        symbol.symbolName = BuiltinSymbols::all().first().key;
        list.append(symbol);
    }
    if (!RebarShapes::all().isEmpty()) {
        Markup rebar = markup(MarkupKind::rebar, {{130, 380}, {200, 460}}, style(red, 2));
        rebar.rebarShape = RebarShapes::all().first().code;
        list.append(rebar);
    }
    if (!SteelProfiles::all().isEmpty()) {
        Markup section = markup(MarkupKind::steelProfile, {{210, 380}, {260, 460}}, filled);
        section.profileDesignation = SteelProfiles::all().first().designation;
        list.append(section);
    }
    Markup table = markup(MarkupKind::table, {{40, 250}, {240, 340}}, style(blue, 1));
    table.table = TableGrid::uniform(3, 3, 1);
    table.table->cells[0].text = QStringLiteral("Mark");
    list.append(table);
    Markup cloud = markup(MarkupKind::cloud, {{270, 260}, {400, 260}, {400, 340}, {270, 340}, {420, 300}, {540, 350}},
                          style(red, 1.5));
    // The first four points outline the cloud, and points from index 4 onward are the two corners
    // of its note, which holds "Revised".
    cloud.cloudNoteStart = 4;
    cloud.text = QStringLiteral("Revised");
    list.append(cloud);
    Markup triangle = markup(MarkupKind::triangle, {{60, 120}, {200, 120}, {200, 220}}, style(blue, 1));
    triangle.triangle = TriangleSpec::defaultSpec();
    list.append(triangle);
    Markup frame = markup(MarkupKind::groupFrame, {{240, 110}, {400, 230}}, style(rgb(0.3, 0.3, 0.3), 1));
    frame.groupName = QStringLiteral("Group A");
    list.append(frame);
    list.append(markup(MarkupKind::textHighlight, {{420, 120}, {540, 160}}, style(rgb(1, 0.9, 0.1), 1, 1)));
    return list;
}

// The sheet as the canvas shows it: the page with other programs' highlights multiplied
// into it, their other annotations over it, then the watermark and the markups, at kScale.
QImage canvasImage(const MarkupCollection& collection, int pageIndex)
{
    const PdfPage page = collection.document().page(pageIndex);
    // The page is converted to a premultiplied format so that the QPainter below can draw on it
    // with composition modes.
    QImage image = page.render(kScale).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QRect full(QPoint(0, 0), image.size());
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // Each foreign annotation is rendered alone into a full-page image. Those that blend with the
    // page beneath are multiplied in, so a highlight tints the sheet instead of covering it.
    for (const PdfObject& annotation : collection.foreignAnnotations(pageIndex)) {
        painter.save();
        if (MarkupCollection::blendsWithPageBeneath(annotation))
            painter.setCompositionMode(QPainter::CompositionMode_Multiply);
        painter.drawImage(0, 0, page.renderAnnotations({annotation}, kScale, full));
        painter.restore();
    }
    // From here on the painter works in page points, turned by the page's rotation, so the
    // watermark and the markups line up with the page image rendered above.
    painter.setTransform(pageToImage(page.mediaBox(), page.rotation(), kScale));
    if (const std::optional<WatermarkSpec> spec = collection.watermark(pageIndex))
        WatermarkRenderer::draw(painter, *spec, page.rotation(), page.mediaBox());
    // Markups go on last, in the collection's draw order, above the watermark.
    for (const Markup& m : collection.markupsInDrawOrder(pageIndex))
        MarkupRenderer::draw(painter, m, page.rotation(), page, false);
    painter.end();
    return image;
}

int annotationCount(const PdfDocument& document)
{
    // Sums the annotations over all pages; a flattened document must give zero.
    int count = 0;
    for (const PdfPage& page : document.pages())
        count += int(page.annotations().size());
    return count;
}

} // namespace

class TestFlattener : public QObject
{
    Q_OBJECT

private slots:
    // Each row gives page indices and the error kind expected. An empty list gives noPages. Any
    // index outside the two-page document, whether past the end or negative, gives
    // unreadableSource, even when a valid index comes first.
    void failsWithoutSheetsOrPages_data()
    {
        QTest::addColumn<QList<int>>("indices");
        QTest::addColumn<int>("kind");
        QTest::newRow("no sheets") << QList<int>{} << int(Flattener::ExportError::Kind::noPages);
        QTest::newRow("past the last page") << QList<int>{0, 2} << int(Flattener::ExportError::Kind::unreadableSource);
        QTest::newRow("negative") << QList<int>{-1} << int(Flattener::ExportError::Kind::unreadableSource);
    }

    void failsWithoutSheetsOrPages()
    {
        QFETCH(QList<int>, indices);
        QFETCH(int, kind);
        const PdfDocument document = PdfDocument::openBytes(blankPdf(2), QStringLiteral("two.pdf"));
        MarkupCollection collection(document);
        try {
            // flatten must throw. Reaching QFAIL means it returned normally.
            Flattener::flatten(collection, indices);
            QFAIL("no error");
        } catch (const Flattener::ExportError& error) {
            QCOMPARE(int(error.kind()), kind);
        }
    }

    void pagesAreUprightInTheGivenOrder()
    {
        // Rotated 90 and −90, and a media box away from the origin.
        const QByteArray bytes =
            blankPdf({QRectF(0, 0, 595, 842), QRectF(0, 0, 595, 842), QRectF(100, 200, 300, 400)}, {90, -90, 0});
        const PdfDocument document = PdfDocument::openBytes(bytes, QStringLiteral("turned.pdf"));
        MarkupCollection collection(document);
        // The pages 2, 0, 1 and 0 are flattened: the order is kept as given and repeats are
        // allowed, so the output has four pages.
        const PdfDocument output = Flattener::flatten(collection, {2, 0, 1, 0});
        const QByteArray written = output.toBytes({});
        const PdfDocument reread = PdfDocument::openBytes(written, QStringLiteral("flat.pdf"));
        QCOMPARE(reread.pageCount(), 4);
        // The offset media box moves to the origin and keeps its 300 × 400 size. The pages turned
        // by 90 and −90 swap width and height to 842 × 595, because the turn is painted into the
        // content instead of being kept as a Rotate entry.
        const QList<QRectF> boxes{QRectF(0, 0, 300, 400), QRectF(0, 0, 842, 595), QRectF(0, 0, 842, 595),
                                  QRectF(0, 0, 842, 595)};
        for (int i = 0; i < 4; ++i) {
            const PdfPage page = reread.page(i);
            QCOMPARE(page.mediaBox(), boxes[i]);
            QCOMPARE(page.rotation(), 0);
            QVERIFY(page.object().get("Rotate").isNull());
        }
        QCOMPARE(annotationCount(reread), 0);
        QVERIFY2(reread.trailer().get("Info").isNull(), "the output has document information");
    }

    void drawsContentAnnotationsWatermarkThenMarkups()
    {
        const PdfDocument document = PdfDocument::openBytes(blueSheetWithGreenAnnotation(), QStringLiteral("s.pdf"));
        MarkupCollection collection(document);
        MarkupStyle red = style(rgb(1, 0, 0), 1);
        red.fill = rgb(1, 0, 0);
        // A filled red square from (250, 250) to (350, 350), which overlaps the corner of the
        // green annotation at (260, 260).
        collection.add(markup(MarkupKind::rectangle, {{250, 250}, {350, 350}}, red), QStringLiteral("Add"));
        collection.setWatermark(yellowImageWatermark(), {0}, QStringLiteral("Watermark"));

        const QByteArray flat = Flattener::flatten(collection, {0}).toBytes({});
        keep(QStringLiteral("flattener-order"), mupdfRender(flat));
        struct Probe
        {
            QPointF at;
            QColor color;
        };
        // Each probe sits where the topmost layer is known, so the colour found there shows the
        // stacking order: markup, then watermark, then annotation, then page.
        const QList<Probe> probes{
            {{300, 300}, QColor(255, 0, 0)},   // the markup over everything
            {{220, 220}, QColor(255, 230, 0)}, // the watermark over the annotation
            {{50, 50}, QColor(0, 204, 0)},     // the annotation over the page
            {{570, 570}, QColor(0, 0, 255)},   // the page
        };
        // Both readers must show the same layers, so the result does not depend on how one of them
        // handles the file.
        for (const auto& [reader, image] : {std::pair{"MuPDF", mupdfRender(flat)}, {"poppler", popplerRender(flat)}}) {
            QVERIFY2(!image.isNull(), reader);
            for (const Probe& probe : probes) {
                const QColor seen = pixelAt(image, probe.at, 600);
                QVERIFY2(looksLike(seen, probe.color), qPrintable(QStringLiteral("%1 at (%2, %3): %4 instead of %5")
                                                                      .arg(reader)
                                                                      .arg(probe.at.x())
                                                                      .arg(probe.at.y())
                                                                      .arg(describe(seen), describe(probe.color))));
            }
        }
        // The source keeps its annotation and gains none.
        QCOMPARE(document.page(0).annotations().size(), 3); // the foreign one, the markup, the watermark
    }

    void matchesTheCanvasForEveryKind()
    {
        // This file carries another program's annotations, so the foreign-annotation path is
        // exercised together with every markup kind.
        const QString path = testdata::path("annotations/openoffice_highlight-stamp-strikeout-text.pdf");
        const PdfDocument document = PdfDocument::open(path);
        MarkupCollection collection(document);
        QVERIFY(!collection.foreignAnnotations(0).isEmpty());
        for (const Markup& m : everyKind())
            collection.add(m, QStringLiteral("Add"));
        WatermarkSpec watermark;
        watermark.text = QStringLiteral("PRELIMINARY");
        watermark.color = rgb(0.62, 0.62, 0.62);
        watermark.opacity = 0.28;
        watermark.angleDegrees = 45;
        collection.setWatermark(watermark, {0}, QStringLiteral("Watermark"));

        // The canvas painting is the reference. The flattened PDF, once rendered by each reader,
        // must match it within the tolerance below.
        const QImage canvas = canvasImage(collection, 0);
        const QByteArray flat = Flattener::flatten(collection, {0}).toBytes({});
        const PdfDocument reread = PdfDocument::openBytes(flat, QStringLiteral("flat.pdf"));
        QCOMPARE(annotationCount(reread), 0);
        // Markup text is drawn as outlines: no text of it to extract, but ink (below).
        QString extracted;
        for (const PdfTextChar& c : reread.page(0).textChars())
            extracted += QString::fromUcs4(&c.character, 1);
        // The callout's words must not appear among the extracted characters, because markup text
        // is written as outlines and not as text.
        QVERIFY2(!extracted.contains(QStringLiteral("Callout")), qPrintable(extracted));

        keep(QStringLiteral("flattener-canvas"), canvas);
        for (const auto& [reader, image] : {std::pair{"MuPDF", mupdfRender(flat)}, {"poppler", popplerRender(flat)}}) {
            QVERIFY2(!image.isNull(), reader);
            keep(QStringLiteral("flattener-") + reader, image);
            const Difference d = compare(image, canvas, 48, 1);
            // The check passes when the mean difference is under 1.5 and fewer than 1% of the
            // pixels differ.
            QVERIFY2(d.mean < 1.5 && d.differingShare < 0.01, qPrintable(QString(reader) + ": " + d.describe()));
        }
        // The text box's words are there: its area has ink in the flattened page.
        const QImage flatImage = mupdfRender(flat);
        // The text box spans (270, 400)–(540, 460) in page points. This area lies inside it, with
        // its top flipped using the 842-point A4 height: 842 − 458 = 384, all scaled by kScale.
        const QRect textArea = QRectF(275 * kScale, (842 - 458) * kScale, 255 * kScale, 50 * kScale).toRect();
        QVERIFY(inkShare(flatImage.copy(textArea)) > 0.01);
    }

    void layersHiddenInTheSheetStayHidden()
    {
        const PdfDocument document = PdfDocument::openBytes(layeredSheet(), QStringLiteral("layers.pdf"));
        MarkupCollection collection(document);
        // Before flattening, the page itself shows the red square and leaves out the hidden blue
        // one; the flattened output must look the same.
        const QImage sheet = document.page(0).render(kScale);
        QVERIFY(looksLike(pixelAt(sheet, {50, 50}, 100), Qt::red));
        QVERIFY(looksLike(pixelAt(sheet, {150, 50}, 100), Qt::white));

        const QByteArray flat = Flattener::flatten(collection, {0}).toBytes({});
        for (const auto& [reader, image] : {std::pair{"MuPDF", mupdfRender(flat)}, {"poppler", popplerRender(flat)}}) {
            QVERIFY2(!image.isNull(), reader);
            keep(QStringLiteral("layers-") + reader, image);
            QVERIFY2(looksLike(pixelAt(image, {50, 50}, 100), Qt::red), reader);
            QVERIFY2(looksLike(pixelAt(image, {150, 50}, 100), Qt::white),
                     qPrintable(QString(reader) + ": " + describe(pixelAt(image, {150, 50}, 100))));
        }
    }

    void drawsFromTheOpenDocumentNotTheFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Plan.pdf"));
        QVERIFY(writeFile(path, blueSheetWithGreenAnnotation()));
        const PdfDocument document = PdfDocument::open(path);
        MarkupCollection collection(document);
        // Another program replaces the file; the open drawing still shows its blue sheet.
        const QString other = dir.filePath(QStringLiteral("other.pdf"));
        QVERIFY(writeFile(other, layeredSheet()));
        // Replaces the file on disk after it has been opened. Flattening must still use the sheet
        // that was loaded, not the 200 × 100 layered sheet now at the path.
        QVERIFY(std::rename(QFile::encodeName(other).constData(), QFile::encodeName(path).constData()) == 0);
        // A quarter turn not yet saved shows too.
        collection.rotatePages({0}, 1, QStringLiteral("Rotate"));

        const QByteArray flat = Flattener::flatten(collection, {0}).toBytes({});
        const PdfDocument reread = PdfDocument::openBytes(flat, QStringLiteral("flat.pdf"));
        // The blue sheet is square, so its 600 × 600 box is the same after the quarter turn.
        QCOMPARE(reread.page(0).mediaBox(), QRectF(0, 0, 600, 600));
        const QImage image = mupdfRender(flat);
        QVERIFY(looksLike(pixelAt(image, {570, 570}, 600), Qt::blue));
        // Turned clockwise: the annotation's corner (20, 20) now lies at the top left.
        QVERIFY(looksLike(pixelAt(image, {50, 550}, 600), QColor(0, 204, 0)));
    }

    void drawsOnARasterPainterToo()
    {
        const PdfDocument document = PdfDocument::openBytes(blueSheetWithGreenAnnotation(), QStringLiteral("s.pdf"));
        MarkupCollection collection(document);
        QImage image(600, 600, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setTransform(QTransform(1, 0, 0, -1, 0, 600)); // the upright page, y up
        // drawSheet paints one sheet, taken from the collection, together with its page and
        // foreign annotations, onto any QPainter, including one that draws into a raster image.
        Flattener::drawSheet(painter, Flattener::sheet(collection, 0), document.page(0),
                             collection.foreignAnnotations(0));
        painter.end();
        // Pixel (50, 550) is page point (50, 50), inside the green annotation. Pixel (500, 100) is
        // page point (500, 500), where only the blue sheet lies.
        QVERIFY(looksLike(image.pixelColor(50, 550), QColor(0, 204, 0)));
        QVERIFY(looksLike(image.pixelColor(500, 100), Qt::blue));
    }

    void writesThroughAScratchFile()
    {
        QTemporaryDir dir;
        const QString source = dir.filePath(QStringLiteral("Level 2.pdf"));
        QVERIFY(writeFile(source, blueSheetWithGreenAnnotation()));
        const PdfDocument document = PdfDocument::open(source);
        MarkupCollection collection(document);
        const QString destination = dir.filePath(QStringLiteral("Level 2 flattened.pdf"));
        // The destination sits next to the source under another name, so the export is allowed.
        // The result must have one page, no annotations and no scratch file left behind.
        Flattener::exportFlattened(collection, {0}, destination);
        const PdfDocument written = PdfDocument::open(destination);
        QCOMPARE(written.pageCount(), 1);
        QCOMPARE(annotationCount(written), 0);
        QVERIFY(scratchFiles(dir.path()).isEmpty());
    }

    void refusesTheDrawingsOwnFile()
    {
        QTemporaryDir dir;
        const QString source = dir.filePath(QStringLiteral("Plan.pdf"));
        const QByteArray original = blueSheetWithGreenAnnotation();
        QVERIFY(writeFile(source, original));
        const QString link = dir.filePath(QStringLiteral("link.pdf"));
        // A symbolic link to the source and a path through "./" both name the drawing's own file,
        // and each must be refused as replacesDrawing.
        QVERIFY(QFile::link(source, link));
        const PdfDocument document = PdfDocument::open(source);
        MarkupCollection collection(document);
        for (const QString& destination : {source, link, dir.filePath(QStringLiteral("./Plan.pdf"))}) {
            try {
                Flattener::exportFlattened(collection, {0}, destination);
                QFAIL("the drawing's own file was replaced");
            } catch (const Flattener::ExportError& error) {
                QCOMPARE(error.kind(), Flattener::ExportError::Kind::replacesDrawing);
            }
        }
        // After all three refusals the source keeps its original bytes, and a different name in
        // the same folder does not count as the drawing.
        QCOMPARE(fileBytes(source), original);
        QVERIFY(!Flattener::replacesDrawing(document, dir.filePath(QStringLiteral("Other.pdf"))));
    }

    void aFailedWriteLeavesTheDestinationAsItWas()
    {
        QTemporaryDir dir;
        const PdfDocument document = PdfDocument::openBytes(blueSheetWithGreenAnnotation(), QStringLiteral("s.pdf"));
        MarkupCollection collection(document);
        const QString destination = dir.filePath(QStringLiteral("old.pdf"));
        const QByteArray old = "%PDF-1.4 an older export";
        QVERIFY(writeFile(destination, old));

        // The file system takes no more than a few bytes per file: every write of the
        // flattened PDF fails part-way, as on a full disk.
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit saved{};
        QVERIFY(getrlimit(RLIMIT_FSIZE, &saved) == 0);
        rlimit tight = saved;
        // Only the soft limit is lowered, so the saved limits can be restored afterwards.
        tight.rlim_cur = 64;
        QVERIFY(setrlimit(RLIMIT_FSIZE, &tight) == 0);
        bool failed = false;
        try {
            Flattener::exportFlattened(collection, {0}, destination);
        } catch (const MarkupStore::SaveError&) {
            failed = true;
        }
        // The limit is restored before any check, because a failing QVERIFY returns from the test
        // and would otherwise leave the limit in place for the tests that follow.
        setrlimit(RLIMIT_FSIZE, &saved);
        QVERIFY(failed);
        // The failed write shows up as MarkupStore::SaveError. The old file keeps its bytes and no
        // scratch file is left behind.
        QCOMPARE(fileBytes(destination), old);
        QVERIFY(scratchFiles(dir.path()).isEmpty());

        // A flattening failure writes nothing at all.
        QVERIFY_THROWS_EXCEPTION(Flattener::ExportError, Flattener::exportFlattened(collection, {5}, destination));
        QCOMPARE(fileBytes(destination), old);
        QVERIFY(scratchFiles(dir.path()).isEmpty());
    }
};

// With QGuiApplication included, this creates a GUI application for the painting and rendering
// done in these tests.
QTEST_MAIN(TestFlattener)
#include "TestFlattener.moc"
