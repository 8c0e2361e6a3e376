// The overlay's drawing: everything over the sheets, layer by layer in a fixed order.
#include "CanvasController.h"

#include "MarkupOverlayView.h"
#include "SheetView/DrawingView.h"
#include "PaneTextEdit.h"

#include "Pdf/PdfError.h"
#include "Pdf/PdfPage.h"
#include "Rendering/MarkupRenderer.h"
#include "Rendering/WatermarkRenderer.h"
#include "ToolLibrary/SavedTool.h"

#include <QPainter>
#include <QPainterPath>

#include <limits>

namespace {

// One value for all three channels plus alpha, both in 0..1.
QColor grey(double white, double alpha)
{
    return QColor::fromRgbF(float(white), float(white), float(white), float(alpha));
}

// A null page comes back, instead of an exception, for a null document, an index outside it or a
// PdfError; callers test isNull and skip.
PdfPage pageOf(const PdfDocument& document, int pageIndex)
{
    try {
        if (!document.isNull() && pageIndex >= 0 && pageIndex < document.pageCount())
            return document.page(pageIndex);
    } catch (const PdfError&) {
    }
    return PdfPage();
}

} // namespace

// Any index that is negative or too big for int becomes -1, so callers' range checks reject it
// instead of receiving a truncated value.
int CanvasController::sheetIndex(const Markup& markup)
{
    if (markup.pageIndex < 0 || markup.pageIndex > std::numeric_limits<int>::max())
        return -1;
    return int(markup.pageIndex);
}

QColor CanvasController::containerColor()
{
    // Built once on the first call and shared by every later one.
    static const QColor colour = QColor::fromRgbF(0.2f, 0.55f, 0.95f, 1.0f);
    return colour;
}

QColor CanvasController::instrumentColor()
{
    static const QColor colour = QColor::fromRgbF(0.32f, 0.5f, 0.72f, 1.0f);
    return colour;
}

// Later layers cover earlier ones, so reordering these calls changes what hides what; m_exposed
// holds the repaint region only while this call runs.
void CanvasController::drawOverlayContent(QPainter& painter, const QRegion& exposed)
{
    // What was drawn where the repaint did not reach is still on screen: remembered with it.
    const auto remember = [&](QRectF& painted, const QRectF& now) {
        // An empty region or one covering the old area means that area was repainted and only the
        // new bounds count; otherwise the old area still shows and is merged in.
        painted = exposed.isEmpty() || exposed.contains(painted.toAlignedRect()) ? now : painted.united(now);
    };
    m_exposed = exposed;

    drawSessions(PaneSession::Layer::beneathMarkups, painter);
    drawWatermark(painter);
    drawCommittedMarkups(painter);
    // A sheet coming into view gets its linework index read on a worker, so that the
    // first pointer move over it finds the index ready. Started once the markups are
    // drawn: their new tiles need every worker first.
    for (int pageIndex : pagesOnScreen())
        prepareSnapIndex(pageIndex);
    ToolController* tool = activeTool();
    if (tool) {
        painter.save();
        tool->drawOverlay(painter);
        painter.restore();
    }
    remember(m_paintedPreview, tool ? tool->previewBounds() : QRectF());
    // The ring shows only while a snap target exists, the tool asks for linework snapping and
    // linework snapping is on.
    const bool showsSnapMarker = m_currentSnapTarget && tool && tool->wantsLineworkSnapping() && snapsToLinework();
    if (showsSnapMarker)
        drawSnapRing(*m_currentSnapTarget, painter);
    remember(m_paintedSnapMarker, showsSnapMarker ? snapMarkerRect(*m_currentSnapTarget) : QRectF());
    drawSessions(PaneSession::Layer::aboveTool, painter);
    // While a group is edited, everything else is dimmed and the group framed, both above the
    // tool's drawing.
    if (m_editingGroupID) {
        const QList<Markup> members = markupsInGroup(*m_editingGroupID);
        if (!members.isEmpty()) {
            dimEverythingExcept(members, painter);
            drawGroupContainer(members, painter);
        }
    }
    // Handles are drawn only for the select tool and only while no in-place text edit is open.
    if (!m_textSession && m_activeToolKind == ToolKind::select)
        drawSelectionHandles(painter);
    m_exposed = QRegion();
}

void CanvasController::drawSessions(PaneSession::Layer layer, QPainter& painter)
{
    // Every session is asked to draw for each layer, each on a saved and restored painter so its
    // transform or pen changes do not leak to the next.
    for (PaneSession* session : sessions()) {
        painter.save();
        session->draw(painter, layer);
        painter.restore();
    }
}

void CanvasController::drawWatermark(QPainter& painter)
{
    if (!m_pdfView || m_pdfView->document().isNull())
        return;
    for (const PaneSession* session : sessions()) {
        // A single session hiding watermarks suppresses them on every sheet.
        if (session->hidesWatermarks())
            return;
    }
    const PdfDocument document = m_pdfView->document();
    for (int pageIndex : pagesOnScreen()) {
        const PdfPage page = pageOf(document, pageIndex);
        if (page.isNull())
            continue;
        // A session's draft (the watermark bar's) takes the sheet's place; the stored
        // watermark otherwise.
        std::optional<WatermarkSpec> spec = m_collection->watermark(pageIndex);
        // If several sessions offer a draft for this sheet, the last in sessions() order wins.
        for (const PaneSession* session : sessions()) {
            if (std::optional<WatermarkSpec> draft = session->watermarkDraft(pageIndex))
                spec = std::move(draft);
        }
        if (!spec || !spec->hasContent())
            continue;
        painter.save();
        painter.setTransform(pageToOverlayTransform(pageIndex), true);
        WatermarkRenderer::draw(painter, *spec, page.rotation(), page.mediaBox());
        painter.restore();
    }
}

void CanvasController::drawCommittedMarkups(QPainter& painter)
{
    QSet<QUuid> liveSnipIDs;
    for (int pageIndex : pagesOnScreen())
        drawCommittedMarkups(pageIndex, painter, liveSnipIDs);
    // Cache entries whose snip was not met on any sheet drawn this pass are erased; sheets drawn
    // through the markup layer add no IDs, so their snips leave the cache too.
    for (auto it = m_snipRenderCache.begin(); it != m_snipRenderCache.end();) {
        if (liveSnipIDs.contains(it.key()))
            ++it;
        else
            it = m_snipRenderCache.erase(it);
    }
}

void CanvasController::drawCommittedMarkups(int pageIndex, QPainter& painter, QSet<QUuid>& liveSnipIDs)
{
    drawForeignAnnotations(pageIndex, painter);
    // When the markup layer reports it drew the sheet, the per-markup loop is skipped; foreign
    // annotations are drawn first either way.
    if (!m_pdfView || drawThroughMarkupLayer(pageIndex, painter))
        return;
    const PdfDocument document = m_pdfView->document();
    const auto drawDirectly = [&](const Markup& markup) {
        const PdfPage page = pageOf(document, sheetIndex(markup));
        if (page.isNull())
            return;
        painter.save();
        painter.setTransform(pageToOverlayTransform(sheetIndex(markup)), true);
        MarkupRenderer::draw(painter, markup, page.rotation(), page, false);
        painter.restore();
    };
    for (const Markup& stored : m_collection->markupsInDrawOrder(pageIndex)) {
        if (stored.kind == MarkupKind::textHighlight)
            continue; // the sheet view draws these itself
        // Suppressed markups are otherwise not drawn at all.
        if (m_suppressedMarkupIDs.contains(stored.id)) {
            // While its text is edited in place, a callout's or cloud's frame and leaders
            // stay drawn from the editor's draft; the editor shows the text.
            if (m_textSession && (stored.kind == MarkupKind::callout || stored.kind == MarkupKind::cloud)) {
                // The draft replaces the stored markup only when it is the one being edited;
                // clearing its text leaves just the frame and leaders.
                Markup shown = m_textSession->draft().id == stored.id ? m_textSession->draft() : stored;
                shown.text.reset();
                drawDirectly(shown);
            }
            continue;
        }
        if (stored.kind == MarkupKind::snip) {
            liveSnipIDs.insert(stored.id);
            // A snip falls back to direct drawing when the cache cannot draw it.
            if (drawSnipThroughCache(stored, pageIndex, painter))
                continue;
        }
        drawDirectly(stored);
    }
}

// The target is mapped through the current page; a wide light ring under a thin blue one keeps it
// visible over dark and light linework, with ticks from 5 to 11 px out.
void CanvasController::drawSnapRing(const PagePoint& at, QPainter& painter) const
{
    const std::optional<int> page = currentPageIndex();
    if (!page)
        return;
    const std::optional<QPointF> centre = overlayPoint(at, *page);
    if (!centre)
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(grey(1, 0.85), 3));
    painter.drawEllipse(*centre, 7.0, 7.0);
    // The same value that instrumentColor() returns.
    const QColor colour = QColor::fromRgbF(0.32f, 0.5f, 0.72f, 1.0f);
    painter.setPen(QPen(colour, 1.5));
    painter.drawEllipse(*centre, 7.0, 7.0);
    QPainterPath ticks;
    const double cx = centre->x(), cy = centre->y();
    ticks.moveTo(cx + 5, cy);
    ticks.lineTo(cx + 11, cy);
    ticks.moveTo(cx - 5, cy);
    ticks.lineTo(cx - 11, cy);
    ticks.moveTo(cx, cy + 5);
    ticks.lineTo(cx, cy + 11);
    ticks.moveTo(cx, cy - 5);
    ticks.lineTo(cx, cy - 11);
    painter.strokePath(ticks, painter.pen());
    painter.restore();
}

// Odd-even fill turns the path into the overlay minus the group's bounds grown by 12 px, so only
// that margin stays undimmed; bounds are placed on the first member's sheet.
void CanvasController::dimEverythingExcept(const QList<Markup>& markups, QPainter& painter) const
{
    if (!m_overlay || markups.isEmpty())
        return;
    const std::optional<QRectF> rect = overlayRect(SavedTool::combinedBounds(markups), sheetIndex(markups.first()));
    if (!rect)
        return;
    const QRectF bounds = m_overlay->rect();
    QPainterPath veil;
    veil.setFillRule(Qt::OddEvenFill);
    veil.addRect(bounds);
    veil.addRect(rect->adjusted(-12, -12, 12, 12));
    painter.save();
    painter.setClipPath(veil, Qt::IntersectClip);
    painter.fillRect(bounds, grey(0.08, 0.32));
    painter.restore();
}

void CanvasController::drawGroupContainer(const QList<Markup>& markups, QPainter& painter) const
{
    if (markups.isEmpty())
        return;
    const std::optional<QRectF> found = overlayRect(SavedTool::combinedBounds(markups), sheetIndex(markups.first()));
    if (!found)
        return;
    // The frame sits 8 px out, inside the 12 px undimmed margin left by dimEverythingExcept.
    const QRectF r = found->adjusted(-8, -8, 8, 8);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(grey(1, 0.85), 3.5));
    painter.drawRect(r);
    QPen dashed(containerColor(), 1.5);
    // Qt dash lengths are in units of pen width, so dividing by 1.5 gives 8 px dashes and 5 px
    // gaps.
    dashed.setDashPattern({8 / 1.5, 5 / 1.5});
    dashed.setDashOffset(0);
    painter.setPen(dashed);
    painter.drawRect(r);
    QPen corner(containerColor(), 2.5);
    corner.setCapStyle(Qt::FlatCap);
    painter.setPen(corner);
    const double leg = 8;
    // Draws an L with two 8 px legs from a corner; sx and sy turn the legs into the rectangle.
    const auto mark = [&](QPointF c, double sx, double sy) {
        QPainterPath path;
        path.moveTo(c.x() + sx * leg, c.y());
        path.lineTo(c);
        path.lineTo(c.x(), c.y() + sy * leg);
        painter.strokePath(path, corner);
    };
    mark(r.topLeft(), 1, 1);
    mark(r.topRight(), -1, 1);
    mark(r.bottomRight(), -1, -1);
    mark(r.bottomLeft(), 1, -1);
    painter.restore();
}
