// Start-up and the documents: drawings given at launch open as tabs of one window, the
// failure alert, new drawings from the menu tags, the last session, quitting, closing the
// last drawing, the tab menu and the window commands.
#include "ShellTestSupport.h"
#include "TestMarkups.h"

#include "Canvas/CanvasController.h"
#include "Canvas/MarkupOverlayView.h"
#include "SheetView/DrawingView.h"
#include "Shell/DocumentController.h"
#include "Shell/DocumentWindowView.h"
#include "Shell/LastSession.h"
#include "Shell/MainMenu.h"
#include "Shell/ResponderChain.h"
#include "Shell/SettingsWindow.h"
#include "Shell/ShortcutsWindow.h"
#include "Shell/SplitController.h"

#include "Measurement/SheetSize.h"
#include "Pdf/PdfPage.h"
#include "Persistence/MarkupCollection.h"

#include <QAbstractItemView>
#include <QAction>
#include <QCompleter>
#include <QContextMenuEvent>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QStandardPaths>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>

namespace {

// Passes the path straight to ShellEnvironment::open and returns whatever document it gives back;
// the tests below expect the same document when the path names a drawing that is already open.
AmbrelithDocument* openShellDrawing(const QString& path)
{
    return ShellEnvironment::open(path);
}

// False both when the Drawings window has never been made (a null window) and when it exists but
// is hidden, so tests can ask before anything has shown it.
bool drawingsWindowShown()
{
    QWidget* window = RecentDrawingsWindow::shared().window();
    return window && window->isVisible();
}

// Flattens a menu into comparable strings: each separator becomes "-" and every ampersand is
// stripped, so an entry written "&Close Tab" compares as "Close Tab".
QStringList titles(const QMenu* menu)
{
    QStringList list;
    for (QAction* action : menu->actions())
        list.append(action->isSeparator() ? QStringLiteral("-") : QString(action->text()).remove(u'&'));
    return list;
}

// Returns the first action whose text matches once ampersands are removed, or nullptr when none
// does; callers that call a method on the result straight away need the title to exist in that
// menu.
QAction* item(QMenu* menu, const QString& title)
{
    for (QAction* action : menu->actions()) {
        // The main menu's titles carry the ampersands of their mnemonics.
        if (QString(action->text()).remove(u'&') == title)
            return action;
    }
    return nullptr;
}

// Stands for the desktop: catches the file URLs the program asks it to open.
class DesktopCatcher : public QObject
{
    Q_OBJECT

public:
    // URLs in the order they were handed over; an empty list means the program never asked the
    // desktop to open anything.
    QList<QUrl> opened;

public slots:
    // QDesktopServices calls this by its name, "openUrl", with a single QUrl argument, so it has
    // to stay a slot with exactly this signature.
    void openUrl(const QUrl& url) { opened.append(url); }
};

// A stand-in dbus-send in a folder of its own: it writes its arguments, one a line, to a
// file and exits with the given code.
QString writeFakeDbusSend(const QString& folder, const QString& argumentsFile, int exitCode)
{
    // The script must be named exactly dbus-send so that, with this folder as the whole PATH, the
    // program's lookup of that tool finds it.
    const QString path = QDir(folder).filePath(QStringLiteral("dbus-send"));
    QFile script(path);
    // An empty path tells the caller the script could not be written; the test checks for that
    // before going on.
    if (!script.open(QIODevice::WriteOnly))
        return {};
    // The shell loop prints each argument on a line of its own with printf '%s\n', so an argument
    // holding commas or spaces stays one line; with exitCode 1 the script ends with "exit 1",
    // which the program sees as a failed call.
    script.write(QStringLiteral("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '%1'\nexit %2\n")
                     .arg(argumentsFile)
                     .arg(exitCode)
                     .toLocal8Bit());
    script.close();
    // Without the owner's execute bit the shell could not run the file, and the program would find
    // no runnable dbus-send at all.
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

} // namespace

// Every test runs against one ShellEnvironment made for the whole case; each test opens its
// drawings through it and leaves cleanup() to close them and forget the saved session.
class TestAppShell : public QObject
{
    Q_OBJECT

    std::unique_ptr<ShellEnvironment> m_env;

private slots:
    // Made once before the first test function and reset after the last, so all rows share the
    // same application objects.
    void initTestCase() { m_env = std::make_unique<ShellEnvironment>(); }
    void cleanupTestCase() { m_env.reset(); }

    // Runs after each test function and each data row: closing everything and removing both
    // session keys keeps a remembered session or the restore setting of one test from making the
    // next launch reopen drawings.
    void cleanup()
    {
        ShellEnvironment::clear();
        AppSettings::instance().remove(LastSession::key);
        AppSettings::instance().remove(AppSettings::restoreLastSessionKey);
    }

    // The first open makes one window with a single tab, and a second open joins it as a second
    // tab that becomes current instead of making a second window.
    void drawingsGivenAtLaunchOpenAsTabsOfOneWindow()
    {
        const QString plan = m_env->writeDrawing(QStringLiteral("Plan.pdf"));
        const QString sections = m_env->writeDrawing(QStringLiteral("Sections.pdf"));
        m_env->delegate().open({plan});
        ShellEnvironment::settle();
        QCOMPARE(DrawingWindow::all().size(), 1);
        DrawingWindow* window = DrawingWindow::all().first();
        QVERIFY(window->isVisible());
        QCOMPARE(window->tabs()->count(), 1);
        // The tab bar shows even when it holds only one tab.
        QVERIFY(window->tabs()->tabBar()->isVisible());
        QCOMPARE(window->tabs()->tabText(0), QStringLiteral("Plan.pdf"));
        // The window takes the screen's available area (as far as its least size lets it).
        const QRect available = window->screen()->availableGeometry();
        // The frame sits at the available area's top-left; width and height are checked as at
        // least the area's, because a minimum size can push the window past it.
        QCOMPARE(window->frameGeometry().topLeft(), available.topLeft());
        QVERIFY(window->frameGeometry().width() >= available.width());
        QVERIFY(window->frameGeometry().height() >= available.height());
        // With a drawing open, the Drawings window stays away.
        QVERIFY(!drawingsWindowShown());

        m_env->delegate().open({sections});
        ShellEnvironment::settle();
        QCOMPARE(DrawingWindow::all().size(), 1);
        QCOMPARE(window->tabs()->count(), 2);
        QCOMPARE(window->currentDocument()->displayName(), QStringLiteral("Sections.pdf"));
        QCOMPARE(DocumentController::shared().documents().size(), 2);
    }

    void anOpenDrawingOpenedAgainComesForward()
    {
        const QString plan = m_env->writeDrawing(QStringLiteral("Plan.pdf"));
        AmbrelithDocument* first = openShellDrawing(plan);
        openShellDrawing(m_env->writeDrawing(QStringLiteral("Sections.pdf")));
        // The same file by another way of writing its path.
        AmbrelithDocument* again = openShellDrawing(QFileInfo(plan).absolutePath() + QStringLiteral("/./Plan.pdf"));
        QCOMPARE(again, first);
        QCOMPARE(DocumentController::shared().documents().size(), 2);
        QCOMPARE(DrawingWindow::frontmost()->currentDocument(), first);
    }

    // One row has the unreadable file alone, the other has it after a good file, which checks that
    // the good file still opens and that only one alert appears.
    void anUnreadableFileIsReported_data()
    {
        QTest::addColumn<bool>("goodFileFirst");
        QTest::newRow("alone") << false;
        QTest::newRow("after a good file") << true;
    }

    void anUnreadableFileIsReported()
    {
        QFETCH(bool, goodFileFirst);
        // The file carries a .pdf name but holds plain text, so it exists and can be read yet
        // cannot be parsed as a drawing.
        const QString bad = m_env->file(QStringLiteral("Plan.pdf"));
        QFile file(bad);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("not a drawing");
        file.close();
        QStringList paths{bad};
        if (goodFileFirst)
            paths.prepend(m_env->writeDrawing(QStringLiteral("Good.pdf")));

        QString message;
        QString informative;
        int alerts = 0;
        // The handler records the alert's texts and counts each alert, so the check below proves
        // exactly one alert for one bad file.
        ShellEnvironment::answerNextModal([&](QMessageBox* box) {
            ++alerts;
            message = box->text();
            informative = box->informativeText();
        });
        m_env->delegate().open(paths);
        ShellEnvironment::settle();
        QCOMPARE(alerts, 1);
        QCOMPARE(message, QStringLiteral("Plan.pdf could not be opened."));
        QCOMPARE(informative, QStringLiteral("Plan.pdf could not be read as a PDF. Check the file and try again."));
        // With the good file first one document stays open (1); alone, the bad file leaves none
        // (0).
        QCOMPARE(DocumentController::shared().documents().size(), goodFileFirst ? 1 : 0);
        // With no drawing open the Drawings window takes over.
        QCOMPARE(drawingsWindowShown(), !goodFileFirst);
    }

    void aLaterLaunchHandsItsDrawingsToTheFrontmostWindow()
    {
        // A launch without files, while no drawing is open, brings the Drawings window.
        m_env->delegate().handOver({});
        ShellEnvironment::settle();
        QVERIFY(drawingsWindowShown());

        const QString plan = m_env->writeDrawing(QStringLiteral("Plan.pdf"));
        const QString sections = m_env->writeDrawing(QStringLiteral("Sections.pdf"));
        m_env->delegate().handOver({plan});
        ShellEnvironment::settle();
        QVERIFY(!drawingsWindowShown());
        DrawingWindow* window = DrawingWindow::frontmost();
        QVERIFY(window);
        // Minimized first so the test can see that the next handover brings the window back.
        window->showMinimized();
        ShellEnvironment::settle();
        // One drawing new, one already open: the window comes back with the one named last in front.
        m_env->delegate().handOver({sections, plan});
        ShellEnvironment::settle();
        QCOMPARE(DrawingWindow::all().size(), 1);
        QCOMPARE(window->tabs()->count(), 2);
        QVERIFY(!window->isMinimized());
        QVERIFY(window->isVisible());
        QCOMPARE(window->currentDocument()->displayName(), QStringLiteral("Plan.pdf"));

        // A launch without files brings the drawing window forward, not the Drawings window.
        window->showMinimized();
        ShellEnvironment::settle();
        m_env->delegate().handOver({});
        ShellEnvironment::settle();
        QVERIFY(!window->isMinimized());
        QVERIFY(!drawingsWindowShown());
    }

    // The program's own start-up installs the drop: a PDF dropped on a pane opens as a
    // drawing of its own, as a tab of the same window.
    void aPdfDroppedOnAPaneOpensAsADrawing()
    {
        AmbrelithDocument* plan = openShellDrawing(m_env->writeDrawing(QStringLiteral("Plan.pdf")));
        QVERIFY(plan && plan->split());
        // The overlay of the focused pane is the widget that receives the drag and drop events.
        MarkupOverlayView* overlay = plan->split()->focused()->overlay();
        QVERIFY(overlay);
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(m_env->writeDrawing(QStringLiteral("Sections.pdf")))});
        // The enter is checked on its own first, so a refused drag shows up apart from a refused
        // drop.
        QDragEnterEvent enter(QPoint(50, 50), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(overlay, &enter);
        QVERIFY(enter.isAccepted());
        // The same mime data, holding one local file URL, is carried by the drop.
        QDropEvent drop(QPointF(50, 50), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(overlay, &drop);
        QVERIFY(drop.isAccepted());
        ShellEnvironment::settle();
        QCOMPARE(DocumentController::shared().documents().size(), 2);
        QCOMPARE(DrawingWindow::all().size(), 1);
        QCOMPARE(DrawingWindow::frontmost()->currentDocument()->displayName(), QStringLiteral("Sections.pdf"));
    }

    // The program's commands work from each of its windows, not only from a drawing's.
    void theProgramsCommandsWorkFromItsOtherWindows_data()
    {
        // Each row names the one window shown alone, without any drawing window.
        QTest::addColumn<QString>("window");
        QTest::newRow("Drawings") << QStringLiteral("Drawings");
        QTest::newRow("Settings") << QStringLiteral("Settings");
        QTest::newRow("Shortcuts") << QStringLiteral("Shortcuts");
    }
    void theProgramsCommandsWorkFromItsOtherWindows()
    {
        QFETCH(QString, window);
        // No drawing window exists, so each key has to be taken by the shown window's own actions.
        QVERIFY(DrawingWindow::all().isEmpty());
        const auto shown = [](QWidget* w) { return w && w->isVisible(); };
        QWidget* alone = nullptr;
        if (window == QLatin1String("Drawings")) {
            RecentDrawingsWindow::shared().show();
            alone = RecentDrawingsWindow::shared().window();
        } else if (window == QLatin1String("Settings")) {
            SettingsWindow::shared().show();
            alone = SettingsWindow::shared().window();
        } else {
            ShortcutsWindow::shared().show();
            alone = ShortcutsWindow::shared().window();
        }
        // The guard closes all three shared windows however the row ends, even when a QVERIFY
        // returns early, so the next row starts with none shown; windows not yet made are null and
        // skipped.
        const auto closeAll = qScopeGuard([] {
            for (QWidget* w : {RecentDrawingsWindow::shared().window(), SettingsWindow::shared().window(),
                               ShortcutsWindow::shared().window()}) {
                if (w)
                    w->close();
            }
        });
        QVERIFY(alone);
        alone->activateWindow();
        // The key clicks below go to the active window, so the test waits until this one is
        // active.
        QVERIFY(QTest::qWaitForWindowActive(alone));

        // Each of these keys reaches someone who carries out its command.
        const QList<std::pair<QKeySequence, QByteArray>> keys = {
            {QKeySequence(Qt::CTRL | Qt::Key_O), "openDocument"},
            {QKeySequence(Qt::CTRL | Qt::Key_Q), "terminate"},
            {QKeySequence(Qt::CTRL | Qt::Key_Comma), "showSettings"},
            {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_R), "showRecentDrawings"},
        };
        for (const auto& [sequence, command] : keys) {
            QAction* found = nullptr;
            // The loop keeps going, so if two actions carry the same shortcut the last one found
            // is the one checked.
            for (QAction* action : alone->actions()) {
                if (action->shortcuts().contains(sequence))
                    found = action;
            }
            QVERIFY2(found && found->isEnabled(), command.constData());
            QCOMPARE(MainMenu::commandOf(found), command);
            // An action that exists and is enabled is not enough: ResponderChain::target must also
            // find a receiver for the command starting from this window.
            QVERIFY2(ResponderChain::target(command, alone), command.constData());
        }

        // And a key pressed there does it.
        if (window == QLatin1String("Drawings")) {
            QTest::keyClick(alone, Qt::Key_Comma, Qt::ControlModifier);
            QTRY_VERIFY(shown(SettingsWindow::shared().window()));
        } else {
            QTest::keyClick(alone, Qt::Key_R, Qt::ControlModifier | Qt::ShiftModifier);
            QTRY_VERIFY(shown(RecentDrawingsWindow::shared().window()));
        }
    }

    // Ctrl+O opens the Open panel with an empty name field, also for an account without a
    // Documents folder (whose name Qt would otherwise put there).
    void theOpenPanelStartsWithNoName()
    {
        AmbrelithDocument* plan = openShellDrawing(m_env->writeDrawing(QStringLiteral("Plan.pdf")));
        DrawingWindow* window = DrawingWindow::windowOf(plan);
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window));
        const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        // Precondition: the Documents location must not exist, or the test would not exercise the
        // fallback; the message prints the path.
        QVERIFY2(!QFileInfo::exists(documents), qPrintable(documents));
        // Without a Documents folder the open folder falls back to the home folder.
        QCOMPARE(DocumentController::openFolder(), QDir::homePath());
        QString name = QStringLiteral("(no panel)");
        QString folder;
        // The timer is queued before the key click because Ctrl+O runs the panel's modal loop
        // inside keyClick; the single shot fires from within that loop, and reject ends it so
        // keyClick returns.
        QTimer::singleShot(0, window, [&] {
            QFileDialog* panel = nullptr;
            // If the panel or its name field is never found, name keeps "(no panel)" and the
            // comparison below fails with that text.
            QTRY_VERIFY((panel = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())));
            if (auto* field = panel->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
                name = field->text();
            folder = panel->directory().absolutePath();
            panel->reject();
        });
        QTest::keyClick(window, Qt::Key_O, Qt::ControlModifier);
        QCOMPARE(name, QString());
        QCOMPARE(folder, QDir::homePath());
    }

    // File ▸ Open… as a user takes it: the File menu opened with the pointer, Open… picked,
    // the drawing's name typed into the Open panel's name field and Return pressed. The
    // drawing opens.
    void fileOpenThroughThePanelOpensTheDrawing()
    {
        AmbrelithDocument* plan = openDrawing(m_env->writeDrawing(QStringLiteral("Plan.pdf")));
        DrawingWindow* window = DrawingWindow::windowOf(plan);
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window));
        // A drawing of three sheets in the home folder, where the panel opens.
        const QString wanted = QDir::home().filePath(QStringLiteral("Elevations.pdf"));
        // QFile::copy fails when the destination already exists, so any copy left from an earlier
        // run is removed first.
        QFile::remove(wanted);
        QVERIFY(QFile::copy(m_env->writeDrawing(QStringLiteral("Elevations.pdf"), 3), wanted));
        // The guard deletes the copy from the real home folder however the test ends.
        const auto removeWanted = qScopeGuard([&wanted] { QFile::remove(wanted); });

        QMenuBar* bar = window->menuBar();
        QVERIFY(bar);
        QAction* file = nullptr;
        for (QAction* action : bar->actions()) {
            if (action->text().remove(QLatin1Char('&')) == QLatin1String("File"))
                file = action;
        }
        QVERIFY(file && file->menu());
        // A click on the File title at its centre opens the menu as a pointer would; QTRY waits
        // until the menu is visible.
        QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->actionGeometry(file).center());
        QTRY_VERIFY(file->menu()->isVisible());
        QAction* open = item(file->menu(), QStringLiteral("Open…"));
        QVERIFY(open);

        // The panel runs its own event loop from inside the pick: it is answered from there.
        bool answered = false;
        QString trouble;
        QString shownName = QStringLiteral("(no panel)");
        // The click on Open… does not return until the panel closes, so the panel is driven from
        // this timer, which polls every 10 ms from inside the panel's own event loop.
        QTimer driver;
        driver.setInterval(10);
        connect(&driver, &QTimer::timeout, this, [&] {
            auto* panel = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            // Polling goes on until a file dialog is the active modal widget and shows.
            if (!panel || !panel->isVisible())
                return;
            // Stopped before typing, since the key clicks below run events and a further timeout
            // would act on the same panel again.
            driver.stop();
            auto* name = panel->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            // Without a name field the panel is rejected so the menu click returns; answered stays
            // false and the test fails with its message.
            if (!name) {
                panel->reject();
                return;
            }
            // The field is read before anything is typed; the test expects it empty.
            shownName = name->text();
            // The panel opens on the home folder, where the drawing lies: its name typed and
            // Return. A list of completions the typing opened is closed first, as a user does.
            trouble = QStringLiteral("in \"%1\"").arg(panel->directory().absolutePath());
            QTest::keyClicks(name, QFileInfo(wanted).fileName());
            if (QCompleter* completer = name->completer(); completer && completer->popup()->isVisible())
                QTest::keyClick(completer->popup(), Qt::Key_Escape);
            QTest::keyClick(name, Qt::Key_Return);
            // Return may only complete the name; the Open button then takes it.
            if (panel->isVisible()) {
                auto* buttons = panel->findChild<QDialogButtonBox*>();
                QPushButton* accept = buttons ? buttons->button(QDialogButtonBox::Open) : nullptr;
                if (accept && accept->isEnabled())
                    QTest::mouseClick(accept, Qt::LeftButton);
            }
            // answered is true only when the panel closed after the typed name, that is, when it
            // accepted the file.
            answered = !panel->isVisible();
            if (!answered) {
                // The failure message then reads like: in "/home/x", the field holds
                // "Elevations.pdf".
                trouble += QStringLiteral(", the field holds \"%1\"").arg(name->text());
                panel->reject();
            }
        });
        driver.start();
        // The pointer moves onto Open… first so the menu highlights it before the click picks it.
        const QPoint onOpen = file->menu()->actionGeometry(open).center();
        QTest::mouseMove(file->menu(), onOpen);
        QTest::mouseClick(file->menu(), Qt::LeftButton, Qt::NoModifier, onOpen);
        // Polling stops once the pick has returned, whether or not the panel ever appeared.
        driver.stop();
        QVERIFY2(answered, qPrintable(QStringLiteral("the Open panel did not take the typed path: ") + trouble));
        QCOMPARE(shownName, QString());
        ShellEnvironment::settle();
        // Matches documents by QFileInfo equality, which compares file locations rather than path
        // strings.
        const auto openedWanted = [&wanted] {
            for (AmbrelithDocument* document : DocumentController::shared().documents()) {
                if (QFileInfo(document->filePath()) == QFileInfo(wanted))
                    return document;
            }
            // The cast gives both return statements one type, so the lambda's deduced return type
            // is the document pointer.
            return static_cast<AmbrelithDocument*>(nullptr);
        };
        // QTRY because the drawing may finish opening after settle returns.
        QTRY_VERIFY(openedWanted());
        // Three pages shows that the copied three-sheet drawing was opened, not another file.
        QCOMPARE(openedWanted()->collection()->document().pageCount(), 3);
    }

    // The window's title names the drawing and carries Qt's mark of unsaved changes, which
    // follows edits, undo and save.
    void theTitleNamesTheDrawingAndMarksUnsavedChanges()
    {
        AmbrelithDocument* plan = openShellDrawing(m_env->writeDrawing(QStringLiteral("Plan.pdf")));
        DrawingWindow* window = DrawingWindow::windowOf(plan);
        // "[*]" is Qt's placeholder: it appears in the shown title only while isWindowModified is
        // true.
        QCOMPARE(window->windowTitle(), QStringLiteral("Plan.pdf[*]"));
        QVERIFY(!window->isWindowModified());
        // Adding one markup marks the window modified, and undoing it clears the mark again.
        plan->collection()->add(rectangleMarkup(0, 100, 100), QStringLiteral("Add"));
        ShellEnvironment::settle();
        QVERIFY(window->isWindowModified());
        plan->undo();
        ShellEnvironment::settle();
        QVERIFY(!window->isWindowModified());
    }

    // About names the version; Maximize is offered where the window may be maximized.
    void aboutNamesTheVersionAndMaximizeIsOffered()
    {
        // The about text has to contain the version string the build defines.
        QVERIFY(AppDelegate::aboutText().contains(QStringLiteral(AMBRELITH_VERSION)));
        AmbrelithDocument* plan = openShellDrawing(m_env->writeDrawing(QStringLiteral("Plan.pdf")));
        DrawingWindow* window = DrawingWindow::windowOf(plan);
        QAction* maximize = nullptr;
        for (QAction* top : window->menuBar()->actions()) {
            // The Window menu is found by its raw text with the ampersand, unlike item(), which
            // strips it.
            if (top->menu() && top->text() == QLatin1String("&Window"))
                maximize = item(top->menu(), QStringLiteral("Maximize"));
        }
        QVERIFY(maximize);
        // validateUserInterfaceItem returning true means Maximize is offered for this window; it
        // is not checked, because the window is not maximized.
        QVERIFY(window->validateUserInterfaceItem(maximize));
        QVERIFY(!maximize->isChecked());
    }

    // "Select all" from the menu selects every markup of the focused pane's sheet.
    void selectAllReachesTheCanvas()
    {
        AmbrelithDocument* plan = openShellDrawing(m_env->writeDrawing(QStringLiteral("Plan.pdf"), 2));
        QVERIFY(plan && plan->split());
        // a and b lie on sheet 0 and elsewhere on sheet 1; only a and b are expected, so the
        // select-all covers just the focused pane's sheet.
        const Markup a = rectangleMarkup(0, 100, 100);
        const Markup b = rectangleMarkup(0, 200, 100);
        const Markup elsewhere = rectangleMarkup(1, 100, 100);
        for (const Markup& m : {a, b, elsewhere})
            plan->collection()->add(m, QStringLiteral("Add"));
        DrawingWindow* window = DrawingWindow::windowOf(plan);
        QAction* selectAll = nullptr;
        for (QAction* top : window->menuBar()->actions()) {
            if (top->menu() && top->text() == QLatin1String("&Edit"))
                selectAll = item(top->menu(), QStringLiteral("Select all"));
        }
        QVERIFY(selectAll);
        selectAll->trigger();
        // Selected IDs are compared as a set, so the order of selection does not matter.
        QCOMPARE(plan->split()->focused()->selectedIDs(), (QSet<QUuid>{a.id, b.id}));
    }

    // A tag n below the template count picks template n in landscape, and 100 + n picks the same
    // template in portrait with the edges swapped; 103 gives "Untitled A3 portrait" at 842 × 1191
    // points.
    void newDrawingsFollowTheMenuTag_data()
    {
        QTest::addColumn<int>("tag");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QSizeF>("points");
        // Tags from count up, 100 + count, and negative tags are all out of range and must make
        // nothing.
        const int count = int(SheetSize::blankTemplates().size());
        // Millimetres over 25.4 / 72, rounded: A3 is 420 × 297 mm, 1190.55 × 841.89 points;
        // A0 is 1189 × 841 mm, 3370.39 × 2383.94 points.
        QTest::newRow("3") << 3 << QStringLiteral("Untitled A3") << QSizeF(1191, 842);
        QTest::newRow("103") << 103 << QStringLiteral("Untitled A3 portrait") << QSizeF(842, 1191);
        QTest::newRow("0") << 0 << QStringLiteral("Untitled A0") << QSizeF(3370, 2384);
        QTest::newRow("past the templates") << count << QString() << QSizeF();
        QTest::newRow("portrait past the templates") << 100 + count << QString() << QSizeF();
        QTest::newRow("negative") << -1 << QString() << QSizeF();
    }

    void newDrawingsFollowTheMenuTag()
    {
        QFETCH(int, tag);
        QFETCH(QString, name);
        QFETCH(QSizeF, points);
        // A local action carrying the tag in data() plays the part of the menu item that sends the
        // command.
        QAction sender;
        sender.setData(tag);
        m_env->delegate().newDrawingFromMenu(&sender);
        ShellEnvironment::settle();
        // An empty name marks a row that must open nothing, so that row stops after checking.
        if (name.isEmpty()) {
            QVERIFY(DocumentController::shared().documents().isEmpty());
            return;
        }
        QCOMPARE(DocumentController::shared().documents().size(), 1);
        AmbrelithDocument* document = DocumentController::shared().documents().first();
        // The first page's media box has to match the rounded point size of the row.
        QCOMPARE(document->pdfDocument().page(0).mediaBox().size(), points);
        QCOMPARE(document->displayName(), name);
    }

    // Every row gives a sheet with no area: 0.1 mm is 0.1 / 25.4 × 72 ≈ 0.28 points, which rounds
    // to 0.
    void aSheetWithoutAreaMakesNoDrawing_data()
    {
        QTest::addColumn<double>("longEdge");
        QTest::addColumn<double>("shortEdge");
        QTest::newRow("zero") << 0.0 << 297.0;
        QTest::newRow("negative") << 420.0 << -297.0;
        QTest::newRow("under half a point") << 420.0 << 0.1;
    }

    void aSheetWithoutAreaMakesNoDrawing()
    {
        QFETCH(double, longEdge);
        QFETCH(double, shortEdge);
        // Both orientations have to return null, and nothing may open afterwards.
        for (bool portrait : {false, true})
            QVERIFY(!AppDelegate::newDrawing(SheetSize{QStringLiteral("X"), longEdge, shortEdge}, portrait));
        ShellEnvironment::settle();
        QVERIFY(DocumentController::shared().documents().isEmpty());
        QVERIFY(DrawingWindow::all().isEmpty());
    }

    void theHooksReachTheApplication()
    {
        // Each hook is a static callable on CanvasController that has to be filled in; an empty
        // one fails its check.
        QVERIFY(CanvasController::presentNewDocument);
        QVERIFY(CanvasController::activeCanvas);
        QVERIFY(CanvasController::showRecentDrawings);
        QVERIFY(CanvasController::presentExtractedDocument);
        // With no document open, activeCanvas gives null.
        QVERIFY(!CanvasController::activeCanvas());
        // "A3" with true asks for the portrait sheet, named "Untitled A3 portrait".
        CanvasController::presentNewDocument(QStringLiteral("A3"), true);
        ShellEnvironment::settle();
        AmbrelithDocument* document = DocumentController::shared().currentDocument();
        QVERIFY(document);
        QCOMPARE(document->displayName(), QStringLiteral("Untitled A3 portrait"));
        // activeCanvas returns the focused pane of the current document's split.
        QCOMPARE(CanvasController::activeCanvas(), document->split()->focused());

        // The extracted drawing takes the given name, counts as edited, and joins the existing
        // window instead of making a new one.
        CanvasController::presentExtractedDocument(document->pdfDocument(), QStringLiteral("Plan — sheet 1"));
        ShellEnvironment::settle();
        AmbrelithDocument* extracted = DocumentController::shared().currentDocument();
        QCOMPARE(extracted->displayName(), QStringLiteral("Plan — sheet 1"));
        QVERIFY(extracted->isDocumentEdited());
        QCOMPARE(DrawingWindow::all().size(), 1);
    }

    // In one row restoring is off though a real file is remembered; in the other restoring is on
    // but only a missing file is remembered. Either way launch opens nothing and shows the
    // Drawings window.
    void launchShowsTheDrawingsWindowWithoutASessionToRestore_data()
    {
        QTest::addColumn<bool>("restore");
        QTest::addColumn<bool>("remembered");
        QTest::newRow("restoring off") << false << true;
        QTest::newRow("only missing files remembered") << true << false;
    }

    void launchShowsTheDrawingsWindowWithoutASessionToRestore()
    {
        QFETCH(bool, restore);
        QFETCH(bool, remembered);
        AppSettings::instance().setValue(AppSettings::restoreLastSessionKey, restore);
        const QString existing = m_env->writeDrawing(QStringLiteral("Plan.pdf"));
        AppSettings::instance().setValue(LastSession::key, remembered
                                                               ? QStringList{existing}
                                                               : QStringList{m_env->file(QStringLiteral("Gone.pdf"))});
        m_env->delegate().launch({});
        ShellEnvironment::settle();
        QVERIFY(DocumentController::shared().documents().isEmpty());
        QVERIFY(drawingsWindowShown());
    }

    void launchReopensTheLastSessionInOrder()
    {
        const QStringList paths{m_env->writeDrawing(QStringLiteral("C.pdf")),
                                m_env->writeDrawing(QStringLiteral("A.pdf")),
                                m_env->writeDrawing(QStringLiteral("B.pdf"))};
        QStringList remembered = paths;
        // The two inserts give {C, Deleted, Broken, A, B}: one file that is missing and one that
        // cannot be read, placed between the good ones.
        remembered.insert(1, m_env->file(QStringLiteral("Deleted.pdf")));
        QFile broken(m_env->file(QStringLiteral("Broken.pdf")));
        QVERIFY(broken.open(QIODevice::WriteOnly));
        broken.write("no");
        broken.close();
        // The broken file exists but holds two bytes of text, so opening it fails.
        remembered.insert(2, broken.fileName());
        AppSettings::instance().setValue(LastSession::key, remembered);

        m_env->delegate().launch({});
        ShellEnvironment::settle();
        QCOMPARE(DrawingWindow::all().size(), 1);
        QStringList tabs;
        for (AmbrelithDocument* document : DrawingWindow::all().first()->documents())
            tabs.append(document->displayName());
        // Tabs follow the stored order C, A, B rather than the alphabet, with the missing and
        // broken entries skipped.
        QCOMPARE(tabs, (QStringList{"C.pdf", "A.pdf", "B.pdf"}));
        QVERIFY(!drawingsWindowShown());
        QStringList absolute;
        for (const QString& path : paths)
            absolute.append(QFileInfo(path).absoluteFilePath());
        // After the launch the stored list is rewritten with only the drawings that opened, as
        // absolute paths.
        QCOMPARE(LastSession::storedPaths(), absolute);
    }

    void aSessionThatOpensNothingEndsWithTheDrawingsWindow()
    {
        QFile broken(m_env->file(QStringLiteral("Broken.pdf")));
        QVERIFY(broken.open(QIODevice::WriteOnly));
        broken.write("no");
        broken.close();
        AppSettings::instance().setValue(LastSession::key, QStringList{broken.fileName()});
        // restore reports true for a stored list even though its only entry fails to open.
        QVERIFY(LastSession::restore());
        ShellEnvironment::settle();
        QVERIFY(DocumentController::shared().documents().isEmpty());
        QVERIFY(drawingsWindowShown());
    }

    void theLastSessionFollowsTheOpenDrawingsButNotWhileQuitting()
    {
        const QString a = openShellDrawing(m_env->writeDrawing(QStringLiteral("A.pdf")))->filePath();
        const QString b = openShellDrawing(m_env->writeDrawing(QStringLiteral("B.pdf")))->filePath();
        // A blank drawing from the first template has no file path, yet it counts as edited.
        AppDelegate::newDrawing(SheetSize::blankTemplates().first(), false);
        const QString c = openShellDrawing(m_env->writeDrawing(QStringLiteral("C.pdf")))->filePath();
        ShellEnvironment::settle();
        // The new drawing has no file and is not remembered.
        QCOMPARE(LastSession::storedPaths(), (QStringList{a, b, c}));

        // Quitting with an edited drawing asks; cancelling brings writing back.
        QCOMPARE(m_env->delegate().applicationShouldTerminate(), AppDelegate::TerminateReply::later);
        QVERIFY(AppDelegate::isTerminating());
        AmbrelithDocument* blank = DrawingWindow::frontmost()->currentDocument();
        QVERIFY(blank->filePath().isEmpty());
        QMessageBox* alert = ShellEnvironment::alertOf(blank, QStringLiteral("closeAlert"));
        QVERIFY(alert);
        // Cancel ends the quit: the flag clears and all four documents stay open.
        ShellEnvironment::button(alert, QStringLiteral("Cancel"))->click();
        ShellEnvironment::settle();
        QVERIFY(!AppDelegate::isTerminating());
        QCOMPARE(DocumentController::shared().documents().size(), 4);

        // The documents run A, B, blank, C here, so index 1 is B; closing it leaves {a, c} stored.
        DocumentController::shared().documents().at(1)->close();
        ShellEnvironment::settle();
        QCOMPARE(LastSession::storedPaths(), (QStringList{a, c}));

        // While quitting, closing drawings leaves the list alone.
        AppDelegate::setTerminating(true);
        DocumentController::shared().documents().first()->close();
        ShellEnvironment::settle();
        QCOMPARE(LastSession::storedPaths(), (QStringList{a, c}));
        QVERIFY(!drawingsWindowShown());
        // Reset so later tests do not start out terminating.
        AppDelegate::setTerminating(false);
    }

    void aCancelledQuitLeavesTheListWithTheDrawingsStillOpen()
    {
        AmbrelithDocument* a = openShellDrawing(m_env->writeDrawing(QStringLiteral("A.pdf")));
        AmbrelithDocument* b = openShellDrawing(m_env->writeDrawing(QStringLiteral("B.pdf")));
        const QString bPath = b->filePath();
        // Both drawings are marked edited so that the quit asks about each in turn.
        a->updateChangeCount();
        b->updateChangeCount();
        QCOMPARE(LastSession::storedPaths(), (QStringList{a->filePath(), bPath}));

        // The first drawing is let go, then the user cancels at the second.
        QCOMPARE(m_env->delegate().applicationShouldTerminate(), AppDelegate::TerminateReply::later);
        QPointer<AmbrelithDocument> first(a);
        ShellEnvironment::button(ShellEnvironment::alertOf(a, QStringLiteral("closeAlert")),
                                 QStringLiteral("Don't Save"))
            ->click();
        ShellEnvironment::settle();
        // The QPointer turns null once A is destroyed after Don't Save.
        QVERIFY(!first);
        QMessageBox* second = ShellEnvironment::alertOf(b, QStringLiteral("closeAlert"));
        QVERIFY(second);
        ShellEnvironment::button(second, QStringLiteral("Cancel"))->click();
        ShellEnvironment::settle();
        QVERIFY(!AppDelegate::isTerminating());
        QCOMPARE(DocumentController::shared().documents(), QList<AmbrelithDocument*>{b});
        // After the cancelled quit the stored list matches what is still open, B alone, rather
        // than the list from before the quit.
        QCOMPARE(LastSession::storedPaths(), QStringList{bPath});
    }

    void quittingWithoutEditedDrawingsEndsAtOnce()
    {
        openShellDrawing(m_env->writeDrawing(QStringLiteral("A.pdf")));
        // With no edited drawing the quit goes ahead at once; the flag is reset so later tests do
        // not see it set.
        QCOMPARE(m_env->delegate().applicationShouldTerminate(), AppDelegate::TerminateReply::now);
        AppDelegate::setTerminating(false);
    }

    void closingTheLastDrawingBringsTheDrawingsWindow()
    {
        AmbrelithDocument* first = openShellDrawing(m_env->writeDrawing(QStringLiteral("A.pdf")));
        AmbrelithDocument* second = openShellDrawing(m_env->writeDrawing(QStringLiteral("B.pdf")));
        // Closing one of two drawings keeps the window and does not bring the Drawings window.
        first->close();
        ShellEnvironment::settle();
        QVERIFY(!drawingsWindowShown());
        QCOMPARE(DrawingWindow::all().size(), 1);
        second->close();
        ShellEnvironment::settle();
        QVERIFY(drawingsWindowShown());
        // Closing the last drawing empties the stored session as well.
        QCOMPARE(LastSession::storedPaths(), QStringList());
        // Its window has gone with its last tab.
        QVERIFY(DrawingWindow::all().isEmpty());

        // Opening a drawing puts the Drawings window away.
        openShellDrawing(m_env->writeDrawing(QStringLiteral("C.pdf")));
        QVERIFY(!drawingsWindowShown());
    }

    void closingTheWindowAsksForEachEditedDrawing()
    {
        openShellDrawing(m_env->writeDrawing(QStringLiteral("A.pdf")));
        AmbrelithDocument* blank = AppDelegate::newDrawing(SheetSize::blankTemplates().first(), false);
        ShellEnvironment::settle();
        DrawingWindow* window = DrawingWindow::windowOf(blank);
        // close() returns false when the close was refused: the blank drawing is edited and has to
        // be asked about first.
        QVERIFY(!window->close());
        ShellEnvironment::settle();
        // A, which is not edited, gets no alert; only the blank drawing is asked about.
        QMessageBox* alert = ShellEnvironment::alertOf(blank, QStringLiteral("closeAlert"));
        QVERIFY(alert);
        ShellEnvironment::button(alert, QStringLiteral("Cancel"))->click();
        ShellEnvironment::settle();
        // After Cancel both tabs stay and the window remains shown.
        QCOMPARE(window->tabs()->count(), 2);
        QVERIFY(window->isVisible());

        window->close();
        ShellEnvironment::settle();
        // Don't Save for the blank lets the close finish: both documents go, and the window with
        // them.
        ShellEnvironment::button(ShellEnvironment::alertOf(blank, QStringLiteral("closeAlert")),
                                 QStringLiteral("Don't Save"))
            ->click();
        ShellEnvironment::settle();
        QVERIFY(DocumentController::shared().documents().isEmpty());
        QVERIFY(DrawingWindow::all().isEmpty());
    }

    void theTabMenuOfASingleTab()
    {
        AmbrelithDocument* plan = openShellDrawing(m_env->writeDrawing(QStringLiteral("Plan.pdf")));
        DrawingWindow* window = DrawingWindow::windowOf(plan);
        // menuFor hands back a menu that the caller deletes, which the unique_ptr does.
        std::unique_ptr<QMenu> menu(TabContextMenuController::shared().menuFor(window, 0));
        QCOMPARE(titles(menu.get()), (QStringList{"Show in File Manager", "Open in split", "-", "Close Tab",
                                                  "Close Other Tabs", "Move Tab to New Window"}));
        QVERIFY(item(menu.get(), QStringLiteral("Show in File Manager"))->isEnabled());
        QVERIFY(item(menu.get(), QStringLiteral("Open in split"))->isEnabled());
        QVERIFY(item(menu.get(), QStringLiteral("Close Tab"))->isEnabled());
        // With a single tab there is no other tab to close and nothing to move to a new window.
        QVERIFY(!item(menu.get(), QStringLiteral("Close Other Tabs"))->isEnabled());
        QVERIFY(!item(menu.get(), QStringLiteral("Move Tab to New Window"))->isEnabled());

        // On the selected tab, "Open in split" splits the drawing with itself.
        item(menu.get(), QStringLiteral("Open in split"))->trigger();
        ShellEnvironment::settle();
        QVERIFY(plan->split()->isSplit());
        QVERIFY(!plan->split()->foreignSource());

        AmbrelithDocument* blank = AppDelegate::newDrawing(SheetSize::blankTemplates().first(), false);
        ShellEnvironment::settle();
        std::unique_ptr<QMenu> blankMenu(TabContextMenuController::shared().menuFor(window, window->indexOf(blank)));
        // The blank drawing has no file, so Show in File Manager is disabled on its tab.
        QVERIFY(!item(blankMenu.get(), QStringLiteral("Show in File Manager"))->isEnabled());
    }

    void openInSplitShowsTheClickedTabInTheSelectedTabsWindow()
    {
        QList<AmbrelithDocument*> documents;
        for (const char* name : {"A.pdf", "B.pdf", "C.pdf", "D.pdf"})
            documents.append(openShellDrawing(m_env->writeDrawing(QString::fromLatin1(name), 4)));
        DrawingWindow* window = DrawingWindow::windowOf(documents.first());
        window->tabs()->setCurrentIndex(2);
        ShellEnvironment::settle();
        // C's primary pane is turned to page index 2 while tab 2 is current; then tab 0 is made
        // current again.
        documents[2]->split()->primary()->pdfView()->goToPage(2);
        window->tabs()->setCurrentIndex(0);
        ShellEnvironment::settle();

        // The menu is for tab 2 (C) while tab 0 (A) is selected, so the split goes to A's window
        // with C in it.
        std::unique_ptr<QMenu> menu(TabContextMenuController::shared().menuFor(window, 2));
        item(menu.get(), QStringLiteral("Open in split"))->trigger();
        ShellEnvironment::settle();
        SplitController* split = documents[0]->split();
        QVERIFY(split->isSplit());
        QVERIFY(split->foreignSource());
        // The foreign source identifies C by its document pointer, and the secondary pane shows
        // C's PDF on the page C was left at.
        QCOMPARE(split->foreignSource()->id, documents[2]);
        QCOMPARE(split->secondary()->pdfView()->document(), documents[2]->pdfDocument());
        QCOMPARE(split->secondary()->pdfView()->currentPageIndex(), 2);
    }

    void closeOtherTabsAndMoveTab()
    {
        QList<AmbrelithDocument*> documents;
        for (const char* name : {"A.pdf", "B.pdf", "C.pdf"})
            documents.append(openShellDrawing(m_env->writeDrawing(QString::fromLatin1(name))));
        DrawingWindow* window = DrawingWindow::windowOf(documents.first());

        std::unique_ptr<QMenu> move(TabContextMenuController::shared().menuFor(window, 1));
        // Moving tab 1 (B) makes a second window, leaving A and C behind.
        item(move.get(), QStringLiteral("Move Tab to New Window"))->trigger();
        ShellEnvironment::settle();
        QCOMPARE(DrawingWindow::all().size(), 2);
        QCOMPARE(window->tabs()->count(), 2);
        QVERIFY(DrawingWindow::windowOf(documents[1]) != window);

        // A new drawing joins the window that was active last.
        DrawingWindow* moved = DrawingWindow::windowOf(documents[1]);
        // The window that received the moved tab is the frontmost one afterwards.
        QCOMPARE(DrawingWindow::frontmost(), moved);

        std::unique_ptr<QMenu> close(TabContextMenuController::shared().menuFor(window, 0));
        // Close Other Tabs on tab 0 keeps only A here; C closes, while B lives on in the other
        // window, giving 2 documents.
        item(close.get(), QStringLiteral("Close Other Tabs"))->trigger();
        ShellEnvironment::settle();
        QCOMPARE(window->documents(), QList<AmbrelithDocument*>{documents[0]});
        QCOMPARE(DocumentController::shared().documents().size(), 2);

        // Merging gathers the tabs of every drawing window into this one, and the other window
        // goes away.
        window->mergeAllWindows();
        ShellEnvironment::settle();
        QCOMPARE(DrawingWindow::all(), QList<DrawingWindow*>{window});
        QCOMPARE(window->tabs()->count(), 2);
    }

    void onlyTabsOfDrawingWindowsGetTheMenu()
    {
        AmbrelithDocument* plan = openShellDrawing(m_env->writeDrawing(QStringLiteral("Plan.pdf")));
        DrawingWindow* window = DrawingWindow::windowOf(plan);
        QTabBar* bar = window->tabs()->tabBar();
        // Beyond the last tab.
        QVERIFY(!TabContextMenuController::shared().handle(bar, QPoint(bar->width() + 50, 5), QPoint()));
        QTabWidget other;
        other.addTab(new QWidget, QStringLiteral("Tab"));
        other.show();
        // A tab bar that belongs to no drawing window is refused, even on a real tab.
        QVERIFY(
            !TabContextMenuController::shared().handle(other.tabBar(), other.tabBar()->tabRect(0).center(), QPoint()));
        // On a tab of a drawing window the menu is shown as a child named "tabContextMenu".
        QVERIFY(TabContextMenuController::shared().handle(bar, bar->tabRect(0).center(), QPoint(10, 10)));
        auto* menu = window->findChild<QMenu*>(QStringLiteral("tabContextMenu"));
        QVERIFY(menu);
        // Closed so the shown menu does not outlive the test.
        menu->close();
    }

    void aRightClickOnATabActsOnThatTab()
    {
        QList<AmbrelithDocument*> documents;
        for (const char* name : {"A.pdf", "B.pdf", "C.pdf"})
            documents.append(openShellDrawing(m_env->writeDrawing(QString::fromLatin1(name))));
        DrawingWindow* window = DrawingWindow::windowOf(documents.first());
        QTabBar* bar = window->tabs()->tabBar();
        // The last drawing opened is current, so C's tab is selected.
        QCOMPARE(window->currentDocument(), documents[2]);

        // A right click in the drawing's content is left to the content.
        QWidget* content = window->tabs()->currentWidget();
        QContextMenuEvent inContent(QContextMenuEvent::Mouse, content->rect().center(),
                                    content->mapToGlobal(content->rect().center()));
        // The context event sent to the drawing's content must not produce the tab menu.
        QApplication::sendEvent(content, &inContent);
        QVERIFY(!window->findChild<QMenu*>(QStringLiteral("tabContextMenu")));

        // On the middle tab, through the tab bar's own context menu event.
        const QPoint onTab = bar->tabRect(1).center();
        // The event goes to the bar at tab 1's centre, the path a real right click on B takes.
        QContextMenuEvent onBar(QContextMenuEvent::Mouse, onTab, bar->mapToGlobal(onTab));
        QApplication::sendEvent(bar, &onBar);
        QVERIFY(onBar.isAccepted());
        // A QPointer, so it can show below that the menu was deleted.
        QPointer<QMenu> menu = window->findChild<QMenu*>(QStringLiteral("tabContextMenu"));
        QVERIFY(menu);
        QVERIFY(menu->isVisible());
        // Close Tab acts on the clicked tab, B, not the current one, C.
        item(menu, QStringLiteral("Close Tab"))->trigger();
        ShellEnvironment::settle();
        QCOMPARE(window->documents(), (QList<AmbrelithDocument*>{documents[0], documents[2]}));

        // A menu dismissed goes away rather than piling up on the window.
        QApplication::sendEvent(bar, &onBar);
        menu = window->findChild<QMenu*>(QStringLiteral("tabContextMenu"));
        QVERIFY(menu);
        QTest::keyClick(menu, Qt::Key_Escape);
        ShellEnvironment::settle();
        // Escape has to delete the menu, not just hide it, so menus do not pile up as children of
        // the window.
        QVERIFY(!menu);
        QCOMPARE(window->documents().size(), 2);
    }

    void showInFileManagerSelectsTheFileOrOpensItsFolder_data()
    {
        // answer is the exit code the script returns; -1 writes no script, so PATH holds no
        // dbus-send.
        QTest::addColumn<int>("answer"); // dbus-send's exit code; -1: no dbus-send
        QTest::addColumn<bool>("folderOpened");
        QTest::newRow("a file manager answers") << 0 << false;
        QTest::newRow("no file manager answers") << 1 << true;
        QTest::newRow("no dbus-send") << -1 << true;
    }

    void showInFileManagerSelectsTheFileOrOpensItsFolder()
    {
        QFETCH(int, answer);
        QFETCH(bool, folderOpened);
        QTemporaryDir tools;
        const QString arguments = tools.filePath(QStringLiteral("arguments.txt"));
        if (answer >= 0)
            QVERIFY(!writeFakeDbusSend(tools.path(), arguments, answer).isEmpty());
        const QByteArray path = qgetenv("PATH");
        // PATH is narrowed to the tools folder alone, so the only dbus-send the program can find
        // is the script there, or none.
        qputenv("PATH", tools.path().toLocal8Bit());
        DesktopCatcher desktop;
        // File URLs the program gives QDesktopServices::openUrl go to the catcher instead of the
        // desktop.
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &desktop, "openUrl");
        // The guard restores PATH and removes the handler however the row ends.
        const auto restore = qScopeGuard([&] {
            QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
            qputenv("PATH", path);
        });

        // A comma in the name must not split the file in two for dbus-send.
        const QString plan = QFileInfo(m_env->writeDrawing(QStringLiteral("Plan, rev B.pdf"))).absoluteFilePath();
        DrawingWindow* window = DrawingWindow::windowOf(openShellDrawing(plan));
        std::unique_ptr<QMenu> menu(TabContextMenuController::shared().menuFor(window, 0));
        item(menu.get(), QStringLiteral("Show in File Manager"))->trigger();
        // Polls until no QProcess remains among the application object's children, the sign the
        // test takes that the call has ended.
        QTRY_VERIFY(qApp->findChildren<QProcess*>().isEmpty());

        if (answer >= 0) {
            QFile file(arguments);
            QVERIFY(file.open(QIODevice::ReadOnly));
            // The script wrote one argument per line; SkipEmptyParts drops the empty piece after
            // the last newline.
            const QStringList given =
                QString::fromLocal8Bit(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
            QVERIFY(given.contains(QStringLiteral("--print-reply")));
            QVERIFY(given.contains(QStringLiteral("org.freedesktop.FileManager1.ShowItems")));
            // The argument after the method name is the item list; value() gives an empty string
            // when there is none, so the startsWith check fails rather than reading out of range.
            const QString items =
                given.value(given.indexOf(QStringLiteral("org.freedesktop.FileManager1.ShowItems")) + 1);
            QVERIFY(items.startsWith(QStringLiteral("array:string:")));
            const QString uri = items.mid(QStringLiteral("array:string:").size());
            // The comma in the name has to arrive percent-encoded, so the URI holds no raw comma,
            // and it still converts back to the full local path.
            QVERIFY(!uri.contains(QLatin1Char(',')));
            QCOMPARE(QUrl(uri).toLocalFile(), plan);
        }
        // The folder is opened only when dbus-send exits non-zero or is absent, and it is the
        // file's folder, not the file.
        const QList<QUrl> expected{QUrl::fromLocalFile(QFileInfo(plan).absolutePath())};
        QCOMPARE(desktop.opened, folderOpened ? expected : QList<QUrl>());
    }

    void theTabCommandsOfTheWindow()
    {
        QList<AmbrelithDocument*> documents;
        for (const char* name : {"A.pdf", "B.pdf", "C.pdf"})
            documents.append(openShellDrawing(m_env->writeDrawing(QString::fromLatin1(name))));
        DrawingWindow* window = DrawingWindow::windowOf(documents.first());
        QCOMPARE(window->currentDocument(), documents[2]);
        // From the last tab, next wraps round to the first, and previous wraps back to the last.
        window->selectNextTab();
        QCOMPARE(window->currentDocument(), documents[0]);
        window->selectPreviousTab();
        QCOMPARE(window->currentDocument(), documents[2]);
        QCOMPARE(window->windowTitle(), QStringLiteral("C.pdf[*]"));
        // performClose closes the current tab only, C; the window stays with A and B.
        window->performClose();
        ShellEnvironment::settle();
        QCOMPARE(window->documents(), (QList<AmbrelithDocument*>{documents[0], documents[1]}));
    }
};

// QTEST_MAIN supplies main, makes the application and runs each private slot above as a test, with
// the _data slots feeding their rows.
QTEST_MAIN(TestAppShell)
#include "TestAppShell.moc"
