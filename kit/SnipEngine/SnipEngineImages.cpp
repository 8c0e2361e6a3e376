// Images wrapped as payloads at their physical size.
#include "SnipEngine.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QImageReader>

#include <algorithm>
#include <cmath>

namespace {

constexpr double metersPerInch = 0.0254;

void failImage(QString* error, const QString& why)
{
    if (error)
        *error = why;
}

quint32 bigEndian(const QByteArray& bytes, qsizetype at, int size)
{
    quint32 value = 0;
    for (int i = 0; i < size; ++i)
        value = (value << 8) | quint8(bytes[at + i]);
    return value;
}

// "HEIC" or "HEIF" for a file of that family (by its ISO media brand), else empty.
QString heifFamily(const QByteArray& bytes)
{
    if (bytes.size() < 12 || bytes.mid(4, 4) != "ftyp")
        return {};
    const QByteArray brand = bytes.mid(8, 4);
    for (const char* heic : {"heic", "heix", "hevc", "hevx", "heim", "heis"}) {
        if (brand == heic)
            return QStringLiteral("HEIC");
    }
    for (const char* heif : {"mif1", "msf1", "heif"}) {
        if (brand == heif)
            return QStringLiteral("HEIF");
    }
    return {};
}

// What the fast path needs of a JPEG: its colour components (1 or 3) when it is coded in a
// way every PDF reader decodes (baseline, extended or progressive Huffman), else 0; and
// the resolution its JFIF header states, in dots per inch (0 when none).
struct JpegFacts
{
    int components = 0;
    double dpiX = 0;
    double dpiY = 0;
};

JpegFacts jpegFacts(const QByteArray& bytes)
{
    JpegFacts facts;
    if (bytes.size() < 4 || quint8(bytes[0]) != 0xFF || quint8(bytes[1]) != 0xD8)
        return facts;
    qsizetype at = 2;
    while (at + 4 <= bytes.size()) {
        if (quint8(bytes[at]) != 0xFF)
            return facts;
        const int marker = quint8(bytes[at + 1]);
        if (marker == 0xFF) {
            ++at;
            continue;
        }
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
            at += 2;
            continue;
        }
        const qsizetype length = bigEndian(bytes, at + 2, 2);
        if (length < 2 || at + 2 + length > bytes.size())
            return facts;
        if (marker == 0xE0 && length >= 16 && bytes.mid(at + 4, 5) == QByteArray("JFIF\0", 5)) {
            const int units = quint8(bytes[at + 11]);
            const double x = bigEndian(bytes, at + 12, 2);
            const double y = bigEndian(bytes, at + 14, 2);
            const double perInch = units == 1 ? 1 : units == 2 ? 2.54 : 0;
            facts.dpiX = x * perInch;
            facts.dpiY = y * perInch;
        }
        if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
            const int components = length >= 8 ? quint8(bytes[at + 9]) : 0;
            if (marker <= 0xC2 && (components == 1 || components == 3))
                facts.components = components;
            return facts;
        }
        if (marker == 0xDA || marker == 0xD9)
            return facts;
        at += 2 + length;
    }
    return facts;
}

// Whether a PNG states its resolution (a pHYs chunk in pixels per metre).
bool pngStatesResolution(const QByteArray& bytes)
{
    qsizetype at = 8;
    while (at + 12 <= bytes.size()) {
        const qsizetype length = bigEndian(bytes, at, 4);
        const QByteArray type = bytes.mid(at + 4, 4);
        if (type == "pHYs")
            return length >= 9 && at + 8 + 9 <= bytes.size() && quint8(bytes[at + 16]) == 1;
        if (type == "IDAT" || type == "IEND")
            return false;
        at += 12 + length;
    }
    return false;
}

// Dots per inch on each axis as the file states them; 72 where it states none.
std::pair<double, double> resolution(const QByteArray& format, const QByteArray& bytes, const QImage& image)
{
    double x = 0;
    double y = 0;
    if (format == "jpeg" || format == "jpg") {
        const JpegFacts facts = jpegFacts(bytes);
        x = facts.dpiX;
        y = facts.dpiY;
    } else {
        // Qt's readers leave a new image's default where the file states nothing; only a
        // PNG tells the two apart, so a stated resolution equal to the default counts as
        // none for the other formats.
        const QImage fresh(1, 1, QImage::Format_RGB32);
        const bool stated = format == "png" ? pngStatesResolution(bytes)
                                            : (image.dotsPerMeterX() != fresh.dotsPerMeterX() ||
                                               image.dotsPerMeterY() != fresh.dotsPerMeterY());
        if (stated) {
            x = image.dotsPerMeterX() * metersPerInch;
            y = image.dotsPerMeterY() * metersPerInch;
        }
    }
    return {x > 0 ? x : 72.0, y > 0 ? y : 72.0};
}

} // namespace

std::optional<SnipEngine::WrappedImage> SnipEngine::wrapImage(const QByteArray& bytes, QString* error)
{
    const QString unreadable = QCoreApplication::translate("SnipEngine", "The image could not be read.");
    if (bytes.isEmpty()) {
        failImage(error, unreadable);
        return std::nullopt;
    }
    QByteArray data = bytes; // the reader's buffer needs a mutable array
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader probe(&buffer);
    probe.setAutoTransform(false);
    const QSize pixels = probe.canRead() ? probe.size() : QSize();
    if (!probe.canRead() || pixels.isEmpty()) {
        const QString family = heifFamily(bytes);
        if (!family.isEmpty() && !probe.canRead())
            failImage(error, QCoreApplication::translate("SnipEngine",
                                                    "%1 images can't be read on this system: no image plug-in for "
                                                    "them is installed.")
                            .arg(family));
        else
            failImage(error, unreadable);
        return std::nullopt;
    }
    const QByteArray format = probe.format().toLower();
    const QImageIOHandler::Transformations turn = probe.transformation();
    const bool quarterTurned = turn.testFlag(QImageIOHandler::TransformationRotate90);
    const int longer = std::max(pixels.width(), pixels.height());
    const qsizetype limit = payloadLimit();
    const qsizetype ceiling = limits().vectorCeiling;

    // A JPEG that needs no turning is embedded as it is: no decoding, no loss.
    if ((format == "jpeg" || format == "jpg") && turn == QImageIOHandler::TransformationNone &&
        longer <= rasterLongestSide) {
        const JpegFacts facts = jpegFacts(bytes);
        const auto [dpiX, dpiY] = resolution(format, bytes, QImage());
        const QSizeF size(pixels.width() * 72.0 / dpiX, pixels.height() * 72.0 / dpiY);
        if (!(size.width() >= 1) || !(size.height() >= 1)) {
            failImage(error, QCoreApplication::translate("SnipEngine", "The image is too small to place."));
            return std::nullopt;
        }
        if (facts.components != 0) {
            const QByteArray payload = jpegPayload(bytes, pixels, facts.components, size);
            if (!payload.isEmpty() && payload.size() <= limit)
                return WrappedImage{payload, size};
        }
    }

    buffer.seek(0);
    QImageReader reader(&buffer, format);
    reader.setAutoTransform(true);
    if (longer > rasterLongestSide)
        reader.setScaledSize(pixels.scaled(rasterLongestSide, rasterLongestSide, Qt::KeepAspectRatio));
    QImage image = reader.read();
    if (image.isNull()) {
        failImage(error, unreadable);
        return std::nullopt;
    }
    // Sizes come from the stored pixel counts, so a down-sampled image keeps its physical
    // size; a quarter turn swaps the axes (and the resolutions with them).
    const auto [dpiX, dpiY] = resolution(format, bytes, image);
    const QSizeF stored(pixels.width() * 72.0 / dpiX, pixels.height() * 72.0 / dpiY);
    const QSizeF size = quarterTurned ? stored.transposed() : stored;
    if (!(size.width() >= 1) || !(size.height() >= 1)) {
        failImage(error, QCoreApplication::translate("SnipEngine", "The image is too small to place."));
        return std::nullopt;
    }

    const bool alpha = image.hasAlphaChannel();
    // Fewer pixels (the same size in points) until the payload fits the drawing's storage.
    for (int attempt = 0; attempt < 8; ++attempt) {
        QByteArray payload = imagePayload(image, size);
        if (payload.isEmpty()) {
            failImage(error, unreadable);
            return std::nullopt;
        }
        if (!alpha && payload.size() > ceiling) {
            const QByteArray jpeg = jpegEncoded(image);
            const QByteArray compressed = jpeg.isEmpty() ? QByteArray() : jpegPayload(jpeg, image.size(), 3, size);
            if (!compressed.isEmpty())
                payload = compressed;
        }
        if (payload.size() <= limit)
            return WrappedImage{payload, size};
        const double shrink = std::sqrt(double(limit) / double(payload.size())) * 0.9;
        const QSize smaller(int(image.width() * shrink), int(image.height() * shrink));
        if (smaller.isEmpty())
            break;
        image = image.scaled(smaller, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    failImage(error, tooLargeMessage());
    return std::nullopt;
}
