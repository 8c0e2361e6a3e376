// Section outlines: corner lists with their roundings, the paths through them, bolts in plan
// and elevation, and the drawing of a catalogue section in millimetres, y up, centred.
#include "SteelProfiles.h"

#include "CircularArcs.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

using Corner = SteelProfiles::Corner;

// The height of a bolt's stack besides its grip: head and nut, and with the detail the two
// washers and the thread end.
double boltStack(const SteelProfiles::BoltSpec& b, bool detailed)
{
    // The same stack envelope adds for a bolt in elevation; drawing and boltPath both use it so
    // the drawn rectangles fill the box exactly.
    return detailed ? b.k + b.m + 2 * b.washerT + 0.3 * b.d : b.k + b.m;
}

} // namespace

QList<SteelProfiles::Corner> SteelProfiles::corners(const Outline& outline)
{
    if (const auto* s = std::get_if<ISection>(&outline)) {
        const double x0 = s->bf / 2;
        const double y0 = s->d / 2;
        const double w = s->tw / 2;
        // Twelve vertices anticlockwise with y up, starting at the bottom-left flange corner; only
        // the four re-entrant corners where the web meets the flanges carry the root radius r1.
        return {{{-x0, -y0}, 0},
                {{x0, -y0}, 0},
                {{x0, -y0 + s->tf}, 0},
                {{w, -y0 + s->tf}, s->r1},
                {{w, y0 - s->tf}, s->r1},
                {{x0, y0 - s->tf}, 0},
                {{x0, y0}, 0},
                {{-x0, y0}, 0},
                {{-x0, y0 - s->tf}, 0},
                {{-w, y0 - s->tf}, s->r1},
                {{-w, -y0 + s->tf}, s->r1},
                {{-x0, -y0 + s->tf}, 0}};
    }
    if (const auto* s = std::get_if<TaperedISection>(&outline)) {
        const double x0 = s->bf / 2;
        const double y0 = s->d / 2;
        const double w = s->tw / 2;
        const double rise = SteelProfiles::taperRise(s->bf, s->tw);
        const double tip = s->tf - rise;
        // The flange is tip thick at its edge and root thick at the web; with bf 100, tw 6 and tf
        // 10, rise is about 3.30, so tip 6.70 and root 13.30. The toes' inner corners take r2.
        const double root = s->tf + rise;
        return {{{-x0, -y0}, 0},
                {{x0, -y0}, 0},
                {{x0, -y0 + tip}, s->r2},
                {{w, -y0 + root}, s->r1},
                {{w, y0 - root}, s->r1},
                {{x0, y0 - tip}, s->r2},
                {{x0, y0}, 0},
                {{-x0, y0}, 0},
                {{-x0, y0 - tip}, s->r2},
                {{-w, y0 - root}, s->r1},
                {{-w, -y0 + root}, s->r1},
                {{-x0, -y0 + tip}, s->r2}};
    }
    if (const auto* s = std::get_if<Channel>(&outline)) {
        const double x0 = s->bf / 2;
        const double y0 = s->d / 2;
        // Eight vertices: the web runs from −x0 to −x0+tw on the left, the flanges reach x0, and
        // only the two inner web corners are rounded.
        return {{{-x0, -y0}, 0},
                {{x0, -y0}, 0},
                {{x0, -y0 + s->tf}, 0},
                {{-x0 + s->tw, -y0 + s->tf}, s->r1},
                {{-x0 + s->tw, y0 - s->tf}, s->r1},
                {{x0, y0 - s->tf}, 0},
                {{x0, y0}, 0},
                {{-x0, y0}, 0}};
    }
    if (const auto* s = std::get_if<Angle>(&outline)) {
        const double x0 = s->b2 / 2;
        const double y0 = s->b1 / 2;
        // A toe is never rounded more than the leg is thick.
        const double toe = std::min(s->t, s->r2);
        // Six vertices: r1 rounds the root between the legs and toe rounds the inner corner at
        // each leg's tip.
        return {{{-x0, -y0}, 0},         {{x0, -y0}, 0}, {{x0, -y0 + s->t}, toe}, {{-x0 + s->t, -y0 + s->t}, s->r1},
                {{-x0 + s->t, y0}, toe}, {{-x0, y0}, 0}};
    }
    // Rectangles and bolts have no corner list; drawing builds them separately.
    return {};
}

QPainterPath SteelProfiles::path(const QList<Corner>& corners)
{
    QPainterPath path;
    const qsizetype n = corners.size();
    if (n < 3)
        return path;
    // Starting midway along the last-to-first edge, and not at a vertex, lets a rounded first
    // corner be entered along that edge; closeSubpath then comes back to this point.
    path.moveTo((corners.last().point + corners.first().point) / 2);
    for (qsizetype i = 0; i < n; ++i) {
        const Corner& corner = corners[i];
        const QPointF next = corners[(i + 1) % n].point;
        // Each rounded corner is passed with the next vertex, the direction the outline leaves it
        // towards; a sharp corner is just a line to its vertex.
        if (corner.radius > 0)
            CircularArcs::addTangentArc(path, corner.point, next, corner.radius);
        else
            path.lineTo(corner.point);
    }
    path.closeSubpath();
    return path;
}

QPainterPath SteelProfiles::boltPath(const BoltSpec& spec, BoltView view, bool detailed, double grip)
{
    QPainterPath path;
    if (view == BoltView::plan) {
        path.addEllipse(QPointF(0, 0), spec.washerOD / 2, spec.washerOD / 2);
        if (detailed) {
            // acrossCorners is af·2/√3: af 30 gives about 34.64, so r is about 17.32. Starting at
            // angle 0 puts a vertex on the x axis and the flats at top and bottom.
            const double r = spec.acrossCorners() / 2;
            QPolygonF hexagon;
            for (int i = 0; i < 6; ++i) {
                const double a = i * std::numbers::pi / 3;
                hexagon.append(QPointF(r * std::cos(a), r * std::sin(a)));
            }
            path.addPolygon(hexagon);
            path.closeSubpath();
            path.addEllipse(QPointF(0, 0), spec.d / 2, spec.d / 2);
        } else {
            // The centre lines reach past the washer's radius of 0.5·washerOD, which is why
            // envelope gives an undetailed plan 1.3·washerOD.
            const double l = 0.65 * spec.washerOD;
            path.moveTo(-l, 0);
            path.lineTo(l, 0);
            path.moveTo(0, -l);
            path.lineTo(0, l);
        }
        return path;
    }

    // Elevation, axis vertical, head at the top: rectangles stacked downwards.
    double y = (grip + boltStack(spec, detailed)) / 2;
    auto stack = [&](double width, double height) {
        // With y up, each rectangle spans from y − height to y, and y then moves down to its lower
        // edge.
        const QRectF r(-width / 2, y - height, width, height);
        path.addRect(r);
        y -= height;
        return r;
    };
    const QRectF head = stack(spec.af, spec.k);
    if (detailed)
        stack(spec.washerOD, spec.washerT);
    stack(spec.d, grip);
    if (detailed)
        stack(spec.washerOD, spec.washerT);
    const QRectF nut = stack(spec.af, spec.m);
    if (!detailed)
        return path;
    const QRectF thread = stack(spec.d, 0.3 * spec.d);
    for (double fraction : {0.25, 0.5, 0.75}) {
        // Three lines across the thread end at a quarter, half and three quarters of its height.
        const double ly = thread.bottom() - fraction * thread.height();
        path.moveTo(thread.left(), ly);
        path.lineTo(thread.right(), ly);
    }
    for (const QRectF& part : {head, nut}) {
        // Two lines at ±af/4 across both the head and the nut, as the faces of the hexagon seen
        // side on.
        for (double x : {-spec.af / 4, spec.af / 4}) {
            path.moveTo(x, part.top());
            path.lineTo(x, part.bottom());
        }
    }
    return path;
}

SteelProfiles::Drawing SteelProfiles::drawing(const Section& section, std::optional<double> aspect)
{
    QSizeF size = envelope(section.outline);
    Drawing result;
    if (const auto* r = std::get_if<RectangleSection>(&section.outline)) {
        const QRectF rect(-r->b / 2, -r->d / 2, r->b, r->d);
        result.path.addRect(rect);
        // The rectangle is drawn with both diagonals crossing it.
        result.path.moveTo(-r->b / 2, -r->d / 2);
        result.path.lineTo(r->b / 2, r->d / 2);
        result.path.moveTo(-r->b / 2, r->d / 2);
        result.path.lineTo(r->b / 2, -r->d / 2);
    } else if (const auto* b = std::get_if<Bolt>(&section.outline)) {
        double grip = 2 * b->spec.d;
        // Only an elevation with a positive finite aspect changes the grip; plan views and missing
        // or bad aspects keep 2·d, matching envelope.
        if (b->view == BoltView::elevation && aspect && std::isfinite(*aspect) && *aspect > 0) {
            const double stackHeight = boltStack(b->spec, b->detailed);
            // Picks the grip so height ÷ width equals aspect: width 30, aspect 4 and a stack of 40
            // give 30·4 − 40 = 80; the grip never drops below half the shank diameter, and the box
            // height is reset to match.
            grip = std::max(size.width() * *aspect - stackHeight, 0.5 * b->spec.d);
            size.setHeight(stackHeight + grip);
        }
        result.path = boltPath(b->spec, b->view, b->detailed, grip);
    } else {
        result.path = path(corners(section.outline));
    }
    // The ink box is centred on the origin, like the path.
    result.inkBox = QRectF(-size.width() / 2, -size.height() / 2, size.width(), size.height());
    return result;
}

std::optional<SteelProfiles::Drawing> SteelProfiles::drawing(const QString& designation, std::optional<double> aspect)
{
    const std::optional<Section> found = section(designation);
    if (!found)
        return std::nullopt;
    return drawing(*found, aspect);
}
