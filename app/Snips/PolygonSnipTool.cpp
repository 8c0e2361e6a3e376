/*
 * Collects a polygon's vertices on one page from clicks, draws the open outline with a faint fill
 * and vertex handles as an overlay, and on closing hands the polygon and its bounding box to
 * SnipCapture to be cut into a snip. The page is fixed by the first click and every later vertex
 * is drawn and cut against it. finish() and cancel() clear the vertices, the hover point and the
 * page together, so the next click starts a new polygon. The tool registers itself under
 * ToolKind::snipPolygon when the program loads.
 */
#include "PolygonSnipTool.h"

#include "SnipCapture.h"

#include "Canvas/CanvasController.h"
#include "Canvas/ToolRegistry.h"

#include <QPainter>
#include <QPolygonF>

#include <algorithm>

void PolygonSnipTool::mouseDown(const PagePoint& point, const PointerEvent&)
{
    // The page is taken only with the first vertex, so later clicks stay on the sheet the polygon
    // began on; with no current page the click adds nothing and the tool stays empty.
    if (m_vertices.isEmpty()) {
        m_pageIndex = canvas()->currentPageIndex();
        if (!m_pageIndex)
            return;
    }
    // Closing by click needs at least three vertices, so the shape has an area; with fewer, a
    // click near the first vertex just adds another point.
    if (m_vertices.size() >= 3 && SnipCapture::within(*canvas(), point.distance(m_vertices.first()), closingDistance)) {
        finish();
        return;
    }
    m_vertices.append(point);
    // The rubber-band point is dropped so the outline ends at the new vertex until the pointer
    // moves again.
    m_hover.reset();
    canvas()->refreshChrome();
}

void PolygonSnipTool::mouseMoved(const PagePoint& point, const PointerEvent&)
{
    // Hover is tracked only after the first vertex, because before it there is no edge to stretch
    // to the pointer.
    if (!m_vertices.isEmpty())
        m_hover = point;
}

void PolygonSnipTool::doubleClick(const PagePoint&, const PointerEvent&)
{
    // finish() clears the state before testing it, so a double click with two or fewer vertices
    // simply discards them.
    finish();
}

void PolygonSnipTool::finish()
{
    CanvasController* canvas = this->canvas();
    // The state is copied and cleared before cutting, so the tool is empty again whatever happens
    // next, including when the cut yields nothing.
    const QList<PagePoint> vertices = m_vertices;
    const std::optional<int> pageIndex = m_pageIndex;
    m_vertices.clear();
    m_hover.reset();
    m_pageIndex.reset();
    // Two or fewer vertices, or no page, make no snip; the refresh at the end still runs so the
    // discarded outline disappears.
    if (vertices.size() > 2 && pageIndex) {
        // Bounding box in page coordinates: x gives left and right, y gives bottom and top.
        // Vertices (10,20), (50,25) and (30,80) give a box at (10,20) with width 40 and height 60.
        double left = vertices.first().x, right = left, bottom = vertices.first().y, top = bottom;
        for (const PagePoint& v : vertices) {
            left = std::min(left, v.x);
            right = std::max(right, v.x);
            bottom = std::min(bottom, v.y);
            top = std::max(top, v.y);
        }
        const PageRect box{left, bottom, right - left, top - bottom};
        // Both sides must exceed the length SnipCapture::pagePoints derives from 8, so a sliver or
        // a tiny polygon is dropped rather than cut.
        const double minimum = SnipCapture::pagePoints(*canvas, 8);
        if (box.width > minimum && box.height > minimum) {
            if (const std::optional<SnipEntry> entry = SnipCapture::cut(*canvas, *pageIndex, box, vertices)) {
                // The last stored vertex is passed along; a closing click near the first vertex is
                // never stored itself.
                SnipCapture::conclude(*canvas, *entry, *pageIndex, vertices.last());
                canvas->refreshChrome();
                return;
            }
        }
    }
    canvas->refreshChrome();
}

QList<PagePoint> PolygonSnipTool::shownPoints() const
{
    QList<PagePoint> points = m_vertices;
    // The pointer comes last, so the outline and the fill follow the mouse.
    if (m_hover)
        points.append(*m_hover);
    return points;
}

void PolygonSnipTool::drawOverlay(QPainter& painter)
{
    if (m_vertices.isEmpty() || !m_pageIndex)
        return;
    const QList<PagePoint> points = shownPoints();
    // A fill needs three shown points, for example two vertices plus the pointer.
    if (points.size() > 2) {
        // The fill of the closed shape beneath the open outline.
        QPolygonF fill;
        for (const PagePoint& p : points) {
            // Points overlayPoint cannot place are skipped, so the fill can have fewer corners
            // than the list.
            if (const std::optional<QPointF> at = canvas()->overlayPoint(p, *m_pageIndex))
                fill.append(*at);
        }
        QPainterPath path;
        // Winding fill paints a self-crossing outline in full instead of leaving even-odd holes.
        path.setFillRule(Qt::WindingFill);
        path.addPolygon(fill);
        path.closeSubpath();
        painter.fillPath(path, SnipCapture::ink(0.08));
    }
    SnipCapture::drawOutline(painter, *canvas(), *m_pageIndex, points, false);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::white);
    // Handles mark only the placed vertices, never the hover point.
    for (qsizetype i = 0; i < m_vertices.size(); ++i) {
        const std::optional<QPointF> at = canvas()->overlayPoint(m_vertices[i], *m_pageIndex);
        if (!at)
            continue;
        // Once the shape can close, the first vertex is a round target.
        const bool closingTarget = i == 0 && m_vertices.size() >= 3;
        // The closing target is 7 units wide against 4 for the others, and the first vertex is
        // drawn with a 1.5 pen rather than 1.
        const double size = closingTarget ? 7 : 4;
        painter.setPen(QPen(SnipCapture::ink(1), i == 0 ? 1.5 : 1));
        const QRectF handle(*at - QPointF(size / 2, size / 2), QSizeF(size, size));
        if (closingTarget)
            painter.drawEllipse(handle);
        else
            painter.drawRect(handle);
    }
    painter.restore();
}

QRectF PolygonSnipTool::previewBounds() const
{
    if (m_vertices.isEmpty() || !m_pageIndex)
        return QRectF();
    QRectF bounds;
    for (const PagePoint& p : shownPoints()) {
        if (const std::optional<QPointF> at = canvas()->overlayPoint(p, *m_pageIndex))
            bounds = bounds.isNull() ? QRectF(*at, QSizeF(0, 0)) : bounds.united(QRectF(*at, QSizeF(0, 0)));
    }
    return bounds.adjusted(-6, -6, 6, 6);
}

bool PolygonSnipTool::hasWorkInProgress() const
{
    // Only placed vertices count as work; a hover point alone never exists without one.
    return !m_vertices.isEmpty();
}

void PolygonSnipTool::cancel()
{
    // Clears the same three fields as finish(), without cutting anything.
    m_vertices.clear();
    m_hover.reset();
    m_pageIndex.reset();
    canvas()->refreshChrome();
}

namespace {
// Runs during static initialisation; the flag exists only so that the registration call is made.
[[maybe_unused]] const bool polygonSnipToolRegistered =
    ToolRegistry::registerTool<PolygonSnipTool>({ToolKind::snipPolygon});
} // namespace
