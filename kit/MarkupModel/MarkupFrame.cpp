// The frame of a Markup that every other geometric operation reads: how its stored points
// map to the page when it is rotated, the bounds of its points, the text box kept in two of
// its points, and the leaders of callouts and noted clouds.
#include "Markup.h"

#include <algorithm>
#include <cmath>

namespace {

// cloudNoteStart as the frame reads it, within 0…points.count: a negative index (which no
// edit stores) counts as 0 and one past the points as the count, so nothing reads outside
// the points.
std::optional<qsizetype> effectiveNoteStart(const Markup& markup)
{
    if (!markup.cloudNoteStart)
        return std::nullopt;
    // Example: cloudNoteStart 10 on 6 points reads as 6, so the outline is all six points and
    // there is no room for a note.
    return static_cast<qsizetype>(std::clamp<qint64>(*markup.cloudNoteStart, 0, markup.points.size()));
}

PageRect boundsOf(const QList<PagePoint>& points)
{
    // No points give the default PageRect; one point gives a zero-size rect at that point.
    if (points.isEmpty())
        return {};
    double minX = points.first().x, maxX = minX;
    double minY = points.first().y, maxY = minY;
    for (const PagePoint& p : points) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    return {minX, minY, maxX - minX, maxY - minY};
}

} // namespace

PagePoint Markup::rotationCenter() const
{
    // The centre of the stored, unrotated points' bounds, which include a callout's or noted
    // cloud's box and leader points.
    return geometryBounds().center();
}

QTransform Markup::rotationTransform() const
{
    if (!isRotated())
        return {};
    const PagePoint c = rotationCenter();
    // Translate to the centre, turn, translate back: each step applies before the previous.
    QTransform t;
    t.translate(c.x, c.y);
    t.rotate(*rotation);
    t.translate(-c.x, -c.y);
    return t;
}

PagePoint Markup::pagePoint(const PagePoint& fromModel) const
{
    if (!isRotated())
        return fromModel;
    return PagePoint::fromQPointF(rotationTransform().map(fromModel.qPointF()));
}

PagePoint Markup::modelPoint(const PagePoint& fromPage) const
{
    if (!isRotated())
        return fromPage;
    // The inverse of pagePoint: it brings a page position into the stored frame so it can be
    // compared with points.
    return PagePoint::fromQPointF(rotationTransform().inverted().map(fromPage.qPointF()));
}

QList<PagePoint> Markup::pageSpacePoints() const
{
    if (!isRotated())
        return points;
    const QTransform t = rotationTransform();
    QList<PagePoint> mapped;
    mapped.reserve(points.size());
    for (const PagePoint& p : points)
        mapped.append(PagePoint::fromQPointF(t.map(p.qPointF())));
    return mapped;
}

PageRect Markup::geometryBounds() const
{
    return boundsOf(points);
}

PageRect Markup::pageBounds(const PageRect& ofModelRect) const
{
    if (!isRotated())
        return ofModelRect;
    const QTransform t = rotationTransform();
    const PageRect& r = ofModelRect;
    // The four corners are mapped and boxed again, so a turned rect grows. Example: a 10 × 10
    // square turned 45° gives about 14.14 × 14.14.
    return boundsOf({PagePoint::fromQPointF(t.map(QPointF(r.x, r.y))),
                     PagePoint::fromQPointF(t.map(QPointF(r.x + r.width, r.y))),
                     PagePoint::fromQPointF(t.map(QPointF(r.x + r.width, r.y + r.height))),
                     PagePoint::fromQPointF(t.map(QPointF(r.x, r.y + r.height)))});
}

qsizetype Markup::textBoxIndex() const
{
    // Every kind but a cloud keeps its text box in the first two points. A cloud keeps it at its
    // note start, or at points.size() when it has none, which leaves textBox() empty and puts no
    // leaders after it.
    if (kind != MarkupKind::cloud)
        return 0;
    return effectiveNoteStart(*this).value_or(points.size());
}

PageRect Markup::textBox() const
{
    const qsizetype i = textBoxIndex();
    if (points.size() < i + 2)
        return {};
    return PageRect::fromCorners(points.at(i), points.at(i + 1));
}

Markup Markup::settingBox(const PageRect& box) const
{
    const qsizetype i = textBoxIndex();
    // A cloud without two note points has no box to set. Any other kind with fewer than two points
    // has its points replaced by just the box.
    if (kind == MarkupKind::cloud && points.size() < i + 2)
        return *this;
    Markup copy = *this;
    QList<PagePoint> newPoints = points.mid(0, i);
    newPoints.append({box.x, box.y});
    // The box is stored as its (x, y) corner and the corner diagonally across; points after the
    // old box, such as leaders, are kept in order.
    newPoints.append({box.x + box.width, box.y + box.height});
    if (points.size() > i + 2)
        newPoints.append(points.mid(i + 2));
    copy.points = newPoints;
    return copy;
}

bool Markup::carriesLeaders() const
{
    return kind == MarkupKind::callout || cloudHasNote();
}

QList<Markup::CalloutLeaderPair> Markup::calloutLeaderPairs() const
{
    QList<CalloutLeaderPair> pairs;
    if (!carriesLeaders())
        return pairs;
    // After the box the points pair up as head then elbow, and an odd last point is left out.
    // Example: a callout with 7 points has its box in 0–1 and leaders (2, 3) and (4, 5).
    for (qsizetype head = textBoxIndex() + 2; head + 1 < points.size(); head += 2)
        pairs.append({points.at(head), points.at(head + 1)});
    return pairs;
}

QList<PagePoint> Markup::calloutHeads() const
{
    QList<PagePoint> heads;
    for (const CalloutLeaderPair& pair : calloutLeaderPairs())
        heads.append(pair.head);
    return heads;
}

QList<Markup::CalloutLeader> Markup::calloutLeaders() const
{
    QList<CalloutLeader> leaders;
    const PageRect box = textBox();
    for (const CalloutLeaderPair& pair : calloutLeaderPairs()) {
        // The tail is the elbow clamped into the text box, which is the box point nearest the
        // elbow and where the leader leaves the box.
        const PagePoint tail{std::clamp(pair.elbow.x, box.x, box.x + box.width),
                             std::clamp(pair.elbow.y, box.y, box.y + box.height)};
        leaders.append({tail, pair.elbow, pair.head});
    }
    return leaders;
}

PagePoint Markup::defaultCalloutElbow(const PageRect& box, const PagePoint& head, double fontSize)
{
    const double x = box.x, y = box.y, w = box.width, h = box.height;
    // Each gap is how far the head lies beyond that edge of the box, negative when it is not
    // beyond it; gx and gy keep the larger gap on each axis.
    const double left = x - head.x;
    const double right = head.x - (x + w);
    const double below = y - head.y;
    const double above = head.y - (y + h);
    const double gx = std::max(left, right);
    const double gy = std::max(below, above);
    const bool headOnRight = left <= right;
    const bool headAbove = below <= above;

    double horizontalOffset = 4;
    double verticalOffset = 4;
    // A head inside the box on both axes gets the 4-point offsets. Otherwise each offset is half
    // its gap, capped at 1.5 font sizes and at least 4.
    if (!(gx <= 0 && gy <= 0)) {
        horizontalOffset = std::max(std::min(gx / 2, 1.5 * fontSize), 4.0);
        verticalOffset = std::max(std::min(gy / 2, 1.5 * fontSize), 4.0);
    }
    // The elbow goes off the middle of the box side on the axis with the larger gap, and a tie
    // goes sideways. Example: box (0, 0, 100, 20), head (200, 10) and font 10 give gx 100, gy −10
    // and offset 15, so the elbow is (115, 10).
    if (gx < gy)
        return headAbove ? PagePoint{x + w / 2, y + h + verticalOffset} : PagePoint{x + w / 2, y - verticalOffset};
    return headOnRight ? PagePoint{x + w + horizontalOffset, y + h / 2} : PagePoint{x - horizontalOffset, y + h / 2};
}

Markup Markup::autoAdjustingElbows(const Markup& previous) const
{
    if (!carriesLeaders())
        return *this;
    const QList<CalloutLeaderPair> pairs = calloutLeaderPairs();
    const QList<CalloutLeaderPair> previousPairs = previous.calloutLeaderPairs();
    const PageRect previousBox = previous.textBox();
    const double previousFont = previous.fontSize.value_or(defaultElbowFontSize);
    const PageRect box = textBox();
    const double font = fontSize.value_or(defaultElbowFontSize);

    Markup copy = *this;
    const qsizetype count = std::min(pairs.size(), previousPairs.size());
    for (qsizetype i = 0; i < count; ++i) {
        const PagePoint previousDefault = defaultCalloutElbow(previousBox, previousPairs.at(i).head, previousFont);
        // An elbow within 0.01 of where the old box, head and font would put it by default counts
        // as never moved, and it is recomputed for the new ones. Any other elbow stays where it
        // was. Pairs match by index up to the shorter list, and textBoxIndex() + 3 + 2i is leader
        // i's elbow.
        if (previousPairs.at(i).elbow.distance(previousDefault) < 0.01)
            copy.points[textBoxIndex() + 3 + 2 * i] = defaultCalloutElbow(box, pairs.at(i).head, font);
    }
    return copy;
}

bool Markup::cloudHasNote() const
{
    const auto start = effectiveNoteStart(*this);
    // A note needs room for its two box points after the note start.
    return kind == MarkupKind::cloud && start && points.size() >= *start + 2;
}

QList<PagePoint> Markup::cloudOutline() const
{
    // The points before the note start, or every point when no note start is set.
    return points.mid(0, effectiveNoteStart(*this).value_or(points.size()));
}
