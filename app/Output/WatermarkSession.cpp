#include "WatermarkSession.h"

#include "Canvas/CanvasController.h"
#include "Canvas/CanvasSheetClient.h"

WatermarkSession* WatermarkSession::begin(CanvasController& canvas, Scope scope, const QString& customRange)
{
    if (WatermarkSession* open = canvas.session<WatermarkSession>()) {
        canvas.notifyWillChange();
        open->scope = scope;
        canvas.refreshChrome();
        return open;
    }
    return canvas.startSession(std::make_unique<WatermarkSession>(canvas, scope, customRange),
                               {.commitsTextEdit = false});
}

void WatermarkSession::toggle(CanvasController& canvas)
{
    if (WatermarkSession* open = canvas.session<WatermarkSession>())
        canvas.endSession(open);
    else
        begin(canvas, Scope::all, QString());
}

void WatermarkSession::ended()
{
    canvas().redisplayCurrentSheet();
}

namespace {

// The watermark command opens the bar for all sheets, or closes it: installed as the
// library loads.
const bool watermarkCommandInstalled = [] {
    CanvasSheetClient::featureCommands().insert(
        "watermarkSheets", {[](CanvasController&, QAction*) { return true; },
                            [](CanvasController& canvas) { WatermarkSession::toggle(canvas); }});
    return true;
}();

} // namespace
