// Steel-profile and rebar markups: their catalogue drawings, true-size sizing, and edits that
// keep a drawing's scale when the section or a dimension changes.
#include "Markup.h"

#include <cmath>

namespace {

// True only when a count is present and odd; a negative odd count leaves a remainder of −1, which
// is also non-zero, so −3 counts as odd. Every caller in this file swaps the box's width and
// height on an odd count.
bool isOdd(const std::optional<qint64>& turns)
{
    return turns && (*turns % 2) != 0;
}

// NaN fails both comparisons, so a size with a side that is not a number counts as having no area.
bool hasArea(const QRectF& r)
{
    return r.width() > 0 && r.height() > 0;
}

// The box of the first two points grown or shrunk to width × height about its centre.
PageRect recentred(const PagePoint& a, const PagePoint& b, double width, double height)
{
    // Example: a (10, 20) and b (30, 60) give a 20 × 40 box centred at (20, 40); width 10 and
    // height 10 then give the box (15, 35, 10, 10).
    const double w = std::abs(a.x - b.x);
    const double h = std::abs(a.y - b.y);
    const double x0 = std::min(a.x, b.x);
    const double y0 = std::min(a.y, b.y);
    return {x0 + w / 2 - width / 2, y0 + h / 2 - height / 2, width, height};
}

// The box for a new drawing drawn at the old drawing's scale: the old ink fitted into the
// box of the first two points, the new ink at that scale, centred where the box was.
// Nothing when a box side or an ink side is not positive.
std::optional<PageRect> keepingScale(const PagePoint& a, const PagePoint& b, const QSizeF& oldInk, const QSizeF& newInk,
                                     bool odd)
{
    const double w = std::abs(a.x - b.x);
    const double h = std::abs(a.y - b.y);
    if (!(w > 0) || !(h > 0) || !hasArea(QRectF(QPointF(), oldInk)) || !hasArea(QRectF(QPointF(), newInk)))
        return std::nullopt;
    // On an odd count the ink's sides are read swapped against the box: the old ink's height spans
    // the box width and its width the box height, and the new box takes the new ink's height
    // across.
    if (odd) {
        const double s = std::min(w / oldInk.height(), h / oldInk.width());
        return recentred(a, b, newInk.height() * s, newInk.width() * s);
    }
    // Example: a 100 × 50 box with old ink 20 × 10 gives s = min(5, 5) = 5; new ink 40 × 10 then
    // needs 200 × 50, centred where the 100 × 50 box was.
    const double s = std::min(w / oldInk.width(), h / oldInk.height());
    return recentred(a, b, newInk.width() * s, newInk.height() * s);
}

} // namespace

std::optional<SteelProfiles::Section> Markup::profileSection() const
{
    // Nothing for any other kind or without a designation; otherwise the catalogue's answer, which
    // may itself be nothing.
    if (kind != MarkupKind::steelProfile || !profileDesignation)
        return std::nullopt;
    return SteelProfiles::section(*profileDesignation);
}

std::optional<SteelProfiles::Drawing> Markup::profileDrawing() const
{
    if (kind != MarkupKind::steelProfile || !profileDesignation)
        return std::nullopt;
    // The aspect is the box's height over width, or width over height on an odd count. Points (0,
    // 0) and (40, 10) give 0.25, or 4 when odd. With fewer than two points or a flat box the
    // catalogue gets no aspect.
    std::optional<double> aspect;
    if (points.size() >= 2) {
        const double dx = points[0].x - points[1].x;
        const double dy = points[0].y - points[1].y;
        // Zero or not a number: no aspect.
        if (dx != 0 && dy != 0 && !std::isnan(dx) && !std::isnan(dy))
            aspect = isOdd(symbolTurns) ? std::abs(dx) / std::abs(dy) : std::abs(dy) / std::abs(dx);
    }
    return SteelProfiles::drawing(*profileDesignation, aspect);
}

bool Markup::profileHasAdjustableLength() const
{
    const std::optional<SteelProfiles::Section> section = profileSection();
    if (!section)
        return false;
    // Only a Bolt outline seen in elevation has an adjustable length; other outlines, and markups
    // without a section, give false.
    const auto* bolt = std::get_if<SteelProfiles::Bolt>(&section->outline);
    return bolt && bolt->view == SteelProfiles::BoltView::elevation;
}

Markup Markup::rescaled(double mmPerPoint) const
{
    // Works on a copy. A measurement that follows the page scale and a triangle spec that follows
    // it take the new scale, then a steel profile is resized to true size at that scale.
    Markup result = *this;
    if (result.measurement && result.measurement->usesPageScale() && result.measurement->mmPerPoint != mmPerPoint)
        result.measurement->mmPerPoint = mmPerPoint;
    if (result.kind == MarkupKind::triangle) {
        TriangleSpec spec = result.triangleSpec();
        if (spec.usesPageScale && spec.unitsPerPoint != mmPerPoint) {
            spec.unitsPerPoint = mmPerPoint;
            result.triangle = spec;
        }
    }
    return result.sizedToTrueScale(mmPerPoint);
}

Markup Markup::sizedToTrueScale(double mmPerPoint) const
{
    if (kind != MarkupKind::steelProfile || points.size() < 2 || !(mmPerPoint > 0) || !std::isfinite(mmPerPoint))
        return *this;
    const std::optional<SteelProfiles::Section> section = profileSection();
    if (!section)
        return *this;
    const double w = std::abs(points[0].x - points[1].x);
    const double h = std::abs(points[0].y - points[1].y);
    // The box side that carries the outline envelope's width: the width, or the height on an odd
    // count.
    const double along = isOdd(symbolTurns) ? h : w;
    if (!(along > 0))
        return *this;
    // Example: envelope width 200 with mmPerPoint 2 gives 100; a box side of 50 then gives factor
    // 2, so both sides double about the centre and the aspect is kept.
    const double factor = (SteelProfiles::envelope(section->outline).width() / mmPerPoint) / along;
    // A factor within 0.0005 of 1 counts as already at true size and returns the markup unchanged;
    // a NaN factor fails every comparison and is caught here too.
    if (!(factor > 0) || !std::isfinite(factor) || !(std::abs(factor - 1) > 0.0005))
        return *this;
    return settingBox(recentred(points[0], points[1], w * factor, h * factor));
}

Markup Markup::settingProfileDesignation(const QString& designation) const
{
    if (kind != MarkupKind::steelProfile || points.size() < 2 || !SteelProfiles::section(designation))
        return *this;
    // The old drawing is read before the designation changes, because its ink is the scale the new
    // drawing keeps.
    const std::optional<SteelProfiles::Drawing> old = profileDrawing();
    if (!old)
        return *this;
    Markup copy = *this;
    copy.profileDesignation = designation;
    const std::optional<SteelProfiles::Drawing> replacement = copy.profileDrawing();
    // With no new drawing the designation still changes but the box stays as it was. The same
    // holds when keepingScale finds a zero or not-a-number side.
    if (!replacement)
        return copy;
    const std::optional<PageRect> box =
        keepingScale(points[0], points[1], old->inkBox.size(), replacement->inkBox.size(), isOdd(symbolTurns));
    return box ? copy.settingBox(*box) : copy;
}

std::optional<RebarShapes::Drawing> Markup::rebarDrawing() const
{
    if (kind != MarkupKind::rebar || !rebarShape)
        return std::nullopt;
    return RebarShapes::drawing(*rebarShape, rebarDims);
}

std::optional<RebarShapes::Shape> Markup::rebarShapeDefinition() const
{
    if (kind != MarkupKind::rebar || !rebarShape)
        return std::nullopt;
    return RebarShapes::shape(*rebarShape);
}

QMap<QString, double> Markup::rebarResolvedDimensions() const
{
    if (kind != MarkupKind::rebar || !rebarShape)
        return {};
    return RebarShapes::resolvedDimensions(*rebarShape, rebarDims);
}

Markup Markup::settingRebarDimension(const QString& key, double value) const
{
    // Nothing changes unless the markup is a rebar with a known shape, has a box, and the key is
    // one of the shape's dimensions.
    const std::optional<RebarShapes::Shape> shape = rebarShapeDefinition();
    if (!shape || points.size() < 2)
        return *this;
    const RebarShapes::Dimension* dimension = nullptr;
    for (const RebarShapes::Dimension& d : shape->dimensions) {
        if (d.key == key) {
            dimension = &d;
            break;
        }
    }
    if (!dimension)
        return *this;

    const std::optional<RebarShapes::Drawing> old = rebarDrawing();
    // The stored map becomes the full resolved set with the edited key replaced, after clamping by
    // whether that dimension is an angle.
    QMap<QString, double> values = rebarResolvedDimensions();
    values.insert(key, RebarShapes::clamped(value, dimension->isAngle));
    Markup copy = *this;
    copy.rebarDims = values;
    const std::optional<RebarShapes::Drawing> replacement = copy.rebarDrawing();
    // The new values are kept even when a drawing is missing; only the box then stays unchanged.
    if (!old || !replacement)
        return copy;

    const std::optional<PageRect> box =
        keepingScale(points[0], points[1], old->inkBox().size(), replacement->inkBox().size(), isOdd(symbolTurns));
    return box ? copy.settingBox(*box) : copy;
}
