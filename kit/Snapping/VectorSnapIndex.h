#pragma once

#include <QByteArray>
#include <QPointF>

#include <cstdint>
#include <optional>
#include <vector>

class PdfContext;
class PdfPage;

// The points a user wants to hit on one sheet's vector drawing: the end points of every
// path segment and curve, the corners of every rectangle, and the crossings of straight
// segments, in the page's default user space (PDF points, y up, the page's own unrotated
// space). Built once by reading the page's content (following transformations and forms),
// then immutable; it answers one question quickly: the nearest point within a radius.
//
// Pathological drawings are bounded: at most pointCap end points, segmentCap segments
// and crossingCap crossings are kept (the first ones in content order); crossings are
// only sought between segments that span at most crossingCellSpan grid cells. Points that
// are not finite or lie beyond ±coordinateLimit are dropped.
class VectorSnapIndex final
{
public:
    static constexpr double cellSize = 32;
    static constexpr int pointCap = 400000;
    static constexpr int segmentCap = 200000;
    static constexpr int crossingCap = 300000;
    static constexpr int crossingCellSpan = 4096;
    static constexpr double coordinateLimit = 1e17;

    // An index without points.
    VectorSnapIndex();
    // Reads an open document's page on the main thread. Never fails: a page whose content
    // cannot be read gives what was read before the failure, or an empty index.
    explicit VectorSnapIndex(const PdfPage& page);
    // Reads page pageIndex of a PDF file given as bytes, on context: a worker thread passes
    // its own cloned context. Never fails, like the page constructor.
    VectorSnapIndex(const PdfContext& context, const QByteArray& pdf, int pageIndex);

    // The nearest indexed point at a distance of at most within from to; absent when within
    // is not positive, the query is not finite or no point is in reach. Of points at the
    // same distance, the one met last (cells by column, then row, then content order) wins.
    std::optional<QPointF> nearestPoint(QPointF to, double within) const;

    // The number of indexed points (end points and crossings).
    int count() const { return int(m_points.size()); }
    // First the end points in content order, then the crossings.
    const std::vector<QPointF>& points() const { return m_points; }

private:
    // A straight segment by its ends: indexes into the end points, or (with extraBit) into
    // the vertices that were not kept as end points.
    struct Segment
    {
        static constexpr std::uint32_t extraBit = 0x80000000u;
        std::uint32_t a;
        std::uint32_t b;
    };

    // Items (point or segment numbers) bucketed by grid cell, each cell's items in
    // increasing order. Cells are addressed by their column and row (floor of the
    // coordinate divided by cellSize). Over a compact extent the cells are a dense table,
    // otherwise a list sorted by column and row.
    class Grid
    {
    public:
        struct Cell
        {
            std::int64_t column;
            std::int64_t row;
            std::uint32_t begin;
            std::uint32_t end;
        };

        // enumerate(add) calls add(column, row, item) for every entry, items in
        // increasing order; it is called more than once and must repeat itself.
        template <typename Enumerate>
        void build(Enumerate&& enumerate);
        bool isEmpty() const { return m_items.empty(); }
        // Calls visit(column, row, first, last) for every occupied cell with a column from
        // c0 to c1 and a row from r0 to r1, in increasing column, then row.
        template <typename Visit>
        void visitRange(std::int64_t c0, std::int64_t c1, std::int64_t r0, std::int64_t r1, Visit&& visit) const;
        // Calls visit(column, row, first, last) for every occupied cell.
        template <typename Visit>
        void visitAll(Visit&& visit) const;

        std::int64_t minColumn = 0, maxColumn = -1, minRow = 0, maxRow = -1;

    private:
        bool m_dense = false;
        std::int64_t m_rows = 0;
        std::vector<std::uint32_t> m_offsets; // dense: per cell, column-major, plus one
        std::vector<Cell> m_cells;            // sparse: occupied cells sorted by column, row
        std::vector<std::uint32_t> m_items;
    };

    class Collector;
    void index(const std::vector<Segment>& segments, const std::vector<QPointF>& extra);
    static std::vector<QPointF> intersections(const std::vector<Segment>& segments, const std::vector<QPointF>& points,
                                              const std::vector<QPointF>& extra);

    std::vector<QPointF> m_points;
    Grid m_grid;
};
