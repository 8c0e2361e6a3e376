#pragma once

#include "MarkupModel/Markup.h"
#include "Pdf/PdfDocument.h"

#include <QCache>
#include <QHash>
#include <QImage>
#include <QList>
#include <QRectF>
#include <QRegion>
#include <QSet>
#include <QTimer>
#include <QTransform>
#include <QUuid>

#include <functional>
#include <memory>

class QPainter;

// The committed markups of a pane's sheets, drawn into square tiles at the view's scale
// and kept between repaints, as the sheet's own tiles are: a pan, a zoom back to a scale
// seen before or a pointer move over a busy sheet blits bitmaps instead of drawing every
// markup again. A tile is made when it is first shown, from the markups whose bounds reach
// it. A change repaints only its region (grown as the sheet view's redraw is) in the
// tiles that hold it, at every scale kept; another page's tiles stay. While the zoom
// changes, tiles of other scales stand in, stretched, and the tiles of the new scale are
// made once it rests. Used from the main thread. New tiles are drawn on the worker pool:
// startTiles() sets them going ahead of the paint (the sheet view calls it before its own
// work, so both run at once), and a paint waits for the tiles it shows.
class CanvasMarkupLayer
{
public:
    // Edge of a tile in device pixels.
    static constexpr int tileSize = 512;
    // How long a zoom rests before the tiles of its scale are made, in milliseconds.
    static constexpr int zoomRestMs = 200;
    // How long a paint waits for tiles under way, in milliseconds. Tiles not done by then
    // are late: the sheet and the other tiles show without them, no paint waits for them
    // again, and the owner repaints once they are done.
    static constexpr int waitLimitMs = 2000;

    // Where a page shows: its page space to overlay coordinates, the overlay position of
    // its top-left corner (on a whole device pixel), its scale in view points per page
    // point and the device pixels per view point.
    struct PageView
    {
        QTransform pageToOverlay;
        QPointF origin;
        double scale = 1;
        qreal dpr = 1;
        QSizeF sizeInView;
    };
    // A markup as its carrier stores it, shared: never changed, so that the workers can
    // draw it while the carrier moves on to a new one.
    using SharedMarkup = std::shared_ptr<const Markup>;
    // The markups of a page the layer shows, in drawing order, and the renderBounds of each,
    // as measured when it was stored: measuring text takes Qt's process-wide font lock and
    // about a microsecond a markup, before any tile can start. Shared rather than copied: a
    // copy of a busy sheet's markups took half a millisecond before the sheet could start.
    struct Content
    {
        QList<SharedMarkup> markups;
        QList<QRectF> bounds;
    };
    using PageContent = std::function<Content()>;
    // Draws one markup in page space (the painter's transform maps it to the tile). It is
    // called on worker threads, several at once, so it must touch no shared state.
    using MarkupDrawer = std::function<void(QPainter&, const Markup&)>;
    // Gives the drawer for the page's markups (as the layer holds them) drawn at one scale
    // within deviceArea: pixels of the page at that scale, pageToDevice mapping the page
    // there. Called on the main thread just before drawing, so that whatever the drawer
    // needs of the document is prepared from it there.
    using DrawerMaker = std::function<MarkupDrawer(const QList<SharedMarkup>& markups,
                                                   const QTransform& pageToDevice, const QRect& deviceArea)>;

    CanvasMarkupLayer();
    ~CanvasMarkupLayer();

    // Has every thread of the pool that draws the tiles load the markup text's fonts, and
    // keeps those threads for the life of the program. Called as the program starts, while
    // the window is built and the drawing read: each thread loads its fonts one at a time
    // under Qt's process-wide font lock, which the first busy sheet would otherwise wait
    // for. Returns at once.
    static void prepareWorkers();
    // The device pixels a rectangle reaches, with two pixels of margin for antialiasing, held
    // inside the int range however far the rectangle reaches.
    static QRect pixelReach(const QRectF& rect);

    // Called when a stretched stand-in should be replaced by a sharp tile, or a late tile is
    // done: the owner repaints.
    std::function<void()> onRefreshWanted;

    // The markups of a page as the layer holds them, read again through content when a
    // change or a change of what is left out made them stale.
    const QList<SharedMarkup>& markups(int pageIndex, const PageContent& content);
    // Starts making, on the worker pool, the tiles the page's part within exposed (overlay
    // coordinates) lacks; returns at once.
    void startTiles(int pageIndex, const PageView& view, const QRegion& exposed, const PageContent& content,
                    const DrawerMaker& makeDrawer);
    // Waits for the page's tiles under way within exposed (overlay coordinates), as the paint
    // that shows them would; true when there were any.
    bool finishTiles(int pageIndex, const PageView& view, const QRegion& exposed, const PageContent& content);
    // Paints the page's markups within exposed (overlay coordinates) from its tiles, making
    // or repainting the tiles that need it, and waiting for those under way.
    void paintPage(QPainter& painter, int pageIndex, const PageView& view, const QRegion& exposed,
                   const PageContent& content, const DrawerMaker& makeDrawer);

    // A region of a page changed (page space): its markups are read again, and the part of
    // every kept tile it covers is repainted before the tile shows again.
    void invalidate(int pageIndex, const QRectF& pageRect);
    // Forgets the tiles and markups of every page.
    void clear();
    // Shows another document: everything kept is forgotten. True when it was another.
    bool followDocument(const PdfDocument& document);

    // For tests and benchmarks.
    int cachedTileCount(int pageIndex) const;
    int tilesMade(int pageIndex) const { return m_tilesMade.value(pageIndex); }
    int tilesRepainted(int pageIndex) const { return m_tilesRepainted.value(pageIndex); }
    bool refreshScheduled() const { return m_refreshTimer.isActive(); }
    // Tiles under way that a paint gave up waiting for.
    int lateTileCount() const;

    struct TileKey
    {
        int page = 0;
        double scale = 0; // device pixels per page point
        int column = 0;
        int row = 0;
        bool operator==(const TileKey&) const = default;
    };

private:
    struct PageState
    {
        QList<SharedMarkup> markups;
        QList<QRectF> bounds;
        bool stale = true;
        // Page space to device pixels of the page at one device pixel per view point and
        // scale 1 (rotation and crop); a change of it means the page turned or was cut.
        QTransform unit;
        bool hasUnit = false;
        qreal dpr = 1;
    };
    struct Tile
    {
        QImage image;  // null while the tile holds nothing
        QRegion dirty; // tile pixels to repaint before it shows
    };

    PageState& state(int pageIndex, const PageContent& content);
    // Page space to the device pixels of a page at one device scale (origin at the page's
    // top-left corner).
    QTransform deviceTransform(const PageState& page, double deviceScale) const;
    // Tiles being made on the worker pool (CanvasMarkupLayer.cpp).
    struct Batch;
    struct PendingTile
    {
        std::shared_ptr<Batch> batch;
        qsizetype index = 0; // the tile's place in its batch
        QRegion dirty;       // changes that came while it was made
    };
    // Where a page's paint or start stands: the tiles its exposed part covers.
    struct Coverage
    {
        double deviceScale = 0;
        bool zooming = false;
        QRectF pageInOverlay;
        QRect pageDevice; // the whole page in device pixels
        QRegion wanted;   // device pixels of the page
        int c0 = 0, c1 = -1, r0 = 0, r1 = -1;
    };
    // The tiles of the page at the coverage's scale that hold wanted pixels, row by row.
    static QList<TileKey> wantedTiles(int pageIndex, const Coverage& coverage);
    // Follows the scale and the page's geometry and works out what the exposed part needs.
    // False when nothing of the page shows.
    bool cover(Coverage& coverage, int pageIndex, const PageView& view, const QRegion& exposed,
               const PageContent& content);
    // Overlay rectangle of a tile's pixels at a scale.
    static QRectF overlayRect(const PageView& view, double deviceScale, const QRect& device, double pixelScale);
    // Clean tiles of other scales that together cover the tile, the farthest scale first;
    // empty when they leave part of it uncovered.
    struct StandIn
    {
        double distance;
        QRectF target;
        QImage image;
    };
    QList<StandIn> standIns(const TileKey& key, const PageView& view, const Coverage& coverage);
    // Starts the tiles of the coverage that are neither kept, under way nor stood in for.
    void startMissing(int pageIndex, const PageView& view, const Coverage& coverage, const DrawerMaker& makeDrawer);
    // Starts workers on the batch's bands until total have started.
    static void startWorkers(const std::shared_ptr<Batch>& batch, int total);
    // A worker's turn: draws the batch's next band, then queues the next turn.
    static void drawBands(const std::shared_ptr<Batch>& batch);
    // Moves the tiles of finished batches into the cache; with wait, the tile key's batch
    // is waited for first, until deadline (a steady clock's milliseconds, nowMs) at most,
    // and is late when it is not done by then. A late batch is not waited for again.
    void collectFinished(const TileKey* wait = nullptr, qint64 deadline = 0);
    // Collects late batches that are done, and has the owner repaint for them.
    void collectLate();
    // Page space to the pixels of one tile.
    QTransform tileTransform(const PageState& page, const TileKey& key) const;
    // The markups of the page whose bounds reach target (tile pixels).
    static QList<qsizetype> reaching(const PageState& page, const QTransform& toTile, const QRegion& target);
    static void drawMarkups(QPainter& painter, const QList<SharedMarkup>& markups, const QTransform& transform,
                            const QList<qsizetype>& indices, const MarkupDrawer& draw);
    // Draws the markups reaching area (tile pixels; empty: the whole tile) into the tile.
    // area is a copy: it is often the tile's own dirty region, which this clears.
    void render(Tile& tile, const TileKey& key, const PageState& page, QRegion area, const DrawerMaker& makeDrawer);
    void invalidateTiles(int pageIndex, const QRectF& pageRect);

    PdfDocument m_document;
    QHash<int, PageState> m_pages;
    QCache<TileKey, Tile> m_tiles;
    QHash<TileKey, PendingTile> m_pending;
    QHash<int, int> m_tilesMade;
    QHash<int, int> m_tilesRepainted;
    double m_lastScale = 0;
    // When the scale changed last and the time before; two changes close together are a
    // zoom gesture, during which stand-ins are drawn.
    qint64 m_scaleChangedAt = -1'000'000;
    qint64 m_previousScaleChangeAt = -1'000'000;
    QTimer m_refreshTimer;
    // Polls the late batches until each is done.
    QTimer m_lateTimer;
};

size_t qHash(const CanvasMarkupLayer::TileKey& key, size_t seed = 0);
