#include "CanvasController.h"

std::function<void(CanvasController&, const QList<int>&)> CanvasController::printEntry;

void CanvasController::beginPrint(const QList<int>& pageIndices)
{
    // The dialog's preview shows the text being typed in any pane of the drawing.
    m_collection->commitPendingEdits();
    if (printEntry)
        printEntry(*this, pageIndices);
}
