#include "SnipCropSession.h"

#include "SnipTool.h"

#include "Canvas/CanvasController.h"

SnipCropSession::SnipCropSession(CanvasController& canvas, const QUuid& snipID)
    : PaneSession(canvas), m_snipID(snipID), m_tool(std::make_unique<SnipCropTool>(&canvas))
{
}

SnipCropSession::~SnipCropSession() = default;

SnipCropSession* SnipCropSession::begin(CanvasController& canvas, const QUuid& snipID)
{
    return canvas.startSession(std::make_unique<SnipCropSession>(canvas, snipID), {.commitsTextEdit = false});
}

ToolController* SnipCropSession::tool()
{
    return m_tool.get();
}

bool SnipCropSession::survivesPageStructureChange() const
{
    return canvas().collection().markup(m_snipID).has_value();
}

void SnipCropSession::end()
{
    m_tool->cancel();
}

void SnipCropSession::ended()
{
    canvas().select({m_snipID});
}
