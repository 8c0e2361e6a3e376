/*
 * Checks that OverlayCompositor draws the same layered comparison on screen (drawComposite onto a
 * QPainter) as it writes to PDF (makePDF). The PDF is read back by MuPDF and by poppler.
 * composite() produces an image for any of these readers, at() samples it at a sheet point, and
 * addReaderRows expands each case into one row per reader. Expected colours come from the fixture
 * squares: the base alone, the layer alone, both, and paper. Further checks cover the PDF's vector
 * structure and blend modes, regions, page rotation, optional content, recomposing kept renders
 * across threads, and export file names.
 */
#include "OverlayFixtures.h"
#include "RenderTestSupport.h"
#include "TestData.h"

#include "MarkupModel/PageSpace.h"
#include "OverlayEngine/OverlayCompositor.h"
#include "Pdf/PdfObject.h"

#include <QtTest>

#include <cmath>
#include <thread>

using namespace overlaytest;
using Layers = QList<OverlayCompositor::Layer>;

namespace {

// screen is drawComposite rasterised by Qt; mupdf and poppler render the bytes that makePDF
// returns.
enum class Reader { screen, mupdf, poppler };

// Pixels per page unit used for every render unless a test passes its own scale.
constexpr double kScale = 2;
// The first two palette colours serve as the layer colours throughout.
const MarkupColor kRed = OverlayCompositor::layerColors[0];
const MarkupColor kBlue = OverlayCompositor::layerColors[1];

QString testData(const char* name)
{
    return testdata::path(QStringLiteral("drawings/") + QLatin1String(name));
}

// The composite as the canvas draws it (raster) or as the export writes it, read back.
QImage composite(Reader reader, const Layers& layers, const QRectF& box = kSheet, double scale = kScale)
{
    // The screen path paints the composite at rotation 0 into an image at the given scale.
    if (reader == Reader::screen)
        return rendertest::raster(
            box, 0, [&](QPainter& p) { OverlayCompositor::drawComposite(layers, box, p); }, scale);
    // makePDF returns an empty optional when it cannot build a file; the null image then fails the
    // callers' isNull checks.
    const std::optional<QByteArray> pdf = OverlayCompositor::makePDF(layers, box, 0, std::nullopt);
    if (!pdf)
        return {};
    return reader == Reader::mupdf ? rendertest::mupdfRender(*pdf, scale) : rendertest::popplerRender(*pdf, scale);
}

// The colour of the image at a point of the (unrotated) sheet.
QColor at(const QImage& image, const QPointF& point, double sheetHeight = kSheet.height(), double scale = kScale)
{
    // PDF y grows upward but image rows grow downward, hence the flip. With scale 2, a point (25,
    // 30) on a sheet 100 high reads pixel (50, 140).
    return image.pixelColor(int(point.x() * scale), int((sheetHeight - point.y()) * scale));
}

QColor rgb(double r, double g, double b)
{
    // QColor::fromRgbF takes float components, so the double channels are narrowed first.
    return QColor::fromRgbF(float(r), float(g), float(b));
}
QColor rgb(const MarkupColor& c)
{
    return rgb(c.red, c.green, c.blue);
}

// Alpha is ignored, and each of red, green and blue may differ by up to 4 of 255, which absorbs
// rounding between Qt, MuPDF and poppler.
bool close(const QColor& a, const QColor& b, int tolerance = 4)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

QString describe(const QColor& c)
{
    return QStringLiteral("(%1, %2, %3)").arg(c.red()).arg(c.green()).arg(c.blue());
}

// One row per reader of the composite: the screen (unless left out) and the exported PDF
// read by MuPDF and by poppler.
void addReaderRows(const char* name, const std::function<void(QTestData&)>& fill, bool withScreen = true)
{
    // Row names read as "case (reader)". Passing withScreen as false drops the screen row where
    // the screen image is itself the reference or is not involved.
    for (const auto& [reader, label] : {std::pair{Reader::screen, "screen"}, std::pair{Reader::mupdf, "PDF, MuPDF"},
                                        std::pair{Reader::poppler, "PDF, poppler"}}) {
        if (reader != Reader::screen || withScreen)
            fill(QTest::newRow(qPrintable(QStringLiteral("%1 (%2)").arg(QLatin1String(name), QLatin1String(label))))
                 << reader);
    }
}

bool popplerMissing()
{
    // poppler rows are skipped when pdftoppm cannot be found on the executable search path.
    return QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty();
}

// The subtypes of every XObject the page draws, forms followed into their resources, and
// the blend modes of every graphics state on the way.
void walkResources(const PdfDocument& doc, const PdfObject& resources, QStringList& subtypes, QSet<QByteArray>& blends,
                   int depth = 0)
{
    // The depth limit of 8 stops recursion through deeply nested forms.
    if (depth > 8 || !resources.isDict())
        return;
    const PdfObject states = doc.resolve(resources.get("ExtGState"));
    for (const QByteArray& key : states.keys()) {
        // Every graphics state that sets BM contributes its blend mode name.
        if (auto mode = doc.resolve(states.get(key.constData())).name("BM"))
            blends.insert(*mode);
    }
    const PdfObject xobjects = doc.resolve(resources.get("XObject"));
    for (const QByteArray& key : xobjects.keys()) {
        const PdfObject xobject = doc.resolve(xobjects.get(key.constData()));
        // An XObject without a Subtype is recorded as an empty string.
        const QByteArray subtype = xobject.name("Subtype").value_or(QByteArray());
        subtypes.append(QString::fromLatin1(subtype));
        if (subtype == "Form") {
            const PdfObject inner = doc.resolve(xobject.get("Resources"));
            // The sameAs check skips a form that shares its parent's resources, which would
            // otherwise revisit the same dictionaries.
            if (!inner.sameAs(resources))
                walkResources(doc, inner, subtypes, blends, depth + 1);
        }
    }
}

} // namespace

Q_DECLARE_METATYPE(Reader)

class TestOverlayCompositor : public QObject
{
    Q_OBJECT

private slots:
    // Expected colours follow multiplicative mixing over white paper: ink on both sheets gives the
    // channel-by-channel product of grey and red.
    void composesInColour_data()
    {
        QTest::addColumn<Reader>("reader");
        QTest::addColumn<double>("opacity");
        QTest::addColumn<double>("alpha");
        QTest::addColumn<QPointF>("spot");
        QTest::addColumn<QColor>("expected");
        const MarkupColor g = OverlayCompositor::baseColor;
        const MarkupColor r = kRed;
        struct Case
        {
            const char* name;
            double opacity;
            double alpha;
            QRectF spot;
            QColor expected;
        };
        // Half opacity puts each channel halfway between white and red, for example 0.5 + red/2.
        const Case cases[] = {
            {"ink on the base alone shows grey", 1, 1, kBaseOnly, rgb(g)},
            {"ink on the layer alone shows red", 1, 1, kLayerOnly, rgb(r)},
            {"ink on both shows their mix", 1, 1, kBoth, rgb(g.red * r.red, g.green * r.green, g.blue * r.blue)},
            {"paper stays white", 1, 1, kPaper, rgb(1, 1, 1)},
            {"half opacity lies halfway", 0.5, 1, kLayerOnly,
             rgb(0.5 + r.red / 2, 0.5 + r.green / 2, 0.5 + r.blue / 2)},
            {"the colour's own alpha is ignored", 1, 0.5, kLayerOnly, rgb(r)},
        };
        // Each case becomes three rows, one for the screen and one for each PDF reader.
        for (const Case& c : cases)
            addReaderRows(c.name,
                          [&](QTestData& row) { row << c.opacity << c.alpha << c.spot.center() << c.expected; });
    }

    void composesInColour()
    {
        QFETCH(Reader, reader);
        QFETCH(double, opacity);
        QFETCH(double, alpha);
        QFETCH(QPointF, spot);
        QFETCH(QColor, expected);
        // The skip sits after the fetches so that the other readers' rows still run on machines
        // without poppler.
        if (reader == Reader::poppler && popplerMissing())
            QSKIP("poppler's pdftoppm is not installed");
        MarkupColor red = kRed;
        red.alpha = alpha;
        // The base sheet is grey at full opacity, and the layer sheet is red at the row's opacity,
        // with the colour's own alpha overridden. Neither layer has a transform.
        const Layers layers = {{baseSheet().page(0), OverlayCompositor::baseColor, 1, {}},
                               {layerSheet().page(0), red, opacity, {}}};
        const QImage image = composite(reader, layers);
        QVERIFY(!image.isNull());
        const QColor actual = at(image, spot);
        QVERIFY2(close(actual, expected),
                 qPrintable(describe(actual) + QStringLiteral(" instead of ") + describe(expected)));
    }

    void emptyListDrawsNothing()
    {
        // The image is filled with an odd colour so that any stray painting, even white, would
        // change it.
        QImage image(50, 50, QImage::Format_ARGB32_Premultiplied);
        image.fill(QColor(200, 30, 150));
        const QImage before = image;
        {
            QPainter painter(&image);
            OverlayCompositor::drawComposite({}, kSheet, painter);
        }
        QCOMPARE(image, before);
        // An empty layer list also yields no PDF at all.
        QVERIFY(!OverlayCompositor::makePDF({}, kSheet, 0, std::nullopt));
    }

    // On a high-density image the layers are rendered at its pixels, not its logical size.
    void followsTheDevicePixelRatio()
    {
        // The 3° turn gives the layer slanted, anti-aliased edges, where rendering at logical
        // instead of physical pixels would show.
        const Layers layers = {{baseSheet().page(0), OverlayCompositor::baseColor, 1, {}},
                               {layerSheet().page(0), kRed, 0.8, QTransform().rotate(3)}};
        const QImage expected = composite(Reader::screen, layers, kSheet, 2);
        // The image has the same pixel size as the scale-2 render, but with device pixel ratio 2
        // the painter is set up at scale 1, so page units reach pixels only through the ratio.
        QImage dense(expected.size(), QImage::Format_ARGB32_Premultiplied);
        dense.setDevicePixelRatio(2);
        dense.fill(Qt::white);
        {
            QPainter painter(&dense);
            painter.setTransform(rendertest::pageToImage(kSheet, 0, 1));
            OverlayCompositor::drawComposite(layers, kSheet, painter);
        }
        // Resetting the ratio to 1 lets the two images compare pixel for pixel.
        dense.setDevicePixelRatio(1);
        rendertest::keep(QStringLiteral("dpr-expected"), expected);
        rendertest::keep(QStringLiteral("dpr-dense"), dense);
        // The test passes with a mean difference under 0.5 and under 0.1% of pixels differing
        // beyond 8.
        const rendertest::Difference d = rendertest::compare(expected, dense, 8);
        QVERIFY2(d.mean < 0.5 && d.differingShare < 0.001, qPrintable(d.describe()));
    }

    // The layer's transform carries its own page space into the base sheet's.
    void layerTransformPlacesTheLayer_data()
    {
        QTest::addColumn<Reader>("reader");
        addReaderRows("moved left", [](QTestData&) {});
    }

    void layerTransformPlacesTheLayer()
    {
        QFETCH(Reader, reader);
        // The 50-unit shift to the left moves the layer's ink from the layer-only and both squares
        // onto the base-only and paper squares, which the four samples below confirm.
        const Layers layers = {{baseSheet().page(0), OverlayCompositor::baseColor, 1, {}},
                               {layerSheet().page(0), kRed, 1, QTransform::fromTranslate(-50, 0)}};
        if (reader == Reader::poppler && popplerMissing())
            QSKIP("poppler's pdftoppm is not installed");
        const QImage image = composite(reader, layers);
        const MarkupColor g = OverlayCompositor::baseColor;
        // The base-only square now has layer ink over it, so it shows the grey-red mix, while the
        // layer-only square is left bare.
        QVERIFY(close(at(image, kBaseOnly.center()), rgb(g.red * kRed.red, g.green * kRed.green, g.blue * kRed.blue)));
        QVERIFY(close(at(image, kLayerOnly.center()), Qt::white));
        QVERIFY(close(at(image, kPaper.center()), rgb(kRed)));
        QVERIFY(close(at(image, kBoth.center()), rgb(g)));
    }

    // The exported PDF shows what the screen shows: turned, stretched and half-opaque
    // layers on small sheets, and two real drawings laid over each other.
    void pdfMatchesScreen_data()
    {
        QTest::addColumn<Reader>("reader");
        QTest::addColumn<bool>("realSheets");
        // Each of the two setups gets only the PDF rows, since the screen render is what they are
        // compared against.
        for (bool real : {false, true})
            addReaderRows(
                real ? "real sheets" : "fixtures", [&](QTestData& row) { row << real; }, false);
    }

    void pdfMatchesScreen()
    {
        QFETCH(Reader, reader);
        QFETCH(bool, realSheets);
        if (reader == Reader::poppler && popplerMissing())
            QSKIP("poppler's pdftoppm is not installed");
        Layers layers;
        QRectF box = kSheet;
        double scale = kScale;
        if (realSheets) {
            // Real drawings are rendered at scale 1 over their own media box to keep the images
            // small.
            const PdfDocument base = PdfDocument::open(testData("interior-elevations_A201_A1.pdf"));
            const PdfDocument other = PdfDocument::open(testData("interior-plan_A101_A2.pdf"));
            box = base.page(0).mediaBox();
            scale = 1;
            layers = {{base.page(0), OverlayCompositor::baseColor, 1, {}},
                      {other.page(0), kRed, 0.8, QTransform().translate(200, 100).rotate(8).scale(1.2, 1.2)}};
        } else {
            // The layer is turned 90°, stretched unevenly and kept centred on (50, 50), so any
            // difference in transform order between screen and PDF shows.
            const QTransform turned = QTransform().translate(50, 50).rotate(90).scale(0.8, 1.3).translate(-50, -50);
            // A base at 0.7 opacity and a second layer at half opacity test mixing with more than
            // two sheets.
            layers = {{baseSheet().page(0), OverlayCompositor::baseColor, 0.7, {}},
                      {layerSheet().page(0), kRed, 1, turned},
                      {layerSheet().page(0), kBlue, 0.5, QTransform::fromTranslate(-30, 20)}};
        }
        const QImage screen = composite(Reader::screen, layers, box, scale);
        const QImage pdf = composite(reader, layers, box, scale);
        rendertest::keep(QStringLiteral("overlay-screen"), screen);
        rendertest::keep(QStringLiteral("overlay-pdf"), pdf);
        QVERIFY(!pdf.isNull());
        // Halved twice: poppler draws hairlines at least a pixel wide, MuPDF and Qt thinner.
        const rendertest::Difference d = rendertest::compare(screen, pdf, 40, 2);
        // Both the mean difference and the share of differing pixels are bounded, so a small but
        // widespread shift and a large local error both fail.
        QVERIFY2(d.mean < 3 && d.differingShare < 0.01, qPrintable(d.describe()));
    }

    void pdfKeepsTheSheetsVector()
    {
        const Layers layers = {{baseSheet().page(0), OverlayCompositor::baseColor, 1, {}},
                               {layerSheet().page(0), kRed, 0.6, {}}};
        // Built at rotation 0 with no region, the same setup the screen path uses.
        const std::optional<QByteArray> pdf = OverlayCompositor::makePDF(layers, kSheet, 0, std::nullopt);
        QVERIFY(pdf);
        const PdfDocument doc = PdfDocument::openBytes(*pdf, QStringLiteral("overlay.pdf"));
        QCOMPARE(doc.pageCount(), 1);
        QStringList subtypes;
        QSet<QByteArray> blends;
        // Resources are fetched with getInheritable, since a page may take them from its parent in
        // the page tree.
        walkResources(doc, doc.resolve(doc.page(0).object().getInheritable("Resources")), subtypes, blends);
        // An Image XObject anywhere would mean a sheet was rasterised and not kept as vector
        // linework.
        QVERIFY2(!subtypes.contains(QStringLiteral("Image")), qPrintable(subtypes.join(u' ')));
        // Each sheet is a form, inside a group of its own.
        QVERIFY2(subtypes.count(QStringLiteral("Form")) >= 4, qPrintable(subtypes.join(u' ')));
        // The composite needs both blend modes, Multiply and Screen, in its graphics states.
        QVERIFY(blends.contains("Multiply"));
        QVERIFY(blends.contains("Screen"));
    }

    // With a region the comparison shows only there; around it the base sheet is itself.
    void regionKeepsTheSheetAround_data()
    {
        QTest::addColumn<Reader>("reader");
        // Regions are exercised only through makePDF, so only the PDF readers get rows.
        addReaderRows(
            "region", [](QTestData&) {}, false);
    }

    void regionKeepsTheSheetAround()
    {
        QFETCH(Reader, reader);
        if (reader == Reader::poppler && popplerMissing())
            QSKIP("poppler's pdftoppm is not installed");
        const Layers layers = {{baseSheet().page(0), OverlayCompositor::baseColor, 1, {}},
                               {layerSheet().page(0), kRed, 1, {}}};
        // The region is a 50 by 50 PageRect handed to makePDF. The samples below show which
        // squares fall inside it.
        const std::optional<QByteArray> pdf = OverlayCompositor::makePDF(layers, kSheet, 0, PageRect{50, 50, 50, 50});
        QVERIFY(pdf);
        const QImage image =
            reader == Reader::mupdf ? rendertest::mupdfRender(*pdf, kScale) : rendertest::popplerRender(*pdf, kScale);
        const MarkupColor g = OverlayCompositor::baseColor;
        // Outside the region the base sheet keeps its own black ink, not the grey overlay colour.
        QVERIFY(close(at(image, kBaseOnly.center()), Qt::black));
        // Outside the region the layer does not show, so its lone square stays paper white.
        QVERIFY(close(at(image, kLayerOnly.center()), Qt::white));
        QVERIFY(close(at(image, kPaper.center()), Qt::white));
        // The both square is inside the region and shows the usual grey-red mix.
        QVERIFY(close(at(image, kBoth.center()), rgb(g.red * kRed.red, g.green * kRed.green, g.blue * kRed.blue)));
    }

    void rotationStandsThePageUpright_data()
    {
        QTest::addColumn<int>("rotation");
        QTest::addColumn<QSizeF>("size");
        // Quarter turns, including -90, swap the 200×100 box to 100×200. Half and full turns keep
        // its shape.
        for (int rotation : {90, 270, -90})
            QTest::newRow(qPrintable(QString::number(rotation))) << rotation << QSizeF(100, 200);
        for (int rotation : {0, 180, 360})
            QTest::newRow(qPrintable(QString::number(rotation))) << rotation << QSizeF(200, 100);
    }

    void rotationStandsThePageUpright()
    {
        QFETCH(int, rotation);
        QFETCH(QSizeF, size);
        const QRectF box(0, 0, 200, 100);
        // A one-sheet base drawing of the 200×100 box with ink only on the base-only square.
        const PdfDocument base = sheets({blackSquares({kBaseOnly})}, box);
        const std::optional<QByteArray> pdf = OverlayCompositor::makePDF(
            {{base.page(0), OverlayCompositor::baseColor, 1, {}}}, box, rotation, std::nullopt);
        QVERIFY(pdf);
        const PdfDocument doc = PdfDocument::openBytes(*pdf, QStringLiteral("overlay.pdf"));
        QCOMPARE(doc.page(0).mediaBox(), QRectF(QPointF(0, 0), size));
        // The turn is drawn into the content, so the page carries no /Rotate of its own.
        QCOMPARE(doc.page(0).rotation(), 0);
        // The ink stands where the sheet shows it turned.
        const int normalised = ((rotation % 360) + 360) % 360;
        const QPointF shown = PageSpace::rawToExportTransform(normalised, box).map(kBaseOnly.center());
        // Rendered at 1 pixel per unit, with rows flipped by the page height as in at().
        const QImage image = doc.page(0).render(1);
        QVERIFY(
            close(image.pixelColor(int(shown.x()), int(size.height() - shown.y())), rgb(OverlayCompositor::baseColor)));
    }

    // Optional content (layers of the sheet itself) shows in the export as the sheet's
    // default configuration has it.
    void optionalContentShowsAsOnTheSheet_data()
    {
        QTest::addColumn<Reader>("reader");
        QTest::addColumn<QByteArray>("baseState");
        QTest::addColumn<QByteArray>("listedAs");
        QTest::addColumn<bool>("shown");
        struct Case
        {
            const char* name;
            QByteArray baseState;
            QByteArray listedAs;
            bool shown;
        };
        // Without a BaseState, groups start on, so the OFF list alone hides the group. With
        // BaseState OFF, an ON list brings this one group back.
        const Case cases[] = {{"listed as off", "", "OFF", false},
                              {"all off by default", "OFF", "", false},
                              {"all off but this one", "OFF", "ON", true},
                              {"on", "ON", "", true}};
        for (const Case& c : cases)
            addReaderRows(c.name, [&](QTestData& row) { row << c.baseState << c.listedAs << c.shown; });
    }

    void optionalContentShowsAsOnTheSheet()
    {
        QFETCH(Reader, reader);
        QFETCH(QByteArray, baseState);
        QFETCH(QByteArray, listedAs);
        QFETCH(bool, shown);
        if (reader == Reader::poppler && popplerMissing())
            QSKIP("poppler's pdftoppm is not installed");
        PdfDocument made = PdfDocument::create();
        PdfObject group = made.addDictionary();
        group.putName("Type", "OCG");
        group.putTextString("Name", QStringLiteral("Furniture"));
        PdfObject properties = made.newDictionary();
        properties.put("oc1", group);
        PdfObject resources = made.newDictionary();
        resources.put("Properties", properties);
        // The layer-only square is inside marked content tied to the group, while the both square
        // sits outside it and always draws, which checks that the layer itself is present.
        PdfPageBuilder::addPage(
            made, kSheet, "/OC /oc1 BDC\n" + blackSquares({kLayerOnly}) + "EMC\n" + blackSquares({kBoth}), resources);
        PdfObject groups = made.newArray();
        groups.append(group);
        PdfObject config = made.newDictionary();
        // An empty row value means the key is left out entirely, which tests the readers'
        // defaults.
        if (!baseState.isEmpty())
            config.putName("BaseState", baseState.constData());
        if (!listedAs.isEmpty()) {
            PdfObject listed = made.newArray();
            listed.append(group);
            // listedAs names the key ("ON" or "OFF") whose array lists the group in the default
            // configuration D.
            config.put(listedAs.constData(), listed);
        }
        PdfObject ocProperties = made.newDictionary();
        ocProperties.put("OCGs", groups);
        ocProperties.put("D", config);
        made.catalog().put("OCProperties", ocProperties);
        // Read back as a file would be, so that the reader takes in its configuration.
        const PdfDocument layerDoc = PdfDocument::openBytes(made.toBytes({}), QStringLiteral("layers.pdf"));

        const Layers layers = {{baseSheet().page(0), OverlayCompositor::baseColor, 1, {}},
                               {layerDoc.page(0), kRed, 1, {}}};
        const QImage image = composite(reader, layers);
        QVERIFY(!image.isNull());
        const QColor layerOnly = at(image, kLayerOnly.center());
        // The layer-only square is red when the group shows and white when it is hidden.
        QVERIFY2(close(layerOnly, shown ? rgb(kRed) : QColor(Qt::white)), qPrintable(describe(layerOnly)));
        const MarkupColor g = OverlayCompositor::baseColor;
        // The both square is outside the optional content, so it mixes in every row.
        QVERIFY(close(at(image, kBoth.center()), rgb(g.red * kRed.red, g.green * kRed.green, g.blue * kRed.blue)));
    }

    // A render kept from one composite is composed again in new colours and opacities
    // exactly as a composite drawn afresh in them; a render made on a worker from the
    // document's bytes is the one made on the main thread.
    void keptRendersComposeAsAFreshComposite()
    {
        const PdfDocument base = baseSheet();
        const PdfDocument layer = layerSheet();
        const QTransform turn = QTransform().rotate(2);
        // The page-to-pixel transform at kScale and the full-sheet pixel rect are shared by every
        // render so that they line up.
        const QTransform toPixels = rendertest::pageToImage(kSheet, 0, kScale);
        const QRect pixels(QPoint(0, 0), (kSheet.size() * kScale).toSize());
        const QImage baseRender = OverlayCompositor::renderLayer(base.page(0), toPixels, pixels);
        QImage layerRender;
        const QByteArray bytes = layer.contentSnapshot();
        // The worker opens its own document from the snapshot bytes and does not touch the main
        // thread's document.
        std::thread worker([&] {
            const PdfDocument copy = PdfDocument::openBytes(bytes, QStringLiteral("layer.pdf"));
            layerRender = OverlayCompositor::renderLayer(copy.page(0), turn * toPixels, pixels);
        });
        // join() must come before layerRender is read, since the worker writes it through the
        // reference capture.
        worker.join();
        QVERIFY(!baseRender.isNull() && !layerRender.isNull());
        // Exact equality: the worker's render must match one made on the main thread from the open
        // document.
        QCOMPARE(layerRender, OverlayCompositor::renderLayer(layer.page(0), turn * toPixels, pixels));

        const MarkupColor green = OverlayCompositor::layerColors[2];
        // compose recolours stored renders. Here the layer takes green at 0.6 in place of its
        // original look.
        const QImage recomposed =
            OverlayCompositor::compose({{baseRender, OverlayCompositor::baseColor, 1}, {layerRender, green, 0.6}});
        const QImage fresh = composite(
            Reader::screen, {{base.page(0), OverlayCompositor::baseColor, 1, {}}, {layer.page(0), green, 0.6, turn}});
        QCOMPARE(recomposed.size(), fresh.size());
        // Under 0.05% of pixels may differ by more than 2 from a composite drawn afresh in the
        // same colours.
        const rendertest::Difference d = rendertest::compare(fresh, recomposed, 2);
        QVERIFY2(d.differingShare < 0.0005, qPrintable(d.describe()));
        QVERIFY(close(at(recomposed, kBaseOnly.center()), rgb(OverlayCompositor::baseColor)));

        // Renders of different sizes are not composed.
        QVERIFY(
            OverlayCompositor::compose({{baseRender, kRed, 1}, {baseRender.copy(0, 0, 10, 10), kBlue, 1}}).isNull());
        QVERIFY(OverlayCompositor::compose({}).isNull());
    }

    void exportFileName_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("sheet");
        QTest::addColumn<QString>("name");
        // The name is the file's base name plus " overlay sheet N.pdf", where N is the zero-based
        // sheet index plus one.
        QTest::newRow("saved drawing") << "/projects/Level 2.pdf" << 2 << "Level 2 overlay sheet 3.pdf";
        // An empty path falls back to "Drawing".
        QTest::newRow("never saved") << "" << 0 << "Drawing overlay sheet 1.pdf";
        // Only the final extension is dropped, so inner dots stay in the name.
        QTest::newRow("dots in the name") << "/a/plan.rev.B.pdf" << 9 << "plan.rev.B overlay sheet 10.pdf";
    }

    void exportFileName()
    {
        QFETCH(QString, path);
        QFETCH(int, sheet);
        QFETCH(QString, name);
        QCOMPARE(OverlayCompositor::exportFileName(path, sheet), name);
    }
};

QTEST_MAIN(TestOverlayCompositor)
#include "TestOverlayCompositor.moc"
