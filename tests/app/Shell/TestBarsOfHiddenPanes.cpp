// A pane's floating bars belong to the pane: when another drawing's tab comes to the front,
// the pane's split closes or its tab moves to another window, they go with it, and nothing
// sent to them meanwhile (a press where one was, a click queued for one of its controls, a
// key) changes a drawing that is not on screen. Back on screen, they come back with the
// pane's selection and sessions. All with real mouse and key events in a drawing window.
#include "OverlayInput.h"
#include "ShellTestSupport.h"
#include "TestMarkups.h"

#include "Canvas/CanvasController.h"
#include "Canvas/MarkupOverlayView.h"
#include "Canvas/PaneSession.h"
#include "Measuring/CalibrationSession.h"
#include "Overlay/OverlaySession.h"
#include "SheetView/DrawingView.h"
#include "Shell/DocumentWindowView.h"
#include "Shell/SplitController.h"
#include "Shell/StatusBarView.h"
#include "Shell/TabContextMenu.h"
#include "Shell/ToolbarView.h"
#include "Widgets/ChromePanel.h"

#include "Persistence/MarkupCollection.h"
#include "Persistence/UndoManager.h"

#include <QMenu>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QUndoStack>

namespace {

const MarkupColor red{0.85, 0.1, 0.1, 1};
const MarkupColor blue{0.16, 0.32, 0.85, 1};

// A drawing opened in the window with one red rectangle, saved, so that it starts unedited.
struct Drawing
{
    // Left null when opening fails or the save reports an error, and every test checks it before
    // use.
    AmbrelithDocument* document = nullptr;
    QUuid id;
    // Midpoint of the rectangle's top edge in page coordinates: the box {100, 150, 160, 80} gives
    // (180, 150). A click there lands on the outline, which is what selects the rectangle.
    PagePoint onEdge;

    // Always the split's primary pane; the split test reaches the second pane through
    // split()->secondary() instead.
    CanvasController* canvas() const { return document->split()->primary(); }
    MarkupOverlayView* overlay() const { return canvas()->overlay(); }
    ChromePanel* bar() const { return overlay()->panel(MarkupOverlayView::Bar::properties); }
    MarkupColor colour() const { return document->collection()->markup(id)->style.color; }
};

// What a drawing is: its markups' colours, its undo steps and whether it is edited.
struct State
{
    MarkupColor colour;
    int steps = 0;
    int index = 0;
    bool edited = false;

    // Takes the rectangle's colour, the undo stack's count and index, and the edited flag. With
    // the defaulted memberwise ==, two snapshots match only if none of these moved, so a stray
    // edit shows up even if it left the colour as it was.
    static State of(const Drawing& drawing)
    {
        QUndoStack* stack = drawing.document->undoManager()->stack();
        return {drawing.colour(), stack->count(), stack->index(), drawing.document->isDocumentEdited()};
    }
    bool operator==(const State&) const = default;
};

// Searches every ChromePanel under the window, across all tabs and panes. isVisible is true only
// when the panel and all its ancestors are shown, so bars inside a background tab or a closed pane
// are left out.
QList<ChromePanel*> shownBars(QWidget* window)
{
    QList<ChromePanel*> shown;
    for (ChromePanel* panel : window->findChildren<ChromePanel*>()) {
        if (panel->isVisible())
            shown.append(panel);
    }
    return shown;
}

// One panel per session of the primary pane that has panels, in the order sessionsWithPanels gives
// them.
QList<ChromePanel*> sessionBars(const Drawing& drawing)
{
    QList<ChromePanel*> bars;
    for (PaneSession* session : drawing.canvas()->sessionsWithPanels())
        bars.append(drawing.overlay()->sessionPanel(session));
    return bars;
}

// A click the window system hands to whatever lies at a point of the window.
void clickInWindow(QWidget* window, const QPoint& at)
{
    // Sends the click to the window handle at the global point mapped into the window. The window
    // system then delivers it to whatever widget lies there now, not to a chosen widget. settle
    // lets queued events run before the caller checks anything.
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, Qt::NoModifier, window->mapFromGlobal(at));
    ShellEnvironment::settle();
}

void clickTab(DrawingWindow* window, const AmbrelithDocument* document)
{
    QTabBar* tabs = window->tabs()->tabBar();
    // Clicks the centre of the document's tab in the tab bar, as a user would.
    QTest::mouseClick(tabs, Qt::LeftButton, Qt::NoModifier, tabs->tabRect(window->indexOf(document)).center());
    ShellEnvironment::settle();
}

void keys(DrawingWindow* window, const QKeySequence& sequence)
{
    // Key sequences go to the active window, so the window is activated and the helper waits until
    // it is active before typing.
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));
    QTest::keySequence(window, sequence);
    ShellEnvironment::settle();
}

} // namespace

class TestBarsOfHiddenPanes : public QObject
{
    Q_OBJECT

    std::unique_ptr<ShellEnvironment> m_env;

    Drawing open(const QString& name, const PageRect& box)
    {
        Drawing drawing;
        // Writes the file, opens it and adds one red rectangle. It then saves, so the drawing
        // starts unedited with the rectangle already in it.
        const QString path = m_env->writeDrawing(name);
        drawing.document = ShellEnvironment::open(path);
        if (!drawing.document)
            return drawing;
        Markup rectangle = rectangleMarkup(0, box.x, box.y, box.width, box.height);
        rectangle.style.color = red;
        drawing.id = rectangle.id;
        drawing.onEdge = {box.x + box.width / 2, box.y};
        drawing.document->collection()->add(rectangle, QStringLiteral("Add rectangle"));
        bool saved = false;
        drawing.document->save(path, AmbrelithDocument::SaveOperation::save,
                               [&saved](const std::optional<DocumentError>& error) { saved = !error; });
        // The save reports through the callback, so pending work is settled before the flag is
        // read.
        ShellEnvironment::settle();
        if (!saved)
            drawing.document = nullptr;
        return drawing;
    }

    // Two drawings in the tabs of one window, the first shown.
    DrawingWindow* openTwo(Drawing& a, Drawing& b)
    {
        // The two rectangles sit at different places on the page: A's edge point is (180, 150) and
        // B's is (440, 60).
        a = open(QStringLiteral("A.pdf"), {100, 150, 160, 80});
        b = open(QStringLiteral("B.pdf"), {380, 60, 120, 60});
        if (!a.document || !b.document)
            return nullptr;
        DrawingWindow* window = DrawingWindow::windowOf(a.document);
        if (!window || DrawingWindow::windowOf(b.document) != window)
            return nullptr;
        // Fixes the window size before any screen points are taken, so later clicks hit the same
        // layout.
        window->resize(1400, 900);
        window->activateWindow();
        if (!QTest::qWaitForWindowActive(window))
            return nullptr;
        // Brings A to the front, whichever tab opening B left current.
        clickTab(window, a.document);
        return window;
    }

    // Selects the drawing's rectangle with a click on its edge in a pane.
    static void select(const Drawing& drawing, CanvasController* canvas)
    {
        // Waits first so this click is not paired with an earlier one as a double click.
        OverlayInput::waitPastDoubleClick();
        // Empty when the page point is not on screen in that pane, which fails the test here
        // rather than clicking elsewhere.
        const std::optional<QPointF> at = canvas->overlayPoint(drawing.onEdge, 0);
        QVERIFY(at);
        OverlayInput::click(canvas->overlay(), *at);
        ShellEnvironment::settle();
        QCOMPARE(canvas->selectedIDs(), QSet<QUuid>{drawing.id});
    }

private slots:
    void initTestCase()
    {
        m_env = std::make_unique<ShellEnvironment>();
        // Turned off once for the whole run, before any drawing opens.
        AppSettings::instance().setValue(AppSettings::snapToLineworkKey, false);
    }
    void cleanupTestCase() { m_env.reset(); }
    // Qt calls cleanup after each test function and each data row, so every row starts afresh.
    void cleanup() { ShellEnvironment::clear(); }

    void theBarStaysWithItsDrawingAcrossTabs_data()
    {
        QTest::addColumn<bool>("byKeys");
        QTest::addColumn<QString>("attempt");
        // Two ways of switching times three attempts gives six rows, named like "tab click, press
        // where it was".
        for (const bool byKeys : {false, true}) {
            const char* switching = byKeys ? "next tab keys" : "tab click";
            for (const char* attempt : {"press where it was", "click queued for it", "space key on it"})
                QTest::addRow("%s, %s", switching, attempt) << byKeys << QString::fromLatin1(attempt);
        }
    }

    void theBarStaysWithItsDrawingAcrossTabs()
    {
        QFETCH(bool, byKeys);
        QFETCH(QString, attempt);
        Drawing a, b;
        DrawingWindow* window = openTwo(a, b);
        QVERIFY(window);

        select(a, a.canvas());
        QVERIFY(a.bar()->isVisible());
        QToolButton* swatch = a.bar()->findChild<QToolButton*>(QStringLiteral("colorDot-Blue"));
        QVERIFY(swatch && swatch->isVisible());
        // Global point of the blue swatch, taken while the bar is shown and reused after the tab
        // changes.
        const QPoint swatchAt = swatch->mapToGlobal(swatch->rect().center());
        const QRect barPlace = a.bar()->geometry();
        // Both drawings start unedited because open saved them.
        const State aBefore = State::of(a), bBefore = State::of(b);
        QVERIFY(!aBefore.edited && !bBefore.edited);

        if (byKeys)
            keys(window, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_BracketRight));
        else
            clickTab(window, b.document);
        QCOMPARE(window->currentDocument(), b.document);
        QVERIFY(!a.bar()->isVisible());
        QCOMPARE(shownBars(window), QList<ChromePanel*>());

        if (attempt == QLatin1String("press where it was")) {
            // A real click at the swatch's old place, which now reaches B's view rather than the
            // hidden button.
            clickInWindow(window, swatchAt);
        } else if (attempt == QLatin1String("click queued for it")) {
            // Posting press and release straight to the hidden swatch skips the window's hit
            // testing. The release carries NoButton because no button is held after it.
            const QPointF local = QRectF(swatch->rect()).center();
            for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
                QCoreApplication::postEvent(
                    swatch,
                    new QMouseEvent(type, local, swatch->mapToGlobal(local), Qt::LeftButton,
                                    type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier));
            }
            ShellEnvironment::settle();
        } else {
            // Space is sent directly to the hidden swatch widget.
            QTest::keyClick(swatch, Qt::Key_Space);
            ShellEnvironment::settle();
        }
        QCOMPARE(State::of(a), aBefore);
        QCOMPARE(State::of(b), bBefore);
        QCOMPARE(window->currentDocument(), b.document);

        // Back on the first drawing, its bar is where it was, with its selection, and acts
        // on the drawing shown.
        clickTab(window, a.document);
        QCOMPARE(a.canvas()->selectedIDs(), QSet<QUuid>{a.id});
        QVERIFY(a.bar()->isVisible());
        // The bar comes back to the same geometry, which is why the swatchAt point taken before
        // switching still hits the swatch below.
        QCOMPARE(a.bar()->geometry(), barPlace);
        QCOMPARE(shownBars(window), QList<ChromePanel*>{a.bar()});
        clickInWindow(window, swatchAt);
        // Turning blue shows the same click that did nothing while A was hidden now reaches its
        // drawing.
        QCOMPARE(a.colour(), blue);
        QVERIFY(a.document->isDocumentEdited());
        QCOMPARE(State::of(b), bBefore);
    }

    void sessionBarsStayWithTheirDrawing_data()
    {
        QTest::addColumn<QString>("session");
        QTest::newRow("calibration") << QStringLiteral("calibration");
        QTest::newRow("overlay") << QStringLiteral("overlay");
    }

    void sessionBarsStayWithTheirDrawing()
    {
        QFETCH(QString, session);
        Drawing a, b;
        DrawingWindow* window = openTwo(a, b);
        QVERIFY(window);

        // Each row starts its session from a different control: calibration from the status bar,
        // overlay from the toolbar.
        QToolButton* start = session == QLatin1String("calibration")
                                 ? a.document->window()->statusBar()->calibrationButton()
                                 : a.document->window()->toolbar()->overlayButton();
        QTest::mouseClick(start, Qt::LeftButton);
        ShellEnvironment::settle();
        const QList<ChromePanel*> bars = sessionBars(a);
        QCOMPARE(bars.size(), 1);
        QVERIFY(bars.first()->isVisible());
        QCOMPARE(shownBars(window), bars);
        // Kept to check later that the same session objects survive the round trip through the
        // other tab.
        const QList<PaneSession*> running = a.canvas()->sessions();

        clickTab(window, b.document);
        QCOMPARE(shownBars(window), QList<ChromePanel*>());

        clickTab(window, a.document);
        QCOMPARE(a.canvas()->sessions(), running);
        QCOMPARE(sessionBars(a), bars);
        QVERIFY(bars.first()->isVisible());
        QCOMPARE(shownBars(window), bars);
    }

    // A tab moved to a window of its own takes its bar along and leaves none behind.
    void theBarMovesWithItsTabToAnotherWindow()
    {
        Drawing a, b;
        DrawingWindow* window = openTwo(a, b);
        QVERIFY(window);
        select(a, a.canvas());
        QVERIFY(a.bar()->isVisible());
        // A point 7,7 inside the swatch, in global coordinates, taken before the tab moves.
        const QPoint swatchAt =
            a.bar()->findChild<QToolButton*>(QStringLiteral("colorDot-Blue"))->mapToGlobal(QPoint(7, 7));
        const State aBefore = State::of(a), bBefore = State::of(b);

        // The menu is built for A's tab index and deleted when the test returns. The action is
        // found by its visible text, and the last match is kept.
        std::unique_ptr<QMenu> menu(TabContextMenuController::shared().menuFor(window, window->indexOf(a.document)));
        QAction* move = nullptr;
        for (QAction* action : menu->actions()) {
            if (action->text() == QStringLiteral("Move Tab to New Window"))
                move = action;
        }
        QVERIFY(move);
        move->trigger();
        ShellEnvironment::settle();
        DrawingWindow* moved = DrawingWindow::windowOf(a.document);
        QVERIFY(moved && moved != window);
        QCOMPARE(window->currentDocument(), b.document);

        QCOMPARE(shownBars(window), QList<ChromePanel*>());
        // Clicks the old window where A's swatch used to be; B is shown there now.
        clickInWindow(window, swatchAt);
        QCOMPARE(State::of(a), aBefore);
        QCOMPARE(State::of(b), bBefore);
        // Moving the tab keeps A's selection.
        QCOMPARE(a.canvas()->selectedIDs(), QSet<QUuid>{a.id});
        // A's bar now shows only in the new window.
        QCOMPARE(shownBars(moved), QList<ChromePanel*>{a.bar()});
    }

    // The second pane's bar goes when the split closes; opened again, the pane's bar shows
    // for a new selection and acts on the drawing.
    void theSecondPanesBarGoesWhenTheSplitCloses()
    {
        Drawing a = open(QStringLiteral("A.pdf"), {100, 150, 160, 80});
        QVERIFY(a.document);
        DrawingWindow* window = DrawingWindow::windowOf(a.document);
        window->resize(1400, 900);
        const QKeySequence splitKeys(Qt::CTRL | Qt::Key_Backslash);
        keys(window, splitKeys);
        QVERIFY(a.document->split()->isSplit());
        CanvasController* second = a.document->split()->secondary();
        QVERIFY(second && second != a.canvas());
        // Waits, since the second pane's overlay may not be shown yet when the key returns.
        QTRY_VERIFY(second->overlay() && second->overlay()->isVisible());
        select(a, second);
        ChromePanel* bar = second->overlay()->panel(MarkupOverlayView::Bar::properties);
        QVERIFY(bar->isVisible());
        // A lambda, so the swatch point can be recomputed after the split reopens, when the bar
        // may sit elsewhere.
        const auto swatchAt = [bar] {
            return bar->findChild<QToolButton*>(QStringLiteral("colorDot-Blue"))->mapToGlobal(QPoint(7, 7));
        };
        const QPoint before = swatchAt();
        const State unchanged = State::of(a);

        keys(window, splitKeys);
        QVERIFY(!a.document->split()->isSplit());
        QVERIFY(!second->overlay()->isVisible());
        QCOMPARE(shownBars(window), QList<ChromePanel*>());
        clickInWindow(window, before);
        QCOMPARE(State::of(a), unchanged);

        keys(window, splitKeys);
        QCOMPARE(a.document->split()->secondary(), second);
        QTRY_VERIFY(second->overlay()->isVisible());
        // A new selection is made, and the bar is expected to show for it.
        select(a, second);
        QVERIFY(bar->isVisible());
        clickInWindow(window, swatchAt());
        QCOMPARE(a.colour(), blue);
    }
};

QTEST_MAIN(TestBarsOfHiddenPanes)
#include "TestBarsOfHiddenPanes.moc"
