/*
 * Turns a text selection's character boxes into highlight runs and a textHighlight markup, and
 * reads those runs back. runRects cleans one line's boxes, sorts them along the reading direction
 * and merges close neighbours. markup stores each run as a pair of corner points.
 * Markup::textHighlightRects rebuilds rectangles from consecutive point pairs, so both sides
 * depend on that pairing.
 */
#include "TextHighlightGeometry.h"

#include "Markup.h"

#include <algorithm>
#include <cmath>

namespace {

PageRect unionOf(const PageRect& a, const PageRect& b)
{
    const double minX = std::min(a.x, b.x);
    const double minY = std::min(a.y, b.y);
    const double maxX = std::max(a.x + a.width, b.x + b.width);
    const double maxY = std::max(a.y + a.height, b.y + b.height);
    return {minX, minY, maxX - minX, maxY - minY};
}

bool usableSide(double side)
{
    // NaN and infinity fail isfinite, and a zero side leaves no area.
    return std::isfinite(side) && side != 0;
}

} // namespace

QList<PageRect> TextHighlightGeometry::runRects(const QList<PageRect>& forCharacterRects, int pageRotation)
{
    QList<PageRect> boxes;
    for (PageRect box : forCharacterRects) {
        // A box without a finite position cannot be ordered along the line either.
        if (!usableSide(box.width) || !usableSide(box.height) || !std::isfinite(box.x) || !std::isfinite(box.y))
            continue;
        // A negative width means x is the right edge. Example: x 10, width -4 becomes x 6, width
        // 4.
        if (box.width < 0) {
            box.x += box.width;
            box.width = -box.width;
        }
        if (box.height < 0) {
            box.y += box.height;
            box.height = -box.height;
        }
        boxes.append(box);
    }
    if (boxes.isEmpty())
        return {};

    PageRect all = boxes.first();
    for (const PageRect& box : boxes)
        all = unionOf(all, box);
    // A line of text is longer than it is thick, so the longer side of the union is taken as the
    // reading direction.
    bool horizontal = all.height < all.width;
    double thickness = horizontal ? all.height : all.width;
    const double longer = std::max(all.width, all.height);
    const double shorter = std::min(all.width, all.height);
    // Within 20% of square, for example a single 10 × 11 character, the shape decides nothing and
    // the page rotation is used instead. The double modulo brings negative rotations into 0…359.
    if (longer < 1.2 * shorter) {
        const int r = ((pageRotation % 360) + 360) % 360;
        horizontal = r == 0 || r == 180;
        thickness = horizontal ? all.height : all.width;
    }

    // The stable sort keeps boxes with equal starts in their input order.
    std::stable_sort(boxes.begin(), boxes.end(),
                     [horizontal](const PageRect& a, const PageRect& b) { return horizontal ? a.x < b.x : a.y < b.y; });

    QList<PageRect> runs;
    runs.append(boxes.first());
    for (qsizetype i = 1; i < boxes.size(); ++i) {
        const PageRect& box = boxes.at(i);
        PageRect& last = runs.last();
        // Gap from the end of the run to the start of this box; overlapping boxes give a negative
        // gap and always join. Example: thickness 10, a run ending at 50 and a box at 58 give a
        // gap of 8, so the box joins.
        const double gap = horizontal ? box.x - (last.x + last.width) : box.y - (last.y + last.height);
        // A NaN gap fails the test and starts a new run.
        if (gap <= thickness * runGapRatio)
            last = unionOf(last, box);
        else
            runs.append(box);
    }
    return runs;
}

std::optional<Markup> TextHighlightGeometry::markup(const QList<PageRect>& forRunRects, qint64 pageIndex,
                                                    const MarkupStyle& style, const std::optional<QString>& text)
{
    QList<PagePoint> points;
    for (const PageRect& run : forRunRects) {
        // The negated test drops NaN sides as well as non-positive ones.
        if (!(run.width > 0 && run.height > 0))
            continue;
        // Origin corner, then opposite corner: the pair order that textHighlightRects reads back.
        points.append({run.x, run.y});
        points.append({run.x + run.width, run.y + run.height});
    }
    if (points.isEmpty())
        return std::nullopt;

    Markup markup;
    markup.schemaVersion = MarkupSchema::current;
    markup.pageIndex = pageIndex;
    markup.kind = MarkupKind::textHighlight;
    markup.points = points;
    markup.style = style;
    if (text) {
        // QString::trimmed strips all white space at both ends, which includes line breaks.
        const QString trimmed = text->trimmed();
        if (!trimmed.isEmpty())
            markup.text = trimmed;
    }
    return markup;
}

QList<PageRect> Markup::textHighlightRects() const
{
    QList<PageRect> rects;
    if (kind != MarkupKind::textHighlight)
        return rects;
    // An unpaired last point is ignored.
    for (qsizetype k = 0; 2 * k + 1 < points.size(); ++k)
        rects.append(PageRect::fromCorners(points.at(2 * k), points.at(2 * k + 1)));
    return rects;
}
