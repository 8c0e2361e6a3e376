#include "OverlaySession.h"

#include "OverlayTools.h"

#include "Canvas/CanvasController.h"
#include "Canvas/CanvasSheetClient.h"

#include <QAction>

OverlaySession::OverlaySession(CanvasController& canvas, int basePageIndex)
    : PaneSession(canvas), m_basePageIndex(basePageIndex), m_alignTool(std::make_unique<OverlayAlignTool>(&canvas)),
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

namespace {

// The View menu's comparison commands: installed as the library loads.
const bool overlayCommandsInstalled = [] {
    CanvasSheetClient::featureCommands().insert("toggleOverlay",
                                                {[](CanvasController& canvas, QAction* item) {
                                                     if (item) {
                                                         item->setCheckable(true);
                                                         item->setChecked(canvas.session<OverlaySession>() != nullptr);
                                                     }
                                                     return true;
                                                 },
                                                 [](CanvasController& canvas) { OverlaySession::toggle(canvas); }});
    CanvasSheetClient::featureCommands().insert("exportOverlayPDF",
                                                {[](CanvasController& canvas, QAction*) {
                                                     const OverlaySession* session = canvas.session<OverlaySession>();
                                                     return session && !session->layers.isEmpty();
                                                 },
                                                 [](CanvasController& canvas) { canvas.exportOverlayPDF(); }});
    return true;
}();

} // namespace
