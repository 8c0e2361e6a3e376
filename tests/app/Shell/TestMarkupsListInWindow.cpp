/*
 * Drives one end-to-end scenario through a document window. It opens a copied schematic, draws a
 * rectangle on each of two sheets with the toolbar, opens the markups list and filters it, then
 * selects and renames a markup from the list. Finally it moves that markup to another sheet with
 * the toolbar's move menu and undoes the move. One ShellEnvironment is shared for the whole run,
 * and cleanup calls ShellEnvironment::clear and removes the stored right-panel tab after each
 * test. Settle calls after UI actions let queued work finish before state is checked.
 */
#include "OverlayInput.h"
#include "ShellTestSupport.h"

#include "Canvas/CanvasController.h"
#include "Canvas/MarkupOverlayView.h"
#include "Foundation/AppSettings.h"
#include "Panels/MarkupActionsCluster.h"
#include "Panels/MarkupsListModel.h"
#include "Panels/MarkupsListPanel.h"
#include "Panels/MarkupsListView.h"
#include "Panels/RightPanel.h"
#include "Persistence/MarkupCollection.h"
#include "Persistence/UndoManager.h"
#include "SheetView/DrawingView.h"
#include "Shell/DocumentWindowView.h"
#include "Shell/SplitController.h"
#include "Shell/ToolbarView.h"
#include "Widgets/FilterField.h"
#include "Widgets/PullDownMenu.h"

#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QtTest>

class TestMarkupsListInWindow : public QObject
{
    Q_OBJECT

    std::unique_ptr<ShellEnvironment> m_env;

    // Switches to the sheet, picks the rectangle tool and drags between two page points mapped to
    // overlay coordinates. For example, x=100 drags from (100,100) to (140,160), a 40 by 60 box.
    // The mapped optionals are dereferenced, so both points must map onto that page.
    static void drawRectangle(ToolbarView* toolbar, CanvasController* canvas, int page, double x)
    {
        canvas->pdfView()->goToSheet(page);
        ShellEnvironment::settle();
        toolbar->toolButton(ToolKind::rectangle)->click();
        OverlayInput::drag(canvas->overlay(), *canvas->overlayPoint({x, 100}, page),
                           *canvas->overlayPoint({x + 40, 160}, page));
        ShellEnvironment::settle();
    }

private slots:
    void initTestCase()
    {
        m_env = std::make_unique<ShellEnvironment>();
        // Set once for the whole run; cleanup does not restore this value.
        AppSettings::instance().setValue(AppSettings::snapToLineworkKey, false);
    }
    void cleanupTestCase() { m_env.reset(); }
    void cleanup()
    {
        ShellEnvironment::clear();
        AppSettings::instance().remove(RightPanel::tabKey);
    }

    void fromDrawingToNamingAndMovingAMarkup()
    {
        const QString path =
            m_env->copy(QStringLiteral(AMBRELITH_TESTDATA "/drawings/schematic_STMP157-LIME2_RevB1_5p.pdf"),
                        QStringLiteral("Schematic.pdf"));
        AmbrelithDocument* document = ShellEnvironment::open(path);
        QVERIFY(document);
        DocumentWindowView* window = document->window();
        CanvasController* canvas = document->split()->focused();
        ToolbarView* toolbar = window->toolbar();
        drawRectangle(toolbar, canvas, 0, 100);
        // The second rectangle goes on sheet 1, so the list holds markups from two different
        // sheets.
        drawRectangle(toolbar, canvas, 1, 200);
        const QList<Markup> drawn = canvas->collection().all();
        QCOMPARE(drawn.size(), 2);

        // View ▸ Markups list.
        canvas->pdfView()->showMarkupsList();
        MarkupsListPanel* list = window->rightPanel()->markupsList();
        QTRY_VERIFY(list->isVisible());
        list->refreshNow();
        QCOMPARE(list->listModel()->listedIDs().size(), 2);

        QLineEdit* filter = list->filterField()->lineEdit();
        QTest::keyClicks(filter, QStringLiteral("rect"));
        // Both rectangles still match the "rect" filter, so the label reads 2/2.
        QCOMPARE(list->countLabel()->text(), QStringLiteral("2/2"));

        // Go to the markup on the first sheet.
        const QUuid first = drawn[0].pageIndex == 0 ? drawn[0].id : drawn[1].id;
        MarkupsListView* view = list->listView();
        // A click on the row selects the markup and brings the canvas to its sheet, which the next
        // two checks confirm.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->rectOf(first).center());
        ShellEnvironment::settle();
        QCOMPARE(canvas->currentPageIndex(), std::optional<int>(0));
        QCOMPARE(canvas->selectedIDs(), QSet<QUuid>{first});

        // Name it.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->rectOf(first).center());
        // A click followed by a double-click on the selected row opens an inline editor. The QTRY
        // waits until that line edit exists and holds focus before typing into it.
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, view->rectOf(first).center());
        QLineEdit* name = nullptr;
        QTRY_VERIFY((name = view->viewport()->findChild<QLineEdit*>()) && QApplication::focusWidget() == name);
        QTest::keyClicks(name, QStringLiteral("Door D1"));
        QTest::keyClick(name, Qt::Key_Return);
        QTRY_COMPARE(canvas->collection().markup(first)->label, std::optional<QString>(QStringLiteral("Door D1")));

        // Move it to the second sheet with the tool bar's actions, then undo.
        MarkupActionsCluster* actions = toolbar->markupActions();
        ShellEnvironment::settle();
        QVERIFY(actions->moveMenu()->isEnabled());
        // Triggers the second menu item. With the markup on sheet 0, the check below expects it to
        // end up on sheet 1.
        actions->moveMenu()->items().at(1).action();
        ShellEnvironment::settle();
        QCOMPARE(canvas->collection().markup(first)->pageIndex, 1);
        // The list is refreshed first so the row's sheet title reflects the move before it is
        // compared with sheet 1's title.
        list->refreshNow();
        QCOMPARE(
            list->listModel()->index(list->listModel()->indexOf(first).row()).data(MarkupsListModel::SheetTitleRole),
            list->listModel()->sheetTitle(1));
        // A single undo returns the markup to sheet 0 while the earlier label survives, so only
        // the move was reverted.
        QVERIFY(canvas->collection().undoManager()->undo());
        ShellEnvironment::settle();
        QCOMPARE(canvas->collection().markup(first)->pageIndex, 0);
        QCOMPARE(canvas->collection().markup(first)->label, std::optional<QString>(QStringLiteral("Door D1")));
    }
};

// The moc include is needed because the Q_OBJECT class is declared in this source file.
QTEST_MAIN(TestMarkupsListInWindow)
#include "TestMarkupsListInWindow.moc"
