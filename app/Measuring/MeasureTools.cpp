/*
 * Handles pointer input for the length, path, area and count measuring tools and for the
 * calibration reference line. Each tool keeps its own work in progress: an anchor with a draft, a
 * vertex list, count points, or a pair of line ends. From that state it rebuilds a ghost markup or
 * line for drawOverlay and previewBounds. A finishing click, double click or finish() turns the
 * work into one addMarkup call and clears the state first; cancel clears it without adding
 * anything. Length, path and area take their sheet and scale from sheetAndScale on the first
 * press, and later points go through angleLocked against the previous point.
 */
#include "MeasureTools.h"

#include "CalibrationSession.h"
#include "Canvas/CanvasController.h"
#include "Canvas/ToolRegistry.h"
#include "Canvas/ToolDefaults.h"

#include "MarkupModel/AngleConstraint.h"

#include <QPainter>
#include <QPen>

#include <cmath>

namespace {

// The point turned about base to the nearest step of the angle lock, when the lock and
// Shift differ; a point the snapper chose wins over the lock.
PagePoint angleLocked(const CanvasController* canvas, const PagePoint& point, const PointerEvent& event,
                      const std::optional<PagePoint>& base)
{
    // With no previous point there is nothing to turn about, so the first point of a tool passes
    // through exactly as clicked.
    if (!base)
        return point;
    // The lock applies when exactly one of the lock setting and Shift is on. With the lock off,
    // Shift turns it on; with the lock on, Shift suspends it.
    const bool shift = event.modifiers.testFlag(Qt::ShiftModifier);
    if (CanvasController::angleLockIsOn() == shift)
        return point;
    // A point the snapper chose is kept as it is, because turning it about the base would move it
    // off the geometry it snapped to.
    if (canvas->currentSnapTarget() == point)
        return point;
    return AngleConstraint::constrain(point, *base, CanvasController::angleLockStep());
}

// A new measurement markup of a tool: the style armed for the tool, else its remembered
// one; the measurement settings armed for it when they are of the same type.
Markup newMeasurement(const CanvasController* canvas, ToolKind tool, MeasurementType type, MeasurementUnit unit,
                      double mmPerPoint, int pageIndex, const QList<PagePoint>& points,
                      std::optional<CountSymbol> symbol = std::nullopt, std::optional<double> symbolSize = std::nullopt)
{
    Markup markup;
    markup.pageIndex = pageIndex;
    markup.kind = MarkupKind::measurement;
    markup.points = points;
    // A transient style counts only when it was armed for this same tool; one armed for another
    // tool falls back to this tool's defaults.
    const auto& transient = canvas->transientStyle();
    const bool armed = transient && transient->tool == tool;
    markup.style = armed ? transient->style : ToolDefaults::style(tool);
    // The font size comes from the transient style only when that style is armed and carries a
    // size; otherwise the tool's default is used.
    markup.fontSize = armed && transient->fontSize ? *transient->fontSize : ToolDefaults::fontSize(tool);
    // The freshly made info goes to the canvas together with the tool, and the markup stores what
    // the canvas returns.
    markup.measurement =
        canvas->measurementInfo(MeasurementInfo::make(type, mmPerPoint, unit, std::nullopt, symbol, symbolSize), tool);
    return markup;
}

// The sheet and the scale a measurement started at a point works with. Without a scale
// the calibration bar opens and nothing starts.
std::optional<std::pair<int, double>> sheetAndScale(CanvasController* canvas, const PagePoint& point)
{
    // Without a current page there is no sheet to measure on, so nothing starts and no calibration
    // bar opens.
    const std::optional<int> page = canvas->currentPageIndex();
    if (!page)
        return std::nullopt;
    // The calibration is looked up for the pressed point as well as for the page.
    const std::optional<PageCalibration> scale = canvas->effectiveCalibration(point, *page);
    // A scale that is missing, infinite, zero or negative is unusable; !(x > 0) also rejects NaN.
    // In that case a calibration session for measuring starts instead and the caller gets nothing.
    if (!scale || !std::isfinite(scale->mmPerPoint) || !(scale->mmPerPoint > 0)) {
        CalibrationSession::begin(*canvas, true, CalibrationSession::Purpose::measure);
        return std::nullopt;
    }
    // First is the page index, second is millimetres per page point.
    return std::make_pair(*page, scale->mmPerPoint);
}

// Where a ghost markup shows on the overlay, its value label included.
QRectF ghostBounds(const CanvasController* canvas, const Markup& markup)
{
    // The render bounds are mapped onto the overlay of the markup's own sheet, and a 4-point
    // margin on each side keeps stroke and label edges inside the repainted area. If the canvas
    // gives no rect, the result is an empty rect.
    const std::optional<QRectF> rect = canvas->overlayRect(markup.renderBounds(), CanvasController::sheetIndex(markup));
    return rect ? rect->adjusted(-4, -4, 4, 4) : QRectF();
}

} // namespace

// --- Length ---

void MeasureLengthTool::mouseDown(const PagePoint& point, const PointerEvent& event)
{
    // In two-click mode the start click has already been released, so this press places the end
    // directly; without an anchor it is ignored.
    if (m_awaitingSecondPoint) {
        if (m_anchor)
            commitFinalEnd(angleLocked(canvas(), point, event, m_anchor));
        return;
    }
    // On a first press, nothing starts without a sheet and a usable scale.
    const std::optional<std::pair<int, double>> start = sheetAndScale(canvas(), point);
    if (!start)
        return;
    m_anchor = point;
    // The draft starts as a zero-length line with both ends at the press, so a ghost exists before
    // the pointer moves.
    m_draft = newMeasurement(canvas(), ToolKind::measureLength, MeasurementType::length, MeasurementUnit::millimetres,
                             start->second, start->first, {point, point});
}

void MeasureLengthTool::follow(const PagePoint& point, const PointerEvent& event)
{
    // Only the end follows the pointer: the anchor stays fixed and the end is angle-locked against
    // it.
    if (!m_draft || !m_anchor)
        return;
    m_draft->points = {*m_anchor, angleLocked(canvas(), point, event, m_anchor)};
}

void MeasureLengthTool::mouseDragged(const PagePoint& point, const PointerEvent& event)
{
    // In two-click mode no button is held between the clicks, so movement arrives through
    // mouseMoved instead of here.
    if (!m_awaitingSecondPoint)
        follow(point, event);
}

void MeasureLengthTool::mouseMoved(const PagePoint& point, const PointerEvent& event)
{
    if (m_awaitingSecondPoint)
        follow(point, event);
}

void MeasureLengthTool::mouseUp(const PagePoint& point, const PointerEvent& event)
{
    if (!m_draft || !m_anchor)
        return;
    const PagePoint end = angleLocked(canvas(), point, event, m_anchor);
    // A release this close to the start counts as a click, not a drag. For example, if 3 view
    // points come to 1.5 page points, a release 1 point away switches to two-click mode and keeps
    // the draft, while a release 2 points away commits the drag.
    if (!m_awaitingSecondPoint && distance(end, *m_anchor) <= canvas()->pageDistance(3)) {
        // A click: the end comes with the next click.
        m_awaitingSecondPoint = true;
        return;
    }
    commitFinalEnd(end);
}

void MeasureLengthTool::doubleClick(const PagePoint& point, const PointerEvent& event)
{
    // A double click completes only a two-click measurement; in drag mode mouseUp has already
    // committed or switched modes.
    if (m_awaitingSecondPoint && m_anchor)
        commitFinalEnd(angleLocked(canvas(), point, event, m_anchor));
}

void MeasureLengthTool::commitFinalEnd(const PagePoint& end)
{
    if (!m_draft || !m_anchor)
        return;
    // This uses the same threshold as mouseUp, so a second click back on the start leaves the tool
    // waiting instead of adding a zero-length measurement.
    if (distance(end, *m_anchor) <= canvas()->pageDistance(3)) {
        // Too short to be a measurement: the tool waits for the end.
        m_awaitingSecondPoint = true;
        return;
    }
    Markup markup = *m_draft;
    // The points are rebuilt from the anchor and the given end rather than kept from the draft, so
    // a clicked or typed end wins over the last followed pointer position.
    markup.points = {*m_anchor, end};
    // The state is cleared before addMarkup, so the tool is idle by the time the canvas records
    // the step.
    m_draft.reset();
    m_anchor.reset();
    m_awaitingSecondPoint = false;
    CanvasController* canvas = this->canvas();
    canvas->addMarkup(markup, QStringLiteral("Add measurement"));
    canvas->refreshChrome();
}

void MeasureLengthTool::drawOverlay(QPainter& painter)
{
    if (m_draft)
        canvas()->drawGhost(*m_draft, painter);
}

QRectF MeasureLengthTool::previewBounds() const
{
    return m_draft ? ghostBounds(canvas(), *m_draft) : QRectF();
}

std::optional<TypedDimensionRequest> MeasureLengthTool::typedDimensionRequest() const
{
    // Typed entry is offered only while a line is under way, and it measures from the anchor.
    if (!m_draft || !m_anchor)
        return std::nullopt;
    return TypedDimensionRequest{*m_anchor, false, false};
}

bool MeasureLengthTool::applyTypedDimension(const TypedDimension& dimension)
{
    const auto* length = std::get_if<TypedDimension::Length>(&dimension.value);
    if (!length || !m_draft || !m_anchor)
        return false;
    // The draft's current end, when there is one, is the aim toward which the typed length is
    // laid.
    const std::optional<PagePoint> aim =
        m_draft->points.size() >= 2 ? std::optional<PagePoint>(m_draft->points[1]) : std::nullopt;
    const std::optional<PagePoint> direction =
        canvas()->typedAimDirection(*m_anchor, aim, CanvasController::sheetIndex(*m_draft));
    // The end is the anchor plus the direction scaled by the typed value. For example, anchor
    // (100, 50), direction (1, 0) and value 20 give the end (120, 50). With no direction nothing
    // is committed, and a value too short is left waiting by commitFinalEnd.
    if (direction)
        commitFinalEnd(
            PagePoint{m_anchor->x + length->value * direction->x, m_anchor->y + length->value * direction->y});
    return false;
}

void MeasureLengthTool::cancel()
{
    m_draft.reset();
    m_anchor.reset();
    m_awaitingSecondPoint = false;
    canvas()->refreshChrome();
}

// --- Path and area ---

void VertexMeasureTool::mouseDown(const PagePoint& point, const PointerEvent& event)
{
    // The first vertex fixes the sheet and scale for the whole measurement, and later clicks reuse
    // them. For an area with at least three vertices, a press within 7 view points of the first
    // vertex closes it and adds no vertex.
    if (m_vertices.isEmpty()) {
        const std::optional<std::pair<int, double>> start = sheetAndScale(canvas(), point);
        if (!start)
            return;
        m_pageIndex = start->first;
        m_mmPerPoint = start->second;
    } else if (m_area && m_vertices.size() >= 3 && distance(point, m_vertices.first()) <= canvas()->pageDistance(7)) {
        // The closing click.
        finish();
        return;
    }
    // Each new vertex is angle-locked against the previous one; the first vertex has none and goes
    // in as clicked.
    const std::optional<PagePoint> last =
        m_vertices.isEmpty() ? std::nullopt : std::optional<PagePoint>(m_vertices.last());
    m_vertices.append(angleLocked(canvas(), point, event, last));
    // The hover point is dropped so the ghost shows no segment to a stale pointer position until
    // the next move.
    m_hover.reset();
    canvas()->refreshChrome();
}

void VertexMeasureTool::mouseMoved(const PagePoint& point, const PointerEvent& event)
{
    // Before the first vertex there is no segment to preview.
    if (m_vertices.isEmpty())
        return;
    m_hover = angleLocked(canvas(), point, event, m_vertices.last());
}

void VertexMeasureTool::doubleClick(const PagePoint&, const PointerEvent&)
{
    finish();
}

std::optional<Markup> VertexMeasureTool::measurement(const QList<PagePoint>& points) const
{
    // Without the sheet and scale taken on the first press there is nothing to build.
    if (!m_pageIndex || !m_mmPerPoint)
        return std::nullopt;
    // The area reads as a length until it has a third point.
    const bool area = m_area && points.size() >= 3;
    return newMeasurement(canvas(), m_area ? ToolKind::measureArea : ToolKind::measurePath,
                          area ? MeasurementType::area : MeasurementType::path,
                          area ? MeasurementUnit::metres : MeasurementUnit::millimetres, *m_mmPerPoint, *m_pageIndex,
                          points);
}

void VertexMeasureTool::finish()
{
    // A path needs two vertices and an area three. Fewer vertices are discarded, yet the state
    // still resets.
    const qsizetype needed = m_area ? 3 : 2;
    std::optional<Markup> markup;
    if (m_vertices.size() >= needed)
        markup = measurement(m_vertices);
    // The reset comes before addMarkup so the tool is empty when the canvas takes the markup.
    // m_area is kept through the reset and still chooses the step's name.
    reset();
    if (markup) {
        CanvasController* canvas = this->canvas();
        canvas->addMarkup(*markup,
                          m_area ? QStringLiteral("Add area measurement") : QStringLiteral("Add path measurement"));
        canvas->refreshChrome();
    }
}

std::optional<Markup> VertexMeasureTool::ghost() const
{
    // The pointer position acts as a provisional last vertex. With one vertex and no hover, or no
    // vertices at all, there is no line to show.
    QList<PagePoint> shown = m_vertices;
    if (m_hover)
        shown.append(*m_hover);
    if (shown.size() < 2)
        return std::nullopt;
    return measurement(shown);
}

void VertexMeasureTool::drawOverlay(QPainter& painter)
{
    if (const std::optional<Markup> shown = ghost())
        canvas()->drawGhost(*shown, painter);
}

QRectF VertexMeasureTool::previewBounds() const
{
    const std::optional<Markup> shown = ghost();
    return shown ? ghostBounds(canvas(), *shown) : QRectF();
}

std::optional<TypedDimensionRequest> VertexMeasureTool::typedDimensionRequest() const
{
    // The typed length starts at the last placed vertex.
    if (m_vertices.isEmpty())
        return std::nullopt;
    return TypedDimensionRequest{m_vertices.last(), false, false};
}

bool VertexMeasureTool::applyTypedDimension(const TypedDimension& dimension)
{
    const auto* length = std::get_if<TypedDimension::Length>(&dimension.value);
    // Only a length can be typed, and only after the first vertex has set the sheet.
    if (!length || m_vertices.isEmpty() || !m_pageIndex)
        return false;
    const PagePoint last = m_vertices.last();
    // The hover point, when known, aims the new segment.
    const std::optional<PagePoint> direction = canvas()->typedAimDirection(last, m_hover, *m_pageIndex);
    if (!direction)
        return false;
    // For example, last (10, 10), direction (0, 1) and value 30 append (10, 40). This vertex is
    // not angle-locked and does not finish the measurement.
    m_vertices.append(PagePoint{last.x + length->value * direction->x, last.y + length->value * direction->y});
    canvas()->refreshChrome();
    return true;
}

void VertexMeasureTool::reset()
{
    m_vertices.clear();
    m_hover.reset();
    m_pageIndex.reset();
    m_mmPerPoint.reset();
    canvas()->refreshChrome();
}

void VertexMeasureTool::cancel()
{
    reset();
}

// --- Count ---

void CountTool::mouseDown(const PagePoint& point, const PointerEvent&)
{
    // The first marker fixes the sheet; unlike the other measurements, no scale is required to
    // start.
    if (m_points.isEmpty()) {
        const std::optional<int> page = canvas()->currentPageIndex();
        if (!page)
            return;
        m_pageIndex = page;
    }
    // Points are stored exactly as clicked, with no angle lock.
    m_points.append(point);
    canvas()->refreshChrome();
}

void CountTool::doubleClick(const PagePoint&, const PointerEvent&)
{
    finish();
}

Markup CountTool::draft(int pageIndex) const
{
    // The sheet's own calibration; group scales play no part in a count.
    const std::optional<PageCalibration> calibration = canvas()->collection().calibration(pageIndex);
    // A missing, infinite or NaN calibration stores 0 as the scale.
    const double scale = calibration && std::isfinite(calibration->mmPerPoint) ? calibration->mmPerPoint : 0;
    const std::optional<double> stored = ToolDefaults::countSymbolSizePoints();
    // The stored symbol size is used only when it is finite and positive; otherwise the default
    // size is used.
    const double size = stored && std::isfinite(*stored) && *stored > 0 ? *stored : MeasurementInfo::defaultSymbolSize;
    return newMeasurement(canvas(), ToolKind::count, MeasurementType::count, MeasurementUnit::millimetres, scale,
                          pageIndex, m_points, ToolDefaults::countSymbol(), size);
}

void CountTool::finish()
{
    std::optional<Markup> count;
    // The markup is built before the points are cleared, because draft reads m_points.
    if (!m_points.isEmpty() && m_pageIndex)
        count = draft(*m_pageIndex);
    m_points.clear();
    m_pageIndex.reset();
    CanvasController* canvas = this->canvas();
    if (count)
        canvas->addMarkup(*count, QStringLiteral("Add count"));
    // The chrome refreshes even when nothing was added, so the dropped markers disappear.
    canvas->refreshChrome();
}

void CountTool::drawOverlay(QPainter& painter)
{
    if (!m_points.isEmpty() && m_pageIndex)
        canvas()->drawGhost(draft(*m_pageIndex), painter);
}

QRectF CountTool::previewBounds() const
{
    if (m_points.isEmpty() || !m_pageIndex)
        return QRectF();
    return ghostBounds(canvas(), draft(*m_pageIndex));
}

void CountTool::cancel()
{
    m_points.clear();
    m_pageIndex.reset();
    canvas()->refreshChrome();
}

// --- Reference line ---

void CalibrateLineTool::mouseDown(const PagePoint& point, const PointerEvent&)
{
    // A press always starts a new line, even while the session already holds one.
    anchor = point;
    current = point;
}

void CalibrateLineTool::mouseDragged(const PagePoint& point, const PointerEvent& event)
{
    if (!anchor)
        return;
    current = angleLocked(canvas(), point, event, anchor);
}

void CalibrateLineTool::mouseUp(const PagePoint& point, const PointerEvent& event)
{
    CanvasController* canvas = this->canvas();
    if (anchor) {
        const PagePoint end = angleLocked(canvas, point, event, anchor);
        CalibrationSession* session = canvas->session<CalibrationSession>();
        // The line reaches the session only while a calibration session runs and the line is
        // longer than 8 view points; shorter drags are dropped silently. notifyWillChange is
        // called before the line changes.
        if (session && distance(end, *anchor) > canvas->pageDistance(8)) {
            canvas->notifyWillChange();
            session->setDrawnLine(CalibrationSession::Line{*anchor, end});
        }
    }
    // The drag state clears in every case, so afterwards the shown line comes from the session.
    anchor.reset();
    current.reset();
    canvas->refreshChrome();
    canvas->invalidateCanvasCursor();
}

std::optional<std::pair<PagePoint, PagePoint>> CalibrateLineTool::shownLine() const
{
    // A drag under 0.01 page units counts as no drag, so a bare press still shows the session's
    // line.
    if (anchor && current && distance(*anchor, *current) > 0.01)
        return std::make_pair(*anchor, *current);
    if (const CalibrationSession* session = canvas()->session<CalibrationSession>()) {
        if (const auto& line = session->drawnLine())
            return std::make_pair(line->a, line->b);
    }
    return std::nullopt;
}

void CalibrateLineTool::drawOverlay(QPainter& painter)
{
    const std::optional<std::pair<PagePoint, PagePoint>> line = shownLine();
    const std::optional<int> page = canvas()->currentPageIndex();
    if (!line || !page)
        return;
    // Both ends are mapped through the current page's transform.
    const QTransform toOverlay = canvas()->pageToOverlayTransform(*page);
    const QPointF a = toOverlay.map(line->first.qPointF());
    const QPointF b = toOverlay.map(line->second.qPointF());
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(QColor::fromRgbF(0.32f, 0.45f, 0.58f, 1.0f), 1.5);
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawLine(a, b);
    painter.drawEllipse(a, 3.0, 3.0);
    painter.drawEllipse(b, 3.0, 3.0);
    painter.restore();
}

QRectF CalibrateLineTool::previewBounds() const
{
    const std::optional<std::pair<PagePoint, PagePoint>> line = shownLine();
    const std::optional<int> page = canvas()->currentPageIndex();
    if (!line || !page)
        return QRectF();
    const QTransform toOverlay = canvas()->pageToOverlayTransform(*page);
    // normalized orders the corners so a line drawn leftward or upward still gives a positive-size
    // rect; the 6-point margin covers the 3-point end circles and the pen width.
    return QRectF(toOverlay.map(line->first.qPointF()), toOverlay.map(line->second.qPointF()))
        .normalized()
        .adjusted(-6, -6, 6, 6);
}

void CalibrateLineTool::cancel()
{
    anchor.reset();
    current.reset();
    canvas()->refreshChrome();
}

// Enters the tools in the tool registry as the library loads; the canvas makes them from there.
namespace {
// Each constant exists so that registerTool runs during static initialization.
[[maybe_unused]] const bool measureLengthToolRegistered =
    ToolRegistry::registerTool<MeasureLengthTool>({ToolKind::measureLength});
[[maybe_unused]] const bool measurePathToolRegistered =
    ToolRegistry::registerTool<MeasurePathTool>({ToolKind::measurePath});
[[maybe_unused]] const bool measureAreaToolRegistered =
    ToolRegistry::registerTool<MeasureAreaTool>({ToolKind::measureArea});
[[maybe_unused]] const bool countToolRegistered = ToolRegistry::registerTool<CountTool>({ToolKind::count});
} // namespace
