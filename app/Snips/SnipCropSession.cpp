#include "SnipCropSession.h"

#include "SnipAlignSession.h"
#include "SnipTool.h"

#include "Canvas/CanvasController.h"
#include "Tools/SelectTool.h"

#include <QMenu>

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

namespace {

// A snip's context menu offers its crop and its three-point scale: entered as the library
// loads.
const bool snipMenuItemsInstalled = [] {
    SelectTool::markupMenuItems().append([](QMenu& menu, CanvasController& canvas, const Markup& markup) {
        if (markup.kind != MarkupKind::snip)
            return;
        const QUuid id = markup.id;
        QObject::connect(menu.addAction(QObject::tr("Adjust crop")), &QAction::triggered, &menu,
                         [&canvas, id] { SnipCropSession::begin(canvas, id); });
        QObject::connect(menu.addAction(QObject::tr("3-point scale…")), &QAction::triggered, &menu,
                         [&canvas, id] { SnipAlignSession::begin(canvas, id); });
    });
    return true;
}();

} // namespace
