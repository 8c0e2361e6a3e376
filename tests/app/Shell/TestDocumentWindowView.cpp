// The drawing's tab content: the tool bar, the sheet sidebar, the panes and the right-hand
// panel with their settings, and the sidebar and tool bar following the focused pane.
#include "ShellTestSupport.h"

#include "Canvas/CanvasController.h"
#include "Panels/RightPanel.h"
#include "Panels/SheetListModel.h"
#include "Panels/SheetListView.h"
#include "Panels/SheetSidebar.h"
#include "Panels/SheetSidebarModel.h"
#include "Panels/SidebarResizeHandle.h"
#include "SheetView/DrawingView.h"
#include "SheetView/ViewerStatus.h"
#include "Shell/DocumentWindowView.h"
#include "Shell/SettingsWindow.h"
#include "Shell/ShortcutsWindow.h"
#include "Shell/SplitCanvasView.h"
#include "Shell/SplitController.h"
#include "Shell/ToolbarView.h"
#include "Widgets/FilterField.h"

#include "Measurement/PageMetadata.h"
#include "Persistence/MarkupCollection.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>

namespace {

// Each test opens new drawings through ShellEnvironment, acts on the window as a user or another
// window would (stored settings, pointer clicks, drags, split focus), and then checks visibility,
// widths, checked tab buttons and sidebar rows. ShellEnvironment::settle runs after most actions
// so that queued updates land before anything is compared. The helpers read the sidebar's rows,
// click a sheet where it is drawn, and rename a sheet through its page metadata as an undoable
// edit. cleanup closes every drawing and removes the five stored keys, so each test starts from
// the defaults checked in the first one.
QStringList listed(SheetSidebar* sidebar)
{
    // Rows are read in order, by their display text, so a test compares the whole list at once and
    // catches both renames and reordering.
    QStringList names;
    for (int row = 0; row < sidebar->listModel()->rowCount(); ++row)
        names.append(sidebar->listModel()->index(row).data().toString());
    return names;
}

// A click of the pointer on a sheet of the sheet sidebar.
void clickSheet(SheetSidebar* sidebar, int row)
{
    // The click goes to the list's viewport, at the row's drawn rectangle, so it takes the same
    // path as a real pointer click.
    SheetListView* list = sidebar->list();
    QVERIFY(list->isVisible());
    const QModelIndex item = sidebar->listModel()->index(row);
    QVERIFY(item.isValid());
    // The row is scrolled into view first; otherwise its rectangle could lie outside the viewport
    // and the click would miss it.
    list->scrollTo(item);
    const QRect rect = list->visualRect(item);
    QVERIFY(!rect.isEmpty());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
}

// The label goes through setMetadata with an undo name, as a user's rename does, and the sidebar
// is expected to follow that change.
void renameSheet(AmbrelithDocument* document, int page, const QString& label)
{
    PageMetadata metadata = document->collection()->metadata(page);
    metadata.sheetLabel = label;
    document->collection()->setMetadata(metadata, page, QStringLiteral("Rename sheet"));
}

} // namespace

class TestDocumentWindowView : public QObject
{
    Q_OBJECT

    std::unique_ptr<ShellEnvironment> m_env;

    // Each drawing is new, with the given number of sheets; unrenamed sheets list as "Sheet 1",
    // "Sheet 2" and so on.
    AmbrelithDocument* openDrawing(const QString& name, int pages) { return m_env->openNew(name, pages); }

private slots:
    void initTestCase() { m_env = std::make_unique<ShellEnvironment>(); }
    void cleanupTestCase() { m_env.reset(); }

    // The keys are shared by every window, so without removing them a width, hidden panel or tab
    // from one test would carry into the next.
    void cleanup()
    {
        ShellEnvironment::clear();
        for (const QString& key : {DocumentWindowView::showSheetSidebarKey, DocumentWindowView::showLibraryPanelKey,
                                   SheetSidebar::widthKey, RightPanel::widthKey, RightPanel::tabKey})
            AppSettings::instance().remove(key);
    }

    // With no stored keys the sidebar is 168 wide, the panel 200, and the first tab button is the
    // checked one.
    void aNewWindowWithNoSettingsStored()
    {
        AmbrelithDocument* plan = openDrawing(QStringLiteral("Plan.pdf"), 3);
        DocumentWindowView* view = plan->window();
        QVERIFY(view->toolbar()->isVisible());
        QVERIFY(view->sheetSidebar()->isVisible());
        QCOMPARE(view->sheetSidebar()->width(), 168);
        QVERIFY(view->rightPanel()->isVisible());
        QCOMPARE(view->rightPanel()->width(), 200);
        QCOMPARE(RightPanel::openTab(), RightPanel::Tab::library);
        QCOMPARE(view->rightPanel()->tabButtons().value(0)->text(), QStringLiteral("Markups"));
        QVERIFY(view->rightPanel()->tabButtons().value(0)->isChecked());
        QVERIFY(view->splitCanvas()->width() >= 700);
        QVERIFY(view->splitCanvas()->height() >= 500);
        // Side by side between the tool bar at the top: sidebar, panes, panel.
        QVERIFY(view->toolbar()->geometry().bottom() < view->splitCanvas()->geometry().top());
        QVERIFY(view->sheetSidebar()->geometry().right() < view->splitCanvas()->geometry().left());
        QVERIFY(view->splitCanvas()->geometry().right() < view->rightPanel()->geometry().left());
        QCOMPARE(listed(view->sheetSidebar()), (QStringList{"Sheet 1", "Sheet 2", "Sheet 3"}));
    }

    // Both drawings are put in separate windows so that one settings write is seen to reach every
    // window, not just the active one.
    void theSidePanelsFollowTheirSettingsInEveryWindow()
    {
        AmbrelithDocument* plan = openDrawing(QStringLiteral("Plan.pdf"), 2);
        AmbrelithDocument* other = openDrawing(QStringLiteral("Other.pdf"), 2);
        DrawingWindow::windowOf(other)->moveTabToNewWindow(DrawingWindow::windowOf(other)->indexOf(other));
        ShellEnvironment::settle();
        QVERIFY(DrawingWindow::windowOf(plan) != DrawingWindow::windowOf(other));

        AppSettings::instance().setValue(DocumentWindowView::showSheetSidebarKey, false);
        // The stored setting alone hides the sidebar; no window method is called.
        QVERIFY(plan->window()->sheetSidebar()->isHidden());
        QVERIFY(other->window()->sheetSidebar()->isHidden());
        AppSettings::instance().setValue(DocumentWindowView::showLibraryPanelKey, false);
        QVERIFY(plan->window()->rightPanel()->isHidden());
        AppSettings::instance().setValue(DocumentWindowView::showSheetSidebarKey, true);
        QVERIFY(!other->window()->sheetSidebar()->isHidden());

        AppSettings::instance().setValue(SheetSidebar::widthKey, 240);
        QCOMPARE(plan->window()->sheetSidebar()->width(), 240);
        // The tab buttons run library, details, markups at indices 0, 1 and 2, which the following
        // checks depend on.
        AppSettings::instance().setValue(RightPanel::tabKey, QStringLiteral("markups"));
        QVERIFY(other->window()->rightPanel()->tabButtons().value(2)->isChecked());
        QCOMPARE(other->window()->rightPanel()->currentContent(),
                 other->window()->rightPanel()->tabContent(RightPanel::Tab::markups));
        // Anything else counts as the library, and is left as it is.
        AppSettings::instance().setValue(RightPanel::tabKey, QStringLiteral("tools"));
        QVERIFY(other->window()->rightPanel()->tabButtons().value(0)->isChecked());
        QCOMPARE(AppSettings::instance().value(RightPanel::tabKey).toString(), QStringLiteral("tools"));
        // A tab button writes the setting; the Details tab shows the detail library's panel.
        QTest::mouseClick(plan->window()->rightPanel()->tabButtons().value(1), Qt::LeftButton);
        QCOMPARE(AppSettings::instance().value(RightPanel::tabKey).toString(), QStringLiteral("details"));
        QVERIFY(plan->window()->rightPanel()->detailsPanel());
        QCOMPARE(plan->window()->rightPanel()->currentContent(), plan->window()->rightPanel()->detailsPanel());
        QTest::mouseClick(plan->window()->rightPanel()->tabButtons().value(2), Qt::LeftButton);
        QCOMPARE(AppSettings::instance().value(RightPanel::tabKey).toString(), QStringLiteral("markups"));
        QVERIFY(plan->window()->rightPanel()->tabButtons().value(2)->isChecked());
        QVERIFY(!plan->window()->rightPanel()->tabButtons().value(2)->icon().isNull());
    }

    void everyTabStartsAfreshWhenShownAgain_data()
    {
        QTest::addColumn<int>("tab");
        // The enum value doubles as the index of the tab's button in tabButtons.
        QTest::newRow("the library's filter") << int(RightPanel::Tab::library);
        QTest::newRow("the details' search") << int(RightPanel::Tab::details);
        QTest::newRow("the markups list's filter") << int(RightPanel::Tab::markups);
    }

    // What was typed in a tab's filter is gone when the tab is shown again after another.
    void everyTabStartsAfreshWhenShownAgain()
    {
        QFETCH(int, tab);
        AmbrelithDocument* plan = openDrawing(QStringLiteral("Plan.pdf"), 1);
        RightPanel* panel = plan->window()->rightPanel();
        const auto shown = RightPanel::Tab(tab);
        // The other tab is any tab that differs from the one under test, so switching away is a
        // real change.
        const auto other = shown == RightPanel::Tab::markups ? RightPanel::Tab::library : RightPanel::Tab::markups;
        QTest::mouseClick(panel->tabButtons().value(tab), Qt::LeftButton);
        // The filter widget is kept from before the switch, so the last check is on the same
        // widget having been emptied, not on a new one.
        QList<FilterField*> filters = panel->tabContent(shown)->findChildren<FilterField*>();
        QCOMPARE(filters.size(), 1);
        // Focus first, so the typed keys reach this field.
        filters.first()->lineEdit()->setFocus();
        QTest::keyClicks(filters.first()->lineEdit(), QStringLiteral("zz"));
        QCOMPARE(filters.first()->text(), QStringLiteral("zz"));
        QTest::mouseClick(panel->tabButtons().value(int(other)), Qt::LeftButton);
        QTest::mouseClick(panel->tabButtons().value(tab), Qt::LeftButton);
        QCOMPARE(panel->currentContent(), panel->tabContent(shown));
        QCOMPARE(filters.first()->text(), QString());
    }

    void theToolBarOpensTheShortcutsAndSettingsWindows()
    {
        AmbrelithDocument* plan = openDrawing(QStringLiteral("Plan.pdf"), 1);
        ToolbarView* toolbar = plan->window()->toolbar();
        QCOMPARE(toolbar->shortcutsButton()->toolTip(), QStringLiteral("Keyboard shortcuts"));
        toolbar->shortcutsButton()->click();
        QVERIFY(ShortcutsWindow::shared().window() && ShortcutsWindow::shared().window()->isVisible());
        toolbar->settingsButton()->click();
        QVERIFY(SettingsWindow::shared().window() && SettingsWindow::shared().window()->isVisible());
        ShortcutsWindow::shared().window()->close();
        SettingsWindow::shared().window()->close();
    }

    void theMarkupsListCommandRevealsThePanel()
    {
        AmbrelithDocument* plan = openDrawing(QStringLiteral("Plan.pdf"), 1);
        AppSettings::instance().setValue(DocumentWindowView::showLibraryPanelKey, false);
        QVERIFY(plan->window()->rightPanel()->isHidden());
        plan->split()->focused()->pdfView()->showMarkupsList();
        QVERIFY(!plan->window()->rightPanel()->isHidden());
        QCOMPARE(plan->window()->rightPanel()->currentContent(),
                 plan->window()->rightPanel()->tabContent(RightPanel::Tab::markups));
    }

    void theGripsKeepTheWidthsInTheirRanges_data()
    {
        QTest::addColumn<bool>("sidebar");
        QTest::addColumn<double>("dx");
        QTest::addColumn<double>("width");
        // Expected widths follow from the defaults: sidebar 168 + 50 = 218, panel 200 + 50 = 250
        // when dragged 50 to the left, since its grip widens it leftwards. The 900 drags hit the
        // bounds 420 and 110 for the sidebar and 480 and 160 for the panel.
        QTest::newRow("sidebar wider") << true << 50.0 << 218.0;
        QTest::newRow("sidebar at most 420") << true << 900.0 << 420.0;
        QTest::newRow("sidebar at least 110") << true << -900.0 << 110.0;
        QTest::newRow("panel wider to the left") << false << -50.0 << 250.0;
        QTest::newRow("panel at most 480") << false << -900.0 << 480.0;
        QTest::newRow("panel at least 160") << false << 900.0 << 160.0;
    }

    void theGripsKeepTheWidthsInTheirRanges()
    {
        QFETCH(bool, sidebar);
        QFETCH(double, dx);
        QFETCH(double, width);
        AmbrelithDocument* plan = openDrawing(QStringLiteral("Plan.pdf"), 1);
        QWidget* panel = sidebar ? static_cast<QWidget*>(plan->window()->sheetSidebar())
                                 : static_cast<QWidget*>(plan->window()->rightPanel());
        auto* grip = panel->findChild<SidebarResizeHandle*>();
        QVERIFY(grip);
        const QPoint start = grip->rect().center();
        QTest::mousePress(grip, Qt::LeftButton, {}, start);
        // The move is built by hand so that it carries the left button as held, as a drag does;
        // the release comes at the moved position.
        QMouseEvent move(QEvent::MouseMove, QPointF(start) + QPointF(dx, 0),
                         grip->mapToGlobal(QPointF(start) + QPointF(dx, 0)), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(grip, &move);
        QTest::mouseRelease(grip, Qt::LeftButton, {}, start + QPoint(int(dx), 0));
        const QString key = sidebar ? SheetSidebar::widthKey : RightPanel::widthKey;
        // The width is both stored as a number and applied to the widget, so a new window would
        // open at it.
        QCOMPARE(AppSettings::instance().number(key), width);
        QCOMPARE(panel->width(), int(width));
    }

    void theSidebarListsTheFocusedPanesDrawing()
    {
        AmbrelithDocument* plan = openDrawing(QStringLiteral("Plan.pdf"), 3);
        AmbrelithDocument* other = openDrawing(QStringLiteral("Other.pdf"), 2);
        renameSheet(other, 0, QStringLiteral("A-101"));
        ShellEnvironment::settle();
        DocumentWindowView* view = plan->window();
        SheetSidebar* sidebar = view->sheetSidebar();

        // Showing the other drawing in a split puts it in the secondary pane; focusing that pane
        // makes the sidebar switch to the other drawing's model.
        plan->showInSplit(other);
        ShellEnvironment::settle();
        SplitController* split = plan->split();
        split->focus(SplitPane::secondary);
        ShellEnvironment::settle();
        QCOMPARE(view->activeSidebar(), view->foreignSidebarModel());
        QCOMPARE(listed(sidebar), (QStringList{"A-101", "Sheet 2"}));
        // A click moves the second pane.
        clickSheet(sidebar, 1);
        QCOMPARE(split->secondary()->pdfView()->currentPageIndex(), 1);
        QCOMPARE(split->primary()->pdfView()->currentPageIndex(), 0);
        ShellEnvironment::settle();
        QCOMPARE(sidebar->status(), view->secondaryStatus());
        // The sidebar's status follows the secondary pane, and the clicked row is marked current.
        QVERIFY(sidebar->listModel()->index(1).data(SheetListModel::currentRole).toBool());

        // A sheet renamed in the other drawing shows in its list.
        renameSheet(other, 1, QStringLiteral("A-102"));
        ShellEnvironment::settle();
        QCOMPARE(listed(sidebar), (QStringList{"A-101", "A-102"}));

        split->focus(SplitPane::primary);
        ShellEnvironment::settle();
        // Focusing back brings the plan's own three sheets, and later renames in the plan show
        // there too.
        QCOMPARE(listed(sidebar), (QStringList{"Sheet 1", "Sheet 2", "Sheet 3"}));
        QCOMPARE(sidebar->status(), view->primaryStatus());
        renameSheet(plan, 2, QStringLiteral("S-301"));
        ShellEnvironment::settle();
        QCOMPARE(listed(sidebar), (QStringList{"Sheet 1", "Sheet 2", "S-301"}));

        // The second pane closed: its list goes.
        split->closeSplit();
        ShellEnvironment::settle();
        QVERIFY(!view->foreignSidebarModel());
        QCOMPARE(view->activeSidebar(), view->sidebarModel());
    }

    // With the same drawing in both panes the own model serves both, yet a click still moves only
    // the focused pane.
    void theSidebarOfTheOwnDrawingInBothPanes()
    {
        AmbrelithDocument* plan = openDrawing(QStringLiteral("Plan.pdf"), 3);
        SplitController* split = plan->split();
        split->openSplit(SplitOrientation::stacked);
        ShellEnvironment::settle();
        split->focus(SplitPane::secondary);
        ShellEnvironment::settle();
        QCOMPARE(plan->window()->activeSidebar(), plan->window()->sidebarModel());
        clickSheet(plan->window()->sheetSidebar(), 2);
        QCOMPARE(split->secondary()->pdfView()->currentPageIndex(), 2);
        QCOMPARE(split->primary()->pdfView()->currentPageIndex(), 0);
    }

    void theToolbarFollowsTheFocusedPane()
    {
        AmbrelithDocument* plan = openDrawing(QStringLiteral("Plan.pdf"), 3);
        ToolbarView* toolbar = plan->window()->toolbar();
        QCOMPARE(toolbar->canvas(), plan->split()->focused());
        QVERIFY(toolbar->openButton()->isEnabled());
        // A freshly opened drawing has nothing to save, undo or go back to; only Open is enabled.
        QVERIFY(!toolbar->saveButton()->isEnabled());
        QVERIFY(!toolbar->undoButton()->isEnabled());
        QVERIFY(!toolbar->previousViewButton()->isEnabled());

        Markup markup;
        markup.kind = MarkupKind::rectangle;
        markup.points = {{10, 10}, {50, 50}};
        plan->collection()->add(markup, QStringLiteral("Add rectangle"));
        ShellEnvironment::settle();
        QVERIFY(toolbar->saveButton()->isEnabled());
        QVERIFY(toolbar->undoButton()->isEnabled());
        // The undo tooltip carries the name given to add, here "Add rectangle", plus the shortcut.
        QCOMPARE(toolbar->undoButton()->toolTip(), QStringLiteral("Undo Add rectangle (Ctrl Z)"));
        toolbar->undoButton()->click();
        ShellEnvironment::settle();
        QVERIFY(!plan->collection()->markup(markup.id));
        QVERIFY(toolbar->redoButton()->isEnabled());
        // Undoing back to the opened state clears the edit, so Save is disabled again while Redo
        // is enabled.
        QVERIFY(!toolbar->saveButton()->isEnabled());

        clickSheet(plan->window()->sheetSidebar(), 2);
        ShellEnvironment::settle();
        // Jumping to sheet 3 records a view to go back to; Previous View returns the primary pane
        // to its first sheet.
        QVERIFY(toolbar->previousViewButton()->isEnabled());
        toolbar->previousViewButton()->click();
        QCOMPARE(plan->split()->primary()->pdfView()->currentPageIndex(), 0);

        // After focusing the new secondary pane, both the tool bar and the right panel act on that
        // pane.
        plan->split()->openSplit(SplitOrientation::sideBySide);
        plan->split()->focus(SplitPane::secondary);
        ShellEnvironment::settle();
        QCOMPARE(toolbar->canvas(), plan->split()->secondary());
        QCOMPARE(plan->window()->rightPanel()->canvas(), plan->split()->secondary());
    }
};

QTEST_MAIN(TestDocumentWindowView)
#include "TestDocumentWindowView.moc"
