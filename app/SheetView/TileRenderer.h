#pragma once

#include "Pdf/PdfDisplayList.h"
#include "Pdf/PdfDocument.h"

#include <QCache>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QSet>
#include <QThreadPool>

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

class PdfContext;
class QPainter;

// Renders the page content of one document in square tiles on worker threads, for the
// drawing view. Display lists are made on the main thread (the open document is not
// thread-safe); each worker renders from a display list with a cloned MuPDF context of
// its own, a run of neighbouring tiles of one row in one pass. Finished tiles come back on
// the main thread and are kept in a cache bounded by memory; while tiles of the scale in
// use are missing, tiles of other scales stand in, stretched, so that zooming never shows
// an empty sheet once something was drawn.
class TileRenderer : public QObject
{
    Q_OBJECT

public:
    // Edge of a tile in device pixels.
    static constexpr int tileSize = 512;

    explicit TileRenderer(QObject* parent = nullptr);
    ~TileRenderer() override;

    // Shows another document: forgets every tile and display list.
    void setDocument(const PdfDocument& document);

    // Paints the part of a page that lies in clip (view coordinates). origin is the view
    // position of the page's rendered top-left corner (aligned to a device pixel), scale
    // the view points per page point and dpr the device pixels per view point. Tiles that
    // are missing are requested.
    void paintPage(QPainter& painter, int pageIndex, const QPointF& origin, double scale, qreal dpr,
                   const QRectF& clip);

    // Takes in the tiles finished since the last delivery, at once rather than when their
    // delivery comes round; true when any came. For a paint that waited for other work.
    bool takeFinished();

    // Tiles requested and not yet delivered.
    int pendingCount() const { return int(m_pending.size()); }
    // Tiles held in the cache.
    int cachedCount() const { return m_cache.count(); }

    struct TileKey
    {
        int page = 0;
        double scale = 0; // device pixels per page point
        int column = 0;
        int row = 0;
        bool operator==(const TileKey&) const = default;
    };

signals:
    // One or more requested tiles were delivered (or dropped): the view repaints.
    void tilesArrived();

private:
    struct ContextPool;
    struct Finished;
    class Job;

    PdfDisplayList displayList(int pageIndex);
    void request(const QList<TileKey>& keys, const PdfDisplayList& list);
    void deliverFinished();

    PdfDocument m_document;
    quint64 m_documentGeneration = 0;
    // Raised whenever the scale in use changes: queued tiles of an older scale are skipped.
    std::shared_ptr<std::atomic<quint64>> m_scaleGeneration;
    double m_lastScale = 0;

    struct ListEntry
    {
        PdfDisplayList list;
        quint64 lastUse = 0;
    };
    QHash<int, ListEntry> m_lists;
    quint64 m_useClock = 0;

    QCache<TileKey, QImage> m_cache;
    QSet<TileKey> m_pending;

    std::shared_ptr<ContextPool> m_contexts;
    std::shared_ptr<Finished> m_finished;
    QThreadPool m_pool;
};

size_t qHash(const TileRenderer::TileKey& key, size_t seed = 0);
