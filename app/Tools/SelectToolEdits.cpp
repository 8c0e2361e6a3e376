// What the selection tool's drags do to markups: moving, turning and the handle edits of
// every kind, the typed handle aim's commits, and the node operations.
#include "SelectTool.h"

#include "HandleAimSession.h"

#include "Canvas/CanvasController.h"
#include "Canvas/ToolKind.h"
#include "SheetView/DrawingView.h"

#include "MarkupModel/AngleConstraint.h"
#include "Pdf/PdfError.h"
#include "Pdf/PdfPage.h"
#include "Rendering/MarkupRenderer.h"
#include "Symbols/BuiltinSymbols.h"
#include "ToolLibrary/SavedTool.h"

#include <cmath>
#include <numbers>

namespace {

bool isMeasurementOf(const Markup& markup, MeasurementType type)
{
    return markup.kind == MarkupKind::measurement && markup.measurement && markup.measurement->type == type;
}

// The points a node operation counts: a cloud's outline, else all points.
QList<PagePoint> nodesOf(const Markup& markup)
{
    // A cloud's nodes come from its outline, not its raw points.
    return markup.kind == MarkupKind::cloud ? markup.cloudOutline() : markup.points;
}

std::optional<PagePoint> neighbourPoint(qsizetype index, const QList<PagePoint>& nodes)
{
    // Gives the node that an angle constraint or outward aim measures from. With two nodes it is
    // the other node, for the first node it is the second, otherwise it is the previous one. For
    // four nodes, index 2 gives nodes[1] and index 0 gives nodes[1]; past the end there is none.
    if (nodes.size() < 2)
        return std::nullopt;
    if (nodes.size() == 2)
        return nodes[index == 0 ? 1 : 0];
    if (index <= 0)
        return nodes[1];
    if (index - 1 < nodes.size())
        return nodes[index - 1];
    return std::nullopt;
}

// The corner of a box opposite corner k (0 min/min, 1 max/min, 2 max/max, 3 min/max).
PagePoint oppositeCorner(const PageRect& box, int corner)
{
    const double x0 = box.x, y0 = box.y, x1 = box.x + box.width, y1 = box.y + box.height;
    // Adding 2 modulo 4 picks the diagonal corner. For a box at (10,20) sized 30×40, corner 1 maps
    // to case 3 and gives (10,60).
    switch ((corner + 2) % 4) {
    case 0:
        return {x0, y0};
    case 1:
        return {x1, y0};
    case 2:
        return {x1, y1};
    default:
        return {x0, y1};
    }
}

// The direction from fixed toward the dragged corner on one axis: the pointer's side, or
// the corner's own side when the pointer lies level with fixed.
double sideOf(double pointer, double fixed, bool cornerIsHigh)
{
    if (pointer < fixed)
        return -1;
    if (pointer > fixed)
        return 1;
    return cornerIsHigh ? 1 : -1;
}

bool cornerIsHighX(int corner)
{
    return corner == 1 || corner == 2;
}
bool cornerIsHighY(int corner)
{
    return corner == 2 || corner == 3;
}

} // namespace

bool SelectTool::sameShape(const Markup& edited, const Markup& original)
{
    // Identical markups count as unchanged before any box-specific comparison.
    if (edited == original)
        return true;
    // A box edit writes its two corners afresh: the same corners the other way round are
    // the same box.
    if (edited.points.size() != 2 || original.points.size() != 2)
        return false;
    // Box edits write the dragged corner first and the fixed one second, so the same two points
    // swapped are the same box.
    Markup swapped = edited;
    swapped.points = {edited.points[1], edited.points[0]};
    if (swapped == original)
        return true;
    // Two-point markups with equal bounds that differ only in their points are also the same:
    // (0,0),(5,5) and (0,5),(5,0) describe one box.
    const PageRect a = edited.geometryBounds(), b = original.geometryBounds();
    Markup sameBox = edited;
    sameBox.points = original.points;
    return a == b && sameBox == original;
}

int SelectTool::pageRotationOf(const Markup& markup) const
{
    const DrawingView* view = canvas()->pdfView();
    const int page = CanvasController::sheetIndex(markup);
    // Falls back to rotation 0 without a view, document or valid page, and when reading the page
    // throws PdfError.
    if (!view || view->document().isNull() || page < 0 || page >= view->pageCount())
        return 0;
    try {
        return view->document().page(page).rotation();
    } catch (const PdfError&) {
        return 0;
    }
}

PagePoint SelectTool::constrained(const PagePoint& point, const PagePoint& about) const
{
    // A point the snapper chose wins over the angle.
    if (canvas()->currentSnapTarget() == point)
        return point;
    return AngleConstraint::constrain(point, about, CanvasController::angleLockStep());
}

std::optional<int> SelectTool::handle(const Markup& markup, const PagePoint& point) const
{
    // Handles are drawn only on the markup's own sheet; a selection kept across a change of
    // sheet must not be reshaped by a press where its unseen handle would lie.
    const std::optional<int> page = canvas()->currentPageIndex();
    if (!page || *page != CanvasController::sheetIndex(markup))
        return std::nullopt;
    // The handle searched for is the nearest within 7 view points; on a tie the first one listed
    // wins.
    const double reach = viewDistance(7);
    std::optional<int> best;
    double bestDistance = 0;
    for (const CanvasController::Handle& handle : canvas()->handles(markup)) {
        const double d = distance(handle.point, point);
        if (d <= reach && (!best || d < bestDistance)) {
            best = handle.id;
            bestDistance = d;
        }
    }
    return best;
}

// --- Moving and turning -----------------------------------------------------------------------

double SelectTool::rotationDelta(const Drag& drag, const PagePoint& point) const
{
    const PagePoint& c = drag.pivot;
    // This is the signed angle in degrees, around the pivot, between the press and the pointer.
    // With the pivot at the origin, a start at (1,0) and a pointer at (0,1) give 90.
    return (std::atan2(point.y - c.y, point.x - c.x) - std::atan2(drag.start.y - c.y, drag.start.x - c.x)) * 180 /
           std::numbers::pi;
}

QList<Markup> SelectTool::transformed(const Drag& drag, const PagePoint& point, bool shift, bool constrainsAngle) const
{
    const QList<Markup>& originals = drag.originals;
    const PagePoint& s = drag.start;
    QList<Markup> result;
    switch (drag.kind) {
    case DragKind::rotate: {
        if (originals.isEmpty())
            return {};
        const double step = constrainsAngle ? CanvasController::angleLockStep() : 0;
        double delta = rotationDelta(drag, point);
        if (constrainsAngle && step > 0)
            delta = step * std::round((delta + drag.base) / step) - drag.base;
        for (const Markup& markup : originals)
            result.append(markup.rotated(delta, drag.pivot));
        return result;
    }
    case DragKind::body: {
        // A constrained move keeps the offset from the press point on the locked angles.
        const PagePoint p = constrainsAngle ? constrained(point, s) : point;
        const double dx = p.x - s.x, dy = p.y - s.y;
        // Several markups move rigidly by the same offset.
        if (originals.size() != 1) {
            for (const Markup& markup : originals)
                result.append(markup.translated(dx, dy));
            return result;
        }
        const Markup& m = originals.first();
        // Moving a callout, or a cloud grabbed on its note, moves points t and t+1 and the odd
        // offsets after t+2. With t = 0, indices 0, 1, 3 and 5 move, while heads 2 and 4 stay.
        if (m.kind == MarkupKind::callout || (m.cloudHasNote() && grabIsOnNote(m, s))) {
            // The box and the elbows move; the heads keep pointing where they point.
            Markup moved = m;
            const qsizetype t = m.textBoxIndex();
            for (qsizetype i = t; i < moved.points.size(); ++i) {
                if (i <= t + 1 || (i - t - 2) % 2 == 1) {
                    moved.points[i].x += dx;
                    moved.points[i].y += dy;
                }
            }
            return {moved.autoAdjustingElbows(m)};
        }
        return {m.translated(dx, dy)};
    }
    case DragKind::handle:
        if (originals.isEmpty())
            return {};
        return {handleEditedInPageSpace(originals.first(), drag.handleID, point, shift, constrainsAngle)};
    }
    return result;
}

Markup SelectTool::handleEditedInPageSpace(const Markup& markup, int handleID, const PagePoint& point, bool shift,
                                           bool constrainsAngle) const
{
    // A turned markup is edited in its model space: the pointer is mapped in, edited there, then
    // reanchored against the original.
    if (!markup.isRotated())
        return handleEdited(markup, handleID, point, shift, constrainsAngle);
    const Markup edited = handleEdited(markup, handleID, markup.modelPoint(point), shift, constrainsAngle);
    return edited.reanchored(markup);
}

void SelectTool::noteRotationInstrument(const Drag& drag, const PagePoint& cursor, const PointerEvent& event)
{
    if (drag.kind != DragKind::rotate || drag.originals.isEmpty())
        return;
    // The snapping mirrors transformed's, so the readout shows the absolute angle, base plus
    // delta, that the markup will take.
    const bool constrains = event.modifiers.testFlag(Qt::ShiftModifier) != CanvasController::angleLockIsOn();
    const double step = constrains ? CanvasController::angleLockStep() : 0;
    const double turned = drag.base + rotationDelta(drag, cursor);
    const double degrees = constrains && step > 0 ? step * std::round(turned / step) : turned;
    canvas()->setRotationDrag(CanvasController::RotationDrag{CanvasController::sheetIndex(drag.originals.first()),
                                                             drag.pivot, cursor, degrees});
}

QList<Markup> SelectTool::withRidingFrames(const QList<Markup>& originals, const QList<Markup>& finals,
                                           bool rotation) const
{
    if (originals.isEmpty() || finals.isEmpty())
        return finals;
    // Instance copies wholly inside the drag keep their placement frames in step.
    const PageRect bounds = SavedTool::combinedBounds(originals);
    const PagePoint centre{bounds.x + bounds.width / 2, bounds.y + bounds.height / 2};
    // The turn and offset come from the first markup's change alone.
    const double turn = finals.first().rotationDegrees() - originals.first().rotationDegrees();
    const double dx = finals.first().points.value(0).x - originals.first().points.value(0).x;
    const double dy = finals.first().points.value(0).y - originals.first().points.value(0).y;
    return canvas()->ridingInstanceFrames(originals, finals, [&](const InstanceFrame& frame) {
        return rotation ? frame.rotated(turn, centre) : frame.translated(dx, dy);
    });
}

// --- Handle edits -------------------------------------------------------------------------------

Markup SelectTool::boxCornerEdited(const Markup& m, int corner, PagePoint p, bool shift) const
{
    // Fewer than two points leaves the markup unchanged.
    if (m.points.size() < 2)
        return m;
    const PageRect box = m.geometryBounds();
    const PagePoint fixed = oppositeCorner(box, corner);
    const double sx = sideOf(p.x, fixed.x, cornerIsHighX(corner));
    const double sy = sideOf(p.y, fixed.y, cornerIsHighY(corner));
    // Nothing holds a box to a least size: it may be dragged flat.
    const bool keepsAspect = m.kind == MarkupKind::symbol || m.kind == MarkupKind::rebar ||
                             m.kind == MarkupKind::steelProfile || (m.kind == MarkupKind::snip && !shift);
    double w = std::abs(p.x - fixed.x), h = std::abs(p.y - fixed.y);
    if (keepsAspect) {
        // A flat box has no aspect to scale by, so it is left as it was.
        if (box.width <= 0 || box.height <= 0)
            return m;
        // Scales by the larger ratio: a 20×10 box with the pointer 30 wide and 5 high gives f =
        // max(1.5, 0.5) = 1.5, so 30×15.
        const double f = std::max(w / box.width, h / box.height);
        w = box.width * f;
        h = box.height * f;
    } else if (shift && (m.kind == MarkupKind::rectangle || m.kind == MarkupKind::ellipse)) {
        // Shift squares a rectangle or ellipse on its larger side.
        w = h = std::max(w, h);
    }
    Markup edited = m;
    // The dragged corner lies on the pointer's side of the fixed corner, so dragging past it flips
    // the box.
    edited.points = {PagePoint{fixed.x + sx * w, fixed.y + sy * h}, fixed};
    return edited;
}

Markup SelectTool::boxEdgeEdited(const Markup& m, int edge, const PagePoint& p) const
{
    if (m.points.size() < 2)
        return m;
    PagePoint lo{std::min(m.points[0].x, m.points[1].x), std::min(m.points[0].y, m.points[1].y)};
    PagePoint hi{std::max(m.points[0].x, m.points[1].x), std::max(m.points[0].y, m.points[1].y)};
    // Edges 4 to 7 move the low y, high x, high y and low x sides; any other id moves the low x.
    switch (edge) {
    case 4:
        lo.y = p.y;
        break;
    case 5:
        hi.x = p.x;
        break;
    case 6:
        hi.y = p.y;
        break;
    default:
        lo.x = p.x;
        break;
    }
    Markup edited = m;
    edited.points = {lo, hi};
    return edited;
}

Markup SelectTool::resizedText(const Markup& m, int corner, const PagePoint& p) const
{
    const PageRect box = m.textBox();
    const PagePoint a = oppositeCorner(box, corner);
    // On sheets turned 90 or 270 degrees, the pointer's y sets the width and the box's width and
    // height swap.
    const bool sideways = pageRotationOf(m) % 180 != 0;
    const double width = std::max(sideways ? std::abs(p.y - a.y) : std::abs(p.x - a.x), 40.0);
    const double fontSize = m.fontSize.value_or(Markup::defaultCalloutFontSize);
    // The width is at least 40. Text wraps 6 points inside it, at no less than 20, and the height
    // adds 6: a width of 100 wraps at 94.
    const double height =
        MarkupRenderer::textHeight(m.text.value_or(QString()), fontSize, std::max(width - 6, 20.0), m.style) + 6;
    const double w = sideways ? height : width;
    const double h = sideways ? width : height;
    PageRect rect;
    // The rectangle extends away from the fixed corner a, toward the dragged corner's side.
    switch (corner) {
    case 0:
        rect = PageRect{a.x - w, a.y - h, w, h};
        break;
    case 1:
        rect = PageRect{a.x, a.y - h, w, h};
        break;
    case 2:
        rect = PageRect{a.x, a.y, w, h};
        break;
    default:
        rect = PageRect{a.x - w, a.y, w, h};
        break;
    }
    return m.settingBox(rect).autoAdjustingElbows(m);
}

Markup SelectTool::handleEdited(const Markup& m, int k, PagePoint p, bool shift, bool constrainsAngle) const
{
    // A leader point at index i: heads drag their default elbows along, elbows move alone.
    const auto leaderEdited = [&](qsizetype i) {
        const qsizetype t = m.textBoxIndex();
        if (i < t + 2 || i >= m.points.size())
            return m;
        const bool head = (i - t - 2) % 2 == 0;
        const qsizetype partner = head ? i + 1 : i - 1;
        if (constrainsAngle && partner >= t + 2 && partner < m.points.size())
            p = constrained(p, m.points[partner]);
        Markup edited = m;
        edited.points[i] = p;
        return head ? edited.autoAdjustingElbows(m) : edited;
    };
    switch (m.kind) {
    case MarkupKind::cloud: {
        // A cloud's handle ids run as follows: outline nodes from 0, note corners 1000–1003, and
        // leader points from 1004, mapping to point t+2 onward.
        if (k >= 1000 && k <= 1003)
            return resizedText(m, k - 1000, p);
        if (k >= 1004)
            return leaderEdited(m.textBoxIndex() + 2 + (k - 1004));
        const QList<PagePoint> outline = m.cloudOutline();
        if (k < 0 || k >= outline.size())
            return m;
        if (constrainsAngle) {
            if (const std::optional<PagePoint> neighbour = neighbourPoint(k, outline))
                p = constrained(p, *neighbour);
        }
        Markup edited = m;
        edited.points[k] = p;
        return edited.autoAdjustingElbows(m);
    }
    case MarkupKind::callout:
        if (k >= 0 && k <= 3)
            return resizedText(m, k, p);
        // A callout's handles 0–3 are its text box corners; handle k ≥ 4 edits point k−2.
        if (k >= 4)
            return leaderEdited(k - 2);
        return m;
    case MarkupKind::text:
        return k >= 0 && k <= 3 ? resizedText(m, k, p) : m;
    case MarkupKind::line:
    case MarkupKind::arrow:
    case MarkupKind::polyline:
    case MarkupKind::polygon:
    case MarkupKind::measurement:
    case MarkupKind::triangle: {
        if (k < 0 || k >= m.points.size())
            return m;
        if (constrainsAngle) {
            if (const std::optional<PagePoint> neighbour = neighbourPoint(k, m.points))
                p = constrained(p, *neighbour);
        }
        Markup edited = m;
        edited.points[k] = p;
        return edited;
    }
    case MarkupKind::rectangle:
    case MarkupKind::ellipse:
    case MarkupKind::snip:
    case MarkupKind::symbol:
    case MarkupKind::rebar:
    case MarkupKind::steelProfile:
    case MarkupKind::table:
        if (k >= 0 && k <= 3)
            return boxCornerEdited(m, k, p, shift && m.kind != MarkupKind::table);
        if (k >= 4 && k <= 7)
            return boxEdgeEdited(m, k, p);
        if (m.isTable() && k >= 100) {
            const int rotation = pageRotationOf(m);
            const TableLayout::Local local = m.tableLayout(rotation).local(p);
            // Column edges start at handle 100 and row edges at 200, both counted from 1: handle
            // 100 is column edge 1 and 200 is row edge 1.
            if (k < 200)
                return m.settingTableColumnEdge(k - 99, local.u, rotation);
            return m.settingTableRowEdge(k - 199, local.v, rotation);
        }
        return m;
    case MarkupKind::pen:
    case MarkupKind::highlighter:
    case MarkupKind::groupFrame:
    case MarkupKind::textHighlight:
        break;
    }
    return m;
}

bool SelectTool::grabIsOnNote(const Markup& m, const PagePoint& s) const
{
    if (m.kind != MarkupKind::cloud || !m.cloudHasNote())
        return false;
    // The test runs in model space. A hit lies inside the note box grown by 6 view points, or
    // within that reach plus half the line width of a leader segment.
    const PagePoint p = m.modelPoint(s);
    const double r = viewDistance(6);
    const PageRect box = m.textBox();
    if (p.x >= box.x - r && p.x <= box.x + box.width + r && p.y >= box.y - r && p.y <= box.y + box.height + r)
        return true;
    const double reach = r + m.style.lineWidth / 2;
    for (const Markup::CalloutLeader& leader : m.calloutLeaders()) {
        if (Markup::distance(p, leader.tail, leader.elbow) <= reach ||
            Markup::distance(p, leader.elbow, leader.head) <= reach)
            return true;
    }
    return false;
}

// --- The handle aim ------------------------------------------------------------------------------

void SelectTool::commitAim(const PagePoint& point)
{
    CanvasController* canvas = this->canvas();
    const HandleAimSession* session = canvas->session<HandleAimSession>();
    if (!session)
        return;
    // Taken by value: ending the aim empties the session the reference points into.
    const int handleID = session->handleID;
    const PagePoint anchor = session->anchor;
    const std::optional<Markup> markup = canvas->collection().markup(session->markupID);
    canvas->endSession<HandleAimSession>();
    if (!markup)
        return;
    // An aim committed where it began changes nothing and writes nothing; a point that
    // came back from the screen a rounding error away from the anchor is the anchor.
    const PagePoint target = distance(point, anchor) <= 1e-6 ? anchor : point;
    // The aim writes the handle exactly, without Shift or angle constraint. It is written only if
    // the shape changed.
    const Markup edited = handleEditedInPageSpace(*markup, handleID, target, false, false);
    if (!sameShape(edited, *markup))
        canvas->collection().update(edited, *markup, handleActionName(*markup, handleID));
    canvas->refreshChrome();
}

void SelectTool::commitHandleAim(double distancePoints)
{
    CanvasController* canvas = this->canvas();
    const HandleAimSession* session = canvas->session<HandleAimSession>();
    if (!session)
        return;
    const std::optional<Markup> markup = canvas->collection().markup(session->markupID);
    if (!markup) {
        canvas->endSession<HandleAimSession>();
        return;
    }
    const PagePoint a = session->anchor;
    std::optional<PagePoint> direction;
    // Aims toward the aim cursor when it lies more than 8 view points from the anchor. With the
    // anchor at (0,0), the cursor at (30,40) and a distance of 10, the direction is (0.6,0.8) and
    // the commit lands at (6,8).
    if (aimCursor && distance(*aimCursor, a) > viewDistance(8)) {
        const double length = distance(*aimCursor, a);
        direction = PagePoint{(aimCursor->x - a.x) / length, (aimCursor->y - a.y) / length};
    } else {
        direction = outwardDirection(session->handleID, *markup);
    }
    // Without a direction the aim stays open, uncommitted.
    if (!direction)
        return;
    commitAim(PagePoint{a.x + distancePoints * direction->x, a.y + distancePoints * direction->y});
}

std::optional<PagePoint> SelectTool::outwardDirection(int k, const Markup& m) const
{
    // Both the handle and its reference point are taken in model space, then mapped to
    // the page, so that a turned markup aims the way it shows.
    std::optional<PagePoint> e;
    for (const CanvasController::Handle& handle : canvas()->modelHandles(m)) {
        if (handle.id == k) {
            e = handle.point;
            break;
        }
    }
    if (!e)
        return std::nullopt;
    const QList<PagePoint>& points = m.points;
    std::optional<PagePoint> r;
    const auto centreOf = [](const PageRect& box) { return PagePoint{box.x + box.width / 2, box.y + box.height / 2}; };
    switch (m.kind) {
    case MarkupKind::polyline:
    case MarkupKind::polygon:
    case MarkupKind::measurement:
    case MarkupKind::triangle:
        r = neighbourPoint(k, points);
        break;
    case MarkupKind::cloud:
        if (k < 1000) {
            r = neighbourPoint(k, m.cloudOutline());
        } else if (k <= 1003) {
            r = centreOf(m.textBox());
        } else {
            const qsizetype t = m.textBoxIndex();
            // Cloud leader handle 1004 maps to point t+2, a head, whose partner is the next point;
            // odd handles are elbows, paired with the point before.
            const qsizetype index = t + k - 1002;
            const qsizetype partner = k % 2 == 0 ? index + 1 : index - 1;
            if (partner >= t + 2 && partner < points.size() && index < points.size())
                r = points[partner];
        }
        break;
    case MarkupKind::callout:
        if (k <= 3) {
            r = centreOf(m.textBox());
        } else {
            // Callout handle k is point k−2. An even k pairs with point k−1 and an odd k with
            // point k−3, matching the head and elbow pairs.
            const qsizetype partner = k % 2 == 0 ? k - 1 : k - 3;
            if (partner >= 2 && partner < points.size() && k - 2 < points.size())
                r = points[partner];
        }
        break;
    case MarkupKind::line:
    case MarkupKind::arrow:
        if (points.size() >= 2 && (k == 0 || k == 1))
            r = points[k == 0 ? 1 : 0];
        break;
    default:
        r = centreOf(m.geometryBounds());
        break;
    }
    if (!r)
        return std::nullopt;
    const PagePoint pe = m.pagePoint(*e), pr = m.pagePoint(*r);
    const double length = distance(pe, pr);
    // A handle sitting on its reference point gives no direction.
    if (length == 0)
        return std::nullopt;
    return PagePoint{(pe.x - pr.x) / length, (pe.y - pr.y) / length};
}

// --- Node operations ------------------------------------------------------------------------------

void SelectTool::removeNode(qsizetype index, const Markup& markup)
{
    const qsizetype count = nodesOf(markup).size();
    // Removal is refused once the count is at the minimum or below: a triangle's three nodes, or a
    // count's last symbol.
    if (minimumPoints(markup) >= count || index < 0 || index >= count)
        return;
    const QString action = isMeasurementOf(markup, MeasurementType::count) ? QStringLiteral("Delete symbol")
                                                                           : QStringLiteral("Delete node");
    canvas()->collection().update(markup.removingNode(index), markup, action);
    canvas()->refreshChrome();
}

std::optional<qsizetype> SelectTool::edgeInsertionIndex(const Markup& markup, const PagePoint& pagePoint) const
{
    const PagePoint point = markup.modelPoint(pagePoint);
    // The tolerance is 6 view points plus half the line width, widened further on clouds by the
    // arc size.
    double tolerance = viewDistance(6) + markup.style.lineWidth / 2;
    if (markup.kind == MarkupKind::cloud)
        tolerance += 0.52 * markup.style.cloudArc.value_or(6.24);
    const QList<PagePoint> nodes = nodesOf(markup);
    if (nodes.size() < 2)
        return std::nullopt;
    std::optional<qsizetype> best;
    double bestDistance = 0;
    // Returns the index of the segment's end node, which is where a new node is inserted: a press
    // nearest the segment from nodes[1] to nodes[2] gives 2.
    for (qsizetype i = 1; i < nodes.size(); ++i) {
        const double d = Markup::distance(point, nodes[i - 1], nodes[i]);
        if (d <= tolerance && (!best || d < bestDistance)) {
            best = i;
            bestDistance = d;
        }
    }
    // On closed shapes the closing segment also counts, and it returns the node count, which
    // appends.
    if (isClosedNodeGeometry(markup)) {
        const double d = Markup::distance(point, nodes.last(), nodes.first());
        if (d <= tolerance && (!best || d < bestDistance))
            best = nodes.size();
    }
    return best;
}

bool SelectTool::isNodeEditable(const Markup& markup)
{
    // Only clouds, polylines, polygons, and path and area measurements have nodes to add or
    // remove.
    switch (markup.kind) {
    case MarkupKind::cloud:
    case MarkupKind::polyline:
    case MarkupKind::polygon:
        return true;
    case MarkupKind::measurement:
        return isMeasurementOf(markup, MeasurementType::path) || isMeasurementOf(markup, MeasurementType::area);
    default:
        return false;
    }
}

bool SelectTool::isClosedNodeGeometry(const Markup& markup)
{
    return markup.kind == MarkupKind::cloud || markup.kind == MarkupKind::polygon ||
           isMeasurementOf(markup, MeasurementType::area);
}

int SelectTool::minimumPoints(const Markup& markup)
{
    // A count keeps one symbol, closed shapes and triangles keep three, and everything else keeps
    // two.
    if (isMeasurementOf(markup, MeasurementType::count))
        return 1;
    // A triangle is three vertices: none of them can go.
    if (isClosedNodeGeometry(markup) || markup.kind == MarkupKind::triangle)
        return 3;
    return 2;
}

QString SelectTool::handleActionName(const Markup& markup, int handleID)
{
    // Names the undo step by the handle's role, using the same id ranges as handleEdited.
    switch (markup.kind) {
    case MarkupKind::cloud:
        if (handleID >= 1000 && handleID <= 1003)
            return QStringLiteral("Resize note");
        if (handleID >= 1004)
            return QStringLiteral("Move leader");
        return QStringLiteral("Move node");
    case MarkupKind::polyline:
    case MarkupKind::polygon:
        return QStringLiteral("Move node");
    case MarkupKind::measurement:
        if (isMeasurementOf(markup, MeasurementType::length) || isMeasurementOf(markup, MeasurementType::legend))
            return QStringLiteral("Resize markup");
        return QStringLiteral("Move node");
    case MarkupKind::callout:
        if (handleID >= 4)
            return QStringLiteral("Move leader");
        break;
    case MarkupKind::table:
        if (handleID >= 200)
            return QStringLiteral("Resize row");
        if (handleID >= 100)
            return QStringLiteral("Resize column");
        break;
    default:
        break;
    }
    return QStringLiteral("Resize markup");
}

QString SelectTool::kindName(const Markup& markup)
{
    // Tried in order: the legend, list type names, a built-in symbol's name, the drawing tool's
    // title for non-measurements, the measurement tool's title, and finally the stored kind name.
    if (isMeasurementOf(markup, MeasurementType::legend))
        return QStringLiteral("Legend");
    if (markup.kind == MarkupKind::steelProfile || markup.kind == MarkupKind::rebar)
        return markup.listTypeName();
    if (markup.kind == MarkupKind::symbol && markup.symbolName) {
        if (const std::optional<BuiltinSymbol> symbol = BuiltinSymbols::symbol(*markup.symbolName))
            return symbol->name;
    }
    if (!markup.measurement) {
        if (const std::optional<ToolKind> tool = ToolKindInfo::tool(markup.kind))
            return ToolKindInfo::displayName(*tool);
    }
    if (markup.measurement) {
        switch (markup.measurement->type) {
        case MeasurementType::length:
            return ToolKindInfo::displayName(ToolKind::measureLength);
        case MeasurementType::path:
            return ToolKindInfo::displayName(ToolKind::measurePath);
        case MeasurementType::area:
            return ToolKindInfo::displayName(ToolKind::measureArea);
        case MeasurementType::count:
            return ToolKindInfo::displayName(ToolKind::count);
        case MeasurementType::legend:
            break;
        }
    }
    const QString raw = storedName(markup.kind);
    // The fallback capitalises the stored name: a stored "groupFrame" would become "Groupframe".
    return raw.left(1).toUpper() + raw.mid(1).toLower();
}
