// The tool bar: tool buttons and keys picking tools, the new-drawing menu, undo and redo
// with their history menus, and the commands shown disabled until their features come.
#include "OverlayInput.h"
#include "ShellTestSupport.h"

#include "Canvas/CanvasController.h"
#include "Canvas/MarkupOverlayView.h"
#include "Details/AppDetailLibrary.h"
#include "Details/DetailBrowserWindow.h"
#include "Editing/MarkupClipboard.h"
#include "Editing/SnipClipboard.h"
#include "Overlay/OverlaySession.h"
#include "Panels/MarkupActionsCluster.h"
#include "SheetView/DrawingView.h"
#include "Shell/DocumentWindowView.h"
#include "Shell/SplitController.h"
#include "Shell/ToolbarView.h"
#include "Shell/UndoRedoCluster.h"
#include "Widgets/PanelActionButton.h"
#include "Widgets/PullDownMenu.h"

#include "Persistence/MarkupCollection.h"
#include "Persistence/UndoManager.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QToolButton>
#include <QUndoStack>

namespace {

// Flattens a menu's rows into their titles so a whole menu compares against a list in one
// QCOMPARE. A separator has no title of its own and stands as "—separator—". A header keeps its
// title. A submenu's rows are not added, so two menus compare equal here while their submenus
// differ.
QStringList itemTitles(const QList<PullDownMenu::Item>& items)
{
    QStringList result;
    for (const PullDownMenu::Item& item : items)
        result.append(item.isSeparator ? QStringLiteral("—separator—") : item.title);
    return result;
}

// Returns the first row whose title matches exactly, numbering included, such as "3.  Step 23"
// with its two spaces. Returns nullptr when no row matches. The pointer points into items, so it
// holds only while that list lives. Both callers dereference it in the same expression, so the
// title must be present.
const PullDownMenu::Item* row(const QList<PullDownMenu::Item>& items, const QString& title)
{
    for (const PullDownMenu::Item& item : items) {
        if (item.title == title)
            return &item;
    }
    return nullptr;
}

} // namespace

// Drives each drawing's tool bar as a user would, with clicks and keys, and checks the buttons,
// tool tips and menu rows against the canvas and its undo history.
class TestToolbarView : public QObject
{
    Q_OBJECT

    std::unique_ptr<ShellEnvironment> m_env;

    // The pieces of one open drawing that the tests reach for. The pointers do not own what they
    // point to; the shell environment keeps the document and its window.
    struct Drawing
    {
        AmbrelithDocument* document;
        ToolbarView* toolbar;
        CanvasController* canvas;
    };

    // Opens a new drawing through the shell environment, with the same arguments in every test.
    // The canvas is the split's focused pane, so clicks and keys land where the tool bar acts.
    Drawing openDrawing()
    {
        AmbrelithDocument* document = m_env->openNew(QStringLiteral("Plan.pdf"), 2);
        return {document, document->window()->toolbar(), document->split()->focused()};
    }

    // Draws a rectangle with the Rectangle button and a drag through the pane's overlay.
    static void drawRectangle(const Drawing& d, double x)
    {
        // Picking the tool first makes the drag draw rather than select. The drag runs from (x,
        // 100) to (x + 20, 140) on page 0, a rectangle 20 wide and 40 high in page units.
        // overlayPoint maps page points into overlay coordinates. Settling lets queued updates
        // land, so callers read the finished state.
        d.toolbar->toolButton(ToolKind::rectangle)->click();
        MarkupOverlayView* overlay = d.canvas->overlay();
        OverlayInput::drag(overlay, *d.canvas->overlayPoint({x, 100}, 0), *d.canvas->overlayPoint({x + 20, 140}, 0));
        ShellEnvironment::settle();
    }

private slots:
    // One shell environment serves every test; cleanup clears it between tests.
    void initTestCase()
    {
        m_env = std::make_unique<ShellEnvironment>();
        // With snapping off, the corners of a dragged rectangle stay where the test puts them and
        // are not moved onto the sheet's linework.
        AppSettings::instance().setValue(AppSettings::snapToLineworkKey, false);
    }
    void cleanupTestCase() { m_env.reset(); }
    // Clearing after each test means every test starts from its own fresh drawing.
    void cleanup() { ShellEnvironment::clear(); }

    // Plain R and Shift R both pick the Rectangle tool. Ctrl R does not, and Select stays checked.
    void keysAndButtonsPickTools_data()
    {
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("picks");
        QTest::newRow("R") << int(Qt::NoModifier) << true;
        QTest::newRow("Shift R") << int(Qt::ShiftModifier) << true;
        QTest::newRow("Ctrl R") << int(Qt::ControlModifier) << false;
    }

    void keysAndButtonsPickTools()
    {
        QFETCH(int, modifiers);
        QFETCH(bool, picks);
        const Drawing d = openDrawing();
        // The key goes to the pane's PDF view, as it would for a user typing over the drawing.
        QTest::keyClick(d.canvas->pdfView(), Qt::Key_R, Qt::KeyboardModifiers(modifiers));
        ShellEnvironment::settle();
        QCOMPARE(d.toolbar->toolButton(ToolKind::rectangle)->isChecked(), picks);
        // Exactly one of the two buttons is checked in every row.
        QCOMPARE(d.toolbar->toolButton(ToolKind::select)->isChecked(), !picks);

        // A button click sets the canvas tool at once, before settling. The buttons' checked
        // states follow only after settling.
        d.toolbar->toolButton(ToolKind::measureLength)->click();
        QCOMPARE(d.canvas->activeToolKind(), ToolKind::measureLength);
        ShellEnvironment::settle();
        QVERIFY(d.toolbar->toolButton(ToolKind::measureLength)->isChecked());
        QVERIFY(!d.toolbar->toolButton(ToolKind::rectangle)->isChecked());
        // The active tool's button again changes nothing.
        d.toolbar->toolButton(ToolKind::measureLength)->click();
        // Clicking the checked button does not toggle it off.
        QVERIFY(d.toolbar->toolButton(ToolKind::measureLength)->isChecked());
        QCOMPARE(d.canvas->activeToolKind(), ToolKind::measureLength);
    }

    // Comparing the whole list fixes the order of the buttons, their count of 21, and each letter
    // shown in its tool tip.
    void toolButtonsInBarOrderWithTheirLetters()
    {
        const Drawing d = openDrawing();
        QStringList tips;
        for (QToolButton* button : d.toolbar->toolButtons())
            tips.append(button->toolTip());
        QCOMPARE(tips, (QStringList{"Select (V)",       "Callout (C)",        "Text (T)",     "Pen (P)",
                                    "Highlighter (H)",  "Text highlight (Y)", "Line (L)",     "Arrow (A)",
                                    "Rectangle (R)",    "Ellipse (O)",        "Polyline (N)", "Polygon (G)",
                                    "Triangle (I)",     "Cloud (D)",          "Table (B)",    "Measure (M)",
                                    "Measure path (K)", "Measure area (E)",   "Count (Q)",    "Snip (S)",
                                    "Polygon snip (W)"}));
        // Callout stands left of Text in the row.
        QVERIFY(d.toolbar->toolButton(ToolKind::callout)->x() < d.toolbar->toolButton(ToolKind::text)->x());
        // Save's tip spells its shortcut with a space, as "Ctrl S". The overlay switch instead
        // follows the desktop's own spelling.
        QCOMPARE(d.toolbar->saveButton()->toolTip(), QStringLiteral("Save (Ctrl S)"));
    }

    // The detail library must open even on an empty folder.
    void theDetailLibraryButtonOpensTheWindow()
    {
        const Drawing d = openDrawing();
        // Static, so the folder outlives the test while the shared library still points at it.
        static QTemporaryDir library;
        AppDetailLibrary::shared().setRootDirectory(library.path());
        QToolButton* button = d.toolbar->detailLibraryButton();
        QVERIFY(button->isEnabled());
        QTest::mouseClick(button, Qt::LeftButton);
        QVERIFY(DetailBrowserWindow::shared().isVisible());
        QCOMPARE(DetailBrowserWindow::shared().windowTitle(), QStringLiteral("Detail library"));
        DetailBrowserWindow::shared().close();
        // After the window closes, the other document commands on the bar stay enabled.
        QVERIFY(d.toolbar->recentButton()->isEnabled());
        QVERIFY(d.toolbar->saveAsButton()->isEnabled());
        QVERIFY(d.toolbar->exportButton()->isEnabled());
    }

    // The markup actions follow the focused pane's selection. With nothing selected, Duplicate is
    // off. With two rectangles selected, Delete names the count in its tip and its accessible
    // name. Duplicating adds one copy of each, 2 + 2 = 4, as a single undo step.
    void theMarkupActionsActOnTheFocusedPanesSelection()
    {
        const Drawing d = openDrawing();
        MarkupActionsCluster* actions = d.toolbar->markupActions();
        QVERIFY(!actions->duplicateButton()->isEnabled());
        QCOMPARE(actions->moveMenu()->toolTip(), QStringLiteral("Move markup to another sheet"));
        QCOMPARE(actions->duplicateButton()->size(), QSize(30, 26));
        drawRectangle(d, 100);
        drawRectangle(d, 200);
        // A fresh drawing holds only the two rectangles, so the first two ids are exactly those.
        d.canvas->select({d.canvas->collection().all()[0].id, d.canvas->collection().all()[1].id});
        ShellEnvironment::settle();
        QVERIFY(actions->duplicateButton()->isEnabled());
        QCOMPARE(actions->deleteButton()->toolTip(), QStringLiteral("Delete 2 markups"));
        QCOMPARE(actions->deleteButton()->accessibleName(), QStringLiteral("Delete 2 markups"));
        QTest::mouseClick(actions->duplicateButton(), Qt::LeftButton);
        QCOMPARE(d.canvas->collection().all().size(), 4);
        QCOMPARE(d.canvas->collection().undoManager()->undoActionName(), QStringLiteral("Duplicate markups"));
    }

    // The overlay switch opens a comparison on the sheet shown and closes it again; its tool
    // tip names the View menu's shortcut as this desktop writes it.
    void overlaySwitchTogglesTheComparison()
    {
        // One click opens an overlay session on the canvas, checks the switch and changes its tip.
        // A second click ends the session and restores the tip.
        const Drawing d = openDrawing();
        QToolButton* overlay = d.toolbar->overlayButton();
        QVERIFY(overlay->isEnabled());
        QCOMPARE(overlay->toolTip(), QStringLiteral("Overlay sheets on this one (Ctrl+Shift+O)"));
        QTest::mouseClick(overlay, Qt::LeftButton);
        QVERIFY(d.canvas->session<OverlaySession>());
        QVERIFY(overlay->isChecked());
        QCOMPARE(overlay->toolTip(), QStringLiteral("Close the overlay"));
        QTest::mouseClick(overlay, Qt::LeftButton);
        QVERIFY(!d.canvas->session<OverlaySession>());
        QVERIFY(!overlay->isChecked());
        QCOMPARE(overlay->toolTip(), QStringLiteral("Overlay sheets on this one (Ctrl+Shift+O)"));
    }

    // The switch is always offered, as the View menu's command is, also while the bar has no
    // pane yet; a click then opens nothing.
    void overlaySwitchIsAlwaysOffered()
    {
        // A bare tool bar belongs to no document, so it has no canvas to open a session on.
        ToolbarView bar;
        bar.show();
        ShellEnvironment::settle();
        QToolButton* overlay = bar.overlayButton();
        QVERIFY(overlay->isEnabled());
        QCOMPARE(overlay->toolTip(), QStringLiteral("Overlay sheets on this one (Ctrl+Shift+O)"));
        QTest::mouseClick(overlay, Qt::LeftButton);
        ShellEnvironment::settle();
        // The click leaves the switch unchecked and still enabled.
        QVERIFY(!overlay->isChecked());
        QVERIFY(overlay->isEnabled());
    }

    // Cut and Copy follow the selection. Paste is a menu: its first row is Paste itself, and
    // remembered snips follow below.
    void cutCopyAndPaste()
    {
        // All three clipboards are emptied first, so nothing left from an earlier test or the
        // system can enable Paste.
        const Drawing d = openDrawing();
        MarkupClipboard::shared().clear();
        SnipClipboard::shared().clear();
        QGuiApplication::clipboard()->clear();
        ShellEnvironment::settle();
        // A lambda, so each call reads the menu afresh after it has been rebuilt.
        const auto pasteItem = [&] { return d.toolbar->pasteMenu()->items().first(); };
        QVERIFY(!d.toolbar->cutButton()->isEnabled());
        QVERIFY(!d.toolbar->copyButton()->isEnabled());
        // The menu stays enabled while its Paste row is off.
        QVERIFY(d.toolbar->pasteMenu()->isEnabled());
        QCOMPARE(d.toolbar->pasteMenu()->toolTip(),
                 QStringLiteral("Paste (Ctrl V) — copied markups or a remembered snip"));
        QCOMPARE(pasteItem().title, QStringLiteral("Paste"));
        QVERIFY(!pasteItem().enabled);

        // With a selection, cut and copy are offered; copying offers Paste.
        drawRectangle(d, 100);
        ShellEnvironment::settle();
        QVERIFY(d.toolbar->cutButton()->isEnabled());
        d.toolbar->copyButton()->click();
        ShellEnvironment::settle();
        QCOMPARE(MarkupClipboard::shared().markups().size(), 1);
        QVERIFY(pasteItem().enabled);
        // Pasting one copied rectangle gives 1 + 1 = 2 markups on page 0. Cutting then removes the
        // selection and leaves 1 markup with nothing selected, so Cut turns off.
        pasteItem().action();
        ShellEnvironment::settle();
        QCOMPARE(d.document->collection()->markups(0).size(), 2);
        d.toolbar->cutButton()->click();
        ShellEnvironment::settle();
        QCOMPARE(d.document->collection()->markups(0).size(), 1);
        QVERIFY(!d.toolbar->cutButton()->isEnabled());

        // Remembered snips follow Paste, under their heading, each with its thumbnail; they
        // alone offer Paste, and a row arms its snip.
        MarkupClipboard::shared().clear();
        // A snip with a label and a white 144 by 96 preview. The menu becomes Paste, a separator,
        // the heading and the snip's row, 4 rows in all.
        SnipEntry capture;
        capture.label = QStringLiteral("Sheet 1 · 60 × 40 mm");
        capture.preview = QImage(144, 96, QImage::Format_ARGB32_Premultiplied);
        capture.preview.fill(Qt::white);
        SnipClipboard::shared().remember(capture);
        ShellEnvironment::settle();
        const QList<PullDownMenu::Item> items = d.toolbar->pasteMenu()->items();
        QCOMPARE(items.size(), 4);
        QVERIFY(items[1].isSeparator);
        QVERIFY(items[2].isHeader);
        QCOMPARE(items[2].title, QStringLiteral("Snips in memory"));
        QCOMPARE(items[3].title, capture.label);
        QCOMPARE(items[3].image, capture.preview);
        QVERIFY(items[3].enabled);
        QVERIFY(items[0].enabled);
        // Choosing the row arms the Snip tool. The tool and both clipboards are reset afterwards
        // so later tests start clean.
        items[3].action();
        QCOMPARE(d.canvas->activeToolKind(), ToolKind::snip);
        d.canvas->setActiveToolKind(ToolKind::select);
        SnipClipboard::shared().clear();
        MarkupClipboard::shared().clear();
    }

    // The sidebar setting is set to true first, so the toggle's starting state is known. A click
    // writes false to the setting, and the tip changes to match. Both keys are removed at the end
    // so no panel state leaks into later tests.
    void panelSwitchesFlipTheirSettings()
    {
        const Drawing d = openDrawing();
        AppSettings::instance().setValue(DocumentWindowView::showSheetSidebarKey, true);
        ShellEnvironment::settle();
        QCOMPARE(d.toolbar->sidebarToggle()->toolTip(), QStringLiteral("Hide sheets"));
        d.toolbar->sidebarToggle()->click();
        ShellEnvironment::settle();
        QCOMPARE(AppSettings::instance().value(DocumentWindowView::showSheetSidebarKey), QVariant(false));
        QCOMPARE(d.toolbar->sidebarToggle()->toolTip(), QStringLiteral("Show sheets"));
        d.toolbar->rightPanelToggle()->click();
        ShellEnvironment::settle();
        QCOMPARE(d.toolbar->rightPanelToggle()->toolTip(), QStringLiteral("Show the tool library and markups list"));
        AppSettings::instance().remove(DocumentWindowView::showSheetSidebarKey);
        AppSettings::instance().remove(DocumentWindowView::showLibraryPanelKey);
    }

    // The static item list is the menu's content, built without a window. It holds 13 landscape
    // rows from the header onward, then a separator, then a Portrait submenu of 12 rows whose A1
    // row has its sides swapped.
    void theNewDrawingMenu()
    {
        const QList<PullDownMenu::Item> items = ToolbarView::newSheetItems();
        QCOMPARE(items.size(), 15);
        QVERIFY(items.first().isHeader);
        QCOMPARE(items.first().title, QStringLiteral("New drawing — landscape"));
        QCOMPARE(items[2].title, QStringLiteral("A1 — 841 × 594 mm"));
        QVERIFY(items[13].isSeparator);
        QCOMPARE(items[14].title, QStringLiteral("Portrait"));
        QCOMPARE(items[14].submenu->size(), 12);
        QCOMPARE(items[14].submenu->at(1).title, QStringLiteral("A1 — 594 × 841 mm"));

        // The hook is replaced by a recorder, so the rows report which paper they ask for instead
        // of opening documents. It is restored before any comparison, so a failed comparison,
        // which returns early, still leaves the real hook in place for later tests.
        const auto hook = CanvasController::presentNewDocument;
        QStringList asked;
        CanvasController::presentNewDocument = [&asked](const QString& size, bool portrait) {
            asked.append(size + (portrait ? QStringLiteral(" portrait") : QString()));
        };
        items[2].action();
        items[14].submenu->at(1).action();
        CanvasController::presentNewDocument = hook;
        QCOMPARE(asked, (QStringList{"A1", "A1 portrait"}));
        const Drawing d = openDrawing();
        // A drawing's own new-drawing menu shows the same rows as the static list.
        QCOMPARE(itemTitles(d.toolbar->newDrawingMenu()->items()), itemTitles(items));
    }

    // Undo and Redo name the next step in their tips, or say there is nothing. The undo history
    // menu is off while the history is empty.
    void undoAndRedoByKeyAndButton()
    {
        const Drawing d = openDrawing();
        QToolButton* undo = d.toolbar->undoButton();
        QToolButton* redo = d.toolbar->redoButton();
        QVERIFY(!undo->isEnabled());
        QCOMPARE(undo->toolTip(), QStringLiteral("Nothing to undo"));
        QCOMPARE(redo->toolTip(), QStringLiteral("Nothing to redo"));
        QVERIFY(!d.toolbar->undoRedoCluster()->undoMenu()->isEnabled());

        drawRectangle(d, 100);
        QCOMPARE(d.document->collection()->markups(0).size(), 1);
        QCOMPARE(undo->toolTip(), QStringLiteral("Undo Add rectangle (Ctrl Z)"));
        QVERIFY(undo->isEnabled());

        // Ctrl Z in the drawing window.
        DrawingWindow* window = DrawingWindow::windowOf(d.document);
        // The window must be active and the PDF view focused, or Ctrl Z would not reach the
        // window's shortcut.
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window));
        d.canvas->pdfView()->setFocus();
        QTest::keyClick(window, Qt::Key_Z, Qt::ControlModifier);
        ShellEnvironment::settle();
        QVERIFY(d.document->collection()->markups(0).isEmpty());
        // After undoing the only step, Redo names it and Undo has nothing left.
        QCOMPARE(redo->toolTip(), QStringLiteral("Redo Add rectangle (Ctrl Shift Z)"));
        QCOMPARE(undo->toolTip(), QStringLiteral("Nothing to undo"));

        redo->click();
        ShellEnvironment::settle();
        QCOMPARE(d.document->collection()->markups(0).size(), 1);
        undo->click();
        ShellEnvironment::settle();
        QVERIFY(d.document->collection()->markups(0).isEmpty());
    }

    // The history menus are a header row followed by numbered rows, newest first.
    void historyMenus()
    {
        const Drawing d = openDrawing();
        UndoRedoCluster* cluster = d.toolbar->undoRedoCluster();
        drawRectangle(d, 10);
        QCOMPARE(itemTitles(cluster->undoMenu()->items()),
                 (QStringList{"Undo these steps, newest first", "1.  Add rectangle"}));

        // Steps named 2 … 20 besides: twenty rows, no older row.
        MarkupCollection& collection = *d.document->collection();
        // Closing the group after each add makes each add its own undo step instead of merging
        // into one. Steps 2 to 20 plus the rectangle make 20 steps, and with the header that gives
        // 21 rows.
        for (int i = 2; i <= 20; ++i) {
            collection.add(smallRectangle(i), QStringLiteral("Step %1").arg(i));
            d.document->undoManager()->closeGroup();
        }
        ShellEnvironment::settle();
        QList<PullDownMenu::Item> items = cluster->undoMenu()->items();
        QCOMPARE(items.size(), 21);
        QCOMPARE(items[1].title, QStringLiteral("1.  Step 20"));
        QCOMPARE(items.last().title, QStringLiteral("20.  Add rectangle"));
        // Five more steps make 25. The menu then lists 20 numbered rows, the header, and a closing
        // header row counting the rest: 1 + 20 + 1 = 22 rows, with 25 − 20 = 5 older.
        for (int i = 21; i <= 25; ++i) {
            collection.add(smallRectangle(i), QStringLiteral("Step %1").arg(i));
            d.document->undoManager()->closeGroup();
        }
        ShellEnvironment::settle();
        items = cluster->undoMenu()->items();
        QCOMPARE(items.size(), 22);
        QCOMPARE(items.last().title, QStringLiteral("…and 5 older"));
        QVERIFY(items.last().isHeader);

        // Row 3 undoes three steps; the redo button names row 3's step.
        row(items, QStringLiteral("3.  Step 23"))->action();
        ShellEnvironment::settle();
        QCOMPARE(d.toolbar->undoButton()->toolTip(), QStringLiteral("Undo Step 22 (Ctrl Z)"));
        QCOMPARE(d.toolbar->redoButton()->toolTip(), QStringLiteral("Redo Step 23 (Ctrl Shift Z)"));
        QCOMPARE(itemTitles(cluster->redoMenu()->items()),
                 (QStringList{"Redo these steps, newest first", "1.  Step 23", "2.  Step 24", "3.  Step 25"}));
        // Redo row 2 redoes Steps 23 and 24, which leaves Step 25 next to redo.
        row(cluster->redoMenu()->items(), QStringLiteral("2.  Step 24"))->action();
        ShellEnvironment::settle();
        QCOMPARE(d.toolbar->redoButton()->toolTip(), QStringLiteral("Redo Step 25 (Ctrl Shift Z)"));
    }

private:
    // A 5 by 10 rectangle shifted right by i. For example, i = 3 gives (30, 200) to (35, 210), so
    // no two steps add the same shape.
    static Markup smallRectangle(int i)
    {
        Markup markup;
        markup.kind = MarkupKind::rectangle;
        markup.points = {{10.0 * i, 200}, {10.0 * i + 5, 210}};
        return markup;
    }
};

QTEST_MAIN(TestToolbarView)
#include "TestToolbarView.moc"
