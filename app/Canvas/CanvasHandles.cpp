// Selection handles: the numbered handle points of every markup kind, their drawing over
// the selection, and the rotation grab and instrument.
#include "CanvasController.h"

#include "MarkupOverlayView.h"
#include "SheetView/DrawingView.h"

#include "MarkupModel/TableLayout.h"
#include "Pdf/PdfError.h"
#include "ToolLibrary/SavedTool.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QSet>

#include <cmath>

namespace {

QColor handleGrey(double white, double alpha)
{
    // Equal red, green and blue give a neutral grey, from black at 0 to white at 1.
    return QColor::fromRgbF(float(white), float(white), float(white), float(alpha));
}

using Handle = CanvasController::Handle;

// Corners 0 to 3: (minX, minY), (maxX, minY), (maxX, maxY), (minX, maxY).
void addCorners(QList<Handle>& handles, const PageRect& box, int firstID)
{
    // The four corner IDs run from firstID upward in the order noted above, so a caller can tell a
    // corner by its offset.
    const double x0 = box.x, y0 = box.y, x1 = box.x + box.width, y1 = box.y + box.height;
    handles.append(Handle{firstID, {x0, y0}});
    handles.append(Handle{firstID + 1, {x1, y0}});
    handles.append(Handle{firstID + 2, {x1, y1}});
    handles.append(Handle{firstID + 3, {x0, y1}});
}

PageRect firstTwoBox(const Markup& markup)
{
    // The caller must ensure there are at least two points. The box does not depend on their
    // order: (10, 20) and (4, 8) give x 4, y 8, width 6 and height 12.
    const PagePoint& a = markup.points[0];
    const PagePoint& b = markup.points[1];
    return PageRect{std::min(a.x, b.x), std::min(a.y, b.y), std::abs(a.x - b.x), std::abs(a.y - b.y)};
}

void addPointHandles(QList<Handle>& handles, const QList<PagePoint>& points)
{
    // Each handle's ID is the index of its point, so dragging a handle can address the point
    // directly.
    for (qsizetype i = 0; i < points.size(); ++i)
        handles.append(Handle{int(i), points[i]});
}

} // namespace

QList<CanvasController::Handle> CanvasController::handles(const Markup& markup) const
{
    // Handles are computed in the markup's unrotated frame and then mapped through its rotation.
    QList<Handle> result = modelHandles(markup);
    if (markup.isRotated()) {
        // The turn once: its centre comes from every stored point.
        const QTransform toPage = markup.rotationTransform();
        for (Handle& handle : result)
            handle.point = PagePoint::fromQPointF(toPage.map(handle.point.qPointF()));
    }
    return result;
}

QList<CanvasController::Handle> CanvasController::modelHandles(const Markup& markup) const
{
    // Pinned markups show no handles.
    if (markup.isPinned())
        return {};
    const QList<PagePoint>& points = markup.points;
    QList<Handle> result;
    // ID ranges keep handle kinds apart: corners 0 to 3, length ends 4 to 7, table column dividers
    // from 100, row dividers from 200, callout points from 4, and cloud-note corners from 1000
    // with note points from 1004.
    switch (markup.kind) {
    case MarkupKind::text:
    case MarkupKind::symbol:
    case MarkupKind::rebar:
    case MarkupKind::steelProfile:
        if (points.size() >= 2) {
            const PageRect box = firstTwoBox(markup);
            addCorners(result, box, 0);
            // A bolt in elevation stretches along its shank by the middles of its two ends.
            if (markup.kind == MarkupKind::steelProfile && markup.profileHasAdjustableLength()) {
                const double midX = box.x + box.width / 2, midY = box.y + box.height / 2;
                // An odd number of quarter turns puts the length ends on the right and left edges
                // (IDs 5 and 7). An even number puts them at the top and bottom (IDs 4 and 6).
                if (markup.symbolTurns.value_or(0) % 2 != 0) {
                    result.append(Handle{5, {box.x + box.width, midY}});
                    result.append(Handle{7, {box.x, midY}});
                } else {
                    result.append(Handle{4, {midX, box.y}});
                    result.append(Handle{6, {midX, box.y + box.height}});
                }
            }
        }
        break;
    case MarkupKind::rectangle:
    case MarkupKind::ellipse:
    case MarkupKind::snip:
        if (points.size() >= 2)
            addCorners(result, firstTwoBox(markup), 0);
        break;
    case MarkupKind::table: {
        if (points.size() < 2)
            break;
        addCorners(result, firstTwoBox(markup), 0);
        int rotation = 0;
        // The sheet's rotation is consulted only for an in-range page; otherwise the layout is
        // taken unrotated.
        if (m_pdfView && markup.pageIndex >= 0 && markup.pageIndex < m_pdfView->pageCount())
            rotation = pageRotation(sheetIndex(markup));
        const TableLayout layout = markup.tableLayout(rotation);
        const double midV = layout.displaySize.height() / 2, midU = layout.displaySize.width() / 2;
        // The first and last edges are the table's own border, so only inner edges get handles.
        // For example, 3 columns have 4 edges, which give IDs 100 and 101 at mid height.
        for (qsizetype i = 1; i + 1 < layout.columnEdges.size(); ++i)
            result.append(Handle{int(99 + i), layout.pagePoint(layout.columnEdges[i], midV)});
        for (qsizetype i = 1; i + 1 < layout.rowEdges.size(); ++i)
            result.append(Handle{int(199 + i), layout.pagePoint(midU, layout.rowEdges[i])});
        break;
    }
    case MarkupKind::callout:
        if (points.size() < 2)
            break;
        addCorners(result, markup.textBox(), 0);
        // Points from index 2 onward get IDs from 4, directly after the text-box corners; for
        // example, point 3 gets ID 5.
        for (qsizetype k = 2; k < points.size(); ++k)
            result.append(Handle{int(k + 2), points[k]});
        break;
    case MarkupKind::cloud: {
        addPointHandles(result, markup.cloudOutline());
        if (markup.cloudHasNote()) {
            addCorners(result, markup.textBox(), 1000);
            int id = 1004;
            // The note's points follow its text box; IDs count up from 1004 whatever their index
            // in the stored points.
            for (qsizetype k = markup.textBoxIndex() + 2; k < points.size(); ++k)
                result.append(Handle{id++, points[k]});
        }
        break;
    }
    case MarkupKind::measurement:
        // A legend measurement has no handles, and neither does a measurement without measurement
        // data.
        if (markup.measurement && markup.measurement->type != MeasurementType::legend)
            addPointHandles(result, points);
        break;
    case MarkupKind::line:
    case MarkupKind::arrow:
    case MarkupKind::polyline:
    case MarkupKind::polygon:
    case MarkupKind::triangle:
        addPointHandles(result, points);
        break;
    // A group frame follows its members; it is never reshaped by hand.
    case MarkupKind::pen:
    case MarkupKind::highlighter:
    case MarkupKind::groupFrame:
    case MarkupKind::textHighlight:
        break;
    }
    return result;
}

void CanvasController::drawSelectionHandles(QPainter& painter)
{
    const QList<Markup> sel = selectedMarkupsOnCurrentSheet();
    // The label hit areas are rebuilt on every paint, so areas from an earlier selection never
    // stay behind.
    m_dimensionLabelHitRects.clear();
    const auto dashedOutline = [&](const Markup& markup) {
        const std::optional<QRectF> rect = overlayRect(markup.pageBounds(markup.geometryBounds()), sheetIndex(markup));
        if (!rect)
            return;
        painter.save();
        QPen pen(handleGrey(0.15, 0.8), 1);
        pen.setDashPattern({4, 3});
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(rect->adjusted(-4, -4, 4, 4));
        painter.restore();
    };
    // With two or more selected there are no point handles: one container for a single group, or
    // one outline per markup, plus the rotation grab.
    if (m_selection.size() >= 2) {
        if (selectionGroupID() && sel.size() >= 2) {
            drawGroupContainer(sel, painter);
        } else {
            for (const Markup& markup : sel)
                dashedOutline(markup);
        }
        drawRotationGrab(sel, painter);
        return;
    }
    if (sel.isEmpty())
        return;
    const Markup& m = sel.first();
    drawRotationGrab(sel, painter);
    drawTableCellSelection(painter);
    drawDimensionLabels(m, painter);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    // Only handles that can show, one per pixel: a stored line of a million points draws
    // what the pane holds, not a million squares over each other.
    const QRectF shows = m_overlay ? QRectF(m_overlay->rect()).adjusted(-8, -8, 8, 8) : QRectF();
    QSet<qint64> drawn;
    for (const Handle& handle : handles(m)) {
        const std::optional<QPointF> centre = overlayPoint(handle.point, sheetIndex(m));
        if (!centre || (!shows.isEmpty() && !shows.contains(*centre)))
            continue;
        // The key combines the pixel's row and column, so a second handle that lands in an already
        // drawn pixel is skipped.
        const qint64 pixel = (qint64(std::floor(centre->y())) << 32) ^ qint64(std::floor(centre->x()) + (1 << 30));
        if (drawn.contains(pixel))
            continue;
        drawn.insert(pixel);
        // A 7-pixel square centred on the handle, filled white with a dark outline.
        const QRectF square(centre->x() - 3.5, centre->y() - 3.5, 7, 7);
        painter.fillRect(square, handleGrey(1, 1));
        painter.setPen(QPen(handleGrey(0.15, 1), 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(square);
    }
    painter.restore();
    // Pen and highlighter strokes have no handles, so a dashed outline shows that they are
    // selected.
    if (m.kind == MarkupKind::pen || m.kind == MarkupKind::highlighter)
        dashedOutline(m);
}

void CanvasController::drawRotationGrab(const QList<Markup>& markups, QPainter& painter) const
{
    // While a rotation is being dragged, the live instrument replaces the grab.
    if (m_rotationDrag) {
        drawRotationInstrument(*m_rotationDrag, painter);
        return;
    }
    if (markups.isEmpty())
        return;
    // Every markup is placed on the first markup's sheet.
    const int pageIndex = sheetIndex(markups.first());
    const std::optional<PagePoint> grab = rotationHandlePoint(markups);
    if (!grab)
        return;
    const std::optional<QPointF> point = overlayPoint(*grab, pageIndex);
    const std::optional<QRectF> rect = overlayRect(SavedTool::combinedBounds(markups), pageIndex);
    if (!point || !rect)
        return;
    const QRectF r = rect->normalized();
    // The overlay is flipped: the grab lies above the markups when the properties bar
    // prefers the place below them, and below them otherwise.
    const QPointF edge =
        propertiesBarPrefersBelow() ? QPointF(r.center().x(), r.top()) : QPointF(r.center().x(), r.bottom());
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(handleGrey(0.15, 1), 1));
    painter.drawLine(edge, *point);
    painter.setBrush(handleGrey(1, 1));
    painter.drawEllipse(*point, 4.0, 4.0);
    painter.restore();
}

void CanvasController::drawRotationInstrument(const RotationDrag& drag, QPainter& painter) const
{
    if (!m_pdfView || !m_overlay)
        return;
    std::optional<int> sheet = drag.pageIndex;
    if (drag.pageIndex < 0 || drag.pageIndex >= m_pdfView->pageCount())
        sheet = currentPageIndex();
    if (!sheet)
        return;
    const std::optional<QPointF> pivot = overlayPoint(drag.pivot, *sheet);
    const std::optional<QPointF> cursor = overlayPoint(drag.cursor, drag.pageIndex);
    if (!pivot || !cursor)
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPen dashed(instrumentColor(), 1);
    dashed.setDashPattern({5, 4});
    painter.setPen(dashed);
    painter.setBrush(Qt::NoBrush);
    painter.drawLine(*pivot, *cursor);
    painter.setPen(QPen(instrumentColor(), 1));
    painter.drawEllipse(*pivot, 3.0, 3.0);
    // A small ring marks the pivot itself, and a 26-pixel ring around it gives the turn a visible
    // radius.
    painter.drawEllipse(*pivot, 26.0, 26.0);
    painter.restore();
    // The angle chip sits 16 pixels above the cursor.
    drawDimensionChip(rotationLabel(drag.degrees), QPointF(cursor->x(), cursor->y() - 16), painter);
}

QString CanvasController::rotationLabel(double degrees)
{
    // Rounded halves away from zero, then brought into 0…359. A value that is not finite
    // or beyond what an integer holds reads as 0 rather than being cast unchecked.
    const double rounded = std::round(degrees);
    // The double fmod brings negatives into range. For example, -90.4 rounds to -90 and reads
    // 270°, and 359.6 rounds to 360 and reads 0°.
    const double reduced = std::isfinite(rounded) ? std::fmod(std::fmod(rounded, 360) + 360, 360) : 0;
    return QString::number(int(reduced)) + QChar(0x00B0);
}

void CanvasController::setRotationDrag(const std::optional<RotationDrag>& drag)
{
    // Setting the same drag again triggers no repaint.
    if (drag == m_rotationDrag)
        return;
    m_rotationDrag = drag;
    if (m_overlay)
        m_overlay->update();
}
