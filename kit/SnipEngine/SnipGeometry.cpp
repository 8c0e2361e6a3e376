/*
 * Builds snip markups and works out where their content lies, how large it is drawn and how it is
 * cropped. snip makes the markup, and boxTransform holds the one mapping from content to sheet
 * that every other function goes through. snipBoxTransform, snipScale and settingSnipScale measure
 * against the payload page's media box, which payloadMediaBox reads through SnipEngine::page.
 * snipContentTransform measures against the source rectangle instead. snipCropped inverts that
 * mapping to find the source region for a wanted box, and applyingSnipCrop writes the result into
 * a copy. No state is shared; every function returns a new value.
 */
#include "SnipGeometry.h"

#include "SnipEngine.h"

#include <QUuid>

#include <cmath>

namespace {

// boxOf indexes points[0] and points[1], so every caller checks this first to keep those indices
// valid.
bool isSnipWithBox(const Markup& markup)
{
    return markup.kind == MarkupKind::snip && markup.points.size() >= 2;
}

QRectF boxOf(const Markup& markup)
{
    return PageRect::fromCorners(markup.points[0], markup.points[1]).qRectF();
}

bool isOdd(qint64 turns)
{
    // C++ % keeps the dividend's sign, so adding 4 first makes negative counts work: for -3, -3 %
    // 4 is -3, plus 4 is 1, which is odd.
    return ((turns % 4) + 4) % 2 != 0;
}

bool positive(const QRectF& rect)
{
    // Written as comparisons, so a NaN side also counts as empty.
    return rect.width() > 0 && rect.height() > 0;
}

} // namespace

qint64 SnipGeometry::turns(int sourceRotation, int destinationRotation)
{
    // Division truncates toward zero, as the rotations are whole quarter turns.
    const qint64 t = qint64(destinationRotation / 90) - qint64(sourceRotation / 90);
    // For a source at 90 and a destination at 0, t is 0 - 1 = -1, which maps to 3. For a source at
    // 270 and a destination at 90, t is 1 - 3 = -2, which maps to 2.
    return ((t % 4) + 4) % 4;
}

Markup SnipGeometry::snip(const QByteArray& data, std::optional<qint64> sourcePageIndex, const PageRect& sourceRect,
                          const PagePoint& centre, qint64 pageIndex, int sourceRotation, int destinationRotation,
                          const MarkupStyle& style, double scale, std::optional<double> sourceMMPerPoint,
                          std::optional<QList<PagePoint>> sourcePolygon)
{
    const qint64 t = turns(sourceRotation, destinationRotation);
    const bool odd = isOdd(t);
    // These are half sides, with the source sides swapped for odd turns. For a 200 × 100 source at
    // scale 0.5 with t = 1, hx is 25 and hy is 50, giving a 50 × 100 box around centre.
    const double hx = scale * (odd ? sourceRect.height : sourceRect.width) / 2;
    const double hy = scale * (odd ? sourceRect.width : sourceRect.height) / 2;
    Markup markup;
    markup.schemaVersion = 2;
    markup.id = QUuid::createUuid();
    markup.pageIndex = pageIndex;
    markup.kind = MarkupKind::snip;
    markup.points = {{centre.x - hx, centre.y - hy}, {centre.x + hx, centre.y + hy}};
    markup.style = style;
    markup.snipData = data;
    markup.snipSourcePageIndex = sourcePageIndex;
    markup.snipSourceRect = sourceRect;
    markup.snipSourcePolygon = std::move(sourcePolygon);
    markup.snipSourceMMPerPoint = sourceMMPerPoint;
    markup.symbolTurns = Markup::normalizedSymbolTurns(t);
    return markup;
}

QTransform SnipGeometry::boxTransform(const QRectF& source, const QRectF& box, qint64 turns, bool flipped)
{
    // Turns are normalised again here because callers pass stored symbolTurns, which may lie
    // outside 0 to 3.
    const qint64 t = ((turns % 4) + 4) % 4;
    const bool odd = t % 2 != 0;
    // Each factor scales a content side onto the box side it lies along after turning. For a 100 ×
    // 50 source, a 40 × 80 box and t = 1, sx is 80 / 100 and sy is 40 / 50, both 0.8.
    const double sx = (odd ? box.height() : box.width()) / source.width();
    const double sy = (odd ? box.width() : box.height()) / source.height();
    QTransform turn;
    turn.rotate(90.0 * double(t));
    // Applied to a content point first step first (Qt multiplies left to right).
    return QTransform::fromTranslate(-source.center().x(), -source.center().y()) * QTransform::fromScale(sx, sy) *
           QTransform::fromScale(flipped ? -1 : 1, 1) * turn *
           QTransform::fromTranslate(box.center().x(), box.center().y());
}

std::optional<QRectF> SnipGeometry::payloadMediaBox(const Markup& markup)
{
    if (markup.kind != MarkupKind::snip || !markup.snipData)
        return std::nullopt;
    // A payload that SnipEngine cannot parse gives a null page, and so no media box.
    const PdfPage page = SnipEngine::page(*markup.snipData);
    if (page.isNull())
        return std::nullopt;
    return page.mediaBox();
}

std::optional<QTransform> SnipGeometry::snipBoxTransform(const Markup& markup)
{
    if (!isSnipWithBox(markup))
        return std::nullopt;
    const std::optional<QRectF> media = payloadMediaBox(markup);
    const QRectF box = boxOf(markup);
    // The emptiness checks keep boxTransform from dividing by a zero source side.
    if (!media || !positive(*media) || !positive(box))
        return std::nullopt;
    return boxTransform(*media, box, markup.symbolTurns.value_or(0), markup.symbolFlipped.value_or(false));
}

std::optional<QTransform> SnipGeometry::snipContentTransform(const Markup& markup)
{
    if (!isSnipWithBox(markup) || !markup.snipSourceRect)
        return std::nullopt;
    // Content space here is source-local, so only the source rectangle's size matters and its
    // origin is dropped.
    const QRectF source(0, 0, markup.snipSourceRect->width, markup.snipSourceRect->height);
    const QRectF box = boxOf(markup);
    if (!positive(source) || !positive(box))
        return std::nullopt;
    return boxTransform(source, box, markup.symbolTurns.value_or(0), markup.symbolFlipped.value_or(false));
}

std::optional<double> SnipGeometry::snipScale(const Markup& markup)
{
    if (!isSnipWithBox(markup))
        return std::nullopt;
    const std::optional<QRectF> media = payloadMediaBox(markup);
    if (!media || !positive(*media))
        return std::nullopt;
    const PageRect g = markup.geometryBounds();
    // The two ratios differ when the box is stretched. For a 100 × 50 media box and a 200 × 110
    // box with even turns, the result is (2 + 2.2) / 2 = 2.1.
    if (isOdd(markup.symbolTurns.value_or(0)))
        return (g.height / media->width() + g.width / media->height()) / 2;
    return (g.width / media->width() + g.height / media->height()) / 2;
}

std::optional<double> SnipGeometry::snipScaleMatchingSheet(const Markup& markup, double mmPerPoint)
{
    // The negated comparisons also reject NaN calibrations.
    if (markup.kind != MarkupKind::snip || !markup.snipSourceMMPerPoint || !(*markup.snipSourceMMPerPoint > 0) ||
        !(mmPerPoint > 0))
        return std::nullopt;
    // For a source at 0.5 mm per point on a sheet at 0.25, the scale is 2, so each source point
    // (0.5 mm) spans two sheet points (also 0.5 mm).
    return *markup.snipSourceMMPerPoint / mmPerPoint;
}

Markup SnipGeometry::settingSnipScale(const Markup& markup, double factor)
{
    if (!isSnipWithBox(markup) || !(factor > 0) || !std::isfinite(factor))
        return markup;
    const std::optional<QRectF> media = payloadMediaBox(markup);
    if (!media || !positive(*media))
        return markup;
    const bool odd = isOdd(markup.symbolTurns.value_or(0));
    // For a 100 × 50 media box, factor 2 and odd turns, the box becomes 100 wide and 200 high.
    const double w = factor * (odd ? media->height() : media->width());
    const double h = factor * (odd ? media->width() : media->height());
    // The box is resized about the present bounds' centre, so the snip stays where it was placed.
    const PagePoint c = markup.geometryBounds().center();
    const PagePoint low{c.x - w / 2, c.y - h / 2};
    const PagePoint high{c.x + w / 2, c.y + h / 2};
    // A factor that is finite but huge would make corners no drawing can store.
    if (!std::isfinite(low.x) || !std::isfinite(low.y) || !std::isfinite(high.x) || !std::isfinite(high.y) ||
        !(high.x - low.x > 0) || !(high.y - low.y > 0))
        return markup;
    // Only the two points change; the turns, the flip, the payload and the source fields carry
    // over.
    Markup copy = markup;
    copy.points = {low, high};
    return copy;
}

std::optional<SnipGeometry::Crop> SnipGeometry::snipCropped(const Markup& markup, const PageRect& toBox,
                                                            const PageRect& sourceBounds)
{
    const std::optional<QTransform> content = snipContentTransform(markup);
    if (!content || !markup.snipSourceRect || !content->isInvertible())
        return std::nullopt;
    const PageRect s = *markup.snipSourceRect;
    // The inverse takes the wanted sheet box back into source-local space. Quarter turns, scales
    // and flips keep rectangles axis-aligned, so the bounding rectangle that mapRect returns is
    // exact.
    const QRectF l = content->inverted().mapRect(toBox.qRectF());
    // Adding the source origin moves the edge into source page space before clamping. With s.x at
    // 100 and l.left() at -20 the edge is 80; with sourceBounds.x at 90 it is clamped to 90. This
    // is how a crop can grow past the present cut.
    const double x0 = std::max(s.x + l.left(), sourceBounds.x);
    const double x1 = std::min(s.x + l.left() + l.width(), sourceBounds.x + sourceBounds.width);
    // Each side must be wider than one point; NaN fails this test as well.
    if (!(x1 - x0 > 1))
        return std::nullopt;
    const double y0 = std::max(s.y + l.top(), sourceBounds.y);
    const double y1 = std::min(s.y + l.top() + l.height(), sourceBounds.y + sourceBounds.height);
    if (!(y1 - y0 > 1))
        return std::nullopt;
    const PageRect sourceRect{x0, y0, x1 - x0, y1 - y0};
    // The clamped region is mapped forward again, so the returned box shrinks to what the bounds
    // can actually show.
    const QRectF box = content->mapRect(QRectF(x0 - s.x, y0 - s.y, x1 - x0, y1 - y0));
    return Crop{sourceRect, PageRect::fromQRectF(box)};
}

Markup SnipGeometry::applyingSnipCrop(const Markup& markup, const PageRect& box, const PageRect& sourceRect,
                                      const QByteArray& data)
{
    Markup copy = markup;
    // The box is stored as origin and far corner, so a box with positive sides keeps the first
    // point as the low corner.
    copy.points = {{box.x, box.y}, {box.x + box.width, box.y + box.height}};
    copy.snipSourceRect = sourceRect;
    copy.snipData = data;
    return copy;
}
