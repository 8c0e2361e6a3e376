// The right-hand panel as a user takes it: its tab buttons clicked with the mouse, the
// markups list's filter typed and a markup's name begun before switching away and back.
#include "CanvasPane.h"
#include "TestSettingsStore.h"

#include "Foundation/AppSettings.h"
#include "Panels/MarkupsListModel.h"
#include "Panels/MarkupsListPanel.h"
#include "Panels/MarkupsListView.h"
#include "Panels/RightPanel.h"
#include "Persistence/UndoManager.h"
#include "Widgets/FilterField.h"

#include <QAccessible>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <memory>

namespace {

// The label field open in a list, if any (closed ones linger hidden until deleted).
QLineEdit* openField(const QAbstractItemView* view)
{
    for (QLineEdit* field : view->viewport()->findChildren<QLineEdit*>())
        if (field->isVisible())
            return field;
    return nullptr;
}

struct PanelWindow
{
    UndoManager undo;
    std::shared_ptr<MarkupCollection> collection = CanvasPane::drawing(1, &undo);
    std::unique_ptr<CanvasPane> pane;
    QList<Markup> markups;
    QWidget window;
    RightPanel* panel;

    PanelWindow()
    {
        markups << CanvasPane::rectangle(0, 10, 10) << textMarkup(0, PageRect{10, 200, 80, 20}, "Room 3")
                << textMarkup(0, PageRect{10, 250, 80, 20}, "Beam B1");
        for (const Markup& markup : std::as_const(markups))
            collection->add(markup, QStringLiteral("Add"));
        pane = std::make_unique<CanvasPane>(collection);
        panel = new RightPanel(&window);
        panel->setCanvas(pane->canvas.get());
        window.resize(260, 600);
        panel->setFixedHeight(600);
        window.show();
        window.activateWindow();
        if (!QTest::qWaitForWindowActive(&window))
            QTest::qFail("the panel was not shown", __FILE__, __LINE__);
        CanvasPane::settle();
    }

    QPushButton* button(RightPanel::Tab tab) const { return panel->tabButtons().at(int(tab)); }
    void click(RightPanel::Tab tab) const
    {
        QTest::mouseClick(button(tab), Qt::LeftButton);
        CanvasPane::settle();
    }
    MarkupsListPanel* list() const { return panel->markupsList(); }
};

} // namespace

class TestRightPanel : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestSettingsStore> m_settings;

private slots:
    void initTestCase() { m_settings = std::make_unique<TestSettingsStore>(); }
    void init() { AppSettings::instance().remove(RightPanel::tabKey); }

    void aClickOnTheOpenTabKeepsItOpen_data()
    {
        QTest::addColumn<int>("tab");
        QTest::newRow("Markups") << int(RightPanel::Tab::library);
        QTest::newRow("List") << int(RightPanel::Tab::markups);
    }

    // Clicking the tab that is open changes nothing: it stays open and highlighted, the
    // others stay plain, and the accessibility tree reads it as the checked one.
    void aClickOnTheOpenTabKeepsItOpen()
    {
        QFETCH(int, tab);
        PanelWindow w;
        const auto open = RightPanel::Tab(tab);
        w.click(open);
        for (int click = 0; click < 2; ++click) {
            w.click(open);
            QCOMPARE(RightPanel::openTab(), open);
            QCOMPARE(w.panel->currentContent(), w.panel->tabContent(open));
            for (const RightPanel::Tab other : {RightPanel::Tab::library, RightPanel::Tab::markups})
                QCOMPARE(w.button(other)->isChecked(), other == open);
            QAccessibleInterface* button = QAccessible::queryAccessibleInterface(w.button(open));
            QVERIFY(button->state().checked);
        }
    }

    // Switching to another tab and back shows the markups list afresh: the filter empty and
    // every markup listed, no label field open (what was typed in it was kept, as when the
    // field loses the keyboard otherwise), no anchor.
    void switchingTabsStartsTheListAfresh()
    {
        PanelWindow w;
        w.click(RightPanel::Tab::markups);
        QLineEdit* filter = w.list()->filterField()->lineEdit();
        filter->setFocus();
        QTest::keyClicks(filter, QStringLiteral("room"));
        w.list()->refreshNow();
        QCOMPARE(w.list()->listModel()->listedIDs().size(), 1);
        const QUuid id = w.markups[1].id;
        MarkupsListView* view = w.list()->listView();
        const QPoint at = view->rectOf(id).center();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
        QLineEdit* field = openField(view);
        QVERIFY(field);
        QTRY_COMPARE(QApplication::focusWidget(), field);
        QTest::keyClicks(field, QStringLiteral("Kitchen"));

        w.click(RightPanel::Tab::library);
        w.click(RightPanel::Tab::markups);
        w.list()->refreshNow();
        QCOMPARE(w.list()->filterField()->text(), QString());
        QCOMPARE(w.list()->listModel()->listedIDs().size(), w.markups.size());
        QTRY_VERIFY(!openField(view));
        QCOMPARE(w.collection->markup(id)->label, std::optional<QString>(QStringLiteral("Kitchen")));
        QVERIFY(!w.list()->anchorID());
    }
};

QTEST_MAIN(TestRightPanel)
#include "TestRightPanel.moc"
