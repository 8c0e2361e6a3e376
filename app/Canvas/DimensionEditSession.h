#pragma once

#include "CanvasController.h"
#include "PaneSession.h"

#include "MarkupModel/PagePoint.h"

#include <QString>
#include <QUuid>

#include <optional>

// The edit of one dimension of the selected shape, opened by a click on its chip: the
// typed-entry bar stands in place of the chip, its text the dimension's real length, and
// Return sets the shape to the length typed (CanvasController::commitDimensionEdit). The
// canvas opens it from its own pointer path, so it is the pane's own session. It ends with
// the commit, on the bar's Escape, on another press on the sheet, when the selection changes,
// when another tool kind or the format painter is picked, and once its sheet is out of sight.
class DimensionEditSession : public PaneSession
{
public:
    DimensionEditSession(CanvasController& canvas, const QUuid& markupID, int pageIndex,
                         const CanvasController::ShapeDimension& dimension, const PagePoint& anchor,
                         const std::optional<QString>& draft);

    const QUuid markupID;
    const int pageIndex;
    const CanvasController::ShapeDimension dimension;
    // Where the chip stood, in page space: the bar shows there.
    const PagePoint anchor;
    // The text the bar starts from.
    std::optional<QString> draft;

    // Escape on the sheet clears the selection in its turn, which ends the edit.
    int escapeRank() const override { return selection; }
    bool escape() override { return false; }
    std::optional<int> boundSheet() const override { return pageIndex; }
    bool endsOn(PaneEvent event) const override
    {
        return event == PaneEvent::toolPicked || event == PaneEvent::formatPainterArmed;
    }
};
