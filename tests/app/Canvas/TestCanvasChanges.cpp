/*
 * Checks, on panes built over drawings, how a canvas controller follows changes to the markup
 * collection it shows. Building a pane wires its controller to the collection. Changes made within
 * one event-loop turn produce a single instance synchronisation, which
 * `QCoreApplication::processEvents` lets run. Each pane hears of changes in the order the panes
 * were wired, and stops hearing when it stands down or is destroyed. The remaining tests cover
 * redraw rectangles, selection pruning on page changes, group frames, legends that re-fit without
 * undo steps, and edits that spread from one instance copy to its siblings. `m_store` is created
 * once and shared by every test.
 */
#include "CanvasPane.h"
#include "TestSettingsStore.h"

#include "Canvas/CanvasSheetClient.h"

#include "MarkupModel/Watermark.h"
#include "Persistence/UndoManager.h"

#include <QSignalSpy>
#include <QTest>
#include <QUndoStack>

#include <memory>

namespace {

// One member of an instance copy: a rectangle at (x, y) in a copy anchored at anchor.
Markup member(const QUuid& family, const QUuid& copy, const QUuid& memberID, const PagePoint& anchor, double x,
              double y)
{
    // Every member is the same 20 × 10 rectangle, so two copies differ only in their anchor and
    // position, and any difference after a sync comes from propagation.
    Markup markup = CanvasPane::rectangle(0, x, y, 20, 10);
    // The family is shared by all copies, the group is one copy, and the member ID pairs a markup
    // with its counterpart in each sibling copy.
    markup.instanceID = family;
    markup.groupID = copy;
    markup.instanceMemberID = memberID;
    // Siblings are placed relative to this anchor. A copy at anchor (0, 0) moved by 5 in x shows
    // up on the copy anchored at (300, 0) as a move from 300 to 305.
    markup.instanceFrame = InstanceFrame{anchor, 0, std::nullopt};
    return markup;
}

} // namespace

// Each slot builds its own panes and collections, so only the settings store outlives a single
// test.
class TestCanvasChanges : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestSettingsStore> m_store;

private slots:
    // Runs once before any test, and the store is held by the test object for the whole run.
    void initTestCase() { m_store = std::make_unique<TestSettingsStore>(); }

    void attachingHidesTheAnnotationsTheCanvasDraws()
    {
        auto collection = CanvasPane::drawing();
        // The collection alone does not hide annotations; building the pane is what turns this on.
        QVERIFY(!collection->hidesAnnotations());
        CanvasPane pane(collection);
        QVERIFY(collection->hidesAnnotations());
        QVERIFY(pane.canvas->hasWiredCollection());
        // The view's client must be the one tied to this canvas, which shows the pane is fully
        // attached.
        QCOMPARE(pane.view->client(), CanvasSheetClient::of(pane.canvas.get()));
    }

    void tenChangesInOneTurnMakeOneInstanceSynchronisation()
    {
        CanvasPane pane(CanvasPane::drawing());
        // The count already includes the run made while wiring, so later checks are relative to
        // it.
        const int afterWiring = pane.canvas->instanceSyncCount();
        QCOMPARE(afterWiring, 1); // the first run, when the pane was wired
        for (int i = 0; i < 10; ++i)
            pane.collection->add(CanvasPane::rectangle(0, 10 * i, 10), QStringLiteral("Add"));
        // Ten adds in one turn run nothing at once: the synchronisation is deferred to the event
        // loop.
        QCOMPARE(pane.canvas->instanceSyncCount(), afterWiring);
        QCoreApplication::processEvents();
        // A single turn of the loop runs one synchronisation for all ten changes.
        QCOMPARE(pane.canvas->instanceSyncCount(), afterWiring + 1);
        QCoreApplication::processEvents();
        // A second turn finds nothing queued, so the batch leaves no repeat run behind.
        QCOMPARE(pane.canvas->instanceSyncCount(), afterWiring + 1);
    }

    void attachingAgainAddsNoSecondLink()
    {
        CanvasPane pane(CanvasPane::drawing());
        MarkupOverlayView* second = new MarkupOverlayView(pane.view.get());
        // Attaching the same view again, with a second overlay, must not wire a second time. There
        // is still one sync run, one `willChange` per change, and the overlay is replaced by the
        // new one.
        pane.canvas->attach(pane.view.get(), second);
        QCOMPARE(pane.canvas->instanceSyncCount(), 1);
        QSignalSpy spy(pane.canvas.get(), &CanvasController::willChange);
        pane.collection->add(CanvasPane::rectangle(0, 10, 10), QStringLiteral("Add"));
        QCOMPARE(spy.count(), 1);
        QCOMPARE(pane.canvas->overlay(), second);
    }

    void changedRegionsOnScreenAreRedrawnGrownBySixPoints()
    {
        CanvasPane pane(CanvasPane::drawing());
        // At scale 2, the 40 × 20 page rectangle becomes 80 × 40 on screen.
        pane.view->setScaleFactor(2);
        const PageRect bounds{100, 50, 40, 20};
        // The same bounds are given for sheet 0 and sheet 2; only sheets on screen produce
        // rectangles.
        const QList<QRectF> rects = pane.canvas->sheetRectsToRedisplay({{0, bounds}, {2, bounds}});
        QCOMPARE(rects.size(), 1); // page 2 is not on screen
        const QRectF view = pane.view->pageToView(0).mapRect(bounds.qRectF());
        QCOMPARE(rects.first(), view.adjusted(-6, -6, 6, 6));
        // Worked: 40 points × 2 = 80, plus 6 on each side = 92.
        QCOMPARE(rects.first().width(), 40 * 2 + 12.0);
    }

    void panesHearOfChangesInTheOrderTheyWereWired()
    {
        auto collection = CanvasPane::drawing();
        CanvasPane first(collection);
        CanvasPane second(collection);
        QStringList heard;
        // The lambdas capture `heard` by reference; the list outlives the add that fires them.
        connect(first.canvas.get(), &CanvasController::willChange, this, [&] { heard << "first"; });
        connect(second.canvas.get(), &CanvasController::willChange, this, [&] { heard << "second"; });
        collection->add(CanvasPane::rectangle(0, 10, 10), QStringLiteral("Add"));
        QCOMPARE(heard, (QStringList{"first", "second"}));
    }

    // A pane showing another drawing's collection stops following it when it goes, and
    // when it stands down; the drawing's own pane goes on.
    void aPaneUnsubscribesWhenItCloses()
    {
        auto collection = CanvasPane::drawing();
        CanvasPane own(collection);
        auto other = std::make_unique<CanvasPane>(collection);
        QSignalSpy ownSpy(own.canvas.get(), &CanvasController::willChange);
        QSignalSpy otherSpy(other->canvas.get(), &CanvasController::willChange);

        // Standing down comes before destruction. The spy is cleared so that any signal raised by
        // standing down itself is not counted.
        other->canvas->standDownForPaneClose();
        otherSpy.clear();
        collection->add(CanvasPane::rectangle(0, 10, 10), QStringLiteral("Add"));
        QCOMPARE(ownSpy.count(), 1);
        QCOMPARE(otherSpy.count(), 0);

        // Destroying a pane that has already stood down must leave the other pane's subscription
        // working.
        other.reset();
        collection->add(CanvasPane::rectangle(0, 20, 20), QStringLiteral("Add"));
        QCOMPARE(ownSpy.count(), 2);

        // With every pane gone, a change reaches no one, and a new pane is heard again.
        own.canvas.reset();
        // This change has no listener at all and must still go through.
        collection->add(CanvasPane::rectangle(0, 30, 30), QStringLiteral("Add"));
        CanvasPane again(collection);
        QSignalSpy againSpy(again.canvas.get(), &CanvasController::willChange);
        collection->add(CanvasPane::rectangle(0, 40, 40), QStringLiteral("Add"));
        QCOMPARE(againSpy.count(), 1);
    }

    void pageChangesShrinkTheSelection()
    {
        CanvasPane pane(CanvasPane::drawing());
        const Markup kept = CanvasPane::rectangle(0, 10, 10);
        const Markup gone = CanvasPane::rectangle(0, 100, 10);
        pane.collection->add(kept, QStringLiteral("Add"));
        pane.collection->add(gone, QStringLiteral("Add"));
        pane.canvas->select({kept.id, gone.id});
        pane.collection->remove(gone.id, QStringLiteral("Delete"));
        // The generation is read after the removal, so the +1 checked below comes from the
        // watermark alone.
        const int generation = pane.canvas->pagesGeneration();
        WatermarkSpec spec;
        spec.text = QStringLiteral("DRAFT");
        pane.collection->setWatermark(spec, {0}, QStringLiteral("Watermark"));
        QCOMPARE(pane.canvas->pagesGeneration(), generation + 1);
        // The deleted markup is checked as gone from the selection after this page change.
        QCOMPARE(pane.canvas->selectedIDs(), QSet<QUuid>{kept.id});
    }

    void framedGroupsKeepOneFrame()
    {
        UndoManager undo;
        CanvasPane pane(CanvasPane::drawing(3, &undo));
        const QUuid group = QUuid::createUuid();
        Markup a = CanvasPane::rectangle(0, 100, 100, 50, 50);
        a.groupID = group;
        a.groupFramed = true;
        a.groupName = QStringLiteral("Bay 1");
        pane.collection->add(a, QStringLiteral("Add"));
        // Re-reads the sheet on each call, because the frame is a markup the collection rebuilds
        // as content changes.
        auto frames = [&] {
            QList<Markup> found;
            for (const Markup& m : pane.collection->markups(0)) {
                if (m.kind == MarkupKind::groupFrame)
                    found.append(m);
            }
            return found;
        };
        QCOMPARE(frames().size(), 1);
        const Markup frame = frames().first();
        // The content spans 100–150 on both axes, and the frame is that span grown by 10: 90–160.
        QCOMPARE(frame.points, (QList<PagePoint>{{90, 90}, {160, 160}}));
        QCOMPARE(frame.groupID, group);
        QCOMPARE(frame.groupName, QStringLiteral("Bay 1"));
        // First in draw order puts the frame behind its content.
        QCOMPARE(pane.collection->markupsInDrawOrder(0).first().id, frame.id); // at the back

        // Moving the content re-fits the frame.
        Markup moved = a;
        moved.points = {{200, 100}, {250, 150}};
        pane.collection->update(moved, a, QStringLiteral("Move markup"));
        // Content moved to x 200–250 gives a frame at 190–260, while y stays at 90–160.
        QCOMPARE(frames().first().points, (QList<PagePoint>{{190, 90}, {260, 160}}));

        // Removing the content removes the frame.
        pane.collection->remove(a.id, QStringLiteral("Delete markup"));
        QVERIFY(frames().isEmpty());
    }

    void legendsFollowTheirSheetsMeasurementsWithoutUndoSteps()
    {
        UndoManager undo;
        CanvasPane pane(CanvasPane::drawing(3, &undo));
        Markup legend = CanvasPane::rectangle(0, 400, 300, 150, 40);
        legend.kind = MarkupKind::measurement;
        legend.measurement = MeasurementInfo::make(MeasurementType::legend, 1, MeasurementUnit::millimetres);
        pane.collection->add(legend, QStringLiteral("Place legend"));
        QCOMPARE(pane.collection->markup(legend.id)->text,
                 QStringLiteral("Measurements\nNo measurements on this sheet"));
        // Closing the group seals the legend's placement, so the count of 1 shows that setting the
        // legend's text added no step of its own.
        undo.closeGroup();
        QCOMPARE(undo.stack()->count(), 1);

        Markup length = CanvasPane::rectangle(0, 10, 10, 100, 0);
        length.kind = MarkupKind::measurement;
        length.measurement = MeasurementInfo::make(MeasurementType::length, 1, MeasurementUnit::millimetres);
        pane.collection->add(length, QStringLiteral("Add measurement"));
        const QString text = *pane.collection->markup(legend.id)->text;
        QVERIFY(text.startsWith(QStringLiteral("Measurements\n")));
        undo.closeGroup();
        // Two steps, the newest being the measurement: the legend's re-fit is folded into no
        // separate step.
        QCOMPARE(undo.stack()->count(), 2);
        QCOMPARE(undo.undoActionName(), QStringLiteral("Add measurement"));
    }

    // A legend grows to its text, wider as well as taller, from its top-left corner: its
    // lines are not wrapped at the width it had.
    void aLegendGrowsToItsText()
    {
        CanvasPane pane(CanvasPane::drawing(1));
        // The legend starts far too small for its text, at 20 × 10.
        Markup legend = CanvasPane::rectangle(0, 400, 300, 20, 10);
        legend.kind = MarkupKind::measurement;
        legend.fontSize = 10;
        legend.measurement = MeasurementInfo::make(MeasurementType::legend, 1, MeasurementUnit::millimetres);
        pane.collection->add(legend, QStringLiteral("Place legend"));
        const QRectF before = pane.collection->markup(legend.id)->textBox().qRectF();

        Markup length = CanvasPane::rectangle(0, 10, 10, 100, 0);
        length.kind = MarkupKind::measurement;
        length.measurement = MeasurementInfo::make(MeasurementType::length, 1, MeasurementUnit::millimetres);
        pane.collection->add(length, QStringLiteral("Add measurement"));
        // The empty legend has two lines already: a second measurement makes a third.
        Markup second = length;
        second.id = QUuid::createUuid();
        // A fresh ID makes this a second measurement rather than an update of the first.
        pane.collection->add(second, QStringLiteral("Add measurement"));
        const Markup fitted = *pane.collection->markup(legend.id);
        const QRectF after = fitted.textBox().qRectF();
        // "Measurements" alone, in 10-point type, is wider than 50 points.
        QVERIFY2(after.width() > 50, qPrintable(QString::number(after.width())));
        QVERIFY(after.height() > before.height());
        // An unchanged left edge shows that the legend grows from its top-left corner.
        QCOMPARE(after.left(), before.left());
    }

    void editingOneInstanceCopyEditsItsSiblings()
    {
        UndoManager undo;
        auto collection = CanvasPane::drawing(3, &undo);
        const QUuid family = QUuid::createUuid();
        const QUuid copyA = QUuid::createUuid();
        const QUuid copyB = QUuid::createUuid();
        const QUuid memberID = QUuid::createUuid();
        const Markup a = member(family, copyA, memberID, {0, 0}, 0, 0);
        const Markup b = member(family, copyB, memberID, {300, 0}, 300, 0);
        collection->add(a, QStringLiteral("Add"));
        collection->add(b, QStringLiteral("Add"));
        // The pane is built after both copies exist, so its first sync run sees them both.
        CanvasPane pane(collection);
        // The first run records; it writes nothing.
        QCOMPARE(*collection->markup(b.id), b);
        // Closes the adds, so the move below is a step of its own.
        undo.closeGroup();

        Markup moved = a;
        moved.points = {{5, 0}, {25, 10}};
        collection->update(moved, a, QStringLiteral("Move markup"));
        QCOMPARE(*collection->markup(b.id), b); // not before the next turn
        QCoreApplication::processEvents();
        // a moved by +5 in x from its anchor (0, 0), and b takes the same offset from (300, 0). So
        // 300 + 5 = 305 and 320 + 5 = 325, with y unchanged at 0–10.
        QCOMPARE(collection->markup(b.id)->points, (QList<PagePoint>{{305, 0}, {325, 10}}));
        QCoreApplication::processEvents();
        // Another turn writes nothing more: the sync does not apply the move twice.
        QCOMPARE(collection->markup(b.id)->points, (QList<PagePoint>{{305, 0}, {325, 10}}));
    }

    void aPinnedSiblingIsLeftAlone()
    {
        auto collection = CanvasPane::drawing();
        const QUuid family = QUuid::createUuid();
        const QUuid memberID = QUuid::createUuid();
        const Markup a = member(family, QUuid::createUuid(), memberID, {0, 0}, 0, 0);
        Markup b = member(family, QUuid::createUuid(), memberID, {300, 0}, 300, 0);
        // b is pinned, so the move of a must not reach it.
        b.pinned = true;
        collection->add(a, QStringLiteral("Add"));
        collection->add(b, QStringLiteral("Add"));
        CanvasPane pane(collection);
        Markup moved = a;
        moved.points = {{5, 0}, {25, 10}};
        collection->update(moved, a, QStringLiteral("Move markup"));
        QCoreApplication::processEvents();
        // The whole markup is compared, so a pinned sibling gains no change at all.
        QCOMPARE(*collection->markup(b.id), b);
    }

    void twoCopiesChangedTogetherAreOnlyRecorded()
    {
        auto collection = CanvasPane::drawing();
        const QUuid family = QUuid::createUuid();
        const QUuid memberID = QUuid::createUuid();
        const Markup a = member(family, QUuid::createUuid(), memberID, {0, 0}, 0, 0);
        const Markup b = member(family, QUuid::createUuid(), memberID, {300, 0}, 300, 0);
        collection->add(a, QStringLiteral("Add"));
        collection->add(b, QStringLiteral("Add"));
        CanvasPane pane(collection);
        Markup movedA = a;
        movedA.points = {{5, 0}, {25, 10}};
        Markup movedB = b;
        movedB.points = {{300, 7}, {320, 17}};
        collection->update(movedA, a, QStringLiteral("Move markup"));
        // Both copies change within one turn, before any sync runs.
        collection->update(movedB, b, QStringLiteral("Move markup"));
        QCoreApplication::processEvents();
        QCOMPARE(*collection->markup(a.id), movedA);
        // Neither copy overwrites the other: each keeps its own move.
        QCOMPARE(*collection->markup(b.id), movedB);
    }
};

QTEST_MAIN(TestCanvasChanges)
#include "TestCanvasChanges.moc"
