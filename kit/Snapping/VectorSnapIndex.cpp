#include "VectorSnapIndex.h"

#include "Pdf/PdfContentScanner.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

namespace {

bool usable(QPointF p)
{
    return std::isfinite(p.x()) && std::isfinite(p.y()) && std::abs(p.x()) <= VectorSnapIndex::coordinateLimit
        && std::abs(p.y()) <= VectorSnapIndex::coordinateLimit;
}

// The cell column (or row) of a usable coordinate.
std::int64_t cellOf(double v) { return std::int64_t(std::floor(v / VectorSnapIndex::cellSize)); }

struct TenthsHash
{
    std::size_t operator()(const std::pair<std::int64_t, std::int64_t>& k) const
    {
        return std::hash<std::int64_t>()(k.first * 1000003 ^ k.second);
    }
};

} // namespace

void VectorSnapIndex::Grid::build(std::vector<Entry>&& entries)
{
    *this = Grid();
    if (entries.empty())
        return;
    minColumn = maxColumn = entries.front().column;
    minRow = maxRow = entries.front().row;
    for (const Entry& e : entries) {
        minColumn = std::min(minColumn, e.column);
        maxColumn = std::max(maxColumn, e.column);
        minRow = std::min(minRow, e.row);
        maxRow = std::max(maxRow, e.row);
    }
    const double columns = double(maxColumn - minColumn) + 1;
    const double rows = double(maxRow - minRow) + 1;
    m_items.resize(entries.size());

    // A drawing of ordinary extent: a dense table, filled by a counting sort that keeps
    // the items of each cell in their order.
    if (columns * rows <= std::max(262144.0, 4.0 * double(entries.size()))) {
        m_dense = true;
        m_rows = maxRow - minRow + 1;
        const std::size_t cells = std::size_t(columns * rows);
        m_offsets.assign(cells + 1, 0);
        auto id = [&](const Entry& e) { return std::size_t((e.column - minColumn) * m_rows + (e.row - minRow)); };
        for (const Entry& e : entries)
            ++m_offsets[id(e) + 1];
        for (std::size_t i = 1; i <= cells; ++i)
            m_offsets[i] += m_offsets[i - 1];
        for (const Entry& e : entries)
            m_items[m_offsets[id(e)]++] = e.item;
        // Each start moved on to the next cell's start: shift back by one.
        std::copy_backward(m_offsets.begin(), m_offsets.end() - 1, m_offsets.end());
        m_offsets[0] = 0;
        return;
    }

    // Points scattered over a huge extent: a sorted list of the occupied cells.
    std::sort(entries.begin(), entries.end(), [](const Entry& x, const Entry& y) {
        if (x.column != y.column)
            return x.column < y.column;
        if (x.row != y.row)
            return x.row < y.row;
        return x.item < y.item;
    });
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const Entry& e = entries[i];
        if (m_cells.empty() || m_cells.back().column != e.column || m_cells.back().row != e.row)
            m_cells.push_back({e.column, e.row, std::uint32_t(i), std::uint32_t(i)});
        m_items[i] = e.item;
        m_cells.back().end = std::uint32_t(i + 1);
    }
}

template <typename Visit>
void VectorSnapIndex::Grid::visitRange(std::int64_t c0, std::int64_t c1, std::int64_t r0, std::int64_t r1,
                                       Visit&& visit) const
{
    c0 = std::max(c0, minColumn);
    c1 = std::min(c1, maxColumn);
    r0 = std::max(r0, minRow);
    r1 = std::min(r1, maxRow);
    if (c0 > c1 || r0 > r1 || m_items.empty())
        return;
    const std::uint32_t* items = m_items.data();
    if (m_dense) {
        for (std::int64_t c = c0; c <= c1; ++c) {
            for (std::int64_t r = r0; r <= r1; ++r) {
                const std::size_t id = std::size_t((c - minColumn) * m_rows + (r - minRow));
                const std::uint32_t begin = m_offsets[id];
                const std::uint32_t end = m_offsets[id + 1];
                if (begin != end && !visit(c, r, items + begin, items + end))
                    return;
            }
        }
        return;
    }
    auto before = [](const Cell& cell, std::pair<std::int64_t, std::int64_t> key) {
        return cell.column != key.first ? cell.column < key.first : cell.row < key.second;
    };
    auto it = std::lower_bound(m_cells.begin(), m_cells.end(), std::make_pair(c0, r0), before);
    while (it != m_cells.end() && it->column <= c1) {
        if (it->row < r0) {
            it = std::lower_bound(it, m_cells.end(), std::make_pair(it->column, r0), before);
            continue;
        }
        if (it->row > r1) {
            it = std::lower_bound(it, m_cells.end(), std::make_pair(it->column + 1, r0), before);
            continue;
        }
        if (!visit(it->column, it->row, items + it->begin, items + it->end))
            return;
        ++it;
    }
}

template <typename Visit>
void VectorSnapIndex::Grid::visitAll(Visit&& visit) const
{
    visitRange(minColumn, maxColumn, minRow, maxRow, std::forward<Visit>(visit));
}

// Receives the scanner's path construction and keeps the end points and straight segments.
class VectorSnapIndex::Collector final : public PdfContentScanner::Handler
{
public:
    QList<QPointF> points;
    std::vector<Segment> segments;

    void moveTo(QPointF p) override
    {
        record(p);
        m_current = m_start = p;
        m_hasCurrent = m_hasStart = true;
        checkFull();
    }

    void lineTo(QPointF p) override
    {
        record(p);
        if (m_hasCurrent)
            segment(m_current, p);
        m_current = p;
        m_hasCurrent = true;
        checkFull();
    }

    // Curves give their end points only, and no segments: they take no part in crossings.
    void curveTo(QPointF end) override
    {
        record(end);
        m_current = end;
        m_hasCurrent = true;
        checkFull();
    }

    void closePath() override
    {
        if (m_hasCurrent && m_hasStart) {
            segment(m_current, m_start);
            m_current = m_start;
        }
        checkFull();
    }

    void rectangle(const QPointF (&c)[4]) override
    {
        for (const QPointF& corner : c)
            record(corner);
        segment(c[0], c[1]);
        segment(c[1], c[2]);
        segment(c[2], c[3]);
        segment(c[3], c[0]);
        m_current = m_start = c[0];
        m_hasCurrent = m_hasStart = true;
        checkFull();
    }

    // A form starts without a current point, and the drawing around it continues where it was.
    void beginForm() override
    {
        m_saved.push_back({m_current, m_start, m_hasCurrent, m_hasStart});
        m_hasCurrent = m_hasStart = false;
    }

    void endForm() override
    {
        if (m_saved.empty())
            return;
        const Saved& s = m_saved.back();
        m_current = s.current;
        m_start = s.start;
        m_hasCurrent = s.hasCurrent;
        m_hasStart = s.hasStart;
        m_saved.pop_back();
    }

private:
    struct Saved
    {
        QPointF current, start;
        bool hasCurrent, hasStart;
    };

    void record(QPointF p)
    {
        if (points.size() < pointCap && usable(p))
            points.append(p);
    }

    void segment(QPointF a, QPointF b)
    {
        if (int(segments.size()) < segmentCap && usable(a) && usable(b))
            segments.push_back({a, b});
    }

    // Once both caps are reached nothing later can change the index: stop reading.
    void checkFull()
    {
        if (points.size() >= pointCap && int(segments.size()) >= segmentCap)
            stopScan();
    }

    QPointF m_current, m_start;
    bool m_hasCurrent = false, m_hasStart = false;
    std::vector<Saved> m_saved;
};

VectorSnapIndex::VectorSnapIndex() = default;

VectorSnapIndex::VectorSnapIndex(const PdfPage& page)
{
    Collector collector;
    PdfContentScanner::scan(page, collector);
    m_points = std::move(collector.points);
    index(collector.segments);
}

VectorSnapIndex::VectorSnapIndex(const PdfContext& context, const QByteArray& pdf, int pageIndex)
{
    Collector collector;
    PdfContentScanner::scan(context, pdf, pageIndex, collector);
    m_points = std::move(collector.points);
    index(collector.segments);
}

void VectorSnapIndex::index(const std::vector<Segment>& segments)
{
    const std::vector<QPointF> crossings = intersections(segments);
    m_points.reserve(m_points.size() + qsizetype(crossings.size()));
    for (const QPointF& p : crossings)
        m_points.append(p);

    std::vector<Grid::Entry> entries;
    entries.reserve(std::size_t(m_points.size()));
    for (qsizetype i = 0; i < m_points.size(); ++i) {
        const QPointF& p = m_points.at(i);
        entries.push_back({cellOf(p.x()), cellOf(p.y()), std::uint32_t(i)});
    }
    m_grid.build(std::move(entries));
}

std::vector<QPointF> VectorSnapIndex::intersections(const std::vector<Segment>& segments)
{
    std::vector<QPointF> found;
    if (segments.size() < 2)
        return found;

    // Bucket each segment into every cell its bounding box spans, unless that is too many.
    std::vector<Grid::Entry> entries;
    entries.reserve(segments.size() * 2);
    for (std::size_t i = 0; i < segments.size(); ++i) {
        const Segment& s = segments[i];
        const double c0 = std::floor(std::min(s.a.x(), s.b.x()) / cellSize);
        const double c1 = std::floor(std::max(s.a.x(), s.b.x()) / cellSize);
        const double r0 = std::floor(std::min(s.a.y(), s.b.y()) / cellSize);
        const double r1 = std::floor(std::max(s.a.y(), s.b.y()) / cellSize);
        if (!((c1 - c0 + 1) * (r1 - r0 + 1) <= crossingCellSpan))
            continue;
        for (auto c = std::int64_t(c0); c <= std::int64_t(c1); ++c)
            for (auto r = std::int64_t(r0); r <= std::int64_t(r1); ++r)
                entries.push_back({c, r, std::uint32_t(i)});
    }
    Grid buckets;
    buckets.build(std::move(entries));

    std::unordered_set<std::pair<std::int64_t, std::int64_t>, TenthsHash> seen;
    buckets.visitAll([&](std::int64_t column, std::int64_t row, const std::uint32_t* first, const std::uint32_t* last) {
        for (const std::uint32_t* i = first; i != last; ++i) {
            const Segment& s1 = segments[*i];
            const double d1x = s1.b.x() - s1.a.x(), d1y = s1.b.y() - s1.a.y();
            for (const std::uint32_t* j = i + 1; j != last; ++j) {
                if (int(found.size()) >= crossingCap)
                    return false;
                const Segment& s2 = segments[*j];
                const double d2x = s2.b.x() - s2.a.x(), d2y = s2.b.y() - s2.a.y();
                const double den = d1x * d2y - d1y * d2x;
                if (std::abs(den) <= 1e-9)
                    continue; // parallel or degenerate
                const double ex = s2.a.x() - s1.a.x(), ey = s2.a.y() - s1.a.y();
                const double t = (ex * d2y - ey * d2x) / den;
                const double u = (ex * d1y - ey * d1x) / den;
                // Only where both segments pass through: where one ends on the other (the
                // corners of a rectangle, the joints of a polyline, a T) the point is an
                // end point that is indexed already.
                if (!(t > 1e-9 && t < 1 - 1e-9 && u > 1e-9 && u < 1 - 1e-9))
                    continue;
                const QPointF p(s1.a.x() + t * d1x, s1.a.y() + t * d1y);
                // A pair sharing several cells meets in only one of them.
                if (!usable(p) || cellOf(p.x()) != column || cellOf(p.y()) != row)
                    continue;
                if (seen.insert({std::llround(10 * p.x()), std::llround(10 * p.y())}).second)
                    found.push_back(p);
            }
        }
        return true;
    });
    return found;
}

std::optional<QPointF> VectorSnapIndex::nearestPoint(QPointF to, double within) const
{
    if (!(within > 0) || !std::isfinite(within) || !std::isfinite(to.x()) || !std::isfinite(to.y())
        || m_grid.isEmpty())
        return std::nullopt;
    // Cells outside the occupied extent hold nothing: clamp before converting, so that a
    // far query or a huge radius neither overflows nor walks empty cells.
    const double c0 = std::max(std::floor((to.x() - within) / cellSize), double(m_grid.minColumn));
    const double c1 = std::min(std::floor((to.x() + within) / cellSize), double(m_grid.maxColumn));
    const double r0 = std::max(std::floor((to.y() - within) / cellSize), double(m_grid.minRow));
    const double r1 = std::min(std::floor((to.y() + within) / cellSize), double(m_grid.maxRow));
    if (!(c0 <= c1) || !(r0 <= r1))
        return std::nullopt;

    double best = within * within;
    qsizetype bestIndex = -1;
    const QPointF* points = m_points.constData();
    m_grid.visitRange(std::int64_t(c0), std::int64_t(c1), std::int64_t(r0), std::int64_t(r1),
                      [&](std::int64_t, std::int64_t, const std::uint32_t* first, const std::uint32_t* last) {
                          for (const std::uint32_t* i = first; i != last; ++i) {
                              const double dx = points[*i].x() - to.x();
                              const double dy = points[*i].y() - to.y();
                              const double d = dx * dx + dy * dy;
                              if (d <= best) {
                                  best = d;
                                  bestIndex = qsizetype(*i);
                              }
                          }
                          return true;
                      });
    if (bestIndex < 0)
        return std::nullopt;
    return points[bestIndex];
}
