// A save that meets another copy of the program saving in the drawing's folder waits for it
// without stopping the program. Along each path that saves (Ctrl+S, the tool bar's Save,
// Save As over the drawing, the close question's Save, the quit review, the desktop
// session's end) the program goes on while the other copy holds the folder: a timer fires
// and the window repaints; after a moment a message says what the save waits for, with
// Cancel. When the other copy lets go, the message goes and the save finishes (asking
// Replace when the other copy's file is there now); a copy that is killed lets go too.
// Cancel writes nothing, leaves the drawing edited and the text being typed in its editor,
// and cancels the quit or the logout. Meanwhile nothing changes the drawing, in any window
// that shows it; and a wait ends without writing when its drawing closes or the program
// quits by another path. An export or a print into a file of that folder waits the same way.
#include "FakeDesktopSession.h"
#include "OverlayInput.h"
#include "PrinterPapers.h"
#include "ShellTestSupport.h"
#include "TestMarkups.h"
#include "TestSettingsStore.h"

#include "Canvas/CanvasController.h"
#include "Canvas/FolderSaveWait.h"
#include "Canvas/PaneTextEdit.h"
#include "Output/PrintOptionsTab.h"
#include "SheetView/DrawingView.h"
#include "Shell/SplitController.h"
#include "Shell/ToolbarView.h"

#include "Persistence/MarkupCollection.h"
#include "Persistence/MarkupStore.h"
#include "Persistence/UndoManager.h"

#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QProcess>
#include <QStandardPaths>
#include <QToolButton>
#include <QUndoStack>
#include <QWheelEvent>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <fcntl.h>
#include <mutex>
#include <sys/file.h>
#include <thread>
#include <unistd.h>

namespace {

int openFolder(const QString& folder)
{
    return ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

// Whether a save could take the folder's lock now; letting it go again at once.
bool folderIsFree(const QString& folder)
{
    const int fd = openFolder(folder);
    const bool free = fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    if (fd >= 0)
        ::close(fd);
    return free;
}

// Another copy of the program saving in a folder: it holds the folder's lock through a
// descriptor of its own until it is let go. A program that waited for it in its main thread
// could never let it go, so a thread of its own lets go after twenty seconds: such a
// program then fails the test rather than hanging it.
class AnotherCopySaving
{
public:
    explicit AnotherCopySaving(const QString& folder) : m_fd(openFolder(folder))
    {
        m_holding = m_fd >= 0 && ::flock(m_fd, LOCK_EX | LOCK_NB) == 0;
        m_thread = std::thread([this] {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_wake.wait_for(lock, std::chrono::seconds(20), [this] { return m_letGo; });
            if (m_fd >= 0)
                ::close(m_fd);
        });
    }
    ~AnotherCopySaving() { letGo(); }
    AnotherCopySaving(const AnotherCopySaving&) = delete;
    AnotherCopySaving& operator=(const AnotherCopySaving&) = delete;

    bool holding() const { return m_holding; }
    // The other copy's save ends: its lock goes.
    void letGo()
    {
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_letGo = true;
        }
        m_wake.notify_all();
        if (m_thread.joinable())
            m_thread.join();
    }

private:
    int m_fd;
    bool m_holding = false;
    bool m_letGo = false;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::thread m_thread;
};

// Counts the paint events a widget gets.
class PaintCounter : public QObject
{
public:
    explicit PaintCounter(QWidget* widget) { widget->installEventFilter(this); }
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

QStringList scratchFiles(const QString& folder)
{
    return QDir(folder).entryList({QStringLiteral(".ambrelith-save-*")}, QDir::Files | QDir::Hidden);
}

bool holdsText(const QList<Markup>& markups, const QString& text)
{
    return std::any_of(markups.begin(), markups.end(), [&text](const Markup& markup) { return markup.text == text; });
}

// The wait's message while it is up, or null.
QDialog* waitMessage()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* dialog = qobject_cast<QDialog*>(widget);
        if (dialog && dialog->isVisible() && dialog->objectName() == QStringLiteral("folderSaveWait"))
            return dialog;
    }
    return nullptr;
}

// The element with that role and name in the accessibility tree under root, or null.
QAccessibleInterface* accessible(QAccessibleInterface* root, QAccessible::Role role, const QString& name)
{
    if (!root)
        return nullptr;
    if (root->role() == role && root->text(QAccessible::Name) == name)
        return root;
    for (int i = 0; i < root->childCount(); ++i) {
        if (QAccessibleInterface* found = accessible(root->child(i), role, name))
            return found;
    }
    return nullptr;
}

// The message's Cancel, found as a screen reader finds it.
QWidget* cancelOf(QDialog* message)
{
    QAccessibleInterface* button =
        accessible(QAccessible::queryAccessibleInterface(message), QAccessible::Button, QStringLiteral("Cancel"));
    return button ? qobject_cast<QWidget*>(button->object()) : nullptr;
}

// Clicks the button of that text on the alert of that name once it is up.
bool answer(const QString& alert, const QString& button)
{
    if (!QTest::qWaitFor([&] { return ShellEnvironment::shownAlert(alert) != nullptr; }))
        return false;
    QAbstractButton* clicked = ShellEnvironment::button(ShellEnvironment::shownAlert(alert), button);
    if (!clicked)
        return false;
    QTest::mouseClick(clicked, Qt::LeftButton);
    return true;
}

const QString typed = QStringLiteral("Check lintel");

} // namespace

class TestSaveWait : public QObject
{
    Q_OBJECT

    std::unique_ptr<ShellEnvironment> m_env;

    QString folder() const { return m_env->file(QStringLiteral("Level 2 plans")); }
    QString planPath() const { return QDir(folder()).filePath(QStringLiteral("Plan.pdf")); }

    // "Level 2 plans/Plan.pdf", two sheets with a rectangle on the first, saved and opened.
    AmbrelithDocument* openPlan()
    {
        QDir().mkpath(folder());
        QFile out(planPath());
        if (!out.open(QIODevice::WriteOnly))
            return nullptr;
        out.write(makeTestPdf(QList<TestPage>(2, TestPage{QSizeF(600, 400)})));
        out.close();
        {
            MarkupCollection collection(PdfDocument::open(planPath()));
            collection.add(rectangleMarkup(0, 300, 200), QStringLiteral("Add"));
            MarkupStore::save(collection.document(), planPath());
        }
        AmbrelithDocument* plan = ShellEnvironment::open(planPath());
        if (plan) {
            DrawingWindow::windowOf(plan)->resize(1300, 900);
            ShellEnvironment::settle();
        }
        return plan;
    }

    static QPointF at(CanvasController* pane, const PagePoint& point)
    {
        return pane->overlayPoint(point, 0).value_or(QPointF());
    }

    // A new text box on the first sheet with text typed into it, as the user makes it.
    static QPlainTextEdit* typeIntoNewBox(CanvasController* pane, const QString& text)
    {
        QTest::keyClick(pane->pdfView(), Qt::Key_T);
        ShellEnvironment::settle();
        OverlayInput::waitPastDoubleClick();
        OverlayInput::click(pane->overlay(), at(pane, {100, 150}));
        ShellEnvironment::settle();
        if (!pane->textSession())
            return nullptr;
        QTest::keyClicks(pane->textSession()->editor(), text);
        return pane->textSession()->editor();
    }

    // The user's keys and clicks along a path up to the save's start. The session's end is
    // started by the caller; here its question is answered.
    static bool startSave(const QString& path, AmbrelithDocument* plan, QPlainTextEdit* editor)
    {
        DrawingWindow* window = DrawingWindow::windowOf(plan);
        if (path == QLatin1String("Ctrl+S")) {
            QTest::keyClick(editor, Qt::Key_S, Qt::ControlModifier);
            return true;
        }
        if (path == QLatin1String("tool bar's Save")) {
            auto* toolbar = plan->window()->findChild<ToolbarView*>();
            if (!toolbar || !toolbar->saveButton()->isEnabled())
                return false;
            QTest::mouseClick(toolbar->saveButton(), Qt::LeftButton);
            return true;
        }
        if (path == QLatin1String("Save As over the drawing")) {
            QTest::keyClick(editor, Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
            QFileDialog* panel = nullptr;
            for (QFileDialog* shown : window->findChildren<QFileDialog*>(QStringLiteral("savePanel"))) {
                if (shown->isVisible())
                    panel = shown;
            }
            auto* name = panel ? panel->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")) : nullptr;
            if (!name || QFileInfo(panel->directory(), name->text()).absoluteFilePath() != plan->filePath())
                return false;
            // The panel asks whether to replace the file: Yes.
            ShellEnvironment::answerNextModal([](QMessageBox* box) {
                if (QAbstractButton* yes = box->button(QMessageBox::Yes))
                    yes->click();
            });
            QTest::keyClick(name, Qt::Key_Return);
            return true;
        }
        if (path == QLatin1String("close question's Save")) {
            QTest::keyClick(editor, Qt::Key_W, Qt::ControlModifier);
            return answer(QStringLiteral("closeAlert"), QStringLiteral("Save"));
        }
        if (path == QLatin1String("quit review")) {
            QTest::keyClick(editor, Qt::Key_Q, Qt::ControlModifier);
            return answer(QStringLiteral("closeAlert"), QStringLiteral("Save"));
        }
        if (path == QLatin1String("session end"))
            return answer(QStringLiteral("closeAlert"), QStringLiteral("Save"));
        return false;
    }

    // Runs steps from the save's start on: at once, or, at the session's end, within the
    // review, which holds the session manager's answer until it is over.
    void along(const QString& path, AmbrelithDocument* plan, QPlainTextEdit* editor, FakeDesktopSession& session,
               const std::function<void()>& steps)
    {
        const auto run = [&] {
            QVERIFY2(startSave(path, plan, editor), "the save could not be started");
            steps();
        };
        if (path != QLatin1String("session end")) {
            run();
            return;
        }
        QTimer::singleShot(0, qApp, [&] {
            run();
            // A failed step leaves the review waiting for an answer it will not get.
            if (QTest::currentTestFailed()) {
                FolderSaveWait::endAll();
                if (QMessageBox* question = ShellEnvironment::shownAlert(QStringLiteral("closeAlert")))
                    question->reject();
            }
        });
        m_env->delegate().commitData(session);
    }

    // The pane's attempts to change the drawing: a click on the stored rectangle, which
    // picks it, Delete, and Ctrl+Z.
    static void tryToEdit(CanvasController* pane)
    {
        OverlayInput::waitPastDoubleClick();
        OverlayInput::click(pane->overlay(), at(pane, {325, 215}));
        QTest::keyClick(pane->pdfView(), Qt::Key_Delete);
        QTest::keyClick(pane->pdfView(), Qt::Key_Z, Qt::ControlModifier);
    }

    static bool activate(QWidget* window)
    {
        window->activateWindow();
        return QTest::qWaitForWindowActive(window);
    }

    // Opens "Other.pdf" in a window of its own, with the plan in its second pane; that pane.
    CanvasController* showInAnotherWindow(AmbrelithDocument* plan)
    {
        AmbrelithDocument* other = m_env->openNew(QStringLiteral("Other.pdf"));
        if (!other)
            return nullptr;
        DrawingWindow* window = DrawingWindow::windowOf(other);
        if (!window->moveTabToNewWindow(window->indexOf(other)))
            return nullptr;
        ShellEnvironment::settle();
        other->showInSplit(plan);
        DrawingWindow::windowOf(other)->resize(1300, 900);
        ShellEnvironment::settle();
        CanvasController* pane = other->split()->secondary();
        return pane && &pane->collection() == plan->collection().get() ? pane : nullptr;
    }

    // A writer of another file than the drawing, started from the drawing's window as the
    // user does, into the file: its panel or dialog is filled in and confirmed.
    static bool startWriting(const QString& writer, AmbrelithDocument* plan, const QString& file)
    {
        DrawingWindow* window = DrawingWindow::windowOf(plan);
        QWidget* keys = plan->split()->primary()->pdfView();
        if (writer == QLatin1String("print to file")) {
            QTest::keyClick(keys, Qt::Key_P, Qt::ControlModifier);
            ShellEnvironment::settle();
            QPrintDialog* dialog = nullptr;
            for (QPrintDialog* shown : window->findChildren<QPrintDialog*>()) {
                if (shown->isVisible())
                    dialog = shown;
            }
            auto* printers = dialog ? dialog->findChild<QComboBox*>(QStringLiteral("printers")) : nullptr;
            auto* name = dialog ? dialog->findChild<QLineEdit*>(QStringLiteral("filename")) : nullptr;
            auto* buttons = dialog ? dialog->findChild<QDialogButtonBox*>() : nullptr;
            if (!printers || !name || !buttons)
                return false;
            printers->setCurrentIndex(printers->count() - 1);
            name->setText(file);
            QAbstractButton* print = buttons->button(QDialogButtonBox::Ok);
            QTest::mouseClick(print, Qt::LeftButton, {}, QPoint(print->height() / 2, print->height() / 2));
            return true;
        }
        QTest::keyClick(keys, Qt::Key_E, Qt::ControlModifier | Qt::ShiftModifier);
        ShellEnvironment::settle();
        QFileDialog* panel = nullptr;
        for (QFileDialog* shown : window->findChildren<QFileDialog*>(QStringLiteral("exportPanel"))) {
            if (shown->isVisible())
                panel = shown;
        }
        auto* flatten = panel ? panel->findChild<QCheckBox*>(QStringLiteral("exportFlatten")) : nullptr;
        auto* name = panel ? panel->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")) : nullptr;
        if (!flatten || !name)
            return false;
        if (flatten->isChecked() != (writer == QLatin1String("flattened export")))
            QTest::mouseClick(flatten, Qt::LeftButton, {}, QPoint(flatten->height() / 2, flatten->height() / 2));
        panel->activateWindow();
        if (!QTest::qWaitForWindowActive(panel))
            return false;
        name->setFocus(Qt::OtherFocusReason);
        name->setText(file);
        QTest::keyClick(name, Qt::Key_Return);
        return true;
    }

    static QStringList paths()
    {
        return {QStringLiteral("Ctrl+S"),
                QStringLiteral("tool bar's Save"),
                QStringLiteral("Save As over the drawing"),
                QStringLiteral("close question's Save"),
                QStringLiteral("quit review"),
                QStringLiteral("session end")};
    }

    // Whether the path closes the drawing once saved (the text being typed is then
    // committed into the drawing as the question comes up).
    static bool closes(const QString& path)
    {
        return path == QLatin1String("close question's Save") || path == QLatin1String("quit review") ||
               path == QLatin1String("session end");
    }

private slots:
    void initTestCase()
    {
        m_env = std::make_unique<ShellEnvironment>();
        TestSettingsStore::turnDrawingAidsOff();
        offerOnlyA4Paper();
    }
    void cleanupTestCase()
    {
        PrintOptionsTab::paperLookup() = nullptr;
        m_env.reset();
    }
    void cleanup()
    {
        FolderSaveWait::endAll();
        ShellEnvironment::clear();
        // A quit the review decided on reaches no event loop here.
        QCoreApplication::removePostedEvents(qApp, QEvent::Quit);
    }

    void aSaveWaitsForAnotherCopyWithoutStoppingTheProgram_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("ending");
        for (const QString& path : paths()) {
            for (const char* ending : {"let go", "let go after its own save", "cancelled"}) {
                QTest::addRow("%s, %s", qPrintable(path), ending) << path << QString::fromLatin1(ending);
            }
        }
    }

    // Text typed into a new box is the drawing's change; the other copy holds the folder
    // as the save starts.
    void aSaveWaitsForAnotherCopyWithoutStoppingTheProgram()
    {
        QFETCH(QString, path);
        QFETCH(QString, ending);
        const bool cancels = ending == QLatin1String("cancelled");
        const bool theirsFirst = ending == QLatin1String("let go after its own save");
        QPointer<AmbrelithDocument> plan = openPlan();
        QVERIFY(plan);
        DrawingWindow* window = DrawingWindow::windowOf(plan);
        CanvasController* pane = plan->split()->primary();
        QPointer<QPlainTextEdit> editor = typeIntoNewBox(pane, typed);
        QVERIFY(editor);
        QVERIFY(plan->isDocumentEdited());
        const QByteArray before = ShellEnvironment::contents(planPath());
        const std::shared_ptr<MarkupCollection> drawing = plan->collection();
        QUndoStack* undo = plan->undoManager()->stack();
        // What the other copy writes when it saves first: a drawing of three sheets.
        const QByteArray theirs = makeTestPdf(QList<TestPage>(3, TestPage{QSizeF(600, 400)}));

        AnotherCopySaving other(folder());
        QVERIFY(other.holding());
        int ticks = 0;
        QTimer ticker;
        connect(&ticker, &QTimer::timeout, this, [&ticks] { ++ticks; });
        ticker.start(20);
        const PaintCounter painted(pane->overlay());
        FakeDesktopSession session;

        along(path, plan, editor, session, [&] {
            // Keys that would change the drawing reach nothing, before the message is up too.
            const QList<Markup> held = sortedById(drawing->all());
            const int step = undo->index();
            const bool typing = !closes(path);
            if (typing)
                QTest::keyClicks(editor, QStringLiteral("xyz"));
            QTest::keyClick(pane->pdfView(), Qt::Key_Z, Qt::ControlModifier);
            QCOMPARE(sortedById(drawing->all()), held);
            QCOMPARE(undo->index(), step);
            if (typing)
                QCOMPARE(editor->toPlainText(), typed);

            // The message comes up on the drawing's window, says what the save waits for, and
            // its Cancel is there for a screen reader.
            QTRY_VERIFY(waitMessage());
            QDialog* message = waitMessage();
            QCOMPARE(message->windowModality(), Qt::WindowModal);
            QCOMPARE(message->parentWidget(), window);
            const QString text =
                QStringLiteral("Waiting for another copy of Ambrelith to finish saving in “Level 2 plans”…");
            QVERIFY(accessible(QAccessible::queryAccessibleInterface(message), QAccessible::StaticText, text));
            QWidget* cancel = cancelOf(message);
            QVERIFY(cancel);
            // The program goes on while the folder is held: timers fire, windows repaint.
            const int ticksBefore = ticks;
            const int paintsBefore = painted.paints;
            pane->overlay()->update();
            QTRY_VERIFY(ticks > ticksBefore + 2 && painted.paints > paintsBefore);
            QVERIFY(waitMessage());
            QCOMPARE(ShellEnvironment::contents(planPath()), before);

            if (cancels) {
                QTest::mouseClick(cancel, Qt::LeftButton);
                QVERIFY(!waitMessage());
                return;
            }
            if (theirsFirst) {
                QFile file(planPath() + QStringLiteral(".theirs"));
                QVERIFY(file.open(QIODevice::WriteOnly) && file.write(theirs) == theirs.size());
                file.close();
                QCOMPARE(
                    ::rename(QFile::encodeName(file.fileName()).constData(), QFile::encodeName(planPath()).constData()),
                    0);
            }
            other.letGo();
            QTRY_VERIFY(!waitMessage());
            // The save goes on as it would have without the wait: it finds the other copy's
            // file and asks.
            QCOMPARE(ShellEnvironment::shownAlert(QStringLiteral("changedOnDiskAlert")) != nullptr, theirsFirst);
            if (theirsFirst) {
                QCOMPARE(ShellEnvironment::contents(planPath()), theirs);
                QVERIFY(answer(QStringLiteral("changedOnDiskAlert"), QStringLiteral("Replace")));
            }
        });
        if (QTest::currentTestFailed())
            return;
        ShellEnvironment::settle();
        QVERIFY(scratchFiles(folder()).isEmpty());

        if (!cancels) {
            QVERIFY(holdsText(MarkupStore::markups(PdfDocument::open(planPath())), typed));
            QCOMPARE(MarkupStore::markups(PdfDocument::open(planPath())).size(), 2);
            if (closes(path)) {
                QVERIFY(!plan || plan->isClosed());
            } else {
                QVERIFY(!plan->isDocumentEdited());
                QVERIFY(editor && pane->textSession());
                QCOMPARE(editor->toPlainText(), typed);
            }
            QCOMPARE(session.cancelled, false);
            return;
        }

        // Cancelled: nothing written, the drawing edited and open, the quit or the logout
        // called off.
        QCOMPARE(ShellEnvironment::contents(planPath()), before);
        QVERIFY(plan && !plan->isClosed());
        QVERIFY(plan->isDocumentEdited());
        QVERIFY(window->isVisible());
        QVERIFY(!AppDelegate::isTerminating());
        QCOMPARE(session.cancelled, path == QLatin1String("session end"));
        QCOMPARE(session.released, path == QLatin1String("session end"));
        if (closes(path)) {
            // The question took the text into the drawing.
            QVERIFY(holdsText(drawing->all(), typed));
        } else {
            // Typing goes on where it was.
            QVERIFY(editor && pane->textSession());
            QCOMPARE(pane->textSession()->editor(), editor.data());
            QTest::keyClicks(editor, QStringLiteral(" 2"));
            QCOMPARE(editor->toPlainText(), typed + QStringLiteral(" 2"));
        }
        // The other copy lets go later: the cancelled save stays unwritten.
        other.letGo();
        QTest::qWait(300);
        QCOMPARE(ShellEnvironment::contents(planPath()), before);
        QVERIFY(scratchFiles(folder()).isEmpty());
        QVERIFY(plan->isDocumentEdited());
    }

    // The plan is shown in its own window and in the second pane of another drawing's window.
    // While its save waits, neither pane's clicks, keys or shortcuts change it: in its own
    // window before the message is up, in the other window all along, though the wheel still
    // zooms the sheet there. Once the wait is cancelled, the same input changes it.
    void nothingChangesTheDrawingWhileItsSaveWaits()
    {
        AmbrelithDocument* plan = openPlan();
        QVERIFY(plan);
        plan->collection()->add(rectangleMarkup(1, 40, 40), QStringLiteral("Add"));
        ShellEnvironment::settle();
        QVERIFY(plan->isDocumentEdited());
        CanvasController* own = plan->split()->primary();
        CanvasController* elsewhere = showInAnotherWindow(plan);
        QVERIFY(elsewhere);
        DrawingWindow* window = DrawingWindow::windowOf(plan);
        QWidget* otherWindow = elsewhere->pdfView()->window();
        QVERIFY(otherWindow != window);
        const std::shared_ptr<MarkupCollection> drawing = plan->collection();
        QUndoStack* undo = plan->undoManager()->stack();
        const QList<Markup> held = sortedById(drawing->all());
        const int step = undo->index();
        const QByteArray before = ShellEnvironment::contents(planPath());

        AnotherCopySaving other(folder());
        QVERIFY(other.holding());
        QVERIFY(activate(window));
        QTest::keyClick(own->pdfView(), Qt::Key_S, Qt::ControlModifier);
        tryToEdit(own);
        QCOMPARE(sortedById(drawing->all()), held);
        QCOMPARE(undo->index(), step);

        QVERIFY(activate(otherWindow));
        tryToEdit(elsewhere);
        QCOMPARE(sortedById(drawing->all()), held);
        QCOMPARE(undo->index(), step);
        // The sheet can be looked at: Ctrl and the wheel zoom it.
        const double scale = elsewhere->pdfView()->scaleFactor();
        const QPointF centre = QRectF(elsewhere->overlay()->rect()).center();
        QWheelEvent wheel(centre, elsewhere->overlay()->mapToGlobal(centre), QPoint(), QPoint(0, 120), Qt::NoButton,
                          Qt::ControlModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(elsewhere->overlay(), &wheel);
        QTRY_VERIFY(elsewhere->pdfView()->scaleFactor() != scale);

        QTRY_VERIFY(waitMessage());
        QVERIFY(activate(otherWindow));
        tryToEdit(elsewhere);
        QCOMPARE(sortedById(drawing->all()), held);
        QCOMPARE(undo->index(), step);
        QWidget* cancel = cancelOf(waitMessage());
        QVERIFY(cancel);
        QTest::mouseClick(cancel, Qt::LeftButton);
        QVERIFY(!waitMessage());
        QCOMPARE(ShellEnvironment::contents(planPath()), before);

        // The same input, with no save waiting, deletes the rectangle.
        QVERIFY(activate(otherWindow));
        tryToEdit(elsewhere);
        QVERIFY(sortedById(drawing->all()) != held);
    }

    void aWaitEndsUnwrittenWithItsDrawing_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("closed before its message shows") << QStringLiteral("closed");
        QTest::newRow("closed while its message shows") << QStringLiteral("closed while shown");
        QTest::newRow("quit from another window, Don't Save") << QStringLiteral("quit");
        QTest::newRow("the session ends, Don't Save") << QStringLiteral("session end");
    }

    // A waiting save goes with its drawing, as the drawing's dialogs do, and a quit from
    // another window ends it before asking about the drawing: when the other copy lets go
    // later, nothing is written.
    void aWaitEndsUnwrittenWithItsDrawing()
    {
        QFETCH(QString, how);
        QPointer<AmbrelithDocument> plan = openPlan();
        QVERIFY(plan);
        plan->collection()->add(rectangleMarkup(1, 40, 40), QStringLiteral("Add"));
        ShellEnvironment::settle();
        DrawingWindow* window = DrawingWindow::windowOf(plan);
        // An unedited drawing: a tab of the plan's window, which then stays when the plan
        // closes, or of a window of its own, from which the user quits.
        AmbrelithDocument* unedited = m_env->openNew(QStringLiteral("Other.pdf"));
        QVERIFY(unedited);
        QCOMPARE(DrawingWindow::windowOf(unedited), window);
        QWidget* otherWindow = nullptr;
        if (how == QLatin1String("quit")) {
            otherWindow = window->moveTabToNewWindow(window->indexOf(unedited));
            QVERIFY(otherWindow);
            ShellEnvironment::settle();
        }
        window->tabs()->setCurrentIndex(window->indexOf(plan));
        ShellEnvironment::settle();
        const QByteArray before = ShellEnvironment::contents(planPath());

        AnotherCopySaving other(folder());
        QVERIFY(other.holding());
        QVERIFY(activate(window));
        QTest::keyClick(plan->split()->primary()->pdfView(), Qt::Key_S, Qt::ControlModifier);
        if (how == QLatin1String("closed")) {
            QVERIFY(!waitMessage());
            plan->close();
        } else {
            QTRY_VERIFY(waitMessage());
            if (how == QLatin1String("closed while shown")) {
                plan->close();
            } else if (how == QLatin1String("session end")) {
                // The session manager asks for the data: the question about the plan comes
                // once its save no longer waits, and the logout goes on.
                bool answered = false;
                QTimer::singleShot(0, qApp, [&answered] {
                    answered = !waitMessage() && answer(QStringLiteral("closeAlert"), QStringLiteral("Don't Save"));
                    if (!answered)
                        FolderSaveWait::endAll();
                });
                FakeDesktopSession session;
                m_env->delegate().commitData(session);
                QVERIFY(answered);
                QVERIFY(!session.cancelled);
            } else {
                // The other window takes the keys; the quit's question about the plan comes
                // once its save no longer waits.
                QVERIFY(activate(otherWindow));
                QTest::keyClick(otherWindow, Qt::Key_Q, Qt::ControlModifier);
                QVERIFY(!waitMessage());
                QVERIFY(answer(QStringLiteral("closeAlert"), QStringLiteral("Don't Save")));
            }
        }
        ShellEnvironment::settle();
        QVERIFY(!plan);
        QVERIFY(!waitMessage());
        if (!otherWindow) {
            // The window stays with the other drawing, and takes its keys again.
            CanvasController* pane = unedited->split()->primary();
            const ToolKind tool = pane->activeToolKind();
            QTest::keyClick(pane->pdfView(), Qt::Key_T);
            QVERIFY(pane->activeToolKind() != tool);
        }
        other.letGo();
        QTest::qWait(300);
        QVERIFY(!waitMessage());
        QCOMPARE(ShellEnvironment::contents(planPath()), before);
        QVERIFY(scratchFiles(folder()).isEmpty());
    }

    // The copy that holds the folder is killed (kill -9) mid-save: its lock goes with it,
    // and the waiting save goes on.
    void aKilledCopyLetsTheWaitingSaveGoOn()
    {
        AmbrelithDocument* plan = openPlan();
        QVERIFY(plan);
        plan->collection()->add(rectangleMarkup(1, 40, 40), QStringLiteral("Add"));
        ShellEnvironment::settle();

        // flock(1) holds the folder until it is killed; what it runs ends with its input, or
        // after twenty seconds.
        const QString flock = QStandardPaths::findExecutable(QStringLiteral("flock"));
        if (flock.isEmpty())
            QSKIP("flock(1) (util-linux) is not installed: no second process can hold the folder");
        QProcess holder;
        holder.start(flock, {QStringLiteral("--close"), folder(), QStringLiteral("timeout"), QStringLiteral("20"),
                             QStringLiteral("cat")});
        QVERIFY(holder.waitForStarted());
        QTRY_VERIFY(!folderIsFree(folder()));

        QVERIFY(activate(DrawingWindow::windowOf(plan)));
        QTest::keyClick(plan->split()->primary()->pdfView(), Qt::Key_S, Qt::ControlModifier);
        QTRY_VERIFY(waitMessage());
        holder.kill();
        QTRY_VERIFY(!waitMessage());
        holder.waitForFinished();
        holder.closeWriteChannel();
        ShellEnvironment::settle();
        QVERIFY(!plan->isDocumentEdited());
        QCOMPARE(MarkupStore::markups(PdfDocument::open(planPath())).size(), 2);
        QVERIFY(scratchFiles(folder()).isEmpty());
    }

    void theDrawingsOtherWritersWaitToo_data()
    {
        QTest::addColumn<QString>("writer");
        QTest::addColumn<bool>("cancels");
        for (const char* writer : {"editable export", "flattened export", "print to file"}) {
            QTest::addRow("%s, let go", writer) << QString::fromLatin1(writer) << false;
            QTest::addRow("%s, cancelled", writer) << QString::fromLatin1(writer) << true;
        }
    }

    // An export or a print into a file of the folder another copy saves in waits as a save
    // does: Cancel writes nothing; once the other copy lets go, the file is written.
    void theDrawingsOtherWritersWaitToo()
    {
        QFETCH(QString, writer);
        QFETCH(bool, cancels);
        AmbrelithDocument* plan = openPlan();
        QVERIFY(plan);
        plan->collection()->add(rectangleMarkup(1, 40, 40), QStringLiteral("Add"));
        ShellEnvironment::settle();
        const QString file = QDir(folder()).filePath(QStringLiteral("Plan sent.pdf"));
        QFile::remove(file);

        AnotherCopySaving other(folder());
        QVERIFY(other.holding());
        QVERIFY(activate(DrawingWindow::windowOf(plan)));
        QVERIFY(startWriting(writer, plan, file));
        QTRY_VERIFY(waitMessage());
        QVERIFY(!QFile::exists(file));
        if (cancels) {
            QWidget* cancel = cancelOf(waitMessage());
            QVERIFY(cancel);
            QTest::mouseClick(cancel, Qt::LeftButton);
            QVERIFY(!waitMessage());
            other.letGo();
            QTest::qWait(300);
            QVERIFY(!QFile::exists(file));
        } else {
            other.letGo();
            QTRY_VERIFY(!waitMessage());
            QTRY_VERIFY(QFile::exists(file));
            QVERIFY(PdfDocument::open(file).pageCount() > 0);
        }
        QVERIFY(scratchFiles(folder()).isEmpty());
        QVERIFY(plan->isDocumentEdited());
    }
};

QTEST_MAIN(TestSaveWait)
#include "TestSaveWait.moc"
