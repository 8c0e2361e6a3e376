// The geometry of a Markup on top of its frame: the rectangle its drawing occupies, the
// whole-markup transforms of the editing commands, the resolved line endings and line text,
// the hit test of selection and the straight segments whose lengths can be typed.
#include "Markup.h"

#include "CloudGeometry.h"
#include "Symbols/RebarShapes.h"
#include "TextLayout/MarkupText.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace {

// These kinds carry symbolTurns and symbolFlipped, which rotated90 and mirrored keep in step with
// their points.
bool isSymbolLike(MarkupKind kind)
{
    return kind == MarkupKind::snip || kind == MarkupKind::symbol || kind == MarkupKind::rebar ||
           kind == MarkupKind::steelProfile;
}

// A scale factor the transforms act on: finite, positive and not 1.
bool isScaleFactor(double factor)
{
    return std::isfinite(factor) && factor > 0 && factor != 1;
}

// The room a one-line label takes: max(ceil(width + 2), 20) in the default font.
double labelWidth(const QString& text, double fontSize)
{
    return MarkupText::textNaturalWidth(text, fontSize);
}

PagePoint rotatedAbout(const PagePoint& p, const PagePoint& pivot, double degrees)
{
    // Example: (1, 0) turned about (0, 0) by 90 gives (0, 1), up to rounding in cos.
    const double radians = degrees * std::numbers::pi / 180;
    const double c = std::cos(radians);
    const double s = std::sin(radians);
    const double dx = p.x - pivot.x;
    const double dy = p.y - pivot.y;
    return {pivot.x + dx * c - dy * s, pivot.y + dx * s + dy * c};
}

// Inside r grown by t on every side, edges included; a negative extent counts as zero.
bool insideGrown(const PageRect& r, double t, const PagePoint& p)
{
    const PageRect grown{r.x - t, r.y - t, std::max(r.width + 2 * t, 0.0), std::max(r.height + 2 * t, 0.0)};
    return grown.contains(p);
}

// Whether p lies within reach of a leader. Walks the stored points as calloutLeaders() reads
// them, without making the list: a callout may carry very many leaders.
bool nearLeader(const Markup& markup, const PagePoint& p, double reach)
{
    bool near = false;
    // The callback returns false to stop the walk at the first leader within reach, so near then
    // holds the result for the last leader tested.
    markup.forEachLeader([&](const PagePoint& tail, const PagePoint& elbow, const PagePoint& head) {
        near = Markup::distance(p, tail, elbow) <= reach || Markup::distance(p, elbow, head) <= reach;
        return !near;
    });
    return near;
}

bool hitsPolygon(const QList<PagePoint>& points, bool filled, const PagePoint& p, double reach)
{
    // A hit is inside a filled polygon or within reach of its closed outline, closing edge
    // included.
    return (filled && Markup::polygonContains(p, points)) || Markup::distance(p, points, true) <= reach;
}

} // namespace

// --- Drawn bounds ---

PageRect Markup::renderBounds() const
{
    // Half the stroke plus one point is the default margin for a stroked outline.
    const double h = style.lineWidth / 2 + 1;
    const double endSize = resolvedEndEnding().size;
    const double badge = number ? calloutNumberRadius() : 0;

    double pad = h;
    // The first switch sets the base pad by kind, and the second adds to it or replaces it. A
    // measurement then adds its label room or, as a legend, replaces everything with 2, so the
    // order of the three steps decides the result.
    switch (kind) {
    case MarkupKind::text:
        pad = 2;
        break;
    case MarkupKind::textHighlight:
        pad = 1;
        break;
    case MarkupKind::line:
    case MarkupKind::arrow:
    case MarkupKind::polyline: {
        const double startSize = style.startEnding ? style.startEnding->size : 0;
        const auto lineText = resolvedLineText();
        // Example: line width 2 gives h 2; a start ending of 0, an end of 9 and no line text give
        // pad 2 + 9 = 11.
        pad = h + std::max(startSize, endSize) + (lineText ? lineText->size : 0);
        break;
    }
    default:
        break;
    }

    switch (kind) {
    case MarkupKind::callout:
        // A callout's arrowhead or number badge, whichever is larger, can reach past its points.
        pad += std::max(endSize, badge);
        break;
    case MarkupKind::snip:
        // A snip replaces the pad: the stroke margin when it has a border, 2 without.
        pad = style.borderColor ? h : 2;
        break;
    case MarkupKind::cloud:
        // A cloud adds its arc size for the scallops, plus the larger of its badge and its
        // arrowhead; the arrowhead counts only when a note carries leaders.
        pad += cloudArcSize() + std::max(cloudHasNote() ? endSize : 0, badge);
        break;
    case MarkupKind::rebar:
        pad = h + rebarLabelReach();
        break;
    case MarkupKind::triangle: {
        const double size = fontSize.value_or(defaultLabelFontSize);
        double widest = 0;
        for (TriangleValue value : {TriangleValue::sideA, TriangleValue::sideB, TriangleValue::sideC,
                                    TriangleValue::angleA, TriangleValue::angleB, TriangleValue::angleC})
            widest = std::max(widest, labelWidth(triangleValueText(value, true), size));
        // The pad leaves room for the widest of the six value labels: 2.2 font sizes out, plus
        // half that label's width.
        pad += 2.2 * size + widest / 2;
        break;
    }
    case MarkupKind::groupFrame:
        if (const auto title = groupFrameTitle()) {
            const double size = fontSize.value_or(defaultGroupTitleFontSize);
            pad += 2.2 * size + labelWidth(*title, size) / 2;
        }
        break;
    default:
        break;
    }

    if (measurement) {
        if (measurement->type == MeasurementType::legend) {
            pad = 2;
        } else {
            const double size = fontSize.value_or(defaultLabelFontSize);
            double width = labelWidth(measurementValueText().value_or(QString()), size);
            double lines = 2.5;
            if (const auto label = measurementOnSheetLabel()) {
                const double natural = MarkupText::attributedText(*label, 0.85 * size).suggestedSize().width();
                width = std::max(width, std::ceil(natural + 2));
                lines = 3.5;
            }
            // A value label may sit beside its anchor (a font size plus half its width) or below
            // it (2.5 lines, or 3.5 with a sheet label), and the pad covers the larger. Example:
            // font 10, width 40 and no sheet label give beside 30 and below 25, so pad grows by
            // 30.
            const double beside = size + width / 2;
            const double below = lines * size;
            if (measurement->type == MeasurementType::count) {
                const double symbol = measurement->resolvedSymbolSize();
                // A count also reserves half its symbol, and a label placed below must clear the
                // whole symbol.
                pad += symbol / 2 + std::max(beside, below + symbol);
            } else {
                pad += std::max(beside, below);
            }
        }
    }

    // The pad applies around the page bounds of the rotated geometry, so rotation is taken into
    // account before padding.
    const PageRect r = pageBounds(geometryBounds());
    return {r.x - pad, r.y - pad, r.width + 2 * pad, r.height + 2 * pad};
}

double Markup::rebarLabelReach() const
{
    const std::optional<RebarShapes::Drawing> drawing = rebarDrawing();
    // Zero for anything without a rebar drawing or a box.
    if (!drawing || points.size() < 2)
        return 0;
    const PageRect box = geometryBounds();
    const QRectF ink = drawing->inkBox();
    const bool odd = symbolTurns && (*symbolTurns % 2) != 0;
    const double iw = odd ? ink.height() : ink.width();
    const double ih = odd ? ink.width() : ink.height();
    // The ink fits the box keeping its aspect, with sides swapped on an odd turn count. A scale
    // that is not positive and finite, as from a zero-size box, gives no reach.
    const double k = std::min(box.width / iw, box.height / ih);
    if (!(k > 0) || !std::isfinite(k))
        return 0;
    // The bar fitted into the box as it is drawn: centred, scaled, mirrored, turned.
    QTransform fit = QTransform::fromTranslate(-ink.center().x(), -ink.center().y()) * QTransform::fromScale(k, k);
    if (symbolFlipped.value_or(false))
        fit *= QTransform::fromScale(-1, 1);
    QTransform turn;
    // symbolTurns % 4 keeps a negative sign, so −1 turns by −90°, the same as 270°.
    turn.rotate(double(symbolTurns.value_or(0) % 4) * 90);
    // QTransform products apply the left factor first, so the quarter turns act about the origin
    // before the move to the box centre.
    fit *= turn * QTransform::fromTranslate(box.x + box.width / 2, box.y + box.height / 2);

    // A label's centre lies at most clearance + 0.6·f + room/2 from its anchor, and the label
    // reaches at most room/2 (or its line height) and its padding beyond that centre.
    const double f = std::min(std::max(0.09 * std::max(box.width, box.height), 5.0), 12.0);
    // f is 9% of the longer box side, kept within 5 to 12. Example: a 100 × 40 box gives f 9 and a
    // clearance of 4.05 plus half the stroke plus 1.
    const double clearance = 0.45 * f + style.lineWidth / 2 + 1;
    double reach = 0;
    for (const RebarShapes::Label& label : drawing->labels) {
        if (label.text.isEmpty())
            continue;
        const QPointF anchor = fit.map(label.anchor);
        // How far the anchor lies beyond the box on its worst side, 0 when it is inside.
        const double outside = std::max({box.x - anchor.x(), anchor.x() - (box.x + box.width), box.y - anchor.y(),
                                         anchor.y() - (box.y + box.height), 0.0});
        const double room = labelWidth(label.text, f);
        // The largest reach over all non-empty labels, measured from the box edge.
        reach = std::max(reach, outside + clearance + 0.6 * f + room / 2 + std::max(room / 2, 0.75 * f) + 0.2 * f);
    }
    return reach;
}

// --- Transforms ---

Markup Markup::translated(double x, double y) const
{
    // Only points move. Rotation turns about the bounds centre, which moves with them, so the page
    // shape just shifts.
    Markup copy = *this;
    for (PagePoint& p : copy.points)
        p = {p.x + x, p.y + y};
    return copy;
}

Markup Markup::rotated(double byDegrees, const PagePoint& about) const
{
    // A whole turn changes nothing; an angle that is not a number has nothing to turn by.
    if (!std::isfinite(byDegrees) || std::fmod(byDegrees, 360.0) == 0)
        return *this;
    // Stored points are not turned. The bounds centre travels around about, the whole markup
    // follows it, and the angle accumulates in rotation. Example: centre (10, 0) turned about (0,
    // 0) by 90 moves to (0, 10), a shift of (−10, 10).
    const PagePoint centre = geometryBounds().center();
    const PagePoint moved = rotatedAbout(centre, about, byDegrees);
    Markup copy = translated(moved.x - centre.x, moved.y - centre.y);
    copy.rotation = normalizedRotation(rotationDegrees() + byDegrees);
    return copy;
}

Markup Markup::settingRotation(double degrees) const
{
    Markup copy = *this;
    copy.rotation = normalizedRotation(degrees);
    return copy;
}

Markup Markup::rotated90(bool clockwise, const PagePoint& about) const
{
    Markup copy = *this;
    const double px = about.x, py = about.y;
    // Here the points themselves turn by a quarter and rotation is left alone. Example: about (0,
    // 0), (1, 0) becomes (0, −1) clockwise and (0, 1) anticlockwise.
    for (PagePoint& p : copy.points) {
        p = clockwise ? PagePoint{px + (p.y - py), py - (p.x - px)} : PagePoint{px - (p.y - py), py + (p.x - px)};
    }
    if (isSymbolLike(kind))
        copy.symbolTurns = normalizedSymbolTurns(symbolTurns.value_or(0) + (clockwise ? -1 : 1));
    return copy;
}

Markup Markup::mirrored(bool horizontally, const PagePoint& about) const
{
    Markup copy = *this;
    for (PagePoint& p : copy.points) {
        if (horizontally)
            p.x = 2 * about.x - p.x;
        else
            p.y = 2 * about.y - p.y;
    }
    if (isSymbolLike(kind)) {
        const qint64 turns = symbolTurns.value_or(0);
        // Mirroring across a vertical line negates the turn count; across a horizontal one it
        // gives 2 − turns, a half turn on top of the negation. The flip toggles between true and
        // unset rather than false.
        copy.symbolTurns = normalizedSymbolTurns(horizontally ? -turns : 2 - turns);
        copy.symbolFlipped = symbolFlipped.value_or(false) ? std::nullopt : std::optional<bool>(true);
    }
    if (isRotated())
        copy.rotation = normalizedRotation(-*rotation);
    return copy;
}

Markup Markup::scaled(double by, const PagePoint& about) const
{
    // A factor of 1, zero, a negative number or not a number leaves the markup unchanged.
    if (!isScaleFactor(by))
        return *this;
    Markup copy = *this;
    for (PagePoint& p : copy.points)
        p = {about.x + (p.x - about.x) * by, about.y + (p.y - about.y) * by};
    // Points scale about the given point, then the stroke, font, ending, hatch and line-text sizes
    // scale with them.
    copy.applyUniformSizeScale(by);
    return copy;
}

void Markup::applyUniformSizeScale(double factor)
{
    if (!isScaleFactor(factor))
        return;
    // Mutates in place, with the same factor test as scaled(), so direct callers are guarded too.
    style.lineWidth *= factor;
    if (fontSize)
        *fontSize *= factor;
    if (style.startEnding)
        style.startEnding->size *= factor;
    if (style.endEnding)
        style.endEnding->size *= factor;
    if (style.hatch) {
        style.hatch->spacing *= factor;
        if (style.hatch->lineWidth)
            *style.hatch->lineWidth *= factor;
    }
    if (style.lineText) {
        style.lineText->spacing *= factor;
        style.lineText->size *= factor;
    }
    if (kind == MarkupKind::cloud)
        style.cloudArc = factor * cloudArcSize();
    if (measurement)
        measurement->symbolSize = factor * measurement->resolvedSymbolSize();
    if (kind == MarkupKind::triangle) {
        TriangleSpec spec = triangle.value_or(TriangleSpec::defaultSpec());
        if (!spec.usesPageScale) {
            // A triangle measured in its own units divides unitsPerPoint by the factor, so a
            // length times unitsPerPoint is unchanged. Example: a 10-point side at 1 becomes 20
            // points at 0.5, still 10.
            spec.unitsPerPoint /= factor;
            triangle = spec;
        }
    }
}

Markup Markup::reanchored(const Markup& previous) const
{
    if (!isRotated() || rotation != previous.rotation)
        return *this;
    const PagePoint c = geometryBounds().center();
    const PagePoint before = previous.geometryBounds().center();
    const PagePoint d{c.x - before.x, c.y - before.y};
    // When an edit moves the bounds centre by d, the rotation pivot moves with it, and every
    // untouched point would shift on the page by d minus d turned. Translating by d turned minus d
    // cancels that. Example: rotation 180 and d (4, 0) give a shift of (−8, 0).
    const PagePoint turned = rotatedAbout(d, {0, 0}, *rotation);
    return translated(turned.x - d.x, turned.y - d.y);
}

// --- Line endings and line text ---

double Markup::arrowheadLength() const
{
    // Example: line width 4 gives 14, and any width under about 2.57 gets the floor of 9.
    return std::max(3.5 * style.lineWidth, 9.0);
}

LineEnding Markup::resolvedStartEnding() const
{
    return style.startEnding.value_or(LineEnding{LineEndingShape::none, 0});
}

LineEnding Markup::resolvedEndEnding() const
{
    if (style.endEnding)
        return *style.endEnding;
    // Without an explicit end, arrows, callouts and clouds get a closed arrow sized from the line
    // width; every other kind gets none.
    if (kind == MarkupKind::arrow || kind == MarkupKind::callout || kind == MarkupKind::cloud)
        return {LineEndingShape::closedArrow, arrowheadLength()};
    return {LineEndingShape::none, 0};
}

bool Markup::carriesLineText() const
{
    return kind == MarkupKind::line || kind == MarkupKind::arrow || kind == MarkupKind::polyline;
}

std::optional<LineText> Markup::resolvedLineText() const
{
    // Only lines, arrows and polylines carry line text, and an empty one counts as none.
    if (!carriesLineText() || !style.lineText || style.lineText->isEmpty())
        return std::nullopt;
    return style.lineText;
}

double Markup::calloutNumberRadius() const
{
    // Without a font the badge radius is 0.7 of the default callout font; with one, it is 0.7 of
    // that font but at least 7.
    if (!fontSize)
        return 0.7 * defaultCalloutFontSize;
    return std::max(0.7 * *fontSize, 7.0);
}

// --- Hit testing ---

bool Markup::hitTest(const PagePoint& point, double tolerance) const
{
    if (isRotated()) {
        // A rotated markup is tested by mapping the point back into the stored frame and testing
        // an unrotated copy. Clearing rotation ends the recursion after one step.
        Markup upright = *this;
        upright.rotation.reset();
        return upright.hitTest(modelPoint(point), tolerance);
    }
    const double t = tolerance;
    // Strokes are hit within the tolerance of their outer edge, so half the line width is added.
    const double reach = t + style.lineWidth / 2;
    const bool filled = style.fill.has_value();

    switch (kind) {
    case MarkupKind::text:
    case MarkupKind::snip:
    case MarkupKind::symbol:
    case MarkupKind::rebar:
    case MarkupKind::table:
    case MarkupKind::groupFrame:
    case MarkupKind::steelProfile:
        // Box-like kinds are hit anywhere inside their point bounds grown by the tolerance, filled
        // or not.
        return insideGrown(geometryBounds(), t, point);
    case MarkupKind::pen:
    case MarkupKind::highlighter:
    case MarkupKind::polyline:
        return distance(point, points, false) <= reach;
    case MarkupKind::line:
    case MarkupKind::arrow:
        return points.size() >= 2 && distance(point, points.at(0), points.at(1)) <= reach;
    case MarkupKind::rectangle: {
        if (points.size() < 2)
            return false;
        const PageRect box = PageRect::fromCorners(points.at(0), points.at(1));
        if (filled && insideGrown(box, t, point))
            return true;
        const QList<PagePoint> corners{{box.x, box.y},
                                       {box.x + box.width, box.y},
                                       {box.x + box.width, box.y + box.height},
                                       {box.x, box.y + box.height}};
        // Unfilled, only the border counts, tested as the four edges of a closed path.
        return distance(point, corners, true) <= reach;
    }
    case MarkupKind::ellipse: {
        if (points.size() < 2)
            return false;
        const PageRect box = PageRect::fromCorners(points.at(0), points.at(1));
        // A flat ellipse has no area to test and is never hit.
        if (box.width == 0 || box.height == 0)
            return false;
        const PagePoint c = box.center();
        const double rx = box.width / 2;
        const double ry = box.height / 2;
        const double rho = std::hypot((point.x - c.x) / rx, (point.y - c.y) / ry);
        // rho is 1 on the ellipse and under 1 inside; the distance to the rim is approximated by
        // the mean radius times |rho − 1|. Example: radii 10 and 10 and a point 12 from the centre
        // give rho 1.2 and distance 2.
        return (filled && rho <= 1) || (rx + ry) / 2 * std::abs(rho - 1) <= reach;
    }
    case MarkupKind::polygon:
        return hitsPolygon(points, filled, point, reach);
    case MarkupKind::triangle:
        return points.size() >= 3 && hitsPolygon(points, filled, point, reach);
    case MarkupKind::callout:
        return points.size() >= 2 && (insideGrown(textBox(), t, point) || nearLeader(*this, point, reach));
    case MarkupKind::cloud: {
        const QList<PagePoint> outline = cloudOutline();
        // The scallops reach beyond the straight outline, so the reach grows by the bulge ratio
        // times the arc size.
        if (outline.size() >= 2 && distance(point, outline, true) <= reach + CloudGeometry::bulgeRatio * cloudArcSize())
            return true;
        if (filled && polygonContains(point, outline))
            return true;
        // The note counts only when present, through its box or its leaders.
        return cloudHasNote() && (insideGrown(textBox(), t, point) || nearLeader(*this, point, reach));
    }
    case MarkupKind::textHighlight: {
        const QList<PageRect> runs = textHighlightRects();
        return std::any_of(runs.begin(), runs.end(), [&](const PageRect& run) { return insideGrown(run, t, point); });
    }
    case MarkupKind::measurement:
        if (!measurement)
            return false;
        switch (measurement->type) {
        case MeasurementType::length:
            return points.size() >= 2 && distance(point, points.at(0), points.at(1)) <= reach;
        case MeasurementType::path:
            return distance(point, points, false) <= reach;
        case MeasurementType::area:
            return hitsPolygon(points, filled, point, reach);
        case MeasurementType::count: {
            // A count is hit near any of its points, within half its symbol plus the tolerance;
            // line width plays no part.
            const double radius = t + measurement->resolvedSymbolSize() / 2;
            return std::any_of(points.begin(), points.end(),
                               [&](const PagePoint& p) { return p.distance(point) <= radius; });
        }
        case MeasurementType::legend:
            return insideGrown(textBox(), t, point);
        }
        return false;
    }
    return false;
}

// --- Distances ---

double Markup::distance(const PagePoint& from, const PagePoint& a, const PagePoint& b)
{
    const double dx = b.x - a.x;
    const double dy = b.y - a.y;
    const double lengthSquared = dx * dx + dy * dy;
    // A zero-length segment is treated as its start point.
    if (lengthSquared == 0)
        return from.distance(a);
    // t is the projection of from onto the segment as a fraction of its length, clamped to the
    // ends. Example: a (0, 0), b (10, 0) and from (4, 3) give t 0.4, nearest point (4, 0) and
    // distance 3.
    const double t = std::clamp(((from.x - a.x) * dx + (from.y - a.y) * dy) / lengthSquared, 0.0, 1.0);
    return from.distance({a.x + t * dx, a.y + t * dy});
}

double Markup::distance(const PagePoint& from, const QList<PagePoint>& path, bool closed)
{
    // An empty path is infinitely far away, so no reach test passes.
    if (path.isEmpty())
        return std::numeric_limits<double>::infinity();
    if (path.size() == 1)
        return from.distance(path.first());
    double nearest = std::numeric_limits<double>::infinity();
    for (qsizetype i = 1; i < path.size(); ++i)
        nearest = std::min(nearest, distance(from, path.at(i - 1), path.at(i)));
    if (closed)
        nearest = std::min(nearest, distance(from, path.last(), path.first()));
    return nearest;
}

bool Markup::polygonContains(const PagePoint& point, const QList<PagePoint>& vertices)
{
    if (vertices.size() < 3)
        return false;
    bool inside = false;
    // Even-odd test: a ray to the right of point flips inside at each edge it crosses. The
    // division runs only on edges whose ends lie on opposite sides of point.y, so vj.y − vi.y is
    // never zero there. A point on an edge may fall either way.
    for (qsizetype i = 0, j = vertices.size() - 1; i < vertices.size(); j = i++) {
        const PagePoint& vi = vertices.at(i);
        const PagePoint& vj = vertices.at(j);
        if ((point.y < vi.y) != (point.y < vj.y) && point.x < vi.x + (point.y - vi.y) * (vj.x - vi.x) / (vj.y - vi.y))
            inside = !inside;
    }
    return inside;
}

// --- Editable segments ---

QList<Markup::DimensionSegment> Markup::dimensionSegments() const
{
    QList<DimensionSegment> segments;
    // Only these kinds have typed lengths. Segment i joins points i and i + 1, and a polygon of
    // three or more points adds its closing edge as index n − 1.
    if (kind != MarkupKind::line && kind != MarkupKind::arrow && kind != MarkupKind::polyline &&
        kind != MarkupKind::polygon)
        return segments;
    if (points.size() < 2)
        return segments;
    for (qsizetype i = 0; i + 1 < points.size(); ++i)
        segments.append({i, points.at(i), points.at(i + 1)});
    if (kind == MarkupKind::polygon && points.size() > 2)
        segments.append({points.size() - 1, points.last(), points.first()});
    return segments;
}

Markup Markup::settingSegmentLength(double toPoints, qsizetype segmentIndex) const
{
    if (!(toPoints > 0) || segmentIndex < 0 || points.size() < 2)
        return *this;
    const qsizetype n = points.size();
    if (segmentIndex < n - 1) {
        const PagePoint& a = points.at(segmentIndex);
        const PagePoint& b = points.at(segmentIndex + 1);
        const double length = a.distance(b);
        // A zero-length segment has no direction to stretch along.
        if (length == 0)
            return *this;
        // The segment's end moves along the segment to the new length, and every later point moves
        // by the same offset, so the rest of the path keeps its shape. Example: a (0, 0), b (3, 4)
        // and toPoints 10 give k 2, so b goes to (6, 8) and later points shift by (3, 4).
        const double k = toPoints / length;
        const PagePoint moved{a.x + (b.x - a.x) * k, a.y + (b.y - a.y) * k};
        const double dx = moved.x - b.x;
        const double dy = moved.y - b.y;
        Markup copy = *this;
        for (qsizetype i = segmentIndex + 1; i < n; ++i)
            copy.points[i] = {points.at(i).x + dx, points.at(i).y + dy};
        return copy;
    }
    // For the closing edge only the last point moves, along the line from the first point, so the
    // edge before it changes with it.
    if (segmentIndex == n - 1 && kind == MarkupKind::polygon && n > 2) {
        const PagePoint& first = points.first();
        const PagePoint& last = points.last();
        const double length = first.distance(last);
        if (length == 0)
            return *this;
        const double k = toPoints / length;
        Markup copy = *this;
        copy.points[n - 1] = {first.x + (last.x - first.x) * k, first.y + (last.y - first.y) * k};
        return copy;
    }
    // Any other index, including n − 1 on a kind that is not a polygon, leaves the markup
    // unchanged.
    return *this;
}
