/*
 * Tests three view pieces. CanvasSplitView shows a divider only while it holds a second pane.
 * PaneContainerView lays its content over the whole pane, with a two-point focus strip along the
 * top that lets clicks through. PersistentScroller, placed in a scroll area's content, keeps that
 * area's vertical bar always on and classic. It restores the bar when it is changed, and moves
 * with the content into another scroll area. Each change to a scroll area is followed by settle()
 * before its checks.
 */
#include "Settle.h"
#include "SheetView/CanvasSplitView.h"
#include "Widgets/PaneContainerView.h"
#include "Widgets/PersistentScroller.h"

#include <QProxyStyle>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

namespace {

// A style whose scroll bars are transient overlays, as some desktop themes have them.
class OverlayScrollBarStyle : public QProxyStyle
{
public:
    // Only the transient hint changes. Every other hint goes to the base style, so these bars
    // otherwise draw as before.
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override
    {
        if (hint == QStyle::SH_ScrollBar_Transient)
            return 1;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

bool isTransient(const QScrollBar* bar)
{
    // The bar's own style is asked, so a style set on the bar itself is the one this checks.
    return bar->style()->styleHint(QStyle::SH_ScrollBar_Transient, nullptr, bar) != 0;
}

// A scrolling list whose content carries a PersistentScroller, as the side panels do.
struct ScrollingList
{
    QScrollArea area;
    // The area takes content in the constructor and owns it from then on. The scroller is a child
    // of content, so both go when the area is destroyed.
    QWidget* content = new QWidget;
    PersistentScroller* scroller = new PersistentScroller(content);

    ScrollingList()
    {
        // The content is 100 high in a 300-high area, so a vertical bar showing here can only come
        // from the scroller.
        content->resize(200, 100); // fits: an ordinary list would hide its scroll bar
        area.setWidget(content);
        area.resize(240, 300);
    }
};

} // namespace

class TestPaneContainer : public QObject
{
    Q_OBJECT

private slots:
    void splitViewDividerAppearsWithTheSecondPane()
    {
        CanvasSplitView split;
        split.addWidget(new QWidget);
        QCOMPARE(split.dividerThickness(), 0);
        split.addWidget(new QWidget);
        // Worked case: one pane gives 0, a second gives 5, and deleting the second brings it back
        // to 0. The split also follows a pane's deletion, not only addWidget.
        QCOMPARE(split.dividerThickness(), 5);
        delete split.widget(1);
        QCOMPARE(split.dividerThickness(), 0);
        QCOMPARE(CanvasSplitView::dividerColor(), QColor::fromRgbF(0.13f, 0.13f, 0.13f));
    }

    void focusStripLiesOnTopAndLetsClicksThrough()
    {
        PaneContainerView pane;
        auto* content = new QWidget;
        pane.setContent(content);
        pane.resize(400, 300);
        pane.show();
        QVERIFY(QTest::qWaitForWindowExposed(&pane));
        QCOMPARE(content->geometry(), QRect(0, 0, 400, 300));
        // The strip spans the full width at 2 high and overlaps the content, which itself starts
        // at (0, 0).
        QCOMPARE(pane.marker()->geometry(), QRect(0, 0, 400, 2));
        QVERIFY(!pane.showsFocusMarker());
        QVERIFY(!pane.marker()->isVisible());

        pane.setShowsFocusMarker(true);
        QVERIFY(pane.marker()->isVisible());
        // A click on the top two points reaches the drawing view beneath the strip.
        QCOMPARE(pane.childAt(QPoint(10, 1)), content);
        // childAt still finds content at y 1 and 0 with the strip visible, so the strip is passed
        // over by mouse hit testing.
        QCOMPARE(pane.childAt(QPoint(10, 0)), content);

        // After a resize, both the strip's width and the content's geometry follow the new size.
        pane.resize(500, 200);
        QCOMPARE(pane.marker()->geometry(), QRect(0, 0, 500, 2));
        QCOMPARE(content->geometry(), QRect(0, 0, 500, 200));
        QCOMPARE(PaneContainerView::accentColor(), QColor::fromRgbF(0.32f, 0.45f, 0.58f));
    }

    void scrollBarIsPinnedAndChangesAreUndone()
    {
        ScrollingList list;
        list.area.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list.area));
        settle();
        QCOMPARE(list.scroller->pinnedScrollArea(), &list.area);
        QCOMPARE(list.area.verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
        QVERIFY(list.area.verticalScrollBar()->isVisible());

        // Turning the scroller off, or letting it hide when not needed, is undone.
        list.area.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        settle();
        QCOMPARE(list.area.verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
        QVERIFY(list.area.verticalScrollBar()->isVisible());
        list.area.setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        settle();
        QCOMPARE(list.area.verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
        QVERIFY(list.area.verticalScrollBar()->isVisible());

        // Overlay scroll bars give way to classic ones.
        auto* overlay = new OverlayScrollBarStyle;
        // QWidget::setStyle does not take ownership, so parenting the style to the area is what
        // frees it.
        overlay->setParent(&list.area);
        list.area.verticalScrollBar()->setStyle(overlay);
        settle();
        // The overlay style on the bar says transient, yet after settling the bar's style no
        // longer does: the scroller has replaced it.
        QVERIFY(!isTransient(list.area.verticalScrollBar()));

        // The horizontal scroller is left as it is.
        QCOMPARE(list.area.horizontalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
    }

    void outsideAScrollAreaNothingHappens()
    {
        QWidget plain;
        // Here plain has no scroll area, so pin finds nothing and pinnedScrollArea stays null.
        auto* scroller = new PersistentScroller(&plain);
        plain.show();
        QVERIFY(QTest::qWaitForWindowExposed(&plain));
        scroller->pin();
        QVERIFY(!scroller->pinnedScrollArea());
    }

    void theScrollerFollowsTheListIntoAnotherScrollArea()
    {
        ScrollingList first;
        first.area.show();
        QVERIFY(QTest::qWaitForWindowExposed(&first.area));
        settle();

        QScrollArea second;
        second.resize(240, 300);
        second.show();
        QVERIFY(QTest::qWaitForWindowExposed(&second));
        // takeWidget hands content back without deleting it, and the scroller inside moves along
        // into second.
        QWidget* content = first.area.takeWidget();
        second.setWidget(content);
        settle();
        QCOMPARE(first.scroller->pinnedScrollArea(), &second);
        QCOMPARE(second.verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);

        // The old scroll area is no longer kept in line.
        first.area.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        settle();
        QCOMPARE(first.area.verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    }
};

QTEST_MAIN(TestPaneContainer)
#include "TestPaneContainer.moc"
