#pragma once

#include "MarkupModel/PagePoint.h"
#include "ToolController.h"

#include <QUuid>

#include <optional>

// What the pane asks of the selection tool beyond any tool's events: the pane owns the typed
// handle aim and the "Add note" command, and hands their ends to the tool that edits the
// selection. The selection tool (in Tools) implements it; the pane reaches it through the
// tool registry's select kind and never names its class.
class PaneSelectTool : public ToolController
{
public:
    using ToolController::ToolController;

    // Commits the open handle aim with the handle moved a distance in page points.
    virtual void commitHandleAim(double distancePoints) = 0;
    // The next press places the note box of a cloud without one.
    virtual void armNotePlacement(const QUuid& markupID) = 0;
    // Forgets where the handle aim's pointer was (the aim has ended).
    virtual void clearAimCursor() = 0;
};
