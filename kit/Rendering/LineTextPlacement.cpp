/*
 * Files the labels placed along a line into a uniform grid over their centres, so that a query
 * rectangle visits only the labels near it; lists shorter than griddedFrom get no grid and are
 * scanned whole. The constructor finds the largest label reach and the centres' extent, sizes
 * cells at about two labels each, and lays the grid out compactly: one count per cell, a prefix
 * sum into start offsets, then each slot's index written into every cell its reach covers.
 * meeting() gathers the slots from the cells a rect covers, or takes every slot, then tests each
 * one's cutout box exactly; shown() thins what meeting() returns.
 */
#include "LineTextPlacement.h"

#include <QTransform>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace {

// Fewer labels are tested one by one.
constexpr qsizetype griddedFrom = 64;

bool finiteNumber(double v)
{
    return std::isfinite(v);
}

// The cell of coordinate v along an axis from origin in cells of size step, clamped to
// [0, count).
qsizetype cellOf(double v, double origin, double step, qsizetype count)
{
    // The floor of the offset in steps. The test !(c > 0) sends negatives, zero and NaN to cell 0,
    // and the upper bound is compared as a double before converting, so a huge c cannot overflow
    // qsizetype. Example: origin 0, step 10, count 5: v = 37 gives 3, v = −4 gives 0, v = 80 gives
    // 8, clamped to 4.
    const double c = std::floor((v - origin) / step);
    if (!(c > 0))
        return 0;
    return c >= double(count - 1) ? count - 1 : qsizetype(c);
}

} // namespace

LineTextPlacement::LineTextPlacement(QList<Slot> placed) : m_slots(std::move(placed))
{
    const qsizetype n = m_slots.size();
    // Leaves m_cellStarts empty, so gridded() is false and meeting() scans every slot.
    if (n < griddedFrom)
        return;
    // How far a cutout reaches from its centre, with a margin for the rounding of its
    // corners: every slot is filed in each cell its cutout's box can reach.
    double reach = 0;
    double left = m_slots.first().center.x(), right = left;
    double top = m_slots.first().center.y(), bottom = top;
    for (const Slot& slot : m_slots) {
        // Half the diagonal: the farthest any corner of the label's box reaches from its centre,
        // at whatever angle. Example: 30 × 40 gives 25.
        reach = std::max(reach, std::hypot(slot.width, slot.height) / 2);
        left = std::min(left, slot.center.x());
        right = std::max(right, slot.center.x());
        top = std::min(top, slot.center.y());
        bottom = std::max(bottom, slot.center.y());
    }
    // A relative margin, plus one scaled by the largest coordinate, so that rounding in the
    // rotated corners far from the origin still lands inside the cells the slot is filed in.
    reach = reach * (1 + 1e-6) + 1e-9 * std::max({std::abs(left), std::abs(right), std::abs(top), std::abs(bottom)});
    m_area = QRectF(QPointF(left - reach, top - reach), QPointF(right + reach, bottom + reach));
    const double width = m_area.width(), height = m_area.height();
    // Non-finite extents, or labels all of zero size, leave the list ungridded.
    if (!finiteNumber(reach) || !finiteNumber(width) || !finiteNumber(height) || !(reach > 0) ||
        !finiteNumber(m_area.left()) || !finiteNumber(m_area.top()))
        return; // tested one by one
    // About two labels to a cell, none smaller than a label's reach.
    const double cell = std::max(std::sqrt(width * height / (double(n) / 2)), 2 * reach);
    m_columns = std::clamp<qsizetype>(qsizetype(std::ceil(width / cell)), 1, 4096);
    m_rows = std::clamp<qsizetype>(qsizetype(std::ceil(height / cell)), 1, 4096);
    m_cellWidth = width / double(m_columns);
    m_cellHeight = height / double(m_rows);
    if (!(m_cellWidth > 0) || !(m_cellHeight > 0))
        return;

    const auto cellsOf = [&](const Slot& slot, auto&& visit) {
        const qsizetype x0 = cellOf(slot.center.x() - reach, m_area.left(), m_cellWidth, m_columns);
        const qsizetype x1 = cellOf(slot.center.x() + reach, m_area.left(), m_cellWidth, m_columns);
        const qsizetype y0 = cellOf(slot.center.y() - reach, m_area.top(), m_cellHeight, m_rows);
        const qsizetype y1 = cellOf(slot.center.y() + reach, m_area.top(), m_cellHeight, m_rows);
        for (qsizetype y = y0; y <= y1; ++y) {
            for (qsizetype x = x0; x <= x1; ++x)
                visit(y * m_columns + x);
        }
    };
    // Counting pass: starts[c + 1] counts the slots filed in cell c, and the partial sum turns the
    // counts into offsets (counts 2, 0, 1 become 0, 2, 2, 3). The filing pass reuses cellsOf, so
    // it visits exactly the cells just counted, and it goes in slot order, so each cell lists its
    // slots in line order.
    std::vector<qsizetype> starts(std::size_t(m_columns * m_rows + 1), 0);
    for (const Slot& slot : m_slots)
        cellsOf(slot, [&](qsizetype c) { ++starts[std::size_t(c + 1)]; });
    std::partial_sum(starts.begin(), starts.end(), starts.begin());
    std::vector<qsizetype> filed(std::size_t(starts.back()));
    std::vector<qsizetype> next(starts.begin(), starts.end() - 1);
    for (qsizetype i = 0; i < n; ++i)
        cellsOf(m_slots[i], [&](qsizetype c) { filed[std::size_t(next[std::size_t(c)]++)] = i; });
    m_cellStarts = std::move(starts);
    m_filed = std::move(filed);
}

QPolygonF LineTextPlacement::cutout(const Slot& slot)
{
    QTransform place;
    place.translate(slot.center.x(), slot.center.y());
    place.rotateRadians(slot.angle);
    return place.map(QPolygonF(QRectF(-slot.width / 2, -slot.height / 2, slot.width, slot.height)));
}

QList<qsizetype> LineTextPlacement::meeting(const QRectF& rect) const
{
    QList<qsizetype> candidates;
    const bool finiteRect = finiteNumber(rect.left()) && finiteNumber(rect.right()) && finiteNumber(rect.top()) &&
                            finiteNumber(rect.bottom());
    qsizetype x0 = 0, x1 = m_columns - 1, y0 = 0, y1 = m_rows - 1;
    if (gridded() && finiteRect) {
        // Every cutout's box lies within m_area, so a rect wholly outside it meets none.
        if (rect.right() < m_area.left() || rect.left() > m_area.right() || rect.bottom() < m_area.top() ||
            rect.top() > m_area.bottom())
            return {};
        x0 = cellOf(rect.left(), m_area.left(), m_cellWidth, m_columns);
        x1 = cellOf(rect.right(), m_area.left(), m_cellWidth, m_columns);
        y0 = cellOf(rect.top(), m_area.top(), m_cellHeight, m_rows);
        y1 = cellOf(rect.bottom(), m_area.top(), m_cellHeight, m_rows);
    }
    // A rect over most of the cells takes every label in turn, without sorting.
    if (!gridded() || !finiteRect || 2 * (x1 - x0 + 1) * (y1 - y0 + 1) > m_columns * m_rows) {
        candidates.resize(m_slots.size());
        std::iota(candidates.begin(), candidates.end(), qsizetype(0));
    } else {
        // The cells x0 … x1 of one row are adjacent in m_filed, so each row is a single slice. A
        // slot filed in several cells comes back more than once; sort and unique drop the repeats
        // and restore line order.
        for (qsizetype y = y0; y <= y1; ++y) {
            const std::size_t from = std::size_t(m_cellStarts[std::size_t(y * m_columns + x0)]);
            const std::size_t to = std::size_t(m_cellStarts[std::size_t(y * m_columns + x1 + 1)]);
            candidates.append(
                QList<qsizetype>(m_filed.begin() + std::ptrdiff_t(from), m_filed.begin() + std::ptrdiff_t(to)));
        }
        std::sort(candidates.begin(), candidates.end());
        candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());
    }
    QList<qsizetype> result;
    // The cells only narrow the candidates; this is the exact test, so the result matches a scan
    // of the whole list.
    for (const qsizetype i : candidates) {
        if (rect.intersects(cutout(m_slots[i]).boundingRect()))
            result.append(i);
    }
    return result;
}

QList<qsizetype> LineTextPlacement::shown(const QRectF& visible, double deviceArea) const
{
    QList<qsizetype> shown = meeting(visible);
    if (shown.isEmpty())
        return shown;
    // Labels piled many deep (a long line folded over itself, seen whole): every k-th of
    // them, evenly spread, as many as cover the visible area a few times over.
    const Slot& first = m_slots[shown.first()];
    // The first shown label's size stands for every label's. Example: a visible area of 1000
    // device px² and a label of 10 give allowed = max(64, 200) = 200; with 1000 shown the step is
    // 5, keeping indices 0, 5, 10 and so on. A NaN label area fails labelArea > 0 and skips
    // thinning.
    const double labelArea = first.width * first.height * deviceArea;
    const double visibleArea = visible.width() * visible.height() * deviceArea;
    if (labelArea > 0 && std::isfinite(visibleArea)) {
        const double allowed = std::max(64.0, labelsPerArea * visibleArea / labelArea);
        if (double(shown.size()) > allowed) {
            const double step = double(shown.size()) / allowed;
            QList<qsizetype> fewer;
            // qsizetype(k) truncates, and k < size keeps every index in range.
            for (double k = 0; k < double(shown.size()); k += step)
                fewer.append(shown[qsizetype(k)]);
            shown = std::move(fewer);
        }
    }
    return shown;
}
