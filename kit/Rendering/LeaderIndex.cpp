/*
 * Indexes a callout with many leaders for culled drawing. Each leader is stored with its direction
 * and length. Each run of chunkLeaders consecutive leaders gets a convex hull and the hull's
 * bounding box. chunksNear maps the grown device rectangle back into markup space and drops a
 * chunk only when a separating edge proves it apart. of() shares indexes through a cache of recent
 * ones, matched by the identity of the points' data, and builds one only when none matches.
 */
#include "LeaderIndex.h"

#include "RecentIndices.h"

#include "MarkupModel/Markup.h"

#include <array>
#include <cmath>

namespace {

bool finiteLeaderPoint(const QPointF& p)
{
    return std::isfinite(p.x()) && std::isfinite(p.y());
}

// Equal coordinates (QPointF's == allows a relative hair).
bool sameLeaderPoint(const QPointF& a, const QPointF& b)
{
    return a.x() == b.x() && a.y() == b.y();
}

double crossOf(const QPointF& u, const QPointF& v)
{
    return u.x() * v.y() - u.y() * v.x();
}

// The indexes of callouts recently drawn: at most 32, and four million leaders together.
RecentIndices<LeaderIndex>& recentLeaderIndices()
{
    static RecentIndices<LeaderIndex> recent(32, 4'000'000);
    return recent;
}

} // namespace

LeaderIndex::LeaderIndex(const Markup& markup) : m_stored(markup.points), m_boxIndex(markup.textBoxIndex())
{
    // The leader count as of() reckons it; the max keeps a negative count from reaching reserve.
    m_leaders.reserve(std::max<qsizetype>(0, (markup.points.size() - m_boxIndex - 2) / 2));
    markup.forEachLeader([&](const PagePoint& tail, const PagePoint& elbow, const PagePoint& head) {
        Leader leader = leaderOf(tail.qPointF(), elbow.qPointF(), head.qPointF());
        // sameTail is only compared within a chunk: a chunk's first leader keeps it false, so a
        // chunk drawn alone never leans on a leader of another chunk.
        if (m_leaders.size() % chunkLeaders != 0) {
            const Leader& last = m_leaders.last();
            leader.sameTail = sameLeaderPoint(last.tail, leader.tail) && sameLeaderPoint(last.elbow, leader.elbow);
        }
        m_leaders.append(leader);
        return true;
    });
    for (qsizetype from = 0; from < m_leaders.size(); from += chunkLeaders) {
        const qsizetype to = std::min(from + chunkLeaders, m_leaders.size());
        QList<QPointF> points;
        points.reserve(3 * (to - from));
        bool finite = true;
        // The walk stops at the first point beyond doubles; that chunk gets no hull, and
        // chunksNear always keeps it.
        for (qsizetype i = from; i < to && finite; ++i) {
            for (const QPointF& p : {m_leaders[i].tail, m_leaders[i].elbow, m_leaders[i].head}) {
                finite = finite && finiteLeaderPoint(p);
                points.append(p);
            }
        }
        Chunk chunk;
        if (finite) {
            chunk.hull = convexHull(points);
            // The hull holds the extreme points, so bounds taken over it equal bounds over all the
            // chunk's points.
            chunk.left = chunk.right = chunk.hull.first().x();
            chunk.top = chunk.bottom = chunk.hull.first().y();
            for (const QPointF& p : chunk.hull) {
                chunk.left = std::min(chunk.left, p.x());
                chunk.right = std::max(chunk.right, p.x());
                chunk.top = std::min(chunk.top, p.y());
                chunk.bottom = std::max(chunk.bottom, p.y());
            }
        }
        m_chunks.append(chunk);
    }
}

LeaderIndex::Leader LeaderIndex::leaderOf(QPointF tail, QPointF elbow, QPointF head)
{
    Leader leader{tail, elbow, head, {}, 0, false};
    // A head on its elbow leaves the direction zero and the length 0.
    if (elbow == head)
        return leader;
    // The plain root, at a fraction of std::hypot's cost, unless the square overflows.
    const QPointF d = head - elbow;
    // For d = (3, 4) the root is 5 and the direction (0.6, 0.8); when the squares overflow, hypot
    // still gives a finite length, and length > 0 also turns away NaN.
    const double root = std::sqrt(d.x() * d.x() + d.y() * d.y());
    const double length = std::isfinite(root) ? root : std::hypot(d.x(), d.y());
    if (length > 0) {
        leader.length = length;
        leader.direction = d / length;
    }
    return leader;
}

// Andrew's monotone chain.
QList<QPointF> LeaderIndex::convexHull(QList<QPointF> points)
{
    std::sort(points.begin(), points.end(),
              [](const QPointF& a, const QPointF& b) { return a.x() < b.x() || (a.x() == b.x() && a.y() < b.y()); });
    // Sorting makes equal points adjacent; removing them keeps zero-length edges out of the hull.
    points.erase(std::unique(points.begin(), points.end()), points.end());
    if (points.size() < 3)
        return points;
    // Room for every point pushed twice, once per chain.
    QList<QPointF> hull(2 * points.size());
    qsizetype k = 0;
    // Pops while the last turn is not left (cross ≤ 0), so points on an edge are dropped; floor
    // stops the popping from eating into a chain already settled.
    const auto keep = [&](const QPointF& p, qsizetype floor) {
        while (k >= floor && crossOf(hull[k - 1] - hull[k - 2], p - hull[k - 2]) <= 0)
            --k;
        hull[k++] = p;
    };
    for (const QPointF& p : points)
        keep(p, 2);
    // The upper chain may pop only its own points, never the lower chain's last point, where it
    // starts.
    const qsizetype lower = k + 1;
    for (qsizetype i = points.size() - 2; i >= 0; --i)
        keep(points[i], lower);
    // The last point pushed repeats the first. For (0,0), (1,0), (1,1), (0,1), k ends at 5 with
    // (0,0) again, leaving four points counter-clockwise.
    hull.resize(k - 1);
    return hull;
}

bool LeaderIndex::holds(const QList<PagePoint>& points, qsizetype boxIndex) const
{
    // Compares data pointers: an equal list with its own buffer, or one detached by a write, does
    // not match.
    return points.constData() == m_stored.constData() && points.size() == m_stored.size() && boxIndex == m_boxIndex;
}

QList<qsizetype> LeaderIndex::chunksNear(const QTransform& toDevice, const QRectF& deviceRect) const
{
    QList<qsizetype> near;
    near.reserve(m_chunks.size());
    // The area as a parallelogram of the markup's space, its corners in turn round it.
    const QRectF grown = deviceRect.adjusted(-1, -1, 1, 1);
    const QTransform back = toDevice.inverted();
    const std::array<QPointF, 4> corners{back.map(grown.topLeft()), back.map(grown.topRight()),
                                         back.map(grown.bottomRight()), back.map(grown.bottomLeft())};
    // A singular transform or a corner beyond doubles disables culling, and every chunk is kept.
    bool finite = toDevice.isInvertible();
    double left = corners[0].x(), right = left, top = corners[0].y(), bottom = top;
    for (const QPointF& c : corners) {
        finite = finite && finiteLeaderPoint(c);
        left = std::min(left, c.x());
        right = std::max(right, c.x());
        top = std::min(top, c.y());
        bottom = std::max(bottom, c.y());
    }
    const auto separated = [&](const Chunk& chunk) {
        // The bounding boxes settle most distant chunks before any edge test.
        if (chunk.right < left || chunk.left > right || chunk.bottom < top || chunk.top > bottom)
            return true;
        const QList<QPointF>& hull = chunk.hull;
        // An edge of the area with the whole hull beyond it.
        for (std::size_t i = 0; i < 4; ++i) {
            const QPointF& a = corners[i];
            const QPointF edge = corners[(i + 1) % 4] - a;
            // inside takes its sign from the area's opposite corner; a hull point of the other
            // sign lies beyond the edge, and a point on the edge keeps the chunk.
            const double inside = crossOf(edge, corners[(i + 2) % 4] - a);
            if (std::all_of(hull.cbegin(), hull.cend(),
                            [&](const QPointF& p) { return crossOf(edge, p - a) * inside < 0; }))
                return true;
        }
        // An edge of the hull with the whole area beyond it (either side of a hull on a line).
        const qsizetype n = hull.size();
        if (n < 2)
            return false;
        // A two-point hull has one edge and is separated by the area on either side; a longer,
        // counter-clockwise hull only by every corner lying right of one edge.
        for (qsizetype i = 0; i < (n == 2 ? 1 : n); ++i) {
            const QPointF& a = hull[i];
            const QPointF edge = hull[(i + 1) % n] - a;
            bool right = true, left = n == 2;
            for (const QPointF& c : corners) {
                const double side = crossOf(edge, c - a);
                right = right && side < 0;
                left = left && side > 0;
            }
            if (right || left)
                return true;
        }
        return false;
    };
    for (qsizetype c = 0; c < m_chunks.size(); ++c) {
        // Chunks are kept in index order, so forEachNear visits leaders in their stored order.
        if (!finite || m_chunks[c].hull.isEmpty() || !separated(m_chunks[c]))
            near.append(c);
    }
    return near;
}

std::shared_ptr<const LeaderIndex> LeaderIndex::of(const Markup& markup)
{
    // Small callouts return before the cache is touched and get no index.
    if (!markup.carriesLeaders() || (markup.points.size() - markup.textBoxIndex() - 2) / 2 < minimumLeaders)
        return nullptr;
    const qsizetype boxIndex = markup.textBoxIndex();
    // The first closure matches a kept index by holds(); the second builds one from this markup.
    return recentLeaderIndices().find([&](const LeaderIndex& kept) { return kept.holds(markup.points, boxIndex); },
                                      [&] { return std::make_shared<const LeaderIndex>(markup); });
}
