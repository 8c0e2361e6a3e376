#pragma once

#include "Canvas/PaneSession.h"

#include "MarkupModel/Markup.h"
#include "MarkupModel/PagePoint.h"
#include "SnipEngine/SnipAlignment.h"

#include <QList>
#include <QUuid>

#include <memory>
#include <optional>
#include <variant>

class CanvasController;
class SnipAlignTool;
class VectorSnapIndex;

// Three-point scale of one snip: a spot clicked on the snip, then the same spot on the
// drawing, three times over; the third pair fits the snip's box to the drawing (applied at
// once when it is faithful unturned), or asks for a turn, or reports that the points
// disagree. Its tool takes every click while it runs; it ends when the snip goes, its sheet
// leaves the screen or another tool is picked, and the snip is selected again.
class SnipAlignSession : public PaneSession
{
public:
    struct Scaled
    {
        SnipAlignment::Fit fit;
    };
    struct WantsTurn
    {
        SnipAlignment::Candidate candidate;
    };
    struct Disagreed
    {
        std::optional<SnipAlignment::Candidate> straight;
        double degrees = 0;
    };
    using Outcome = std::variant<Scaled, WantsTurn, Disagreed>;

    SnipAlignSession(CanvasController& canvas, const QUuid& snipID, int pageIndex);
    ~SnipAlignSession() override;

    // Whether the snip can be fitted: an unpinned snip with a payload and no free turn.
    static bool canAlign(const Markup& markup);
    // Starts aligning a snip of the drawing; nothing for a snip that cannot be aligned.
    static SnipAlignSession* begin(CanvasController& canvas, const QUuid& snipID);

    const QUuid& snipID() const { return m_snipID; }
    int pageIndex() const { return m_pageIndex; }
    const QList<SnipAlignment::Pair>& pairs() const { return m_pairs; }
    const std::optional<PagePoint>& pendingOnSnip() const { return m_pendingOnSnip; }
    const std::optional<Outcome>& outcome() const { return m_outcome; }
    bool hasClicks() const { return !m_pairs.isEmpty() || m_pendingOnSnip.has_value(); }

    // Takes one click: the snip's side, then the drawing's; the third pair is solved.
    // Ignored while an outcome is shown.
    void record(const PagePoint& point);
    // Applies a candidate fit as one step.
    void accept(const SnipAlignment::Candidate& candidate);
    // Forgets the clicks and the outcome.
    void retake();
    // Forgets the clicks; the outcome stays.
    void clearClicks();
    // The linework of the snip's own payload page, read once; null when it holds none.
    const VectorSnapIndex* linework(const Markup& snip);

    SnipAlignTool* alignTool() const { return m_tool.get(); }

    ToolController* tool() override;
    int toolRank() const override { return snipAlignTool; }
    int escapeRank() const override { return snipAlign; }
    bool wantsCrosshair() const override { return true; }
    std::optional<Panel> panel() const override;
    QWidget* makePanelContent(QWidget* parent) override;
    void syncPanelContent(QWidget* content) override;
    std::optional<QPointF> panelOrigin(const QSizeF& size, const PanelFrame& frame) const override;
    std::optional<int> boundSheet() const override { return m_pageIndex; }
    bool survivesPageStructureChange() const override { return false; }
    // Any of them ends it.
    bool endsOn(PaneEvent) const override { return true; }
    bool returnsFocusOnEnd() const override { return true; }

protected:
    void end() override;
    void ended() override;

private:
    void solve();

    QUuid m_snipID;
    int m_pageIndex;
    QList<SnipAlignment::Pair> m_pairs;
    std::optional<PagePoint> m_pendingOnSnip;
    std::optional<Outcome> m_outcome;
    std::shared_ptr<const VectorSnapIndex> m_snipIndex;
    bool m_scannedSnip = false;
    std::unique_ptr<SnipAlignTool> m_tool;
};
