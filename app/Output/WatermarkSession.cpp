#include "WatermarkSession.h"

#include "Canvas/CanvasController.h"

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
