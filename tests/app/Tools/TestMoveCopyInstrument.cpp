/*
 * Tests the move, copy, rotate and scale instrument by driving MoveCopySession through
 * InstrumentPane, a blank two-sheet pane with click, hover and typing helpers. Each test selects
 * markups and starts a session in one mode. Clicks then set the base point, then the reference
 * point, and a final click or a typed value commits. Afterwards the test checks the stored
 * markups, the undo stack's count and text, the selection, and whether the session has ended.
 * Calibration decides whether typed millimetres convert to page points, and it changes what the
 * bar shows.
 */
#include "EditingPane.h"
#include "OverlayInput.h"
#include "Screenshots.h"
#include "TestSettingsStore.h"

#include "Foundation/AppSettings.h"
#include "Tools/DistanceBarContent.h"
#include "Tools/MoveCopyBar.h"
#include "Tools/MoveCopySession.h"
#include "Tools/MoveCopyTool.h"
#include "Widgets/ChromePanel.h"

#include "Measurement/PageMetadata.h"
#include "Persistence/UndoManager.h"

#include <QGuiApplication>
#include <QLineEdit>
#include <QStyleHints>
#include <QTest>
#include <QUndoStack>

#include <cmath>
#include <memory>

namespace {

using Mode = CanvasController::MoveCopyMode;

// Inclusive Euclidean test in page points; with the default 0.05, (0,0) against (0.03,0.04) is
// exactly 0.05 apart and counts as near.
bool near(const PagePoint& a, const PagePoint& b, double tolerance = 0.05)
{
    return std::hypot(a.x - b.x, a.y - b.y) <= tolerance;
}

// A pane at zoom 1 over a blank drawing of two sheets, optionally calibrated at 0.5 mm per
// page point.
struct InstrumentPane : EditingPane
{
    // Both sheets are 600 by 400 points; the calibration is passed only when asked for, so a plain
    // pane has no scale to turn typed millimetres into points.
    explicit InstrumentPane(bool calibrated = false)
        : EditingPane({TestPage{QSizeF(600, 400)}, TestPage{QSizeF(600, 400)}},
                      calibrated ? std::optional<double>(0.5) : std::nullopt)
    {
    }

    QUndoStack* stack() { return undo.stack(); }
    // A press where the last one was counts as a double click unless time has passed.
    void click(const PagePoint& p)
    {
        // Waits only when this press is within 1 pt of the last one. In typedRotationAndScale,
        // (200,200) is clicked in two sessions in a row, so the second press waits; (200,200) then
        // (210,200) is 10 pt apart and does not.
        if (lastClick && near(*lastClick, p, 1))
            OverlayInput::waitPastDoubleClick();
        OverlayInput::click(overlay(), at(p));
        // Kept across sessions, and not updated by calls made straight to the session's click,
        // which bypass this helper.
        lastClick = p;
    }
    std::optional<PagePoint> lastClick;
    void hover(const PagePoint& p) { OverlayInput::hover(overlay(), at(p)); }
    void begin(Mode mode, const QList<Markup>& markups)
    {
        // The selection is set first because MoveCopySession::begin is given only the canvas and
        // the mode, not the markups.
        select(markups);
        MoveCopySession::begin(canvas(), mode);
    }
    // Waits for the bar's field to take the keyboard, then types into it.
    QLineEdit* field()
    {
        // Null when no bar or field is showing, so callers can test for it instead of crashing on
        // a missing widget.
        if (!bar() || !bar()->field())
            return nullptr;
        QLineEdit* edit = bar()->field();
        // Focus reaches the field asynchronously, so this polls for up to 2000 ms. On timeout
        // qFail records the failure but does not leave the calling test, which is why the null
        // return must still be checked.
        if (!QTest::qWaitFor([edit] { return edit->hasFocus(); }, 2000)) {
            QTest::qFail("the bar's field did not take the keyboard", __FILE__, __LINE__);
            return nullptr;
        }
        return edit;
    }
    void type(const QString& text, int finalKey = Qt::Key_Return)
    {
        QLineEdit* edit = field();
        if (!edit)
            return;
        // Selecting first makes the typed text replace the old contents: after "1000" is refused
        // and left in the field, typing "2" gives "2", not "10002".
        edit->selectAll();
        QTest::keyClicks(edit, text);
        // The default Return commits the value; passing another key lets a test end the entry
        // differently.
        QTest::keyClick(edit, Qt::Key(finalKey));
    }
};

} // namespace

// QTest calls initTestCase once, then init before every test slot, then the slots in declaration
// order, each with a fresh InstrumentPane.
class TestMoveCopyInstrument : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestSettingsStore> m_store;

private slots:
    void initTestCase() { m_store = std::make_unique<TestSettingsStore>(); }

    // Runs before each test, so every test starts with the drawing aids off whatever an earlier
    // one changed, and clicks land where they are aimed.
    void init() { TestSettingsStore::turnDrawingAidsOff(); }

    // Base (100,100) to target (130,80) is a shift of (30,-20) applied to both boxes: a goes to
    // (130,80) and b from (200,100) to (230,80), as one "Move" step that keeps both selected.
    void moveByClicksIsOneStepAndRefusesPins()
    {
        InstrumentPane p;
        const Markup a = p.add(CanvasPane::rectangle(0, 100, 100));
        const Markup b = p.add(CanvasPane::rectangle(0, 200, 100));
        p.begin(Mode::move, {a, b});
        QVERIFY(p.canvas().session<MoveCopySession>());
        // Nothing previewed before the first click, and no bar on an uncalibrated sheet.
        p.hover({150, 150});
        QVERIFY(!p.canvas().session<MoveCopySession>()->tool()->hasWorkInProgress());
        p.click({100, 100});
        QVERIFY(p.canvas().session<MoveCopySession>()->basePoint);
        QVERIFY(!p.barShown());
        p.click({130, 80});
        QVERIFY(!p.canvas().session<MoveCopySession>());
        QVERIFY(near(p.stored(a).points[0], {130, 80}));
        QVERIFY(near(p.stored(b).points[0], {230, 80}));
        QCOMPARE(p.steps(), 1);
        QCOMPARE(p.stack()->undoText(), QStringLiteral("Move"));
        QCOMPARE(p.canvas().selectedIDs(), (QSet<QUuid>{a.id, b.id}));

        // A pinned markup can be copied but not moved, turned or scaled.
        Markup pinned = CanvasPane::rectangle(0, 300, 300);
        pinned.pinned = true;
        p.add(pinned);
        // Each of these four modes refuses to start on a pinned markup, leaving no session; plain
        // copy, below, does start.
        for (const Mode mode : {Mode::move, Mode::copyInstance, Mode::rotate, Mode::scale}) {
            p.begin(mode, {pinned});
            QVERIFY(!p.canvas().session<MoveCopySession>());
        }
        p.begin(Mode::copy, {pinned});
        QVERIFY(p.canvas().session<MoveCopySession>());
    }

    // Base (100,100) to (100,150) shifts the copies down 50. Copies get fresh group IDs, one per
    // source group, and lose pins and instance links, while the sources keep theirs.
    void copyMakesNewGroupsUnpinnedAndSelected()
    {
        InstrumentPane p;
        const QUuid g1 = QUuid::createUuid(), g2 = QUuid::createUuid();
        Markup a = CanvasPane::rectangle(0, 100, 100);
        a.groupID = g1;
        a.groupName = QStringLiteral("Stair");
        a.pinned = true;
        Markup b = CanvasPane::rectangle(0, 160, 100);
        b.groupID = g1;
        b.groupName = QStringLiteral("Stair");
        Markup c = CanvasPane::rectangle(0, 100, 200);
        c.groupID = g2;
        c.instanceID = QUuid::createUuid();
        c.instanceMemberID = QUuid::createUuid();
        for (const Markup& m : {a, b, c})
            p.add(m);
        p.begin(Mode::copy, {a, b, c});
        p.click({100, 100});
        p.click({100, 150});
        QVERIFY(!p.canvas().session<MoveCopySession>());
        QCOMPARE(p.steps(), 1);
        QCOMPARE(p.stack()->undoText(), QStringLiteral("Copy"));
        const QSet<QUuid> selected = p.canvas().selectedIDs();
        QCOMPARE(selected.size(), 3);
        QVERIFY(!selected.contains(a.id) && !selected.contains(b.id) && !selected.contains(c.id));
        QSet<QUuid> groups;
        for (const QUuid& id : selected) {
            const Markup copy = *p.pane.collection->markup(id);
            QVERIFY(!copy.isPinned());
            QVERIFY(!copy.instanceID && !copy.instanceMemberID && !copy.instanceFrame);
            QVERIFY(copy.groupID && copy.groupID != g1 && copy.groupID != g2);
            groups.insert(*copy.groupID);
            // The x coordinate is compared with itself, so only y is checked: the named group's
            // copies (a, b) go from 100 to 150, and c's copy from 200 to 250.
            QVERIFY(near(copy.points[0], {copy.points[0].x, copy.groupName ? 150.0 : 250.0}));
        }
        // Two groups copied give two new groups.
        QCOMPARE(groups.size(), 2);
        QVERIFY(p.stored(a).isPinned());
    }

    // The three loose sources and their copies share one instanceID and the name "Group 2"; "Group
    // 1" is already held by the markup added first.
    void copyAsInstanceGroupsLooseMarkups()
    {
        InstrumentPane p;
        Markup named = CanvasPane::rectangle(0, 500, 300);
        named.groupID = QUuid::createUuid();
        named.groupName = QStringLiteral("Group 1");
        p.add(named);
        const Markup a = p.add(CanvasPane::rectangle(0, 100, 100));
        const Markup b = p.add(CanvasPane::rectangle(0, 160, 100));
        const Markup c = p.add(CanvasPane::rectangle(0, 100, 140));
        p.begin(Mode::copyInstance, {a, b, c});
        p.click({100, 100});
        p.click({100, 250});
        QCOMPARE(p.steps(), 1);
        QCOMPARE(p.stack()->undoText(), QStringLiteral("Copy as instance"));
        for (const Markup& source : {a, b, c}) {
            QCOMPARE(p.stored(source).groupName, std::optional<QString>(QStringLiteral("Group 2")));
            QVERIFY(p.stored(source).instanceID);
        }
        const QSet<QUuid> selected = p.canvas().selectedIDs();
        QCOMPARE(selected.size(), 3);
        for (const QUuid& id : selected) {
            const Markup copy = *p.pane.collection->markup(id);
            QCOMPARE(copy.instanceID, p.stored(a).instanceID);
            QCOMPARE(copy.groupName, std::optional<QString>(QStringLiteral("Group 2")));
        }
        // One undo takes the copies and the links back.
        p.undo.undo();
        // Four markups remain after undo: the named one plus a, b and c. The sources lose the
        // group name they gained, so the copies and the links were one undo step.
        QCOMPARE(p.pane.collection->markups(0).size(), 4);
        QCOMPARE(p.stored(a).groupName, std::nullopt);
    }

    // The base (200,200) and reference (210,200) lie along +x. (200,210) gives 90; (200,190) gives
    // -90, stored as 270. (225,200) is 25 pt from the base against the reference's 10, a factor of
    // 2.5.
    void rotateAndScaleByClicks_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<PagePoint>("third");
        QTest::addColumn<double>("expected");
        // Base (200, 200) and reference (210, 200); the third click decides.
        QTest::newRow("rotate anticlockwise") << int(Mode::rotate) << PagePoint{200, 210} << 90.0;
        QTest::newRow("rotate clockwise") << int(Mode::rotate) << PagePoint{200, 190} << 270.0;
        QTest::newRow("scale 2.5") << int(Mode::scale) << PagePoint{225, 200} << 2.5;
    }

    void rotateAndScaleByClicks()
    {
        QFETCH(int, mode);
        QFETCH(PagePoint, third);
        QFETCH(double, expected);
        InstrumentPane p;
        const Markup box = p.add(CanvasPane::rectangle(0, 220, 220, 40, 20));
        p.begin(Mode(mode), {box});
        p.click({200, 200});
        // A reference within 0.01 pt of the base is no reference.
        p.canvas().session<MoveCopySession>()->click({200.005, 200});
        QVERIFY(!p.canvas().session<MoveCopySession>()->referencePoint);
        p.click({210, 200});
        QVERIFY(p.canvas().session<MoveCopySession>()->referencePoint);
        if (Mode(mode) == Mode::scale) {
            // A click on the base itself scales nothing; the instrument waits.
            p.canvas().session<MoveCopySession>()->click({200, 200});
            QVERIFY(p.canvas().session<MoveCopySession>());
        }
        p.click(third);
        QVERIFY(!p.canvas().session<MoveCopySession>());
        QCOMPARE(p.steps(), 1);
        const Markup after = p.stored(box);
        if (Mode(mode) == Mode::rotate) {
            QCOMPARE(p.stack()->undoText(), QStringLiteral("Rotate markup"));
            QVERIFY(std::abs(*after.rotation - expected) < 0.2);
        } else {
            QCOMPARE(p.stack()->undoText(), QStringLiteral("Scale markup"));
            // The 40 pt width times 2.5 is 100. The first point, (220,220), is 20,20 from the base
            // and scales to 45,45 from it, which is (250,250).
            QVERIFY(std::abs(after.geometryBounds().width - 40 * expected) < 0.1);
            QVERIFY(near(after.points[0], {250, 250}, 0.1));
        }
    }

    void aClickOnAnotherSheetEndsTheInstrument()
    {
        InstrumentPane p;
        const Markup box = p.add(CanvasPane::rectangle(0, 100, 100));
        p.begin(Mode::move, {box});
        p.click({100, 100});
        // The press lands on sheet 1 while the base is on sheet 0; the session ends with the box
        // unchanged and no step.
        p.pane.view->goToPage(1);
        CanvasPane::settle();
        p.click({50, 50});
        QVERIFY(!p.canvas().session<MoveCopySession>());
        QCOMPARE(p.stored(box), box);
        QCOMPARE(p.steps(), 0);
    }

    // The pane is calibrated at 0.5 mm per point. The pointer at (60,100) sets the direction as +x
    // from the base (40,100), and 250 mm is 500 pt, so the box goes to (540,100) and the keyboard
    // returns to the view.
    void typedMoveGoesTowardThePointer()
    {
        InstrumentPane p(true);
        const Markup box = p.add(CanvasPane::rectangle(0, 40, 100, 20, 20));
        p.begin(Mode::move, {box});
        p.click({40, 100});
        QVERIFY(p.barShown());
        QCOMPARE(p.bar()->distanceBar()->labelText(), QStringLiteral("Move"));
        QCOMPARE(p.bar()->distanceBar()->unitText(), QStringLiteral("mm"));
        p.hover({60, 100});
        // 250 mm at 0.5 mm per point is 500 points to the right.
        p.type(QStringLiteral("250"));
        QVERIFY(!p.canvas().session<MoveCopySession>());
        QVERIFY(near(p.stored(box).points[0], {540, 100}, 1e-6));
        QCOMPARE(p.steps(), 1);
        QVERIFY(p.pane.view->hasFocus());
    }

    // Each row must leave the session open, the text in the field and no step. With 0.001 mm per
    // point, 1e308 mm is 1e311 points, past the largest double.
    void typedNumbersThatDoNothing_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << QStringLiteral("0");
        QTest::newRow("negative") << QStringLiteral("-5");
        QTest::newRow("leading space") << QStringLiteral(" 12.5");
        QTest::newRow("unit") << QStringLiteral("12.5 mm");
        QTest::newRow("infinity") << QStringLiteral("inf");
        QTest::newRow("not a number") << QStringLiteral("nan");
        // Finite millimetres that would be infinite page points.
        QTest::newRow("beyond storage") << QStringLiteral("1e308");
        QTest::newRow("overflow") << QStringLiteral("1e999");
    }

    void typedNumbersThatDoNothing()
    {
        QFETCH(QString, text);
        InstrumentPane p(true);
        PageMetadata metadata;
        // The first sheet is recalibrated to 0.001 mm per point, so small typed millimetres become
        // many points.
        metadata.calibrations = {PageCalibration{1e-3}};
        p.pane.collection->setMetadata(metadata, 0, QStringLiteral("Calibrate page"));
        const Markup box = p.add(CanvasPane::rectangle(0, 40, 100, 20, 20));
        p.begin(Mode::copy, {box});
        p.click({40, 100});
        p.hover({60, 100});
        p.type(text);
        QVERIFY(p.canvas().session<MoveCopySession>());
        QCOMPARE(p.bar()->field()->text(), text);
        QCOMPARE(p.steps(), 0);
        // A decimal comma is a point: 0,01 mm is 10 points at 0.001 mm per point.
        p.type(QStringLiteral("0,01"));
        QVERIFY(!p.canvas().session<MoveCopySession>());
        QCOMPARE(p.pane.collection->markups(0).size(), 2);
    }

    // Steps accumulate across the four sessions: -90 adds one, 360 adds none, the refused 1000
    // adds none, 2 adds one, and the measured 100 mm adds one, for a total of 3.
    void typedRotationAndScale()
    {
        InstrumentPane p(true);
        const Markup box = p.add(CanvasPane::rectangle(0, 220, 220, 40, 20));

        // Rotate "-90" turns clockwise about the base point.
        p.begin(Mode::rotate, {box});
        p.click({200, 200});
        QCOMPARE(p.bar()->distanceBar()->labelText(), QStringLiteral("Rotate"));
        p.type(QStringLiteral("-90"));
        QVERIFY(!p.canvas().session<MoveCopySession>());
        QVERIFY(std::abs(*p.stored(box).rotation - 270) < 1e-9);
        QCOMPARE(p.steps(), 1);

        // 360 ends the instrument and changes nothing.
        p.begin(Mode::rotate, {box});
        p.click({200, 200});
        p.type(QStringLiteral("360"));
        QVERIFY(!p.canvas().session<MoveCopySession>());
        QCOMPARE(p.steps(), 1);

        // Scale "2" doubles; 1000 is refused and the instrument stays.
        p.begin(Mode::scale, {box});
        p.click({220, 220});
        // With no reference point the field takes a bare factor, shown with the multiplication
        // sign as its unit; after a reference the identity turns to the true variant and the unit
        // to mm.
        QCOMPARE(p.bar()->identity(), QStringLiteral("scale-field-false"));
        QCOMPARE(p.bar()->distanceBar()->unitText(), QString(QChar(0x00D7)));
        p.type(QStringLiteral("1000"));
        QVERIFY(p.canvas().session<MoveCopySession>());
        p.type(QStringLiteral("2"));
        QVERIFY(!p.canvas().session<MoveCopySession>());
        QVERIFY(std::abs(p.stored(box).geometryBounds().width - 80) < 1e-6);
        QCOMPARE(p.steps(), 2);
        QCOMPARE(p.stack()->undoText(), QStringLiteral("Scale markup"));

        // "100" with the reference 100 pt away is a real length: 100 mm = 200 pt, doubling.
        p.begin(Mode::scale, {box});
        p.click({220, 220});
        // The reference is 100 pt from the base. 100 mm at 0.5 mm per point is 200 pt, so the
        // factor is 200/100 = 2 and the width goes from 80 to 160.
        p.click({320, 220});
        QCOMPARE(p.bar()->identity(), QStringLiteral("scale-field-true"));
        QCOMPARE(p.bar()->distanceBar()->unitText(), QStringLiteral("mm"));
        p.type(QStringLiteral("100"));
        QVERIFY(!p.canvas().session<MoveCopySession>());
        QVERIFY(std::abs(p.stored(box).geometryBounds().width - 160) < 1e-6);
        QCOMPARE(p.steps(), 3);
    }

    // Escape steps back one stage at a time: from the field it drops the reference, on the sheet
    // it drops the base, and a further Escape ends the session with no step.
    void escapeStepsBack()
    {
        InstrumentPane p(true);
        const Markup box = p.add(CanvasPane::rectangle(0, 220, 220, 40, 20));
        p.begin(Mode::scale, {box});
        p.click({200, 200});
        p.click({250, 200});
        QVERIFY(p.barShown());
        // Escape in the bar: the reference goes, the base stays, the sheet has the keys.
        QLineEdit* edit = p.field();
        QVERIFY(edit);
        QTest::keyClick(edit, Qt::Key_Escape);
        QVERIFY(p.canvas().session<MoveCopySession>()->basePoint);
        QVERIFY(!p.canvas().session<MoveCopySession>()->referencePoint);
        QTRY_VERIFY(p.pane.view->hasFocus());
        // Escape on the sheet: the base goes; once more: the instrument ends.
        QTest::keyClick(p.pane.view.get(), Qt::Key_Escape);
        QVERIFY(p.canvas().session<MoveCopySession>());
        QVERIFY(!p.canvas().session<MoveCopySession>()->basePoint);
        QTest::keyClick(p.pane.view.get(), Qt::Key_Escape);
        QVERIFY(!p.canvas().session<MoveCopySession>());
        QCOMPARE(p.steps(), 0);
    }

    // Keys typed on the view go into distanceDraft and then into the field, with the caret at the
    // end and nothing selected. Typing "5" then makes "-45", and a rotation of -45 is stored as
    // 315.
    void digitsTypedOnTheSheetFeedTheBar()
    {
        InstrumentPane p;
        const Markup box = p.add(CanvasPane::rectangle(0, 220, 220, 40, 20));
        p.begin(Mode::rotate, {box});
        p.click({200, 200});
        QLineEdit* edit = p.field();
        QVERIFY(edit);
        // The sheet takes the keys again; what is typed there lands in the field, caret last.
        p.pane.view->setFocus();
        QTest::keyClicks(p.pane.view.get(), QStringLiteral("-4"));
        QCOMPARE(p.canvas().session<MoveCopySession>()->distanceDraft, std::optional<QString>(QStringLiteral("-4")));
        QTRY_VERIFY(edit->hasFocus());
        QCOMPARE(edit->text(), QStringLiteral("-4"));
        QTRY_COMPARE(edit->cursorPosition(), 2);
        QVERIFY(!edit->hasSelectedText());
        QTest::keyClicks(edit, QStringLiteral("5"));
        QTest::keyClick(edit, Qt::Key_Return);
        QVERIFY(std::abs(*p.stored(box).rotation - 315) < 1e-9);
    }

    // swingDegrees measures from the reference (10,0) to (0,-10) about the origin, giving -90, and
    // angleReadout writes it with a typographic minus. A value of -0.01 rounds to an unsigned
    // "0°", and factors show two decimals. acceptedNumber's second argument lets negatives through
    // but still refuses zero.
    void readouts()
    {
        // Under a decimal-comma locale too (the second run of this test).
        QCOMPARE(MoveCopyTool::angleReadout(22.5), QStringLiteral("22.5°"));
        QCOMPARE(MoveCopyTool::angleReadout(45), QStringLiteral("45°"));
        const double swing = MoveCopyTool::swingDegrees({0, 0}, {10, 0}, {0, -10});
        QVERIFY(std::abs(swing + 90) < 1e-9);
        QCOMPARE(MoveCopyTool::angleReadout(swing), QStringLiteral("\u221290°"));
        QCOMPARE(MoveCopyTool::angleReadout(-0.01), QStringLiteral("0°"));
        QCOMPARE(MoveCopyTool::factorReadout(0.5), QStringLiteral("× 0.50"));
        QCOMPARE(DistanceBarContent::acceptedNumber(QStringLiteral("12,5"), false), std::optional<double>(12.5));
        QCOMPARE(DistanceBarContent::acceptedNumber(QStringLiteral("-90"), true), std::optional<double>(-90));
        QCOMPARE(DistanceBarContent::acceptedNumber(QStringLiteral("0"), true), std::nullopt);
        QCOMPARE(DistanceBarContent::acceptedNumber(QStringLiteral("-5"), false), std::nullopt);
    }

    void previewFollowsThePointer()
    {
        InstrumentPane p;
        const Markup box = p.add(CanvasPane::rectangle(0, 220, 220, 60, 30));
        p.begin(Mode::rotate, {box});
        p.click({200, 200});
        p.click({260, 200});
        p.hover({200, 260});
        CanvasPane::settle();
        // The readout sits right of and below the pointer, and the ghost turned 90°.
        const QImage picture = p.overlay()->grab().toImage();
        const QPoint pointer = p.at({200, 260}).toPoint();
        // Counts pixels close to the instrument colour in red and blue and bluer than red by over
        // 40, in the band 12 to 32 px below and 12 to 60 px right of the pointer; more than 10
        // shows the readout is drawn there.
        int accent = 0;
        const QColor instrument = CanvasController::instrumentColor();
        for (int y = pointer.y() + 12; y < pointer.y() + 32; ++y) {
            for (int x = pointer.x() + 12; x < pointer.x() + 60; ++x) {
                const QColor c = picture.pixelColor(x, y);
                if (std::abs(c.red() - instrument.red()) < 40 && std::abs(c.blue() - instrument.blue()) < 40 &&
                    c.blue() > c.red() + 40)
                    ++accent;
            }
        }
        QVERIFY(accent > 10);
        // The preview's rectangle covers the turned ghost, the arms and the readout.
        const QRectF bounds = p.canvas().session<MoveCopySession>()->tool()->previewBounds();
        QVERIFY(bounds.contains(p.at({200, 200})));
        QVERIFY(bounds.contains(p.at({190, 270})));
        Screenshots::save(p.pane.view.get(), QStringLiteral("instrument-rotate.png"));

        // The session is ended before each begin so every mode starts fresh; nothing is committed,
        // so the step count stays at 0.
        p.canvas().endSession<MoveCopySession>();
        p.begin(Mode::scale, {box});
        p.click({200, 200});
        p.click({210, 200});
        p.hover({205, 200});
        Screenshots::save(p.pane.view.get(), QStringLiteral("instrument-scale.png"));
        p.canvas().endSession<MoveCopySession>();
        p.begin(Mode::copy, {box});
        p.click({220, 220});
        p.hover({320, 300});
        Screenshots::save(p.pane.view.get(), QStringLiteral("instrument-copy.png"));
        QCOMPARE(p.steps(), 0);
    }
};

QTEST_MAIN(TestMoveCopyInstrument)
#include "TestMoveCopyInstrument.moc"
