#pragma once

#include "MarkupModel/PagePoint.h"
#include "MarkupModel/PageRect.h"
#include "Pdf/PdfPage.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QPainterPath>
#include <QSize>
#include <QSizeF>
#include <QString>

#include <optional>

// Snip payloads: the one-page PDF a snip markup (and a remembered snip) carries. A captured
// region keeps the source sheet's page points one to one: payload point (u, v) shows source
// point (x + u, y + v) of the captured rectangle's origin (x, y), so a snip placed at scale 1
// shows the drawing at the size it has on the sheet. An image is wrapped at its physical size.
//
//  - A capture draws the source page's own content (no annotations) as a form, clipped to
//    the rectangle and, for a polygon, to the polygon: vector, transparent outside the
//    polygon. Above vectorPayloadCeiling bytes it becomes one JPEG image instead (white where
//    the page is blank or outside the polygon), at 300 dpi and at most 6000 pixels a side.
//  - Every payload must fit the drawing's storage: a snip markup's stored form (its JSON, the
//    payload in Base64) stays within the storage's read limit. A raster or an image that
//    would not fit gets fewer pixels (the same size in points); what still does not fit is
//    refused with tooLargeMessage(), so that nothing is saved that cannot be read back.
//
// No operation throws: each returns an absent value, and says why through error when asked.
class SnipEngine
{
public:
    SnipEngine() = delete;

    // A vector payload of more bytes than this is replaced by a raster one; a wrapped image
    // without alpha above it is stored as JPEG.
    static constexpr qsizetype vectorPayloadCeiling = 1'500'000;
    // The raster fallback: dots per inch, the longest side in pixels, JPEG quality.
    static constexpr double rasterDpi = 300;
    static constexpr int rasterLongestSide = 6000;
    static constexpr int jpegQuality = 80;
    // The storage's limit on one stored markup string (bytes of its JSON), which reading a
    // drawing enforces: a snip is never made larger than this.
    static constexpr qsizetype storedMarkupLimit = 64 * 1024 * 1024;
    // Room kept in a stored snip for everything but its payload (ids, points, polygon, style).
    static constexpr qsizetype storedFieldsReserve = 1024 * 1024;

    // The limits in force, process-wide. Tests lower them to reach the fallbacks with small
    // pages and images.
    struct Limits
    {
        qsizetype vectorCeiling = vectorPayloadCeiling;
        qsizetype storedMarkup = storedMarkupLimit;
        bool operator==(const Limits&) const = default;
    };
    static Limits limits();
    static void setLimits(const Limits& limits);
    // The largest payload whose snip markup stays within the stored-markup limit.
    static qsizetype payloadLimit();
    // "This snip is too large to keep in a drawing."
    static QString tooLargeMessage();

    struct WrappedImage
    {
        QByteArray data;
        QSizeF pointSize;
    };

    // The payload of a rectangle of page (in its page space); absent for an empty
    // rectangle, a null page, or a payload that cannot be made or kept.
    static std::optional<QByteArray> extract(const PdfPage& page, const PageRect& rect, QString* error = nullptr);
    // The payload of the polygon's bounding box, clipped to the polygon (nonzero winding);
    // absent for fewer than three vertices, as above otherwise.
    static std::optional<QByteArray> extract(const PdfPage& page, const QList<PagePoint>& polygon,
                                             QString* error = nullptr);
    // The common body: rect clipped to clip (page space) when one is given.
    static std::optional<QByteArray> extract(const PdfPage& page, const PageRect& rect,
                                             const std::optional<QPainterPath>& clip, QString* error = nullptr);

    // The raster fallback's pixel size for a rectangle of size points at dpi: the scale is
    // the smaller of dpi / 72 and rasterLongestSide over the longer side; truncated.
    static QSize rasterPixelSize(const QSizeF& size, double dpi = rasterDpi);

    // The payload's first page, from a cache of parsed payloads kept per thread: each
    // thread's context parses its own copy, so any thread may draw snips; a page goes with
    // its document and stays on the thread that asked. Null when the bytes are not a PDF
    // with a page (nothing is kept then). Bounded and locked.
    static PdfPage page(const QByteArray& payload);
    // Empties the cache (memory pressure; tests).
    static void clearPageCache();

    // Image file bytes (PNG, JPEG, GIF, BMP, TIFF, WebP: whatever Qt's image plug-ins read)
    // wrapped as a payload at the image's physical size: pixels × 72 / dpi (72 dpi when the
    // file states none), its orientation applied. A JPEG that needs no turning is embedded
    // unchanged. Absent with a reason when the bytes are no readable image (a HEIC or HEIF
    // file without a plug-in for it says so), a side would be under one point, or the image
    // cannot be kept.
    static std::optional<WrappedImage> wrapImage(const QByteArray& bytes, QString* error = nullptr);

private:
    // JPEG at jpegQuality; empty on failure.
    static QByteArray jpegEncoded(const QImage& image);
    // One page of pointSize filled by the JPEG bytes, embedded unchanged; empty on failure.
    static QByteArray jpegPayload(const QByteArray& jpeg, const QSize& pixels, int components, const QSizeF& pointSize);
    // One page of pointSize filled by the image, lossless (alpha kept); empty on failure.
    static QByteArray imagePayload(const QImage& image, const QSizeF& pointSize);
    static std::optional<QByteArray> rasterExtract(const PdfPage& page, const PageRect& rect,
                                                   const std::optional<QPainterPath>& clip, double dpi, QString* error);
};
