/*
 * Exercises quarter turns, flips and restacking of the selection through the canvas controller on
 * an EditingPane over two 600 × 400 sheets. Each test adds markups, selects them, calls one canvas
 * command, and then checks the stored markups against hand-computed points or against the markup
 * model's own rotated90 and fitting calls. It also reads the undo history through steps() and
 * lastStep() to check how many steps were recorded and what they are called. One TestSettingsStore
 * is created in initTestCase and kept for the whole run.
 */
#include "EditingPane.h"
#include "TestSettingsStore.h"

#include "Persistence/UndoManager.h"
#include "ToolLibrary/SavedTool.h"

#include <QTest>
#include <QUndoStack>

#include <memory>

namespace {

using Stacking = MarkupCollection::StackingChange;

// A pane over two sheets, the first shown turned by rotate degrees.
struct TransformPane : EditingPane
{
    // Only the first sheet is shown turned; the second is always upright, and
    // onlyTheCurrentSheetTakesPart places a markup on it.
    explicit TransformPane(int rotate = 0)
        : EditingPane({TestPage{QSizeF(600, 400), rotate}, TestPage{QSizeF(600, 400), 0}})
    {
    }
};

// Takes the midpoint of the markup's combined bounds, the pivot a single-markup quarter turn is
// expected to use, so the text and table cases can build their expected result from the model.
PagePoint centre(const Markup& markup)
{
    const PageRect bounds = SavedTool::combinedBounds({markup});
    return PagePoint{bounds.x + bounds.width / 2, bounds.y + bounds.height / 2};
}

} // namespace

class TestCanvasTransforms : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestSettingsStore> m_store;

private slots:
    void initTestCase() { m_store = std::make_unique<TestSettingsStore>(); }

    void quarterTurnsAboutTheCombinedCentre()
    {
        TransformPane p;
        // Two markups whose bounds together are 100 × 40 points, centred on (150, 120).
        const Markup a = p.add(makeMarkup(MarkupKind::line, {{100, 100}, {160, 140}}));
        const Markup b = p.add(makeMarkup(MarkupKind::line, {{170, 100}, {200, 140}}));
        p.select({a, b});
        p.canvas().rotateSelectionQuarterTurn(true);
        QCOMPARE(p.steps(), 1);
        QCOMPARE(p.lastStep(), QStringLiteral("Rotate markups"));
        // Clockwise in page space: (x, y) goes to (150 + (y - 120), 120 - (x - 150)).
        QCOMPARE(p.stored(a).points, (QList<PagePoint>{{130, 170}, {170, 110}}));
        // Traced through the formula: b's (170, 100) goes to (150 - 20, 120 - 20) = (130, 100),
        // and (200, 140) goes to (150 + 20, 120 - 50) = (170, 70).
        QCOMPARE(p.stored(b).points, (QList<PagePoint>{{130, 100}, {170, 70}}));
        // Three more clockwise turns make a full turn. The turned bounds are 40 × 100, still
        // centred on (150, 120), so both markups must come back exactly equal.
        for (int i = 0; i < 3; ++i)
            p.canvas().rotateSelectionQuarterTurn(true);
        QCOMPARE(p.stored(a), a);
        QCOMPARE(p.stored(b), b);
        p.canvas().rotateSelectionQuarterTurn(false);
        QCOMPARE(p.lastStep(), QStringLiteral("Rotate markups"));
        // Counter-clockwise from the start, (x, y) goes to (150 - (y - 120), 120 + (x - 150)): a's
        // (100, 100) becomes (170, 70) and (160, 140) becomes (130, 130).
        QCOMPARE(p.stored(a).points, (QList<PagePoint>{{170, 70}, {130, 130}}));
    }

    void turnedTextAndTablesRefit()
    {
        TransformPane p;
        const Markup text = p.add(textMarkup(0, PageRect{100, 100, 200, 30},
                                             QStringLiteral("A note long enough to wrap when its box is turned")));
        p.select({text});
        p.canvas().rotateSelectionQuarterTurn(true);
        const Markup turned = p.stored(text);
        // With one markup selected the step name is singular, unlike the two-markup "Rotate
        // markups".
        QCOMPARE(p.lastStep(), QStringLiteral("Rotate markup"));
        QCOMPARE(turned, text.rotated90(true, centre(text)).fittingBoxHeightToText(0));
        // The 200-point-wide box becomes narrow once turned, so the text rewraps and the refitted
        // height exceeds 200.
        QVERIFY(turned.textBox().height > 200);

        Markup table = CanvasPane::rectangle(0, 100, 250, 240, 30);
        table.kind = MarkupKind::table;
        table.table = TableGrid::uniform(3, 1, std::nullopt);
        table = table.settingTableCellText(QStringLiteral("A heading of several words"), TableCellRef{0, 0});
        p.add(table);
        p.select({table});
        p.canvas().rotateSelectionQuarterTurn(false);
        const Markup turnedTable = p.stored(table);
        // Tables are refit by their rows rather than by the box height as text is.
        QCOMPARE(turnedTable, table.rotated90(false, centre(table)).fittingTableRowsToText(0, false));
    }

    void flipsFollowTheSheetAsShown()
    {
        TransformPane upright;
        const Markup line = upright.add(makeMarkup(MarkupKind::line, {{100, 100}, {160, 140}}));
        upright.select({line});
        upright.canvas().flipSelection(true);
        QCOMPARE(upright.lastStep(), QStringLiteral("Flip markup"));
        // On an upright sheet the horizontal flip mirrors x about the line's centre x = 130.
        QCOMPARE(upright.stored(line).points, (QList<PagePoint>{{160, 100}, {100, 140}}));

        // Shown turned 90°, left and right on screen are the page's y.
        TransformPane turned(90);
        turned.add(line);
        turned.select({line});
        turned.canvas().flipSelection(true);
        // A left-right flip on screen mirrors page y about y = 120: (100, 100) becomes (100, 140).
        // The following up-down flip then mirrors page x about x = 130.
        QCOMPARE(turned.stored(line).points, (QList<PagePoint>{{100, 140}, {160, 100}}));
        turned.canvas().flipSelection(false);
        QCOMPARE(turned.stored(line).points, (QList<PagePoint>{{160, 140}, {100, 100}}));
    }

    void wholeInstanceCopiesTurnTheirFrames()
    {
        TransformPane p;
        Markup member = CanvasPane::rectangle(0, 100, 100, 40, 20);
        member.instanceID = QUuid::createUuid();
        member.instanceMemberID = QUuid::createUuid();
        member.groupID = QUuid::createUuid();
        member.instanceFrame = InstanceFrame{{100, 100}, 0, std::nullopt};
        p.add(member);
        p.select({member});
        const PageRect bounds = SavedTool::combinedBounds({member});
        // The pivot is (120, 110), so the frame anchor (100, 100) turns clockwise to (120 - 10,
        // 110 + 20) = (110, 130).
        const PagePoint pivot{bounds.x + bounds.width / 2, bounds.y + bounds.height / 2};
        p.canvas().rotateSelectionQuarterTurn(true);
        const InstanceFrame frame = *p.stored(member).instanceFrame;
        QCOMPARE(frame.degrees, -90.0);
        QCOMPARE(frame.anchor, (PagePoint{pivot.x + (100 - pivot.y), pivot.y - (100 - pivot.x)}));
        p.canvas().flipSelection(true);
        // Flipping an instance member records the flip on its frame as well as moving its
        // geometry.
        QCOMPARE(p.stored(member).instanceFrame->flipped, std::optional<bool>(true));
    }

    void restacking()
    {
        TransformPane p;
        const Markup a = p.add(CanvasPane::rectangle(0, 100, 100));
        const Markup b = p.add(CanvasPane::rectangle(0, 110, 110));
        const Markup c = p.add(CanvasPane::rectangle(0, 120, 120));
        const Markup top = p.add(CanvasPane::rectangle(0, 130, 130));
        p.select({a, b, c});
        QVERIFY(p.canvas().canRestackSelection(Stacking::toFront));
        p.canvas().restackSelection(Stacking::toFront);
        QCOMPARE(p.steps(), 1);
        QCOMPARE(p.lastStep(), QStringLiteral("Bring to front (3 markups)"));
        // a, b and c keep their relative order and all rise above top, so c, the topmost of the
        // three, ends up last in draw order.
        QCOMPARE(p.pane.collection->markupsInDrawOrder(0).last().id, c.id);
        // Nothing would change now: the command is off and, called, writes nothing.
        QVERIFY(!p.canvas().canRestackSelection(Stacking::toFront));
        p.canvas().restackSelection(Stacking::toFront);
        QCOMPARE(p.steps(), 1);
        // The one that was on top is now at the bottom: sending it back changes nothing.
        p.select({top});
        QVERIFY(!p.canvas().canRestackSelection(Stacking::toBack));
        p.select({c});
        p.canvas().restackSelection(Stacking::toBack);
        QCOMPARE(p.lastStep(), QStringLiteral("Send to back"));
        // The name shows a count in brackets only when more than one markup moves.
        QCOMPARE(CanvasController::restackActionName(Stacking::forward, 2),
                 QStringLiteral("Bring forward (2 markups)"));
        QCOMPARE(CanvasController::restackActionName(Stacking::backward, 1), QStringLiteral("Send backward"));
    }

    void aPinnedMarkupBlocksEveryTransform()
    {
        TransformPane p;
        const Markup a = p.add(CanvasPane::rectangle(0, 100, 100));
        Markup pinned = CanvasPane::rectangle(0, 200, 100);
        pinned.pinned = true;
        p.add(pinned);
        p.select({a, pinned});
        // One pinned markup in the selection disables restacking, and rotate, flip and restack all
        // record no step.
        QVERIFY(!p.canvas().canRestackSelection(Stacking::toBack));
        p.canvas().rotateSelectionQuarterTurn(true);
        p.canvas().flipSelection(true);
        p.canvas().restackSelection(Stacking::toBack);
        QCOMPARE(p.steps(), 0);
        QCOMPARE(p.stored(a), a);
    }

    void onlyTheCurrentSheetTakesPart()
    {
        TransformPane p;
        const Markup here = p.add(makeMarkup(MarkupKind::line, {{100, 100}, {160, 140}}));
        const Markup there = p.add(makeMarkup(MarkupKind::line, {{100, 100}, {160, 140}}, 1));
        p.select({here, there});
        p.canvas().flipSelection(false);
        // The selection is trimmed to the shown sheet's markup, so the markup on sheet 1 is left
        // untouched and the step name is singular.
        QCOMPARE(p.canvas().selectedIDs(), QSet<QUuid>{here.id});
        QCOMPARE(p.stored(there), there);
        QCOMPARE(p.lastStep(), QStringLiteral("Flip markup"));
    }
};

QTEST_MAIN(TestCanvasTransforms)
#include "TestCanvasTransforms.moc"
