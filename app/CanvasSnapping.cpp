// Snapping pointer points to the sheet's linework and to markups, and straightening them.
#include "CanvasController.h"

PagePoint CanvasController::applyingSnap(const PagePoint& point, const PointerEvent& event)
{
    Q_UNUSED(event);
    // Snapping to the sheet's linework (through its VectorSnapIndex) and to markups, and
    // the straightening, are applied here. Until they are, points pass unchanged and
    // nothing is marked as snapped.
    m_currentSnapTarget.reset();
    return point;
}
