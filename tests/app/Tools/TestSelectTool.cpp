/*
 * Drives the select tool through simulated presses, drags, hovers and keys on a canvas pane, then
 * checks the selection, the undo stack's count and step names, and the stored geometry of each
 * markup. SelectPane owns the pane and its undo manager, turns page points on sheet 0 into overlay
 * points, finds handle positions and seeds markups so that each test starts with an empty stack.
 * The test object creates one settings store for the whole run and turns drawing aids off before
 * every test function and data row. Tests call pause() between presses at one place so that they
 * are not read as a double click.
 */
#include "CanvasPane.h"
#include "Near.h"
#include "OverlayInput.h"
#include "TestData.h"
#include "TestSettingsStore.h"
#include "TextCutCases.h"

#include "Foundation/AppSettings.h"
#include "Tools/MoveCopyBar.h"
#include "Tools/SelectTool.h"
#include "Tools/TextEditingSession.h"
#include "Canvas/ToolDefaults.h"
#include "Widgets/ChromePanel.h"

#include "Measurement/PageMetadata.h"
#include "Pdf/PdfPage.h"
#include "Persistence/UndoManager.h"
#include "Rendering/MarkupRenderer.h"
#include "Tools/HandleAimSession.h"

#include <QDesktopServices>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QStyleHints>
#include <QTest>
#include <QUndoStack>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <numbers>

namespace {

// Formats a page point for failure messages, so a failed check shows the coordinates that were
// involved.
QString describePoint(const PagePoint& p)
{
    return QStringLiteral("(%1, %2)").arg(p.x).arg(p.y);
}

// A pane over a drawing of 600 × 400 point sheets with its own undo manager, at a zoom.
struct SelectPane
{
    // Declared before the pane so it is built first, which makes the &undo handed to the pane's
    // drawing valid; members are destroyed in reverse order, so the pane also goes before the undo
    // manager it points to.
    UndoManager undo;
    CanvasPane pane;

    // With no collection, the pane builds its own drawing on this undo manager; with one, the
    // given collection is used and is attached to this undo manager so its edits land on the stack
    // the tests read.
    explicit SelectPane(double zoom = 1, std::shared_ptr<MarkupCollection> collection = nullptr)
        : pane(collection ? collection : CanvasPane::drawing(3, &undo))
    {
        if (collection)
            collection->setUndoManager(&undo);
        // The first settle lets the new pane lay out before the zoom is set; the second lets the
        // zoom and the move to sheet 0 take effect before any overlay point is computed from them.
        CanvasPane::settle();
        pane.view->zoomIn();
        pane.view->setScaleFactor(zoom);
        pane.view->goToPage(0);
        CanvasPane::settle();
    }

    CanvasController& canvas() { return *pane.canvas; }
    MarkupCollection& collection() { return *pane.collection; }
    QWidget* overlay() { return pane.overlay; }
    // Maps a point on sheet 0 to the overlay widget's coordinates at the current zoom and scroll,
    // so input can be sent where that page point shows.
    QPointF at(const PagePoint& p) { return pane.overlayPointOf(p, 0); }
    // The static_cast takes the tool registered for ToolKind::select to be a SelectTool.
    SelectTool* tool() { return static_cast<SelectTool*>(canvas().tool(ToolKind::select)); }
    QUndoStack* stack() { return undo.stack(); }
    // Looks up the collection's current copy by id, so checks see a markup as edited rather than
    // as the test built it; the markup must still be in the collection, since the result is
    // dereferenced.
    Markup stored(const Markup& m) { return *collection().markup(m.id); }

    // Adds markups as one step that is then set aside: the tests count their own steps.
    void add(const QList<Markup>& markups)
    {
        // Each markup goes in under the step name "Add"; closeGroup ends that grouping, and
        // clearing the stack afterwards means every count and undo text a test checks comes from
        // its own input alone.
        for (const Markup& m : markups)
            collection().add(m, QStringLiteral("Add"));
        undo.closeGroup();
        CanvasPane::settle();
        stack()->clear();
    }
    // The overlay point of the handle of the stored markup at a place of the page; a
    // failure when it has none there.
    QPointF handleAt(const Markup& m, const PagePoint& place)
    {
        // Handles are read from the stored copy, and a handle counts as present when it lies
        // within 0.01 page points of the requested place.
        for (const CanvasController::Handle& h : canvas().handles(stored(m))) {
            if (near(h.point, place, 0.01))
                return at(h.point);
        }
        // qFail records the failure; the helper then still returns the overlay origin to its
        // caller.
        QTest::qFail(qPrintable(QStringLiteral("no handle at ") + describePoint(place)), __FILE__, __LINE__);
        return QPointF();
    }
    void settle() { CanvasPane::settle(); }
    // Long enough that the next press at the same place is not a double click.
    static void pause() { OverlayInput::waitPastDoubleClick(); }
};

// Collects the ids into a set so they can be compared with selectedIDs() regardless of order;
// repeated markups collapse to one entry.
QSet<QUuid> ids(const QList<Markup>& markups)
{
    QSet<QUuid> result;
    for (const Markup& m : markups)
        result.insert(m.id);
    return result;
}

// Works on a copy: the returned markup carries the group id and name, and the argument is left as
// it was.
Markup grouped(Markup m, const QUuid& group, const QString& name)
{
    m.groupID = group;
    m.groupName = name;
    return m;
}

// Takes the URLs the canvas would open with the system's handler.
class UrlCatcher : public QObject
{
    Q_OBJECT
public:
    // Every URL the handler receives, in the order it arrived, so a test can check both which
    // links opened and how many times.
    QList<QUrl> opened;
public slots:
    // Registered by slot name through QDesktopServices::setUrlHandler, which calls it with the URL
    // in place of the system handler.
    void open(const QUrl& url) { opened.append(url); }
};

} // namespace

class TestSelectTool : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestSettingsStore> m_store;

private slots:
    // Runs once before all tests; the unique_ptr keeps the settings store alive until the test
    // object is destroyed.
    void initTestCase() { m_store = std::make_unique<TestSettingsStore>(); }

    // Runs before each test function and before each data row, so one test's settings for drawing
    // aids do not carry into the next.
    void init() { TestSettingsStore::turnDrawingAidsOff(); }

    // --- What a press means -----------------------------------------------------------------

    void aHandleOfTheSelectionWinsOverAMarkupOnTop()
    {
        // below spans 100..200 by 100..160, so its corner 2 is at (200, 160), which lies inside
        // above's 180..260 by 140..200.
        SelectPane p;
        const Markup below = CanvasPane::rectangle(0, 100, 100, 100, 60);
        const Markup above = CanvasPane::rectangle(0, 180, 140, 80, 60); // covers below's corner 2
        p.add({below, above});
        p.canvas().select({below.id});
        // 5 view points off the corner: still the handle.
        const QPointF corner = p.handleAt(below, {200, 160});
        // The press is 4 and 3 view points off the corner at zoom 1, a distance of 5. The release
        // is 44 right and 17 up from the corner, and the expected bounds of 144 by 77 put the
        // corner at (244, 177) on the sheet, so page y grows as the pointer moves up.
        OverlayInput::drag(p.overlay(), corner + QPointF(4, 3), corner + QPointF(44, -17));
        p.settle();
        QCOMPARE(p.stack()->undoText(), QStringLiteral("Resize markup"));
        // The corner goes where the pointer goes.
        QVERIFY(near(p.stored(below).geometryBounds(), PageRect{100, 100, 144, 77}, 0.01));
        // above is unchanged, which shows the press went to the handle and not to the markup lying
        // over it.
        QCOMPARE(p.stored(above), above);
    }

    void theRotationGrabTurnsUnlessAPinnedMarkupIsSelected()
    {
        // loose spans 100..200 by 100..160, so its centre, and the pivot used below, is (150,
        // 130).
        SelectPane p;
        Markup loose = CanvasPane::rectangle(0, 100, 100, 100, 60);
        Markup pinned = CanvasPane::rectangle(0, 300, 100, 100, 60);
        pinned.pinned = true;
        p.add({loose, pinned});
        p.canvas().select({loose.id});
        const PagePoint grab = *p.canvas().rotationHandlePoint({loose});
        const PagePoint pivot{150, 130};
        // A quarter turn about the pivot.
        const PagePoint turned{pivot.x - (grab.y - pivot.y), pivot.y};
        OverlayInput::drag(p.overlay(), p.at(grab), p.at(turned));
        p.settle();
        QCOMPARE(p.stack()->undoText(), QStringLiteral("Rotate markup"));
        // std::remainder folds the result into ±180, so a stored angle of 90 or 450 both pass
        // within half a degree.
        QVERIFY(std::abs(std::remainder(p.stored(loose).rotationDegrees() - 90, 360)) < 0.5);

        // With the pinned one selected there is no grab: the press falls through to the
        // sheet, which pans and clears the selection; nothing turns.
        p.stack()->clear();
        p.canvas().select({pinned.id});
        // A selection holding a pinned markup has no rotation grab, which is why the press below
        // can fall through to the sheet.
        QVERIFY(!p.canvas().rotationHandlePoint({pinned}));
        const PagePoint wouldBeGrab{350, grab.y};
        OverlayInput::drag(p.overlay(), p.at(wouldBeGrab), p.at({400, grab.y}));
        p.settle();
        // A pan writes nothing, so the stack stays empty after its clear above.
        QCOMPARE(p.stack()->count(), 0);
        QVERIFY(p.canvas().selectedIDs().isEmpty());
    }

    void anOpenAimTakesTheNextPress()
    {
        SelectPane p;
        // other is at (300, 100) at the helper's default size; the point (320, 110) used below
        // lies on it.
        const Markup other = CanvasPane::rectangle(0, 300, 100);
        const Markup box = CanvasPane::rectangle(0, 100, 100, 50, 30);
        p.add({other, box});
        p.canvas().select({box.id});
        // A plain click on a selected handle opens an aim session instead of dragging, and while
        // it is open the aimed markup is held out of picking.
        OverlayInput::click(p.overlay(), p.handleAt(box, {150, 130}));
        QVERIFY(p.canvas().session<HandleAimSession>());
        QCOMPARE(p.canvas().suppressedMarkupIDs(), QSet<QUuid>{box.id});
        // The press lands on another markup, but commits the aim there instead of picking.
        OverlayInput::click(p.overlay(), p.at({320, 110}));
        p.settle();
        QVERIFY(!p.canvas().session<HandleAimSession>());
        QVERIFY(p.canvas().suppressedMarkupIDs().isEmpty());
        QCOMPARE(p.stack()->undoText(), QStringLiteral("Resize markup"));
        // The box's corner at (150, 130) goes to the press at (320, 110), so the bounds become 220
        // wide and 10 high, and the picked markup is not selected in its place.
        QVERIFY(near(p.stored(box).geometryBounds(), PageRect{100, 100, 220, 10}, 0.01));
        QCOMPARE(p.canvas().selectedIDs(), QSet<QUuid>{box.id});
    }

    void handlesOfASelectionOnAnotherSheetDoNothing()
    {
        SelectPane p;
        const Markup polygon = makeMarkup(MarkupKind::polygon, {{100, 100}, {200, 100}, {200, 200}, {100, 200}});
        p.add({polygon});
        p.canvas().select({polygon.id});
        // The selection stays while the user goes to the next sheet, where its handles are not shown.
        p.pane.view->goToPage(1);
        p.settle();
        // The view reports sheet 1 as current while the selection still holds the polygon from
        // sheet 0.
        QCOMPARE(p.canvas().currentPageIndex(), std::optional<int>(1));
        // Both points are on sheet 1 at the places of the polygon's corner (200, 200) and the
        // middle of its top edge (150, 100) on sheet 0.
        const QPointF there = p.pane.overlayPointOf({200, 200}, 1);
        const QPointF edge = p.pane.overlayPointOf({150, 100}, 1);
        // A drag from where a corner handle would be; on sheet 0 this would resize.
        OverlayInput::drag(p.overlay(), there, there + QPointF(40, 30));
        p.settle();
        p.pause();
        // The selection is restored before each try because a press on the empty sheet may clear
        // it.
        p.canvas().select({polygon.id});
        OverlayInput::click(p.overlay(), there);
        p.settle();
        QVERIFY(!p.canvas().session<HandleAimSession>());
        p.pause();
        // Two clicks without a pause form a double click, which on the polygon's own sheet deletes
        // a node at a vertex or inserts one on an edge.
        for (const QPointF& at : {there, edge}) {
            p.canvas().select({polygon.id});
            OverlayInput::click(p.overlay(), at);
            OverlayInput::click(p.overlay(), at);
            p.settle();
            p.pause();
        }
        // Neither the drag, the single click nor the double clicks changed the polygon or wrote a
        // step.
        QCOMPARE(p.stored(polygon), polygon);
        QCOMPARE(p.stack()->count(), 0);
    }

    // --- Picking ------------------------------------------------------------------------------

    void aClickPicksTheTopmostMarkupOrItsWholeGroup()
    {
        SelectPane p;
        const QUuid group = QUuid::createUuid();
        const Markup lone = CanvasPane::rectangle(0, 300, 100);
        Markup a = grouped(CanvasPane::rectangle(0, 100, 100), group, QStringLiteral("Bay"));
        Markup b = grouped(CanvasPane::rectangle(0, 100, 200), group, QStringLiteral("Bay"));
        // Framed groups get a frame markup of their own when added, which the count of three below
        // relies on.
        a.groupFramed = b.groupFramed = true;
        p.add({lone, a, b});
        QList<Markup> members;
        // Gathers every markup on sheet 0 that carries the group id, the two rectangles and the
        // frame.
        for (const Markup& m : p.collection().markups(0)) {
            if (m.groupID == group)
                members.append(m);
        }
        QCOMPARE(members.size(), 3); // the frame came with the group

        // A click on one member selects every member, the frame included.
        OverlayInput::click(p.overlay(), p.at({100, 110}));
        QCOMPARE(p.canvas().selectedIDs(), ids(members));
        OverlayInput::click(p.overlay(), p.at({300, 110}));
        QCOMPARE(p.canvas().selectedIDs(), QSet<QUuid>{lone.id});

        // Inside the group being edited, members are picked one by one; a press on a markup
        // outside it clears the selection and starts nothing.
        p.canvas().beginEditingGroup(group);
        // (100, 210) lies on b, so only b is selected while the group is being edited.
        OverlayInput::click(p.overlay(), p.at({100, 210}));
        QCOMPARE(p.canvas().selectedIDs(), QSet<QUuid>{b.id});
        // A drag that starts on lone while another group is being edited neither picks nor moves
        // it.
        OverlayInput::drag(p.overlay(), p.at({300, 110}), p.at({330, 110}));
        p.settle();
        QVERIFY(p.canvas().selectedIDs().isEmpty());
        QCOMPARE(p.stored(lone), lone);
        QCOMPARE(p.stack()->count(), 0);
    }

    void overlappingMarkupsOpenTheChooser()
    {
        SelectPane p;
        const QUuid group = QUuid::createUuid();
        // A filled slab at 60..210 takes presses anywhere inside it, not just on its outline.
        Markup slab = CanvasPane::rectangle(0, 60, 60, 150, 150);
        slab.label = QStringLiteral("Slab");
        slab.style.fill = MarkupColor{0.9, 0.9, 0.9, 1};
        QList<Markup> parts;
        for (int i = 0; i < 3; ++i) {
            // Parts sit at x 80, 230 and 380, each 60 points wide, so only the first lies under
            // the test point.
            parts.append(grouped(CanvasPane::rectangle(0, 80 + i * 150, 80, 60, 60), group, QStringLiteral("Group 1")));
            parts.last().style.fill = MarkupColor{0.8, 0.8, 1, 1};
        }
        Markup legend = textMarkup(0, PageRect{90, 90, 80, 40}, QStringLiteral("Lengths"), MarkupKind::measurement);
        legend.measurement = MeasurementInfo::make(MeasurementType::legend, 0, MeasurementUnit::millimetres);
        legend.style.fill = MarkupColor{1, 1, 1, 1};
        p.add({slab, parts[0], parts[1], parts[2], legend});
        // Inside the legend (whose box keeps its top-left corner), the first part and the slab.
        const PagePoint where{95, 125};
        QCOMPARE(p.canvas().hits(where).size(), 3);

        // While several markups lie under the pointer, the press alone selects nothing; the
        // chooser waits for the release.
        OverlayInput::press(p.overlay(), p.at(where));
        QVERIFY(p.canvas().selectedIDs().isEmpty());
        OverlayInput::release(p.overlay(), p.at(where));
        QPointer<QMenu> menu = p.tool()->picker();
        QVERIFY(menu);
        QStringList titles;
        // The titles come in the reverse of the order the markups were added, and the group is
        // listed once with its count of parts, although only one of its parts lies under the
        // point.
        for (QAction* action : menu->actions())
            titles << action->text();
        QCOMPARE(titles, (QStringList{QStringLiteral("Legend"), QStringLiteral("Group 1 \u2014 3 parts"),
                                      QStringLiteral("Slab \u2014 Rectangle")}));
        // Dismissed: nothing changes.
        menu->close();
        p.settle();
        QVERIFY(p.canvas().selectedIDs().isEmpty());

        // Waits so that this click, at the same place as the press and release above, is not read
        // as a double click.
        SelectPane::pause();
        OverlayInput::click(p.overlay(), p.at(where));
        menu = p.tool()->picker();
        QVERIFY(menu);
        // Choosing the group's entry selects all three parts; making a choice writes no undo step.
        menu->actions().at(1)->trigger();
        QCOMPARE(p.canvas().selectedIDs(), ids(parts));
        QCOMPARE(p.stack()->count(), 0);
    }

    void theChooserCutsLongNamesBetweenCharacters_data()
    {
        // Each row supplies a label text and the number of characters, kept, that the chooser is
        // to show from its start.
        TextCutCases::addColumns();
        TextCutCases::addRows(30);
    }

    // The chooser names a markup by the beginning of its label, cut between characters.
    void theChooserCutsLongNamesBetweenCharacters()
    {
        QFETCH(QString, text);
        QFETCH(int, kept);
        SelectPane p;
        Markup slab = CanvasPane::rectangle(0, 60, 60, 150, 150);
        // A filled slab and a filled beam overlap at (95, 100), so the click there opens the
        // chooser with the slab's label in it.
        slab.label = text;
        slab.style.fill = MarkupColor{0.9, 0.9, 0.9, 1};
        Markup beam = CanvasPane::rectangle(0, 80, 80, 60, 60);
        beam.style.fill = MarkupColor{0.8, 0.8, 1, 1};
        p.add({slab, beam});
        OverlayInput::click(p.overlay(), p.at({95, 100}));
        QPointer<QMenu> menu = p.tool()->picker();
        QVERIFY(menu);
        QStringList titles;
        for (QAction* action : menu->actions())
            titles << action->text();
        // The slab's entry must be exactly the first kept characters followed by the kind; on
        // failure every title is printed, joined by bars.
        QVERIFY2(titles.contains(text.left(kept) + QStringLiteral(" \u2014 Rectangle")), qPrintable(titles.join(u'|')));
        menu->close();
    }

    void twoMembersOfOneGroupNeedNoChooser()
    {
        SelectPane p;
        const QUuid group = QUuid::createUuid();
        const Markup a = grouped(CanvasPane::rectangle(0, 100, 100, 80, 80), group, QStringLiteral("G"));
        const Markup b = grouped(CanvasPane::rectangle(0, 120, 120, 80, 80), group, QStringLiteral("G"));
        p.add({a, b});
        // A click on a member of a group selects the whole group; with that answer at hand, no
        // chooser opens.
        OverlayInput::click(p.overlay(), p.at({150, 100}));
        QVERIFY(!p.tool()->picker());
        QCOMPARE(p.canvas().selectedIDs(), ids({a, b}));
    }

    void shiftAndCtrlToggleOnRelease_data()
    {
        // Rows run the same toggle test once with Shift and once with Ctrl.
        QTest::addColumn<Qt::KeyboardModifier>("modifier");
        QTest::newRow("Shift") << Qt::ShiftModifier;
        QTest::newRow("Ctrl") << Qt::ControlModifier;
    }

    void shiftAndCtrlToggleOnRelease()
    {
        QFETCH(Qt::KeyboardModifier, modifier);
        SelectPane p;
        const Markup a = CanvasPane::rectangle(0, 100, 100);
        const Markup b = CanvasPane::rectangle(0, 300, 100);
        p.add({a, b});
        p.canvas().select({a.id});
        // The modifier press on an unselected markup leaves the selection as it is; the toggle
        // happens only on release.
        OverlayInput::press(p.overlay(), p.at({300, 100}), modifier);
        QCOMPARE(p.canvas().selectedIDs(), QSet<QUuid>{a.id});
        OverlayInput::release(p.overlay(), p.at({300, 100}), modifier);
        QCOMPARE(p.canvas().selectedIDs(), ids({a, b}));
        // A modifier click on a selected markup removes it and keeps the rest.
        OverlayInput::click(p.overlay(), p.at({100, 100}), modifier);
        QCOMPARE(p.canvas().selectedIDs(), QSet<QUuid>{b.id});
    }

    void aClickOnAMemberOfALargerSelectionNarrowsToItAndADragMovesAll()
    {
        SelectPane p;
        const Markup a = CanvasPane::rectangle(0, 100, 100);
        const Markup b = CanvasPane::rectangle(0, 300, 100);
        const Markup c = CanvasPane::rectangle(0, 100, 250);
        p.add({a, b, c});
        p.canvas().select(ids({a, b, c}));
        // The press on a member keeps all three selected so that a drag could still move them
        // together.
        OverlayInput::press(p.overlay(), p.at({100, 100}));
        QCOMPARE(p.canvas().selectedIDs().size(), 3);
        // A release with no movement narrows the selection to the markup that was clicked.
        OverlayInput::release(p.overlay(), p.at({100, 100}));
        QCOMPARE(p.canvas().selectedIDs(), QSet<QUuid>{a.id});

        p.canvas().select(ids({a, b, c}));
        SelectPane::pause();
        // The same press followed by movement keeps all three and moves them in one step.
        OverlayInput::drag(p.overlay(), p.at({100, 100}), p.at({130, 80}));
        p.settle();
        QCOMPARE(p.canvas().selectedIDs().size(), 3);
        QCOMPARE(p.stack()->count(), 1);
        QCOMPARE(p.stack()->undoText(), QStringLiteral("Move markups"));
        // Each first point moves by (30, -20) on the sheet, the same offset as the pointer.
        for (const Markup& m : {a, b, c})
            QVERIFY(near(p.stored(m).points[0], PagePoint{m.points[0].x + 30, m.points[0].y - 20}, 0.01));
    }

    // --- The empty sheet ------------------------------------------------------------------------

    void aShiftDragAddsWhatItsRectangleTouches()
    {
        SelectPane p;
        // kept lies far from the rectangle and is already selected; a Shift drag adds to the
        // selection rather than replacing it.
        const Markup kept = CanvasPane::rectangle(0, 400, 300);
        const Markup inside = CanvasPane::rectangle(0, 100, 100, 20, 20);
        // Its bounds end 0.4 points short of the rectangle: grown by 0.5 they touch it.
        const Markup nearby = CanvasPane::rectangle(0, 100, 60, 20, 19.6);
        // away spans y 20..30, well out of reach.
        const Markup away = CanvasPane::rectangle(0, 100, 20, 20, 10);
        p.add({kept, inside, nearby, away});
        p.canvas().select({kept.id});
        // The rectangle runs from (90, 80) to (200, 130) on the sheet.
        OverlayInput::drag(p.overlay(), p.at({90, 80}), p.at({200, 130}), Qt::ShiftModifier);
        QCOMPARE(p.canvas().selectedIDs(), ids({kept, inside, nearby}));
        // The marquee is gone once the drag ends, and selecting writes no undo step.
        QVERIFY(!p.tool()->hasMarquee());
        QCOMPARE(p.stack()->count(), 0);
    }

    void aPlainDragOnTheSheetPansAndClearsTheSelection()
    {
        // At zoom 2 each view point is half a page point, so the 0.6 page-point tolerance below is
        // a little over one view point.
        SelectPane p(2);
        const Markup m = CanvasPane::rectangle(0, 500, 350);
        p.add({m});
        p.canvas().select({m.id});
        const QPointF from = p.at({200, 200});
        const QPointF to = from + QPointF(-60, -40);
        // The press on the empty sheet clears the selection at once, before any movement.
        OverlayInput::press(p.overlay(), from);
        QVERIFY(p.canvas().selectedIDs().isEmpty());
        OverlayInput::dragTo(p.overlay(), from + QPointF(-30, -20));
        // A closed hand shows only while the pan is under way; the release brings the arrow back.
        QCOMPARE(p.overlay()->cursor().shape(), Qt::ClosedHandCursor);
        OverlayInput::dragTo(p.overlay(), to);
        OverlayInput::release(p.overlay(), to);
        QCOMPARE(p.overlay()->cursor().shape(), Qt::ArrowCursor);
        // The sheet followed the pointer.
        QVERIFY2(near(*p.canvas().pagePoint(to), PagePoint{200, 200}, 0.6),
                 qPrintable(describePoint(*p.canvas().pagePoint(to))));
        // A pan marks the view as placed by the user, and it writes no undo step.
        QVERIFY(p.pane.view->userOwnsView());
        QCOMPARE(p.stack()->count(), 0);
    }

    void clicksOnLinksOpenOnlyWebAddresses()
    {
        const PdfDocument document = PdfDocument::openBytes(makeTestPdf(QList<TestPage>(1, TestPage{QSizeF(600, 400)})),
                                                            QStringLiteral("links.pdf"));
        PdfPage page = document.page(0);
        // Five link targets; only the first three are web addresses, the third with its scheme in
        // capitals.
        const QStringList uris{QStringLiteral("http://example.com/a"), QStringLiteral("https://example.com/b"),
                               QStringLiteral("HTTPS://example.com/c"), QStringLiteral("mailto:someone@example.com"),
                               QStringLiteral("file:///etc/passwd")};
        for (qsizetype i = 0; i < uris.size(); ++i) {
            // Links are 60 by 20 points, 100 apart along x, starting at (20, 300).
            PdfObject link = page.createAnnotation("Link", QRectF(20 + i * 100, 300, 60, 20));
            PdfObject action = document.newDictionary();
            action.putName("S", "URI");
            action.putTextString("URI", uris[i]);
            link.put("A", action);
        }
        SelectPane p(1, std::make_shared<MarkupCollection>(document));
        UrlCatcher catcher;
        // Handlers are set for each scheme, so an opened mailto or file link would also reach the
        // catcher and show in its list.
        for (const char* scheme : {"http", "https", "mailto", "file"})
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), &catcher, "open");
        for (qsizetype i = 0; i < uris.size(); ++i)
            OverlayInput::click(p.overlay(), p.at({50.0 + i * 100, 310}));
        // Released away from the press: a pan, which follows nothing.
        OverlayInput::drag(p.overlay(), p.at({50, 310}), p.at({50, 310}) + QPointF(0, 4));
        // The handlers are removed before the catcher goes out of scope at the end of the test.
        for (const char* scheme : {"http", "https", "mailto", "file"})
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
        // Only http and https links open, the scheme matched without regard to case; the mailto
        // and file links, and the pan that began on the first link, add nothing.
        QCOMPARE(catcher.opened, (QList<QUrl>{QUrl(uris[0]), QUrl(uris[1]), QUrl(uris[2])}));
    }

    void aClickOnAnotherProgramsAnnotationMakesItEditable()
    {
        auto collection = std::make_shared<MarkupCollection>(
            PdfDocument::open(testdata::path("annotations/openoffice_highlight-stamp-strikeout-text.pdf")));
        SelectPane p(1, collection);
        std::optional<QRectF> stamp;
        // Looks for the stamp among the annotations that are not this program's markups and keeps
        // its normalized rectangle.
        for (const PdfObject& annotation : collection->foreignAnnotations(0)) {
            if (annotation.name("Subtype") == QByteArray("Stamp"))
                stamp = annotation.rect("Rect")->normalized();
        }
        QVERIFY(stamp);
        const qsizetype before = collection->foreignAnnotations(0).size();
        const PagePoint centre = PagePoint::fromQPointF(stamp->center());
        // No markup lies at the stamp's centre, so what the click below picks can only come from
        // the stamp itself.
        QVERIFY(p.canvas().hits(centre).isEmpty());
        OverlayInput::click(p.overlay(), p.at(centre));
        p.settle();
        // The click turns the stamp into a markup in one undoable step and selects it.
        QCOMPARE(p.stack()->count(), 1);
        QCOMPARE(p.stack()->undoText(), QStringLiteral("Make markup editable"));
        QCOMPARE(p.canvas().selectedIDs().size(), 1);
        QVERIFY(collection->markup(*p.canvas().selectedIDs().cbegin()));
        // The stamp leaves the list of foreign annotations, and undo puts it back.
        QCOMPARE(collection->foreignAnnotations(0).size(), before - 1);
        p.stack()->undo();
        QCOMPARE(collection->foreignAnnotations(0).size(), before);
    }

    // --- Drags ---------------------------------------------------------------------------------

    void movesAreOneNamedStepAndSmallJitterWritesNothing()
    {
        SelectPane p(2);
        const Markup a = CanvasPane::rectangle(0, 100, 100);
        const Markup b = CanvasPane::rectangle(0, 200, 100);
        const Markup c = CanvasPane::rectangle(0, 100, 200);
        p.add({a, b, c});

        // 3 view points at zoom 2 are 1.5 page points: no move.
        OverlayInput::drag(p.overlay(), p.at({100, 110}), p.at({100, 110}) + QPointF(3, 0));
        p.settle();
        QCOMPARE(p.stack()->count(), 0);
        QCOMPARE(p.stored(a), a);

        // Waits so that this press, at the same place as the last, is not read as a double click.
        SelectPane::pause();
        // A 10-point drag from a's left edge moves a alone, named for one markup.
        OverlayInput::drag(p.overlay(), p.at({100, 110}), p.at({110, 110}));
        p.settle();
        QCOMPARE(p.stack()->count(), 1);
        QCOMPARE(p.stack()->undoText(), QStringLiteral("Move markup"));

        p.canvas().select(ids({a, b, c}));
        // With all three selected, a drag from b's edge moves them together as one step with the
        // plural name; c goes from (100, 200) to (110, 190).
        OverlayInput::drag(p.overlay(), p.at({200, 110}), p.at({210, 100}));
        p.settle();
        QCOMPARE(p.stack()->count(), 2);
        QCOMPARE(p.stack()->undoText(), QStringLiteral("Move markups"));
        QVERIFY(near(p.stored(c).points[0], PagePoint{110, 190}, 0.01));
    }

    void aTurnWithTheLockLandsOnTheStep_data()
    {
        QTest::addColumn<double>("turn");
        QTest::addColumn<double>("expected");
        QTest::newRow("7 lands on 15") << 7.0 << 15.0;
        QTest::newRow("20 lands on 30") << 20.0 << 30.0;
        QTest::newRow("33 lands on 45") << 33.0 << 45.0;
    }

    void aTurnWithTheLockLandsOnTheStep()
    {
        QFETCH(double, turn);
        QFETCH(double, expected);
        // The lock and its step are set before the pane is built, so the tool starts with them.
        AppSettings::instance().setValue(AppSettings::angleLockKey, true);
        AppSettings::instance().setValue(AppSettings::angleLockStepDegreesKey, 15.0);
        SelectPane p;
        Markup m = CanvasPane::rectangle(0, 250, 150, 100, 60);
        // The box starts turned by 10 degrees, so the snapped angle is the total rotation: 10 + 7
        // = 17 lands on 15, 10 + 20 = 30 stays, and 10 + 33 = 43 lands on 45.
        m.rotation = 10;
        p.add({m});
        p.canvas().select({m.id});
        const PagePoint grab = *p.canvas().rotationHandlePoint({p.stored(m)});
        const PageRect bounds = SavedTool::combinedBounds({p.stored(m)});
        // The pivot is the centre of the stored markup's combined bounds, the point the grab turns
        // about.
        const PagePoint pivot{bounds.x + bounds.width / 2, bounds.y + bounds.height / 2};
        const double r = std::hypot(grab.x - pivot.x, grab.y - pivot.y);
        const double start = std::atan2(grab.y - pivot.y, grab.x - pivot.x);
        const double to = start + turn * std::numbers::pi / 180;
        // The end point lies on the circle through the grab, turned by the row's angle in radians.
        const PagePoint end{pivot.x + r * std::cos(to), pivot.y + r * std::sin(to)};
        OverlayInput::press(p.overlay(), p.at(grab));
        OverlayInput::dragTo(p.overlay(), p.at(end));
        // While the button is still down, the live drag already holds the snapped angle.
        QVERIFY(p.canvas().rotationDrag());
        QVERIFY(near(p.canvas().rotationDrag()->degrees, expected, 1e-6));
        // The label shows the angle as a whole number with a degree sign.
        QCOMPARE(CanvasController::rotationLabel(p.canvas().rotationDrag()->degrees),
                 QString::number(int(expected)) + QChar(0x00B0));
        OverlayInput::release(p.overlay(), p.at(end));
        p.settle();
        // Releasing ends the live drag, and the stored rotation equals the snapped angle.
        QVERIFY(!p.canvas().rotationDrag());
        QCOMPARE(p.stack()->undoText(), QStringLiteral("Rotate markup"));
        QVERIFY2(near(p.stored(m).rotationDegrees(), expected, 1e-6),
                 qPrintable(QString::number(p.stored(m).rotationDegrees())));
    }

    // --- Handle edits, by kind -------------------------------------------------------------------

    // The handles each kind shows: corners for boxes (no edge middles), a handle per vertex
    // for lines and triangles, none for a group frame.
    void theHandlesOfEachKind_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QList<QPointF>>("places");
        // The box spans 100..400 by 100..250.
        const QList<QPointF> corners{{100, 100}, {400, 100}, {400, 250}, {100, 250}};
        QTest::newRow("rectangle: its corners") << int(MarkupKind::rectangle) << corners;
        QTest::newRow("ellipse: its box's corners") << int(MarkupKind::ellipse) << corners;
        // Three columns and two rows: the inner borders, each at its middle.
        QTest::newRow("table: corners and inner borders")
            << int(MarkupKind::table) << corners + QList<QPointF>{{200, 175}, {300, 175}, {250, 175}};
        QTest::newRow("triangle: its vertices")
            << int(MarkupKind::triangle) << QList<QPointF>{{100, 100}, {200, 100}, {200, 160}};
        QTest::newRow("line: its ends") << int(MarkupKind::line) << QList<QPointF>{{100, 100}, {200, 100}};
        QTest::newRow("group frame: none") << int(MarkupKind::groupFrame) << QList<QPointF>{};
    }

    void theHandlesOfEachKind()
    {
        QFETCH(int, kind);
        QFETCH(QList<QPointF>, places);
        SelectPane p;
        // Triangles and lines are built from three points and lines then drop the last; every
        // other kind is built from its two opposite corners.
        Markup m = MarkupKind(kind) == MarkupKind::triangle || MarkupKind(kind) == MarkupKind::line
                       ? makeMarkup(MarkupKind(kind), {{100, 100}, {200, 100}, {200, 160}})
                       : makeMarkup(MarkupKind(kind), {{100, 100}, {400, 250}});
        if (MarkupKind(kind) == MarkupKind::line)
            m.points.removeLast();
        if (MarkupKind(kind) == MarkupKind::triangle)
            m.triangle = TriangleSpec::defaultSpec();
        if (MarkupKind(kind) == MarkupKind::table)
            m.table = TableGrid::uniform(3, 2, std::nullopt);
        // Each place has one handle, and there are no others.
        const QList<CanvasController::Handle> handles = p.canvas().handles(m);
        QStringList shown;
        for (const CanvasController::Handle& h : handles)
            shown.append(describePoint(h.point));
        // On a wrong count, the failure message lists every handle that was shown.
        QVERIFY2(handles.size() == places.size(), qPrintable(shown.join(QLatin1Char(' '))));
        // Each expected place must match exactly one handle, so a duplicate handle fails as surely
        // as a missing one.
        for (const QPointF& place : places) {
            const auto there = [&place](const CanvasController::Handle& h) {
                return near(h.point, PagePoint::fromQPointF(place), 1e-6);
            };
            QVERIFY2(std::count_if(handles.begin(), handles.end(), there) == 1,
                     qPrintable(describePoint(PagePoint::fromQPointF(place)) + QStringLiteral(" in ") +
                                shown.join(QLatin1Char(' '))));
        }
    }

    void handleEditsByKind_data()
    {
        // Each row is an index into the cases built in the test, so names and cases must stay in
        // the same order.
        QTest::addColumn<int>("which");
        const char* names[] = {"rectangle corner with Shift: a square",
                               "symbol corner keeps its aspect",
                               "snip corner with Shift frees its aspect",
                               "text box corner: at least 40 wide",
                               "callout head takes its default elbow along",
                               "callout elbow moves alone",
                               "polygon node",
                               "line end",
                               "table column edge",
                               "table row edge",
                               "a box corner may make it flat",
                               "a table corner is held to no least size",
                               "triangle vertex"};
        for (int i = 0; i < int(std::size(names)); ++i)
            QTest::newRow(names[i]) << i;
    }

    void handleEditsByKind()
    {
        QFETCH(int, which);
        SelectPane p;
        struct Case
        {
            Markup markup;
            PagePoint handle; // where the dragged handle is
            PagePoint to;
            Qt::KeyboardModifiers modifiers;
            QString step;
            std::function<bool(const Markup& before, const Markup& after)> check;
        };
        // A 40 by 20 box, the 2:1 shape that the symbol case is expected to keep.
        const PageRect box{100, 100, 40, 20};
        Markup callout = textMarkup(0, PageRect{100, 200, 100, 40}, QStringLiteral("Note"), MarkupKind::callout);
        // Head and elbow follow the callout's existing points; the elbow is placed where
        // defaultCalloutElbow puts it for this head.
        callout.points << PagePoint{300, 100} << Markup::defaultCalloutElbow(callout.textBox(), {300, 100}, 12);
        Markup table = makeMarkup(MarkupKind::table, {{100, 100}, {400, 250}});
        table.table = TableGrid::uniform(3, 2, std::nullopt);
        const auto boxed = [](MarkupKind kind, const PageRect& r) {
            return makeMarkup(kind, {{r.x, r.y}, {r.x + r.width, r.y + r.height}});
        };
        const QList<Case> cases{
            {boxed(MarkupKind::rectangle, {100, 100, 50, 30}),
             {150, 130},
             {170, 135},
             Qt::ShiftModifier,
             "Resize markup",
             [](const Markup&, const Markup& a) {
                 // The pointer gives 70 by 35; with Shift the result is 70 by 70, so the larger
                 // side sets the square.
                 return near(a.geometryBounds(), PageRect{100, 100, 70, 70}, 0.01);
             }},
            {boxed(MarkupKind::symbol, box),
             {140, 120},
             {180, 125},
             Qt::NoModifier,
             "Resize markup",
             [](const Markup&, const Markup& a) {
                 // The pointer gives 80 by 25; keeping the box's 2:1 aspect makes that 80 by 40.
                 return near(a.geometryBounds(), PageRect{100, 100, 80, 40}, 0.01);
             }},
            {boxed(MarkupKind::snip, box),
             {140, 120},
             {180, 125},
             Qt::ShiftModifier,
             "Resize markup",
             [](const Markup&, const Markup& a) {
                 // The same drag as the symbol's, but with Shift the snip takes the pointer's 80
                 // by 25 as it is.
                 return near(a.geometryBounds(), PageRect{100, 100, 80, 25}, 0.01);
             }},
            {textMarkup(0, PageRect{100, 200, 100, 30}, QStringLiteral("Beam B4 over the door")),
             {200, 230},
             {110, 260},
             Qt::NoModifier,
             "Resize markup",
             [](const Markup& b, const Markup& a) {
                 const PageRect r = a.textBox();
                 // The pointer asks for a width of 10; the box stays at 40 wide and 100 left, and
                 // its height is the text's height computed by the renderer plus 6, whatever the
                 // pointer asked.
                 const double h = MarkupRenderer::textHeight(*b.text, 12, 34, b.style) + 6;
                 return near(r.width, 40, 0.01) && near(r.height, h, 0.01) && near(r.x, 100, 0.01);
             }},
            {callout,
             callout.points[2],
             {320, 80},
             Qt::NoModifier,
             "Move leader",
             [](const Markup&, const Markup& a) {
                 // Moving the head with its default elbow recomputes the elbow from the text box
                 // and the new head.
                 return near(a.points[2], PagePoint{320, 80}, 0.01) &&
                        near(a.points[3], Markup::defaultCalloutElbow(a.textBox(), {320, 80}, 12), 0.01);
             }},
            {callout,
             callout.points[3],
             {250, 180},
             Qt::NoModifier,
             "Move leader",
             [](const Markup& b, const Markup& a) {
                 // Dragging the elbow leaves the head where it was.
                 return near(a.points[3], PagePoint{250, 180}, 0.01) && a.points[2] == b.points[2];
             }},
            {makeMarkup(MarkupKind::polygon, {{100, 100}, {200, 100}, {200, 200}, {100, 200}}),
             {200, 100},
             {230, 90},
             Qt::NoModifier,
             "Move node",
             [](const Markup&, const Markup& a) {
                 // The node at (200, 100) is the second point, and only it moves.
                 return near(a.points[1], PagePoint{230, 90}, 0.01);
             }},
            {makeMarkup(MarkupKind::line, {{100, 100}, {200, 150}}),
             {200, 150},
             {250, 150},
             Qt::NoModifier,
             "Resize markup",
             [](const Markup&, const Markup& a) {
                 return near(a.points[1], PagePoint{250, 150}, 0.01);
             }},
            {table,
             {200, 175},
             {250, 175},
             Qt::NoModifier,
             "Resize column",
             [](const Markup& b, const Markup& a) { return a.tableGrid().columns != b.tableGrid().columns; }},
            {table,
             {250, 175},
             {250, 185},
             Qt::NoModifier,
             "Resize row",
             [](const Markup& b, const Markup& a) { return a.tableGrid().rows != b.tableGrid().rows; }},
            {boxed(MarkupKind::rectangle, {100, 100, 50, 30}),
             {150, 130},
             {100.3, 100.2},
             Qt::NoModifier,
             "Resize markup",
             [](const Markup&, const Markup& a) {
                 // The corner is dragged to 0.3 and 0.2 points from the opposite corner, and the
                 // box may end almost flat: no least size holds it open.
                 const PageRect r = a.geometryBounds();
                 return r.width < 1 && r.height < 1;
             }},
            {table,
             {400, 250},
             {110, 110},
             Qt::NoModifier,
             "Resize markup",
             [](const Markup&, const Markup& a) {
                 // The table's corner (400, 250) dragged to (110, 110) leaves a 10 by 10 table
                 // although it still has three columns and two rows.
                 const PageRect r = a.geometryBounds();
                 return near(r, PageRect{100, 100, 10, 10}, 0.01);
             }},
            {[] {
                 Markup m = makeMarkup(MarkupKind::triangle, {{100, 100}, {200, 100}, {200, 160}});
                 m.triangle = TriangleSpec::defaultSpec();
                 return m;
             }(),
             {200, 160},
             {230, 180},
             Qt::NoModifier,
             "Resize markup",
             [](const Markup& b, const Markup& a) {
                 // Only the dragged third vertex moves; the other two are exactly as before.
                 return near(a.points[2], PagePoint{230, 180}, 0.01) && a.points[0] == b.points[0] &&
                        a.points[1] == b.points[1];
             }},
        };
        const Case& c = cases[which];
        p.add({c.markup});
        // The stored copy is read back so the handle is looked up on what the collection holds.
        const Markup before = p.stored(c.markup);
        p.canvas().select({before.id});
        const QPointF from = p.handleAt(before, c.handle);
        OverlayInput::drag(p.overlay(), from, p.at(c.to), c.modifiers);
        p.settle();
        // Every case makes exactly one step, under the name given in its case.
        QCOMPARE(p.stack()->count(), 1);
        QCOMPARE(p.stack()->undoText(), c.step);
        const Markup after = p.stored(before);
        QStringList points;
        for (const PagePoint& point : after.points)
            points << describePoint(point);
        // On failure, the message lists the stored points after the drag.
        QVERIFY2(c.check(before, after), qPrintable(points.join(QStringLiteral(" "))));
    }

    // A turned markup is reshaped in its own space: the dragged corner follows the pointer
    // on the sheet and the opposite corner stays where it showed.
    void aTurnedBoxKeepsItsOppositeCorner()
    {
        SelectPane p;
        Markup box = CanvasPane::rectangle(0, 200, 150, 80, 40);
        // A 30-degree turn, so the box's corners show away from their own coordinates.
        box.rotation = 30;
        p.add({box});
        p.canvas().select({box.id});
        // Where the box's corners show on the sheet: turned with it about its centre.
        const auto shownCorner = [](const Markup& m, const PagePoint& corner) { return m.pagePoint(corner); };
        const auto hasHandleAt = [&](const PagePoint& place) {
            for (const CanvasController::Handle& h : p.canvas().handles(p.stored(box))) {
                if (near(h.point, place, 0.01))
                    return true;
            }
            return false;
        };
        // The two opposite corners of the 200..280 by 150..190 box, as shown on the sheet.
        const PagePoint opposite = shownCorner(box, {200, 150});
        const PagePoint corner = shownCorner(box, {280, 190});
        QVERIFY(hasHandleAt(opposite) && hasHandleAt(corner));
        const PagePoint to{corner.x + 20, corner.y + 10};
        OverlayInput::drag(p.overlay(), p.at(corner), p.at(to));
        p.settle();
        QCOMPARE(p.stack()->undoText(), QStringLiteral("Resize markup"));
        // A resize leaves the turn as it was.
        QVERIFY(near(p.stored(box).rotationDegrees(), 30, 1e-9));
        // After the drag, the opposite corner still shows where it did and the dragged corner
        // shows where the pointer was let go.
        QVERIFY2(hasHandleAt(opposite), qPrintable(describePoint(opposite)));
        QVERIFY2(hasHandleAt(to), qPrintable(describePoint(to)));
        // The box still has its four corner handles and no others.
        QCOMPARE(p.canvas().handles(p.stored(box)).size(), 4);
    }

    void returnCommitsTheAimWhereThePointerIs()
    {
        SelectPane p;
        const Markup line = makeMarkup(MarkupKind::line, {{100, 100}, {200, 100}});
        p.add({line});
        p.canvas().select({line.id});
        // Clicking the line's end handle opens an aim rather than dragging.
        OverlayInput::click(p.overlay(), p.at({200, 100}));
        QVERIFY(p.canvas().session<HandleAimSession>());
        // Before the pointer moved, Return only ends the aim.
        QTest::keyClick(p.pane.view.get(), Qt::Key_Return);
        QVERIFY(!p.canvas().session<HandleAimSession>());
        // Return before the pointer moved ends the aim and writes nothing.
        QCOMPARE(p.stack()->count(), 0);
        SelectPane::pause();
        OverlayInput::click(p.overlay(), p.at({200, 100}));
        // After a hover, Return commits the end at the pointer's place, (240, 130).
        OverlayInput::hover(p.overlay(), p.at({240, 130}));
        QTest::keyClick(p.pane.view.get(), Qt::Key_Return);
        p.settle();
        QCOMPARE(p.stack()->undoText(), QStringLiteral("Resize markup"));
        QVERIFY(near(p.stored(line).points[1], PagePoint{240, 130}, 0.01));
    }

    // An instance copy wholly in the drag keeps its placement frame in step.
    void aWholeInstanceCopyTakesItsFrameAlong()
    {
        SelectPane p;
        const QUuid group = QUuid::createUuid(), instance = QUuid::createUuid();
        // Two rectangles that together make one instance copy, each with its own member id and the
        // same frame anchored at (100, 100) with no turn.
        QList<Markup> copy{CanvasPane::rectangle(0, 100, 100), CanvasPane::rectangle(0, 200, 100)};
        for (Markup& m : copy) {
            m = grouped(m, group, QStringLiteral("Copy"));
            m.instanceID = instance;
            m.instanceMemberID = QUuid::createUuid();
            m.instanceFrame = InstanceFrame{{100, 100}, 0, std::nullopt};
        }
        p.add(copy);
        // The press on one member picks the whole group, so both move together by (20, 10), and
        // the frame's anchor follows to (120, 110).
        OverlayInput::drag(p.overlay(), p.at({100, 110}), p.at({120, 120}));
        p.settle();
        QCOMPARE(p.stack()->undoText(), QStringLiteral("Move markups"));
        for (const Markup& m : copy)
            QVERIFY(near(p.stored(m).instanceFrame->anchor, PagePoint{120, 110}, 0.01));

        // Turned a quarter about the copy's centre: the frame turns with it.
        const PageRect bounds = SavedTool::combinedBounds({p.stored(copy[0]), p.stored(copy[1])});
        const PagePoint pivot{bounds.x + bounds.width / 2, bounds.y + bounds.height / 2};
        const PagePoint grab = *p.canvas().rotationHandlePoint({p.stored(copy[0]), p.stored(copy[1])});
        SelectPane::pause();
        // As in the rotation test, the grab's vertical offset becomes a horizontal one, a quarter
        // turn about the pivot.
        OverlayInput::drag(p.overlay(), p.at(grab), p.at({pivot.x - (grab.y - pivot.y), pivot.y}));
        p.settle();
        QCOMPARE(p.stack()->undoText(), QStringLiteral("Rotate markups"));
        const InstanceFrame frame = *p.stored(copy[0]).instanceFrame;
        QVERIFY2(near(frame.degrees, 90, 0.5), qPrintable(QString::number(frame.degrees)));
        // Turning the anchor's offset (dx, dy) a quarter about the pivot gives (-dy, dx), the
        // place the frame's anchor must end up within half a point.
        const double dx = 120 - pivot.x, dy = 110 - pivot.y;
        QVERIFY2(near(frame.anchor, PagePoint{pivot.x - dy, pivot.y + dx}, 0.5), qPrintable(describePoint(frame.anchor)));
    }

    void bodyDragsOfCalloutsAndNotedClouds()
    {
        SelectPane p;
        Markup callout = textMarkup(0, PageRect{100, 250, 100, 40}, QStringLiteral("Note"), MarkupKind::callout);
        // The head is at (300, 350), well away from the text box.
        callout.points << PagePoint{300, 350} << Markup::defaultCalloutElbow(callout.textBox(), {300, 350}, 12);
        const Markup cloud = makeMarkup(MarkupKind::cloud, {{100, 50}, {250, 50}, {250, 150}, {100, 150}})
                                 .addingCloudNote({400, 100}, 12, QStringLiteral("See"));
        p.add({callout, cloud});

        // A callout by its body: the box and elbow move, the head stays.
        OverlayInput::drag(p.overlay(), p.at({150, 270}), p.at({170, 260}));
        p.settle();
        Markup moved = p.stored(callout);
        QCOMPARE(p.stack()->undoText(), QStringLiteral("Move markup"));
        QVERIFY(near(moved.textBox(), PageRect{120, 240, 100, 40}, 0.01));
        QCOMPARE(moved.points[2], callout.points[2]);

        // A cloud by its note: only the note moves.
        const PageRect note = cloud.textBox();
        // The centre of the note's text box, a press that lands on the note and not on the
        // outline.
        const PagePoint inNote{note.x + note.width / 2, note.y + note.height / 2};
        OverlayInput::drag(p.overlay(), p.at(inNote), p.at({inNote.x + 20, inNote.y}));
        p.settle();
        moved = p.stored(cloud);
        // Moving the note leaves the outline unchanged and shifts only the note's box by 20.
        QCOMPARE(moved.cloudOutline(), cloud.cloudOutline());
        QVERIFY(near(moved.textBox().x, note.x + 20, 0.01));
        // By its outline: the whole cloud.
        OverlayInput::drag(p.overlay(), p.at({100, 100}), p.at({110, 100}));
        p.settle();
        QVERIFY(near(p.stored(cloud).points[0], PagePoint{110, 50}, 0.01));
    }

    // --- Double clicks and node operations ---------------------------------------------------------

    void doubleClicksInsertAndDeleteNodes()
    {
        SelectPane p;
        const Markup polygon = makeMarkup(MarkupKind::polygon, {{100, 100}, {200, 100}, {200, 200}, {100, 200}});
        // A count measurement with two symbols, at (400, 100) and (450, 100).
        Markup count = makeMarkup(MarkupKind::measurement, {{400, 100}, {450, 100}});
        count.measurement = MeasurementInfo::make(MeasurementType::count, 0, MeasurementUnit::millimetres);
        p.add({polygon, count});
        // Two clicks in quick succession at one place make the double click; settle lets the
        // resulting edit reach the stack.
        const auto doubleClick = [&](const PagePoint& at) {
            OverlayInput::click(p.overlay(), p.at(at));
            OverlayInput::click(p.overlay(), p.at(at));
            p.settle();
        };
        p.canvas().select({polygon.id});
        // A double click in the middle of an edge inserts a node there; (150, 100) on the first
        // edge becomes point 1.
        doubleClick({150, 100});
        QCOMPARE(p.stack()->undoText(), QStringLiteral("Insert node"));
        QCOMPARE(p.stored(polygon).points.size(), 5);
        QVERIFY(near(p.stored(polygon).points[1], PagePoint{150, 100}, 0.01));
        // The closing edge inserts at the end.
        doubleClick({100, 150});
        QCOMPARE(p.stored(polygon).points.size(), 6);
        QVERIFY(near(p.stored(polygon).points[5], PagePoint{100, 150}, 0.01));
        // A double click edits nodes; it does not leave a handle aim open.
        QVERIFY(!p.canvas().session<HandleAimSession>());

        // A double click on a vertex deletes it: 6 points become 5, then two more deletions leave
        // 3.
        doubleClick({200, 200});
        QCOMPARE(p.stack()->undoText(), QStringLiteral("Delete node"));
        QCOMPARE(p.stored(polygon).points.size(), 5);
        doubleClick({200, 100});
        doubleClick({100, 100});
        QCOMPARE(p.stored(polygon).points.size(), 3);
        const int steps = p.stack()->count();
        // A polygon is not reduced below three points, and the refused deletion writes no step.
        doubleClick({100, 200}); // down to three: refused
        QCOMPARE(p.stored(polygon).points.size(), 3);
        QCOMPARE(p.stack()->count(), steps);

        p.canvas().select({count.id});
        // For a count, a double click on a symbol deletes that symbol, named as such.
        doubleClick({450, 100});
        QCOMPARE(p.stack()->undoText(), QStringLiteral("Delete symbol"));
        QCOMPARE(p.stored(count).points.size(), 1);
        // The last symbol of a count stays.
        doubleClick({400, 100});
        QCOMPARE(p.stored(count).points.size(), 1);

        // A triangle keeps its three vertices.
        const Markup triangle = makeMarkup(MarkupKind::triangle, {{100, 300}, {200, 300}, {200, 350}});
        p.add({triangle});
        // removeNode on a triangle leaves its three vertices and, since add cleared the stack,
        // writes no step.
        p.tool()->removeNode(1, p.stored(triangle));
        QCOMPARE(p.stored(triangle).points.size(), 3);
        QCOMPARE(p.stack()->count(), 0);
    }

    // --- The handle aim ------------------------------------------------------------------------------

    void theAimShowsItsMarksAndCommitsOrCancels()
    {
        SelectPane p;
        PageMetadata metadata;
        // Calibrating sheet 0 makes typed numbers in the Resize bar read as lengths on that sheet;
        // the step it writes is cleared by add below.
        metadata.calibrations = {PageCalibration{10}};
        p.collection().setMetadata(metadata, 0, QStringLiteral("Calibrate page"));
        const Markup box = CanvasPane::rectangle(0, 100, 100, 50, 30);
        p.add({box});
        p.canvas().select({box.id});
        OverlayInput::click(p.overlay(), p.handleAt(box, {150, 130}));
        QVERIFY(p.canvas().session<HandleAimSession>());
        // The aim's pointer position is not set until the pointer moves.
        QVERIFY(!p.tool()->aimCursor);
        // Counts pixels in the overlay image whose blue exceeds their red by more than 40 and that
        // are not transparent.
        const auto accentPixels = [&](const QRect& area) {
            const QImage image = p.overlay()->grab().toImage();
            int count = 0;
            for (int y = area.top(); y <= area.bottom(); ++y) {
                for (int x = area.left(); x <= area.right(); ++x) {
                    const QColor c = image.pixelColor(x, y);
                    // The accent is a blue; antialiased edges blend it with what lies beneath.
                    count += c.alpha() > 0 && c.blue() - c.red() > 40 ? 1 : 0;
                }
            }
            return count;
        };
        const QPoint anchor = p.at({150, 130}).toPoint();
        // A 13 by 13 square centred on the aimed corner must show the accent.
        QVERIFY(accentPixels(QRect(anchor - QPoint(6, 6), QSize(13, 13))) > 0);

        // After a move: the dashed line toward the pointer.
        OverlayInput::hover(p.overlay(), p.at({190, 130}));
        // After the hover, the aim holds a pointer position, and a strip 17 by 5 around the
        // midpoint (170, 130) shows the dashed line.
        QVERIFY(p.tool()->aimCursor);
        const QPoint middle = p.at({170, 130}).toPoint();
        QVERIFY(accentPixels(QRect(middle - QPoint(8, 2), QSize(17, 5))) > 0);

        // Digits typed meanwhile are the Resize bar's draft on this calibrated sheet.
        QTest::keyClicks(p.pane.view.get(), QStringLiteral("12"));
        ChromePanel* bar = p.pane.overlay->panel(MarkupOverlayView::Bar::moveCopy);
        QVERIFY(bar && bar->isVisible());
        auto* typed = qobject_cast<MoveCopyBar*>(bar->content());
        QCOMPARE(typed->identity(), QStringLiteral("resize"));
        QCOMPARE(typed->field()->text(), QStringLiteral("12"));
        QVERIFY(p.canvas().session<HandleAimSession>());

        // Escape writes nothing.
        QTest::keyClick(p.pane.view.get(), Qt::Key_Escape);
        QVERIFY(!p.canvas().session<HandleAimSession>());
        QCOMPARE(p.stack()->count(), 0);
        QVERIFY(p.canvas().suppressedMarkupIDs().isEmpty());

        // The next press commits under the handle's name; one where it began writes nothing.
        SelectPane::pause();
        OverlayInput::click(p.overlay(), p.handleAt(box, {150, 130}));
        SelectPane::pause();
        QVERIFY(p.canvas().session<HandleAimSession>());
        // A second press at the handle where the aim began ends it and writes nothing.
        OverlayInput::click(p.overlay(), p.handleAt(box, {150, 130}));
        p.settle();
        QVERIFY(!p.canvas().session<HandleAimSession>());
        QCOMPARE(p.stack()->count(), 0);
        SelectPane::pause();
        OverlayInput::click(p.overlay(), p.handleAt(box, {150, 130}));
        OverlayInput::hover(p.overlay(), p.at({190, 140}));
        // A press at (190, 140) moves the corner there: bounds 100..190 by 100..140, 90 by 40.
        OverlayInput::click(p.overlay(), p.at({190, 140}));
        p.settle();
        QCOMPARE(p.stack()->undoText(), QStringLiteral("Resize markup"));
        QVERIFY(near(p.stored(box).geometryBounds(), PageRect{100, 100, 90, 40}, 0.01));

        // A typed distance moves the handle outward when the pointer gives no direction.
        SelectPane::pause();
        // (190, 100) is a corner of the resized box.
        OverlayInput::click(p.overlay(), p.handleAt(box, {190, 100}));
        QVERIFY(p.canvas().session<HandleAimSession>());
        // With no pointer move giving a direction, the typed distance pushes the corner outward:
        // right past 190 and below 100.
        p.tool()->commitHandleAim(10);
        p.settle();
        const PageRect r = p.stored(box).geometryBounds();
        QVERIFY2(r.x + r.width > 190 && r.y < 100, qPrintable(describePoint({r.x + r.width, r.y})));
    }

    // --- Leaders, notes and cursors -------------------------------------------------------------------

    void placingALeaderOrANoteShowsACrossAndTakesTheNextPress()
    {
        SelectPane p;
        Markup callout = textMarkup(0, PageRect{100, 250, 100, 40}, QStringLiteral("Note"), MarkupKind::callout);
        callout.points << PagePoint{300, 350} << Markup::defaultCalloutElbow(callout.textBox(), {300, 350}, 12);
        const Markup cloud = makeMarkup(MarkupKind::cloud, {{100, 50}, {250, 50}, {250, 150}, {100, 150}});
        p.add({callout, cloud});
        // Arming leader placement shows a cross and holds the next press for the callout.
        p.tool()->armLeaderPlacement(callout.id);
        QCOMPARE(p.overlay()->cursor().shape(), Qt::CrossCursor);
        OverlayInput::hover(p.overlay(), p.at({400, 200}));
        // The hover shows a leader in progress before anything is written.
        QVERIFY(p.tool()->hasWorkInProgress());
        OverlayInput::click(p.overlay(), p.at({400, 200}));
        p.settle();
        QCOMPARE(p.stack()->undoText(), QStringLiteral("Add leader"));
        // The click adds one leader in one step; the callout then has six points and the cursor is
        // back to the arrow.
        QCOMPARE(p.stored(callout).points.size(), 6);
        QCOMPARE(p.overlay()->cursor().shape(), Qt::ArrowCursor);

        p.canvas().select({cloud.id});
        // With the cloud selected, adding a note shows a cross and the next press starts a text
        // session on a draft of the cloud with a note.
        p.canvas().beginAddCloudNote();
        QCOMPARE(p.overlay()->cursor().shape(), Qt::CrossCursor);
        OverlayInput::click(p.overlay(), p.at({400, 100}));
        QVERIFY(p.canvas().textSession());
        const Markup draft = p.canvas().textSession()->draft();
        QVERIFY(draft.cloudHasNote());
        // The draft note takes the cloud tool's default font size.
        QCOMPARE(draft.fontSize, ToolDefaults::fontSize(ToolKind::cloud));
        // The text session is ended without committing, so nothing from the draft reaches the
        // cloud.
        p.canvas().endTextSession();

        // A cloud that has its note already: the armed press does nothing.
        const Markup noted = makeMarkup(MarkupKind::cloud, {{100, 250}, {200, 250}, {200, 330}, {100, 330}})
                                 .addingCloudNote({300, 300}, 12, QStringLiteral("Seen"));
        p.add({noted});
        // Armed on a cloud that already has its note, the press starts no text session and changes
        // nothing.
        p.tool()->armNotePlacement(noted.id);
        SelectPane::pause();
        OverlayInput::click(p.overlay(), p.at({450, 300}));
        p.settle();
        QVERIFY(!p.canvas().textSession());
        QCOMPARE(p.stack()->count(), 0);
        QCOMPARE(p.stored(noted), noted);
    }

    void thePointerShowsAHandOverLinksOnly()
    {
        const PdfDocument document = PdfDocument::openBytes(makeTestPdf(QList<TestPage>(1, TestPage{QSizeF(600, 400)})),
                                                            QStringLiteral("links.pdf"));
        PdfPage page = document.page(0);
        // Two links at 100..160 and 300..360, both along y 300..320.
        for (const QRectF& rect : {QRectF(100, 300, 60, 20), QRectF(300, 300, 60, 20)}) {
            PdfObject link = page.createAnnotation("Link", rect);
            PdfObject action = document.newDictionary();
            action.putName("S", "URI");
            action.putTextString("URI", QStringLiteral("https://example.com"));
            link.put("A", action);
        }
        SelectPane p(1, std::make_shared<MarkupCollection>(document));
        // A filled markup over the second link takes presses there, so the link under it gets no
        // hand.
        Markup over = CanvasPane::rectangle(0, 290, 290, 80, 40); // lies over the second link
        over.style.fill = MarkupColor{1, 1, 0.8, 1};
        p.add({over});
        // Makes the select tool active so that the hovers below reach it.
        p.canvas().setActiveToolKind(ToolKind::select);
        OverlayInput::hover(p.overlay(), p.at({130, 310}));
        // Over the first, uncovered link the pointer shows a hand; over the empty sheet it is the
        // arrow, and the tool reports no link.
        QCOMPARE(p.overlay()->cursor().shape(), Qt::PointingHandCursor);
        OverlayInput::hover(p.overlay(), p.at({130, 200}));
        QCOMPARE(p.overlay()->cursor().shape(), Qt::ArrowCursor);
        QVERIFY(!p.tool()->isOverLink());
        OverlayInput::hover(p.overlay(), p.at({330, 310}));
        // Over the second link, covered by the filled rectangle, the arrow shows instead of the
        // hand.
        QCOMPARE(p.overlay()->cursor().shape(), Qt::ArrowCursor);
    }
};

// Builds the application and runs each private slot of TestSelectTool as a test; the moc include
// provides the meta-objects for the Q_OBJECT classes declared in this file.
QTEST_MAIN(TestSelectTool)
#include "TestSelectTool.moc"
