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

class QPainter;

// The committed markups of a pane's sheets, drawn into square tiles at the view's scale
// and kept between repaints, as the sheet's own tiles are: a pan, a zoom back to a scale
// seen before or a pointer move over a busy sheet blits bitmaps instead of drawing every
// markup again. A tile is made when it is first shown, from the markups whose bounds reach
// it. A change repaints only its region (grown as the sheet view's redraw is) in the
// tiles that hold it, at every scale kept; another page's tiles stay. While the zoom
// changes, tiles of other scales stand in, stretched, and the tiles of the new scale are
// made once it rests. Used from the main thread; the tiles a paint first shows are drawn
// on the worker pool while it waits.
class CanvasMarkupLayer
{
public:
    // Edge of a tile in device pixels.
    static constexpr int tileSize = 512;
    // How long a zoom rests before the tiles of its scale are made, in milliseconds.
    static constexpr int zoomRestMs = 200;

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
    // The markups of a page the layer shows, in drawing order.
    using PageContent = std::function<QList<Markup>()>;
    // Draws one markup in page space (the painter's transform maps it to the tile). It is
    // called on worker threads, several at once, so it must touch no shared state.
    using MarkupDrawer = std::function<void(QPainter&, const Markup&)>;

    CanvasMarkupLayer();
    ~CanvasMarkupLayer();

    // Called when a stretched stand-in should be replaced by a sharp tile: the owner repaints.
    std::function<void()> onRefreshWanted;

    // The markups of a page as the layer holds them, read again through content when a
    // change or a change of what is left out made them stale.
    const QList<Markup>& markups(int pageIndex, const PageContent& content);
    // Paints the page's markups within exposed (overlay coordinates) from its tiles, making
    // or repainting the tiles that need it.
    void paintPage(QPainter& painter, int pageIndex, const PageView& view, const QRegion& exposed,
                   const PageContent& content, const MarkupDrawer& draw);

    // A region of a page changed (page space): its markups are read again, and the part of
    // every kept tile it covers is repainted before the tile shows again.
    void invalidate(int pageIndex, const QRectF& pageRect);
    // Forgets the tiles and markups of every page.
    void clear();
    // Shows another document: everything kept is forgotten.
    void followDocument(const PdfDocument& document);

    // For tests and benchmarks.
    int cachedTileCount(int pageIndex) const;
    int tilesMade(int pageIndex) const { return m_tilesMade.value(pageIndex); }
    int tilesRepainted(int pageIndex) const { return m_tilesRepainted.value(pageIndex); }
    bool refreshScheduled() const { return m_refreshTimer.isActive(); }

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
        QList<Markup> markups;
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
    // A tile shown for the first time, and its picture once made (null: no markups).
    struct NewTile
    {
        TileKey key;
        QRect pixels;
        QTransform toTile;
        QImage image;
    };
    // Page space to the pixels of one tile.
    QTransform tileTransform(const PageState& page, const TileKey& key) const;
    // The markups of the page whose bounds reach target (tile pixels).
    static QList<qsizetype> reaching(const PageState& page, const QTransform& toTile, const QRegion& target);
    static void drawMarkups(QPainter& painter, const PageState& page, const QTransform& transform,
                            const QList<qsizetype>& indices, const MarkupDrawer& draw);
    // Makes the pictures of new tiles on the worker pool, waiting for them.
    static void makeTiles(QList<NewTile>& tiles, const PageState& page, const MarkupDrawer& draw);
    // Draws the markups reaching area (tile pixels; empty: the whole tile) into the tile.
    // area is a copy: it is often the tile's own dirty region, which this clears.
    void render(Tile& tile, const TileKey& key, const PageState& page, QRegion area, const MarkupDrawer& draw);
    void invalidateTiles(int pageIndex, const QRectF& pageRect);

    PdfDocument m_document;
    QHash<int, PageState> m_pages;
    QCache<TileKey, Tile> m_tiles;
    QHash<int, int> m_tilesMade;
    QHash<int, int> m_tilesRepainted;
    double m_lastScale = 0;
    // When the scale changed last and the time before; two changes close together are a
    // zoom gesture, during which stand-ins are drawn.
    qint64 m_scaleChangedAt = -1'000'000;
    qint64 m_previousScaleChangeAt = -1'000'000;
    QTimer m_refreshTimer;
};

size_t qHash(const CanvasMarkupLayer::TileKey& key, size_t seed = 0);
