// Dimension chips: the real lengths of the selected shape's segments, its box's width and
// height or its circle's diameter, drawn beside it; a click on one opens the dimension edit.
#include "CanvasController.h"
#include "DimensionEditSession.h"

#include "SheetView/DrawingView.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace {

// Only straight and open or closed linework and the two box shapes return true, so every other
// kind gets an empty chip list from dimensionLabels.
bool takesChips(MarkupKind kind)
{
    switch (kind) {
    case MarkupKind::line:
    case MarkupKind::arrow:
    case MarkupKind::rectangle:
    case MarkupKind::ellipse:
    case MarkupKind::polyline:
    case MarkupKind::polygon:
        return true;
    default:
        return false;
    }
}

// Upright means the page's x span still shows horizontally on screen, so a box's width and height
// are not swapped.
bool upright(int rotation)
{
    // Any integer rotation, negative or above a full turn, is folded into 0..359 first: -90 gives
    // 270 (not upright) and 540 gives 180 (upright).
    const int turned = ((rotation % 360) + 360) % 360;
    return turned == 0 || turned == 180;
}

// Measures in the same chip font that drawDimensionChip uses, so a chip placed by this width lines
// up with the rectangle it is later drawn in.
double textWidth(const QString& text)
{
    return QFontMetricsF(CanvasController::dimensionChipFont()).horizontalAdvance(text);
}

} // namespace

// A group's own millimetres-per-point value wins over the sheet's calibration; the result is empty
// when neither exists or the chosen value cannot be used, so callers may divide by it.
std::optional<double> CanvasController::dimensionScale(const Markup& markup) const
{
    double scale = 0;
    if (markup.groupMMPerPoint)
        scale = *markup.groupMMPerPoint;
    else if (const std::optional<PageCalibration> calibration = m_collection->calibration(sheetIndex(markup)))
        scale = calibration->mmPerPoint;
    // The negated comparison also rejects NaN, which fails every comparison; scale stays 0 when
    // nothing supplied it, and that is refused here too.
    if (!(scale > 0) || !std::isfinite(scale))
        return std::nullopt;
    return scale;
}

// False when no dimension edit is open or its markup no longer exists, as well as when that markup
// has no usable scale.
bool CanvasController::dimensionEditHasScale() const
{
    const DimensionEditSession* edit = session<DimensionEditSession>();
    if (!edit)
        return false;
    const std::optional<Markup> markup = m_collection->markup(edit->markupID);
    return markup && dimensionScale(*markup);
}

// Chips are placed in overlay coordinates but carry their values in millimetres; pinned shapes and
// shapes with no scale get none, boxes take the first branch and every other kind goes through its
// dimension segments.
QList<CanvasController::DimensionLabel> CanvasController::dimensionLabels(const Markup& markup) const
{
    if (!takesChips(markup.kind) || markup.isPinned())
        return {};
    const std::optional<double> scale = dimensionScale(markup);
    if (!scale)
        return {};
    const int page = sheetIndex(markup);
    QList<DimensionLabel> labels;

    if (markup.kind == MarkupKind::rectangle || markup.kind == MarkupKind::ellipse) {
        // A box needs both defining corners and a sheet inside the document, otherwise it gets no
        // chips at all.
        if (markup.points.size() < 2 || !m_pdfView || page < 0 || page >= m_pdfView->pageCount())
            return {};
        const std::optional<QRectF> shape = overlayRect(markup.pageBounds(markup.geometryBounds()), page);
        if (!shape)
            return {};
        const double w = std::abs(markup.points[1].x - markup.points[0].x);
        const double h = std::abs(markup.points[1].y - markup.points[0].y);
        // On a sheet turned 90 or 270 degrees the page's horizontal span shows vertically: a 100
        // by 40 point box at 0.5 mm per point reads 20 mm wide and 50 mm high there.
        const bool isUpright = upright(pageRotation(page));
        const double screenWidth = (isUpright ? w : h) * *scale;
        const double screenHeight = (isUpright ? h : w) * *scale;
        // An ellipse whose displayed sides differ by less than half a millimetre counts as a
        // circle and gets one diameter chip: 30.2 by 30.0 mm shows a single chip reading the
        // width.
        if (markup.kind == MarkupKind::ellipse && std::abs(screenWidth - screenHeight) < 0.5) {
            labels.append(DimensionLabel{ShapeDimension{ShapeDimension::Kind::circleDiameter, 0}, screenWidth,
                                         QStringLiteral("Ø ") + dimensionText(screenWidth),
                                         QPointF(shape->center().x(), shape->bottom() + 18)});
            return labels;
        }
        // The width chip sits 18 px below the box; the height chip is pushed right by half its own
        // text width so its left edge, not its centre, lands 12 px beyond the box.
        labels.append(DimensionLabel{ShapeDimension{ShapeDimension::Kind::boxWidth, 0}, screenWidth,
                                     dimensionText(screenWidth), QPointF(shape->center().x(), shape->bottom() + 18)});
        const QString heightText = dimensionText(screenHeight);
        labels.append(DimensionLabel{ShapeDimension{ShapeDimension::Kind::boxHeight, 0}, screenHeight, heightText,
                                     QPointF(shape->right() + 12 + textWidth(heightText) / 2, shape->center().y())});
        return labels;
    }

    // Centre of the shape's overlay bounds, used to push each segment's chip outward; it stays
    // empty when the bounds cannot be placed on the overlay, and then normals are left as
    // computed.
    std::optional<QPointF> centre;
    if (const std::optional<QRectF> shape = overlayRect(markup.pageBounds(markup.geometryBounds()), page))
        centre = shape->center();
    for (const Markup::DimensionSegment& segment : markup.dimensionSegments()) {
        const std::optional<QPointF> from = overlayPoint(markup.pagePoint(segment.from), page);
        const std::optional<QPointF> to = overlayPoint(markup.pagePoint(segment.to), page);
        if (!from || !to)
            continue;
        const double dx = to->x() - from->x(), dy = to->y() - from->y();
        const double length = std::hypot(dx, dy);
        // Short segments on screen get no chip, so dense shapes at small zoom stay legible.
        if (length <= 24)
            continue;
        // The value comes from the page-point length, not the on-screen one, so zoom never changes
        // it: a 200-point segment at 0.25 mm per point reads 50 mm at any zoom.
        const double mm = std::hypot(segment.to.x - segment.from.x, segment.to.y - segment.from.y) * *scale;
        const QPointF middle = (*from + *to) / 2;
        // The unit segment direction turned a quarter turn: a segment running right (dx > 0, dy =
        // 0) gives (0, -1), pointing up on the overlay.
        QPointF normal(dy / length, -dx / length);
        if (centre) {
            const QPointF outward = middle - *centre;
            // A midpoint more than 2 px from the centre gets a normal facing away from it, so the
            // chip lands outside the shape; a midpoint at the centre falls to the upward rule.
            if (std::hypot(outward.x(), outward.y()) > 2) {
                if (outward.x() * normal.x() + outward.y() * normal.y() < 0)
                    normal = -normal;
            } else if (normal.y() > 0) {
                // A lone line: its chip sits above it (the overlay's y runs down).
                normal = -normal;
            }
        }
        // The chip centre is 16 px out along the normal; the segment's index travels in the
        // dimension so a later edit changes that same segment.
        labels.append(DimensionLabel{ShapeDimension{ShapeDimension::Kind::segment, int(segment.index)}, mm,
                                     dimensionText(mm), middle + 16 * normal});
    }
    return labels;
}

void CanvasController::drawDimensionLabels(const Markup& markup, QPainter& painter)
{
    // Hit rectangles are rebuilt on every draw, so only chips painted this time can be clicked.
    m_dimensionLabelHitRects.clear();
    const DimensionEditSession* edit = session<DimensionEditSession>();
    for (const DimensionLabel& label : dimensionLabels(markup)) {
        // The bar of an open edit stands for its chip.
        if (edit && edit->markupID == markup.id && edit->dimension == label.dimension)
            continue;
        m_dimensionLabelHitRects.append(
            DimensionLabelHit{label.dimension, drawDimensionChip(label.text, label.center, painter)});
    }
}

// Centres a text-sized box in the chip font on the given point and returns drawReadoutLabel's
// rectangle, which drawDimensionLabels keeps as the chip's hit area.
QRectF CanvasController::drawDimensionChip(const QString& text, const QPointF& center, QPainter& painter) const
{
    const QFontMetricsF metrics(dimensionChipFont());
    const QSizeF size(metrics.horizontalAdvance(text), metrics.height());
    return drawReadoutLabel(
        text, QRectF(center.x() - size.width() / 2, center.y() - size.height() / 2, size.width(), size.height()),
        painter);
}

void CanvasController::beginDimensionEdit(const ShapeDimension& dimension)
{
    const std::optional<Markup> markup = selectedMarkup();
    if (!markup)
        return;
    std::optional<DimensionLabel> label;
    // The chip is rebuilt from the current selection; if several match, the last one wins, and
    // nothing opens when the shape no longer offers it or its centre cannot be mapped to page
    // space.
    for (const DimensionLabel& candidate : dimensionLabels(*markup)) {
        if (candidate.dimension == dimension)
            label = candidate;
    }
    if (!label)
        return;
    const std::optional<PagePoint> anchor = pagePoint(label->center);
    if (!anchor)
        return;
    // The press that opens it has committed an open text edit already.
    PaneSession::Start start;
    start.commitsTextEdit = false;
    // The edit opens anchored at the chip's page point and prefilled with the chip's current text.
    startSession(std::make_unique<DimensionEditSession>(*this, markup->id, sheetIndex(*markup), dimension, *anchor,
                                                        dimensionText(label->mm)),
                 start);
    requestTypedEntryFocus(true);
    refreshChrome();
}

void CanvasController::commitDimensionEdit(double mm)
{
    const DimensionEditSession* running = session<DimensionEditSession>();
    if (!running)
        return;
    const QUuid markupID = running->markupID;
    const ShapeDimension dimension = running->dimension;
    // The session is closed and focus returned before any check, so a zero, negative or NaN entry,
    // or a markup since removed, pinned or left without scale, just ends the edit unchanged.
    endDimensionEdit();
    giveFocusBack();
    if (!(mm > 0))
        return;
    const std::optional<Markup> markup = m_collection->markup(markupID);
    if (!markup || markup->isPinned())
        return;
    const std::optional<double> scale = dimensionScale(*markup);
    if (!scale)
        return;
    // A length whose page points cannot be stored is refused.
    const double points = mm / *scale;
    // A tiny scale can overflow the division: 50 mm at 0.25 mm per point is 200 points, but a
    // scale near the smallest double gives infinity, which stops here.
    if (!std::isfinite(points))
        return;
    Markup edited = *markup;
    switch (dimension.kind) {
    case ShapeDimension::Kind::segment:
        edited = markup->settingSegmentLength(points, dimension.segment);
        break;
    case ShapeDimension::Kind::boxWidth:
        edited = settingDisplayedBoxSize(*markup, points, std::nullopt);
        break;
    case ShapeDimension::Kind::boxHeight:
        edited = settingDisplayedBoxSize(*markup, std::nullopt, points);
        break;
    case ShapeDimension::Kind::circleDiameter:
        // A circle diameter sets both displayed sides to the same length.
        edited = settingDisplayedBoxSize(*markup, points, points);
        break;
    }
    // Any non-finite point in the result drops the whole edit before it reaches the collection.
    for (const PagePoint& point : std::as_const(edited.points)) {
        if (!std::isfinite(point.x) || !std::isfinite(point.y))
            return;
    }
    // An unchanged result issues no update, so no "Set dimension" change is recorded for it.
    if (edited == *markup)
        return;
    m_collection->update(edited, *markup, QStringLiteral("Set dimension"));
    refreshChrome();
}

// Width and height are displayed sizes in page points; an absent one keeps the current side, and
// the copy comes back with two normalised corners, or unchanged when the box or its sheet is
// unusable.
Markup CanvasController::settingDisplayedBoxSize(const Markup& markup, std::optional<double> width,
                                                 std::optional<double> height) const
{
    const int page = sheetIndex(markup);
    if (markup.points.size() < 2 || !m_pdfView || page < 0 || page >= m_pdfView->pageCount())
        return markup;
    const double minX = std::min(markup.points[0].x, markup.points[1].x);
    const double minY = std::min(markup.points[0].y, markup.points[1].y);
    const double w = std::abs(markup.points[1].x - markup.points[0].x);
    const double h = std::abs(markup.points[1].y - markup.points[0].y);

    // The corner that shows at the top left stays where it is.
    const PagePoint corners[] = {{minX, minY}, {minX + w, minY}, {minX + w, minY + h}, {minX, minY + h}};
    std::optional<PagePoint> fixed;
    double least = 0;
    // Each corner is mapped to the overlay and the smallest x + y wins, picking the on-screen top
    // left under any rotation; if none maps, the page-space minimum corner is used.
    for (const PagePoint& corner : corners) {
        const std::optional<QPointF> at = overlayPoint(corner, page);
        if (!at)
            continue;
        if (!fixed || at->x() + at->y() < least) {
            fixed = corner;
            least = at->x() + at->y();
        }
    }
    const PagePoint keep = fixed.value_or(corners[0]);

    const bool isUpright = upright(pageRotation(page));
    // On a sideways sheet the displayed width is the page's y span: setting width 60 on a 90
    // degree sheet makes the page height 60 and leaves the page width.
    const double newWidth = isUpright ? width.value_or(w) : height.value_or(w);
    const double newHeight = isUpright ? height.value_or(h) : width.value_or(h);
    // When the kept corner sits on the max side the minimum moves instead: minX 10, w 40 and a new
    // width of 60 give newMinX -10, keeping the far edge at 50.
    const double newMinX = keep.x == minX ? minX : minX + w - newWidth;
    const double newMinY = keep.y == minY ? minY : minY + h - newHeight;
    Markup result = markup;
    result.points = {{newMinX, newMinY}, {newMinX + newWidth, newMinY + newHeight}};
    return result;
}
