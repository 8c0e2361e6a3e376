/*
 * Checks CanvasController's tool routing, session lifetimes, selection rules and key handling with
 * Qt Test. Each test builds a controller on a fresh drawing. It does this either directly or
 * through a CanvasPane, which also supplies the collection, a view and the overlay that some
 * sessions and shapes need. The anonymous-namespace helpers make the key presses, clicks, stamp
 * tool, snip and comparison layer the tests share. LibraryController::shared() is one instance for
 * the whole process, so cleanup restores its default library after each test. The key tests are
 * data-driven: each _data slot fills rows that the test of the same name fetches one at a time.
 */
#include "CanvasPane.h"
#include "Canvas/DimensionEntrySession.h"
#include "Output/WatermarkSession.h"
#include "Snips/SnipAlignSession.h"
#include "Snips/SnipCropSession.h"
#include "Snips/SnipCropTool.h"
#include "TestSettingsStore.h"

#include "Editing/UndoHistory.h"
#include "Library/LibraryController.h"
#include "Measuring/CalibrationSession.h"
#include "Measuring/MeasureTools.h"
#include "Overlay/OverlaySession.h"
#include "Overlay/OverlayTools.h"
#include "Panels/SearchSession.h"
#include "Sections/ProfilePickerSession.h"
#include "SnipEngine/SnipEngine.h"
#include "SnipEngine/SnipGeometry.h"
#include "Snips/SnipAlignTool.h"
#include "Snips/SnipTool.h"
#include "Tools/MoveCopyBar.h"
#include "Tools/MoveCopySession.h"
#include "Tools/MoveCopyTool.h"
#include "Tools/ShapeTool.h"
#include "Tools/TextEditingSession.h"
#include "Tools/TextTool.h"
#include "Tools/Tools.h"
#include "Widgets/ChromePanel.h"

#include "Persistence/UndoManager.h"
#include "ToolLibrary/BuiltinToolSets.h"
#include "Tools/HandleAimSession.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

// A layer of the drawing's second sheet on the pane's running comparison: its id.
QUuid overlayLayer(CanvasController& canvas)
{
    // The running OverlaySession is dereferenced without a check, so callers must have begun one.
    // The pending layer is then committed with the first colour of the compositor's table.
    OverlaySessionModel& model = canvas.session<OverlaySession>()->model();
    model.setPending(OverlaySessionModel::PendingLayer::of(canvas.collection().document(), 1, QStringLiteral("this set")));
    model.commitPending(OverlayCompositor::layerColors[0]);
    // The id is read from the last layer, on the assumption that commitPending appended the layer
    // it just committed.
    return model.layers().last().id;
}

// Sends a key press to the canvas and says whether it was consumed.
bool press(CanvasController& canvas, int key, const QString& text = QString(),
           Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    // The event lives on the stack and handleKey only borrows it. The text argument carries the
    // typed character, and the modifiers let the Ctrl, Alt and Meta rows be told apart from bare
    // letters.
    const QKeyEvent event(QEvent::KeyPress, key, modifiers, text);
    return canvas.handleKey(&event);
}

// This is a left-button pointer event with the given click count. Every other field keeps its
// default, and the position is passed separately to mouseDown or mouseMoved.
PointerEvent click(int count = 1)
{
    PointerEvent event;
    event.button = Qt::LeftButton;
    event.clickCount = count;
    return event;
}

// This saved library tool holds a single rectangle markup. The tests arm it as a stamp or repeat
// it to fill a tool set for the digit keys.
SavedTool stampTool()
{
    SavedTool tool;
    tool.name = QStringLiteral("Stamp");
    tool.markups = {CanvasPane::rectangle(0, 0, 0)};
    return tool;
}

// A snip cut from the sheet it lies on and added to it: one that can be cropped and aligned.
Markup sheetSnip(CanvasPane& pane)
{
    // The cut is read from the drawing's first sheet, and extract's result is dereferenced
    // unchecked, so that region must yield a snip. The point 130,120 is the cut's centre (100 +
    // 60/2, 100 + 40/2) if PageRect reads x, y, width, height.
    const PageRect cut{100, 100, 60, 40};
    const Markup markup = SnipGeometry::snip(*SnipEngine::extract(pane.collection->document().page(0), cut), 0, cut,
                                             {130, 120}, 0, 0, 0, MarkupStyle(), 1, std::nullopt, std::nullopt);
    // The snip is added to the collection so that the crop and align sessions can find it by id.
    // The tests expect begin to return true for it.
    pane.collection->add(markup, QStringLiteral("Add"));
    return markup;
}

} // namespace

// Qt Test runs each private slot as a test function. initTestCase runs once before them all, and
// cleanup runs after every one.
class TestCanvasController : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestSettingsStore> m_store;

private slots:
    // The settings store is made once and kept alive in the unique_ptr for the whole run.
    void initTestCase() { m_store = std::make_unique<TestSettingsStore>(); }
    // Several tests select or replace sets in the shared library. Restoring the default here keeps
    // their choice from reaching the next test, whether or not the test ended early.
    void cleanup() { LibraryController::shared().replaceLibrary(ToolLibrary::makeDefault()); }

    // A bare controller with no pane is the baseline that the key tests assume. That means the
    // select tool, an empty selection, no session or stamp, and circles entered by diameter. It
    // also counts as the focused pane, has typed entry selecting all, and has no wired collection.
    void freshControllerStartsQuiet()
    {
        CanvasController canvas(CanvasPane::drawing());
        QCOMPARE(canvas.activeToolKind(), ToolKind::select);
        QVERIFY(canvas.selectedIDs().isEmpty());
        QVERIFY(!canvas.session<CalibrationSession>() && !canvas.session<MoveCopySession>() && !canvas.armedStamp());
        QCOMPARE(canvas.circleEntryMode(), CanvasController::CircleEntryMode::diameter);
        QVERIFY(canvas.isFocusedPane());
        QVERIFY(canvas.typedEntrySelectsAll());
        QVERIFY(!canvas.hasWiredCollection());
    }

    // The two controllers on one collection built with an UndoManager share a single UndoHistory
    // tied to that manager. A drawing made without a manager gets its own history with a null
    // manager.
    void controllersOfOneUndoManagerShareTheirHistory()
    {
        UndoManager undo;
        auto collection = CanvasPane::drawing(3, &undo);
        CanvasController first(collection);
        CanvasController second(collection);
        QVERIFY(first.undoHistory() == second.undoHistory());
        QCOMPARE(first.undoHistory()->undoManager(), &undo);
        CanvasController alone(CanvasPane::drawing());
        QVERIFY(alone.undoHistory() != first.undoHistory());
        QVERIFY(!alone.undoHistory()->undoManager());
    }

    // The id is made up and is in no collection, and select still takes it. willChange fires for
    // the first change only, and repeating the identical set fires nothing.
    void selectingTheSameSetPublishesNothing()
    {
        CanvasController canvas(CanvasPane::drawing());
        const QUuid a = QUuid::createUuid();
        QSignalSpy spy(&canvas, &CanvasController::willChange);
        canvas.select({a});
        QCOMPARE(spy.count(), 1);
        canvas.select({a});
        QCOMPARE(spy.count(), 1);
    }

    // The table selection survives a reselection of the very same set. It is dropped as soon as
    // the set changes, even when the table's id is still part of the new set.
    void selectingElsewhereDropsPickedCells()
    {
        CanvasController canvas(CanvasPane::drawing());
        const QUuid table = QUuid::createUuid();
        canvas.select({table});
        canvas.setTableSelection(TableSelection{table, {}});
        canvas.select({table});
        QVERIFY(canvas.tableSelection());
        canvas.select({table, QUuid::createUuid()});
        QVERIFY(!canvas.tableSelection());
    }

    // The active tool: a running session's tool first, then an armed stamp, then the tool
    // of the picked kind.
    void activeToolFollowsTheRoutingOrder()
    {
        // The pane provides the sheet and view, which the snip and the overlay comparison need.
        CanvasPane pane(CanvasPane::drawing());
        CanvasController& canvas = *pane.canvas;
        const Markup markup = sheetSnip(pane);
        canvas.setActiveToolKind(ToolKind::line);
        // A line is one of the kinds served by ShapeTool, so the cast succeeds only if the kind
        // was routed to a freshly made shape tool.
        QVERIFY(dynamic_cast<ShapeTool*>(canvas.activeTool()));

        canvas.armStamp(stampTool());
        QCOMPARE(canvas.activeTool(), canvas.stampController());
        // Arming a stamp drops the line tool's work and picks the selection tool beneath it.
        QCOMPARE(canvas.activeToolKind(), ToolKind::select);

        // The three-point scale puts the stamp away.
        SnipAlignSession::begin(canvas, markup.id);
        // Each begin below opens a further state, and activeTool moves to the newest one while the
        // earlier sessions stay open beneath it.
        QVERIFY(!canvas.armedStamp());
        QCOMPARE(canvas.activeTool(), canvas.session<SnipAlignSession>()->alignTool());
        SnipCropSession::begin(canvas, markup.id);
        QCOMPARE(canvas.activeTool(), canvas.session<SnipCropSession>()->cropTool());
        // The format painter takes the events although the crop session started before it is still
        // running.
        canvas.beginFormatPainter({markup.id, MarkupStyle(), std::nullopt});
        QCOMPARE(canvas.activeTool(), canvas.formatPainterController());
        // The snip is selected before the move begins, as in every move-copy test here.
        canvas.select({markup.id});
        MoveCopySession::begin(canvas, CanvasController::MoveCopyMode::move);
        QCOMPARE(canvas.activeTool(), canvas.session<MoveCopySession>()->tool());
        OverlaySession::begin(canvas);
        // The comparison's region tool is returned only while a region is being swept. Beginning
        // an alignment then makes its alignment tool win over the region tool.
        canvas.session<OverlaySession>()->model().setSweepingRegion(true);
        QCOMPARE(canvas.activeTool(), canvas.session<OverlaySession>()->regionTool());
        canvas.session<OverlaySession>()->model().beginAlignment(overlayLayer(canvas));
        QCOMPARE(canvas.activeTool(), canvas.session<OverlaySession>()->alignTool());
        CalibrationSession::begin(canvas, false, CalibrationSession::Purpose::measure);
        QCOMPARE(canvas.activeTool(), canvas.session<OverlaySession>()->alignTool()); // no line wanted yet
        // Only in manual mode does the calibration offer its line tool. From then on it outranks
        // the comparison's alignment tool.
        canvas.session<CalibrationSession>()->setMode(CalibrationSession::Mode::manual);
        QCOMPARE(canvas.activeTool(), canvas.session<CalibrationSession>()->lineTool());

        // Each session's end hands the events back one level.
        canvas.endSession<CalibrationSession>();
        // With calibration and comparison ended, routing falls back to the move-copy tool, which
        // is still open.
        canvas.endSession<OverlaySession>();
        QCOMPARE(canvas.activeTool(), canvas.session<MoveCopySession>()->tool());
        canvas.endSession<MoveCopySession>();
        canvas.endFormatPainter();
        canvas.endSession<SnipCropSession>();
        canvas.endSession<SnipAlignSession>();
        // The stamp was put away when the alignment began and the picked kind was left at select.
        // Once every session is ended, the stored select tool is active.
        QCOMPARE(canvas.activeTool(), canvas.existingTool(ToolKind::select));
    }

    // Tools are made lazily. existingTool is null until the kind is first picked, and switching
    // away and back returns the same instance.
    void aToolIsMadeOncePerKind()
    {
        CanvasController canvas(CanvasPane::drawing());
        QVERIFY(!canvas.existingTool(ToolKind::ellipse));
        canvas.setActiveToolKind(ToolKind::ellipse);
        ToolController* made = canvas.activeTool();
        QCOMPARE(canvas.activeTool(), made);
        QCOMPARE(canvas.existingTool(ToolKind::ellipse), made);
        QCOMPARE(static_cast<ShapeTool*>(made)->kind(), ToolKind::ellipse);
        canvas.setActiveToolKind(ToolKind::pen);
        canvas.setActiveToolKind(ToolKind::ellipse);
        QCOMPARE(canvas.activeTool(), made);
    }

    void changingTheToolKind()
    {
        CanvasPane pane(CanvasPane::drawing());
        CanvasController& canvas = *pane.canvas;
        const QUuid id = QUuid::createUuid();

        // The kind already picked: nothing cancelled, the selection stays.
        canvas.setActiveToolKind(ToolKind::rectangle);
        // The pointer is kept so the test can check later that switching kinds cancels this tool's
        // half-drawn shape.
        auto* shape = static_cast<ShapeTool*>(canvas.activeTool());
        // A press at 10,10 starts a rectangle, so the tool now has work in progress.
        shape->mouseDown({10, 10}, click());
        canvas.select({id});
        canvas.setActiveToolKind(ToolKind::rectangle);
        QVERIFY(shape->hasWorkInProgress());
        QCOMPARE(canvas.selectedIDs(), QSet<QUuid>{id});

        // Another kind cancels the half-drawn shape and, unless it is select, the selection.
        canvas.setTransientStyle(CanvasController::TransientStyle{ToolKind::pen, MarkupStyle(), 14, std::nullopt});
        // The transient style was set for the pen just before this switch, so it survives the
        // change to the pen.
        canvas.setActiveToolKind(ToolKind::pen);
        QVERIFY(!shape->hasWorkInProgress());
        QVERIFY(canvas.selectedIDs().isEmpty());
        QVERIFY(canvas.transientStyle()); // belongs to the pen
        // A switch to another kind, here the highlighter, drops the style.
        canvas.setActiveToolKind(ToolKind::highlighter);
        QVERIFY(!canvas.transientStyle());

        canvas.select({id});
        // A switch to select keeps the selection, unlike the switch to the pen above.
        canvas.setActiveToolKind(ToolKind::select);
        QCOMPARE(canvas.selectedIDs(), QSet<QUuid>{id});

        // An armed stamp is disarmed and stops receiving events.
        canvas.armStamp(stampTool());
        // Moving over the sheet gives the stamp tool a hover state, which the kind change below
        // must clear along with the armed stamp and its ad-hoc id.
        canvas.stampController()->mouseMoved({5, 5}, click());
        canvas.setActiveToolKind(ToolKind::text);
        QVERIFY(!canvas.armedStamp());
        QVERIFY(!canvas.adHocStampID());
        QVERIFY(!static_cast<StampTool*>(canvas.stampController())->hover);
        QVERIFY(dynamic_cast<TextTool*>(canvas.activeTool()));
    }

    void endOperationsAreQuietWhenNothingIsOpen()
    {
        CanvasPane pane(CanvasPane::drawing());
        CanvasController& canvas = *pane.canvas;
        // A search session is begun and ended before the spy exists. Its own signals are therefore
        // not counted, and the ends below all find nothing open.
        SearchSession::begin(canvas);
        canvas.endSession<SearchSession>();
        QVERIFY(!canvas.session<SearchSession>());
        QSignalSpy spy(&canvas, &CanvasController::willChange);
        // The chrome layout counter is read now to prove that the idle ends neither signal a
        // change nor lay out the chrome again.
        const int layouts = pane.overlay->chromeLayouts();
        canvas.endSession<CalibrationSession>();
        canvas.endSession<SnipCropSession>();
        canvas.endSession<SnipAlignSession>();
        canvas.endSession<MoveCopySession>();
        canvas.endFormatPainter();
        canvas.endDimensionEdit();
        canvas.endEditingGroup();
        canvas.endSession<OverlaySession>();
        canvas.endSession<HandleAimSession>();
        canvas.endSession<SearchSession>();
        canvas.endSession<WatermarkSession>();
        canvas.disarmStamp();
        QCOMPARE(spy.count(), 0);
        QCOMPARE(pane.overlay->chromeLayouts(), layouts);
    }

    void endingCropOrAlignmentSelectsTheSnip()
    {
        CanvasPane pane(CanvasPane::drawing());
        const Markup snip = sheetSnip(pane);
        QVERIFY(SnipCropSession::begin(*pane.canvas, snip.id));
        pane.canvas->endSession<SnipCropSession>();
        QCOMPARE(pane.canvas->selectedIDs(), QSet<QUuid>{snip.id});
        // The selection is cleared between the two halves, so the second check proves that ending
        // the alignment selected the snip again.
        pane.canvas->select({});
        QVERIFY(SnipAlignSession::begin(*pane.canvas, snip.id));
        pane.canvas->endSession<SnipAlignSession>();
        QCOMPARE(pane.canvas->selectedIDs(), QSet<QUuid>{snip.id});

        // A markup that is no snip starts neither, and the selection stays.
        const Markup rectangle = CanvasPane::rectangle(0, 10, 10);
        pane.collection->add(rectangle, QStringLiteral("Add"));
        // begin returns false for a markup that is not a snip, opens no session and leaves the
        // earlier selection alone.
        QVERIFY(!SnipCropSession::begin(*pane.canvas, rectangle.id));
        QVERIFY(!SnipAlignSession::begin(*pane.canvas, rectangle.id));
        QVERIFY(!pane.canvas->session<SnipCropSession>() && !pane.canvas->session<SnipAlignSession>());
        QCOMPARE(pane.canvas->selectedIDs(), QSet<QUuid>{snip.id});
    }

    void endingCalibrationDropsTheWaitingSection()
    {
        CanvasPane pane(CanvasPane::drawing());
        CalibrationSession::begin(*pane.canvas, false, CalibrationSession::Purpose::placeProfile);
        // The test treats an armed stamp after a later calibration as the sign that this
        // designation was kept. Ending the session must therefore forget it.
        pane.canvas->session<CalibrationSession>()->setPendingProfileDesignation(QStringLiteral("UB 203x133x25"));
        pane.canvas->endSession<CalibrationSession>();
        // A later calibration of the sheet arms nothing.
        CalibrationSession::begin(*pane.canvas, false, CalibrationSession::Purpose::measure)
            ->applyCalibration(PageCalibration{1.0});
        QVERIFY(!pane.canvas->armedStamp());
    }

    void dimensionEntryClosesWhenTheToolStopsAsking()
    {
        CanvasPane pane(CanvasPane::drawing());
        CanvasController& canvas = *pane.canvas;
        canvas.setActiveToolKind(ToolKind::rectangle);
        canvas.activeTool()->mouseDown({10, 10}, click());
        // The entry starts with the draft "1" while the rectangle is half drawn. refreshChrome is
        // where the controller looks at the tool and opens or closes the entry.
        canvas.openDimensionEntry(QStringLiteral("1"));
        canvas.refreshChrome();
        QVERIFY(canvas.session<DimensionEntrySession>());
        canvas.activeTool()->cancel();
        // Cancelling alone is not checked. The entry is found closed only after the next chrome
        // refresh sees that the tool has no work to size.
        canvas.refreshChrome();
        QVERIFY(!canvas.session<DimensionEntrySession>());
    }

    void applyingACalibrationRescalesLengthsOnly()
    {
        UndoManager undo;
        CanvasPane pane(CanvasPane::drawing(3, &undo));
        CanvasController& canvas = *pane.canvas;
        // Each helper markup is a rectangle turned into a measurement of the given type at 1 mm
        // per point, so any rescale shows up as a different mmPerPoint.
        auto measured = [](MeasurementType type, double mm) {
            Markup markup = CanvasPane::rectangle(0, 50, 50);
            markup.kind = MarkupKind::measurement;
            markup.measurement = MeasurementInfo::make(type, mm, MeasurementUnit::millimetres);
            return markup;
        };
        const Markup length = measured(MeasurementType::length, 1.0);
        const Markup count = measured(MeasurementType::count, 1.0);
        Markup legend = measured(MeasurementType::legend, 1.0);
        Markup grouped = measured(MeasurementType::length, 1.0);
        grouped.groupID = QUuid::createUuid();
        // A grouped length carries its group's own scale, and the calibration below must leave it
        // at 1.0.
        grouped.groupMMPerPoint = 5;
        for (const Markup& m : {length, count, legend, grouped})
            pane.collection->add(m, QStringLiteral("Add"));
        legend = *pane.collection->markup(legend.id); // as the legend upkeep left it
        // Closing the group here keeps the additions out of the calibration's undo step. That way
        // undoActionName below names only the calibration.
        undo.closeGroup();

        CalibrationSession::begin(canvas, false, CalibrationSession::Purpose::measure);
        // Applying 2.0 lifts the plain length from 1.0 to 2.0 mm per point. The count stays equal
        // in every field, while the legend and the grouped length keep 1.0. Page 0's metadata gets
        // the calibration.
        canvas.session<CalibrationSession>()->applyCalibration(PageCalibration{2.0});
        QCOMPARE(pane.collection->metadata(0).calibrations, QList<PageCalibration>{PageCalibration{2.0}});
        QCOMPARE(pane.collection->markup(length.id)->measurement->mmPerPoint, 2.0);
        QCOMPARE(*pane.collection->markup(count.id), count);
        QCOMPARE(pane.collection->markup(legend.id)->measurement->mmPerPoint, 1.0);
        QCOMPARE(pane.collection->markup(grouped.id)->measurement->mmPerPoint, 1.0);
        // Applying the calibration also ends the session.
        QVERIFY(!canvas.session<CalibrationSession>());
        undo.closeGroup();
        QCOMPARE(undo.undoActionName(), QStringLiteral("Calibrate page"));
    }

    void standingDownCommitsTheTextAndQuietsEverything()
    {
        CanvasPane pane(CanvasPane::drawing());
        CanvasController& canvas = *pane.canvas;
        Markup text = CanvasPane::rectangle(0, 10, 10);
        text.kind = MarkupKind::text;
        pane.collection->add(text, QStringLiteral("Add"));
        // The draft differs from the stored text, so finding "half typ" in the collection
        // afterwards proves that standing down committed the draft instead of dropping it.
        Markup draft = text;
        draft.text = QStringLiteral("half typ");
        canvas.beginTextSession(std::make_unique<TextEditingSession>(&canvas, text, draft));
        canvas.select({text.id});
        SearchSession::begin(canvas);
        WatermarkSession::begin(canvas, WatermarkSession::Scope(0), QString());
        canvas.setActiveToolKind(ToolKind::cloud);
        canvas.armStamp(stampTool());

        // One call closes the text session and clears the selection. It also ends search and
        // watermark, disarms the stamp and falls back from the cloud kind to select.
        canvas.standDownForPaneClose();
        QCOMPARE(pane.collection->markup(text.id)->text, QStringLiteral("half typ"));
        QVERIFY(!canvas.textSession());
        QVERIFY(canvas.selectedIDs().isEmpty());
        QVERIFY(!canvas.session<SearchSession>() && !canvas.session<WatermarkSession>() && !canvas.armedStamp());
        QCOMPARE(canvas.activeToolKind(), ToolKind::select);
    }

    // --- Keys ---------------------------------------------------------------------------

    void toolLettersPickTheirTools_data()
    {
        // Columns are typed as int so that Qt key codes, modifier flags and ToolKind values can
        // travel through QTest rows.
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("kind");
        const QList<std::pair<char, ToolKind>> letters{
            {'v', ToolKind::select},        {'t', ToolKind::text},        {'c', ToolKind::callout},
            {'p', ToolKind::pen},           {'h', ToolKind::highlighter}, {'y', ToolKind::textHighlight},
            {'l', ToolKind::line},          {'a', ToolKind::arrow},       {'r', ToolKind::rectangle},
            {'o', ToolKind::ellipse},       {'n', ToolKind::polyline},    {'g', ToolKind::polygon},
            {'i', ToolKind::triangle},      {'d', ToolKind::cloud},       {'b', ToolKind::table},
            {'m', ToolKind::measureLength}, {'k', ToolKind::measurePath}, {'e', ToolKind::measureArea},
            {'q', ToolKind::count},         {'s', ToolKind::snip},        {'w', ToolKind::snipPolygon},
        };
        // Qt's letter key codes are consecutive, so the key is Qt::Key_A plus the letter's offset.
        // For 'r' that is Key_A + 17, which is Key_R, with no modifiers for the lowercase rows.
        for (const auto& [letter, kind] : letters) {
            QTest::addRow("%c", letter) << QString(QLatin1Char(letter)) << int(Qt::Key_A + (letter - 'a')) << 0
                                        << int(kind);
        }
        // The uppercase rows check that Shift plus a tool letter still picks the same tool as the
        // bare letter.
        QTest::addRow("Shift+R") << QStringLiteral("R") << int(Qt::Key_R) << int(Qt::ShiftModifier)
                                 << int(ToolKind::rectangle);
        QTest::addRow("Shift+W") << QStringLiteral("W") << int(Qt::Key_W) << int(Qt::ShiftModifier)
                                 << int(ToolKind::snipPolygon);
    }

    void toolLettersPickTheirTools()
    {
        QFETCH(QString, text);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(int, kind);
        CanvasController canvas(CanvasPane::drawing());
        // A controller starts on select, so for the 'v' row the pen is picked first. That way the
        // press has a real change to make.
        if (kind == int(ToolKind::select))
            canvas.setActiveToolKind(ToolKind::pen);
        QVERIFY(press(canvas, key, text, Qt::KeyboardModifiers(modifiers)));
        QCOMPARE(canvas.activeToolKind(), ToolKind(kind));
        // The letter of the tool already picked is still consumed.
        QVERIFY(press(canvas, key, text, Qt::KeyboardModifiers(modifiers)));
    }

    void keysTheCanvasLeavesAlone_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("modifiers");
        // The modifier rows check that a tool letter held with Ctrl, Alt or Meta is left for
        // others. The remaining rows cover keys with nothing to act on.
        QTest::newRow("Ctrl+R") << int(Qt::Key_R) << QStringLiteral("\x12") << int(Qt::ControlModifier);
        QTest::newRow("Alt+R") << int(Qt::Key_R) << QStringLiteral("r") << int(Qt::AltModifier);
        QTest::newRow("Meta+R") << int(Qt::Key_R) << QStringLiteral("r") << int(Qt::MetaModifier);
        QTest::newRow("Delete, nothing selected") << int(Qt::Key_Delete) << QString() << 0;
        QTest::newRow("Backspace, nothing selected") << int(Qt::Key_Backspace) << QString() << 0;
        QTest::newRow("Return, no work") << int(Qt::Key_Return) << QStringLiteral("\r") << 0;
        QTest::newRow("Enter, no work") << int(Qt::Key_Enter) << QStringLiteral("\r") << 0;
        QTest::newRow("Escape, nothing open") << int(Qt::Key_Escape) << QString() << 0;
        QTest::newRow("page down") << int(Qt::Key_PageDown) << QString() << 0;
        QTest::newRow("x") << int(Qt::Key_X) << QStringLiteral("x") << 0;
        QTest::newRow("0") << int(Qt::Key_0) << QStringLiteral("0") << 0;
        QTest::newRow("1 without a tool set") << int(Qt::Key_1) << QStringLiteral("1") << 0;
    }

    void keysTheCanvasLeavesAlone()
    {
        QFETCH(int, key);
        QFETCH(QString, text);
        QFETCH(int, modifiers);
        // The bare controller is on select with nothing selected or open, which is the state every
        // row's key must pass through.
        CanvasController canvas(CanvasPane::drawing());
        QVERIFY(!press(canvas, key, text, Qt::KeyboardModifiers(modifiers)));
        // A refused key must also leave the tool kind where it was.
        QCOMPARE(canvas.activeToolKind(), ToolKind::select);
    }

    void returnAndDeleteAreConsumedWhenThereIsWork()
    {
        // A shape starts only on a sheet: the pane has a view.
        CanvasPane pane(CanvasPane::drawing());
        CanvasController& canvas = *pane.canvas;
        canvas.setActiveToolKind(ToolKind::line);
        // A press at 1,1 starts a line, which gives Return work to finish.
        canvas.activeTool()->mouseDown({1, 1}, click());
        QVERIFY(press(canvas, Qt::Key_Return, QStringLiteral("\r")));
        const Markup pinned = [] {
            Markup m = CanvasPane::rectangle(0, 1, 1);
            m.pinned = true;
            return m;
        }();
        canvas.collection().add(pinned, QStringLiteral("Add"));
        canvas.select({pinned.id});
        // Refused for a pinned markup, but consumed all the same.
        QVERIFY(press(canvas, Qt::Key_Delete));
        // The pinned markup is still in the collection, so the deletion was refused although the
        // key was reported consumed.
        QVERIFY(canvas.collection().markup(pinned.id));
        const Markup plain = CanvasPane::rectangle(0, 100, 100);
        canvas.collection().add(plain, QStringLiteral("Add"));
        canvas.select({plain.id});
        // Backspace deletes like Delete, removing the selected plain markup and emptying the
        // selection.
        QVERIFY(press(canvas, Qt::Key_Backspace));
        QVERIFY(!canvas.collection().markup(plain.id));
        QVERIFY(canvas.selectedIDs().isEmpty());
    }

    void everyKeyPassesWhileTextIsEdited()
    {
        CanvasController canvas(CanvasPane::drawing());
        const Markup text = CanvasPane::rectangle(0, 10, 10);
        canvas.setActiveToolKind(ToolKind::pen);
        // The edited markup is never added to the collection. The session only has to exist for
        // the keys to pass.
        canvas.beginTextSession(std::make_unique<TextEditingSession>(&canvas, text, text));
        // Neither a tool letter nor Escape is consumed while text is edited, and the pen stays
        // picked.
        QVERIFY(!press(canvas, Qt::Key_R, QStringLiteral("r")));
        QVERIFY(!press(canvas, Qt::Key_Escape));
        QCOMPARE(canvas.activeToolKind(), ToolKind::pen);
    }

    // Escape unwinds one open state at a time, innermost first.
    void escapeUnwindsOneLevelAtATime()
    {
        CanvasPane pane(CanvasPane::drawing());
        CanvasController& canvas = *pane.canvas;
        const Markup markup = CanvasPane::rectangle(0, 100, 100);
        pane.collection->add(markup, QStringLiteral("Add"));

        canvas.setActiveToolKind(ToolKind::rectangle);
        canvas.activeTool()->mouseDown({10, 10}, click());
        // The snip capture offer is the innermost state here, so the first Escape removes it and
        // nothing else.
        canvas.showSnipCaptureOffer({SnipEntry(), QPointF(5, 5), 0});
        SearchSession::begin(canvas);
        // The watermark session is begun before the comparison and calibration, yet it is unwound
        // after calibration and before the alignment.
        WatermarkSession::begin(canvas, WatermarkSession::Scope(1), QString());
        // The comparison first: opening one ends a calibration.
        OverlaySession::begin(canvas);
        {
            // An alignment whose pairs are complete.
            OverlaySessionModel& model = canvas.session<OverlaySession>()->model();
            model.beginAlignment(overlayLayer(canvas));
            for (const PagePoint& point : {PagePoint{10, 10}, PagePoint{12, 12}, PagePoint{100, 10}, PagePoint{102, 12}})
                model.recordAlignmentClick(point);
            QVERIFY(model.alignment() && !model.alignment()->collecting);
        }
        // The calibration is begun last because opening the comparison would end it.
        CalibrationSession::begin(canvas, false, CalibrationSession::Purpose::measure);

        // The traced order of this test is: snip offer, shape work, calibration, watermark,
        // alignment, search, selection, then the rectangle kind back to select. After that, Escape
        // finds nothing and is not consumed.
        QVERIFY(press(canvas, Qt::Key_Escape));
        QVERIFY(!canvas.snipCaptureOffer());
        QVERIFY(canvas.activeTool()->hasWorkInProgress());
        QVERIFY(press(canvas, Qt::Key_Escape));
        QVERIFY(!canvas.existingTool(ToolKind::rectangle)->hasWorkInProgress());
        QVERIFY(canvas.session<CalibrationSession>());
        QVERIFY(press(canvas, Qt::Key_Escape));
        QVERIFY(!canvas.session<CalibrationSession>());
        QVERIFY(canvas.session<WatermarkSession>());
        QVERIFY(press(canvas, Qt::Key_Escape));
        QVERIFY(!canvas.session<WatermarkSession>());
        // The alignment is cancelled, the comparison stays.
        QVERIFY(press(canvas, Qt::Key_Escape));
        QVERIFY(canvas.session<OverlaySession>());
        QVERIFY(!canvas.session<OverlaySession>()->model().alignment());
        QVERIFY(press(canvas, Qt::Key_Escape));
        QVERIFY(!canvas.session<SearchSession>());
        QVERIFY(canvas.session<OverlaySession>()); // not ended by Escape
        // The selection is made only now, after the sessions are closed, so this Escape can be
        // shown to clear it.
        canvas.select({markup.id});
        QVERIFY(press(canvas, Qt::Key_Escape));
        QVERIFY(canvas.selectedIDs().isEmpty());
        // Clearing the selection leaves the picked rectangle kind in place. Only the next Escape
        // returns to select.
        QCOMPARE(canvas.activeToolKind(), ToolKind::rectangle);
        QVERIFY(press(canvas, Qt::Key_Escape));
        QCOMPARE(canvas.activeToolKind(), ToolKind::select);
        QVERIFY(!press(canvas, Qt::Key_Escape));
    }

    void escapeEndsMoveCopyBeforeTheSelection()
    {
        CanvasPane pane(CanvasPane::drawing());
        CanvasController& canvas = *pane.canvas;
        const Markup markup = CanvasPane::rectangle(0, 100, 100);
        pane.collection->add(markup, QStringLiteral("Add"));
        canvas.select({markup.id});
        MoveCopySession::begin(canvas, CanvasController::MoveCopyMode::copy);
        QVERIFY(canvas.session<MoveCopySession>());
        // Escape ends the copy session first, and the selection it worked on stays.
        QVERIFY(press(canvas, Qt::Key_Escape));
        QVERIFY(!canvas.session<MoveCopySession>());
        QCOMPARE(canvas.selectedIDs(), QSet<QUuid>{markup.id});
    }

    void digitsPickBuiltinTools()
    {
        // The built-in sets come with the program: the symbols load from the resources
        // linked into it, and a picker tool opens the section picker instead of stamping.
        // Making one active is all it takes for the digits to reach its tools.
        CanvasPane pane(CanvasPane::drawing());
        CanvasController& canvas = *pane.canvas;
        const QList<ToolSet>& sets = BuiltinToolSets::all();
        // The test depends on there being six built-in sets and picks them by index: the fifth for
        // the steel sections and the fourth for the architectural ones.
        QCOMPARE(sets.size(), 6);
        const ToolSet& steel = sets[4];
        LibraryController::shared().selectSet(steel.id);
        // In this set digit 1 opens the section picker for universal beams instead of arming a
        // stamp.
        QVERIFY(press(canvas, Qt::Key_1, QStringLiteral("1")));
        QCOMPARE(canvas.session<ProfilePickerSession>()->family(), SteelProfiles::Family::universalBeam);
        // Digit 2 is consumed while the picker is open and moves the same session to universal
        // columns.
        QVERIFY(press(canvas, Qt::Key_2, QStringLiteral("2")));
        QVERIFY(canvas.session<ProfilePickerSession>());
        QCOMPARE(canvas.session<ProfilePickerSession>()->family(), SteelProfiles::Family::universalColumn);
        QVERIFY(!canvas.armedStamp());
        canvas.endSession<ProfilePickerSession>();

        const ToolSet& architectural = sets[3];
        LibraryController::shared().selectSet(architectural.id);
        QVERIFY(press(canvas, Qt::Key_1, QStringLiteral("1")));
        // In the architectural set the first tool is an ordinary one, so digit 1 arms it as the
        // stamp.
        QCOMPARE(canvas.armedStamp()->id, architectural.tools.first().id);
        canvas.disarmStamp();
        // The default library is put back here as well as in cleanup.
        LibraryController::shared().replaceLibrary(ToolLibrary::makeDefault());
    }

    void digitsFeedMoveCopyOrPlaceLibraryTools()
    {
        CanvasPane pane(CanvasPane::drawing());
        CanvasController& canvas = *pane.canvas;
        const Markup markup = CanvasPane::rectangle(0, 100, 100);
        pane.collection->add(markup, QStringLiteral("Add"));
        ToolSet set;
        // Seven copies of the stamp tool give digits 1 to 7 each a tool to place.
        for (int i = 0; i < 7; ++i)
            set.tools.append(stampTool());
        LibraryController::shared().replaceLibrary(ToolLibrary{1, {set}, set.id});

        canvas.select({markup.id});
        MoveCopySession::begin(canvas, CanvasController::MoveCopyMode::move);
        // The base point is set before any digit is typed, so the move is ready to take a
        // distance.
        canvas.session<MoveCopySession>()->setBasePoint({100, 100});
        // Without a calibration a move distance cannot be typed: 7 places the seventh tool.
        QVERIFY(press(canvas, Qt::Key_7, QStringLiteral("7")));
        // Index 6 is the seventh tool, the one digit 7 picks.
        QCOMPARE(canvas.armedStamp()->id, set.tools[6].id);
        canvas.disarmStamp();

        canvas.select({markup.id});
        // In rotate mode the digits form an angle, and a leading minus is accepted, so the draft
        // reads "-45".
        MoveCopySession::begin(canvas, CanvasController::MoveCopyMode::rotate);
        canvas.session<MoveCopySession>()->setBasePoint({100, 100});
        QVERIFY(press(canvas, Qt::Key_Minus, QStringLiteral("-")));
        QVERIFY(press(canvas, Qt::Key_4, QStringLiteral("4")));
        QVERIFY(press(canvas, Qt::Key_5, QStringLiteral("5")));
        QCOMPARE(canvas.session<MoveCopySession>()->distanceDraft, QStringLiteral("-45"));
        // An angle needs no calibration: the bar shows the typed angle and took the focus.
        const ChromePanel* bar = canvas.overlay()->panel(MarkupOverlayView::Bar::moveCopy);
        QVERIFY(bar->isVisible());
        QCOMPARE(qobject_cast<MoveCopyBar*>(bar->content())->field()->text(), QStringLiteral("-45"));
        // The bar already holds the focus, so typed entry no longer asks for it.
        QVERIFY(!canvas.typedEntryNeedsFocus());
        QVERIFY(!canvas.armedStamp());
        canvas.endSession<MoveCopySession>();

        // A move distance on a calibrated sheet; "-" is refused and offered on: no tool takes it.
        PageMetadata metadata;
        // A calibration of 1.0 on page 0 lets a move distance be typed.
        metadata.calibrations = {PageCalibration{1.0}};
        pane.collection->setMetadata(metadata, 0, QStringLiteral("Calibrate page"));
        MoveCopySession::begin(canvas, CanvasController::MoveCopyMode::move);
        canvas.session<MoveCopySession>()->setBasePoint({100, 100});
        QVERIFY(press(canvas, Qt::Key_7, QStringLiteral("7")));
        // Once a distance is being typed, a minus is not consumed and the draft stays "7".
        QVERIFY(!press(canvas, Qt::Key_Minus, QStringLiteral("-")));
        QCOMPARE(canvas.session<MoveCopySession>()->distanceDraft, QStringLiteral("7"));
        canvas.endSession<MoveCopySession>();

        // Fewer tools than the digit: not consumed.
        set.tools.resize(4);
        // The library is replaced again with the set cut down to four tools, because the shared
        // library holds its own copy of the set.
        LibraryController::shared().replaceLibrary(ToolLibrary{1, {set}, set.id});
        // Digit 5 is beyond the four tools, so no tool is placed and the key is passed on.
        QVERIFY(!press(canvas, Qt::Key_5, QStringLiteral("5")));
    }

    void digitsWhileDrawingOnACalibratedSheetOpenTheEntry()
    {
        // Digits typed while a shape is drawn on a calibrated sheet open the size entry (no
        // tool of the tool set is picked half way through the shape); the shape goes on.
        CanvasPane pane(CanvasPane::drawing());
        CanvasController& canvas = *pane.canvas;
        canvas.setActiveToolKind(ToolKind::rectangle);
        canvas.activeTool()->mouseDown({10, 10}, click());
        QVERIFY(!press(canvas, Qt::Key_3, QStringLiteral("3"))); // no scale, no tool set
        QVERIFY(!canvas.session<DimensionEntrySession>());
        PageMetadata metadata;
        metadata.calibrations = {PageCalibration{1.0}};
        // Calibrating page 0 is what makes the same digit open the size entry on the second try.
        pane.collection->setMetadata(metadata, 0, QStringLiteral("Calibrate page"));
        QVERIFY(press(canvas, Qt::Key_3, QStringLiteral("3")));
        // The period is consumed too and extends the draft to "3.".
        QVERIFY(press(canvas, Qt::Key_Period, QStringLiteral(".")));
        QVERIFY(canvas.session<DimensionEntrySession>());
        QCOMPARE(canvas.session<DimensionEntrySession>()->draft, std::optional<QString>(QStringLiteral("3.")));
        // Opening the entry does not stop the rectangle, which is still half drawn.
        QVERIFY(canvas.activeTool()->hasWorkInProgress());
    }
};

// QTEST_MAIN supplies main and the application object the tests run under. The moc include that
// follows is needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestCanvasController)
#include "TestCanvasController.moc"
