#include "MarkupSchema.h"

#include "Markup.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Format 1 kept a callout as its two box corners followed by one head per leader; format
// 2 follows each head with its elbow, halfway between the head and the point where the
// ray from the box centre towards the head leaves the box.
QList<PagePoint> calloutPointsWithElbows(const QList<PagePoint>& old)
{
    const PagePoint p0 = old.at(0);
    const PagePoint p1 = old.at(1);
    const double x = std::min(p0.x, p1.x);
    const double y = std::min(p0.y, p1.y);
    const double w = std::abs(p0.x - p1.x);
    const double h = std::abs(p0.y - p1.y);
    const double maxX = x + w;
    const double maxY = y + h;
    const double cx = x + w / 2;
    const double cy = y + h / 2;
    constexpr double infinity = std::numeric_limits<double>::infinity();

    QList<PagePoint> points{p0, p1};
    for (qsizetype i = 2; i < old.size(); ++i) {
        const PagePoint head = old.at(i);
        PagePoint exit = head;
        const bool hasArea = w > 0 && h > 0;
        const bool inBox = x <= head.x && head.x <= maxX && y <= head.y && head.y <= maxY;
        if (hasArea && !inBox) {
            const double dx = head.x - cx;
            const double dy = head.y - cy;
            double tx = infinity;
            if (dx != 0) {
                const double q = ((dx > 0 ? maxX : x) - cx) / dx;
                if (!std::isnan(q) && q != infinity)
                    tx = q;
            }
            double t = tx;
            if (dy != 0) {
                const double ty = ((dy > 0 ? maxY : y) - cy) / dy;
                t = ty < tx ? ty : tx;
            }
            if (t > 0 && std::isfinite(t))
                exit = {cx + dx * t, cy + dy * t};
        }
        points.append(head);
        points.append({(head.x + exit.x) / 2, (head.y + exit.y) / 2});
    }
    return points;
}

} // namespace

Markup MarkupSchema::migrate(const Markup& markup)
{
    if (markup.schemaVersion == current)
        return markup;
    if (markup.schemaVersion > current)
        throw MigrationError::tooNew(markup.schemaVersion, current);
    Markup migrated = markup;
    if (markup.schemaVersion == 1 && markup.kind == MarkupKind::callout && markup.points.size() >= 3)
        migrated.points = calloutPointsWithElbows(markup.points);
    migrated.schemaVersion = current;
    return migrated;
}
