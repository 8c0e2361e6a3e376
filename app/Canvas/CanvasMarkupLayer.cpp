#include "CanvasMarkupLayer.h"

#include "CanvasClock.h"

#include "Rendering/MarkupRenderer.h"

#include <QPainter>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <mutex>

namespace {

// Tiles kept per pane, in kilobytes (the cost unit of the cache): about 96 full tiles,
// several screens' worth; tiles without markups cost next to nothing.
constexpr int cacheBudgetKb = 96 * 1024;
// What a change grows by in view points, as the sheet view's redraw of it.
constexpr double changeGrowth = 6;
// New tiles are drawn in horizontal bands (a markup that reaches two bands is drawn in each).
constexpr int bandsPerTile = 4;
constexpr int bandHeight = CanvasMarkupLayer::tileSize / bandsPerTile;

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

// The workers' fonts and glyph caches live in their threads. A pool thread that ends after
// Qt's 30 s of idleness takes them along, and the next busy sheet then loads every font
// again on each new thread, one thread at a time under Qt's process-wide font lock: the
// first view of 1,000 markups took a quarter longer. Idle threads cost next to nothing.
QThreadPool* keptWorkers()
{
    QThreadPool* pool = QThreadPool::globalInstance();
    if (pool)
        pool->setExpiryTimeout(-1);
    return pool;
}

// Holds each arriving task until all have arrived, so that every task has a thread of its
// own; gives up after a while, should other work hold some of the threads.
class ThreadGate
{
public:
    explicit ThreadGate(int expected) : m_waiting(expected) {}

    void arriveAndWait()
    {
        std::unique_lock lock(m_mutex);
        if (--m_waiting <= 0) {
            m_arrived.notify_all();
            return;
        }
        m_arrived.wait_for(lock, std::chrono::seconds(1), [this] { return m_waiting <= 0; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_arrived;
    int m_waiting;
};

// Loads the default markup face, upright and slanted, regular and bold, as the tiles use
// it: a text box in each drawn by the renderer, which finds the font engine, shapes the
// text and draws a few glyphs.
void loadMarkupFonts()
{
    QImage image(64, 32, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setTransform(QTransform(1, 0, 0, -1, 0, image.height())); // page space is y-up
    Markup text;
    text.kind = MarkupKind::text;
    text.points = {{0, 0}, {200, double(image.height())}};
    text.text = QStringLiteral("0123456789 ABCDEFGH abcdefgh");
    for (int style = 0; style < 4; ++style) {
        text.style.textBold = (style & 1) != 0;
        text.style.textItalic = (style & 2) != 0;
        MarkupRenderer::draw(painter, text, 0);
    }
}

} // namespace

size_t qHash(const CanvasMarkupLayer::TileKey& key, size_t seed)
{
    return qHashMulti(seed, key.page, key.scale, key.column, key.row);
}

CanvasMarkupLayer::CanvasMarkupLayer()
{
    keptWorkers();
    m_tiles.setMaxCost(cacheBudgetKb);
    m_refreshTimer.setSingleShot(true);
    m_refreshTimer.setInterval(zoomRestMs + 20);
    QObject::connect(&m_refreshTimer, &QTimer::timeout, [this] {
        if (onRefreshWanted)
            onRefreshWanted();
    });
    m_lateTimer.setInterval(50);
    QObject::connect(&m_lateTimer, &QTimer::timeout, [this] { collectLate(); });
}

CanvasMarkupLayer::~CanvasMarkupLayer() = default;

void CanvasMarkupLayer::prepareWorkers()
{
    QThreadPool* pool = keptWorkers();
    if (!pool)
        return;
    const int threads = pool->maxThreadCount();
    auto gate = std::make_shared<ThreadGate>(threads);
    for (int t = 0; t < threads; ++t) {
        pool->start([gate] {
            gate->arriveAndWait();
            loadMarkupFonts();
        });
    }
}

bool CanvasMarkupLayer::followDocument(const PdfDocument& document)
{
    if (document == m_document)
        return false;
    m_document = document;
    clear();
    return true;
}

void CanvasMarkupLayer::clear()
{
    m_pages.clear();
    m_tiles.clear();
    m_pending.clear(); // their batches finish on their own and are dropped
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
    Content read = content();
    Q_ASSERT(read.bounds.size() == read.markups.size());
    for (QRectF& bounds : read.bounds)
        bounds = bounds.normalized();
    page.markups = std::move(read.markups);
    page.bounds = std::move(read.bounds);
    page.stale = false;
    return page;
}

const QList<CanvasMarkupLayer::SharedMarkup>& CanvasMarkupLayer::markups(int pageIndex, const PageContent& content)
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
    // The pixels of the tile the change reaches, grown as the sheet view grows its redraws.
    const auto reached = [&](const TileKey& key) {
        const QRectF device =
            deviceTransform(page, key.scale).mapRect(pageRect).adjusted(-growth, -growth, growth, growth);
        return device.toAlignedRect().translated(-key.column * tileSize, -key.row * tileSize) &
               QRect(0, 0, tileSize, tileSize);
    };
    const QList<TileKey> keys = m_tiles.keys();
    for (const TileKey& key : keys) {
        if (key.page != pageIndex)
            continue;
        const QRect local = reached(key);
        if (local.isEmpty())
            continue;
        if (Tile* tile = m_tiles.object(key))
            tile->dirty += local;
    }
    for (auto it = m_pending.begin(); it != m_pending.end(); ++it) {
        if (it.key().page != pageIndex)
            continue;
        const QRect local = reached(it.key());
        if (!local.isEmpty())
            it->dirty += local;
    }
}

QRect CanvasMarkupLayer::pixelReach(const QRectF& rect)
{
    // A stored markup may reach far past any int pixel: its reach is held well inside the int
    // range first, so the margin never overflows.
    const auto held = [](qreal v) { return std::clamp(v, qreal(-(1 << 29)), qreal(1 << 29)); };
    const QRectF heldRect(QPointF(held(rect.left()), held(rect.top())),
                          QPointF(held(rect.right()), held(rect.bottom())));
    return heldRect.toAlignedRect().adjusted(-2, -2, 2, 2);
}

QList<qsizetype> CanvasMarkupLayer::reaching(const PageState& page, const QTransform& toTile, const QRegion& target)
{
    QList<qsizetype> result;
    for (qsizetype i = 0; i < page.markups.size(); ++i) {
        const QRect device = pixelReach(toTile.mapRect(page.bounds[i]));
        if (target.intersects(device))
            result.append(i);
    }
    return result;
}

QTransform CanvasMarkupLayer::tileTransform(const PageState& page, const TileKey& key) const
{
    return deviceTransform(page, key.scale) * QTransform::fromTranslate(-key.column * tileSize, -key.row * tileSize);
}

void CanvasMarkupLayer::drawMarkups(QPainter& painter, const QList<SharedMarkup>& markups, const QTransform& transform,
                                    const QList<qsizetype>& indices, const MarkupDrawer& draw)
{
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setTransform(transform);
    for (qsizetype i : indices) {
        painter.save();
        draw(painter, *markups[i]);
        painter.restore();
    }
}

void CanvasMarkupLayer::render(Tile& tile, const TileKey& key, const PageState& page, QRegion area,
                               const DrawerMaker& makeDrawer)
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
    const QPoint corner(key.column * tileSize, key.row * tileSize);
    const MarkupDrawer draw =
        makeDrawer(page.markups, deviceTransform(page, key.scale), target.boundingRect().translated(corner));
    QPainter painter(&tile.image);
    if (!area.isEmpty())
        painter.setClipRegion(area);
    drawMarkups(painter, page.markups, toTile, indices, draw);
}

// New tiles drawn on the worker pool. Each tile is drawn in horizontal bands straight into
// its picture, the bands of all tiles side by side: a freshly shown busy sheet costs about
// its slowest band rather than the sum of its tiles. A band is the tile's own pixels moved
// by whole pixels, so it matches the tile drawn at once. The batch holds its own copy of
// the markups (shared, read only) and never touches the document.
struct CanvasMarkupLayer::Batch
{
    QList<SharedMarkup> markups;
    MarkupDrawer draw;
    QList<QImage> images; // one per tile; null when no markup reaches it
    // Rows of a tile's picture and the markups that reach them.
    struct Band
    {
        uchar* rows;
        qsizetype bytesPerLine;
        QTransform transform;
        QList<qsizetype> indices;
    };
    QList<Band> bands;
    std::atomic<qsizetype> next = 0;

    std::mutex mutex;
    std::condition_variable finished;
    int remaining = 0; // workers still drawing
    int workers = 0;   // workers started

    bool done()
    {
        const std::lock_guard lock(mutex);
        return remaining == 0;
    }
    // Waits until the steady clock's deadline (milliseconds) at most; true when done.
    bool waitUntil(qint64 deadline)
    {
        std::unique_lock lock(mutex);
        const auto until = std::chrono::steady_clock::time_point(std::chrono::milliseconds(deadline));
        return finished.wait_until(lock, until, [this] { return remaining == 0; });
    }
    // A paint gave up waiting for it.
    bool late = false;
    void workerDone()
    {
        const std::lock_guard lock(mutex);
        if (--remaining == 0)
            finished.notify_all();
    }
    // Counts in workers until `total` have started and returns how many were added: none
    // once every band is taken or, after the first workers, once they are all done.
    int addWorkers(int total)
    {
        const std::lock_guard lock(mutex);
        const int more = total - workers;
        if (more <= 0 || next >= bands.size() || (workers > 0 && remaining == 0))
            return 0;
        remaining += more;
        workers += more;
        return more;
    }
};

bool CanvasMarkupLayer::cover(Coverage& coverage, int pageIndex, const PageView& view, const QRegion& exposed,
                              const PageContent& content)
{
    if (!(view.scale > 0) || !(view.dpr > 0) || view.sizeInView.isEmpty())
        return false;
    const double deviceScale = view.scale * view.dpr;
    // A gesture's pace is read by the canvas's clock, which tests can hold still.
    const qint64 now = CanvasClock::now();
    if (deviceScale != m_lastScale) {
        if (m_lastScale != 0) {
            m_previousScaleChangeAt = m_scaleChangedAt;
            m_scaleChangedAt = now;
        }
        m_lastScale = deviceScale;
    }
    coverage.deviceScale = deviceScale;
    coverage.zooming = now - m_scaleChangedAt < zoomRestMs && m_scaleChangedAt - m_previousScaleChangeAt < zoomRestMs;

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
        for (auto it = m_pending.begin(); it != m_pending.end();)
            it = it.key().page == pageIndex ? m_pending.erase(it) : std::next(it);
    }
    page.unit = unit;
    page.hasUnit = true;
    page.dpr = view.dpr;

    // The exposed part of the page in its device pixels.
    coverage.pageInOverlay = QRectF(view.origin, view.sizeInView);
    coverage.pageDevice = QRect(0, 0, int(std::ceil(view.sizeInView.width() * view.dpr)),
                                int(std::ceil(view.sizeInView.height() * view.dpr)));
    const QRect& pageDevice = coverage.pageDevice;
    const auto toDevice = [&](const QRectF& overlay) {
        return QRectF((overlay.topLeft() - view.origin) * view.dpr, overlay.size() * view.dpr).toAlignedRect() &
               pageDevice;
    };
    coverage.wanted = QRegion();
    if (exposed.isEmpty()) {
        coverage.wanted = pageDevice;
    } else {
        for (const QRect& rect : exposed)
            coverage.wanted += toDevice(QRectF(rect).intersected(coverage.pageInOverlay));
    }
    if (coverage.wanted.isEmpty())
        return false;
    const QRect span = coverage.wanted.boundingRect();
    coverage.c0 = span.left() / tileSize;
    coverage.c1 = span.right() / tileSize;
    coverage.r0 = span.top() / tileSize;
    coverage.r1 = span.bottom() / tileSize;
    return true;
}

QRectF CanvasMarkupLayer::overlayRect(const PageView& view, double deviceScale, const QRect& device, double pixelScale)
{
    const double k = deviceScale / pixelScale / view.dpr; // pixels of that scale to view points
    return QRectF(view.origin + QPointF(device.topLeft()) * k, QSizeF(device.size()) * k);
}

QList<CanvasMarkupLayer::StandIn> CanvasMarkupLayer::standIns(const TileKey& key, const PageView& view,
                                                              const Coverage& coverage)
{
    const QRectF target =
        overlayRect(view, coverage.deviceScale, QRect(key.column * tileSize, key.row * tileSize, tileSize, tileSize),
                    coverage.deviceScale);
    QList<StandIn> result;
    QRegion covered;
    const QList<TileKey> keys = m_tiles.keys();
    for (const TileKey& other : keys) {
        if (other.page != key.page || other.scale == coverage.deviceScale)
            continue;
        const QRectF at =
            overlayRect(view, coverage.deviceScale,
                        QRect(other.column * tileSize, other.row * tileSize, tileSize, tileSize), other.scale);
        if (!at.intersects(target))
            continue;
        const Tile* kept = m_tiles.object(other);
        if (!kept || !kept->dirty.isEmpty())
            continue;
        result.append({std::abs(std::log(other.scale / coverage.deviceScale)), at, kept->image});
        covered += at.toAlignedRect();
    }
    if (!covered.contains(target.toAlignedRect() & coverage.pageInOverlay.toAlignedRect()))
        return {};
    std::sort(result.begin(), result.end(), [](const StandIn& a, const StandIn& b) { return a.distance > b.distance; });
    return result;
}

QList<CanvasMarkupLayer::TileKey> CanvasMarkupLayer::wantedTiles(int pageIndex, const Coverage& coverage)
{
    QList<TileKey> keys;
    for (int r = coverage.r0; r <= coverage.r1; ++r) {
        for (int c = coverage.c0; c <= coverage.c1; ++c) {
            const QRect pixels(c * tileSize, r * tileSize, tileSize, tileSize);
            if (coverage.wanted.intersects(pixels & coverage.pageDevice))
                keys.append(TileKey{pageIndex, coverage.deviceScale, c, r});
        }
    }
    return keys;
}

void CanvasMarkupLayer::startMissing(int pageIndex, const PageView& view, const Coverage& coverage,
                                     const DrawerMaker& makeDrawer)
{
    const PageState& page = m_pages[pageIndex];
    struct Band
    {
        qsizetype tile;
        int top;
        QTransform transform;
        QList<qsizetype> indices;
    };
    QList<TileKey> keys;
    QList<QTransform> toTiles;
    for (const TileKey& key : wantedTiles(pageIndex, coverage)) {
        if (m_tiles.contains(key) || m_pending.contains(key))
            continue;
        if (coverage.zooming && !standIns(key, view, coverage).isEmpty())
            continue;
        keys.append(key);
        toTiles.append(tileTransform(page, key));
    }
    if (keys.isEmpty())
        return;

    // A few workers take the bands in turn, leaving cores to the main thread and the
    // sheet's own tiles, which are made at the same time.
    const int workers = std::max(1, QThread::idealThreadCount() - 3);
    // Each markup goes straight to the bands its reach (in the page's device pixels) covers,
    // in draw order: the tiles' and bands' grid is regular, so nothing is tested against
    // every band.
    const QTransform toDevice = deviceTransform(page, coverage.deviceScale);
    const int c0 = coverage.c0, columns = coverage.c1 - coverage.c0 + 1;
    const int g0 = coverage.r0 * bandsPerTile, bandRows = (coverage.r1 - coverage.r0 + 1) * bandsPerTile;
    // The tile of each place in the grid, or -1 where no tile is wanted.
    QList<qsizetype> tileAt(qsizetype(columns) * (coverage.r1 - coverage.r0 + 1), -1);
    for (qsizetype t = 0; t < keys.size(); ++t)
        tileAt[qsizetype(keys[t].row - coverage.r0) * columns + (keys[t].column - c0)] = t;
    QList<QList<qsizetype>> reached(qsizetype(columns) * bandRows); // by band row, then column
    const auto cell = [](int pixel, int size) { return int(std::floor(double(pixel) / size)); };
    for (qsizetype i = 0; i < page.bounds.size(); ++i) {
        const QRect reach = pixelReach(toDevice.mapRect(page.bounds[i]));
        if (reach.isEmpty())
            continue;
        const int fromColumn = std::max(cell(reach.left(), tileSize), c0) - c0;
        const int toColumn = std::min(cell(reach.right(), tileSize), coverage.c1) - c0;
        const int fromRow = std::max(cell(reach.top(), bandHeight), g0) - g0;
        const int toRow = std::min(cell(reach.bottom(), bandHeight), g0 + bandRows - 1) - g0;
        for (int g = fromRow; g <= toRow; ++g) {
            for (int c = fromColumn; c <= toColumn; ++c) {
                if (tileAt[qsizetype(g / bandsPerTile) * columns + c] >= 0)
                    reached[qsizetype(g) * columns + c].append(i);
            }
        }
    }
    QList<Band> work;
    for (qsizetype t = 0; t < keys.size(); ++t) {
        const int c = keys[t].column - c0;
        const int firstRow = (keys[t].row - coverage.r0) * bandsPerTile;
        bool any = false;
        for (int b = 0; b < bandsPerTile; ++b)
            any = any || !reached[qsizetype(firstRow + b) * columns + c].isEmpty();
        if (!any)
            continue;
        for (int b = 0; b < bandsPerTile; ++b) {
            const int top = b * bandHeight;
            work.append({t, top, toTiles[t] * QTransform::fromTranslate(0, -top),
                         std::move(reached[qsizetype(firstRow + b) * columns + c])});
        }
    }

    QRect area;
    for (const TileKey& key : std::as_const(keys))
        area |= QRect(key.column * tileSize, key.row * tileSize, tileSize, tileSize);
    auto batch = std::make_shared<Batch>();
    batch->markups = page.markups;
    batch->draw = makeDrawer(page.markups, toDevice, area);
    batch->images.resize(keys.size());
    for (qsizetype t = 0; t < keys.size(); ++t)
        m_pending.insert(keys[t], {batch, t, QRegion()});
    for (const Band& band : std::as_const(work)) {
        QImage& image = batch->images[band.tile];
        if (image.isNull())
            image = QImage(tileSize, tileSize, QImage::Format_ARGB32_Premultiplied);
    }
    // The busiest bands first, so that none of them is left to run alone at the end.
    std::stable_sort(work.begin(), work.end(),
                     [](const Band& a, const Band& b) { return a.indices.size() > b.indices.size(); });
    batch->bands.reserve(work.size());
    for (Band& band : work) {
        QImage& image = batch->images[band.tile];
        batch->bands.append({image.bits() + qsizetype(band.top) * image.bytesPerLine(), image.bytesPerLine(),
                             band.transform, std::move(band.indices)});
    }
    startWorkers(batch, int(std::min<qsizetype>(batch->bands.size(), workers)));
}

void CanvasMarkupLayer::startWorkers(const std::shared_ptr<Batch>& batch, int total)
{
    // The workers run on the global pool, whose threads Qt's raster engine does not split
    // its fills across again.
    const int added = batch->addWorkers(total);
    for (int w = 0; w < added; ++w)
        QThreadPool::globalInstance()->start([batch] { drawBands(batch); });
}

void CanvasMarkupLayer::drawBands(const std::shared_ptr<Batch>& batch)
{
    // A worker draws bands until none is left. Queueing each next band on the pool instead
    // woke another sleeping thread for every band, under the pool's one lock, which Qt's
    // raster engine also takes for each large fill: the workers spent about a quarter of
    // their time waiting for it or for a core.
    for (qsizetype next = batch->next++; next < batch->bands.size(); next = batch->next++) {
        const Batch::Band& band = batch->bands[next];
        QImage target(band.rows, tileSize, bandHeight, band.bytesPerLine, QImage::Format_ARGB32_Premultiplied);
        target.fill(Qt::transparent);
        if (!band.indices.isEmpty()) {
            QPainter painter(&target);
            drawMarkups(painter, batch->markups, band.transform, band.indices, batch->draw);
        }
    }
    batch->workerDone();
}

void CanvasMarkupLayer::collectFinished(const TileKey* wait, qint64 deadline)
{
    if (wait) {
        const auto found = m_pending.constFind(*wait);
        if (found != m_pending.cend() && found->batch->late)
            return;
        // The paint does not draw bands itself: its large fills are handed to the pool, and
        // would wait there. While it waits its core is free, so workers join the batch, up
        // to all the pool's threads but two: the sheet's own two tile workers run meanwhile,
        // and more threads than cores take the cores from each other; the two left also
        // take the large fills of a paint on the main thread.
        if (found != m_pending.cend()) {
            startWorkers(found->batch, std::max(1, QThreadPool::globalInstance()->maxThreadCount() - 2));
            if (!found->batch->waitUntil(deadline)) {
                // A markup that takes this long must not keep the window blank: the paint
                // goes on without the batch's tiles, which fill in when done.
                found->batch->late = true;
                if (!m_lateTimer.isActive())
                    m_lateTimer.start();
            }
        }
    }
    for (auto it = m_pending.begin(); it != m_pending.end();) {
        if (!it->batch->done()) {
            ++it;
            continue;
        }
        auto* made = new Tile;
        made->image = it->batch->images[it->index];
        made->dirty = it->dirty;
        ++m_tilesMade[it.key().page];
        m_tiles.insert(it.key(), made,
                       made->image.isNull() ? 1 : std::max<qsizetype>(1, made->image.sizeInBytes() / 1024));
        it = m_pending.erase(it);
    }
}

void CanvasMarkupLayer::startTiles(int pageIndex, const PageView& view, const QRegion& exposed,
                                   const PageContent& content, const DrawerMaker& makeDrawer)
{
    collectFinished();
    Coverage coverage;
    if (cover(coverage, pageIndex, view, exposed, content))
        startMissing(pageIndex, view, coverage, makeDrawer);
}

bool CanvasMarkupLayer::finishTiles(int pageIndex, const PageView& view, const QRegion& exposed,
                                    const PageContent& content)
{
    Coverage coverage;
    if (m_pending.isEmpty() || !cover(coverage, pageIndex, view, exposed, content))
        return false;
    const qint64 deadline = nowMs() + waitLimitMs;
    bool waited = false;
    for (const TileKey& key : wantedTiles(pageIndex, coverage)) {
        const auto found = m_pending.constFind(key);
        if (found != m_pending.cend() && !found->batch->late) {
            collectFinished(&key, deadline);
            waited = true;
        }
    }
    return waited;
}

int CanvasMarkupLayer::lateTileCount() const
{
    int count = 0;
    for (const PendingTile& pending : m_pending)
        count += pending.batch->late ? 1 : 0;
    return count;
}

void CanvasMarkupLayer::collectLate()
{
    const int before = lateTileCount();
    collectFinished();
    const int after = lateTileCount();
    if (after == 0)
        m_lateTimer.stop();
    if (after < before && onRefreshWanted)
        onRefreshWanted();
}

void CanvasMarkupLayer::paintPage(QPainter& painter, int pageIndex, const PageView& view, const QRegion& exposed,
                                  const PageContent& content, const DrawerMaker& makeDrawer)
{
    collectFinished();
    Coverage coverage;
    if (!cover(coverage, pageIndex, view, exposed, content))
        return;
    startMissing(pageIndex, view, coverage, makeDrawer);
    const PageState& page = m_pages[pageIndex];
    bool drewStandIns = false;
    const qint64 deadline = nowMs() + waitLimitMs;
    for (const TileKey& key : wantedTiles(pageIndex, coverage)) {
        const QRect pixels(key.column * tileSize, key.row * tileSize, tileSize, tileSize);
        // What shows is always whole: the paint waits for a tile under way, up to the
        // limit; a late tile shows once it is done.
        if (m_pending.contains(key))
            collectFinished(&key, deadline);
        if (Tile* tile = m_tiles.object(key)) {
            if (!tile->dirty.isEmpty()) {
                render(*tile, key, page, tile->dirty, makeDrawer);
                ++m_tilesRepainted[pageIndex];
            }
            if (!tile->image.isNull())
                painter.drawImage(overlayRect(view, coverage.deviceScale, pixels, coverage.deviceScale), tile->image);
            continue;
        }
        // Neither kept nor made: stood in for while the zoom changes.
        const QList<StandIn> kept = standIns(key, view, coverage);
        if (kept.isEmpty())
            continue;
        const QRectF target = overlayRect(view, coverage.deviceScale, pixels, coverage.deviceScale);
        painter.save();
        painter.setClipRect(target.intersected(coverage.pageInOverlay), Qt::IntersectClip);
        painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
        for (const StandIn& standIn : kept) {
            if (!standIn.image.isNull())
                painter.drawImage(standIn.target, standIn.image);
        }
        painter.restore();
        drewStandIns = true;
    }
    if (drewStandIns && !m_refreshTimer.isActive())
        m_refreshTimer.start();
}
