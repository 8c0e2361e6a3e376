#pragma once

#include "PaneSession.h"

#include <QString>

#include <optional>

// A size typed while a drawing tool asks for one on a calibrated sheet: the digits typed on
// the sheet open the typed-entry bar with them, and go on into it while it runs; Return hands
// the size to the tool (CanvasController::commitDimensionEntry). The canvas opens it from its
// own key path, so it is the pane's own session. It ends once the tool asks for a size no
// more (its work cancelled or finished), when another tool kind is picked, on the bar's
// Escape, and once its sheet is out of sight.
class DimensionEntrySession : public PaneSession
{
public:
    DimensionEntrySession(CanvasController& canvas, int pageIndex, const std::optional<QString>& draft);

    const int pageIndex;
    // The text typed so far, which the bar takes over.
    std::optional<QString> draft;

    // Escape on the sheet cancels the tool's work in its turn, which ends the entry.
    int escapeRank() const override { return toolWork; }
    bool escape() override { return false; }
    bool typeCharacter(QChar c) override;
    std::optional<int> boundSheet() const override { return pageIndex; }
    bool endsOn(PaneEvent event) const override { return event == PaneEvent::toolPicked; }
};
