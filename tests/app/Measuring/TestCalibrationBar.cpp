// Calibrating a sheet through the calibration bar, as a user does: the bar opened for the
// pane's sheet, its pop-ups and buttons clicked, a reference line dragged over the sheet
// and its length typed.
#include "MeasuringPane.h"
#include "OverlayInput.h"
#include "TestSettingsStore.h"

#include "Canvas/MarkupOverlayView.h"
#include "Foundation/AppSettings.h"
#include "Measuring/CalibrationBar.h"
#include "Measuring/CalibrationSession.h"
#include "Measuring/MeasureTools.h"
#include "Properties/MeasurementControls.h"
#include "Widgets/BarPopUp.h"
#include "Widgets/ChromePanel.h"

#include "Symbols/SteelProfiles.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <cmath>
#include <algorithm>
#include <limits>

namespace {

// Finds the panel the overlay keeps for the canvas's current CalibrationSession. Because the
// lookup goes through the session, and closing ends the session, the checks made after closing use
// calibrationPanelShows instead.
ChromePanel* panelOf(MeasuringPane& p)
{
    return p.pane.overlay->sessionPanel(p.pane.overlay->canvas()->session<CalibrationSession>());
}

// Whether a calibration panel shows over the pane's window, whichever session it was made for.
bool calibrationPanelShows(MeasuringPane& p)
{
    // Searches every ChromePanel under the overlay's window instead of going through a session, so
    // it still answers after the session has ended.
    const QList<ChromePanel*> panels = p.pane.overlay->window()->findChildren<ChromePanel*>();
    return std::any_of(panels.begin(), panels.end(), [](const ChromePanel* panel) {
        return panel->isVisible() && qobject_cast<CalibrationBar*>(panel->content());
    });
}

CalibrationBar* barOf(MeasuringPane& p)
{
    // Returns nullptr when no panel is found or when the panel holds something other than a
    // CalibrationBar, so callers check the result before using it.
    ChromePanel* panel = panelOf(p);
    return panel ? qobject_cast<CalibrationBar*>(panel->content()) : nullptr;
}

// The status bar's scale indicator opens the bar this way.
CalibrationBar* openBar(MeasuringPane& p)
{
    // Starts a measuring session on the pane's canvas. The pane is settled before the bar is
    // looked up, as the tests do after each step that changes what is shown.
    CalibrationSession::begin(p.canvas(), false, CalibrationSession::Purpose::measure);
    p.settle();
    return barOf(p);
}

void pick(BarPopUp* popUp, const QString& title)
{
    // Matches items by exact title and triggers the first match's action, as choosing it from the
    // menu would.
    for (int i = 0; i < popUp->items().size(); ++i) {
        if (popUp->items().at(i).title == title) {
            popUp->actionFor(i)->trigger();
            return;
        }
    }
    // QFAIL returns only from this helper. The calling test goes on to its next check with the
    // failure already recorded.
    QFAIL(qPrintable(QStringLiteral("no item ") + title));
}

bool shows(QWidget* widget)
{
    // Accepts null. Visibility is judged against the widget's own window, so a part hidden inside
    // the bar reads as not shown whether or not that window is on screen.
    return widget && widget->isVisibleTo(widget->window());
}

} // namespace

class TestCalibrationBar : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestSettingsStore> m_store;

private slots:
    void initTestCase()
    {
        // The store lasts for the whole test case and backs the settings written next.
        m_store = std::make_unique<TestSettingsStore>();
        // Snapping and the angle lock are turned off so a dragged line ends where the pointer is
        // released.
        AppSettings::instance().setValue(AppSettings::snapToLineworkKey, false);
        AppSettings::instance().setValue(AppSettings::angleLockKey, false);
    }

    void sheetAndScale_data()
    {
        QTest::addColumn<QSizeF>("page");
        QTest::addColumn<QString>("chosenSheet");
        QTest::addColumn<QString>("shownSheet");
        QTest::addColumn<QString>("note");
        QTest::addColumn<bool>("warning");
        QTest::addColumn<QString>("use");
        QTest::addColumn<double>("mmPerPoint");
        // The A1 scale is A1's 841 mm long side at 1:100 over its 2384 points: 84100 / 2384 ≈
        // 35.27685 mm per point. The note shows this cut to three places.
        QTest::newRow("an A1 sheet") << MeasuringPane::a1 << QString() << "A1"
                                     << "Sheet matches A1 · 1 pt = 35.277 mm" << false << "Use 1:100"
                                     << 35.27684563758389;
        // The page is measured against the chosen A1 sheet: 841 mm at 1:100 over 1191 points, 100
        // × 841 / 1191 ≈ 70.6 mm per point. That is about twice A1's 35.28, so the note reports
        // 50% and 1:200 as an orange warning.
        QTest::newRow("an A3 print of an A1 sheet")
            << MeasuringPane::a3 << "A1"
            << "A1"
            << "Page prints at 50% of A1 — measures as 1:200" << true << "Use 1:200" << 100 * 841.0 / 1191;
        // No sheet is chosen, so the guess stands. 37.5 mm per point over a point's 25.4 / 72 ≈
        // 0.3528 mm gives 1:106.3.
        QTest::newRow("US letter") << MeasuringPane::letter << QString() << "A4"
                                   << "Page prints at 94% of A4 — measures as 1:106.3" << true << "Use 1:106.3" << 37.5;
    }

    void sheetAndScale()
    {
        QFETCH(QSizeF, page);
        QFETCH(QString, chosenSheet);
        QFETCH(QString, shownSheet);
        QFETCH(QString, note);
        QFETCH(bool, warning);
        QFETCH(QString, use);
        QFETCH(double, mmPerPoint);
        // Each row builds its own pane from its page size, so no calibration carries over between
        // rows.
        MeasuringPane p(page);
        CalibrationBar* bar = openBar(p);
        QVERIFY(bar);
        QVERIFY(panelOf(p)->isVisible());
        QCOMPARE(bar->title()->text(), QStringLiteral("Calibrate this page"));
        // The bar opens in preset mode at 1:100 with 13 scales offered. The sheet pop-up shows and
        // the manual instruction stays hidden.
        QCOMPARE(bar->scalePopUp()->shownTitle(), QStringLiteral("1:100"));
        QCOMPARE(bar->scalePopUp()->items().size(), 13);
        QVERIFY(shows(bar->sheetPopUp()));
        QVERIFY(!shows(bar->instruction()));
        // An empty chosenSheet keeps the sheet the bar guessed from the page size.
        if (!chosenSheet.isEmpty())
            pick(bar->sheetPopUp(), chosenSheet);
        QCOMPARE(bar->sheetPopUp()->shownTitle(), shownSheet);
        QCOMPARE(bar->presetNote()->text(), note);
        // The warning is carried by the orange ink in the note's style sheet.
        QCOMPARE(bar->presetNote()->styleSheet().contains(QLatin1String(CalibrationBar::orangeInk)), warning);
        QCOMPARE(bar->presetUseButton()->text(), use);

        // Using the preset applies the scale and ends the session. Afterward the bar can only be
        // found by the widget search.
        QTest::mouseClick(bar->presetUseButton(), Qt::LeftButton);
        p.settle();
        QVERIFY(!p.canvas().session<CalibrationSession>());
        QVERIFY(!calibrationPanelShows(p));
        QVERIFY(p.calibration());
        QCOMPARE(p.calibration()->mmPerPoint, mmPerPoint);
        // The calibration is recorded as one undoable step named "Calibrate page".
        QCOMPARE(p.stack()->undoText(), QStringLiteral("Calibrate page"));
    }

    // A /UserUnit page keeps its markups in its own units, each userUnit points: its sheet
    // is matched by its size in points, its scale is per unit, and the bar and the status
    // of the scale still read as the drawing scale.
    void aUserUnitPageMeasuresInItsUnits_data()
    {
        QTest::addColumn<double>("userUnit");
        QTest::addColumn<QString>("oneUnit");
        // One unit at 1:100 is userUnit × 35.27685 mm: 72 gives ≈ 2539.9, read as "2540 mm", and 2
        // gives ≈ 70.6, read as "71 mm".
        QTest::newRow("72 points") << 72.0 << QStringLiteral("2540 mm");
        QTest::newRow("2 points") << 2.0 << QStringLiteral("71 mm");
    }

    void aUserUnitPageMeasuresInItsUnits()
    {
        QFETCH(double, userUnit);
        QFETCH(QString, oneUnit);
        // An A1 sheet: 594 × 841 mm, set in units of userUnit points.
        MeasuringPane p(TestPage{QSizeF(1684 / userUnit, 2384 / userUnit), 0, userUnit});
        CalibrationBar* bar = openBar(p);
        QVERIFY(bar);
        QCOMPARE(bar->sheetPopUp()->shownTitle(), QStringLiteral("A1"));
        QCOMPARE(bar->presetUseButton()->text(), QStringLiteral("Use 1:100"));
        QCOMPARE(bar->presetNote()->text(), QStringLiteral("Sheet matches A1 · 1 pt = 35.277 mm"));
        QTest::mouseClick(bar->presetUseButton(), Qt::LeftButton);
        p.settle();
        QVERIFY(p.calibration());
        // Given userUnit, the label reads 1:100 in both rows, although the stored scale is per
        // unit.
        QCOMPARE(p.calibration()->scaleLabel(userUnit), QStringLiteral("1:100"));

        // The line runs from x 2 to x 3, so it is one unit long and reads the stored millimetres
        // per unit.
        Markup line = makeMarkup(MarkupKind::measurement, {{2, 3}, {3, 3}});
        line.measurement =
            MeasurementInfo::make(MeasurementType::length, p.calibration()->mmPerPoint, MeasurementUnit::millimetres);
        QCOMPARE(line.measurementValueText(), oneUnit);
        // The properties bar names the sheet's scale as the calibration bar does.
        MeasurementControls controls(p.canvas(), line);
        QCOMPARE(controls.scaleCaption()->text(), QStringLiteral("1:100"));
    }

    void theScalePopUpChangesTheScale()
    {
        MeasuringPane p;
        CalibrationBar* bar = openBar(p);
        // Picking a scale changes what the pop-up and the use button show, but applies nothing
        // until the button is used.
        pick(bar->scalePopUp(), QStringLiteral("1:50"));
        QCOMPARE(bar->scalePopUp()->shownTitle(), QStringLiteral("1:50"));
        QCOMPARE(bar->presetUseButton()->text(), QStringLiteral("Use 1:50"));
        // The close button leaves the sheet as it was.
        QTest::mouseClick(bar->closeButton(), Qt::LeftButton);
        p.settle();
        QVERIFY(!p.canvas().session<CalibrationSession>());
        QVERIFY(!p.calibration());
        // Nothing at all is on the undo stack: closing neither calibrates nor records a step.
        QCOMPARE(p.stack()->count(), 0);
    }

    // Without a page to read, the sheet guess is the nearest to nothing and no scale is
    // offered: nothing can be applied.
    void aPageOfNoSizeOffersNoScale()
    {
        MeasuringPane p;
        // The session is built directly rather than through begin, so no bar is shown. The pane's
        // page reads as zero by zero points.
        CalibrationSession session(p.canvas(), 7, false, CalibrationSession::Purpose::measure);
        QCOMPARE(session.pageSizePoints(), QSizeF(0, 0));
        QCOMPARE(session.sheet().name, QStringLiteral("A4"));
        QVERIFY(!session.presetResult());
        QVERIFY(!session.shrinkWarningPercent());
        QVERIFY(!session.calibration());
        // apply is still called, to show it stores nothing when there is no preset result.
        session.apply();
        QVERIFY(!p.calibration());
    }

    // A section chosen on an uncalibrated sheet waits for the calibration; closing the bar
    // forgets it.
    void closingTheBarForgetsAPendingSection()
    {
        MeasuringPane p;
        // The placeProfile purpose gives the bar its own title, and the pending designation is
        // what closing has to drop.
        CalibrationSession::begin(p.canvas(), true, CalibrationSession::Purpose::placeProfile)
            ->setPendingProfileDesignation(QStringLiteral("310UB40.4"));
        p.settle();
        CalibrationBar* bar = barOf(p);
        QCOMPARE(bar->title()->text(), QStringLiteral("Calibrate this page to place the profile at true scale"));
        // No settle comes before the next check: the session is already gone when the click
        // returns.
        QTest::mouseClick(bar->closeButton(), Qt::LeftButton);
        QVERIFY(!p.canvas().session<CalibrationSession>());
        // A later calibration of the sheet arms nothing.
        CalibrationSession::begin(p.canvas(), false, CalibrationSession::Purpose::measure)->applyCalibration(PageCalibration{1.0});
        QVERIFY(!p.canvas().armedStamp());
    }

    void knownDimension_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("use");
        QTest::addColumn<double>("mmPerPoint");
        // The drawn line is 200 points, so 1500 mm gives 1500 / 200 = 7.5 mm per point, and 7.5 /
        // 0.3528 ≈ 21.3 shows as 1:21.3.
        QTest::newRow("1500") << "1500"
                              << "Use 1:21.3" << 7.5;
        // 1500.5 / 200 = 7.5025 mm per point is still 1:21.3 to one decimal.
        QTest::newRow("decimal comma") << "1500,5"
                                       << "Use 1:21.3" << 1500.5 / 200;
        // "1,500" reads as 1.5 mm: 1.5 / 200 = 0.0075 mm per point, about 1:0.02, which shows as
        // 1:0.0 to one decimal.
        QTest::newRow("a comma is a decimal mark") << "1,500"
                                                   << "Use 1:0.0" << 1.5 / 200;
        // Rows with an empty use expect the text to be refused: no use button shows, and Return
        // leaves the session open with nothing stored.
        QTest::newRow("a space inside") << "1 500" << QString() << 0.0;
        QTest::newRow("a space before") << " 1500" << QString() << 0.0;
        QTest::newRow("a unit after") << "1500 mm" << QString() << 0.0;
        QTest::newRow("zero") << "0" << QString() << 0.0;
        QTest::newRow("negative") << "-3" << QString() << 0.0;
        // Beyond what a number holds: it would make every measurement of the sheet infinite
        // and its record unwritable.
        QTest::newRow("overflowing") << "1e400" << QString() << 0.0;
    }

    void knownDimension()
    {
        QFETCH(QString, typed);
        QFETCH(QString, use);
        QFETCH(double, mmPerPoint);
        MeasuringPane p;
        CalibrationBar* bar = openBar(p);
        // The manual button switches to drawing a reference line. The session's line tool becomes
        // the canvas's active tool until a line is drawn.
        QTest::mouseClick(bar->manualButton(), Qt::LeftButton);
        p.settle();
        QVERIFY(shows(bar->instruction()));
        QCOMPARE(bar->instruction()->text(),
                 QStringLiteral("Drag a line over a dimension you know.\nShift keeps it straight."));
        QVERIFY(!shows(bar->lengthField()));
        QCOMPARE(p.canvas().activeTool(), static_cast<ToolController*>(p.canvas().session<CalibrationSession>()->lineTool()));

        // A 200-point line dragged over the sheet.
        p.overlay()->window()->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(p.overlay()->window()));
        const PagePoint from{700, 1200};
        // A horizontal drag of 200 page points, so the expected scale is the typed millimetres
        // over 200.
        OverlayInput::drag(p.overlay(), p.at(from), p.at({from.x + 200, from.y}));
        p.settle();
        // The length is typed next, without a click into its field.
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(bar->lengthField()));
        const std::optional<CalibrationSession::Line> line = p.canvas().session<CalibrationSession>()->drawnLine();
        QVERIFY(line);
        QVERIFY(std::abs(line->a.distance(line->b) - 200) < 0.01);
        QVERIFY(!shows(bar->instruction()));
        QVERIFY(shows(bar->lengthField()));
        // Once a line exists, the line tool is no longer active, so further drags over the sheet
        // do not replace the line.
        QVERIFY(p.canvas().activeTool() != p.canvas().session<CalibrationSession>()->lineTool());

        QTest::keyClicks(bar->lengthField(), typed);
        // The text is kept exactly as typed, spaces and units included. Whether it is usable shows
        // only through the use button.
        QCOMPARE(p.canvas().session<CalibrationSession>()->typedLengthMM(), typed);
        QVERIFY(shows(bar->redrawButton()));
        QCOMPARE(shows(bar->manualUseButton()), !use.isEmpty());
        if (!use.isEmpty())
            QCOMPARE(bar->manualUseButton()->text(), use);
        // With a usable length, Return applies the scale and closes the bar. Otherwise the session
        // stays open.
        QTest::keyClick(bar->lengthField(), Qt::Key_Return);
        p.settle();
        if (use.isEmpty()) {
            QVERIFY(p.canvas().session<CalibrationSession>());
            QVERIFY(!p.calibration());
            QCOMPARE(p.stack()->count(), 0);
        } else {
            QVERIFY(!p.canvas().session<CalibrationSession>());
            // Compared with a tolerance, since quotients such as 1500.5 / 200 need not come out
            // bit-equal from the bar's arithmetic.
            QVERIFY(std::abs(p.calibration()->mmPerPoint - mmPerPoint) < 1e-9);
        }
    }

    void aShortReferenceLineIsDroppedAndRedrawStartsOver()
    {
        MeasuringPane p;
        CalibrationBar* bar = openBar(p);
        QTest::mouseClick(bar->manualButton(), Qt::LeftButton);
        const PagePoint from{700, 1200};
        // A drag of 8 to the right is too short to keep as a reference line, so the instruction
        // keeps showing.
        OverlayInput::drag(p.overlay(), p.at(from), p.at(p.right(from, 8)));
        p.settle();
        QVERIFY(!p.canvas().session<CalibrationSession>()->drawnLine());
        QVERIFY(shows(bar->instruction()));
        // From elsewhere: a press where the last one was would be a double click.
        const PagePoint again{from.x, from.y - 100};
        // This drag starts 100 higher and runs 12 to the right, which is long enough to keep.
        OverlayInput::drag(p.overlay(), p.at(again), p.at(p.right(again, 12)));
        p.settle();
        QVERIFY(p.canvas().session<CalibrationSession>()->drawnLine());
        // The length is typed so that the redraw can be seen to clear it too.
        QTest::keyClicks(bar->lengthField(), QStringLiteral("900"));
        QTest::mouseClick(bar->redrawButton(), Qt::LeftButton);
        p.settle();
        // Redraw drops both the line and the typed length, and the instruction shows again.
        QVERIFY(!p.canvas().session<CalibrationSession>()->drawnLine());
        QVERIFY(p.canvas().session<CalibrationSession>()->typedLengthMM().isEmpty());
        QVERIFY(shows(bar->instruction()));
        // Back to the other mode and again: the mode switch keeps the other mode's values.
        QTest::mouseClick(bar->presetButton(), Qt::LeftButton);
        QVERIFY(shows(bar->presetUseButton()));
        // Escape over the sheet closes the bar without calibrating.
        QTest::keyClick(p.sheetView(), Qt::Key_Escape);
        p.settle();
        QVERIFY(!p.canvas().session<CalibrationSession>());
        QVERIFY(!p.calibration());
    }

    // Calibrating brings the sheet's lengths, page-scale triangles and placed sections to
    // the new scale; counts and the members of a group with its own scale keep theirs. One
    // undo takes it all back, the old scale included.
    void calibratingRescalesTheSheetAsOneStep()
    {
        MeasuringPane p;
        // The sheet starts at 10 mm per point, which the undo has to bring back.
        p.calibrate(10);
        MarkupCollection& collection = *p.pane.collection;

        Markup length = makeMarkup(MarkupKind::measurement, {{100, 100}, {300, 100}});
        length.measurement = MeasurementInfo::make(MeasurementType::length, 10, MeasurementUnit::millimetres);
        Markup triangle = makeMarkup(MarkupKind::triangle, {{400, 400}, {500, 400}, {500, 450}});
        triangle.triangle = TriangleSpec::make({TriangleValue::sideA, TriangleValue::sideB}, 10, true,
                                               MeasurementUnit::millimetres, std::nullopt, TriangleLabels{});
        Markup count = makeMarkup(MarkupKind::measurement, {{50, 50}, {60, 60}});
        count.measurement = MeasurementInfo::make(MeasurementType::count, 10, MeasurementUnit::millimetres);
        Markup member = makeMarkup(MarkupKind::measurement, {{100, 600}, {200, 600}});
        member.measurement = MeasurementInfo::make(MeasurementType::length, 5, MeasurementUnit::millimetres);
        // The group's own 5 mm per point governs this member, so calibrating the sheet must leave
        // it alone.
        member.groupID = QUuid::createUuid();
        member.groupMMPerPoint = 5;
        const SteelProfiles::Section section = SteelProfiles::all().first();
        Markup placed = makeMarkup(MarkupKind::steelProfile, {{800, 800}, {900, 900}});
        placed.profileDesignation = section.designation;
        // The section is sized for the old scale of 10, so calibrating has to size it again for
        // the new one.
        placed = placed.sizedToTrueScale(10);
        for (const Markup& markup : {length, triangle, count, member, placed})
            collection.add(markup, QStringLiteral("Add"));
        // Closing the group first keeps the adds out of the calibration's step, so the step count
        // taken next is an exact baseline.
        p.undo.closeGroup();
        const int steps = p.stack()->count();

        CalibrationBar* bar = openBar(p);
        QTest::mouseClick(bar->presetUseButton(), Qt::LeftButton);
        p.settle();
        // The A1 preset at 1:100, the scale the Use button applies for this pane.
        const double scale = MeasuringPane::a1At100;
        QCOMPARE(p.calibration()->mmPerPoint, scale);
        QCOMPARE(collection.markup(length.id)->measurement->mmPerPoint, scale);
        QCOMPARE(collection.markup(triangle.id)->triangle->unitsPerPoint, scale);
        // The count and the grouped member compare equal to what was added: neither takes the
        // sheet's new scale.
        QCOMPARE(*collection.markup(count.id), count);
        QCOMPARE(*collection.markup(member.id), member);
        QCOMPARE(*collection.markup(placed.id), placed.sizedToTrueScale(scale));
        // Shows that resizing changed the section, so the comparison before it proves more than an
        // unchanged markup would.
        QVERIFY(*collection.markup(placed.id) != placed);
        p.undo.closeGroup();
        // The calibration and every rescaled markup make up a single step on the stack.
        QCOMPARE(p.stack()->count(), steps + 1);
        QCOMPARE(p.stack()->undoText(), QStringLiteral("Calibrate page"));

        // One undo restores the scale of 10 and each markup as it was added.
        p.stack()->undo();
        QCOMPARE(p.calibration()->mmPerPoint, 10.0);
        for (const Markup& markup : {length, triangle, count, member, placed})
            QCOMPARE(*collection.markup(markup.id), markup);
    }

    // A scale that is not a finite number above 0 is never stored, however it comes.
    void anUnusableScaleChangesNothing_data()
    {
        QTest::addColumn<double>("mmPerPoint");
        QTest::newRow("infinite") << std::numeric_limits<double>::infinity();
        QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN();
        QTest::newRow("zero") << 0.0;
        QTest::newRow("negative") << -2.0;
    }

    void anUnusableScaleChangesNothing()
    {
        QFETCH(double, mmPerPoint);
        MeasuringPane p;
        openBar(p);
        // The value is applied straight to the session rather than through the bar, so the refusal
        // has to come from the session itself.
        p.canvas().session<CalibrationSession>()->applyCalibration(PageCalibration{mmPerPoint});
        // A refused value leaves the session open, stores no calibration and adds no step.
        QVERIFY(p.canvas().session<CalibrationSession>());
        QVERIFY(!p.calibration());
        QCOMPARE(p.stack()->count(), 0);
    }
};

QTEST_MAIN(TestCalibrationBar)
#include "TestCalibrationBar.moc"
