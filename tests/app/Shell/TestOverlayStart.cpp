// Opening an overlay comparison on a real drawing as the user does it, with the tool bar's
// switch or Ctrl+Shift+O, while a text box is being typed, the sheet is being calibrated or
// a snip is being cropped or aligned; and a comparison begun again while one is open.
#include "OverlayInput.h"
#include "ShellTestSupport.h"
#include "TestData.h"
#include "TestSettingsStore.h"

#include "Canvas/CanvasController.h"
#include "Canvas/MarkupOverlayView.h"
#include "Canvas/PaneTextEdit.h"
#include "Measuring/CalibrationBar.h"
#include "Measuring/CalibrationSession.h"
#include "Overlay/OverlaySession.h"
#include "SheetView/DrawingView.h"
#include "Shell/DocumentWindowView.h"
#include "Shell/SplitController.h"
#include "Shell/StatusBarView.h"
#include "Shell/ToolbarView.h"
#include "Snips/SnipAlignBar.h"
#include "Snips/SnipAlignSession.h"
#include "Snips/SnipCropSession.h"
#include "Tools/SelectTool.h"

#include "Editing/SnipClipboard.h"
#include "OverlayEngine/OverlayCompositor.h"
#include "Persistence/MarkupCollection.h"

#include <QApplication>
#include <QMenu>
#include <QPlainTextEdit>
#include <QToolButton>

namespace {

// Underway lists what is in progress when the comparison is opened, and Way lists how it is
// opened; the data function crosses the two into eight rows.
enum class Underway { textEdit, calibration, snipCrop, snipAlign };
enum class Way { toolbarSwitch, menuShortcut };

} // namespace

// Both enums must be registered as metatypes to serve as QTest data columns and be read back with
// QFETCH.
Q_DECLARE_METATYPE(Underway)
Q_DECLARE_METATYPE(Way)

class TestOverlayStart : public QObject
{
    Q_OBJECT

    std::unique_ptr<ShellEnvironment> m_env;

    // Pointers into one opened drawing. When opening fails, document stays null and the other
    // pointers are never set, so callers check document first.
    struct Drawing
    {
        AmbrelithDocument* document = nullptr;
        DrawingWindow* window = nullptr;
        CanvasController* canvas = nullptr;
        ToolbarView* toolbar = nullptr;
    };

    // The window is activated and the sheet focused because Ctrl+Shift+O and typed text go to the
    // focused widget. An inactive window only logs a warning here; the later checks decide the
    // test.
    Drawing openPlan()
    {
        Drawing d;
        const QString path =
            m_env->copy(testdata::path("drawings/interior-plan_A101_A2.pdf"), QStringLiteral("Overlay start.pdf"));
        d.document = ShellEnvironment::open(path);
        if (!d.document)
            return d;
        d.window = DrawingWindow::windowOf(d.document);
        d.window->resize(1400, 900);
        d.window->activateWindow();
        if (!QTest::qWaitForWindowActive(d.window))
            qWarning("the drawing's window did not become active");
        d.canvas = d.document->split()->focused();
        d.toolbar = d.document->window()->toolbar();
        d.canvas->pdfView()->setFocus();
        ShellEnvironment::settle();
        return d;
    }

    // Like the measuring test's at(), but inset 150 px left and right and 100 px top and bottom.
    static QPointF at(const Drawing& d, double fx, double fy)
    {
        const QRectF shown = QRectF(d.canvas->overlay()->rect()).adjusted(150, 100, -150, -100);
        return {shown.left() + shown.width() * fx, shown.top() + shown.height() * fy};
    }

    // A snip cut from the sheet with the snip tool, pasted and placed with the pointer, then
    // chosen from its context menu's item titled item.
    static void snipMenuItem(const Drawing& d, const QString& item)
    {
        MarkupOverlayView* overlay = d.canvas->overlay();
        // S picks the snip tool. waitPastDoubleClick keeps each following press from being taken
        // as the second half of a double click with the one before.
        QTest::keyClick(d.canvas->pdfView(), Qt::Key_S);
        OverlayInput::waitPastDoubleClick();
        OverlayInput::drag(overlay, at(d, 0.3, 0.3), at(d, 0.45, 0.45));
        ShellEnvironment::settle();
        QTest::keyClick(d.canvas->pdfView(), Qt::Key_V, Qt::ControlModifier);
        OverlayInput::waitPastDoubleClick();
        OverlayInput::click(overlay, at(d, 0.6, 0.6));
        ShellEnvironment::settle();
        const QList<Markup> markups = d.canvas->collection().markups(0);
        QCOMPARE(markups.size(), 1);
        QCOMPARE(markups.first().kind, MarkupKind::snip);
        // The snip's page-space centre is mapped back to overlay points; the dereference expects
        // that centre to be on view.
        const QPointF middle = *d.canvas->overlayPoint(markups.first().geometryBounds().center(), 0);
        OverlayInput::waitPastDoubleClick();
        // The right-button press and release are sent straight to the overlay, and the select tool
        // answers by showing its context menu.
        OverlayInput::send(overlay, QEvent::MouseButtonPress, middle, Qt::RightButton, Qt::RightButton, Qt::NoModifier);
        OverlayInput::send(overlay, QEvent::MouseButtonRelease, middle, Qt::RightButton, Qt::NoButton, Qt::NoModifier);
        QMenu* menu = static_cast<SelectTool*>(d.canvas->tool(ToolKind::select))->contextMenu();
        QVERIFY(menu && menu->isVisible());
        QAction* chosen = nullptr;
        // Every action is checked; if more than one has the title, the last one found is
        // triggered.
        for (QAction* action : menu->actions()) {
            if (action->text() == item)
                chosen = action;
        }
        QVERIFY2(chosen && chosen->isEnabled(), qPrintable(item));
        chosen->trigger();
        menu->close();
        // The window manager gives the window back the keyboard once its menu closes; the
        // offscreen platform leaves none active.
        d.window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(d.window));
        ShellEnvironment::settle();
    }

    static void openTheOverlay(const Drawing& d, Way way)
    {
        if (way == Way::toolbarSwitch) {
            QTest::mouseClick(d.toolbar->overlayButton(), Qt::LeftButton);
        } else {
            // Where the keyboard is: the text box's editor while one is typed, else the sheet.
            QWidget* focus = QApplication::focusWidget();
            // When nothing has focus, or focus is in another window, the shortcut goes to the
            // sheet instead.
            if (!focus || focus->window() != d.window)
                focus = d.canvas->pdfView();
            QTest::keyClick(focus, Qt::Key_O, Qt::ControlModifier | Qt::ShiftModifier);
        }
        ShellEnvironment::settle();
    }

    // True when any Bar in the window is visible; bars that exist but are hidden count as not
    // shown.
    template <typename Bar> static bool shows(const Drawing& d)
    {
        const QList<Bar*> bars = d.window->findChildren<Bar*>();
        return std::any_of(bars.begin(), bars.end(), [](Bar* bar) { return bar->isVisible(); });
    }

private slots:
    void initTestCase()
    {
        m_env = std::make_unique<ShellEnvironment>();
        TestSettingsStore::turnDrawingAidsOff();
    }
    void cleanupTestCase() { m_env.reset(); }
    void cleanup()
    {
        ShellEnvironment::clear();
        // Emptying the snip clipboard keeps a snip cut in one row from being pasted in the next.
        SnipClipboard::shared().clear();
    }

    // What is under way gives way to the comparison: the typed text is kept, the
    // calibration bar closes, cropping and aligning a snip end.
    void whatTheComparisonEnds_data()
    {
        QTest::addColumn<Underway>("underway");
        QTest::addColumn<Way>("way");
        const std::pair<const char*, Underway> states[] = {{"text box typed", Underway::textEdit},
                                                           {"calibrating", Underway::calibration},
                                                           {"cropping a snip", Underway::snipCrop},
                                                           {"aligning a snip", Underway::snipAlign}};
        for (const auto& [name, underway] : states) {
            QTest::addRow("%s, tool bar switch", name) << underway << Way::toolbarSwitch;
            QTest::addRow("%s, Ctrl+Shift+O", name) << underway << Way::menuShortcut;
        }
    }
    void whatTheComparisonEnds()
    {
        QFETCH(Underway, underway);
        QFETCH(Way, way);
        const Drawing d = openPlan();
        QVERIFY(d.document);
        CanvasController* canvas = d.canvas;
        switch (underway) {
        case Underway::textEdit:
            QTest::mouseClick(d.toolbar->toolButton(ToolKind::text), Qt::LeftButton);
            OverlayInput::click(canvas->overlay(), at(d, 0.5, 0.5));
            ShellEnvironment::settle();
            QVERIFY(canvas->textSession());
            // QTRY waits, because the editor may get focus only after queued events run.
            QTRY_VERIFY(canvas->textSession()->editor()->hasFocus());
            QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Hold the line"));
            break;
        case Underway::calibration:
            QTest::mouseClick(d.document->window()->statusBar()->calibrationButton(), Qt::LeftButton);
            ShellEnvironment::settle();
            QVERIFY(canvas->session<CalibrationSession>());
            QVERIFY(shows<CalibrationBar>(d));
            break;
        case Underway::snipCrop:
            snipMenuItem(d, QStringLiteral("Adjust crop"));
            QVERIFY(canvas->session<SnipCropSession>());
            break;
        case Underway::snipAlign:
            snipMenuItem(d, QStringLiteral("3-point scale…"));
            QVERIFY(canvas->session<SnipAlignSession>());
            QVERIFY(shows<SnipAlignBar>(d));
            break;
        }
        // A failed QVERIFY inside snipMenuItem returns only from that helper, so the test stops
        // here rather than going on to open the comparison.
        if (QTest::currentTestFailed())
            return;

        openTheOverlay(d, way);
        const OverlaySession* overlay = canvas->session<OverlaySession>();
        QVERIFY(overlay);
        QCOMPARE(overlay->basePageIndex(), 0);
        QVERIFY(d.toolbar->overlayButton()->isChecked());
        QVERIFY(!canvas->textSession());
        QVERIFY(!canvas->session<CalibrationSession>());
        QVERIFY(!canvas->session<SnipCropSession>());
        QVERIFY(!canvas->session<SnipAlignSession>());
        QVERIFY(!shows<CalibrationBar>(d));
        QVERIFY(!shows<SnipAlignBar>(d));
        // After opening, the comparison is the only session left with a panel.
        QCOMPARE(canvas->sessionsWithPanels(), QList<PaneSession*>{canvas->session<OverlaySession>()});
        // Typed text that gives way to the comparison is kept as a markup on page 0 rather than
        // dropped.
        if (underway == Underway::textEdit) {
            const QList<Markup> markups = canvas->collection().markups(0);
            QCOMPARE(markups.size(), 1);
            QCOMPARE(markups.first().text, QStringLiteral("Hold the line"));
        }
    }

    // Begun while one is open, the comparison starts afresh on the sheet shown: the layers of
    // the one before are gone with it.
    void beginningAgainStartsAfresh()
    {
        // A new drawing with two sheets, so the comparison has another sheet to offer as a layer
        // source.
        AmbrelithDocument* document = m_env->openNew(QStringLiteral("Two sheets.pdf"), 2);
        QVERIFY(document);
        CanvasController* canvas = document->split()->focused();
        ToolbarView* toolbar = document->window()->toolbar();
        QTest::mouseClick(toolbar->overlayButton(), Qt::LeftButton);
        ShellEnvironment::settle();
        OverlaySession* first = canvas->session<OverlaySession>();
        QVERIFY(first);
        // Choosing the first source and committing it with the first layer colour gives the first
        // session one layer.
        first->layerSources().first().choose();
        first->model().commitPending(OverlayCompositor::layerColors[0]);
        QCOMPARE(first->model().layers().size(), 1);

        // The comparison is begun again by calling begin directly, not through the switch, because
        // the switch closes an open comparison, as the end of this test shows.
        OverlaySession* again = OverlaySession::begin(*canvas);
        ShellEnvironment::settle();
        QVERIFY(again);
        QCOMPARE(canvas->session<OverlaySession>(), again);
        QCOMPARE(canvas->sessions().count(again), 1);
        QCOMPARE(canvas->sessionsWithPanels().size(), 1);
        QVERIFY(again->model().layers().isEmpty());
        // The fresh session is based on the sheet currently shown, with no layers and only one
        // entry in the canvas's sessions.
        QCOMPARE(again->basePageIndex(), *canvas->currentPageIndex());
        QVERIFY(toolbar->overlayButton()->isChecked());

        // The switch then closes it.
        QTest::mouseClick(toolbar->overlayButton(), Qt::LeftButton);
        ShellEnvironment::settle();
        QVERIFY(!canvas->session<OverlaySession>());
    }
};

QTEST_MAIN(TestOverlayStart)
#include "TestOverlayStart.moc"
