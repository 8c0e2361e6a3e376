#include "SearchSession.h"

#include "Canvas/CanvasController.h"
#include "Canvas/CanvasSheetClient.h"

SearchSession* SearchSession::begin(CanvasController& canvas)
{
    if (SearchSession* open = canvas.session<SearchSession>()) {
        canvas.notifyWillChange();
        open->needsFocus = true;
        canvas.refreshChrome();
        return open;
    }
    return canvas.startSession(std::make_unique<SearchSession>(canvas), {.commitsTextEdit = false});
}

std::optional<PaneSession::Panel> SearchSession::panel() const
{
    // The search itself is not built yet: its field takes no typing.
    return Panel{QStringLiteral("Find"), true, false};
}

bool SearchSession::takePanelFocusRequest()
{
    const bool asked = needsFocus;
    needsFocus = false;
    return asked;
}

namespace {

// The Edit menu's Find: installed as the library loads.
const bool searchCommandInstalled = [] {
    CanvasSheetClient::featureCommands().insert(
        "beginTextSearch", {[](CanvasController&, QAction*) { return true; },
                            [](CanvasController& canvas) { SearchSession::begin(canvas); }});
    return true;
}();

} // namespace
