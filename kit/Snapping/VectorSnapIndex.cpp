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

// The cell column (or row) of a usable coordinate (so the quotient fits in 64 bits).
std::int64_t cellOf(double v)
{
    const double q = v * (1.0 / VectorSnapIndex::cellSize); // exact: the cell size is a power of two
    const auto whole = std::int64_t(q);
    return q < double(whole) ? whole - 1 : whole;
}

struct TenthsHash
{
    std::size_t operator()(const std::pair<std::int64_t, std::int64_t>& k) const
    {
        return std::hash<std::int64_t>()(k.first * 1000003 ^ k.second);
    }
};

} // namespace

template <typename Enumerate>
void VectorSnapIndex::Grid::build(Enumerate&& enumerate)
{
    *this = Grid();
    std::size_t n = 0;
    enumerate([&](std::int64_t column, std::int64_t row, std::uint32_t) {
        if (n++ == 0) {
            minColumn = maxColumn = column;
            minRow = maxRow = row;
            return;
        }
        minColumn = std::min(minColumn, column);
        maxColumn = std::max(maxColumn, column);
        minRow = std::min(minRow, row);
        maxRow = std::max(maxRow, row);
    });
    if (n == 0)
        return;
    const double columns = double(maxColumn - minColumn) + 1;
    const double rows = double(maxRow - minRow) + 1;
    m_items.resize(n);

    // A drawing of ordinary extent: a dense table, filled by a counting sort that keeps
    // the items of each cell in their order.
    if (columns * rows <= std::max(262144.0, 4.0 * double(n))) {
        m_dense = true;
        m_rows = maxRow - minRow + 1;
        const std::size_t cells = std::size_t(columns * rows);
        m_offsets.assign(cells + 1, 0);
        // The cells are computed again rather than stored: on large drawings, touching
        // fresh memory costs more than the arithmetic.
        auto id = [&](std::int64_t column, std::int64_t row) {
            return std::size_t((column - minColumn) * m_rows + (row - minRow));
        };
        enumerate([&](std::int64_t column, std::int64_t row, std::uint32_t) { ++m_offsets[id(column, row) + 1]; });
        for (std::size_t i = 1; i <= cells; ++i)
            m_offsets[i] += m_offsets[i - 1];
        enumerate([&](std::int64_t column, std::int64_t row, std::uint32_t item) {
            m_items[m_offsets[id(column, row)]++] = item;
        });
        // Each start moved on to the next cell's start: shift back by one.
        std::copy_backward(m_offsets.begin(), m_offsets.end() - 1, m_offsets.end());
        m_offsets[0] = 0;
        return;
    }

    // Points scattered over a huge extent: a sorted list of the occupied cells.
    struct Entry
    {
        std::int64_t column, row;
        std::uint32_t item;
    };
    std::vector<Entry> entries;
    entries.reserve(n);
    enumerate([&](std::int64_t column, std::int64_t row, std::uint32_t item) { entries.push_back({column, row, item}); });
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& x, const Entry& y) {
        return x.column != y.column ? x.column < y.column : x.row < y.row;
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
// A segment names its ends by reference to keep memory small (touching fresh memory is a
// large part of the cost on big drawings): a recorded end point by its index, an end
// that was not recorded (the point cap was reached) by its index among the extra vertices.
class VectorSnapIndex::Collector final : public PdfContentScanner::Handler
{
public:
    // Room for everything the caps allow, crossings included, is reserved at once: pages
    // that are never written cost nothing, while growing step by step would copy (and
    // touch) every point several times over.
    Collector()
    {
        points.reserve(pointCap + crossingCap);
        segments.reserve(segmentCap);
    }

    std::vector<QPointF> points;
    std::vector<QPointF> extra;
    std::vector<Segment> segments;

    void moveTo(QPointF p) override
    {
        m_current = m_start = {p, record(p)};
        m_hasCurrent = m_hasStart = true;
        checkFull();
    }

    void lineTo(QPointF p) override
    {
        Vertex end{p, record(p)};
        if (m_hasCurrent)
            segment(m_current, end);
        m_current = end;
        m_hasCurrent = true;
        checkFull();
    }

    // Curves give their end points only, and no segments: they take no part in crossings.
    void curveTo(QPointF end) override
    {
        m_current = {end, record(end)};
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
        Vertex corners[4];
        for (int i = 0; i < 4; ++i)
            corners[i] = {c[i], record(c[i])};
        for (int i = 0; i < 4; ++i)
            segment(corners[i], corners[(i + 1) % 4]);
        m_current = m_start = corners[0];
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
    static constexpr std::uint32_t unusable = 0xffffffffu; // not finite or beyond the limit
    static constexpr std::uint32_t unstored = 0xfffffffeu; // usable, but over the point cap

    struct Vertex
    {
        QPointF point;
        std::uint32_t ref = unusable;
    };
    struct Saved
    {
        Vertex current, start;
        bool hasCurrent, hasStart;
    };

    std::uint32_t record(QPointF p)
    {
        if (!usable(p))
            return unusable;
        if (int(points.size()) >= pointCap)
            return unstored;
        points.push_back(p);
        return std::uint32_t(points.size() - 1);
    }

    void segment(Vertex& a, Vertex& b)
    {
        if (int(segments.size()) >= segmentCap || a.ref == unusable || b.ref == unusable)
            return;
        for (Vertex* v : {&a, &b}) {
            if (v->ref == unstored) {
                v->ref = Segment::extraBit | std::uint32_t(extra.size());
                extra.push_back(v->point);
            }
        }
        segments.push_back({a.ref, b.ref});
    }

    // Once both caps are reached nothing later can change the index: stop reading.
    void checkFull()
    {
        if (int(points.size()) >= pointCap && int(segments.size()) >= segmentCap)
            stopScan();
    }

    Vertex m_current, m_start;
    bool m_hasCurrent = false, m_hasStart = false;
    std::vector<Saved> m_saved;
};

VectorSnapIndex::VectorSnapIndex() = default;

VectorSnapIndex::VectorSnapIndex(const PdfPage& page)
{
    Collector collector;
    PdfContentScanner::scan(page, collector);
    m_points = std::move(collector.points);
    index(collector.segments, collector.extra);
}

VectorSnapIndex::VectorSnapIndex(const PdfContext& context, const QByteArray& pdf, int pageIndex)
{
    Collector collector;
    PdfContentScanner::scan(context, pdf, pageIndex, collector);
    m_points = std::move(collector.points);
    index(collector.segments, collector.extra);
}

void VectorSnapIndex::index(const std::vector<Segment>& segments, const std::vector<QPointF>& extra)
{
    const std::vector<QPointF> crossings = intersections(segments, m_points, extra);
    m_points.insert(m_points.end(), crossings.begin(), crossings.end());
    // A sparse page need not keep the room reserved for a dense one.
    if (m_points.size() < m_points.capacity() / 2)
        m_points.shrink_to_fit();
    const QPointF* points = m_points.data();
    const auto n = std::uint32_t(m_points.size());
    m_grid.build([&](auto&& add) {
        for (std::uint32_t i = 0; i < n; ++i)
            add(cellOf(points[i].x()), cellOf(points[i].y()), i);
    });
}

std::vector<QPointF> VectorSnapIndex::intersections(const std::vector<Segment>& segments,
                                                    const std::vector<QPointF>& points,
                                                    const std::vector<QPointF>& extra)
{
    auto vertex = [&](std::uint32_t ref) -> const QPointF& {
        return ref & Segment::extraBit ? extra[ref & ~Segment::extraBit] : points[ref];
    };
    std::vector<QPointF> found;
    if (segments.size() < 2)
        return found;

    // Bucket each segment into every cell its bounding box spans, unless that is too many.
    Grid buckets;
    buckets.build([&](auto&& add) {
        for (std::size_t i = 0; i < segments.size(); ++i) {
            const QPointF& a = vertex(segments[i].a);
            const QPointF& b = vertex(segments[i].b);
            const std::int64_t c0 = cellOf(std::min(a.x(), b.x())), c1 = cellOf(std::max(a.x(), b.x()));
            const std::int64_t r0 = cellOf(std::min(a.y(), b.y())), r1 = cellOf(std::max(a.y(), b.y()));
            if (double(c1 - c0 + 1) * double(r1 - r0 + 1) > crossingCellSpan)
                continue;
            for (std::int64_t c = c0; c <= c1; ++c)
                for (std::int64_t r = r0; r <= r1; ++r)
                    add(c, r, std::uint32_t(i));
        }
    });

    // Only segments whose bounding boxes meet can cross. A cell with few segments tries
    // every pair; a crowded one first sorts its segments into 8 × 8 sub-cells and pairs
    // only those sharing a sub-cell. Either way the pairs are then tested in the cell's
    // list order, so the result is the same as testing every pair in that order. The
    // tolerance keeps pairs whose boxes only touch.
    struct Flat
    {
        double ax, ay, dx, dy;
        double loX, hiX, loY, hiY; // the bounding box grown by the tolerance
    };
    constexpr int sub = 8;
    constexpr double subSize = cellSize / sub;
    std::vector<Flat> cell;
    std::vector<std::uint32_t> subStart(sub * sub + 1), subItems;
    std::vector<std::uint64_t> pairs;
    std::unordered_set<std::pair<std::int64_t, std::int64_t>, TenthsHash> seen;
    auto meet = [](const Flat& a, const Flat& b) {
        return b.loX <= a.hiX && a.loX <= b.hiX && b.loY <= a.hiY && a.loY <= b.hiY;
    };
    buckets.visitAll([&](std::int64_t column, std::int64_t row, const std::uint32_t* first, const std::uint32_t* last) {
        if (last - first < 2)
            return true;
        cell.clear();
        for (const std::uint32_t* i = first; i != last; ++i) {
            const QPointF& a = vertex(segments[*i].a);
            const QPointF& b = vertex(segments[*i].b);
            const double minX = std::min(a.x(), b.x()), maxX = std::max(a.x(), b.x());
            const double minY = std::min(a.y(), b.y()), maxY = std::max(a.y(), b.y());
            const double tolX = 1e-9 * (1 + std::abs(minX) + std::abs(maxX));
            const double tolY = 1e-9 * (1 + std::abs(minY) + std::abs(maxY));
            cell.push_back({a.x(), a.y(), b.x() - a.x(), b.y() - a.y(), minX - tolX, maxX + tolX, minY - tolY,
                            maxY + tolY});
        }
        const auto n = std::uint32_t(cell.size());
        pairs.clear();
        if (n <= 24) {
            for (std::uint32_t i = 0; i < n; ++i)
                for (std::uint32_t j = i + 1; j < n; ++j)
                    if (meet(cell[i], cell[j]))
                        pairs.push_back(std::uint64_t(i) << 32 | j);
        } else {
            const double x0 = double(column) * cellSize, y0 = double(row) * cellSize;
            // Boxes reach out of the cell: clamp (truncation differs from floor only below
            // zero, where the clamp applies anyway).
            auto span = [&](double low, double high, double origin, int& from, int& to) {
                from = int(std::clamp((low - origin) * (1 / subSize), 0.0, sub - 1.0));
                to = int(std::clamp((high - origin) * (1 / subSize), 0.0, sub - 1.0));
            };
            auto forSubCells = [&](const Flat& f, auto&& use) {
                int c0, c1, r0, r1;
                span(f.loX, f.hiX, x0, c0, c1);
                span(f.loY, f.hiY, y0, r0, r1);
                for (int c = c0; c <= c1; ++c)
                    for (int r = r0; r <= r1; ++r)
                        use(c * sub + r);
            };
            std::fill(subStart.begin(), subStart.end(), 0);
            for (const Flat& f : cell)
                forSubCells(f, [&](int id) { ++subStart[id + 1]; });
            for (int id = 1; id <= sub * sub; ++id)
                subStart[id] += subStart[id - 1];
            subItems.resize(subStart[sub * sub]);
            std::vector<std::uint32_t> fill(subStart.begin(), subStart.end() - 1);
            for (std::uint32_t i = 0; i < n; ++i)
                forSubCells(cell[i], [&](int id) { subItems[fill[id]++] = i; });
            for (int id = 0; id < sub * sub; ++id)
                for (std::uint32_t a = subStart[id]; a < subStart[id + 1]; ++a)
                    for (std::uint32_t b = a + 1; b < subStart[id + 1]; ++b)
                        if (meet(cell[subItems[a]], cell[subItems[b]]))
                            pairs.push_back(std::uint64_t(subItems[a]) << 32 | subItems[b]);
            // A pair sharing several sub-cells was found in each of them.
            std::sort(pairs.begin(), pairs.end());
            pairs.erase(std::unique(pairs.begin(), pairs.end()), pairs.end());
        }

        for (const std::uint64_t pair : pairs) {
            if (int(found.size()) >= crossingCap)
                return false;
            const Flat& s1 = cell[pair >> 32];
            const Flat& s2 = cell[pair & 0xffffffffu];
            const double den = s1.dx * s2.dy - s1.dy * s2.dx;
            if (std::abs(den) <= 1e-9)
                continue; // parallel or degenerate
            const double ex = s2.ax - s1.ax, ey = s2.ay - s1.ay;
            const double t = (ex * s2.dy - ey * s2.dx) / den;
            const double u = (ex * s1.dy - ey * s1.dx) / den;
            // Only where both segments pass through: where one ends on the other (the
            // corners of a rectangle, the joints of a polyline, a T) the point is an end
            // point that is indexed already.
            if (!(t > 1e-9 && t < 1 - 1e-9 && u > 1e-9 && u < 1 - 1e-9))
                continue;
            const QPointF p(s1.ax + t * s1.dx, s1.ay + t * s1.dy);
            // A pair sharing several cells meets in only one of them.
            if (!usable(p) || cellOf(p.x()) != column || cellOf(p.y()) != row)
                continue;
            if (seen.insert({std::llround(10 * p.x()), std::llround(10 * p.y())}).second)
                found.push_back(p);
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
    const QPointF* points = m_points.data();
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
