#include "SnipAlignSession.h"

#include "SnipAlignTool.h"

#include "Canvas/CanvasController.h"

SnipAlignSession::SnipAlignSession(CanvasController& canvas, const QUuid& snipID, int pageIndex)
    : PaneSession(canvas), snipID(snipID), pageIndex(pageIndex), m_tool(std::make_unique<SnipAlignTool>(&canvas))
{
}

SnipAlignSession::~SnipAlignSession() = default;

SnipAlignSession* SnipAlignSession::begin(CanvasController& canvas, const QUuid& snipID)
{
    const std::optional<Markup> snip = canvas.collection().markup(snipID);
    if (!snip)
        return nullptr;
    return canvas.startSession(std::make_unique<SnipAlignSession>(canvas, snipID, int(snip->pageIndex)),
                               {.commitsTextEdit = false});
}

ToolController* SnipAlignSession::tool()
{
    return m_tool.get();
}

std::optional<PaneSession::Panel> SnipAlignSession::panel() const
{
    return Panel{QStringLiteral("Align snip"), false};
}

std::optional<QPointF> SnipAlignSession::panelOrigin(const QSizeF& size, const PanelFrame& frame) const
{
    const std::optional<Markup> markup = canvas().collection().markup(snipID);
    if (!markup)
        return std::nullopt;
    const std::optional<QRectF> rect = canvas().overlayRect(markup->pageBounds(markup->geometryBounds()), markup->pageIndex);
    if (!rect)
        return std::nullopt;
    // Below the snip, or above it where the window ends first.
    const QRectF snip = frame.windowRectOf(*rect);
    QPointF at(snip.center().x() - size.width() / 2, snip.bottom() + 12);
    if (at.y() + size.height() > frame.window.bottom() - 4)
        at.setY(snip.top() - size.height() - 12);
    return at;
}

bool SnipAlignSession::survivesPageStructureChange() const
{
    return canvas().collection().markup(snipID).has_value();
}

void SnipAlignSession::end()
{
    m_tool->cancel();
}

void SnipAlignSession::ended()
{
    canvas().select({snipID});
}
