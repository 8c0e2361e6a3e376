// Captures: a region of a sheet as a vector payload, or as a JPEG raster when the vector
// one is too large; the limits every payload keeps.
#include "SnipEngine.h"

#include "Pdf/PdfDocument.h"
#include "Pdf/PdfError.h"
#include "Pdf/PdfPageBuilder.h"
#include "Pdf/PdfPaintDevice.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QImage>
#include <QImageWriter>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <mutex>

namespace {

// Guards g_limits; limits() returns a copy taken under it, so both fields always come from one
// setLimits call.
std::mutex g_limitsLock;
SnipEngine::Limits g_limits;

void fail(QString* error, const QString& why)
{
    if (error)
        *error = why;
}

QString cannotCaptureMessage()
{
    return QCoreApplication::translate("SnipEngine", "This part of the sheet could not be captured.");
}

} // namespace

SnipEngine::Limits SnipEngine::limits()
{
    std::lock_guard lock(g_limitsLock);
    return g_limits;
}

void SnipEngine::setLimits(const Limits& limits)
{
    std::lock_guard lock(g_limitsLock);
    g_limits = limits;
}

qsizetype SnipEngine::payloadLimit()
{
    // Base64 stores three bytes in four characters.
    const qsizetype room = limits().storedMarkup - storedFieldsReserve;
    // Dividing first rounds down to whole three-byte groups: with the defaults, 67,108,864 −
    // 1,048,576 = 66,060,288 bytes of room, so 66,060,288 / 4 × 3 = 49,545,216 payload bytes; a
    // stored-markup limit at or below the reserve gives 0, which refuses every payload.
    return room > 0 ? room / 4 * 3 : 0;
}

QString SnipEngine::tooLargeMessage()
{
    return QCoreApplication::translate("SnipEngine", "This snip is too large to keep in a drawing.");
}

QSize SnipEngine::rasterPixelSize(const QSizeF& size, double dpi)
{
    const double longer = std::max(size.width(), size.height());
    // The negated comparisons also turn NaN into an empty size.
    if (!(longer > 0) || !(dpi > 0) || !std::isfinite(longer))
        return {};
    // For a 1000 × 2000 point rectangle, 6000 / 2000 = 3 is below 300 / 72 ≈ 4.17, so the result
    // is 3000 × 6000 pixels.
    const double s = std::min(double(rasterLongestSide) / longer, dpi / 72.0);
    const double w = std::trunc(size.width() * s);
    const double h = std::trunc(size.height() * s);
    if (!(w > 0) || !(h > 0))
        return {};
    return QSize(int(w), int(h));
}

std::optional<QByteArray> SnipEngine::extract(const PdfPage& page, const PageRect& rect, QString* error)
{
    return extract(page, rect, std::nullopt, error);
}

std::optional<QByteArray> SnipEngine::extract(const PdfPage& page, const QList<PagePoint>& polygon, QString* error)
{
    if (page.isNull() || polygon.size() < 3)
        return std::nullopt;
    double minX = polygon.front().x, maxX = minX, minY = polygon.front().y, maxY = minY;
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    path.moveTo(polygon.front().qPointF());
    for (const PagePoint& p : polygon) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
        // moveTo already placed the first vertex, so here it only feeds the bounds, and lineTo is
        // skipped for it by address.
        if (&p != &polygon.front())
            path.lineTo(p.qPointF());
    }
    // Collinear vertices give a box of zero width or height, which the common body rejects.
    path.closeSubpath();
    return extract(page, PageRect{minX, minY, maxX - minX, maxY - minY}, path, error);
}

std::optional<QByteArray> SnipEngine::extract(const PdfPage& page, const PageRect& rect,
                                              const std::optional<QPainterPath>& clip, QString* error)
{
    if (page.isNull() || !(rect.width > 0) || !(rect.height > 0) || !std::isfinite(rect.x) || !std::isfinite(rect.y) ||
        !std::isfinite(rect.width) || !std::isfinite(rect.height))
        return std::nullopt;
    QByteArray vector;
    try {
        PdfDocument document = PdfDocument::create();
        auto device = PdfPaintDevice::forNewPage(document, QSizeF(rect.width, rect.height));
        QPainter painter(device.get());
        // The clip rectangle, set before the translation, is the new page's own bounds; after the
        // translation, source point (x + u, y + v) draws at payload point (u, v), and the polygon
        // clip is read in source page coordinates.
        painter.setClipRect(QRectF(0, 0, rect.width, rect.height));
        painter.translate(-rect.x, -rect.y);
        if (clip)
            painter.setClipPath(*clip, Qt::IntersectClip);
        PdfPaintDevice::drawPage(painter, page);
        // A failed end() or any error the device recorded gives the generic capture message.
        if (!painter.end() || !device->lastError().isEmpty()) {
            fail(error, cannotCaptureMessage());
            return std::nullopt;
        }
        vector = document.toBytes({1, true});
    } catch (const PdfError&) {
        fail(error, cannotCaptureMessage());
        return std::nullopt;
    }
    if (vector.size() <= limits().vectorCeiling)
        return vector;
    QString rasterError;
    // Over the ceiling a raster is tried; its failure reason is kept for the message below.
    if (auto raster = rasterExtract(page, rect, clip, rasterDpi, &rasterError))
        return raster;
    // Without a raster, the vector payload is kept only when a drawing can still hold it.
    if (vector.size() <= payloadLimit())
        return vector;
    fail(error, rasterError.isEmpty() ? tooLargeMessage() : rasterError);
    return std::nullopt;
}

std::optional<QByteArray> SnipEngine::rasterExtract(const PdfPage& page, const PageRect& rect,
                                                    const std::optional<QPainterPath>& clip, double dpi, QString* error)
{
    QSize pixels = rasterPixelSize(QSizeF(rect.width, rect.height), dpi);
    if (pixels.isEmpty()) {
        fail(error, cannotCaptureMessage());
        return std::nullopt;
    }
    // Pixels per point from the truncated width, used for the height as well, so it can sit
    // slightly below the scale rasterPixelSize chose.
    double scale = double(pixels.width()) / rect.width;
    QPainterPath crop;
    crop.addRect(page.cropBox());
    // Fewer pixels (the same size in points) until the payload fits the drawing's storage.
    for (int attempt = 0; attempt < 8; ++attempt) {
        // Page space to pixels, y down, the rectangle's top-left corner at pixel (0, 0).
        const QTransform toPixels =
            QTransform::fromTranslate(-rect.x, -(rect.y + rect.height)) * QTransform::fromScale(scale, -scale);
        // The transform sends source point (x, y + height) to pixel (0, 0) and (x + width, y) to
        // (width × scale, height × scale), with y pointing down. The ink renders transparent and
        // is drawn onto white, so blank and clipped-off areas come out white in the JPEG.
        const QImage ink = page.renderTransparent(toPixels, QRect(QPoint(0, 0), pixels));
        QImage sheet(pixels, QImage::Format_RGB32);
        if (ink.isNull() || sheet.isNull()) {
            fail(error, cannotCaptureMessage());
            return std::nullopt;
        }
        sheet.fill(Qt::white);
        {
            QPainter painter(&sheet);
            // Outside the crop box nothing is drawn; the polygon, mapped the same way, narrows the
            // clip further.
            painter.setClipPath(toPixels.map(crop));
            if (clip)
                painter.setClipPath(toPixels.map(*clip), Qt::IntersectClip);
            painter.drawImage(0, 0, ink);
        }
        const QByteArray jpeg = jpegEncoded(sheet);
        if (jpeg.isEmpty()) {
            fail(error, cannotCaptureMessage());
            return std::nullopt;
        }
        const QByteArray payload = jpegPayload(jpeg, pixels, 3, QSizeF(rect.width, rect.height));
        if (payload.isEmpty()) {
            fail(error, cannotCaptureMessage());
            return std::nullopt;
        }
        if (payload.size() <= payloadLimit())
            return payload;
        // Payload size is taken to follow pixel area roughly, so each side shrinks by the square
        // root of the ratio with a 0.9 margin: a payload four times the limit gives sqrt(0.25) ×
        // 0.9 = 0.45. The point size stays fixed; after eight attempts, or once a side truncates
        // to zero, the capture is refused as too large.
        const double shrink = std::sqrt(double(payloadLimit()) / double(payload.size())) * 0.9;
        scale *= shrink;
        pixels = QSize(int(std::trunc(rect.width * scale)), int(std::trunc(rect.height * scale)));
        if (pixels.isEmpty())
            break;
    }
    fail(error, tooLargeMessage());
    return std::nullopt;
}

QByteArray SnipEngine::jpegEncoded(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly))
        return {};
    // The bytes collect in memory; an open or write failure yields an empty array, which callers
    // treat as failure.
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(jpegQuality);
    // Always three components, on white where the image was transparent.
    QImage opaque = image;
    if (image.format() != QImage::Format_RGB32) {
        opaque = QImage(image.size(), QImage::Format_RGB32);
        opaque.fill(Qt::white);
        QPainter painter(&opaque);
        painter.drawImage(0, 0, image);
    }
    if (!writer.write(opaque))
        return {};
    return bytes;
}

QByteArray SnipEngine::jpegPayload(const QByteArray& jpeg, const QSize& pixels, int components, const QSizeF& pointSize)
{
    try {
        PdfDocument document = PdfDocument::create();
        // The JPEG bytes go in unchanged; a PdfError from building or writing gives an empty
        // result.
        PdfPageBuilder::addJpegPage(document, pointSize, jpeg, pixels, components);
        return document.toBytes({1, true});
    } catch (const PdfError&) {
        return {};
    }
}

QByteArray SnipEngine::imagePayload(const QImage& image, const QSizeF& pointSize)
{
    try {
        PdfDocument document = PdfDocument::create();
        auto device = PdfPaintDevice::forNewPage(document, pointSize);
        QPainter painter(device.get());
        // The top-down transform lets the image be drawn with y pointing down, filling the whole
        // page.
        painter.setTransform(device->topDownTransform());
        painter.drawImage(QRectF(QPointF(0, 0), pointSize), image);
        if (!painter.end() || !device->lastError().isEmpty())
            return {};
        return document.toBytes({1, true});
    } catch (const PdfError&) {
        return {};
    }
}
