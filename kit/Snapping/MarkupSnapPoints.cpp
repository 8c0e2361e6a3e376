#include "MarkupSnapPoints.h"

#include "Rendering/LineIndex.h"

#include <QTransform>

#include <cmath>

namespace {

// The four corners of the box spanned by the first two points, (minX, minY) first and
// counter-clockwise on from there.
QList<PagePoint> snapBoxCorners(const PageRect& box)
{
    const double x0 = box.x, y0 = box.y, x1 = box.x + box.width, y1 = box.y + box.height;
    return {PagePoint{x0, y0}, PagePoint{x1, y0}, PagePoint{x1, y1}, PagePoint{x0, y1}};
}

PageRect firstTwoBox(const Markup& markup)
{
    const PagePoint& a = markup.points[0];
    const PagePoint& b = markup.points[1];
    return PageRect{std::min(a.x, b.x), std::min(a.y, b.y), std::abs(a.x - b.x), std::abs(a.y - b.y)};
}

} // namespace

QList<PagePoint> MarkupSnapPoints::of(const Markup& markup)
{
    const QList<PagePoint>& points = markup.points;
    switch (markup.kind) {
    case MarkupKind::text:
    case MarkupKind::rectangle:
    case MarkupKind::snip:
    case MarkupKind::symbol:
    case MarkupKind::rebar:
    case MarkupKind::table:
    case MarkupKind::steelProfile:
        return points.size() < 2 ? QList<PagePoint>() : snapBoxCorners(firstTwoBox(markup));
    case MarkupKind::ellipse: {
        if (points.size() < 2)
            return {};
        const PageRect b = firstTwoBox(markup);
        const double midX = b.x + b.width / 2, midY = b.y + b.height / 2;
        return {PagePoint{midX, b.y}, PagePoint{midX, b.y + b.height}, PagePoint{b.x, midY},
                PagePoint{b.x + b.width, midY}};
    }
    case MarkupKind::pen:
    case MarkupKind::highlighter:
        return points.isEmpty() ? QList<PagePoint>() : QList<PagePoint>{points.first(), points.last()};
    case MarkupKind::line:
    case MarkupKind::arrow:
    case MarkupKind::polyline:
    case MarkupKind::polygon:
    case MarkupKind::triangle:
        return points;
    case MarkupKind::callout:
        if (points.size() < 2)
            return {};
        return snapBoxCorners(markup.textBox()) + markup.calloutHeads();
    case MarkupKind::cloud: {
        QList<PagePoint> result = markup.cloudOutline();
        if (markup.cloudHasNote())
            result += snapBoxCorners(markup.textBox()) + markup.calloutHeads();
        return result;
    }
    case MarkupKind::measurement:
        if (markup.measurement && markup.measurement->type == MeasurementType::legend)
            return {};
        return points;
    case MarkupKind::groupFrame:
    case MarkupKind::textHighlight:
        return {};
    }
    return {};
}

namespace {

// The nearest of the candidates offered, in page space; a later one at the same distance wins.
class SnapSearch
{
public:
    SnapSearch(const Markup& markup, const PagePoint& near, double within)
        : m_markup(markup), m_near(near), m_rotated(markup.isRotated()), m_bestDistance(within * within)
    {
        // The turn is worked out once: its centre comes from every stored point.
        if (m_rotated)
            m_toPage = markup.rotationTransform();
        const PagePoint at = m_rotated ? PagePoint::fromQPointF(m_toPage.inverted().map(near.qPointF())) : near;
        // A turn keeps distances but for rounding: the search box is a hair larger.
        const double reach = within * (1 + 1e-9) + 1e-9;
        m_box = QRectF(at.x - reach, at.y - reach, 2 * reach, 2 * reach);
    }

    void offer(PagePoint candidate)
    {
        if (m_rotated)
            candidate = PagePoint::fromQPointF(m_toPage.map(candidate.qPointF()));
        const double d = std::pow(candidate.x - m_near.x, 2) + std::pow(candidate.y - m_near.y, 2);
        if (d <= m_bestDistance) {
            m_best = candidate;
            m_bestDistance = d;
        }
    }

    // The stored points from, from + step, … before to, in order. A line of very many points
    // is searched through its index: only the points of chunks whose box meets the search box.
    void offerStored(qsizetype from, qsizetype to, qsizetype step, bool closed)
    {
        const QList<PagePoint>& points = m_markup.points;
        to = std::min(to, points.size());
        if (from >= to)
            return;
        const std::shared_ptr<const LineIndex> index =
            to - from >= LineIndex::minimumPoints ? LineIndex::of(points, closed) : nullptr;
        if (!index) {
            for (qsizetype i = from; i < to; i += step)
                offer(points.at(i));
            return;
        }
        const qsizetype last = points.size() - 1;
        for (const auto& [first, end] : index->whole().segmentsNear(m_box)) {
            // Segments first … end − 1 join points first … end (a closed line's last one
            // ends on the first point, which its own chunk offers).
            qsizetype i = std::max(first, from);
            if ((i - from) % step)
                i += step - (i - from) % step;
            for (const qsizetype stop = std::min({end, last, to - 1}); i <= stop; i += step)
                offer(points.at(i));
        }
    }

    std::optional<PagePoint> best() const { return m_best; }

private:
    const Markup& m_markup;
    PagePoint m_near;
    bool m_rotated;
    QTransform m_toPage;
    QRectF m_box;
    std::optional<PagePoint> m_best;
    double m_bestDistance;
};

} // namespace

std::optional<PagePoint> MarkupSnapPoints::nearest(const Markup& markup, const PagePoint& near, double within)
{
    if (!(within > 0) || !std::isfinite(within) || !std::isfinite(near.x) || !std::isfinite(near.y))
        return std::nullopt;
    SnapSearch search(markup, near, within);
    const qsizetype count = markup.points.size();
    switch (markup.kind) {
    case MarkupKind::line:
    case MarkupKind::arrow:
    case MarkupKind::polyline:
    case MarkupKind::polygon:
    case MarkupKind::triangle:
    case MarkupKind::measurement:
        if (markup.kind == MarkupKind::measurement && markup.measurement &&
            markup.measurement->type == MeasurementType::legend)
            break;
        search.offerStored(0, count, 1, markup.kind == MarkupKind::polygon);
        break;
    case MarkupKind::callout:
        if (count < 2)
            break;
        for (const PagePoint& corner : snapBoxCorners(markup.textBox()))
            search.offer(corner);
        search.offerStored(2, count - 1, 2, false);
        break;
    case MarkupKind::cloud: {
        const qsizetype noteAt = markup.textBoxIndex();
        search.offerStored(0, noteAt, 1, true);
        if (markup.cloudHasNote()) {
            for (const PagePoint& corner : snapBoxCorners(markup.textBox()))
                search.offer(corner);
            search.offerStored(noteAt + 2, count - 1, 2, true);
        }
        break;
    }
    default:
        // A handful of points.
        for (const PagePoint& candidate : of(markup))
            search.offer(candidate);
        break;
    }
    return search.best();
}
