#include "LineIndex.h"

#include "PointReduction.h"
#include "RecentIndices.h"

#include <algorithm>
#include <cmath>

namespace {

bool finitePoint(const QPointF& p)
{
    return std::isfinite(p.x()) && std::isfinite(p.y());
}

// The same number, bit for bit in effect: equal with the same sign, or both NaN.
bool sameNumber(double a, double b)
{
    return a == b ? std::signbit(a) == std::signbit(b) : std::isnan(a) && std::isnan(b);
}

bool samePoint(const QPointF& a, const QPointF& b)
{
    return sameNumber(a.x(), b.x()) && sameNumber(a.y(), b.y());
}

// The boxes of a level's chunks, from its points.
void chunkLevel(LineIndex::Level& level)
{
    const QList<QPointF>& points = level.points;
    const qsizetype n = points.size();
    const qsizetype segments = level.segments();
    constexpr qsizetype k = LineIndex::chunkSegments;
    level.boxes.clear();
    if (segments <= 0)
        return;
    level.boxes.reserve((segments + k - 1) / k);
    for (qsizetype from = 0; from < segments; from += k) {
        const qsizetype to = std::min(from + k, segments);
        LineIndex::Box box;
        bool any = false;
        for (qsizetype i = from; i <= to; ++i) {
            const QPointF& p = points[i == n ? 0 : i];
            if (!finitePoint(p))
                continue;
            if (!any) {
                box = {p.x(), p.y(), p.x(), p.y()};
                any = true;
                continue;
            }
            box.left = std::min(box.left, p.x());
            box.right = std::max(box.right, p.x());
            box.top = std::min(box.top, p.y());
            box.bottom = std::max(box.bottom, p.y());
        }
        level.boxes.append(box); // without a finite point the box is empty and meets nothing
    }
}

// The indexes of lines recently drawn: at most 32, and four million points together. An
// index of a million points with its coarser levels takes about 20 MB: four such lines are
// kept, so that a few huge markups in view are not indexed again at each paint while the
// process stays small.
RecentIndices<LineIndex>& recentLineIndices()
{
    static RecentIndices<LineIndex> recent(32, 4'000'000);
    return recent;
}

} // namespace

QList<std::pair<qsizetype, qsizetype>> LineIndex::Level::segmentsNear(const QRectF& rect) const
{
    QList<std::pair<qsizetype, qsizetype>> ranges;
    const qsizetype total = segments();
    if (total <= 0)
        return ranges;
    if (!std::isfinite(rect.left()) || !std::isfinite(rect.right()) || !std::isfinite(rect.top()) ||
        !std::isfinite(rect.bottom())) {
        ranges.append({0, total});
        return ranges;
    }
    for (qsizetype c = 0; c < boxes.size(); ++c) {
        if (!boxes[c].meets(rect))
            continue;
        const qsizetype from = c * chunkSegments;
        const qsizetype to = std::min(from + chunkSegments, total);
        if (!ranges.isEmpty() && ranges.last().second == from)
            ranges.last().second = to;
        else
            ranges.append({from, to});
    }
    return ranges;
}

LineIndex::LineIndex(const QList<PagePoint>& stored, bool closed, QPointF first, QPointF last)
    : m_stored(stored), m_first(first), m_last(last), m_whole(std::make_unique<Level>())
{
    Level& whole = *m_whole;
    whole.closed = closed;
    whole.points.reserve(stored.size());
    for (const PagePoint& p : stored)
        whole.points.append(p.qPointF());
    if (!whole.points.isEmpty()) {
        whole.points.first() = first;
        whole.points.last() = last;
    }
    chunkLevel(whole);
    m_bounds = boundsOf(stored);
    m_finite = std::all_of(whole.points.cbegin(), whole.points.cend(), finitePoint);
}

QRectF LineIndex::boundsOf(const QList<PagePoint>& points)
{
    if (points.isEmpty())
        return QRectF();
    double minX = points.first().x, maxX = minX, minY = points.first().y, maxY = minY;
    for (const PagePoint& p : points) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    return QRectF(QPointF(minX, minY), QPointF(maxX, maxY));
}

bool LineIndex::holds(const QList<PagePoint>& points, bool closed, QPointF first, QPointF last) const
{
    return points.constData() == m_stored.constData() && points.size() == m_stored.size() &&
           closed == m_whole->closed && samePoint(first, m_first) && samePoint(last, m_last);
}

const LineIndex::Level& LineIndex::level(double stretch, double budget) const
{
    if (!m_finite || !(stretch > 0) || !(budget > 0) || !std::isfinite(stretch / budget))
        return *m_whole;
    // A level of tolerance 2^−k strays k·stretch device units: at most half the budget.
    const double wanted = std::ceil(std::log2(2 * stretch / budget));
    if (!(wanted <= finest))
        return *m_whole;
    const int k = int(std::max<double>(wanted, coarsest));
    const std::size_t slot = std::size_t(k - coarsest);
    std::lock_guard lock(m_levelsMutex);
    if (m_unhelpful[slot])
        return *m_whole;
    if (!m_levels[slot]) {
        auto level = std::make_shared<Level>();
        level->closed = m_whole->closed;
        level->tolerance = std::ldexp(1.0, -k);
        level->points = PointReduction::reduced(m_whole->points, level->tolerance);
        // A level that keeps most points saves little and costs their memory again.
        if (level->points.size() * 2 > m_whole->points.size() || level->points.size() < 2) {
            m_unhelpful[slot] = true;
            return *m_whole;
        }
        chunkLevel(*level);
        m_levels[slot] = std::move(level);
    }
    return *m_levels[slot];
}

std::shared_ptr<const LineIndex> LineIndex::of(const QList<PagePoint>& points, bool closed)
{
    if (points.isEmpty())
        return nullptr;
    return of(points, closed, points.first().qPointF(), points.last().qPointF());
}

std::shared_ptr<const LineIndex> LineIndex::of(const QList<PagePoint>& points, bool closed, QPointF first, QPointF last)
{
    if (points.size() < minimumPoints)
        return nullptr;
    return recentLineIndices().find([&](const LineIndex& kept) { return kept.holds(points, closed, first, last); },
                                    [&] { return std::make_shared<const LineIndex>(points, closed, first, last); });
}
