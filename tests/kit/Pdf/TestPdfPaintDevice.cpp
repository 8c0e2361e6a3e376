/*
 * Tests PdfPaintDevice, a paint device whose QPainter output becomes PDF content: a new page, an
 * overlay on an existing page, or a form XObject. Most scenes are drawn twice, once into the
 * device and once by raster into a QImage at kScale as the reference. The written PDF is then
 * rendered by MuPDF through PdfPage::render or by poppler through imagetest::popplerRender, and
 * imagetest::compare measures the difference. Other tests read the written objects directly:
 * graphics states, blend modes, XObjects and the content stream. Painting on a new page uses
 * topDownTransform so that y-down scene coordinates match the raster, while forms and overlays are
 * painted in y-up page space.
 */
#include "Pdf/PdfDocument.h"
#include "Pdf/PdfError.h"
#include "Pdf/PdfPage.h"
#include "Pdf/PdfPaintDevice.h"
#include "TestData.h"

#include "ImageComparison.h"

#include <QDir>
#include <QFile>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <functional>

namespace {

using Scene = std::function<void(QPainter&)>;

// Rendering resolution of the comparisons: pixels per point.
constexpr double kScale = 2.0;

QString testData(const char* name)
{
    return testdata::path(name);
}

// Draws scene on white at kScale, as the canvas would.
QImage raster(QSizeF size, const Scene& scene, const QTransform& pageToImage = QTransform())
{
    // Each side is rounded up, so 320 × 240 points at kScale 2 give 640 × 480 pixels.
    QImage image(int(std::ceil(size.width() * kScale)), int(std::ceil(size.height() * kScale)),
                 QImage::Format_ARGB32_Premultiplied);
    // The white fill matches the paper that the PDF renderers draw under the page.
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.scale(kScale, kScale);
    // pageToImage is combined after the scale, so scene coordinates pass through pageToImage first
    // and are then scaled to pixels.
    painter.setTransform(pageToImage, true);
    scene(painter);
    return image;
}

using imagetest::compare;
using imagetest::Difference;
using imagetest::keep;

// Renders page index of the PDF in bytes with poppler, a reader independent of MuPDF.
QImage popplerRender(const QByteArray& pdf, int index, double scale = kScale)
{
    return imagetest::popplerRender(pdf, index, scale);
}

QImage testImage()
{
    // Colour across, alpha down: opaque at the top, clear at the bottom.
    QImage image(40, 30, QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // Alpha falls from 255 on row 0 to 0 on row 29. With integer division, row 15 gets 255
            // − 3825 / 29 = 255 − 131 = 124.
            const int alpha = 255 - y * 255 / (image.height() - 1);
            // Red rises by 6 and blue falls by 6 per column, so column 39 is red 234 and blue 21.
            image.setPixel(x, y, qRgba(x * 6, 40, 255 - x * 6, alpha));
        }
    }
    return image;
}

QFont testFont(int pixelSize)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(pixelSize);
    return font;
}

// The shapes of the comparison, in a y-down space of 320 × 240 points.
void drawShapes(QPainter& p)
{
    // Filled and stroked star, both fill rules.
    QPainterPath star;
    // Five points joined in star order. The first draw uses the path's default odd-even rule,
    // which leaves the centre pentagon unfilled. The copy 80 points to the right uses the winding
    // rule, which fills it.
    star.moveTo(50, 10);
    star.lineTo(75, 80);
    star.lineTo(15, 35);
    star.lineTo(85, 35);
    star.lineTo(25, 80);
    star.closeSubpath();
    p.setPen(QPen(QColor(20, 40, 120), 3, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    p.setBrush(QColor(255, 160, 0));
    p.drawPath(star);
    star.setFillRule(Qt::WindingFill);
    p.drawPath(star.translated(80, 0));

    // An open curve with round caps and joins.
    QPainterPath curve;
    curve.moveTo(180, 70);
    curve.cubicTo(200, 0, 240, 110, 260, 20);
    curve.lineTo(300, 60);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(0, 130, 60), 6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(curve);

    // Dashes: the pattern is in pen widths.
    p.setPen(QPen(Qt::black, 2, Qt::DashLine, Qt::FlatCap));
    p.drawLine(QPointF(10, 100), QPointF(150, 100));
    QPen custom(QColor(200, 0, 0), 3, Qt::CustomDashLine, Qt::SquareCap);
    // Entries are multiples of the pen width 3: dash 9, gap 6, dash 3, gap 6 points.
    custom.setDashPattern({3, 2, 1, 2});
    p.setPen(custom);
    p.drawLine(QPointF(10, 112), QPointF(150, 112));
    p.setPen(QPen(Qt::blue, 4, Qt::DotLine, Qt::RoundCap));
    p.drawLine(QPointF(10, 126), QPointF(150, 126));

    // A clip: a rectangle intersected with an ellipse, undone by restore.
    p.save();
    p.setClipRect(QRectF(170, 90, 120, 60));
    QPainterPath ellipse;
    ellipse.addEllipse(QRectF(190, 80, 120, 80));
    // IntersectClip keeps only the part of the ellipse that lies inside the rectangle.
    p.setClipPath(ellipse, Qt::IntersectClip);
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 8; ++i) {
        p.setBrush(i % 2 ? QColor(90, 0, 160) : QColor(0, 180, 220));
        p.drawRect(QRectF(160 + i * 18, 70, 18, 100));
    }
    // restore removes both clips, so the drawing after this is not clipped.
    p.restore();

    // An image with alpha, scaled up and smoothed.
    p.drawImage(QRectF(10, 140, 80, 60), testImage());

    // A semi-transparent fill over the star and the dashes, and painter opacity.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 128, 255, 110));
    p.drawRect(QRectF(40, 60, 80, 50));
    // Painter opacity halves the ellipse's alpha on top of its colour.
    p.setOpacity(0.5);
    p.setBrush(QColor(200, 0, 100));
    p.drawEllipse(QRectF(100, 150, 60, 40));
    p.setOpacity(1);

    // Multiply: cyan over yellow gives green where they overlap.
    p.setBrush(QColor(255, 230, 0));
    p.drawRect(QRectF(180, 160, 80, 40));
    p.setCompositionMode(QPainter::CompositionMode_Multiply);
    p.setBrush(QColor(0, 200, 255));
    p.drawRect(QRectF(220, 175, 80, 40));
    // Composition goes back to SourceOver, so the text after this is drawn normally.
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);

    // Text, upright and turned.
    p.setPen(QColor(30, 30, 30));
    p.setFont(testFont(16));
    p.drawText(QPointF(100, 232), QStringLiteral("Ambrelith 1:50"));
    p.save();
    p.translate(300, 230);
    // After moving to (300, 230), the turn of −90 makes the text run upward from that point.
    p.rotate(-90);
    p.setFont(testFont(12));
    p.drawText(QPointF(0, 0), QStringLiteral("turned"));
    p.restore();
}

} // namespace

class TestPdfPaintDevice : public QObject
{
    Q_OBJECT

private slots:
    void pageMatchesRaster_data();
    void pageMatchesRaster();
    void dashPatterns_data();
    void dashPatterns();
    void clipOperations_data();
    void clipOperations();
    void blendModes_data();
    void blendModes();
    void formServesAsAppearance();
    void overlayKeepsPageContent();
    void overlayIsolatesLeftoverState();
    void drawPageStaysVector_data();
    void drawPageStaysVector();
    void drawPageNeedsPdfDevice();
    void transparencyGroups_data();
    void transparencyGroups();
    void cosmeticPenKeepsDeviceWidth();
    void gradientsBecomeImages();
    void sessionsAccumulate();
    void rejectsBadTargets();
};

void TestPdfPaintDevice::pageMatchesRaster_data()
{
    QTest::addColumn<bool>("poppler");
    QTest::newRow("MuPDF") << false;
    QTest::newRow("poppler") << true;
}

void TestPdfPaintDevice::pageMatchesRaster()
{
    QFETCH(bool, poppler);
    const QSizeF size(320, 240);
    PdfDocument doc = PdfDocument::create();
    auto device = PdfPaintDevice::forNewPage(doc, size);
    // A new page's box starts at the origin and has the size requested.
    QCOMPARE(device->box(), QRectF(0, 0, 320, 240));
    {
        QPainter painter(device.get());
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // topDownTransform lets the scene use y-down coordinates, like the raster reference.
        painter.setTransform(device->topDownTransform());
        drawShapes(painter);
        // end must report success, which makes the end of the session part of the check.
        QVERIFY(painter.end());
    }
    QCOMPARE(doc.pageCount(), 1);
    // The device's object is the page it created, which is page 0.
    QVERIFY(device->object().sameAs(doc.page(0).object()));

    const QImage expected = raster(size, drawShapes);
    // Written out and read back, so that what is tested is the file.
    const QByteArray bytes = doc.toBytes({});
    const QImage actual = poppler ? popplerRender(bytes, 0)
                                  : PdfDocument::openBytes(bytes, QStringLiteral("shapes.pdf")).page(0).render(kScale);
    QVERIFY(!actual.isNull());
    keep(QStringLiteral("shapes-raster"), expected);
    keep(QStringLiteral("shapes-") + QLatin1String(QTest::currentDataTag()), actual);
    // The images are compared with the arguments 40 and 1. The mean difference must stay below 3,
    // and fewer than 1% of pixels may differ.
    const Difference d = compare(expected, actual, 40, 1);
    QVERIFY2(d.mean < 3 && d.differingShare < 0.01,
             qPrintable(QStringLiteral("mean %1, differing %2").arg(d.mean).arg(d.differingShare)));

    // Numbers never take the locale's decimal comma.
    QVERIFY(!device->content().contains(','));
}

void TestPdfPaintDevice::dashPatterns_data()
{
    QTest::addColumn<QPen>("pen");
    QTest::newRow("dash line, width 2, flat") << QPen(Qt::black, 2, Qt::DashLine, Qt::FlatCap);
    QTest::newRow("dash-dot line, width 3, square caps") << QPen(Qt::black, 3, Qt::DashDotLine, Qt::SquareCap);
    QPen custom(Qt::black, 4, Qt::CustomDashLine, Qt::FlatCap);
    custom.setDashPattern({3, 2, 0.5, 2});
    custom.setDashOffset(1.5);
    QTest::newRow("custom pattern with offset, width 4") << custom;
}

void TestPdfPaintDevice::dashPatterns()
{
    // The row of pixels along a dashed line is the same in both drawings: the pattern is
    // in pen widths in Qt and in units in PDF.
    QFETCH(QPen, pen);
    const QSizeF size(300, 20);
    // One horizontal line across the sheet, through its middle.
    const Scene scene = [&pen](QPainter& p) {
        p.setPen(pen);
        p.drawLine(QPointF(5, 10), QPointF(295, 10));
    };
    PdfDocument doc = PdfDocument::create();
    auto device = PdfPaintDevice::forNewPage(doc, size);
    {
        QPainter painter(device.get());
        painter.setTransform(device->topDownTransform());
        scene(painter);
    }
    const QImage expected = raster(size, scene);
    const QImage actual = doc.page(0).render(kScale);
    // Row 20 runs along the centre of the line: y 10 at kScale 2.
    const int row = int(10 * kScale);
    int differing = 0;
    for (int x = 0; x < std::min(expected.width(), actual.width()); ++x)
        differing += std::abs(qGray(expected.pixel(x, row)) - qGray(actual.pixel(x, row))) > 128;
    // Fewer than one column in forty may disagree: under 15 of 600.
    QVERIFY2(differing < expected.width() / 40, qPrintable(QString::number(differing)));
}

void TestPdfPaintDevice::clipOperations_data()
{
    QTest::addColumn<int>("kind");
    QTest::newRow("intersect twice before drawing") << 0;
    QTest::newRow("replace after intersect") << 1;
    QTest::newRow("clipping switched off and on") << 2;
    QTest::newRow("nested saves") << 3;
    QTest::newRow("region and empty clip") << 4;
}

void TestPdfPaintDevice::clipOperations()
{
    QFETCH(int, kind);
    const QSizeF size(200, 120);
    const Scene scene = [kind](QPainter& p) {
        auto fill = [&p](const QColor& color) {
            p.setPen(Qt::NoPen);
            p.setBrush(color);
            p.drawRect(QRectF(0, 0, 200, 120));
        };
        QPainterPath circle;
        circle.addEllipse(QPointF(100, 60), 50, 50);
        switch (kind) {
        case 0:
            // The circle clip is set under a 10° turn and the turn is undone before filling, so
            // the clip must keep the transform that was in force when it was set.
            p.setClipRect(QRectF(20, 20, 120, 80));
            p.rotate(10);
            p.setClipPath(circle, Qt::IntersectClip);
            p.rotate(-10);
            fill(Qt::darkGreen);
            break;
        case 1:
            p.setClipRect(QRectF(20, 20, 60, 60));
            p.setClipPath(circle, Qt::IntersectClip);
            fill(Qt::red);
            // ReplaceClip throws away the earlier rectangle and circle, so the blue fill shows
            // only in the new rectangle.
            p.setClipRect(QRectF(120, 10, 60, 100), Qt::ReplaceClip);
            fill(Qt::blue);
            break;
        case 2:
            p.setClipPath(circle);
            fill(Qt::yellow);
            // With clipping off the line crosses the whole width. Turning clipping back on
            // restores the circle for the translucent fill.
            p.setClipping(false);
            p.setPen(QPen(Qt::black, 3));
            p.drawLine(QPointF(0, 110), QPointF(200, 110));
            p.setClipping(true);
            fill(QColor(0, 0, 0, 120));
            break;
        case 3:
            p.save();
            p.setClipRect(QRectF(10, 10, 100, 100));
            p.save();
            p.setClipPath(circle, Qt::IntersectClip);
            fill(Qt::magenta);
            // This restore drops the circle, so the first line is clipped only by the rectangle.
            p.restore();
            p.setPen(QPen(Qt::black, 4));
            p.drawLine(QPointF(0, 0), QPointF(200, 120));
            // The outer restore drops the rectangle too, so the second line is not clipped.
            p.restore();
            p.drawLine(QPointF(0, 120), QPointF(200, 0));
            break;
        case 4:
            p.setClipRegion(QRegion(QRect(10, 10, 50, 50)) + QRegion(QRect(120, 40, 60, 60)));
            fill(Qt::darkCyan);
            // Intersecting with an empty rectangle leaves nothing drawable, so the red fill must
            // not appear anywhere.
            p.setClipRect(QRectF(), Qt::IntersectClip);
            fill(Qt::red);
            break;
        }
    };
    PdfDocument doc = PdfDocument::create();
    auto device = PdfPaintDevice::forNewPage(doc, size);
    {
        QPainter painter(device.get());
        painter.setTransform(device->topDownTransform());
        scene(painter);
    }
    const QImage expected = raster(size, scene);
    const QImage actual = doc.page(0).render(kScale);
    keep(QStringLiteral("clip-%1-raster").arg(kind), expected);
    keep(QStringLiteral("clip-%1-pdf").arg(kind), actual);
    const Difference d = compare(expected, actual, 40, 1);
    QVERIFY2(d.mean < 3 && d.differingShare < 0.01,
             qPrintable(QStringLiteral("mean %1, differing %2").arg(d.mean).arg(d.differingShare)));
}

void TestPdfPaintDevice::blendModes_data()
{
    // Each row pairs a QPainter composition mode with the PDF blend mode name it must become.
    QTest::addColumn<int>("mode");
    QTest::addColumn<QByteArray>("name");
    QTest::newRow("multiply") << int(QPainter::CompositionMode_Multiply) << QByteArray("Multiply");
    QTest::newRow("screen") << int(QPainter::CompositionMode_Screen) << QByteArray("Screen");
    QTest::newRow("overlay") << int(QPainter::CompositionMode_Overlay) << QByteArray("Overlay");
    QTest::newRow("darken") << int(QPainter::CompositionMode_Darken) << QByteArray("Darken");
    QTest::newRow("lighten") << int(QPainter::CompositionMode_Lighten) << QByteArray("Lighten");
    QTest::newRow("colour dodge") << int(QPainter::CompositionMode_ColorDodge) << QByteArray("ColorDodge");
    QTest::newRow("colour burn") << int(QPainter::CompositionMode_ColorBurn) << QByteArray("ColorBurn");
    QTest::newRow("hard light") << int(QPainter::CompositionMode_HardLight) << QByteArray("HardLight");
    QTest::newRow("soft light") << int(QPainter::CompositionMode_SoftLight) << QByteArray("SoftLight");
    QTest::newRow("difference") << int(QPainter::CompositionMode_Difference) << QByteArray("Difference");
    QTest::newRow("exclusion") << int(QPainter::CompositionMode_Exclusion) << QByteArray("Exclusion");
    // An empty name means that no PDF blend mode is expected.
    QTest::newRow("source over") << int(QPainter::CompositionMode_SourceOver) << QByteArray();
    // Source has no PDF counterpart, so like SourceOver it must write no graphics state.
    QTest::newRow("source (no PDF mode)") << int(QPainter::CompositionMode_Source) << QByteArray();
}

void TestPdfPaintDevice::blendModes()
{
    QFETCH(int, mode);
    QFETCH(QByteArray, name);
    const QSizeF size(100, 60);
    const Scene scene = [mode](QPainter& p) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(240, 200, 40));
        p.drawRect(QRectF(10, 10, 50, 40));
        p.setCompositionMode(QPainter::CompositionMode(mode));
        p.setBrush(QColor(40, 120, 220));
        p.drawRect(QRectF(40, 20, 50, 30));
    };
    PdfDocument doc = PdfDocument::create();
    auto device = PdfPaintDevice::forNewPage(doc, size);
    {
        QPainter painter(device.get());
        painter.setTransform(device->topDownTransform());
        scene(painter);
    }
    // Graphics states are read from the page's /Resources /ExtGState dictionary.
    const PdfObject states = doc.page(0).object().get("Resources").get("ExtGState");
    if (name.isEmpty()) {
        // No PDF blend mode: drawn over, with no graphics state at all.
        QCOMPARE(states.keys().size(), 0);
        QVERIFY(!device->content().contains(" gs"));
        return;
    }
    // Exactly one state, with the expected /BM, invoked by its key with gs in the content.
    QCOMPARE(states.keys().size(), 1);
    const QByteArray key = states.keys().first();
    QCOMPARE(states.get(key.constData()).name("BM"), std::optional<QByteArray>(name));
    QVERIFY(device->content().contains('/' + key + " gs"));
    const QByteArray bytes = doc.toBytes({});
    // Checks the written file itself, allowing any whitespace between /BM and the mode name.
    QVERIFY(
        QRegularExpression(QStringLiteral("/BM\\s*/") + QLatin1String(name)).match(QLatin1String(bytes)).hasMatch());

    // Where the blue lies over the yellow, both readers blend as the raster does.
    const QImage expected = raster(size, scene);
    // (50, 40) at kScale lies inside both rectangles, which is where the blend shows.
    const QPoint probe(int(50 * kScale), int(40 * kScale));
    for (const QImage& actual : {doc.page(0).render(kScale), popplerRender(bytes, 0)}) {
        const QRgb e = expected.pixel(probe);
        const QRgb a = actual.pixel(probe);
        // Each channel may differ by at most 12.
        QVERIFY2(std::abs(qRed(e) - qRed(a)) <= 12 && std::abs(qGreen(e) - qGreen(a)) <= 12 &&
                     std::abs(qBlue(e) - qBlue(a)) <= 12,
                 qPrintable(QStringLiteral("expected %1, got %2").arg(e, 8, 16).arg(a, 8, 16)));
    }
}

void TestPdfPaintDevice::formServesAsAppearance()
{
    // A markup appearance: drawn in page space (y up) into a form whose box is not at the
    // origin, then shown by poppler as the /AP /N of an annotation.
    const QSizeF pageSize(300, 200);
    // The box lies away from the origin, so the form's coordinates must be page coordinates and
    // not shifted to (0, 0).
    const QRectF bbox(100, 40, 160, 100);
    const Scene markup = [](QPainter& p) {
        p.setPen(QPen(QColor(200, 0, 0), 4, Qt::DashLine, Qt::FlatCap, Qt::MiterJoin));
        p.setBrush(QColor(255, 255, 0, 140));
        p.drawRect(QRectF(110, 50, 140, 80));
        p.setCompositionMode(QPainter::CompositionMode_Multiply);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(120, 200, 255));
        p.drawEllipse(QRectF(120, 60, 60, 60));
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        // Text in a y-up space: flipped locally about its baseline.
        p.save();
        p.translate(130, 70);
        // Flipping y about the baseline makes the text come out upright once the y-up page is
        // flipped into the image.
        p.scale(1, -1);
        p.setPen(Qt::black);
        p.setFont(testFont(14));
        p.drawText(QPointF(0, 0), QStringLiteral("Note"));
        p.restore();
    };
    const Scene page = [](QPainter& p) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 160, 80));
        p.drawRect(QRectF(150, 0, 40, 200));
    };
    PdfDocument doc = PdfDocument::create();
    {
        auto pageDevice = PdfPaintDevice::forNewPage(doc, pageSize);
        QPainter painter(pageDevice.get());
        // No topDownTransform here, so the green band is in y-up coordinates; a full-height band
        // looks the same either way.
        page(painter);
    }
    auto form = PdfPaintDevice::forFormXObject(doc, bbox);
    // A form's box is the rectangle it was created with, unchanged.
    QCOMPARE(form->box(), bbox);
    {
        QPainter painter(form.get());
        markup(painter);
        QVERIFY(painter.end());
    }
    // resolve gives the stream dictionary behind the form's reference, where /BBox and /Subtype
    // are read.
    const PdfObject stream = doc.resolve(form->object());
    QCOMPARE(stream.rect("BBox"), std::optional<QRectF>(bbox));
    QCOMPARE(stream.name("Subtype"), std::optional<QByteArray>("Form"));
    PdfPage target = doc.page(0);
    PdfObject annotation = target.createAnnotation("Square", bbox);
    PdfObject ap = doc.addDictionary();
    // The form becomes the annotation's normal appearance, so poppler draws it over the page.
    ap.put("N", form->object());
    annotation.put("AP", ap);

    // The page seen with y up, flipped into the image's y down.
    const QTransform pageToImage(1, 0, 0, -1, 0, pageSize.height());
    // The reference draws the page and the markup in the same y-up space and flips both into the
    // image through pageToImage.
    const QImage expected = raster(
        pageSize,
        [&](QPainter& p) {
            page(p);
            markup(p);
        },
        pageToImage);
    const QImage actual = popplerRender(doc.toBytes({}), 0);
    keep(QStringLiteral("form-raster"), expected);
    keep(QStringLiteral("form-poppler"), actual);
    const Difference d = compare(expected, actual, 40, 1);
    QVERIFY2(d.mean < 3 && d.differingShare < 0.01,
             qPrintable(QStringLiteral("mean %1, differing %2").arg(d.mean).arg(d.differingShare)));
}

void TestPdfPaintDevice::overlayKeepsPageContent()
{
    const QString path = testData("drawings/interior-plan_A101_A2.pdf");
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray original = file.readAll();
    PdfDocument doc = PdfDocument::openBytes(original, QStringLiteral("plan.pdf"));
    PdfPage page = doc.page(0);
    const double scale = 0.5;
    const QImage mupdfBefore = page.render(scale);
    // Both readers render the untouched page at half scale, as the base for comparing each one
    // after the overlay.
    const QImage popplerBefore = popplerRender(original, 0, scale);
    // A highlighter stroke and a frame in user space (y up), over the plan's rooms.
    const QRectF mark = page.userToDisplay().inverted().mapRect(QRectF(600, 520, 400, 150));
    // An overlay device's box is the page's crop box.
    auto device = PdfPaintDevice::forPageOverlay(page);
    QCOMPARE(device->box(), page.cropBox());
    {
        QPainter painter(device.get());
        painter.setPen(Qt::NoPen);
        // Multiply keeps the plan's dark lines visible under the yellow.
        painter.setCompositionMode(QPainter::CompositionMode_Multiply);
        painter.setBrush(QColor(255, 230, 0));
        painter.drawRect(mark);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        painter.setPen(QPen(QColor(0, 0, 255), 6));
        painter.setBrush(Qt::NoBrush);
        // The frame lies 20 units outside the mark on every side.
        painter.drawRect(mark.adjusted(-20, -20, 20, 20));
        QVERIFY(painter.end());
    }
    const QByteArray bytes = doc.toBytes({});
    const PdfPage reopened = PdfDocument::openBytes(bytes, QStringLiteral("overlay.pdf")).page(0);
    const QList<QPair<QImage, QImage>> renderings = {{mupdfBefore, reopened.render(scale)},
                                                     {popplerBefore, popplerRender(bytes, 0, scale)}};
    for (const auto& [before, after] : renderings) {
        QVERIFY(!before.isNull() && !after.isNull());
        keep(QStringLiteral("overlay-after"), after);
        // Outside the drawing the sheet is unchanged.
        const QRectF changed = page.userToDisplay().mapRect(mark.adjusted(-30, -30, 30, 30));
        // The strip from the top of the image down to 4 pixels above the changed area, which is
        // the mark plus a 30-unit margin in display pixels, must be at least 50 pixels high.
        const QRect above(0, 0, before.width(), int(changed.top() * scale) - 4);
        QVERIFY(above.height() > 50);
        const Difference outside = compare(before.copy(above), after.copy(above), 40, 1);
        // Outside the drawing the mean difference must stay below 0.5.
        QVERIFY2(outside.mean < 0.5, qPrintable(QString::number(outside.mean)));
        // Inside, the highlighter is yellow where the sheet is white, and the sheet's
        // lines still show through it (multiply).
        const QRect inside = QTransform::fromScale(scale, scale)
                                 .mapRect(page.userToDisplay().mapRect(mark))
                                 .toAlignedRect()
                                 .adjusted(4, 4, -4, -4);
        // The inside area is inset by 4 pixels, so that anti-aliased edges do not count.
        int yellow = 0;
        int dark = 0;
        for (int y = inside.top(); y <= inside.bottom(); ++y) {
            for (int x = inside.left(); x <= inside.right(); ++x) {
                const QRgb p = after.pixel(x, y);
                // Yellow means high red and green with low blue. Dark means low red and green,
                // which is what a plan line multiplied with yellow gives.
                yellow += qRed(p) > 220 && qGreen(p) > 200 && qBlue(p) < 60;
                dark += qRed(p) < 100 && qGreen(p) < 100;
            }
        }
        // More than half of the inside must be yellow, and more than 20 pixels dark.
        QVERIFY(yellow > inside.width() * inside.height() / 2);
        QVERIFY(dark > 20);
    }
}

void TestPdfPaintDevice::overlayIsolatesLeftoverState()
{
    // A page whose content leaves a doubled scale and a red fill behind (no Q), with a
    // resources dictionary shared by two pages.
    const QByteArray pdf = "%PDF-1.4\n"
                           "1 0 obj << /Type /Catalog /Pages 2 0 R >> endobj\n"
                           "2 0 obj << /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 /MediaBox [0 0 100 100] >> endobj\n"
                           "5 0 obj << /ExtGState << /Half << /ca 0.5 >> >> >> endobj\n"
                           "3 0 obj << /Type /Page /Parent 2 0 R /Resources 5 0 R /Contents 6 0 R >> endobj\n"
                           "4 0 obj << /Type /Page /Parent 2 0 R /Resources 5 0 R /Contents 6 0 R >> endobj\n"
                           "6 0 obj << /Length 38 >> stream\n"
                           "q 2 0 0 2 0 0 cm 1 0 0 rg 0 0 10 10 re f\n"
                           "endstream endobj\n"
                           "trailer << /Root 1 0 R >>\n%%EOF\n";
    // Both pages share resources object 5 and content stream 6.
    PdfDocument doc = PdfDocument::openBytes(pdf, QStringLiteral("leftover.pdf"));
    QCOMPARE(doc.pageCount(), 2);
    // The overlay must start from the default state, although the old content leaves a 2× scale
    // and a red fill open.
    auto device = PdfPaintDevice::forPageOverlay(doc.page(0));
    {
        QPainter painter(device.get());
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0, 0, 255, 128));
        painter.drawRect(QRectF(50, 50, 40, 40));
    }
    // The page is 100 × 100 and rendered at scale 1, so display y is 100 − user y.
    const QImage image = doc.page(0).render(1);
    // The blue square sits at user (50..90, 50..90): display y 10..50, not doubled.
    const QRgb blue = image.pixel(70, 30);
    // Half-transparent blue over white gives high blue and red above 100; a doubled square would
    // sit elsewhere.
    QVERIFY2(qBlue(blue) > 200 && qRed(blue) > 100, qPrintable(QString::number(blue, 16)));
    // The top-right corner is outside both drawings and stays white.
    QCOMPARE(image.pixel(95, 5), qRgb(255, 255, 255));
    // The red corner of the old content is still drawn (doubled) under it.
    QCOMPARE(qRed(image.pixel(5, 95)), 255);
    QVERIFY(qGreen(image.pixel(5, 95)) < 30);
    // The other page did not get the new graphics state.
    const PdfObject otherStates = doc.page(1).object().get("Resources").get("ExtGState");
    // The overlay's graphics state must not reach the shared dictionary. Page 1 still has only
    // Half, while page 0 keeps Half among its states.
    QCOMPARE(otherStates.keys(), QList<QByteArray>{"Half"});
    QVERIFY(doc.page(0).object().get("Resources").get("ExtGState").keys().contains("Half"));
}

void TestPdfPaintDevice::drawPageStaysVector_data()
{
    QTest::addColumn<bool>("sameDocument");
    QTest::newRow("another document") << false;
    QTest::newRow("same document") << true;
}

void TestPdfPaintDevice::drawPageStaysVector()
{
    QFETCH(bool, sameDocument);
    // A snip: part of a real sheet placed turned and scaled into a box over a coloured
    // backdrop, clipped to the box, multiplied so that its paper vanishes.
    PdfDocument sheet = PdfDocument::open(testData("drawings/interior-plan_A101_A2.pdf"));
    // In the same-document row the sheet's own document gets the new page, which is appended after
    // the sheet.
    PdfDocument doc = sameDocument ? sheet : PdfDocument::create();
    const PdfPage source = sheet.page(0);
    // The crop box defines the area that is placed and must become the form's BBox.
    const QRectF media = source.cropBox();
    const QSizeF size(300, 240);
    // Turned a quarter, the sheet keeps its aspect in the box, so that the raster
    // reference can be rendered at the scale it is shown at.
    const double fit = 212 / media.width();
    const QRectF box(30, 14, media.height() * fit, 212);
    QTransform placement; // source user space to the y-down scene
    // Read from the last call to the first for a point: centre the sheet on the origin, scale by
    // fit while flipping y, turn a quarter, then move to the box centre.
    placement.translate(box.center().x(), box.center().y());
    placement.rotate(90);
    placement.scale(fit, -fit);
    placement.translate(-media.center().x(), -media.center().y());

    auto backdrop = [&](QPainter& p) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 220, 180));
        p.drawRect(QRectF(0, 0, size.width(), size.height() / 2));
        p.setBrush(QColor(180, 220, 255));
        p.drawRect(QRectF(0, size.height() / 2, size.width(), size.height() / 2));
    };
    // Raster reference: the sheet rendered on white by itself at the scale it is shown at
    // and multiplied, which equals its content without paper multiplied. Each reader is
    // compared with its own rendering of the sheet, since they draw hairlines differently
    // (poppler makes them a pixel wide at least).
    const double sheetScale = fit * kScale;
    auto reference = [&](const QImage& sheetImage) {
        return raster(size, [&](QPainter& p) {
            backdrop(p);
            p.setClipRect(box);
            p.setCompositionMode(QPainter::CompositionMode_Multiply);
            // Maps the sheet image back into the scene: pixels to display points through 1 /
            // sheetScale, display points to user space, then placement.
            p.setTransform(QTransform::fromScale(1 / sheetScale, 1 / sheetScale) * source.userToDisplay().inverted() *
                               placement,
                           true);
            p.drawImage(QPointF(0, 0), sheetImage);
        });
    };
    QFile sheetFile(testData("drawings/interior-plan_A101_A2.pdf"));
    QVERIFY(sheetFile.open(QIODevice::ReadOnly));
    const QImage expectedMupdf = reference(source.render(sheetScale));
    // poppler's reference is built from poppler's own render of the same file.
    const QImage expectedPoppler = reference(popplerRender(sheetFile.readAll(), 0, sheetScale));

    auto device = PdfPaintDevice::forNewPage(doc, size);
    {
        QPainter painter(device.get());
        painter.setTransform(device->topDownTransform());
        backdrop(painter);
        painter.save();
        painter.setClipRect(box);
        painter.setCompositionMode(QPainter::CompositionMode_Multiply);
        painter.setTransform(placement, true);
        QVERIFY(PdfPaintDevice::drawPage(painter, source));
        // A second drawPage of the same page must reuse the form already written, which is why
        // only one XObject is expected below.
        QVERIFY(PdfPaintDevice::drawPage(painter, source)); // the same form again
        painter.restore();
        QVERIFY(painter.end());
    }
    // The page went in as one form XObject, not as an image.
    const PdfObject page = device->object();
    const PdfObject xobjects = page.get("Resources").get("XObject");
    // Exactly one XObject, a form, and no image.
    QCOMPARE(xobjects.keys().size(), 1);
    const PdfObject form = doc.resolve(xobjects.get(xobjects.keys().first().constData()));
    QCOMPARE(form.name("Subtype"), std::optional<QByteArray>("Form"));
    QCOMPARE(form.rect("BBox"), std::optional<QRectF>(media));

    const QByteArray bytes = doc.toBytes({});
    PdfDocument reopened = PdfDocument::openBytes(bytes, QStringLiteral("snip.pdf"));
    // The snip page is the last one: index 0 in a new document, 1 when appended to the sheet.
    const int index = reopened.pageCount() - 1;
    const QImage mupdf = reopened.page(index).render(kScale);
    const QImage poppler = popplerRender(bytes, index);
    keep(QStringLiteral("snip-raster-mupdf"), expectedMupdf);
    keep(QStringLiteral("snip-mupdf"), mupdf);
    keep(QStringLiteral("snip-raster-poppler"), expectedPoppler);
    keep(QStringLiteral("snip-poppler"), poppler);
    for (const auto& [expected, actual] : {qMakePair(expectedMupdf, mupdf), qMakePair(expectedPoppler, poppler)}) {
        // Compared with the arguments 40 and 2, and a mean under 4 is allowed here instead of 3.
        const Difference d = compare(expected, actual, 40, 2);
        QVERIFY2(d.mean < 4 && d.differingShare < 0.01,
                 qPrintable(QStringLiteral("mean %1, differing %2").arg(d.mean).arg(d.differingShare)));
    }
}

void TestPdfPaintDevice::drawPageNeedsPdfDevice()
{
    PdfDocument doc = PdfDocument::create();
    auto pageDevice = PdfPaintDevice::forNewPage(doc, QSizeF(50, 50));
    QImage image(10, 10, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    // On a QImage there is no PDF target, so drawPage returns false.
    QVERIFY(!PdfPaintDevice::drawPage(painter, doc.page(0)));
}

void TestPdfPaintDevice::transparencyGroups_data()
{
    QTest::addColumn<bool>("poppler");
    QTest::newRow("MuPDF") << false;
    QTest::newRow("poppler") << true;
}

// A group is composed by itself and laid down as one under the painter's state when it
// ends; the clip in force before it holds after it; a group still open when the painter
// ends is drawn.
void TestPdfPaintDevice::transparencyGroups()
{
    QFETCH(bool, poppler);
    {
        // On a painter that is not on a PDF device, both calls report false.
        QImage image(10, 10, QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&image);
        QVERIFY(!PdfPaintDevice::beginTransparencyGroup(painter));
        QVERIFY(!PdfPaintDevice::endTransparencyGroup(painter));
    }
    PdfDocument doc = PdfDocument::create();
    auto device = PdfPaintDevice::forNewPage(doc, QSizeF(100, 100));
    {
        QPainter painter(device.get());
        painter.setTransform(device->topDownTransform());
        // Ending with no group open returns false.
        QVERIFY(!PdfPaintDevice::endTransparencyGroup(painter));
        painter.fillRect(QRectF(0, 0, 50, 100), QColor(255, 230, 0));
        // The clip set before the group limits everything the group lays down to the top half.
        painter.setClipRect(QRectF(0, 0, 100, 50));
        QVERIFY(PdfPaintDevice::beginTransparencyGroup(painter));
        painter.fillRect(QRectF(0, 0, 100, 100), QColor(0, 200, 255));
        painter.setCompositionMode(QPainter::CompositionMode_Screen);
        painter.fillRect(QRectF(75, 0, 25, 100), QColor(255, 0, 0));
        painter.setCompositionMode(QPainter::CompositionMode_Multiply);
        // The composition mode and opacity in force when the group ends apply to the group as a
        // whole.
        painter.setOpacity(0.5);
        QVERIFY(PdfPaintDevice::endTransparencyGroup(painter));
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        painter.setOpacity(1);
        // The black band comes after the group, still under the clip.
        painter.fillRect(QRectF(0, 0, 10, 100), Qt::black);
        painter.setClipping(false);
        // This group is still open when the painter ends and must be drawn all the same.
        QVERIFY(PdfPaintDevice::beginTransparencyGroup(painter));
        painter.fillRect(QRectF(60, 60, 20, 20), Qt::red);
        QVERIFY(painter.end());
    }
    const QByteArray bytes = doc.toBytes({});
    const QImage image =
        poppler ? popplerRender(bytes, 0, 1) : PdfDocument::openBytes(bytes, "groups.pdf").page(0).render(1);
    QVERIFY(!image.isNull());
    // Each channel must be within 3 of the expected colour.
    auto near = [&](QPoint p, QColor expected) {
        const QColor c = image.pixelColor(p);
        return std::abs(c.red() - expected.red()) <= 3 && std::abs(c.green() - expected.green()) <= 3 &&
               std::abs(c.blue() - expected.blue()) <= 3;
    };
    // Multiplied at half opacity onto yellow and onto white.
    QVERIFY(near(QPoint(30, 25), QColor(128, 205, 0)));
    // Cyan (0,200,255) multiplied onto yellow (255,230,0) gives (0,180,0), and at half opacity
    // over yellow that is (128,205,0); onto white it is (128,228,255). Screening red onto cyan
    // gives (255,200,255), which the same step onto white turns into (255,228,255).
    QVERIFY(near(QPoint(60, 25), QColor(128, 228, 255)));
    // The screened red was composed inside the group, onto its cyan.
    QVERIFY(near(QPoint(90, 25), QColor(255, 228, 255)));
    // Below the clip the group drew nothing, nor did the black band after it.
    QVERIFY(near(QPoint(30, 75), QColor(255, 230, 0)));
    // At y 25 the black band covers the group, and at y 75, below the clip, only the yellow shows.
    QVERIFY(near(QPoint(5, 25), Qt::black));
    QVERIFY(near(QPoint(5, 75), QColor(255, 230, 0)));
    // The red square of the open group, at 60..80, was drawn when the painter ended.
    QVERIFY(near(QPoint(70, 70), Qt::red));
}

void TestPdfPaintDevice::cosmeticPenKeepsDeviceWidth()
{
    // Under an 8× scale a cosmetic pen of width 2 stays 2 points wide, across and along.
    PdfDocument doc = PdfDocument::create();
    auto device = PdfPaintDevice::forNewPage(doc, QSizeF(100, 100));
    {
        QPainter painter(device.get());
        painter.setTransform(device->topDownTransform());
        // Under this scale a pen of width 2 that is not cosmetic would be 16 points wide.
        painter.scale(8, 8);
        QPen pen(Qt::black, 2, Qt::SolidLine, Qt::FlatCap);
        pen.setCosmetic(true);
        painter.setPen(pen);
        painter.drawLine(QPointF(1, 5), QPointF(11, 5));
        // The lines land at y 40 from x 8 to 88 and at x 40 from y 56 to 88.
        painter.drawLine(QPointF(5, 7), QPointF(5, 11));
    }
    const double scale = 4;
    const QImage image = doc.page(0).render(scale);
    auto darkRun = [&](QPoint from, QPoint step) {
        int count = 0;
        for (QPoint p = from; image.rect().contains(p); p += step)
            count += qGray(image.pixel(p)) < 128;
        return count;
    };
    // The column at x 60 crosses only the horizontal line, and the row at y 72 only the vertical
    // one. At render scale 4 a 2-point width is 8 pixels, so 6 to 10 are accepted.
    const int across = darkRun(QPoint(int(60 * scale), 0), QPoint(0, 1));
    const int along = darkRun(QPoint(0, int(72 * scale)), QPoint(1, 0));
    QVERIFY2(across >= 6 && across <= 10, qPrintable(QString::number(across)));
    QVERIFY2(along >= 6 && along <= 10, qPrintable(QString::number(along)));
}

void TestPdfPaintDevice::gradientsBecomeImages()
{
    // Brushes the engine does not write itself reach it from QPainter as images, also in
    // a form whose box lies away from the origin.
    const QRectF bbox(200, 300, 120, 80);
    const Scene scene = [&bbox](QPainter& p) {
        QLinearGradient gradient(bbox.topLeft(), bbox.topRight());
        gradient.setColorAt(0, Qt::red);
        gradient.setColorAt(1, Qt::blue);
        p.setPen(Qt::NoPen);
        p.setBrush(gradient);
        p.drawRect(bbox.adjusted(10, 10, -10, -40));
        // A pattern brush is not a plain colour either and must also come through as an image.
        p.setBrush(QBrush(Qt::darkGreen, Qt::Dense4Pattern));
        p.drawRect(bbox.adjusted(10, 45, -10, -10));
    };
    const QSizeF pageSize(400, 400);
    PdfDocument doc = PdfDocument::create();
    // The page is needed to carry the annotation; this device is never painted.
    PdfPaintDevice::forNewPage(doc, pageSize);
    auto form = PdfPaintDevice::forFormXObject(doc, bbox);
    {
        QPainter painter(form.get());
        // No flip here: the form is painted in y-up page space, matching the flipped reference.
        scene(painter);
    }
    PdfObject annotation = doc.page(0).createAnnotation("Square", bbox);
    PdfObject ap = doc.addDictionary();
    ap.put("N", form->object());
    annotation.put("AP", ap);
    const QImage expected = raster(pageSize, scene, QTransform(1, 0, 0, -1, 0, pageSize.height()));
    const QImage actual = popplerRender(doc.toBytes({}), 0);
    keep(QStringLiteral("gradient-raster"), expected);
    keep(QStringLiteral("gradient-poppler"), actual);
    // Looser arguments, 60 and 2, than the other comparisons.
    const Difference d = compare(expected, actual, 60, 2);
    QVERIFY2(d.mean < 3 && d.differingShare < 0.01,
             qPrintable(QStringLiteral("mean %1, differing %2").arg(d.mean).arg(d.differingShare)));
}

void TestPdfPaintDevice::sessionsAccumulate()
{
    // A second painting session adds to what the first one wrote, on a page and in a
    // form (shown by poppler as an annotation's appearance on a second page).
    PdfDocument doc = PdfDocument::create();
    auto page = PdfPaintDevice::forNewPage(doc, QSizeF(100, 100));
    auto form = PdfPaintDevice::forFormXObject(doc, QRectF(0, 0, 100, 100));
    for (PdfPaintDevice* device : {page.get(), form.get()}) {
        for (const QRectF& r : {QRectF(0, 0, 50, 50), QRectF(50, 50, 50, 50)}) {
            // Each QPainter is a separate session on the same device, and the second rectangle
            // must add to the first rather than replace it.
            QPainter painter(device);
            painter.fillRect(r, Qt::black);
        }
    }
    // A second blank page carries the annotation that shows the form.
    PdfPaintDevice::forNewPage(doc, QSizeF(100, 100));
    PdfObject annotation = doc.page(1).createAnnotation("Square", QRectF(0, 0, 100, 100));
    PdfObject ap = doc.addDictionary();
    ap.put("N", form->object());
    annotation.put("AP", ap);
    const QByteArray bytes = doc.toBytes({});
    for (const QImage& image : {popplerRender(bytes, 0, 1), popplerRender(bytes, 1, 1)}) {
        // y up: the first square is at the bottom left.
        QCOMPARE(qGray(image.pixel(25, 75)), 0);
        // Image (75, 25) is user (75, 75), inside the second square, while image (75, 75) is user
        // (75, 25), covered by neither square.
        QCOMPARE(qGray(image.pixel(75, 25)), 0);
        QCOMPARE(qGray(image.pixel(75, 75)), 255);
    }
}

void TestPdfPaintDevice::rejectsBadTargets()
{
    PdfDocument doc = PdfDocument::create();
    // A zero or NaN width, a negative height and a default PdfPage must all throw PdfError.
    QVERIFY_THROWS_EXCEPTION(PdfError, PdfPaintDevice::forNewPage(doc, QSizeF(0, 100)));
    QVERIFY_THROWS_EXCEPTION(PdfError, PdfPaintDevice::forNewPage(doc, QSizeF(qQNaN(), 100)));
    QVERIFY_THROWS_EXCEPTION(PdfError, PdfPaintDevice::forFormXObject(doc, QRectF(0, 0, 10, -1)));
    QVERIFY_THROWS_EXCEPTION(PdfError, PdfPaintDevice::forPageOverlay(PdfPage()));
    // Failed creations leave no page behind.
    QCOMPARE(doc.pageCount(), 0);
}

QTEST_MAIN(TestPdfPaintDevice)
#include "TestPdfPaintDevice.moc"
