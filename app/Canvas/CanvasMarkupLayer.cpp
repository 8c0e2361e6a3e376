#include "CanvasMarkupLayer.h"

#include <QPainter>
#include <QtConcurrent/QtConcurrentMap>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>

namespace {

// Tiles kept per pane, in kilobytes (the cost unit of the cache): about 96 full tiles,
// several screens' worth; tiles without markups cost next to nothing.
constexpr int cacheBudgetKb = 96 * 1024;
// What a change grows by in view points, as the sheet view's redraw of it.
constexpr double changeGrowth = 6;

qint64 nowMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

bool sameTransform(const QTransform& a, const QTransform& b)
{
    const auto near = [](double x, double y) { return std::abs(x - y) <= 1e-6 * std::max(1.0, std::abs(x)); };
    return near(a.m11(), b.m11()) && near(a.m12(), b.m12()) && near(a.m21(), b.m21()) && near(a.m22(), b.m22()) &&
           near(a.dx(), b.dx()) && near(a.dy(), b.dy());
}

} // namespace

size_t qHash(const CanvasMarkupLayer::TileKey& key, size_t seed)
{
    return qHashMulti(seed, key.page, key.scale, key.column, key.row);
}

CanvasMarkupLayer::CanvasMarkupLayer()
{
    m_tiles.setMaxCost(cacheBudgetKb);
    m_refreshTimer.setSingleShot(true);
    m_refreshTimer.setInterval(zoomRestMs + 20);
    QObject::connect(&m_refreshTimer, &QTimer::timeout, [this] {
        if (onRefreshWanted)
            onRefreshWanted();
    });
}

CanvasMarkupLayer::~CanvasMarkupLayer() = default;

void CanvasMarkupLayer::followDocument(const PdfDocument& document)
{
    if (document == m_document)
        return;
    m_document = document;
    clear();
}

void CanvasMarkupLayer::clear()
{
    m_pages.clear();
    m_tiles.clear();
}

int CanvasMarkupLayer::cachedTileCount(int pageIndex) const
{
    const QList<TileKey> keys = m_tiles.keys();
    return int(std::count_if(keys.begin(), keys.end(), [&](const TileKey& key) { return key.page == pageIndex; }));
}

CanvasMarkupLayer::PageState& CanvasMarkupLayer::state(int pageIndex, const PageContent& content)
{
    PageState& page = m_pages[pageIndex];
    if (!page.stale)
        return page;
    // Bounds are kept for markups that did not change: text kinds measure their text.
    QHash<QUuid, qsizetype> before;
    for (qsizetype i = 0; i < page.markups.size(); ++i)
        before.insert(page.markups[i].id, i);
    QList<Markup> markups = content();
    QList<QRectF> bounds;
    bounds.reserve(markups.size());
    for (const Markup& markup : std::as_const(markups)) {
        const auto found = before.constFind(markup.id);
        if (found != before.cend() && page.markups[*found] == markup)
            bounds.append(page.bounds[*found]);
        else
            bounds.append(markup.renderBounds().qRectF().normalized());
    }
    page.markups = std::move(markups);
    page.bounds = std::move(bounds);
    page.stale = false;
    return page;
}

const QList<Markup>& CanvasMarkupLayer::markups(int pageIndex, const PageContent& content)
{
    return state(pageIndex, content).markups;
}

QTransform CanvasMarkupLayer::deviceTransform(const PageState& page, double deviceScale) const
{
    return page.unit * QTransform::fromScale(deviceScale, deviceScale);
}

void CanvasMarkupLayer::invalidate(int pageIndex, const QRectF& pageRect)
{
    const auto found = m_pages.find(pageIndex);
    if (found == m_pages.end())
        return; // nothing of the page is kept
    found->stale = true;
    invalidateTiles(pageIndex, pageRect.normalized());
}

void CanvasMarkupLayer::invalidateTiles(int pageIndex, const QRectF& pageRect)
{
    const PageState& page = m_pages[pageIndex];
    if (!page.hasUnit)
        return;
    const double growth = std::ceil(changeGrowth * page.dpr) + 1;
    const QList<TileKey> keys = m_tiles.keys();
    for (const TileKey& key : keys) {
        if (key.page != pageIndex)
            continue;
        const QRectF device =
            deviceTransform(page, key.scale).mapRect(pageRect).adjusted(-growth, -growth, growth, growth);
        const QRect local = device.toAlignedRect().translated(-key.column * tileSize, -key.row * tileSize) &
                            QRect(0, 0, tileSize, tileSize);
        if (local.isEmpty())
            continue;
        if (Tile* tile = m_tiles.object(key))
            tile->dirty += local;
    }
}

QList<qsizetype> CanvasMarkupLayer::reaching(const PageState& page, const QTransform& toTile, const QRegion& target)
{
    QList<qsizetype> result;
    for (qsizetype i = 0; i < page.markups.size(); ++i) {
        const QRect device = toTile.mapRect(page.bounds[i]).toAlignedRect().adjusted(-2, -2, 2, 2);
        if (target.intersects(device))
            result.append(i);
    }
    return result;
}

QTransform CanvasMarkupLayer::tileTransform(const PageState& page, const TileKey& key) const
{
    return deviceTransform(page, key.scale) * QTransform::fromTranslate(-key.column * tileSize, -key.row * tileSize);
}

void CanvasMarkupLayer::drawMarkups(QPainter& painter, const PageState& page, const QTransform& transform,
                                    const QList<qsizetype>& indices, const MarkupDrawer& draw)
{
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setTransform(transform);
    for (qsizetype i : indices) {
        painter.save();
        draw(painter, page.markups[i]);
        painter.restore();
    }
}

void CanvasMarkupLayer::render(Tile& tile, const TileKey& key, const PageState& page, QRegion area,
                               const MarkupDrawer& draw)
{
    const QRect whole(0, 0, tileSize, tileSize);
    const QRegion target = area.isEmpty() ? QRegion(whole) : area;
    const QTransform toTile = tileTransform(page, key);
    const QList<qsizetype> indices = reaching(page, toTile, target);
    tile.dirty = QRegion();
    if (indices.isEmpty() && tile.image.isNull())
        return;
    if (tile.image.isNull()) {
        tile.image = QImage(tileSize, tileSize, QImage::Format_ARGB32_Premultiplied);
        tile.image.fill(Qt::transparent);
    }
    if (!area.isEmpty()) {
        // The area is cleared pixel by pixel and drawn again under a clip to it.
        for (const QRect& rect : area) {
            const QRect r = rect & whole;
            for (int y = r.top(); y <= r.bottom(); ++y)
                std::fill_n(reinterpret_cast<QRgb*>(tile.image.scanLine(y)) + r.left(), r.width(), QRgb(0));
        }
    }
    QPainter painter(&tile.image);
    if (!area.isEmpty())
        painter.setClipRegion(area);
    drawMarkups(painter, page, toTile, indices, draw);
}

void CanvasMarkupLayer::makeTiles(QList<NewTile>& tiles, const PageState& page, const MarkupDrawer& draw)
{
    // Each new tile is drawn in horizontal bands, the bands of all tiles side by side on the
    // worker pool: a freshly shown busy sheet costs about its slowest band rather than the sum
    // of its tiles. A band is the tile's own pixels moved by whole pixels, so it matches the
    // tile drawn at once.
    constexpr int bands = 4;
    constexpr int bandHeight = tileSize / bands;
    struct Band
    {
        qsizetype tile;
        int top;
        QTransform transform;
        QList<qsizetype> indices;
    };
    QList<Band> work;
    for (qsizetype t = 0; t < tiles.size(); ++t) {
        for (int b = 0; b < bands; ++b) {
            const int top = b * bandHeight;
            QList<qsizetype> indices = reaching(page, tiles[t].toTile, QRegion(0, top, tileSize, bandHeight));
            if (!indices.isEmpty())
                work.append({t, top, tiles[t].toTile * QTransform::fromTranslate(0, -top), std::move(indices)});
        }
    }
    const auto drawBand = [&](const Band& band) {
        QImage image(tileSize, bandHeight, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        drawMarkups(painter, page, band.transform, band.indices, draw);
        painter.end();
        return image;
    };
    QList<QImage> drawn;
    if (work.size() > 1) {
        drawn = QtConcurrent::blockingMapped<QList<QImage>>(work, drawBand);
    } else {
        for (const Band& band : std::as_const(work))
            drawn.append(drawBand(band));
    }
    for (qsizetype i = 0; i < work.size(); ++i) {
        QImage& image = tiles[work[i].tile].image;
        if (image.isNull()) {
            image = QImage(tileSize, tileSize, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
        }
        const size_t rowBytes = size_t(tileSize) * 4;
        for (int y = 0; y < bandHeight; ++y)
            std::memcpy(image.scanLine(work[i].top + y), drawn[i].constScanLine(y), rowBytes);
    }
}

void CanvasMarkupLayer::paintPage(QPainter& painter, int pageIndex, const PageView& view, const QRegion& exposed,
                                  const PageContent& content, const MarkupDrawer& draw)
{
    if (!(view.scale > 0) || !(view.dpr > 0) || view.sizeInView.isEmpty())
        return;
    const double deviceScale = view.scale * view.dpr;
    const qint64 now = nowMs();
    if (deviceScale != m_lastScale) {
        if (m_lastScale != 0) {
            m_previousScaleChangeAt = m_scaleChangedAt;
            m_scaleChangedAt = now;
        }
        m_lastScale = deviceScale;
    }
    const bool zooming = now - m_scaleChangedAt < zoomRestMs && m_scaleChangedAt - m_previousScaleChangeAt < zoomRestMs;

    PageState& page = state(pageIndex, content);
    const QTransform unit = view.pageToOverlay * QTransform::fromTranslate(-view.origin.x(), -view.origin.y()) *
                            QTransform::fromScale(view.dpr / deviceScale, view.dpr / deviceScale);
    if (page.hasUnit && (!sameTransform(unit, page.unit) || page.dpr != view.dpr)) {
        // The page turned, was cut or moved to another screen: nothing kept fits it.
        const QList<TileKey> keys = m_tiles.keys();
        for (const TileKey& key : keys) {
            if (key.page == pageIndex)
                m_tiles.remove(key);
        }
    }
    page.unit = unit;
    page.hasUnit = true;
    page.dpr = view.dpr;

    // The exposed part of the page in its device pixels.
    const QRectF pageInOverlay(view.origin, view.sizeInView);
    const QRect pageDevice(0, 0, int(std::ceil(view.sizeInView.width() * view.dpr)),
                           int(std::ceil(view.sizeInView.height() * view.dpr)));
    const auto toDevice = [&](const QRectF& overlay) {
        return QRectF((overlay.topLeft() - view.origin) * view.dpr, overlay.size() * view.dpr).toAlignedRect() &
               pageDevice;
    };
    QRegion wanted;
    if (exposed.isEmpty()) {
        wanted = pageDevice;
    } else {
        for (const QRect& rect : exposed)
            wanted += toDevice(QRectF(rect).intersected(pageInOverlay));
    }
    if (wanted.isEmpty())
        return;
    const QRect span = wanted.boundingRect();
    const int c0 = span.left() / tileSize, c1 = span.right() / tileSize;
    const int r0 = span.top() / tileSize, r1 = span.bottom() / tileSize;
    const auto overlayRect = [&](const QRect& device, double pixelScale) {
        const double k = deviceScale / pixelScale / view.dpr; // pixels of that scale to view points
        return QRectF(view.origin + QPointF(device.topLeft()) * k, QSizeF(device.size()) * k);
    };

    QList<NewTile> fresh;
    bool drewStandIns = false;
    for (int r = r0; r <= r1; ++r) {
        for (int c = c0; c <= c1; ++c) {
            const QRect pixels(c * tileSize, r * tileSize, tileSize, tileSize);
            if (!wanted.intersects(pixels & pageDevice))
                continue;
            const TileKey key{pageIndex, deviceScale, c, r};
            QImage image;
            if (Tile* tile = m_tiles.object(key)) {
                if (!tile->dirty.isEmpty()) {
                    render(*tile, key, page, tile->dirty, draw);
                    ++m_tilesRepainted[pageIndex];
                }
                image = tile->image;
            } else {
                const QRectF target = overlayRect(pixels, deviceScale);
                if (zooming) {
                    // Clean tiles of other scales, the nearest scale drawn last, when they
                    // cover the whole tile.
                    struct StandIn
                    {
                        double distance;
                        QRectF target;
                        QImage image;
                    };
                    QList<StandIn> standIns;
                    QRegion covered;
                    const QList<TileKey> keys = m_tiles.keys();
                    for (const TileKey& other : keys) {
                        if (other.page != pageIndex || other.scale == deviceScale)
                            continue;
                        const QRectF at = overlayRect(
                            QRect(other.column * tileSize, other.row * tileSize, tileSize, tileSize), other.scale);
                        if (!at.intersects(target))
                            continue;
                        const Tile* kept = m_tiles.object(other);
                        if (!kept || !kept->dirty.isEmpty())
                            continue;
                        standIns.append({std::abs(std::log(other.scale / deviceScale)), at, kept->image});
                        covered += at.toAlignedRect();
                    }
                    if (covered.contains(target.toAlignedRect() & pageInOverlay.toAlignedRect())) {
                        std::sort(standIns.begin(), standIns.end(),
                                  [](const StandIn& a, const StandIn& b) { return a.distance > b.distance; });
                        painter.save();
                        painter.setClipRect(target.intersected(pageInOverlay), Qt::IntersectClip);
                        painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
                        for (const StandIn& standIn : std::as_const(standIns)) {
                            if (!standIn.image.isNull())
                                painter.drawImage(standIn.target, standIn.image);
                        }
                        painter.restore();
                        drewStandIns = true;
                        continue;
                    }
                }
                fresh.append({key, pixels, tileTransform(page, key), QImage()});
                continue;
            }
            if (!image.isNull())
                painter.drawImage(overlayRect(pixels, deviceScale), image);
        }
    }

    // The paint waits for the new tiles, so what shows is always whole.
    makeTiles(fresh, page, draw);
    for (const NewTile& tile : std::as_const(fresh)) {
        auto* made = new Tile;
        made->image = tile.image;
        ++m_tilesMade[pageIndex];
        m_tiles.insert(tile.key, made,
                       tile.image.isNull() ? 1 : std::max<qsizetype>(1, tile.image.sizeInBytes() / 1024));
        if (!tile.image.isNull())
            painter.drawImage(overlayRect(tile.pixels, deviceScale), tile.image);
    }
    if (drewStandIns && !m_refreshTimer.isActive())
        m_refreshTimer.start();
}
