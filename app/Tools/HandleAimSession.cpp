#include "HandleAimSession.h"

#include "Canvas/CanvasController.h"
#include "Canvas/PaneSelectTool.h"

#include <cmath>

HandleAimSession* HandleAimSession::begin(CanvasController& canvas, const Markup& markup, int handleID,
                                          const PagePoint& anchor)
{
    // The aim belongs to the press that opened it: an open text edit was committed by then.
    PaneSession::Start start;
    start.commitsTextEdit = false;
    HandleAimSession* session = canvas.startSession(
        std::make_unique<HandleAimSession>(canvas, markup.id, CanvasController::sheetIndex(markup), handleID, anchor),
        start);
    // Only the selection tool's preview of the markup shows while it is aimed.
    canvas.suppressMarkups({markup.id});
    // On a calibrated sheet the Resize bar takes the typing.
    if (canvas.workingCalibration())
        canvas.requestTypedEntryFocus();
    canvas.refreshChrome();
    return session;
}

HandleAimSession::HandleAimSession(CanvasController& canvas, const QUuid& markupID, int pageIndex, int handleID,
                                   const PagePoint& anchor)
    : PaneSession(canvas), markupID(markupID), pageIndex(pageIndex), handleID(handleID), anchor(anchor)
{
}

void HandleAimSession::end()
{
    canvas().suppressMarkups({});
    if (PaneSelectTool* select = canvas().selectController())
        select->clearAimCursor();
}

bool HandleAimSession::typeCharacter(QChar c)
{
    // A typed handle distance (negative shrinks), on a calibrated sheet; only the digits the
    // strict number reader takes.
    const bool numeric = c >= u'0' && c <= u'9';
    const bool decimal = c == QLatin1Char('.') || c == QLatin1Char(',');
    const bool minus = c == QLatin1Char('-');
    if (!canvas().workingCalibration() || !(numeric || decimal || minus))
        return false;
    canvas().notifyWillChange();
    distanceDraft = distanceDraft.value_or(QString()) + c;
    canvas().requestTypedEntryFocus(false);
    canvas().refreshChrome();
    return true;
}

void HandleAimSession::commitDistance(double mm)
{
    CanvasController& pane = canvas();
    const std::optional<PageCalibration> calibration = pane.workingCalibration();
    if (!isRunning() || !calibration || !(calibration->mmPerPoint > 0) || mm == 0 || !std::isfinite(mm))
        return;
    // A distance whose page points cannot be stored is refused.
    const double points = mm / calibration->mmPerPoint;
    if (!std::isfinite(points))
        return;
    if (PaneSelectTool* select = pane.selectController())
        select->commitHandleAim(points);
    pane.returnFocusToSheet();
}
