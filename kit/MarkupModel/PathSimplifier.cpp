#include "PathSimplifier.h"

#include <algorithm>
#include <vector>

namespace {

// Distance from p to the segment a–b (to a when the segment has no length).
double segmentDistance(const PagePoint& p, const PagePoint& a, const PagePoint& b)
{
    const double dx = b.x - a.x;
    const double dy = b.y - a.y;
    const double lengthSquared = dx * dx + dy * dy;
    if (lengthSquared == 0)
        return p.distance(a);
    const double t = std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / lengthSquared, 0.0, 1.0);
    return p.distance({a.x + t * dx, a.y + t * dy});
}

} // namespace

QList<PagePoint> PathSimplifier::simplify(const QList<PagePoint>& points, double epsilon)
{
    if (points.size() < 3)
        return points;
    const double tolerance = epsilon > 0 ? epsilon : 0;
    std::vector<bool> kept(points.size(), false);
    kept.front() = true;
    kept.back() = true;

    // The left halves wait on a stack; the right half is carried on in the loop.
    std::vector<std::pair<qsizetype, qsizetype>> pending{{0, points.size() - 1}};
    while (!pending.empty()) {
        auto [from, to] = pending.back();
        pending.pop_back();
        while (from + 1 < to) {
            double largest = 0;
            qsizetype index = from;
            for (qsizetype i = from + 1; i < to; ++i) {
                const double d = segmentDistance(points.at(i), points.at(from), points.at(to));
                if (d > largest) {
                    largest = d;
                    index = i;
                }
            }
            // Also stops when no point lies off the chord at all (index still from).
            if (!(largest > tolerance) || index == from)
                break;
            kept[index] = true;
            pending.push_back({from, index});
            from = index;
        }
    }

    QList<PagePoint> result;
    for (qsizetype i = 0; i < points.size(); ++i) {
        if (kept[i])
            result.append(points.at(i));
    }
    return result;
}
