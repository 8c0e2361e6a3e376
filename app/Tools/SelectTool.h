#pragma once

#include "Canvas/PaneSelectTool.h"

#include "MarkupModel/Markup.h"
#include "MarkupModel/TableCellRef.h"
#include "Pdf/PdfObject.h"

#include <QList>
#include <QMenu>
#include <QPointF>
#include <QPointer>
#include <QSet>
#include <QUuid>

#include <functional>
#include <optional>

// The selection tool: the pane's tool whenever no drawing tool is picked. A press decides
// what the gesture is, in a fixed order: an open handle aim takes it, then an armed leader
// or note placement, the rotation grab, a handle of the single selected markup, the
// markups under the pointer (picking, toggling, the chooser for overlaps), and the empty
// sheet (a pan, or a marquee with Shift). A drag moves, turns or reshapes what it holds
// and is written on release as one step; a click on a handle opens the typed handle aim.
// Its definitions are spread over SelectTool.cpp (presses, drags, releases),
// SelectToolEdits.cpp (what a drag does to markups, node operations) and
// SelectToolOverlay.cpp (what it draws, hovering, the double click).
class SelectTool : public PaneSelectTool
{
public:
    explicit SelectTool(CanvasController* canvas);
    ~SelectTool() override;

    void mouseDown(const PagePoint& point, const PointerEvent& event) override;
    void mouseDragged(const PagePoint& point, const PointerEvent& event) override;
    void mouseUp(const PagePoint& point, const PointerEvent& event) override;
    void mouseMoved(const PagePoint& point, const PointerEvent& event) override;
    void doubleClick(const PagePoint& point, const PointerEvent& event) override;
    // Opens the context menu of what lies under the click.
    void rightMouseDown(const PagePoint& point, const PointerEvent& event) override;
    void drawOverlay(QPainter& painter) override;
    bool hasWorkInProgress() const override;
    bool wantsLineworkSnapping() const override;
    void finish() override;
    void cancel() override;

    // Commits the open handle aim with the handle at a page point; nothing without one.
    void commitAim(const PagePoint& point);
    // Commits the open handle aim with the handle moved a distance in page points: toward
    // the pointer when it lies more than 8 view points from the anchor, else outward.
    void commitHandleAim(double distancePoints) override;
    // The next press places a new leader's head on a callout or noted cloud, or the note
    // box of a cloud without one.
    void armLeaderPlacement(const QUuid& markupID);
    void armNotePlacement(const QUuid& markupID) override;
    // Removes node k of a markup as one step; refused at the kind's minimum node count.
    void removeNode(qsizetype index, const Markup& markup);
    // Where a node inserted at a page point near the markup's outline belongs.
    std::optional<qsizetype> edgeInsertionIndex(const Markup& markup, const PagePoint& point) const;
    // The handle of a markup within 7 view points of a page point (the nearest); none for a
    // markup that does not lie on the sheet shown.
    std::optional<int> handle(const Markup& markup, const PagePoint& point) const;
    // The identities a marquee rectangle on the current sheet selects.
    QSet<QUuid> markupIDs(const PageRect& rect) const;

    static bool isNodeEditable(const Markup& markup);
    static bool isClosedNodeGeometry(const Markup& markup);
    static int minimumPoints(const Markup& markup);
    static QString handleActionName(const Markup& markup, int handleID);
    // Whether an edit left the markup as it was (a box's two corners in either order).
    static bool sameShape(const Markup& edited, const Markup& original);
    // The chooser's name for a markup's kind: "Legend", a symbol's name, a tool's title…
    static QString kindName(const Markup& markup);
    // The chooser's entry for a candidate.
    QString pickerTitle(const Markup& candidate) const;

    // Read by tests and the overlay.
    std::optional<PagePoint> aimCursor;
    void clearAimCursor() override { aimCursor.reset(); }
    QMenu* picker() const { return m_picker; }
    const QList<Markup>& pendingPickerHits() const { return m_pendingPickerHits; }
    bool isOverLink() const { return m_isOverLink; }
    std::optional<QUuid> pendingLeaderCalloutID() const { return m_pendingLeaderCalloutID; }
    bool isPanning() const { return m_panLastLocation.has_value(); }
    bool hasMarquee() const { return m_marqueeStart.has_value(); }

    // The chooser's action: selects the candidate at an index of the last chooser.
    void pickerChose(int index);

    // What a feature adds to a markup's context menu (the snips' crop and alignment), after
    // the markup's own items and before the turns and the arrangement; entered as the
    // application's library loads.
    using MarkupMenuItems = std::function<void(QMenu& menu, CanvasController& canvas, const Markup& markup)>;
    static QList<MarkupMenuItems>& markupMenuItems();
    // The context menu last opened (null once it is closed), for tests.
    QMenu* contextMenu() const { return m_contextMenu; }
    // Context menus, shown for a right click's event: several markups (the unpin menu when
    // one is pinned), one markup at a page point, and the single "Unpin".
    void showMultiSelectionMenu(const PointerEvent& event);
    void showMarkupMenu(const Markup& markup, const PagePoint& point, const PointerEvent& event);
    void showUnpinMenu(const PointerEvent& event);
    // The menu builders: "Edit cell" and "Table" (picking the clicked cell), the quarter
    // turns, "Arrange", "Create similar", and Group, the copies and Ungroup.
    void addTableItems(QMenu* menu, const Markup& table, const PagePoint& point);
    void addRotateItems(QMenu* menu);
    void addArrangeItems(QMenu* menu);
    void addCreateSimilarItem(QMenu* menu);
    void addGroupingItems(QMenu* menu);

private:
    enum class DragKind { handle, rotate, body };
    enum class LeaderKind { head, cloudNote };
    struct Drag
    {
        DragKind kind = DragKind::body;
        int handleID = 0;
        PagePoint pivot;
        double base = 0;
        QList<Markup> originals;
        PagePoint start;
        QList<Markup> currents;
        bool moved = false;
    };
    struct CellPick
    {
        TableCellRef cell;
        bool extending = false;
    };

    // Presses and releases.
    void placeArmed(const PagePoint& point);
    std::optional<Drag> bodyDragOfSelection(const PagePoint& point);
    QList<Markup> pickerCandidates(const QList<Markup>& hits) const;
    void showPicker(const QList<Markup>& candidates, const PointerEvent& event);
    void panBy(const PointerEvent& event);
    void endPan(const PointerEvent& event);
    void endMarquee(const PagePoint& point);
    void commitDrag(const Drag& drag, const PagePoint& point, const PointerEvent& event);
    void openAimOnHandle(const Drag& drag);
    void setCursor(Qt::CursorShape shape);

    // Edits (SelectToolEdits.cpp).
    QList<Markup> transformed(const Drag& drag, const PagePoint& point, bool shift, bool constrainsAngle) const;
    Markup handleEdited(const Markup& markup, int handleID, PagePoint point, bool shift, bool constrainsAngle) const;
    Markup handleEditedInPageSpace(const Markup& markup, int handleID, const PagePoint& point, bool shift,
                                   bool constrainsAngle) const;
    Markup resizedText(const Markup& markup, int corner, const PagePoint& point) const;
    Markup boxCornerEdited(const Markup& markup, int corner, PagePoint point, bool shift) const;
    Markup boxEdgeEdited(const Markup& markup, int edge, const PagePoint& point) const;
    void noteRotationInstrument(const Drag& drag, const PagePoint& cursor, const PointerEvent& event);
    double rotationDelta(const Drag& drag, const PagePoint& point) const;
    PagePoint constrained(const PagePoint& point, const PagePoint& about) const;
    std::optional<PagePoint> outwardDirection(int handleID, const Markup& markup) const;
    bool grabIsOnNote(const Markup& markup, const PagePoint& point) const;
    QList<Markup> withRidingFrames(const QList<Markup>& originals, const QList<Markup>& finals, bool rotation) const;
    double viewDistance(double viewPoints) const;
    int pageRotationOf(const Markup& markup) const;

    std::optional<Drag> m_drag;
    QList<Markup> m_pendingPickerHits;
    std::optional<QUuid> m_pendingLeaderCalloutID;
    LeaderKind m_pendingLeaderKind = LeaderKind::head;
    std::optional<PagePoint> m_pendingLeaderHover;
    std::optional<QPointF> m_panLastLocation;
    std::optional<QPointF> m_panStartLocation;
    std::optional<PdfObject> m_pendingLink;
    std::optional<PdfObject> m_pendingForeign;
    bool m_isOverLink = false;
    std::optional<PagePoint> m_marqueeStart;
    std::optional<PagePoint> m_marqueeCurrent;
    QSet<QUuid> m_marqueeBase;
    std::optional<QSet<QUuid>> m_pendingShiftToggle;
    std::optional<CellPick> m_pendingCellPick;
    std::optional<QSet<QUuid>> m_pendingNarrowIDs;
    QPointer<QMenu> m_picker;
    QPointer<QMenu> m_contextMenu;
    QMenu* newContextMenu();
    void showContextMenu(const PointerEvent& event);
};
