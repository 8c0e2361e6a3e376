// Bitmaps kept between overlay redraws for snips that are costly to draw (those that drop
// their white ground or carry a tint): rendered at device resolution for the current
// zoom, reused while nothing they depend on changes, and stretched during a zoom gesture.
#include "CanvasController.h"

#include "CanvasClock.h"
#include "CanvasMarkupLayer.h"
#include "MarkupOverlayView.h"
#include "SheetView/DrawingView.h"

#include "Pdf/PdfError.h"
#include "Pdf/PdfPage.h"
#include "Rendering/MarkupRenderer.h"

#include <QPainter>
#include <QTimer>
#include <QWindow>

#include <cmath>
#include <cstdlib>
#include <cstring>

bool CanvasController::snipCacheSwitch(const char* value)
{
    return !(value && std::strcmp(value, "0") == 0);
}

bool CanvasController::usesSnipRenderCache()
{
    static const bool on = snipCacheSwitch(std::getenv("AMBRELITH_SNIP_CACHE"));
    return on;
}

double CanvasController::backingScale() const
{
    if (m_overlay && m_overlay->window() && m_overlay->window()->windowHandle())
        return m_overlay->devicePixelRatioF();
    return 2;
}

bool CanvasController::drawSnipThroughCache(const Markup& markup, int pageIndex, QPainter& painter)
{
    if (!usesSnipRenderCache())
        return false;
    if (markup.kind != MarkupKind::snip || !(markup.snipRemovesBackground.value_or(false) || markup.snipTint))
        return false;
    if (!m_pdfView || !m_overlay || pageIndex < 0 || pageIndex >= m_pdfView->pageCount())
        return false;
    PdfPage backdrop;
    try {
        backdrop = m_pdfView->document().page(pageIndex);
    } catch (const PdfError&) {
        return false;
    }
    const std::optional<QRectF> found = overlayRect(markup.renderBounds(), pageIndex);
    if (!found)
        return false;
    const QRectF rect = found->normalized();
    if (!(rect.width() > 0) || !(rect.height() > 0))
        return true;
    const double scale = backingScale();
    // Sizes are checked as doubles before any conversion to an integer.
    const double pixelWidth = std::round(scale * rect.width());
    const double pixelHeight = std::round(scale * rect.height());
    if (!(pixelWidth >= 1) || !(pixelHeight >= 1) || !(pixelWidth * pixelHeight <= double(snipCachePixelLimit)))
        return false;

    const double zoom = m_pdfView->scaleFactor();
    const qint64 now = CanvasClock::now();
    if (zoom != m_snipCacheLastZoom) {
        m_snipCacheLastZoom = zoom;
        m_snipCacheZoomChangedAt = now;
    }
    const SnipCacheSignature signature{markup, zoom, scale, backdrop.rotation()};
    if (const auto entry = m_snipRenderCache.constFind(markup.id); entry != m_snipRenderCache.cend()) {
        if (entry->signature == signature) {
            drawCachedImage(entry->image, rect, scale, false, painter);
            return true;
        }
        // During a zoom gesture the last bitmap is stretched; a fresh one follows once the
        // zoom has rested.
        if (entry->signature.markup == markup && entry->signature.rotation == signature.rotation &&
            now - m_snipCacheZoomChangedAt < CanvasMarkupLayer::zoomRestMs) {
            drawCachedImage(entry->image, rect, scale, true, painter);
            scheduleSnipCacheRefresh();
            return true;
        }
    }

    QImage image(int(pixelWidth), int(pixelHeight), QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return false;
    image.fill(Qt::transparent);
    {
        QPainter bitmap(&image);
        bitmap.setRenderHint(QPainter::Antialiasing);
        bitmap.scale(scale, scale);
        bitmap.translate(-std::round(scale * rect.left()) / scale, -std::round(scale * rect.top()) / scale);
        bitmap.setTransform(pageToOverlayTransform(pageIndex), true);
        MarkupRenderer::draw(bitmap, markup, backdrop.rotation(), backdrop, false);
    }
    image.setDevicePixelRatio(scale);
    ++m_snipBitmapsRendered;
    m_snipRenderCache.insert(markup.id, SnipCacheEntry{signature, image});
    drawCachedImage(image, rect, scale, false, painter);
    return true;
}

void CanvasController::drawCachedImage(const QImage& image, const QRectF& rect, double scale, bool stretch,
                                       QPainter& painter) const
{
    // The origin on whole device pixels, so that the bitmap's pixels meet the screen's. At
    // the zoom it was made for, each pixel goes back to the pixel it was drawn for (its
    // rounded size stretched to the rect would blur its edges); during a zoom it stretches.
    const QPointF origin(std::round(scale * rect.left()) / scale, std::round(scale * rect.top()) / scale);
    const QSizeF size = stretch ? rect.size() : QSizeF(image.size()) / scale;
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRectF(origin, size), image, QRectF(QPointF(0, 0), QSizeF(image.size())));
    painter.restore();
}

void CanvasController::scheduleSnipCacheRefresh()
{
    if (m_snipCacheRefreshScheduled)
        return;
    m_snipCacheRefreshScheduled = true;
    QTimer::singleShot(220, this, [this]() {
        m_snipCacheRefreshScheduled = false;
        if (m_overlay)
            m_overlay->update();
    });
}
