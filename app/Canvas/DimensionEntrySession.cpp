#include "DimensionEntrySession.h"

#include "CanvasController.h"

DimensionEntrySession::DimensionEntrySession(CanvasController& canvas, int pageIndex,
                                             const std::optional<QString>& draft)
    : PaneSession(canvas), pageIndex(pageIndex), draft(draft)
{
}

bool DimensionEntrySession::typeCharacter(QChar c)
{
    // Digits and a decimal point go on with the size while the tool still asks for one on a
    // calibrated sheet.
    const bool numeric = c >= u'0' && c <= u'9';
    const bool decimal = c == QLatin1Char('.') || c == QLatin1Char(',');
    if (!(numeric || decimal))
        return false;
    CanvasController& pane = canvas();
    ToolController* tool = pane.activeTool();
    const std::optional<TypedDimensionRequest> request = tool ? tool->typedDimensionRequest() : std::nullopt;
    const std::optional<int> page = pane.currentPageIndex();
    if (!request || !page || !pane.effectiveCalibration(request->anchor, *page))
        return false;
    pane.notifyWillChange();
    draft = draft.value_or(QString()) + c;
    pane.requestTypedEntryFocus(false);
    pane.refreshChrome();
    return true;
}
