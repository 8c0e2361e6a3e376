#pragma once

#include "MarkupModel/PagePoint.h"

#include <QList>
#include <QPointF>
#include <QRectF>

#include <array>
#include <cstddef>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <utility>

// A line of very many points (a pen stroke, a polyline, a polygon's outline, a cloud's
// outline) indexed once for drawing, so that drawing one tile of it costs what reaches the
// tile, not the whole line:
//  - its segments in chunks of consecutive ones, each with the box of its points: drawing
//    visits only the chunks whose box meets the visible area;
//  - the line reduced once for each coarser resolution it is drawn at (a tolerance of a
//    power of two, in the line's own units), chunked alike: a view that shows the whole
//    line walks a line of the points its resolution needs.
// An index is found again by every copy of the stored points (a copy of a markup, the
// tiles' snapshot of it) as long as they are unchanged: it holds the stored points' data
// itself, so that an edit, which copies the data before it writes, finds no index and a new
// one is built. The points are never changed.
class LineIndex
{
public:
    // Lines of fewer points are walked whole.
    static constexpr qsizetype minimumPoints = 4096;
    // Segments per chunk.
    static constexpr qsizetype chunkSegments = 64;

    // A chunk's box, closed (a chunk of points on one line has an empty box).
    struct Box
    {
        double left = 0, top = 0, right = -1, bottom = -1;
        bool meets(const QRectF& rect) const
        {
            return left <= rect.right() && right >= rect.left() && top <= rect.bottom() && bottom >= rect.top();
        }
    };

    // The line at one resolution: no stored point lies farther than tolerance from it (0:
    // the stored line itself).
    struct Level
    {
        QList<QPointF> points;
        QList<Box> boxes; // chunk c: the points c·chunkSegments … (c + 1)·chunkSegments (mod n)
        double tolerance = 0;
        bool closed = false;
        qsizetype segments() const { return closed ? points.size() : points.size() - 1; }
        // The ranges [from, to) of segments whose chunks' boxes meet rect, neighbours joined;
        // every segment when rect is not finite.
        QList<std::pair<qsizetype, qsizetype>> segmentsNear(const QRectF& rect) const;
        // Whether chunk c's box meets rect.
        bool chunkMeets(qsizetype c, const QRectF& rect) const { return boxes[c].meets(rect); }
    };

    // The index of the line through points (closed: the last joins the first), with its first
    // and last point drawn at first and last (a line that stops short of its endings); built
    // when no copy of these points was indexed so. Lines of fewer than minimumPoints get none.
    static std::shared_ptr<const LineIndex> of(const QList<PagePoint>& points, bool closed, QPointF first,
                                               QPointF last);
    static std::shared_ptr<const LineIndex> of(const QList<PagePoint>& points, bool closed);

    // The stored line, indexed.
    const Level& whole() const { return *m_whole; }
    // The coarsest level that strays from the stored line by at most half of budget device
    // units, a current-space unit being stretch device units; the stored line when no
    // coarser one would help (or a point is not finite).
    const Level& level(double stretch, double budget) const;
    // The bounds of the stored points (the least and the greatest of each coordinate, taken
    // from the first point on).
    const QRectF& bounds() const { return m_bounds; }
    // The least and greatest coordinates of points, as a polygon measures its bounds; empty
    // for no points.
    static QRectF boundsOf(const QList<PagePoint>& points);
    // Whether every point is finite (else no level but the stored line is drawn).
    bool finite() const { return m_finite; }

    // Something worked out from the stored line once and kept with its index while the line
    // is unchanged (a cloud's bounds, where a line's text goes), by a key naming what it is
    // and everything else it depends on. make() is called without the index locked; of two
    // made at once the first kept wins.
    template <typename T, typename Make> std::shared_ptr<const T> kept(std::size_t key, Make&& make) const
    {
        {
            std::lock_guard lock(m_keptMutex);
            if (const auto found = m_kept.find(key); found != m_kept.end())
                return std::static_pointer_cast<const T>(found->second);
        }
        std::shared_ptr<const void> made = std::make_shared<const T>(make());
        std::lock_guard lock(m_keptMutex);
        // A few kinds of things are kept; a key that changes with every draw must not grow them.
        if (m_kept.size() >= maximumKept)
            m_kept.clear();
        return std::static_pointer_cast<const T>(m_kept.emplace(key, std::move(made)).first->second);
    }

    LineIndex(const QList<PagePoint>& stored, bool closed, QPointF first, QPointF last);
    // Whether this is the index of these very points (the same data, not an equal copy).
    bool holds(const QList<PagePoint>& points, bool closed, QPointF first, QPointF last) const;
    qsizetype size() const { return m_stored.size(); }

private:
    static constexpr int coarsest = -24; // levels 2^24 units wide
    static constexpr int finest = 40;

    QList<PagePoint> m_stored; // shares the data with the markup's points: see above
    QPointF m_first, m_last;
    std::unique_ptr<Level> m_whole;
    QRectF m_bounds;
    bool m_finite = true;
    mutable std::mutex m_levelsMutex;
    mutable std::array<std::shared_ptr<const Level>, finest - coarsest + 1> m_levels;
    mutable std::array<bool, finest - coarsest + 1> m_unhelpful{};
    static constexpr std::size_t maximumKept = 16;
    mutable std::mutex m_keptMutex;
    mutable std::unordered_map<std::size_t, std::shared_ptr<const void>> m_kept;
};
