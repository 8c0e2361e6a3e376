// The operations of a revision cloud markup: its outline, arc size, bounds and scalloped
// path, its note, and node edits that keep the note's place in the points.
#include "Markup.h"

#include "CloudGeometry.h"

#include <algorithm>
#include <cmath>
#include <limits>

double Markup::cloudArcSize() const
{
    // The style's arc size, or CloudGeometry's default when the style leaves it unset.
    return style.cloudArc.value_or(CloudGeometry::defaultArc);
}

PageRect Markup::cloudOutlineBounds() const
{
    // Bounds of the outline alone, not the note's points; a cloud with no outline points gives the
    // default PageRect.
    const QList<PagePoint> outline = cloudOutline();
    if (outline.isEmpty())
        return {};
    double minX = outline.first().x, maxX = minX;
    double minY = outline.first().y, maxY = minY;
    for (const PagePoint& p : outline) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    return {minX, minY, maxX - minX, maxY - minY};
}

QPainterPath Markup::cloudPath() const
{
    return CloudGeometry::path(cloudOutline(), cloudArcSize());
}

std::optional<PagePoint> Markup::nearestCloudOutlinePoint(const PagePoint& to) const
{
    const QList<PagePoint> outline = cloudOutline();
    const qsizetype n = outline.size();
    if (n == 0)
        return std::nullopt;
    if (n == 1)
        return outline.first();

    std::optional<PagePoint> nearest;
    double nearestDistance = std::numeric_limits<double>::infinity();
    for (qsizetype i = 0; i < n; ++i) {
        const PagePoint& v = outline.at(i);
        // The modulo joins the last point back to the first, so every edge of the closed outline
        // is tried.
        const PagePoint& w = outline.at((i + 1) % n);
        const double dx = w.x - v.x;
        const double dy = w.y - v.y;
        const double lengthSquared = dx * dx + dy * dy;
        // The projection onto the edge is clamped to its ends, and a zero-length edge uses its
        // start. Example: edge (0, 0)–(10, 0) and to (4, 3) give t 0.4, candidate (4, 0), distance
        // 3.
        double t = lengthSquared > 0 ? ((to.x - v.x) * dx + (to.y - v.y) * dy) / lengthSquared : 0;
        t = std::clamp(t, 0.0, 1.0);
        const PagePoint candidate{v.x + t * dx, v.y + t * dy};
        const double d = candidate.distance(to);
        // Non-finite distances are skipped, so an outline made only of NaN points yields nothing.
        if (std::isfinite(d) && d < nearestDistance) {
            nearestDistance = d;
            nearest = candidate;
        }
    }
    return nearest;
}

Markup Markup::addingCloudNote(const PagePoint& boxAt, double fontSize, const std::optional<QString>& text) const
{
    if (kind != MarkupKind::cloud || cloudHasNote())
        return *this;
    // The head falls back to the outline's centre only when no nearest point exists.
    const PagePoint head = nearestCloudOutlinePoint(boxAt).value_or(cloudOutlineBounds().center());
    Markup copy = *this;
    // The note follows the outline: two box corners, both at boxAt so the box starts empty, then
    // the leader head and its elbow. The elbow is placed last because copy.textBox() needs
    // cloudNoteStart and both corners already in place.
    copy.cloudNoteStart = points.size();
    copy.text = text;
    copy.fontSize = fontSize;
    copy.points.append(boxAt);
    copy.points.append(boxAt);
    copy.points.append(head);
    copy.points.append(defaultCalloutElbow(copy.textBox(), head, fontSize));
    return copy;
}

Markup Markup::removingCloudNote() const
{
    if (kind != MarkupKind::cloud || !cloudNoteStart)
        return *this;
    Markup copy = *this;
    // Truncating to the outline drops the box and leader points; fontSize is left as it was.
    copy.points = cloudOutline();
    copy.cloudNoteStart.reset();
    copy.text.reset();
    return copy;
}

Markup Markup::insertingNode(const PagePoint& point, qsizetype at) const
{
    if (at < 0 || at > points.size())
        return *this;
    Markup copy = *this;
    copy.points.insert(at, point);
    // A point inserted at or before the note start pushes the note back by one, so its box and
    // leaders keep their points. Example: with note start 4, an insert at 4 joins the outline and
    // the note then starts at 5.
    if (kind == MarkupKind::cloud && cloudNoteStart && *cloudNoteStart >= at)
        ++*copy.cloudNoteStart;
    return copy;
}

Markup Markup::removingNode(qsizetype at) const
{
    if (at < 0 || at >= points.size())
        return *this;
    Markup copy = *this;
    copy.points.removeAt(at);
    // Only a removal strictly before the note start moves it. Removing the note start itself takes
    // the note's first corner and leaves the start in place.
    if (kind == MarkupKind::cloud && cloudNoteStart && *cloudNoteStart > at)
        --*copy.cloudNoteStart;
    return copy;
}
