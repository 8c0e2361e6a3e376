// The strip along the bottom of a drawing window: what it reports of the focused pane and
// what its switches write.
#include "Measuring/CalibrationSession.h"
#include "ShellTestSupport.h"

#include "Canvas/CanvasController.h"
#include "Details/AppDetailLibrary.h"
#include "SheetView/DrawingView.h"
#include "SheetView/ViewerStatus.h"
#include "Shell/DocumentWindowView.h"
#include "Shell/SplitCanvasView.h"
#include "Shell/SplitController.h"
#include "Shell/StatusBarView.h"
#include "Editing/SnipClipboard.h"
#include "Snips/SnipMemoryMenu.h"
#include "Widgets/PullDownMenu.h"

#include "Measurement/MeasurementInfo.h"
#include "Measurement/PageMetadata.h"
#include "Persistence/MarkupCollection.h"

#include <QLabel>
#include <QMenu>
#include <QRegularExpression>
#include <QToolButton>

namespace {

// Turns menu items into their titles, with a dash for each separator, so a whole menu can be
// compared with one string list, as in the second-pane choices that end "—", "Close split".
QStringList titles(const QList<PullDownMenu::Item>& items)
{
    QStringList result;
    for (const PullDownMenu::Item& item : items)
        result.append(item.isSeparator ? QStringLiteral("—") : item.title);
    return result;
}

// Collects the titles of the checked items only. An empty list means nothing is checked, which is
// how the tests read "no step held" or "no second pane chosen".
QStringList checkedTitles(const QList<PullDownMenu::Item>& items)
{
    QStringList result;
    for (const PullDownMenu::Item& item : items) {
        if (item.checked)
            result.append(item.title);
    }
    return result;
}

// Searches the items in order and returns the first whose title matches, or null when none does,
// so a test can reach an item's action by the words the user reads.
const PullDownMenu::Item* itemTitled(const QList<PullDownMenu::Item>& items, const QString& title)
{
    for (const PullDownMenu::Item& item : items) {
        if (item.title == title)
            return &item;
    }
    return nullptr;
}

// The menu the user sees when the button opens: what it lists and what an item does.
QList<QAction*> openedMenu(PullDownMenu* button)
{
    QMenu* menu = button->menu();
    // Emitting aboutToShow runs whatever is connected to it, as when the menu really opens, before
    // its actions are read.
    emit menu->aboutToShow();
    return menu->actions();
}

// Builds a length measurement from (100, 100) to (200, 100), 100 points long, on the given sheet,
// with mmPerPoint passed to MeasurementInfo::make in millimetres. Sheet 0 is the one shown in a
// fresh drawing, so the legend test uses sheet 1 to mean "not on the current sheet".
Markup lengthOn(int page, double mmPerPoint)
{
    Markup markup;
    markup.pageIndex = page;
    markup.kind = MarkupKind::measurement;
    markup.points = {PagePoint{100, 100}, PagePoint{200, 100}};
    markup.measurement = MeasurementInfo::make(MeasurementType::length, mmPerPoint, MeasurementUnit::millimetres);
    return markup;
}

} // namespace

// Each test opens new drawings in one shared shell environment, reads the bar after a refresh, and
// settles the event loop before checking anything that a signal updates.
class TestStatusBarView : public QObject
{
    Q_OBJECT

    std::unique_ptr<ShellEnvironment> m_env;

    // Opens a new drawing with the given sheet count through the shared environment.
    AmbrelithDocument* openDrawing(const QString& name, int pages) { return m_env->openNew(name, pages); }

    static StatusBarView* barOf(AmbrelithDocument* document)
    {
        StatusBarView* bar = document->window()->statusBar();
        // Refreshing before returning makes the bar's texts match the drawing as it was just
        // opened, so the first checks need no settle.
        bar->refresh();
        return bar;
    }

private slots:
    // The environment lives for the whole test case, while each test's drawings are cleared in
    // cleanup.
    void initTestCase() { m_env = std::make_unique<ShellEnvironment>(); }
    void cleanupTestCase() { m_env.reset(); }

    void cleanup()
    {
        // Clears the drawings, the shared snip memory and every settings key listed as resettable.
        // Without this, a chip clicked or a snip remembered in one test would show in the next;
        // for example, the wheel chip set to scroll would not read "Wheel zooms" again.
        ShellEnvironment::clear();
        SnipClipboard::shared().clear();
        for (const QString& key : AppSettings::resetKeys())
            AppSettings::instance().remove(key);
    }

    // Whole degrees show no decimals and fractional steps keep their one decimal place: 15 reads
    // "15°" and 22.5 reads "22.5°".
    void stepLabels_data()
    {
        QTest::addColumn<double>("degrees");
        QTest::addColumn<QString>("label");
        QTest::newRow("whole") << 15.0 << QStringLiteral("15°");
        QTest::newRow("right angle") << 90.0 << QStringLiteral("90°");
        QTest::newRow("half") << 22.5 << QStringLiteral("22.5°");
        QTest::newRow("other fraction") << 12.5 << QStringLiteral("12.5°");
    }

    void stepLabels()
    {
        QFETCH(double, degrees);
        QFETCH(QString, label);
        // stepLabel is static, so it is checked without opening any drawing.
        QCOMPARE(CanvasController::stepLabel(degrees), label);
    }

    void aFreshProfileShowsTheDefaults()
    {
        AmbrelithDocument* plan = openDrawing(QStringLiteral("Plan.pdf"), 3);
        StatusBarView* bar = barOf(plan);
        DocumentWindowView* view = plan->window();
        QVERIFY(bar->isVisible());
        // Across the whole width, under the panes.
        QCOMPARE(bar->width(), view->width());
        // A QRect's bottom() is top plus height minus one, so a top greater than the canvas's
        // bottom means the bar starts strictly below the panes.
        QVERIFY(bar->geometry().top() > view->splitCanvas()->geometry().bottom());

        QCOMPARE(bar->calibrationButton()->text(), QStringLiteral("Not calibrated"));
        QCOMPARE(bar->sheetText()->text(), QStringLiteral("Sheet 1 of 3"));
        // The starting zoom depends on how the window fits the sheet, so only its form is checked:
        // a whole number with no leading zero, followed by a percent sign.
        QVERIFY(QRegularExpression(QStringLiteral("^[1-9][0-9]*%$")).match(bar->zoomText()->text()).hasMatch());
        QCOMPARE(bar->snapChip()->text(), QStringLiteral("Snap on"));
        // isOn reads the chip's on state, apart from its text.
        QVERIFY(StatusBarView::isOn(bar->snapChip()));
        QCOMPARE(bar->angleChip()->text(), QStringLiteral("Angle free"));
        QVERIFY(!StatusBarView::isOn(bar->angleChip()));
        QCOMPARE(bar->wheelChip()->text(), QStringLiteral("Wheel zooms"));
        QCOMPARE(bar->pageDisplayChip()->text(), QStringLiteral("Page by page"));
        QCOMPARE(bar->secondPaneMenu()->text(), QStringLiteral("Split off"));
        // The controls for an open split, for a remembered snip and for placing a legend stay
        // hidden in a fresh drawing.
        QVERIFY(bar->splitOnChip()->isHidden());
        QVERIFY(bar->orientationButton()->isHidden());
        QVERIFY(bar->groupScaleNote()->isHidden());
        QVERIFY(bar->snipMenu()->isHidden());
        QVERIFY(bar->fileAsDetailButton()->isHidden());
        QVERIFY(bar->placeLegendButton()->isHidden());

        // The sheet text follows the pane.
        plan->split()->primary()->pdfView()->goToSheet(2);
        // The bar follows the pane through signals, so the event loop must settle before the text
        // is read.
        ShellEnvironment::settle();
        QCOMPARE(bar->sheetText()->text(), QStringLiteral("Sheet 3 of 3"));
        // So does the zoom: a scale of 1.5 reads as 150 per cent.
        plan->split()->primary()->pdfView()->setScaleFactor(1.5);
        ShellEnvironment::settle();
        QCOMPARE(bar->zoomText()->text(), QStringLiteral("150%"));
    }

    void theScaleAndTheCalibrationButton()
    {
        AmbrelithDocument* plan = openDrawing(QStringLiteral("Plan.pdf"), 2);
        StatusBarView* bar = barOf(plan);
        CanvasController* canvas = plan->split()->focused();

        // The button toggles calibration on the focused canvas: the first click starts a session
        // and the second ends it.
        bar->calibrationButton()->click();
        QVERIFY(canvas->session<CalibrationSession>());
        bar->calibrationButton()->click();
        QVERIFY(!canvas->session<CalibrationSession>());

        PageMetadata metadata = plan->collection()->metadata(0);
        // One calibration of 100 times the paper millimetres per point reads as 1:100 in
        // millimetres. With nothing selected, there is no group note.
        metadata.calibrations = {PageCalibration{100 * PageCalibration::paperMMPerPoint}};
        plan->collection()->setMetadata(metadata, 0, QStringLiteral("Calibrate"));
        ShellEnvironment::settle();
        QCOMPARE(bar->calibrationButton()->text(), QStringLiteral("1:100 · mm"));
        QVERIFY(bar->groupScaleNote()->isHidden());

        // A selected group with its own scale shows that scale beside the sheet's.
        Markup a = lengthOn(0, 1);
        Markup b = lengthOn(0, 1);
        const QUuid group = QUuid::createUuid();
        a.groupID = b.groupID = group;
        // Both members share a group scale of 50 times the paper millimetres per point, which the
        // note shows as "1:50 · group".
        a.groupMMPerPoint = b.groupMMPerPoint = 50 * PageCalibration::paperMMPerPoint;
        plan->collection()->add(a, QStringLiteral("Add"));
        plan->collection()->add(b, QStringLiteral("Add"));
        canvas->select({a.id, b.id});
        ShellEnvironment::settle();
        QVERIFY(!bar->groupScaleNote()->isHidden());
        QCOMPARE(bar->groupScaleNote()->text(), QStringLiteral("1:50 · group"));
        // A selection that is not one group has no note.
        Markup loose = lengthOn(0, 1);
        plan->collection()->add(loose, QStringLiteral("Add"));
        canvas->select({a.id, loose.id});
        ShellEnvironment::settle();
        QVERIFY(bar->groupScaleNote()->isHidden());
        // The group being edited counts before the selection.
        canvas->select({});
        // With the selection empty, editing the group alone brings the note back.
        canvas->beginEditingGroup(group);
        ShellEnvironment::settle();
        QCOMPARE(bar->groupScaleNote()->text(), QStringLiteral("1:50 · group"));
    }

    void theAngleStepMenuLocksAndTheChipReleases()
    {
        AmbrelithDocument* plan = openDrawing(QStringLiteral("Plan.pdf"), 1);
        StatusBarView* bar = barOf(plan);
        AppSettings& settings = AppSettings::instance();

        // A header comes first, then the steps from coarse to fine. Nothing is checked while the
        // angle is free.
        QCOMPARE(titles(bar->angleStepMenu()->items()),
                 (QStringList{"Hold angles to", "90°", "45°", "30°", "22.5°", "15°", "10°", "5°"}));
        QVERIFY(bar->angleStepMenu()->items().first().isHeader);
        QVERIFY(checkedTitles(bar->angleStepMenu()->items()).isEmpty());

        // Through the menu as it opens.
        const QList<QAction*> actions = openedMenu(bar->angleStepMenu());
        QCOMPARE(actions.size(), 8);
        QVERIFY(!actions.first()->isEnabled());
        // Action 0 is the disabled header, so action 4 is the fourth step after it (90, 45, 30,
        // then 22.5).
        actions.at(4)->trigger();
        // Choosing a step both stores the step and turns the lock on.
        QCOMPARE(settings.value(AppSettings::angleLockStepDegreesKey).toDouble(), 22.5);
        QVERIFY(settings.angleLock());
        ShellEnvironment::settle();
        QCOMPARE(bar->angleChip()->text(), QStringLiteral("Angle 22.5°"));
        QVERIFY(StatusBarView::isOn(bar->angleChip()));
        QCOMPARE(checkedTitles(bar->angleStepMenu()->items()), QStringList{"22.5°"});

        // The chip releases the lock but keeps the stored step, which its tooltip still names.
        bar->angleChip()->click();
        QVERIFY(!settings.angleLock());
        QCOMPARE(settings.angleLockStepDegrees(), 22.5);
        ShellEnvironment::settle();
        QCOMPARE(bar->angleChip()->text(), QStringLiteral("Angle free"));
        QVERIFY(checkedTitles(bar->angleStepMenu()->items()).isEmpty());
        QVERIFY(bar->angleChip()->toolTip().contains(QStringLiteral("22.5° steps")));
    }

    void theChipsWriteTheirSettingsAndEveryWindowFollows()
    {
        AmbrelithDocument* plan = openDrawing(QStringLiteral("Plan.pdf"), 1);
        AmbrelithDocument* other = openDrawing(QStringLiteral("Other.pdf"), 1);
        // Moving the other drawing to its own window checks that a setting reaches a bar in a
        // separate window, not just a sibling tab.
        DrawingWindow::windowOf(other)->moveTabToNewWindow(DrawingWindow::windowOf(other)->indexOf(other));
        ShellEnvironment::settle();
        StatusBarView* bar = barOf(plan);
        AppSettings& settings = AppSettings::instance();

        // Each click writes the shared setting at once, but the other window's bar only changes
        // after the event loop settles.
        bar->wheelChip()->click();
        QCOMPARE(settings.value(AppSettings::wheelActionKey).toString(), QStringLiteral("scroll"));
        ShellEnvironment::settle();
        QCOMPARE(other->window()->statusBar()->wheelChip()->text(), QStringLiteral("Wheel scrolls"));
        QVERIFY(StatusBarView::isOn(other->window()->statusBar()->wheelChip()));
        bar->wheelChip()->click();
        ShellEnvironment::settle();
        QCOMPARE(bar->wheelChip()->text(), QStringLiteral("Wheel zooms"));

        bar->pageDisplayChip()->click();
        QCOMPARE(settings.value(AppSettings::pageDisplayModeKey).toString(), QStringLiteral("continuous"));
        ShellEnvironment::settle();
        QCOMPARE(other->window()->statusBar()->pageDisplayChip()->text(), QStringLiteral("Continuous"));

        // Snap starts on, so one click stores false and the tooltip offers to turn it back on.
        bar->snapChip()->click();
        QCOMPARE(settings.value(AppSettings::snapToLineworkKey), QVariant(false));
        ShellEnvironment::settle();
        QCOMPARE(bar->snapChip()->text(), QStringLiteral("Snap off"));
        QCOMPARE(bar->snapChip()->toolTip(), QStringLiteral("Snapping is off — click to turn on"));
    }

    void theSecondPaneControls()
    {
        AmbrelithDocument* plan = openDrawing(QStringLiteral("Plan.pdf"), 3);
        StatusBarView* bar = barOf(plan);
        SplitController* split = plan->split();

        // Alone, and closed.
        QCOMPARE(titles(bar->splitChoiceItems()), (QStringList{"Show in the second pane", "This drawing",
                                                               "Open another drawing to show it beside this one"}));
        QVERIFY(checkedTitles(bar->splitChoiceItems()).isEmpty());

        QWidget* window = DrawingWindow::windowOf(plan);
        // The window gets a fixed size before splitting, so its width can be compared after the
        // bar gains the split chip and the orientation button.
        window->resize(900, 700);
        ShellEnvironment::settle();
        const int width = window->width();
        // Calls the item's action directly, as choosing it from the menu would.
        itemTitled(bar->splitChoiceItems(), QStringLiteral("This drawing"))->action();
        ShellEnvironment::settle();
        QVERIFY(split->isSplit());
        // More items in the bar do not widen the window.
        QCOMPARE(window->width(), width);
        QVERIFY(!bar->splitOnChip()->isHidden());
        QVERIFY(StatusBarView::isOn(bar->splitOnChip()));
        QCOMPARE(bar->orientationButton()->text(), QStringLiteral("Side by side"));
        QCOMPARE(checkedTitles(bar->splitChoiceItems()), QStringList{"This drawing"});
        // Once the split is open, the list from its fourth item on is a separator and "Close
        // split".
        QCOMPARE(titles(bar->splitChoiceItems()).mid(3), (QStringList{"—", "Close split"}));

        // One click turns side by side into stacked, and the button's text follows after settling.
        bar->orientationButton()->click();
        QCOMPARE(split->orientation(), SplitOrientation::stacked);
        ShellEnvironment::settle();
        QCOMPARE(bar->orientationButton()->text(), QStringLiteral("Stacked"));

        // The focused pane's sheet and zoom.
        split->secondary()->pdfView()->goToSheet(2);
        split->focus(SplitPane::secondary);
        ShellEnvironment::settle();
        QCOMPARE(bar->sheetText()->text(), QStringLiteral("Sheet 3 of 3"));
        split->focus(SplitPane::primary);
        ShellEnvironment::settle();
        QCOMPARE(bar->sheetText()->text(), QStringLiteral("Sheet 1 of 3"));

        // The chip closes the split and hides itself, and the menu's face goes back to "Split
        // off".
        bar->splitOnChip()->click();
        ShellEnvironment::settle();
        QVERIFY(!split->isSplit());
        QVERIFY(bar->splitOnChip()->isHidden());
        QCOMPARE(bar->secondPaneMenu()->text(), QStringLiteral("Split off"));
    }

    void anotherOpenDrawingInTheSecondPane()
    {
        AmbrelithDocument* plan = openDrawing(QStringLiteral("Plan.pdf"), 1);
        AmbrelithDocument* other = openDrawing(QStringLiteral("Other.pdf"), 2);
        StatusBarView* bar = barOf(plan);

        // Another open drawing whose PDF is loaded is offered by its file name, in place of the
        // hint to open one.
        QCOMPARE(titles(bar->splitChoiceItems()),
                 (QStringList{"Show in the second pane", "This drawing", "Other.pdf"}));
        itemTitled(bar->splitChoiceItems(), QStringLiteral("Other.pdf"))->action();
        ShellEnvironment::settle();
        QVERIFY(plan->split()->foreignSource());
        QCOMPARE(checkedTitles(bar->splitChoiceItems()), QStringList{"Other.pdf"});

        // A drawing whose PDF is not loaded is not offered.
        other->setPdfDocument(PdfDocument());
        QCOMPARE(titles(bar->splitChoiceItems()).mid(0, 3),
                 (QStringList{"Show in the second pane", "This drawing",
                              "Open another drawing to show it beside this one"}));
    }

    void theSnipMemoryAndTheLegendShowWhenTheyCanBeUsed()
    {
        AmbrelithDocument* plan = openDrawing(QStringLiteral("Plan.pdf"), 2);
        StatusBarView* bar = barOf(plan);
        CanvasController* canvas = plan->split()->focused();

        SnipEntry entry;
        entry.label = QStringLiteral("Sheet 1 · 60 × 40 mm");
        // Remembering a snip in the shared clipboard is enough to show the snip menu and the
        // file-as-detail button in this bar.
        SnipClipboard::shared().remember(entry);
        ShellEnvironment::settle();
        QVERIFY(!bar->snipMenu()->isHidden());
        QVERIFY(!bar->fileAsDetailButton()->isHidden());
        // Shown, but never enabled while filing a detail does nothing.
        QCOMPARE(bar->fileAsDetailButton()->isEnabled(), AppDetailLibrary::shared().canFile());
        // The face names the newest snip and what Ctrl V does with it.
        QCOMPARE(bar->snipMenu()->text(), QString::fromUtf8("Sheet 1 · 60 × 40 mm — Ctrl V pastes"));
        // Both sit between the second-pane controls and the place kept for the legend.
        QVERIFY(bar->snipMenu()->geometry().left() > bar->secondPaneMenu()->geometry().right());
        const QList<QAction*> snips = openedMenu(bar->snipMenu());
        // The opened menu has one row per remembered snip, here the single one just added.
        QCOMPARE(snips.size(), 1);
        QVERIFY(snips.first()->isEnabled());
        QCOMPARE(canvas->activeToolKind(), ToolKind::select);
        // Choosing the row arms its snip on the pane.
        snips.first()->trigger();
        QCOMPARE(canvas->activeToolKind(), ToolKind::snip);
        // The tool goes back to select so the legend steps below start from the same state as
        // before.
        canvas->setActiveToolKind(ToolKind::select);

        // A measurement on the current sheet offers a legend; a legend alone does not.
        QVERIFY(!canvas->currentPageHasMeasurements());
        // The measurement on sheet 2 does not count while sheet 1 is shown, so the legend button
        // stays hidden until one is added on sheet 1.
        plan->collection()->add(lengthOn(1, 1), QStringLiteral("Add"));
        ShellEnvironment::settle();
        QVERIFY(bar->placeLegendButton()->isHidden());
        plan->collection()->add(lengthOn(0, 1), QStringLiteral("Add"));
        ShellEnvironment::settle();
        QVERIFY(!bar->placeLegendButton()->isHidden());
        QVERIFY(bar->placeLegendButton()->geometry().right() > bar->snipMenu()->geometry().right());

        // The click places the legend as one undoable step named "Place legend", selects it, and
        // leaves the select tool active.
        bar->placeLegendButton()->click();
        ShellEnvironment::settle();
        QCOMPARE(plan->collection()->undoManager()->undoActionName(), QStringLiteral("Place legend"));
        const std::optional<Markup> legend = canvas->selectedMarkup();
        QVERIFY(legend);
        QCOMPARE(legend->measurement->type, MeasurementType::legend);
        // The legend's text starts with the "Measurements" heading.
        QVERIFY(legend->text->startsWith(QStringLiteral("Measurements")));
        QCOMPARE(canvas->activeToolKind(), ToolKind::select);
    }
};

QTEST_MAIN(TestStatusBarView)
#include "TestStatusBarView.moc"
