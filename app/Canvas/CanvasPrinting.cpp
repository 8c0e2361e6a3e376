#include "CanvasController.h"

#include "PaneTextEdit.h"

std::function<void(CanvasController&, const QList<int>&)> CanvasController::printEntry;

void CanvasController::beginPrint(const QList<int>& pageIndices)
{
    if (PaneTextEdit* edit = textSession())
        edit->commit();
    if (printEntry)
        printEntry(*this, pageIndices);
}
