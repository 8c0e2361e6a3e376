/*
 * Creates callouts in two stages. A press and drag set the arrow head and the text point, and the
 * release hands a text-less callout to a text editing session. The drag end is angle-constrained
 * about the head. Style and font size come from the canvas's transient style when it belongs to
 * callouts, else from the tool defaults. The overlay draws the leader from the live drag, or from
 * the kept draft once the session is open.
 */
#include "CalloutTool.h"

#include "Canvas/CanvasController.h"
#include "Canvas/ToolRegistry.h"
#include "SheetView/DrawingView.h"
#include "TextEditingSession.h"
#include "Canvas/ToolDefaults.h"

#include "MarkupModel/AngleConstraint.h"

#include <algorithm>
#include <cmath>

double CalloutTool::minimumDrag(double scaleFactor)
{
    // Example: at scale 2 this is 4 page points. A scale of 0 is treated as 0.0001, giving 80000.
    return 8 / std::max(scaleFactor, 0.0001);
}

PagePoint CalloutTool::constrained(const PagePoint& point, const PointerEvent& event) const
{
    if (!m_head)
        return point;
    const bool shift = event.modifiers.testFlag(Qt::ShiftModifier);
    // Shift inverts the angle lock: constraint applies when exactly one of the two is on. A point
    // equal to the snap target is never moved, so snapping wins over the lock.
    if (CanvasController::angleLockIsOn() == shift || canvas()->currentSnapTarget() == point)
        return point;
    return AngleConstraint::constrain(point, *m_head, CanvasController::angleLockStep());
}

MarkupStyle CalloutTool::style() const
{
    const auto& transient = canvas()->transientStyle();
    // A transient style is used only when it was set for callouts.
    return transient && transient->tool == ToolKind::callout ? transient->style
                                                             : ToolDefaults::style(ToolKind::callout);
}

double CalloutTool::fontSize() const
{
    const auto& transient = canvas()->transientStyle();
    if (transient && transient->tool == ToolKind::callout && transient->fontSize)
        return *transient->fontSize;
    return ToolDefaults::fontSize(ToolKind::callout);
}

void CalloutTool::mouseDown(const PagePoint& point, const PointerEvent&)
{
    const std::optional<int> page = canvas()->currentPageIndex();
    if (!page)
        return;
    m_head = point;
    m_current = point;
    m_pageIndex = page;
}

void CalloutTool::mouseDragged(const PagePoint& point, const PointerEvent& event)
{
    if (!m_head)
        return;
    m_current = constrained(point, event);
    canvas()->refreshChrome();
}

void CalloutTool::mouseUp(const PagePoint& point, const PointerEvent& event)
{
    if (!m_head || !m_pageIndex)
        return;
    // The release point is constrained the same way as the drag, so the text lands where the
    // preview showed.
    const PagePoint text = constrained(point, event);
    const PagePoint head = *m_head;
    m_head.reset();
    m_current.reset();
    CanvasController* canvas = this->canvas();
    const DrawingView* view = canvas->pdfView();
    const double reach = view ? minimumDrag(view->scaleFactor()) : 8;
    // At or below the reach no editor opens, and the page is forgotten too.
    if (std::hypot(text.x - head.x, text.y - head.y) <= reach) {
        m_pageIndex.reset();
        canvas->refreshChrome();
        return;
    }
    Markup callout;
    callout.pageIndex = *m_pageIndex;
    callout.kind = MarkupKind::callout;
    // The box starts empty with both corners on the text point, and the head comes last.
    callout.points = {text, text, head};
    callout.text = QString();
    callout.style = style();
    callout.fontSize = fontSize();
    // The draft stays after the release so the overlay keeps drawing the leader while text is
    // typed. cancel clears it.
    m_sessionDraft = callout;
    canvas->beginTextSession(TextEditingSession::creating(canvas, callout));
    canvas->refreshChrome();
}

void CalloutTool::drawOverlay(QPainter& painter)
{
    PagePoint text, head;
    int page = 0;
    // A drag no more than 0.01 page points from the head shows nothing live and falls back to the
    // draft.
    if (m_head && m_current && m_pageIndex && std::hypot(m_current->x - m_head->x, m_current->y - m_head->y) > 0.01) {
        text = *m_current;
        head = *m_head;
        page = *m_pageIndex;
    } else if (m_sessionDraft && m_sessionDraft->points.size() >= 3) {
        text = m_sessionDraft->points[0];
        head = m_sessionDraft->points[2];
        page = int(m_sessionDraft->pageIndex);
    } else {
        return;
    }
    Markup preview;
    preview.pageIndex = page;
    preview.kind = MarkupKind::callout;
    const double size = fontSize();
    // The fourth point is the default elbow for an empty box at the text point.
    preview.points = {text, text, head, Markup::defaultCalloutElbow(PageRect::fromCorners(text, text), head, size)};
    preview.style = style();
    // Only the leader and its ending: the box shows once there is text.
    preview.style.fill.reset();
    preview.style.borderColor.reset();
    preview.fontSize = size;
    canvas()->drawGhost(preview, painter);
}

void CalloutTool::cancel()
{
    m_head.reset();
    m_current.reset();
    m_pageIndex.reset();
    m_sessionDraft.reset();
    canvas()->refreshChrome();
}

// Enters the tool in the tool registry as the library loads; the canvas makes it from there.
namespace {
[[maybe_unused]] const bool calloutToolRegistered = ToolRegistry::registerTool<CalloutTool>({ToolKind::callout});
} // namespace
