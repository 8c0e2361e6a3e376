/*
 * Gathers each group's combined bounds and first usable scale as markups are included, and answers
 * which scale governs a point by scanning the scaled groups in the order their scales were met.
 */
#include "ScaledGroupAreas.h"

#include "MarkupClipboard.h"

#include <algorithm>

ScaledGroupAreas::ScaledGroupAreas(const QList<Markup>& markups)
{
    for (const Markup& markup : markups)
        include(markup);
}

void ScaledGroupAreas::include(const Markup& markup)
{
    // Ungrouped markups add no area.
    if (!markup.groupID)
        return;
    Group& group = m_groups[*markup.groupID];
    // Degenerate rectangles (a line along an axis) still count, so they are united by hand.
    const PageRect b = markup.pageBounds(markup.geometryBounds());
    const QRectF r(b.x, b.y, b.width, b.height);
    if (!group.hasBounds) {
        group.bounds = r;
        group.hasBounds = true;
    } else {
        const double left = std::min(group.bounds.left(), r.left());
        const double top = std::min(group.bounds.top(), r.top());
        const double right = std::max(group.bounds.right(), r.right());
        const double bottom = std::max(group.bounds.bottom(), r.bottom());
        group.bounds = QRectF(left, top, right - left, bottom - top);
    }
    // A group without a scale still grows; it joins m_scaled only when its first usable scale is
    // met, and later scales are ignored.
    if (!group.scale && MarkupClipboard::isUsableScale(markup.groupMMPerPoint)) {
        group.scale = markup.groupMMPerPoint;
        group.scaledOrder = int(m_scaled.size());
        m_scaled.append(*markup.groupID);
    }
}

std::optional<double> ScaledGroupAreas::scaleAt(const PagePoint& point) const
{
    std::optional<double> answer;
    double bestArea = 0;
    for (const QUuid& id : m_scaled) {
        const Group group = m_groups.value(id);
        const QRectF& r = group.bounds;
        const bool inside = point.x >= r.left() && point.x <= r.right() && point.y >= r.top() && point.y <= r.bottom();
        if (!inside)
            continue;
        const double area = r.width() * r.height();
        // The strict comparison keeps the earlier group on a tie. For example, a point inside
        // areas of 100 and 40 takes the scale of the group whose area is 40.
        if (!answer || area < bestArea) {
            answer = group.scale;
            bestArea = area;
        }
    }
    return answer;
}
