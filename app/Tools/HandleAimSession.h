#pragma once

#include "Canvas/PaneSession.h"
#include "MarkupModel/Markup.h"
#include "MarkupModel/PagePoint.h"

#include <QString>
#include <QUuid>

#include <optional>

// The typed aim of a selection handle: a press on a handle without a drag leaves the handle
// aimed from where it stood (the anchor); the next click moves it there, or on a calibrated
// sheet a typed distance grows the markup along the aim (negative shrinks). While it runs the
// markup is left out of the drawing and the selection tool shows it being aimed, typed digits
// go to its distance and the pointer is straightened about the anchor. The selection tool
// opens it and commits its clicks; it ends with the commit, on Escape, when the format
// painter is picked up, when the selection is deleted or moved to another sheet, and once its
// sheet is out of sight.
class HandleAimSession : public PaneSession
{
public:
    // Opens the aim on a handle of a markup.
    static HandleAimSession* begin(CanvasController& canvas, const Markup& markup, int handleID,
                                   const PagePoint& anchor);

    HandleAimSession(CanvasController& canvas, const QUuid& markupID, int pageIndex, int handleID,
                     const PagePoint& anchor);

    const QUuid markupID;
    const int pageIndex;
    const int handleID;
    const PagePoint anchor;
    // The distance typed on the sheet so far, which the typed-entry bar takes over.
    std::optional<QString> distanceDraft;

    // Moves the aimed handle by a typed real distance in millimetres (negative shrinks).
    void commitDistance(double mm);

    int escapeRank() const override { return handleAim; }
    bool wantsCrosshair() const override { return true; }
    bool typeCharacter(QChar c) override;
    std::optional<PagePoint> straighteningAnchor() const override { return anchor; }
    std::optional<int> boundSheet() const override { return pageIndex; }
    bool endsOn(PaneEvent event) const override
    {
        return event == PaneEvent::formatPainterArmed || event == PaneEvent::selectionRemoved;
    }

protected:
    void end() override;
};
