#include "TileRenderer.h"

#include "Pdf/PdfContext.h"
#include "Pdf/PdfError.h"
#include "Pdf/PdfPage.h"

#include <QPainter>
#include <QRunnable>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// Cache budget in kilobytes (the cost unit of the cache): about 190 full tiles, several
// screens' worth even on a large display.
constexpr int cacheBudgetKb = 192 * 1024;
// Most tiles one job renders in one pass.
constexpr int maxRunTiles = 8;
// Display lists kept for pages not drawn lately. A dense sheet's list can take tens of megabytes.
constexpr int keptDisplayLists = 12;

int pixelExtent(double points, double scale)
{
    return int(std::ceil(points * scale - 0.001));
}

} // namespace

size_t qHash(const TileRenderer::TileKey& key, size_t seed)
{
    return qHashMulti(seed, key.page, key.scale, key.column, key.row);
}

// Cloned MuPDF contexts, one for each worker thread of the pool. They are cloned on the
// main thread; a job borrows one for the time it runs, so no two threads share one.
struct TileRenderer::ContextPool
{
    std::mutex mutex;
    std::vector<std::unique_ptr<PdfContext>> free;

    std::unique_ptr<PdfContext> take()
    {
        std::lock_guard lock(mutex);
        if (free.empty())
            return nullptr;
        auto context = std::move(free.back());
        free.pop_back();
        return context;
    }

    void give(std::unique_ptr<PdfContext> context)
    {
        std::lock_guard lock(mutex);
        free.push_back(std::move(context));
    }
};

// Results of jobs, waiting for the main thread. Each job also posts a call that takes them
// in; a paint that waited for other work takes them in at once.
struct TileRenderer::Finished
{
    struct Result
    {
        QList<TileKey> keys;
        quint64 documentGeneration = 0;
        QList<QImage> tiles;
        PdfDisplayList list; // dropped on the main thread
    };
    std::mutex mutex;
    QList<Result> results;

    void add(Result result)
    {
        const std::lock_guard lock(mutex);
        results.append(std::move(result));
    }
    QList<Result> take()
    {
        const std::lock_guard lock(mutex);
        return std::exchange(results, {});
    }
};

// A run of neighbouring tiles of one row, rendered in one pass over the display list and
// then cut into tiles: every pass visits every object of the list (and takes MuPDF's
// shared lock for each path), so fewer, wider passes cost less than one per tile. The
// job's display list is handed back to the main thread with the result, so that the last
// reference to a list is never dropped on a worker.
class TileRenderer::Job : public QRunnable
{
public:
    Job(TileRenderer* owner, QList<TileKey> keys, QRect clip, PdfDisplayList list, quint64 documentGeneration,
        std::shared_ptr<std::atomic<quint64>> scaleGeneration, std::shared_ptr<ContextPool> contexts,
        std::shared_ptr<Finished> finished)
        : m_owner(owner), m_keys(std::move(keys)), m_clip(clip), m_list(std::move(list)),
          m_documentGeneration(documentGeneration), m_scaleGenerationAtStart(scaleGeneration->load()),
          m_scaleGeneration(std::move(scaleGeneration)), m_contexts(std::move(contexts)),
          m_finished(std::move(finished))
    {
    }

    void run() override
    {
        QList<QImage> tiles;
        if (m_scaleGeneration->load() == m_scaleGenerationAtStart) {
            QImage image;
            if (auto context = m_contexts->take()) {
                image = m_list.render(*context, m_keys.first().scale, m_clip);
                m_contexts->give(std::move(context));
            }
            if (!image.isNull()) {
                for (const TileKey& key : std::as_const(m_keys)) {
                    const QRect tile = QRect(key.column * tileSize, key.row * tileSize, tileSize, tileSize)
                                           .intersected(m_clip)
                                           .translated(-m_clip.topLeft());
                    tiles.append(image.copy(tile));
                }
            }
        }
        m_finished->add({m_keys, m_documentGeneration, std::move(tiles), std::move(m_list)});
        TileRenderer* owner = m_owner;
        QMetaObject::invokeMethod(owner, [owner] { owner->deliverFinished(); }, Qt::QueuedConnection);
    }

private:
    TileRenderer* m_owner;
    QList<TileKey> m_keys;
    QRect m_clip;
    PdfDisplayList m_list;
    quint64 m_documentGeneration;
    quint64 m_scaleGenerationAtStart;
    std::shared_ptr<std::atomic<quint64>> m_scaleGeneration;
    std::shared_ptr<ContextPool> m_contexts;
    std::shared_ptr<Finished> m_finished;
};

TileRenderer::TileRenderer(QObject* parent)
    : QObject(parent), m_scaleGeneration(std::make_shared<std::atomic<quint64>>(0)),
      m_contexts(std::make_shared<ContextPool>()), m_finished(std::make_shared<Finished>())
{
    m_cache.setMaxCost(cacheBudgetKb);
    // Two workers: MuPDF takes one process-wide lock for every path of a display list it
    // runs, so more threads rendering the same list wait for each other more than they gain.
    const int threads = std::clamp(QThread::idealThreadCount(), 1, 2);
    m_pool.setMaxThreadCount(threads);
    m_pool.setExpiryTimeout(-1);
    for (int i = 0; i < threads; ++i)
        m_contexts->free.push_back(PdfContext::main().clone());
}

TileRenderer::~TileRenderer()
{
    // Queued jobs are deleted here, on the main thread; running ones finish, and their
    // results are dropped here too, with this object's pending deliveries.
    m_scaleGeneration->fetch_add(1);
    m_pool.clear();
    m_pool.waitForDone();
    m_finished->take();
}

void TileRenderer::setDocument(const PdfDocument& document)
{
    m_document = document;
    ++m_documentGeneration;
    m_scaleGeneration->fetch_add(1);
    m_pool.clear(); // not-yet-started jobs of the old document; their deliveries never come
    m_pending.clear();
    m_lists.clear();
    m_cache.clear();
    m_lastScale = 0;
}

PdfDisplayList TileRenderer::displayList(int pageIndex)
{
    auto it = m_lists.find(pageIndex);
    if (it == m_lists.end()) {
        ListEntry entry;
        try {
            entry.list = m_document.page(pageIndex).displayList();
        } catch (const PdfError&) {
            // A page that cannot be read shows as a blank sheet; the entry keeps us from retrying.
        }
        if (m_lists.size() >= keptDisplayLists) {
            auto oldest = std::min_element(m_lists.begin(), m_lists.end(), [](const ListEntry& a, const ListEntry& b) {
                return a.lastUse < b.lastUse;
            });
            m_lists.erase(oldest);
        }
        it = m_lists.insert(pageIndex, entry);
    }
    it->lastUse = ++m_useClock;
    return it->list;
}

void TileRenderer::request(const QList<TileKey>& keys, const PdfDisplayList& list)
{
    const QSizeF size = list.size();
    const double scale = keys.first().scale;
    const QRect page(0, 0, pixelExtent(size.width(), scale), pixelExtent(size.height(), scale));
    QRect clip;
    for (const TileKey& key : keys)
        clip |= QRect(key.column * tileSize, key.row * tileSize, tileSize, tileSize);
    clip &= page;
    if (clip.isEmpty())
        return;
    for (const TileKey& key : keys)
        m_pending.insert(key);
    m_pool.start(new Job(this, keys, clip, list, m_documentGeneration, m_scaleGeneration, m_contexts, m_finished));
}

bool TileRenderer::takeFinished()
{
    bool took = false;
    for (const Finished::Result& result : m_finished->take()) {
        if (result.documentGeneration != m_documentGeneration)
            continue; // tiles of a document no longer shown
        for (qsizetype i = 0; i < result.keys.size(); ++i) {
            m_pending.remove(result.keys[i]);
            const QImage& tile = i < result.tiles.size() ? result.tiles[i] : QImage();
            if (!tile.isNull())
                m_cache.insert(result.keys[i], new QImage(tile), std::max<qsizetype>(1, tile.sizeInBytes() / 1024));
        }
        took = true;
    }
    return took;
}

void TileRenderer::deliverFinished()
{
    // Nothing comes when a paint has taken the results in already.
    if (takeFinished())
        emit tilesArrived();
}

void TileRenderer::paintPage(QPainter& painter, int pageIndex, const QPointF& origin, double scale, qreal dpr,
                             const QRectF& clip)
{
    if (m_document.isNull() || !(scale > 0) || !(dpr > 0))
        return;
    const PdfDisplayList list = displayList(pageIndex);
    if (list.isNull())
        return;
    const double deviceScale = scale * dpr;
    if (deviceScale != m_lastScale) {
        m_lastScale = deviceScale;
        m_scaleGeneration->fetch_add(1);
    }

    const QSizeF size = list.size();
    const QRect pageRect(0, 0, pixelExtent(size.width(), deviceScale), pixelExtent(size.height(), deviceScale));
    // The visible part in device pixels of the page image.
    const QRectF wanted = QRectF((clip.topLeft() - origin) * dpr, clip.size() * dpr).intersected(QRectF(pageRect));
    if (wanted.isEmpty())
        return;
    const int c0 = int(std::floor(wanted.left() / tileSize));
    const int c1 = int(std::ceil(wanted.right() / tileSize)) - 1;
    const int r0 = int(std::floor(wanted.top() / tileSize));
    const int r1 = int(std::ceil(wanted.bottom() / tileSize)) - 1;

    auto viewRect = [&](const QRect& pixels, double pixelScale) {
        const double k = deviceScale / pixelScale / dpr; // pixels of that scale to view points
        return QRectF(origin + QPointF(pixels.topLeft()) * k, QSizeF(pixels.size()) * k);
    };

    struct Ready
    {
        QRectF target;
        const QImage* image;
    };
    QList<Ready> ready;
    QList<TileKey> missing;
    QList<QRectF> missingRects;
    for (int r = r0; r <= r1; ++r) {
        for (int c = c0; c <= c1; ++c) {
            const TileKey key{pageIndex, deviceScale, c, r};
            if (const QImage* image = m_cache.object(key)) {
                ready.append({viewRect(QRect(QPoint(c * tileSize, r * tileSize), image->size()), deviceScale), image});
            } else {
                missing.append(key);
                missingRects.append(viewRect(QRect(c * tileSize, r * tileSize, tileSize, tileSize), deviceScale));
            }
        }
    }

    if (!missing.isEmpty()) {
        // Stand-ins: tiles of this page at other scales, the scale nearest to ours drawn last.
        struct StandIn
        {
            double distance;
            QRectF target;
            TileKey key;
        };
        QList<StandIn> standIns;
        const QList<TileKey> keys = m_cache.keys();
        for (const TileKey& key : keys) {
            if (key.page != pageIndex || key.scale == deviceScale)
                continue;
            const QRect pixels(key.column * tileSize, key.row * tileSize, tileSize, tileSize);
            const QRectF target = viewRect(pixels, key.scale);
            if (!target.intersects(clip))
                continue;
            const bool useful = std::any_of(missingRects.begin(), missingRects.end(),
                                            [&](const QRectF& m) { return m.intersects(target); });
            if (useful)
                standIns.append({std::abs(std::log(key.scale / deviceScale)), target, key});
        }
        std::sort(standIns.begin(), standIns.end(),
                  [](const StandIn& a, const StandIn& b) { return a.distance > b.distance; });
        if (!standIns.isEmpty()) {
            painter.save();
            painter.setClipRect(clip, Qt::IntersectClip);
            painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
            for (const StandIn& s : standIns) {
                if (const QImage* image = m_cache.object(s.key)) {
                    const double k = s.target.width() / tileSize;
                    painter.drawImage(QRectF(s.target.topLeft(), QSizeF(image->size()) * k), *image);
                }
            }
            painter.restore();
        }

        // Request the missing tiles in runs along their rows, the runs nearest the middle of
        // the visible part first.
        QList<QList<TileKey>> runs;
        for (const TileKey& key : std::as_const(missing)) {
            if (m_pending.contains(key))
                continue;
            if (!runs.isEmpty()) {
                const TileKey& last = runs.last().last();
                if (last.row == key.row && last.column + 1 == key.column && runs.last().size() < maxRunTiles) {
                    runs.last().append(key);
                    continue;
                }
            }
            runs.append({key});
        }
        const QPointF middle = wanted.center();
        auto distance = [&](const QList<TileKey>& run) {
            const QPointF centre((run.first().column + run.last().column + 1) * 0.5 * tileSize,
                                 (run.first().row + 0.5) * tileSize);
            const QPointF d = centre - middle;
            return d.x() * d.x() + d.y() * d.y();
        };
        std::sort(runs.begin(), runs.end(),
                  [&](const QList<TileKey>& a, const QList<TileKey>& b) { return distance(a) < distance(b); });
        for (const QList<TileKey>& run : std::as_const(runs))
            request(run, list);
    }

    for (const Ready& tile : ready)
        painter.drawImage(tile.target, *tile.image);
}
