#include "OverlaySession.h"

#include "OverlayTools.h"

#include "Canvas/CanvasController.h"

OverlaySession::OverlaySession(CanvasController& canvas, int basePageIndex)
    : PaneSession(canvas),
      m_basePageIndex(basePageIndex),
      m_alignTool(std::make_unique<OverlayAlignTool>(&canvas)),
      m_regionTool(std::make_unique<OverlayRegionTool>(&canvas))
{
}

OverlaySession::~OverlaySession() = default;

OverlaySession* OverlaySession::begin(CanvasController& canvas)
{
    const std::optional<int> page = canvas.currentPageIndex();
    if (!page || canvas.session<OverlaySession>())
        return nullptr;
    return canvas.startSession(std::make_unique<OverlaySession>(canvas, *page), {.commitsTextEdit = false});
}

void OverlaySession::toggle(CanvasController& canvas)
{
    if (OverlaySession* running = canvas.session<OverlaySession>())
        canvas.endSession(running);
    else
        begin(canvas);
}

void OverlaySession::clearAlignmentClicks()
{
    if (alignment)
        alignment->pairs = 0;
    canvas().refreshChrome();
}

void OverlaySession::cancelAlignment()
{
    alignment.reset();
    canvas().refreshChrome();
    canvas().invalidateCanvasCursor();
}

ToolController* OverlaySession::tool()
{
    if (alignment && alignment->collecting)
        return m_alignTool.get();
    if (sweepingRegion)
        return m_regionTool.get();
    return nullptr;
}

bool OverlaySession::escape()
{
    if (alignment) {
        cancelAlignment();
        return true;
    }
    if (sweepingRegion) {
        m_regionTool->cancel();
        return true;
    }
    return false;
}

void OverlaySession::draw(QPainter& painter, Layer layer)
{
    (void)painter;
    // The comparison composite is drawn beneath the markups from a cached bitmap once the
    // session offers its compositor layers; until then it draws nothing.
    if (layer != Layer::beneathMarkups || !canvas().showsSheet(m_basePageIndex))
        return;
}

std::optional<PaneSession::Panel> OverlaySession::panel() const
{
    return Panel{QStringLiteral("Overlay"), false};
}

std::optional<QPointF> OverlaySession::panelOrigin(const QSizeF& size, const PanelFrame& frame) const
{
    (void)size;
    return QPointF(frame.pane.left() + 12, frame.pane.top() + 12);
}

void OverlaySession::end()
{
    m_alignTool->cancel();
    m_regionTool->cancel();
}
