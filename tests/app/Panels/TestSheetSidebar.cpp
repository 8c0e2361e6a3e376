#include "CanvasPane.h"
#include "Screenshots.h"
#include "TestSettingsStore.h"

#include "Foundation/AppSettings.h"
#include "Panels/SheetCellDelegate.h"
#include "Panels/SheetListModel.h"
#include "Panels/SheetListView.h"
#include "Panels/SheetSidebar.h"
#include "Panels/SheetSidebarModel.h"
#include "SheetView/ViewerStatus.h"
#include "Widgets/PanelActionButton.h"

#include "Persistence/UndoManager.h"

#include <QAccessible>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <algorithm>

namespace {

// A drawing of sheets told apart by width, a pane on it and its sidebar.
struct SidebarPane
{
    UndoManager undo;
    CanvasPane pane;
    SheetSidebarModel model;
    ViewerStatus status;
    SheetSidebar sidebar;
    QList<int> jumps;

    static std::shared_ptr<MarkupCollection> sheets(int count, UndoManager* undo)
    {
        QList<TestPage> list;
        for (int i = 0; i < count; ++i)
            list.append(TestPage{QSizeF(600 + 10 * i, 400)});
        auto collection = std::make_shared<MarkupCollection>(PdfDocument::openBytes(makeTestPdf(list), "Set.pdf"));
        collection->setUndoManager(undo);
        return collection;
    }

    explicit SidebarPane(int count) : pane(sheets(count, &undo)), model(pane.collection->document())
    {
        sidebar.setModel(&model);
        sidebar.setStatus(&status);
        sidebar.setCanvas(pane.canvas.get());
        sidebar.setJump([this](int pageIndex) {
            jumps.append(pageIndex);
            status.setSheetNumber(pageIndex + 1);
        });
        sidebar.resize(200, 600);
        sidebar.show();
        (void)QTest::qWaitForWindowExposed(&sidebar);
        CanvasPane::settle();
    }
    // The original sheet numbers (1-based) in page order.
    QList<int> order() const
    {
        QList<int> result;
        for (const PdfPage& page : pane.collection->document().pages())
            result.append(qRound((page.mediaBox().width() - 600) / 10) + 1);
        return result;
    }
    QRect cellRect(int row)
    {
        const QModelIndex index = sidebar.listModel()->index(row);
        sidebar.list()->scrollTo(index);
        return sidebar.list()->visualRect(index);
    }
    void click(int row, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::mouseClick(sidebar.list()->viewport(), Qt::LeftButton, modifiers, cellRect(row).center());
        CanvasPane::settle();
    }
    void doubleClickName(int row)
    {
        const QPoint at = SheetCellDelegate::parts(cellRect(row), sidebar.list()->showsList()).name.center().toPoint();
        QTest::mouseDClick(sidebar.list()->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        CanvasPane::settle();
    }
    QLineEdit* renameField() const { return sidebar.list()->findChild<QLineEdit*>("sheetRenameField"); }
};

QList<int> sortedSelection(const SheetSidebarModel& model)
{
    QList<int> list(model.selected().cbegin(), model.selected().cend());
    std::sort(list.begin(), list.end());
    return list;
}

} // namespace

class TestSheetSidebar : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        m_settings = std::make_unique<TestSettingsStore>();
        AppSettings::instance().setValue(SheetSidebar::showsListKey, true);
    }
    void cleanup() { m_settings.reset(); }

    // A plain click selects and shows a sheet; Shift-click selects a range from the anchor;
    // Ctrl-click adds or removes one and keeps the sheet on screen.
    void clicksSelect()
    {
        SidebarPane p(6);
        p.click(1);
        QCOMPARE(sortedSelection(p.model), QList<int>{1});
        QCOMPARE(p.jumps, QList<int>{1});
        p.click(4, Qt::ShiftModifier);
        QCOMPARE(sortedSelection(p.model), (QList<int>{1, 2, 3, 4}));
        p.click(2, Qt::ControlModifier);
        QCOMPARE(sortedSelection(p.model), (QList<int>{1, 3, 4}));
        p.click(5, Qt::ControlModifier);
        QCOMPARE(sortedSelection(p.model), (QList<int>{1, 3, 4, 5}));
        QCOMPARE(p.model.selectionAnchor(), std::optional<int>(5));
        QCOMPARE(p.jumps, QList<int>{1});
        // The bar acts on the selection.
        QCOMPARE(p.sidebar.actionButtons().first()->help(), QStringLiteral("Extract 4 sheets to a new file…"));
        QVERIFY(p.sidebar.selectionCount()->isVisible());
        Screenshots::save(&p.sidebar, QStringLiteral("sheet-sidebar-list.png"));
        AppSettings::instance().setValue(SheetSidebar::showsListKey, false);
        CanvasPane::settle();
        p.sidebar.grab();
        QTRY_VERIFY(p.model.thumbnails().size() >= 2);
        Screenshots::save(&p.sidebar, QStringLiteral("sheet-sidebar-grid.png"));
    }

    // The name is stored on the sheet it was begun for, even when undo has moved that sheet
    // meanwhile; a click on another sheet stores it first; an empty name clears the label.
    void renamingStoresOnTheSheetItBeganFor()
    {
        SidebarPane p(4);
        p.pane.collection->movePages({3}, 0, QStringLiteral("Move sheet"));
        p.model.refresh();
        CanvasPane::settle();
        p.doubleClickName(0); // original sheet 4
        QLineEdit* field = p.renameField();
        QVERIFY(field);
        QTRY_VERIFY(field->hasFocus());
        QTest::keyClicks(field, QStringLiteral("S-401"));
        QVERIFY(p.undo.undo()); // sheet 4 goes back to the end
        p.model.refresh();
        CanvasPane::settle();
        p.click(1);
        QCOMPARE(p.order(), (QList<int>{1, 2, 3, 4}));
        QCOMPARE(p.pane.collection->metadata(3).sheetLabel, std::optional<QString>(QStringLiteral("S-401")));
        QCOMPARE(p.pane.collection->metadata(0).sheetLabel, std::nullopt);
        QCOMPARE(p.undo.undoActionName(), QStringLiteral("Rename sheet"));

        p.model.refresh();
        CanvasPane::settle();
        p.doubleClickName(3);
        field = p.renameField();
        QVERIFY(field);
        QCOMPARE(field->text(), QStringLiteral("S-401"));
        field->clear();
        QTest::keyClick(field, Qt::Key_Return);
        CanvasPane::settle();
        QCOMPARE(p.pane.collection->metadata(3).sheetLabel, std::nullopt);
        p.model.refresh();
        QCOMPARE(p.sidebar.listModel()->index(3).data().toString(), QStringLiteral("Sheet 4"));
    }

    // Dropping sheets 2, 5 and 9 before sheet 1 puts them first in that order, selected, as
    // one step; a drop inside the block changes nothing.
    void droppingMovesTheSelectionAsABlock()
    {
        SidebarPane p(10);
        p.model.setSelected({1, 4, 8});
        p.sidebar.beginDrag(4);
        p.sidebar.dropSheets(0);
        QCOMPARE(p.order(), (QList<int>{2, 5, 9, 1, 3, 4, 6, 7, 8, 10}));
        QCOMPARE(sortedSelection(p.model), (QList<int>{0, 1, 2}));
        QCOMPARE(p.model.selectionAnchor(), std::optional<int>(0));
        QCOMPARE(p.undo.undoActionName(), QStringLiteral("Move sheets"));
        p.sidebar.dropSheets(2);
        QCOMPARE(p.order(), (QList<int>{2, 5, 9, 1, 3, 4, 6, 7, 8, 10}));
        // An unselected sheet dragged goes alone.
        p.sidebar.beginDrag(6);
        QCOMPARE(sortedSelection(p.model), QList<int>{6});
        p.sidebar.dropSheets(10);
        QCOMPARE(p.order().last(), 6);
        QCOMPARE(p.undo.undoActionName(), QStringLiteral("Move sheet"));
    }

    // Moving the mouse with the button held on a sheet drags that sheet (the list keeps no
    // selection of its own for the view's drag to start from); a press on a sheet's menu
    // button or a move shorter than the drag distance does not. However the drag ends,
    // nothing stays dimmed.
    void theMouseBeginsADrag()
    {
        SidebarPane p(6);
        SheetListView* list = p.sidebar.list();
        QList<int> begun;
        const auto begin = list->onBeginDrag;
        list->onBeginDrag = [&begun, begin](int pageIndex) {
            begun.append(pageIndex);
            begin(pageIndex);
        };
        const int distance = QApplication::startDragDistance();
        const auto drag = [&p, list](int row, QPoint from, QPoint by) {
            from += p.cellRect(row).topLeft();
            QTest::mousePress(list->viewport(), Qt::LeftButton, Qt::NoModifier, from);
            QTest::mouseMove(list->viewport(), from + by);
            QTest::mouseRelease(list->viewport(), Qt::LeftButton, Qt::NoModifier, from + by);
            CanvasPane::settle();
        };
        const QRect cell = p.cellRect(2).translated(-p.cellRect(2).topLeft());
        drag(2, cell.center(), QPoint(0, distance / 2));
        QVERIFY(begun.isEmpty());
        drag(2, SheetCellDelegate::parts(cell, list->showsList()).menuButton.center().toPoint(),
             QPoint(0, 3 * distance));
        QVERIFY(begun.isEmpty());
        if (QWidget* menu = QApplication::activePopupWidget())
            menu->close();
        drag(2, cell.center(), QPoint(0, 3 * distance));
        QCOMPARE(begun, QList<int>{2});
        QCOMPARE(list->draggingIndex(), std::nullopt);
        QCOMPARE(list->dropTarget(), std::nullopt);
    }

    // Filtering shows only what the query keeps; Return shows the first kept sheet and
    // Escape empties the query; no dragging while filtering.
    void searching()
    {
        SidebarPane p(40);
        p.pane.collection->renamePage(2, QStringLiteral("A-120"), QStringLiteral("Rename sheet"));
        p.model.refresh();
        QLineEdit* field = p.sidebar.searchField();
        QTest::keyClicks(field, QStringLiteral("12"));
        QVERIFY(p.sidebar.listModel()->isFiltering());
        QVERIFY(!(p.sidebar.listModel()->flags(p.sidebar.listModel()->index(0)) & Qt::ItemIsDragEnabled));
        QTest::keyClick(field, Qt::Key_Return);
        QCOMPARE(p.jumps, QList<int>{2});
        QTest::keyClick(field, Qt::Key_Escape);
        QCOMPARE(field->text(), QString());
        QCOMPARE(p.sidebar.listModel()->rowCount(), 40);
        QTest::keyClicks(field, QStringLiteral("zzz"));
        QCOMPARE(p.sidebar.listModel()->rowCount(), 0);
    }

    void aFilterThatKeepsNothingSaysSo_data()
    {
        QTest::addColumn<bool>("showsList");
        QTest::newRow("thumbnails") << false;
        QTest::newRow("list") << true;
    }

    // A query that keeps no sheet shows "No sheets match" in place of the sheets, in either
    // presentation, and a screen reader reads it; a query that keeps some, or none typed,
    // shows the sheets alone.
    void aFilterThatKeepsNothingSaysSo()
    {
        QFETCH(bool, showsList);
        AppSettings::instance().setValue(SheetSidebar::showsListKey, showsList);
        SidebarPane p(4);
        QCOMPARE(p.sidebar.list()->showsList(), showsList);
        const auto noMatchShown = [&p] {
            const QList<QLabel*> labels = p.sidebar.findChildren<QLabel*>();
            const auto said = std::find_if(labels.cbegin(), labels.cend(), [](QLabel* label) {
                return label->isVisible() && label->text() == QStringLiteral("No sheets match");
            });
            return said != labels.cend();
        };
        const auto readOut = [&p] {
            // The accessibility tree, from the sidebar down, holds a visible node so named.
            QList<QAccessibleInterface*> walk{QAccessible::queryAccessibleInterface(&p.sidebar)};
            while (!walk.isEmpty()) {
                QAccessibleInterface* node = walk.takeFirst();
                if (!node)
                    continue;
                if (node->text(QAccessible::Name) == QStringLiteral("No sheets match") && !node->state().invisible)
                    return true;
                for (int i = 0; i < node->childCount(); ++i)
                    walk.append(node->child(i));
            }
            return false;
        };
        QVERIFY(!noMatchShown());
        QLineEdit* field = p.sidebar.searchField();
        field->setFocus();
        QTest::keyClicks(field, QStringLiteral("zzz"));
        QCOMPARE(p.sidebar.listModel()->rowCount(), 0);
        QVERIFY(noMatchShown());
        QVERIFY(readOut());
        Screenshots::save(&p.sidebar, showsList ? QStringLiteral("sheet-sidebar-no-match-list.png")
                                                : QStringLiteral("sheet-sidebar-no-match-grid.png"));
        QTest::keyClick(field, Qt::Key_Escape);
        QCOMPARE(p.sidebar.listModel()->rowCount(), 4);
        QVERIFY(!noMatchShown());
        QVERIFY(!readOut());
        QTest::keyClicks(field, QStringLiteral("3"));
        QCOMPARE(p.sidebar.listModel()->rowCount(), 1);
        QVERIFY(!noMatchShown());
    }

private:
    std::unique_ptr<TestSettingsStore> m_settings;
};

QTEST_MAIN(TestSheetSidebar)
#include "TestSheetSidebar.moc"
