#include "OverlayCompositeCache.h"

#include "OverlayEngine/OverlayCompositor.h"
#include "Pdf/PdfDocument.h"
#include "Pdf/PdfError.h"

#include <QCoreApplication>
#include <QPaintDevice>
#include <QPainter>
#include <QPointer>
#include <QThreadPool>

#include <cmath>

namespace {

// A render covers what shows and this share of the view's size around it, so that a pan
// finds its pixels kept.
constexpr double kCoverageMargin = 0.5;

// The pixels the painter's device covers on its target (a widget painted into a picture of
// its window included), its world being the device's own coordinates.
QRect paintedPixels(const QPainter& painter)
{
    const QPaintDevice* device = painter.device();
    return painter.deviceTransform().mapRect(QRectF(0, 0, device->width(), device->height())).toAlignedRect();
}

} // namespace

OverlayCompositeCache::~OverlayCompositeCache() = default;

void OverlayCompositeCache::clear()
{
    ++m_generation;
    m_kept.reset();
    m_composite.reset();
    m_inFlightGeometry.reset();
    m_lastDrawWasCurrent = false;
}

void OverlayCompositeCache::draw(QPainter& painter, const QTransform& pageToOverlay, const QRectF& compareRect,
                                 const QList<Source>& sources)
{
    m_lastDrawWasCurrent = false;
    if (sources.isEmpty() || compareRect.isEmpty() || !painter.isActive())
        return;
    const QTransform toDevice = pageToOverlay * painter.deviceTransform();
    Geometry geometry;
    geometry.linear = QTransform(toDevice.m11(), toDevice.m12(), toDevice.m21(), toDevice.m22(), 0, 0);
    if (!geometry.linear.isInvertible())
        return;
    for (const Source& source : sources) {
        geometry.keys.append(source.key);
        geometry.transforms.append(source.transform);
    }
    const QPointF offset(toDevice.dx(), toDevice.dy());
    const QRect sheet = geometry.linear.mapRect(compareRect).toAlignedRect();
    const QRect visible = paintedPixels(painter).translated(-offset.toPoint()) & sheet;
    if (visible.isEmpty())
        return;

    const bool keptCovers = m_kept && m_kept->geometry == geometry && m_kept->coverage.contains(visible);
    // One render at a time: when the one under way will not cover what shows, the next
    // starts from the draw after it arrives.
    if (!keptCovers && !m_inFlightGeometry) {
        const int dx = int(visible.width() * kCoverageMargin);
        const int dy = int(visible.height() * kCoverageMargin);
        startRender(geometry, visible.adjusted(-dx, -dy, dx, dy) & sheet, sources);
    }

    QList<MarkupColor> colors;
    QList<double> opacities;
    for (const Source& source : sources) {
        colors.append(source.color);
        opacities.append(source.opacity);
    }
    if (keptCovers && !(m_composite && m_composite->geometry == geometry && m_composite->coverage == m_kept->coverage &&
                        m_composite->colors == colors && m_composite->opacities == opacities)) {
        QList<OverlayCompositor::Render> renders;
        for (qsizetype i = 0; i < sources.size() && i < m_kept->renders.size(); ++i)
            renders.append({m_kept->renders[i], colors[i], opacities[i]});
        m_composite = Composite{geometry, m_kept->coverage, colors, opacities, OverlayCompositor::compose(renders)};
        ++m_compositions;
    }
    if (!m_composite || m_composite->image.isNull())
        return;

    painter.save();
    painter.setTransform(pageToOverlay, true);
    painter.setClipRect(compareRect, Qt::IntersectClip);
    painter.resetTransform();
    const QTransform pixelRatio = painter.deviceTransform();
    // The composite's pixels into device pixels: through the base sheet's space when it
    // was rendered at another scale or turn (a stand-in), else one pixel on one pixel.
    const QTransform imageToDevice =
        QTransform::fromTranslate(m_composite->coverage.left(), m_composite->coverage.top()) *
        m_composite->geometry.linear.inverted() * toDevice;
    painter.setWorldTransform(imageToDevice * pixelRatio.inverted());
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.setOpacity(1);
    const bool current = keptCovers && m_composite->geometry == geometry;
    painter.setRenderHint(QPainter::SmoothPixmapTransform, !current);
    painter.drawImage(0, 0, m_composite->image);
    painter.restore();
    m_lastDrawWasCurrent = current;
}

void OverlayCompositeCache::startRender(const Geometry& geometry, const QRect& coverage, const QList<Source>& sources)
{
    m_inFlightGeometry = geometry;
    m_inFlightCoverage = coverage;
    ++m_rendersStarted;
    const int generation = m_generation;
    QPointer<OverlayCompositeCache> self(this);
    QThreadPool::globalInstance()->start([self, generation, geometry, coverage, sources] {
        // Each sheet from a copy of its document opened on this thread; a copy that
        // cannot be read gives a white render, as a sheet without linework.
        QList<QImage> renders;
        for (const Source& source : sources) {
            QImage render;
            try {
                const PdfDocument copy = PdfDocument::openBytes(source.bytes, source.key);
                render = OverlayCompositor::renderLayer(copy.page(source.pageIndex), source.transform * geometry.linear,
                                                        coverage);
            } catch (const PdfError&) {
            }
            if (render.isNull()) {
                render = QImage(coverage.size(), QImage::Format_ARGB32_Premultiplied);
                render.fill(Qt::white);
            }
            renders.append(render);
        }
        QMetaObject::invokeMethod(QCoreApplication::instance(), [self, generation, geometry, coverage, renders] {
            if (self)
                self->tookRender(generation, geometry, coverage, renders);
        });
    });
}

void OverlayCompositeCache::tookRender(int generation, const Geometry& geometry, const QRect& coverage,
                                       const QList<QImage>& renders)
{
    if (generation != m_generation)
        return;
    m_inFlightGeometry.reset();
    m_kept = Kept{geometry, coverage, renders};
    emit renderArrived();
}
