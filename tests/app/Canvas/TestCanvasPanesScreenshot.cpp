// One and two canvas panes in a window with floating bars shown: the bars are raised over
// the panes inside the window, and (with AMBRELITH_SCREENSHOT_DIR set, under a real X
// server such as Xvfb) the window is saved as a picture to look at.
#include "Measuring/CalibrationSession.h"
#include "Panels/SearchSession.h"
#include "Screenshots.h"
#include "Settle.h"
#include "TestData.h"

#include "Canvas/CanvasController.h"
#include "Canvas/MarkupOverlayView.h"
#include "SheetView/CanvasSplitView.h"
#include "SheetView/DrawingView.h"
#include "Widgets/ChromePanel.h"
#include "Widgets/PaneContainerView.h"

#include "Persistence/MarkupCollection.h"

#include <QTest>
#include <QVBoxLayout>

#include <memory>

namespace {

// Everything one canvas pane needs for a drawing. The collection is declared before the canvas, so
// it exists when the canvas is built from it; the widget pointers are set in the body and Pane
// never deletes them.
struct Pane
{
    std::shared_ptr<MarkupCollection> collection;
    std::unique_ptr<CanvasController> canvas;
    PaneContainerView* container = nullptr;
    DrawingView* view = nullptr;
    MarkupOverlayView* overlay = nullptr;

    explicit Pane(const QString& file)
        : collection(std::make_shared<MarkupCollection>(
              PdfDocument::open(testdata::path(QStringLiteral("drawings/") + file)))),
          canvas(std::make_unique<CanvasController>(collection))
    {
        // The view gets the document before it becomes the container's content; the overlay is
        // made on the view, then overlay and canvas are attached to each other.
        container = new PaneContainerView;
        view = new DrawingView;
        view->configure(collection->document());
        container->setContent(view);
        overlay = new MarkupOverlayView(view);
        overlay->attach(view, canvas.get());
        canvas->attach(view, overlay);
    }
};

// The bar lies inside the window, over the given pane.
void verifyOver(const ChromePanel* bar, QWidget* pane)
{
    QVERIFY(bar->isVisible());
    QVERIFY(bar->parentWidget() == pane->window());
    // The pane in window coordinates, comparable with the bar's geometry, which is relative to its
    // parent, the window.
    const QRect paneRect(pane->mapTo(pane->window(), QPoint(0, 0)), pane->size());
    // A 4-point margin on every side: for the 1005 by 640 window below, the bar must fit in the
    // rectangle at (4, 4) of size 997 by 632.
    QVERIFY(QRect(QPoint(4, 4), pane->window()->size() - QSize(8, 8)).contains(bar->geometry()));
    // Overlapping the pane is enough; the bar need not lie wholly inside it.
    QVERIFY(paneRect.intersects(bar->geometry()));
}

} // namespace

class TestCanvasPanesScreenshot : public QObject
{
    Q_OBJECT

private slots:
    void onePaneAndTwoPanesWithBars()
    {
        QWidget window;
        window.resize(1005, 640);
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* split = new CanvasSplitView(&window);
        layout->addWidget(split);

        Pane first(QStringLiteral("interior-plan_A101_A2.pdf"));
        split->addWidget(first.container);
        window.show();
        // Geometry is checked only after the window is on screen.
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        settle();

        Markup box;
        box.kind = MarkupKind::rectangle;
        box.pageIndex = 0;
        const QSizeF page = first.view->pageSize(0);
        // The box spans 40 to 55 percent of page 0's width and 45 to 60 percent of its height.
        box.points = {{page.width() * 0.4, page.height() * 0.45}, {page.width() * 0.55, page.height() * 0.6}};
        first.collection->add(box, QStringLiteral("Add"));
        // A selection and a measuring calibration bring up the properties bar and the session bar
        // checked next.
        first.canvas->select({box.id});
        CalibrationSession::begin(*first.canvas, false, CalibrationSession::Purpose::measure);
        settle();
        verifyOver(first.overlay->panel(MarkupOverlayView::Bar::properties), first.container);
        verifyOver(first.overlay->sessionPanel(first.overlay->canvas()->session<CalibrationSession>()),
                   first.container);
        Screenshots::save(&window, QStringLiteral("one-pane.png"));

        // A second pane showing another drawing, the divider in the middle.
        Pane second(QStringLiteral("interior-elevations_A201_A1.pdf"));
        split->addWidget(second.container);
        // Two 500-point panes and the 5-point divider checked below make the window's 1005-point
        // width.
        split->setSizes({500, 500});
        first.container->setShowsFocusMarker(false);
        second.container->setShowsFocusMarker(true);
        settle();
        SearchSession::begin(*second.canvas);
        // The first pane has narrowed to half the window, so its bars are laid out again before
        // they are checked.
        first.overlay->layoutChrome();
        settle();
        QCOMPARE(split->dividerThickness(), 5);
        verifyOver(second.overlay->sessionPanel(second.overlay->canvas()->session<SearchSession>()), second.container);
        verifyOver(first.overlay->sessionPanel(first.overlay->canvas()->session<CalibrationSession>()),
                   first.container);
        Screenshots::save(&window, QStringLiteral("two-panes.png"));
    }
};

QTEST_MAIN(TestCanvasPanesScreenshot)
#include "TestCanvasPanesScreenshot.moc"
