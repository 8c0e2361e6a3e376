// Images wrapped as snip payloads: physical size, orientation, formats, compression and the
// storage limit.

#include "SnipTestSupport.h"

#include "SnipEngine/SnipEngine.h"

#include <QTest>

using namespace sniptest;

namespace {

// Dividing dots per inch by this gives dots per metre: 300 dpi is 11811.02, stored as 11811.
constexpr double metersPerInch = 0.0254;

// Fills the left half black so the orientation of a render can be read from its pixels.
QImage halves(int width, int height, double dpi)
{
    // Left half black, right half white: shows which way the image was turned.
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.fillRect(0, 0, width / 2, height, Qt::black);
    painter.end();
    // QImage keeps resolution as whole dots per metre, so the rounding here is why sizes are
    // compared with a tolerance.
    image.setDotsPerMeterX(int(std::lround(dpi / metersPerInch)));
    image.setDotsPerMeterY(int(std::lround(dpi / metersPerInch)));
    return image;
}

// The PNG without the chunk of that type.
QByteArray withoutPngChunk(const QByteArray& png, const QByteArray& type)
{
    // Keeps the 8-byte PNG signature.
    QByteArray out = png.left(8);
    qsizetype at = 8;
    // Each chunk is a 4-byte big-endian length, a 4-byte type, its data and a 4-byte CRC, hence 12
    // + length. The loop stops once fewer than 12 bytes remain.
    while (at + 12 <= png.size()) {
        const qsizetype length = (qsizetype(quint8(png[at])) << 24) | (quint8(png[at + 1]) << 16) |
                                 (quint8(png[at + 2]) << 8) | quint8(png[at + 3]);
        // Copies every chunk whose type differs from the one to drop.
        if (png.mid(at + 4, 4) != type)
            out += png.mid(at, 12 + length);
        at += 12 + length;
    }
    return out;
}

// A JPEG whose JFIF header states no resolution (density units 0).
QByteArray withoutJfifDensity(QByteArray jpeg)
{
    // The identifier sits after the 2-byte start marker and the segment's 2-byte marker and 2-byte
    // length, hence offset 6. The density-units byte follows the 5-byte identifier and the 2-byte
    // version, at 13. Data without that header is returned unchanged.
    if (jpeg.mid(6, 5) == QByteArray("JFIF\0", 5))
        jpeg[13] = 0;
    return jpeg;
}

// Renders page 0 of a payload at the given scale for pixel checks.
QImage payloadImage(const QByteArray& payload, double scale)
{
    return PdfDocument::openBytes(payload, QStringLiteral("payload.pdf")).page(0).render(scale);
}

// Resolutions stored as whole pixels per metre are a hair off whole dots per inch.
void compareSize(const QSizeF& actual, const QSizeF& expected)
{
    // A relative tolerance of 5e-4 is far wider than the error from storage. For example, 11811
    // dots per metre read back as 299.9994 dpi.
    QVERIFY2(std::abs(actual.width() / expected.width() - 1) < 5e-4 &&
                 std::abs(actual.height() / expected.height() - 1) < 5e-4,
             qPrintable(QStringLiteral("%1 × %2").arg(actual.width()).arg(actual.height())));
}

} // namespace

class TestSnipImages : public QObject
{
    Q_OBJECT

private slots:
    // Restores the default limits before every test, so the lowered limits in
    // storageLimitTakesPixelsNotSize do not reach later tests.
    void init() { SnipEngine::setLimits({}); }

    void jpegIsEmbeddedUnchanged()
    {
        // At 300 dpi, 3000 × 2000 pixels are 10 × 6.67 inches, that is 720 × 480 points.
        const QByteArray jpeg = encoded(halves(3000, 2000, 300), "jpeg", 85);
        const std::optional<SnipEngine::WrappedImage> wrapped = SnipEngine::wrapImage(jpeg);
        QVERIFY(wrapped);
        compareSize(wrapped->pointSize, QSizeF(720, 480));
        // The encoded JPEG bytes must appear whole in the payload, showing they were embedded and
        // not re-encoded.
        QVERIFY(wrapped->data.contains(jpeg));
        QCOMPARE(payloadImageSize(wrapped->data), QSize(3000, 2000));
        const PdfDocument document = PdfDocument::openBytes(wrapped->data, QStringLiteral("payload.pdf"));
        QCOMPARE(document.pageCount(), 1);
        QCOMPARE(document.page(0).mediaBox(), QRectF(0, 0, 720, 480));
    }

    void orientationTurnsTheImage()
    {
        const QByteArray jpeg = encoded(halves(300, 200, 300), "jpeg", 90);
        // Stored as 300 × 200 at 300 dpi, which is 72 × 48 points. Orientation 6 swaps the sides
        // to 48 × 72.
        const std::optional<SnipEngine::WrappedImage> wrapped = SnipEngine::wrapImage(withExifOrientation(jpeg, 6));
        QVERIFY(wrapped);
        compareSize(wrapped->pointSize, QSizeF(48, 72));
        // Turning needs new pixels, so the original bytes are no longer in the payload.
        QVERIFY(!wrapped->data.contains(jpeg));
        // Orientation 6 shows the stored image turned clockwise: its left half on top.
        const QImage shown = payloadImage(wrapped->data, 2);
        // Samples the middle column at a quarter and at three quarters of the height. The
        // thresholds leave room for JPEG blur at the black and white boundary.
        const QRgb top = shown.pixel(shown.width() / 2, shown.height() / 4);
        const QRgb bottom = shown.pixel(shown.width() / 2, shown.height() * 3 / 4);
        QVERIFY(qGray(top) < 60);
        QVERIFY(qGray(bottom) > 200);
    }

    void resolution_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QSizeF>("points");
        // At 150 dpi, 300 × 150 pixels are 2 × 1 inches, that is 144 × 72 points. Rows stating no
        // resolution expect one point per pixel, 300 × 150.
        const QImage at150 = halves(300, 150, 150);
        QTest::newRow("PNG at 150 dpi") << encoded(at150, "png") << QSizeF(144, 72);
        QTest::newRow("PNG stating none") << withoutPngChunk(encoded(at150, "png"), "pHYs") << QSizeF(300, 150);
        QTest::newRow("JPEG stating none") << withoutJfifDensity(encoded(at150, "jpeg")) << QSizeF(300, 150);
        QTest::newRow("TIFF at 150 dpi") << encoded(at150, "tiff") << QSizeF(144, 72);
        QTest::newRow("WebP (no resolution)") << encoded(at150, "webp") << QSizeF(300, 150);
        QTest::newRow("BMP at 150 dpi") << encoded(at150, "bmp") << QSizeF(144, 72);
        const QByteArray gif(
            "GIF89a\x02\x00\x01\x00\x80\x00\x00\xff\xff\xff\x00\x00\x00,\x00\x00\x00\x00\x02\x00\x01\x00"
            "\x00\x02\x02\x04\x0a\x00;",
            35);
        // A 2 × 1 pixel GIF is expected at one point per pixel.
        QTest::newRow("GIF") << gif << QSizeF(2, 1);
    }
    void resolution()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QSizeF, points);
        QString error;
        const std::optional<SnipEngine::WrappedImage> wrapped = SnipEngine::wrapImage(bytes, &error);
        QVERIFY2(wrapped, qPrintable(error));
        compareSize(wrapped->pointSize, points);
        // The media box must start at the origin and match the reported point size.
        const QRectF media = PdfDocument::openBytes(wrapped->data, QStringLiteral("p.pdf")).page(0).mediaBox();
        QCOMPARE(media.topLeft(), QPointF(0, 0));
        compareSize(media.size(), points);
    }

    // Opaque images must be stored with DCTDecode and no SMask. Images with alpha must keep an
    // SMask and must not use DCTDecode.
    void largeImagesAreCompressedUnlessTransparent_data()
    {
        QTest::addColumn<bool>("alpha");
        QTest::newRow("opaque: JPEG") << false;
        QTest::newRow("with alpha: lossless") << true;
    }
    void largeImagesAreCompressedUnlessTransparent()
    {
        QFETCH(bool, alpha);
        QImage image = noise(1000, 800, alpha);
        // At 72 dpi one pixel is one point, so 1000 × 800 pixels are 1000 × 800 points.
        image.setDotsPerMeterX(int(std::lround(72 / metersPerInch)));
        image.setDotsPerMeterY(int(std::lround(72 / metersPerInch)));
        const std::optional<SnipEngine::WrappedImage> wrapped = SnipEngine::wrapImage(encoded(image, "png"));
        QVERIFY(wrapped);
        compareSize(wrapped->pointSize, QSizeF(1000, 800));
        QCOMPARE(wrapped->data.contains("/DCTDecode"), !alpha);
        QCOMPARE(wrapped->data.contains("/SMask"), alpha);
        QCOMPARE(payloadImageSize(wrapped->data), QSize(1000, 800));
        // Noise with alpha, stored losslessly, must exceed vectorPayloadCeiling, so the lossless
        // path is exercised on a large payload.
        if (alpha)
            QVERIFY(wrapped->data.size() > SnipEngine::vectorPayloadCeiling);
    }

    void storageLimitTakesPixelsNotSize()
    {
        SnipEngine::Limits lowered;
        // The limit is the reserve for stored fields plus 800,000 bytes, and the payload limit
        // derives from it.
        lowered.storedMarkup = SnipEngine::storedFieldsReserve + 800'000;
        SnipEngine::setLimits(lowered);
        QImage image = noise(1000, 800, true);
        // At 144 dpi, 1000 × 800 pixels are 500 × 400 points. The point size must hold while the
        // pixel count drops below 1000 wide to fit the limit.
        image.setDotsPerMeterX(int(std::lround(144 / metersPerInch)));
        image.setDotsPerMeterY(int(std::lround(144 / metersPerInch)));
        const std::optional<SnipEngine::WrappedImage> wrapped = SnipEngine::wrapImage(encoded(image, "png"));
        QVERIFY(wrapped);
        QVERIFY(wrapped->data.size() <= SnipEngine::payloadLimit());
        compareSize(wrapped->pointSize, QSizeF(500, 400));
        QVERIFY(payloadImageSize(wrapped->data).width() < 1000);
        QVERIFY(wrapped->data.contains("/SMask")); // still lossless with its alpha

        // With only 100 bytes above the reserve, no reduction fits and wrapping fails with the
        // message below.
        lowered.storedMarkup = SnipEngine::storedFieldsReserve + 100;
        SnipEngine::setLimits(lowered);
        QString error;
        QVERIFY(!SnipEngine::wrapImage(encoded(image, "png"), &error));
        QCOMPARE(error, QStringLiteral("This snip is too large to keep in a drawing."));
    }

    // Each row pairs input that wrapImage must refuse with the exact message it reports.
    void refused_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("message");
        // A header typed as HEIC, padded with 64 zero bytes.
        QTest::newRow("HEIC without a plug-in")
            << QByteArray("\0\0\0\x18"
                          "ftypheic\0\0\0\0mif1heic",
                          24) +
                   QByteArray(64, '\0')
            << QStringLiteral("HEIC images can't be read on this system: no image plug-in for them is installed.");
        QTest::newRow("not an image") << QByteArray("%PDF-1.7 this is no image")
                                      << QStringLiteral("The image could not be read.");
        QTest::newRow("empty") << QByteArray() << QStringLiteral("The image could not be read.");
        // One pixel at 300 dpi is a quarter of a point.
        QImage dot(1, 1, QImage::Format_RGB32);
        dot.fill(Qt::black);
        dot.setDotsPerMeterX(int(std::lround(300 / metersPerInch)));
        dot.setDotsPerMeterY(int(std::lround(300 / metersPerInch)));
        QTest::newRow("under a point") << encoded(dot, "png") << QStringLiteral("The image is too small to place.");
    }
    void refused()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, message);
        QString error;
        QVERIFY(!SnipEngine::wrapImage(bytes, &error));
        QCOMPARE(error, message);
    }
};

QTEST_MAIN(TestSnipImages)
#include "TestSnipImages.moc"
