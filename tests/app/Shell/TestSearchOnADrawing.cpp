// Text search in the program as the user takes it: Ctrl+F on the shared schematic set,
// typing where the keyboard is, Return to step, a row of the list, Escape. With
// AMBRELITH_SCREENSHOT_DIR set (under a real X server such as Xvfb) the bar, its list and
// the tinted sheet are saved as pictures to look at.
#include "Screenshots.h"
#include "ShellTestSupport.h"
#include "TestData.h"

#include "Canvas/CanvasController.h"
#include "Canvas/MarkupOverlayView.h"
#include "Panels/SearchBar.h"
#include "Panels/SearchSession.h"
#include "SheetView/DrawingView.h"
#include "SheetView/SheetViewClient.h"
#include "Shell/SplitController.h"
#include "Widgets/ChromePanel.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QToolButton>

class TestSearchOnADrawing : public QObject
{
    Q_OBJECT

    std::unique_ptr<ShellEnvironment> m_env;

private slots:
    void initTestCase() { m_env = std::make_unique<ShellEnvironment>(); }
    void cleanupTestCase() { m_env.reset(); }
    void cleanup() { ShellEnvironment::clear(); }

    void findOnTheSchematicSet()
    {
        const QString path = m_env->copy(testdata::path("drawings/schematic_STMP157-LIME2_RevB1_5p.pdf"),
                                         QStringLiteral("Schematic set.pdf"));
        AmbrelithDocument* document = ShellEnvironment::open(path);
        QVERIFY(document);
        DrawingWindow* window = DrawingWindow::windowOf(document);
        window->resize(1500, 950);
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window));
        CanvasController* canvas = document->split()->focused();
        DrawingView* view = canvas->pdfView();
        view->setFocus();
        QTRY_VERIFY(view->hasFocus());

        QTest::keyClick(view, Qt::Key_F, Qt::ControlModifier);
        ShellEnvironment::settle();
        SearchSession* search = canvas->session<SearchSession>();
        QVERIFY(search);
        auto* bar = qobject_cast<SearchBar*>(canvas->overlay()->sessionPanel(search)->content());
        QVERIFY(bar && bar->isVisible());
        QTRY_VERIFY(bar->field()->hasFocus());

        // Typed where the keyboard is: in the field.
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("id: "));
        QTRY_VERIFY_WITH_TIMEOUT(!search->isSearching(), 10000);
        QCOMPARE(bar->status()->text(), QStringLiteral("1 of 5"));
        for (int sheet = 0; sheet < 2; ++sheet) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            ShellEnvironment::settle();
            QCOMPARE(view->currentPageIndex(), sheet);
        }
        QCOMPARE(bar->status()->text(), QStringLiteral("2 of 5"));
        Screenshots::save(window, QStringLiteral("search-bar-2-of-5.png"));

        QTest::mouseClick(bar->listButton(), Qt::LeftButton);
        ShellEnvironment::settle();
        QListView* list = bar->results();
        QVERIFY(list->isVisible());
        const QRect fourth = list->visualRect(list->model()->index(3, 0));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, fourth.center());
        ShellEnvironment::settle();
        QCOMPARE(bar->status()->text(), QStringLiteral("4 of 5"));
        QCOMPARE(view->currentPageIndex(), 3);
        Screenshots::save(window, QStringLiteral("search-list-4-of-5.png"));

        // Ctrl+F again gives the field the keyboard back.
        view->setFocus();
        QTRY_VERIFY(view->hasFocus());
        QTest::keyClick(view, Qt::Key_F, Qt::ControlModifier);
        ShellEnvironment::settle();
        QCOMPARE(canvas->session<SearchSession>(), search);
        QTRY_VERIFY(bar->field()->hasFocus());

        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        ShellEnvironment::settle();
        QVERIFY(!canvas->session<SearchSession>());
        QVERIFY(view->hasFocus());
        QVERIFY(view->client()->sheetHighlights(3).isEmpty());
    }
};

QTEST_MAIN(TestSearchOnADrawing)
#include "TestSearchOnADrawing.moc"
