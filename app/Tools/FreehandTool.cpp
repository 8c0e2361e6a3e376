/*
 * Gathers a pen or highlighter stroke in an optional draft markup. A press starts the draft with
 * one point, each drag appends a point and refreshes the chrome, and the overlay ghosts the draft
 * once it has two points. Release thins the points and adds the markup to the canvas; cancel drops
 * the draft.
 */
#include "FreehandTool.h"

#include "Canvas/CanvasController.h"
#include "Canvas/ToolRegistry.h"
#include "SheetView/DrawingView.h"
#include "Canvas/ToolDefaults.h"

#include "MarkupModel/PathSimplifier.h"

#include <algorithm>

double FreehandTool::simplificationTolerance(double scaleFactor)
{
    // At scale 2 the tolerance is 0.375 page points; a zero or negative scale is clamped to
    // 0.0001, giving 7500 instead of a division by zero.
    return 0.75 / std::max(scaleFactor, 0.0001);
}

void FreehandTool::mouseDown(const PagePoint& point, const PointerEvent&)
{
    const std::optional<int> page = canvas()->currentPageIndex();
    const std::optional<MarkupKind> markupKind = ToolKindInfo::markupKind(m_kind);
    // Without a current page, or a markup kind for this tool, no draft is made, so later drags and
    // the release add nothing.
    if (!page || !markupKind)
        return;
    Markup draft;
    draft.pageIndex = *page;
    draft.kind = *markupKind;
    draft.points = {point};
    const auto& transient = canvas()->transientStyle();
    draft.style = transient && transient->tool == m_kind ? transient->style : ToolDefaults::style(m_kind);
    m_draft = draft;
}

void FreehandTool::mouseDragged(const PagePoint& point, const PointerEvent&)
{
    if (m_draft)
        m_draft->points.append(point);
    canvas()->refreshChrome();
}

void FreehandTool::mouseUp(const PagePoint&, const PointerEvent&)
{
    // Resetting after the move leaves the tool with no draft, whether or not the stroke is kept.
    std::optional<Markup> stroke = std::move(m_draft);
    m_draft.reset();
    CanvasController* canvas = this->canvas();
    if (stroke && stroke->points.size() > 1) {
        const DrawingView* view = canvas->pdfView();
        const double tolerance = view ? simplificationTolerance(view->scaleFactor()) : 0.75;
        stroke->points = PathSimplifier::simplify(stroke->points, tolerance);
        canvas->addMarkup(*stroke, QStringLiteral("Add ") + ToolKindInfo::displayName(m_kind).toLower() +
                                       QStringLiteral(" stroke"));
    }
    canvas->refreshChrome();
}

void FreehandTool::drawOverlay(QPainter& painter)
{
    if (m_draft && m_draft->points.size() > 1)
        canvas()->drawGhost(*m_draft, painter);
}

void FreehandTool::cancel()
{
    m_draft.reset();
    canvas()->refreshChrome();
}

// Enters the tool in the tool registry as the library loads; the canvas makes it from there.
namespace {
[[maybe_unused]] const bool freehandToolRegistered =
    ToolRegistry::registerTool<FreehandTool>({ToolKind::pen, ToolKind::highlighter});
} // namespace
