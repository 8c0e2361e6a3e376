// Captures: regions of sheets as payloads (vector, or JPEG above the ceiling), what they show
// in MuPDF and poppler, the page cache on several threads, and the storage limit.

#include "RenderTestSupport.h"
#include "SnipTestSupport.h"
#include "TestData.h"

#include "MarkupModel/Markup.h"
#include "Persistence/MarkupCollection.h"
#include "Persistence/MarkupStore.h"
#include "SnipEngine/SnipEngine.h"
#include "SnipEngine/SnipGeometry.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <thread>

using namespace sniptest;

namespace {

// A 400 × 300 sheet: a black block at (100, 100, 50, 40) and a red square annotation (with
// its own appearance) over (200, 150, 50, 50).
QByteArray shapesSheet(int rotation = 0)
{
    // /Rotate is written only for a non-zero rotation.
    const QByteArray rotate = rotation ? " /Rotate " + QByteArray::number(rotation) : QByteArray();
    // Objects 1 to 6 in order: catalog, page tree, page, content stream, annotation, and the form
    // that serves as the annotation's appearance.
    return pdfFromObjects({
        {"<< /Type /Catalog /Pages 2 0 R >>", std::nullopt},
        {"<< /Type /Pages /Kids [3 0 R] /Count 1 >>", std::nullopt},
        {"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 400 300]" + rotate +
             " /Contents 4 0 R /Resources << >> /Annots [5 0 R] >>",
         std::nullopt},
        {"<< >>", QByteArray("0 0 0 rg 100 100 50 40 re f")},
        {"<< /Type /Annot /Subtype /Square /Rect [200 150 250 200] /F 4 /AP << /N 6 0 R >> >>", std::nullopt},
        {"<< /Type /XObject /Subtype /Form /BBox [200 150 250 200] >>", QByteArray("1 0 0 rg 200 150 50 50 re f")},
    });
}

PdfPage firstPage(const QByteArray& pdf)
{
    return PdfDocument::openBytes(pdf, QStringLiteral("sheet.pdf")).page(0);
}

// A payload rendered by MuPDF at one pixel per point: payload point (u, v) is pixel
// (u, height − v).
QRgb payloadPixel(const QImage& image, double u, double v)
{
    // The image rows run downward from the top, so v = 0 is the last row. For example, with a
    // height of 120, v = 30 reads row 89.
    return image.pixel(int(u), image.height() - 1 - int(v));
}

bool isDark(QRgb p)
{
    // Loose colour thresholds, so that the output of both renderers passes.
    return qRed(p) < 60 && qGreen(p) < 60 && qBlue(p) < 60;
}
bool isWhite(QRgb p)
{
    return qRed(p) > 235 && qGreen(p) > 235 && qBlue(p) > 235;
}
bool isRed(QRgb p)
{
    return qRed(p) > 200 && qGreen(p) < 80 && qBlue(p) < 80;
}
bool isBlue(QRgb p)
{
    return qBlue(p) > 200 && qRed(p) < 80 && qGreen(p) < 80;
}

// Sets limits for one scope and restores the previous ones when destroyed. A failing QVERIFY
// returns early, and the destructor still runs, so no test leaks its limits into the next.
class LimitsGuard
{
public:
    explicit LimitsGuard(const SnipEngine::Limits& limits) : m_saved(SnipEngine::limits())
    {
        SnipEngine::setLimits(limits);
    }
    ~LimitsGuard() { SnipEngine::setLimits(m_saved); }

private:
    SnipEngine::Limits m_saved;
};

// Only vectorCeiling changes; every other limit keeps its default.
SnipEngine::Limits ceiling(qsizetype bytes)
{
    SnipEngine::Limits limits;
    limits.vectorCeiling = bytes;
    return limits;
}

} // namespace

class TestSnipEngine : public QObject
{
    Q_OBJECT

private slots:
    // Runs before each test, so each starts from the default limits.
    void init() { SnipEngine::setLimits({}); }

    // A width or height that is zero or negative, a polygon of two points, and a null page each
    // give no payload.
    void nothingToCapture()
    {
        const PdfPage page = firstPage(shapesSheet());
        QVERIFY(!SnipEngine::extract(page, PageRect{10, 10, 0, 50}));
        QVERIFY(!SnipEngine::extract(page, PageRect{10, 10, 50, 0}));
        QVERIFY(!SnipEngine::extract(page, PageRect{10, 10, -5, 50}));
        QVERIFY(!SnipEngine::extract(page, QList<PagePoint>{{0, 0}, {100, 100}}));
        QVERIFY(!SnipEngine::extract(PdfPage(), PageRect{0, 0, 10, 10}));
    }

    void captureKeepsPagePointsOneToOne_data()
    {
        QTest::addColumn<int>("rotation");
        QTest::newRow("upright sheet") << 0;
        // The payload is in the sheet's own unrotated space, whatever the sheet shows.
        QTest::newRow("sheet shown turned") << 90;
    }
    void captureKeepsPagePointsOneToOne()
    {
        QFETCH(int, rotation);
        const PdfPage source = firstPage(shapesSheet(rotation));
        // The region (90, 90, 200, 120) covers the block (100, 100, 50, 40). The source point
        // (125, 120) becomes payload (35, 30), and the annotation centre (225, 175) becomes (135,
        // 85).
        const std::optional<QByteArray> payload = SnipEngine::extract(source, PageRect{90, 90, 200, 120});
        QVERIFY(payload);

        const PdfDocument snip = PdfDocument::openBytes(*payload, QStringLiteral("snip.pdf"));
        QCOMPARE(snip.pageCount(), 1);
        const PdfPage page = snip.page(0);
        QCOMPARE(page.mediaBox(), QRectF(0, 0, 200, 120));
        QCOMPARE(page.cropBox(), QRectF(0, 0, 200, 120));
        QCOMPARE(page.rotation(), 0);
        QVERIFY(page.annotations().isEmpty());
        // The payload carries no Info dictionary.
        QVERIFY(snip.trailer().get("Info").isNull());

        const QImage image = page.render(1);
        // Source point (x + u, y + v) is payload point (u, v).
        QVERIFY(isDark(payloadPixel(image, 125 - 90, 120 - 90)));
        QVERIFY(isWhite(payloadPixel(image, 5, 5)));
        QVERIFY(isWhite(payloadPixel(image, 150 - 90 + 5, 120 - 90)));
        // The annotation is not part of the snip, in MuPDF or in poppler, which draws
        // annotations.
        QVERIFY(isWhite(payloadPixel(image, 225 - 90, 175 - 90)));
        // poppler draws annotations, so white at the annotation's place there shows the payload
        // holds none.
        const QImage poppler = rendertest::popplerRender(*payload, 1);
        QVERIFY(!poppler.isNull());
        QVERIFY(isWhite(payloadPixel(poppler, 225 - 90, 175 - 90)));
        QVERIFY(isDark(payloadPixel(poppler, 125 - 90, 120 - 90)));
    }

    void outsideAPolygon_data()
    {
        QTest::addColumn<bool>("raster");
        QTest::newRow("vector: transparent") << false;
        QTest::newRow("raster: white") << true;
    }
    void outsideAPolygon()
    {
        QFETCH(bool, raster);
        const QByteArray black = onePagePdf("[0 0 400 300]", "0 0 0 rg 0 0 400 300 re f");
        // A ceiling of 0 forces the raster path, while the default vector ceiling keeps the vector
        // path.
        const LimitsGuard limits(ceiling(raster ? 0 : SnipEngine::vectorPayloadCeiling));
        const QList<PagePoint> triangle{{100, 100}, {300, 100}, {100, 250}};
        const std::optional<QByteArray> payload = SnipEngine::extract(firstPage(black), triangle);
        QVERIFY(payload);
        QCOMPARE(payloadImageSize(*payload).isValid(), raster);

        const PdfPage page = firstPage(*payload);
        // The triangle's bounding box, 200 × 150, becomes the media box.
        QCOMPARE(page.mediaBox(), QRectF(0, 0, 200, 150));
        // Pixels of the payload, y down, one per point.
        const QTransform toPixels = QTransform::fromTranslate(0, -150) * QTransform::fromScale(1, -1);
        const QImage image = page.renderTransparent(toPixels, QRect(0, 0, 200, 150));
        QVERIFY(!image.isNull());
        // Pixel (20, 130) is payload (20, 20), which is source (120, 120) inside the triangle.
        // Pixel (180, 20) is payload (180, 130), which is source (280, 230); the hypotenuse
        // reaches only y = 115 at x = 280, so that point is outside.
        const QRgb inside = image.pixel(20, 150 - 20);
        const QRgb outside = image.pixel(180, 150 - 130);
        QCOMPARE(qAlpha(inside), 255);
        QVERIFY(isDark(inside));
        if (raster) {
            QCOMPARE(qAlpha(outside), 255);
            QVERIFY(isWhite(outside));
        } else {
            QCOMPARE(qAlpha(outside), 0);
        }
    }

    // At 300 dpi, 2000 × 1000 points would be about 8333 × 4166 pixels, so the longer side is held
    // to 6000. 100 × 50 gives 416.7 × 208.3, truncated to 416 × 208.
    void rasterFallbackSize_data()
    {
        QTest::addColumn<QSizeF>("region");
        QTest::addColumn<QSize>("pixels");
        // The 6000-pixel side wins over 300 dpi; below it, 300 dpi truncated.
        QTest::newRow("2000 × 1000") << QSizeF(2000, 1000) << QSize(6000, 3000);
        QTest::newRow("100 × 50") << QSizeF(100, 50) << QSize(416, 208);
        QTest::newRow("tall 500 × 3000") << QSizeF(500, 3000) << QSize(1000, 6000);
    }
    void rasterFallbackSize()
    {
        QFETCH(QSizeF, region);
        QFETCH(QSize, pixels);
        QCOMPARE(SnipEngine::rasterPixelSize(region), pixels);
        const LimitsGuard limits(ceiling(0));
        // A sheet large enough to hold every region; the ceiling of 0 set above makes the payload
        // an image.
        const QByteArray sheet = onePagePdf("[0 0 2400 3200]", "0 0 0 rg 10 10 30 30 re f");
        const std::optional<QByteArray> payload =
            SnipEngine::extract(firstPage(sheet), PageRect{0, 0, region.width(), region.height()});
        QVERIFY(payload);
        QCOMPARE(payloadImageSize(*payload), pixels);
        QCOMPARE(firstPage(*payload).mediaBox(), QRectF(QPointF(0, 0), region));
    }

    // The ceiling is inclusive. A ceiling equal to the vector payload's size keeps it vector, and
    // one byte less falls back to an image.
    void vectorUpToTheCeiling()
    {
        const PdfPage source = firstPage(shapesSheet());
        const PageRect region{50, 50, 300, 200};
        const std::optional<QByteArray> vector = SnipEngine::extract(source, region);
        QVERIFY(vector);
        QVERIFY(!payloadImageSize(*vector).isValid());
        {
            const LimitsGuard limits(ceiling(vector->size()));
            const std::optional<QByteArray> atCeiling = SnipEngine::extract(source, region);
            QVERIFY(atCeiling);
            QCOMPARE(atCeiling->size(), vector->size());
            QVERIFY(!payloadImageSize(*atCeiling).isValid());
        }
        const LimitsGuard limits(ceiling(vector->size() - 1));
        const std::optional<QByteArray> above = SnipEngine::extract(source, region);
        QVERIFY(above);
        // 300 dpi over 300 × 200 points: 300 / 72 pixels a point, 1250 × 833.3, truncated.
        QCOMPARE(payloadImageSize(*above), QSize(1250, 833));
    }

    // The /OFF array of the default configuration hides layer L1, which holds the red square at
    // (120, 120, 60, 60).
    void hiddenLayersStayHidden()
    {
        // A blue square on no layer, a red one on a layer the sheet hides.
        const QByteArray sheet =
            onePagePdf("[0 0 200 200]", "0 0 1 rg 20 20 60 60 re f /OC /L1 BDC 1 0 0 rg 120 120 60 60 re f EMC",
                       "<< /Properties << /L1 5 0 R >> >>", "/OCProperties << /OCGs [5 0 R] /D << /OFF [5 0 R] >> >>",
                       {{"<< /Type /OCG /Name (Hidden) >>", std::nullopt}});
        const PdfPage source = firstPage(sheet);
        // Render rows run downward, so pixel (150, 50) of the 200-point page is PDF point (150,
        // 150), inside the red square.
        QVERIFY(!isRed(source.render(1).pixel(150, 50))); // the sheet itself hides it
        const std::optional<QByteArray> payload = SnipEngine::extract(source, PageRect{0, 0, 200, 200});
        QVERIFY(payload);
        const QImage mupdf = firstPage(*payload).render(1);
        const QImage poppler = rendertest::popplerRender(*payload, 1);
        QVERIFY(!poppler.isNull());
        for (const QImage& image : {mupdf, poppler}) {
            QVERIFY(isBlue(payloadPixel(image, 50, 50)));
            QVERIFY(isWhite(payloadPixel(image, 150, 150)));
        }
    }

    // One row per PDF in the drawings folder, by name. If the folder holds none, a row with an
    // empty path makes the test fail with a message instead of running no row.
    void sharedDrawingsMatchTheirSource_data()
    {
        QTest::addColumn<QString>("file");
        const QDir folder(testdata::path("drawings"));
        const QStringList files = folder.entryList({QStringLiteral("*.pdf")}, QDir::Files, QDir::Name);
        for (const QString& file : files)
            QTest::newRow(qPrintable(file)) << folder.filePath(file);
        if (files.isEmpty())
            QTest::newRow("no shared drawings") << QString();
    }
    void sharedDrawingsMatchTheirSource()
    {
        QFETCH(QString, file);
        QVERIFY2(!file.isEmpty(), qPrintable(testdata::path("drawings") + QStringLiteral(" holds no drawing")));
        // Vector whatever the size, to compare the vector path itself.
        const LimitsGuard limits(ceiling(qsizetype(1) << 40));
        const PdfPage source = PdfDocument::open(file).page(0);
        const QRectF crop = source.cropBox();
        // A 300 × 200 region about the crop box's centre.
        const PageRect region{crop.center().x() - 150, crop.center().y() - 100, 300, 200};
        const std::optional<QByteArray> payload = SnipEngine::extract(source, region);
        QVERIFY(payload);
        QVERIFY(!payloadImageSize(*payload).isValid());

        const double scale = 2;
        // Moves the region's top-left corner, (x, y + height), to the origin, then flips y at 2
        // pixels a point, so the region fills 600 × 400 pixels.
        const QTransform toPixels =
            QTransform::fromTranslate(-region.x, -(region.y + region.height)) * QTransform::fromScale(scale, -scale);
        const QImage expected = source.renderTransparent(toPixels, QRect(0, 0, 600, 400));
        // Guards against comparing a blank region, which would pass whatever either renderer drew.
        QVERIFY(rendertest::inkShare(expected) > 0.002); // the region shows something
        const QImage mupdf = firstPage(*payload).render(scale);
        const QImage poppler = rendertest::popplerRender(*payload, scale);
        QVERIFY(!poppler.isNull());
        // MuPDF draws the payload exactly as the sheet; poppler draws hairlines heavier, which
        // halving the images twice evens out.
        const rendertest::Difference byMupdf = rendertest::compare(expected, mupdf, 40, 0);
        QVERIFY2(byMupdf.mean < 0.5 && byMupdf.differingShare < 0.001, qPrintable(byMupdf.describe()));
        const rendertest::Difference byPoppler = rendertest::compare(expected, poppler, 60, 2);
        QVERIFY2(byPoppler.mean < 6 && byPoppler.differingShare < 0.02, qPrintable(byPoppler.describe()));
    }

    void pageCache()
    {
        // Bytes that are not a PDF, and empty bytes, give a null page.
        QVERIFY(SnipEngine::page(QByteArray("not a PDF at all")).isNull());
        QVERIFY(SnipEngine::page(QByteArray()).isNull());
        const std::optional<QByteArray> payload = SnipEngine::extract(firstPage(shapesSheet()), PageRect{0, 0, 50, 50});
        QVERIFY(payload);
        const PdfPage first = SnipEngine::page(*payload);
        QVERIFY(!first.isNull());
        // Equal bytes, even in another array, are parsed once while the cache keeps them.
        const QByteArray copy(payload->constData(), payload->size());
        QVERIFY(SnipEngine::page(copy).document() == first.document());
        // After clearing, the same bytes are parsed into a new document.
        SnipEngine::clearPageCache();
        QVERIFY(SnipEngine::page(*payload).document() != first.document());
    }

    void pageCacheServesEveryThread()
    {
        const std::optional<QByteArray> payload =
            SnipEngine::extract(firstPage(shapesSheet()), PageRect{90, 90, 200, 120});
        QVERIFY(payload);
        const PdfPage onMain = SnipEngine::page(*payload);
        // The raw document of the main thread, kept to check that no worker is handed it.
        const void* mainDocument = onMain.document().raw();
        std::atomic<int> good{0};
        std::atomic<int> shared{0};
        std::vector<std::thread> workers;
        // Four workers of five rounds each: 20 renders, each of which must show the block at
        // payload (35, 30).
        for (int i = 0; i < 4; ++i) {
            workers.emplace_back([&] {
                for (int round = 0; round < 5; ++round) {
                    const PdfPage page = SnipEngine::page(*payload);
                    if (page.isNull())
                        return;
                    if (page.document().raw() == mainDocument)
                        ++shared;
                    const QImage image = page.render(1);
                    if (!image.isNull() && isDark(payloadPixel(image, 35, 30)))
                        ++good;
                }
            });
        }
        for (std::thread& worker : workers)
            worker.join();
        // No worker gets the main thread's document, yet the main thread still gets its own back,
        // so the cache keeps documents per thread.
        QCOMPARE(shared.load(), 0);
        QCOMPARE(good.load(), 20);
        QVERIFY(SnipEngine::page(*payload).document() == onMain.document());
    }

    void rasterShrinksToFitStorage()
    {
        // A sheet of noise, so that the JPEG stays large.
        PdfDocument document = PdfDocument::create();
        {
            auto device = PdfPaintDevice::forNewPage(document, QSizeF(1000, 500));
            QPainter painter(device.get());
            // A top-down transform, so the image fills the page with its rows running downward.
            painter.setTransform(device->topDownTransform());
            painter.drawImage(QRectF(0, 0, 1000, 500), noise(1000, 500, false));
        }
        const QByteArray sheet = document.toBytes({});
        SnipEngine::Limits lowered;
        lowered.vectorCeiling = 0;
        // Leaves about 600,000 bytes for the payload, less than a full-resolution JPEG of noise
        // needs. The pixels shrink, and the size in points stays the same.
        lowered.storedMarkup = SnipEngine::storedFieldsReserve + 600'000;
        const LimitsGuard limits(lowered);
        const std::optional<QByteArray> payload = SnipEngine::extract(firstPage(sheet), PageRect{0, 0, 1000, 500});
        QVERIFY(payload);
        QVERIFY(payload->size() <= SnipEngine::payloadLimit());
        const QSize pixels = payloadImageSize(*payload);
        QVERIFY(pixels.isValid());
        QVERIFY(pixels.width() < SnipEngine::rasterPixelSize(QSizeF(1000, 500)).width());
        QCOMPARE(firstPage(*payload).mediaBox(), QRectF(0, 0, 1000, 500)); // the same size in points

        // Placed and saved, it reopens as a snip within the limit.
        const Markup snip = SnipGeometry::snip(*payload, 0, PageRect{0, 0, 1000, 500}, {300, 300}, 0, 0, 0, {}, 0.5,
                                               std::nullopt, std::nullopt);
        QVERIFY(snip.encodedJSON().size() <= lowered.storedMarkup);
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("drawing.pdf"));
        {
            const PdfDocument drawing =
                PdfDocument::openBytes(onePagePdf("[0 0 600 600]", ""), QStringLiteral("d.pdf"));
            MarkupCollection collection(drawing);
            collection.add(snip, QStringLiteral("Paste snip"));
            MarkupStore::save(drawing, path);
        }
        const QList<Markup> reopened = MarkupStore::markups(PdfDocument::open(path));
        QCOMPARE(reopened.size(), 1);
        QCOMPARE(reopened.front().kind, MarkupKind::snip);
        QCOMPARE(reopened.front().snipData, snip.snipData);
    }

    void refusedWhenNothingFits()
    {
        PdfDocument document = PdfDocument::create();
        {
            auto device = PdfPaintDevice::forNewPage(document, QSizeF(400, 400));
            QPainter painter(device.get());
            painter.setTransform(device->topDownTransform());
            painter.drawImage(QRectF(0, 0, 400, 400), noise(400, 400, false));
        }
        SnipEngine::Limits lowered;
        lowered.vectorCeiling = 0;
        // Leaves only 100 bytes beyond the reserve, which no image of noise fits. extract then
        // returns nothing and sets the error text.
        lowered.storedMarkup = SnipEngine::storedFieldsReserve + 100;
        const LimitsGuard limits(lowered);
        QString error;
        QVERIFY(!SnipEngine::extract(firstPage(document.toBytes({})), PageRect{0, 0, 400, 400}, &error));
        QCOMPARE(error, QStringLiteral("This snip is too large to keep in a drawing."));
    }
};

QTEST_MAIN(TestSnipEngine)
#include "TestSnipEngine.moc"
