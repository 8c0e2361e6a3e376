/*
 * Stores, as given, what editing one markup's dimension needs: its id, page, the dimension, the
 * anchor and an optional draft text.
 */
#include "DimensionEditSession.h"

DimensionEditSession::DimensionEditSession(CanvasController& canvas, const QUuid& markupID, int pageIndex,
                                           const CanvasController::ShapeDimension& dimension, const PagePoint& anchor,
                                           const std::optional<QString>& draft)
    : PaneSession(canvas), markupID(markupID), pageIndex(pageIndex), dimension(dimension), anchor(anchor), draft(draft)
{
}
