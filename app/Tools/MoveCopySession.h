#pragma once

#include "Canvas/CanvasController.h"
#include "Canvas/PaneSession.h"
#include "MarkupModel/Markup.h"
#include "MarkupModel/PagePoint.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QUuid>

#include <memory>
#include <optional>

class MoveCopyTool;

// The move, copy, rotate and scale instrument open on a pane: a base point, for rotate and
// scale a reference point, then the click or the typed number that commits. Each commit is
// one undo step and ends the instrument. While it runs its tool takes the pointer before the
// picked tool kind, typed digits go to its number, and the pointer is straightened about the
// base point. It ends on Escape in its turn, when another tool kind is picked or the format
// painter picked up, and once its sheet is out of sight.
class MoveCopySession : public PaneSession
{
public:
    using Mode = CanvasController::MoveCopyMode;

    // Opens the instrument on the selection of the current sheet (an open text edit is
    // committed first); refuses an empty selection and, but for copying, one that holds a
    // pinned markup. Returns the instrument; null when refused.
    static MoveCopySession* begin(CanvasController& canvas, Mode mode);
    // Whether begin would open the instrument now, for menus and buttons.
    static bool canBegin(const CanvasController& canvas, Mode mode);

    MoveCopySession(CanvasController& canvas, Mode mode, const QSet<QUuid>& ids, int pageIndex);
    ~MoveCopySession() override;

    // What the instrument acts on and how far it has got.
    const Mode mode;
    const QSet<QUuid> ids;
    const int pageIndex;
    std::optional<PagePoint> basePoint;
    std::optional<PagePoint> referencePoint;
    // The number typed on the sheet so far, which the typed-entry bar takes over.
    std::optional<QString> distanceDraft;

    // The markups the instrument acts on, in collection order.
    QList<Markup> markups() const;
    // One click: the base point, the reference point (rotate, scale), then the point that
    // commits. A click on another sheet ends the instrument.
    void click(const PagePoint& point);
    // Sets the base point as the first click does.
    void setBasePoint(const PagePoint& point);
    // A typed distance in millimetres toward the pointer (move, copy, copy as instance).
    void commitDistance(double mm);
    // Turns the markups about the base point; ends the instrument.
    void commitRotation(double degrees);
    // Scales them about the base point; a factor outside (0.001, 1000) leaves it open.
    void commitScale(double factor);
    // The Scale bar's number: a real length in millimetres for the reference distance once
    // a reference point is set on a calibrated sheet, otherwise the factor itself.
    void commitScaleBarValue(double number);
    // Steps back one click: the reference point, else the base point.
    void stepBack();

    // The instrument's tool, which previews the result under the pointer.
    MoveCopyTool* instrumentTool() const { return m_tool.get(); }

    ToolController* tool() override;
    int toolRank() const override { return instrument; }
    int escapeRank() const override { return moveCopy; }
    bool wantsCrosshair() const override { return true; }
    bool typeCharacter(QChar c) override;
    std::optional<PagePoint> straighteningAnchor() const override { return basePoint; }
    std::optional<int> boundSheet() const override { return pageIndex; }
    bool endsOn(PaneEvent event) const override
    {
        return event == PaneEvent::toolPicked || event == PaneEvent::formatPainterArmed;
    }

private:
    void finish();

    std::unique_ptr<MoveCopyTool> m_tool;
};
