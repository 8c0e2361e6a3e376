#include "OverlaySelfTest.h"

#include "AmbrelithDocument.h"
#include "DocumentController.h"
#include "DocumentError.h"
#include "SplitController.h"

#include "Canvas/CanvasController.h"
#include "Canvas/MarkupOverlayView.h"
#include "Overlay/OverlaySession.h"
#include "Widgets/ChromePanel.h"

#include "Navigation/SheetIndexer.h"
#include "OverlayEngine/OverlayCompositor.h"
#include "Pdf/PdfError.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QToolButton>
#include <QWheelEvent>
#include <QWindow>

#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>

namespace {

OverlaySelfTest::Observer& observer()
{
    static OverlaySelfTest::Observer installed;
    return installed;
}

void say(const QString& line)
{
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
    if (observer().said)
        observer().said(line);
}

void assertMainThread()
{
    Q_ASSERT(QThread::currentThread() == QCoreApplication::instance()->thread());
}

// The steps of the run, each at its time, in order: by time, then in the order they were
// laid out. A step runs only once the events the step before it posted have been handled
// (the next step is itself posted behind them), and not while a button pressed by the step
// before is still going down: under load the script runs late, never out of order, so the
// clicks of a round always follow its Align and come before its Done.
class Script : public QObject
{
public:
    Script()
    {
        m_started.start();
        m_timer.setSingleShot(true);
        m_timer.setTimerType(Qt::PreciseTimer);
        connect(&m_timer, &QTimer::timeout, this, &Script::runDue);
    }

    // Adds a step to run seconds after the script was laid out.
    void addAt(double seconds, std::function<void()> step)
    {
        m_steps.emplace(qint64(seconds * 1000 + 0.5), std::move(step));
        arm();
    }
    // Adds a step to run seconds from now.
    void addAfter(double seconds, std::function<void()> step)
    {
        addAt(m_started.elapsed() / 1000.0 + seconds, std::move(step));
    }
    // Counts the times of the steps added from now on from now. Only while no step waits.
    void restart() { m_started.restart(); }
    // Drops the steps not run yet.
    void stop()
    {
        m_steps.clear();
        m_timer.stop();
    }
    // A press whose click lands later (the accessibility press animates the button): the
    // next step waits for it.
    void waitFor(QAbstractButton* pressed) { m_pressed = pressed; }

private:
    void arm()
    {
        if (m_steps.empty()) {
            m_timer.stop();
            return;
        }
        const qint64 due = m_steps.begin()->first - m_started.elapsed();
        m_timer.start(int(std::max<qint64>(due, 0)));
    }

    void runDue()
    {
        assertMainThread();
        if (m_steps.empty())
            return;
        if (m_pressed && m_pressed->isDown()) {
            m_timer.start(10);
            return;
        }
        m_pressed = nullptr;
        if (m_steps.begin()->first > m_started.elapsed()) {
            arm();
            return;
        }
        std::function<void()> step = std::move(m_steps.begin()->second);
        m_steps.erase(m_steps.begin());
        const QPointer<Script> alive(this);
        step();
        // Behind whatever the step posted.
        if (alive)
            QMetaObject::invokeMethod(this, &Script::runDue, Qt::QueuedConnection);
    }

    QElapsedTimer m_started;
    QTimer m_timer;
    std::multimap<qint64, std::function<void()>> m_steps;
    QPointer<QAbstractButton> m_pressed;
};

// The run under way; null before it is laid out and after it ended or was abandoned.
QPointer<Script>& script()
{
    static QPointer<Script> running;
    return running;
}

void at(std::function<void()> step)
{
    if (script())
        script()->addAt(OverlaySelfTest::clock, std::move(step));
}

void end(int exitCode)
{
    OverlaySelfTest::abandon();
    // On the next turn: a run that ends before the event loop runs (a drawing that does not
    // open) still ends it.
    QTimer::singleShot(0, qApp, [exitCode] {
        if (observer().ended)
            observer().ended(exitCode);
        else
            QCoreApplication::exit(exitCode);
    });
}

// What the script drives: the pane found when it was laid out.
struct Pane
{
    QPointer<CanvasController> canvas;
    QPointer<MarkupOverlayView> overlay;

    QWidget* window() const { return overlay ? overlay->window() : nullptr; }
    OverlaySession* session() const { return canvas ? canvas->session<OverlaySession>() : nullptr; }
};

// --- Synthetic input -------------------------------------------------------------------

// The window system's time of an event: milliseconds of the monotonic clock, which on
// Linux counts from boot.
quint64 uptime()
{
    return quint64(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count());
}

void warp(const QPointF& point, QWidget* view)
{
    if (!view || !view->window() || !view->screen())
        return;
    QCursor::setPos(view->screen(), view->mapToGlobal(point).toPoint());
}

// An input event at a point of view, made by make from the point in the window and on the
// screen, and posted to the end of the application's queue for the view's window, which
// gives it to the widget under the point (and a release to the one that took the press), as
// it does with the window system's own. Nothing for a view without a window on the screen.
void postToWindow(QWidget* view, const QPointF& point,
                  const std::function<QInputEvent*(const QPointF& inWindow, const QPointF& global)>& make)
{
    if (!view || !view->window() || !view->window()->windowHandle())
        return;
    QInputEvent* event = make(view->mapTo(view->window(), point), view->mapToGlobal(point));
    event->setTimestamp(uptime());
    QCoreApplication::postEvent(view->window()->windowHandle(), event);
}

void postMouse(QWidget* view, QEvent::Type type, const QPointF& point, Qt::MouseButton button, Qt::MouseButtons buttons)
{
    postToWindow(view, point, [&](const QPointF& inWindow, const QPointF& global) {
        return new QMouseEvent(type, inWindow, inWindow, global, button, buttons, Qt::NoModifier);
    });
}

void moveAndPost(const QPointF& point, QWidget* view)
{
    warp(point, view);
    postMouse(view, QEvent::MouseMove, point, Qt::NoButton, Qt::NoButton);
    // Straight to the overlay too, so that the hover feedback follows where moves are not
    // delivered (the pointer is elsewhere, or a panel lies over the point).
    if (auto* overlay = qobject_cast<MarkupOverlayView*>(view); overlay && overlay->window()) {
        QMouseEvent move(QEvent::MouseMove, point, point, overlay->mapToGlobal(point), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        move.setTimestamp(uptime());
        QCoreApplication::sendEvent(overlay, &move);
    }
}

void click(const QPointF& point, QWidget* view)
{
    warp(point, view);
    postMouse(view, QEvent::MouseButtonPress, point, Qt::LeftButton, Qt::LeftButton);
    postMouse(view, QEvent::MouseButtonRelease, point, Qt::LeftButton, Qt::NoButton);
}

void wheel(const QPointF& point, QWidget* view, int deltaY)
{
    // In pixels, as a trackpad scrolls; the angle a wheel of 15° notches would turn.
    postToWindow(view, point, [deltaY](const QPointF& inWindow, const QPointF& global) {
        return new QWheelEvent(inWindow, global, QPoint(0, deltaY), QPoint(0, deltaY * 8), Qt::NoButton, Qt::NoModifier,
                               Qt::NoScrollPhase, false);
    });
}

// A straight pointer path of 41 moves over duration seconds, from the script's clock on.
void sweep(const QPointF& from, const QPointF& to, double duration, const QPointer<MarkupOverlayView>& view)
{
    const double start = OverlaySelfTest::clock;
    for (int i = 0; i <= 40; ++i) {
        const double f = i / 40.0;
        OverlaySelfTest::clock = start + f * duration;
        const QPointF point = from + (to - from) * f;
        at([view, point] { moveAndPost(point, view); });
    }
    OverlaySelfTest::clock = start + duration;
}

// --- Finding controls ------------------------------------------------------------------

// Every widget of the list and, after each, all of its descendants, depth first.
QList<QWidget*> allViews(const QList<QWidget*>& views)
{
    QList<QWidget*> all;
    for (QWidget* view : views) {
        all.append(view);
        all.append(allViews(view->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)));
    }
    return all;
}

// The floating panels of the window, in the order they were made.
QList<ChromePanel*> chromePanels(QWidget* window)
{
    return window ? window->findChildren<ChromePanel*>() : QList<ChromePanel*>();
}

// What a panel shows: the bar that draws itself in it, or the panel's own title and field.
QWidget* contentOf(ChromePanel* panel)
{
    return panel->content() ? panel->content() : panel;
}

QList<QWidget*> chromePanelViews(QWidget* window)
{
    QList<QWidget*> contents;
    for (ChromePanel* panel : chromePanels(window))
        contents.append(contentOf(panel));
    return allViews(contents);
}

// The title a button shows, without its mnemonic's marker; empty for anything else.
QString titleOf(QAccessibleInterface* element)
{
    auto* button = qobject_cast<QAbstractButton*>(element->object());
    if (!button)
        return {};
    const QString text = button->text();
    QString title;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('&') && i + 1 < text.size())
            ++i;
        title.append(text[i]);
    }
    return title;
}

// The first element, element itself or one of its accessibility descendants in order,
// whose title, name or help is text. A hidden element is out of a reader's reach, and so
// is all it holds.
QAccessibleInterface* findAXPressable(const QString& text, QAccessibleInterface* element)
{
    if (!element || !element->isValid() || element->state().invisible)
        return nullptr;
    if (titleOf(element) == text || element->text(QAccessible::Name) == text ||
        element->text(QAccessible::Description) == text || element->text(QAccessible::Help) == text)
        return element;
    for (int i = 0, count = element->childCount(); i < count; ++i) {
        if (QAccessibleInterface* found = findAXPressable(text, element->child(i)))
            return found;
    }
    return nullptr;
}

// Presses the first element of the floating panels with that title, name or help, as a
// screen reader would; false when there is none or it cannot be pressed now.
bool pressButton(const QString& text, QWidget* window)
{
    for (QWidget* view : chromePanelViews(window)) {
        QAccessibleInterface* found = findAXPressable(text, QAccessible::queryAccessibleInterface(view));
        if (!found)
            continue;
        QAccessibleActionInterface* actions = found->actionInterface();
        const QString press = QAccessibleActionInterface::pressAction();
        if (!actions || !actions->actionNames().contains(press) || found->state().disabled)
            return false;
        actions->doAction(press);
        if (auto* button = qobject_cast<QAbstractButton*>(found->object()); button && button->isDown() && script())
            script()->waitFor(button);
        return true;
    }
    return false;
}

// Chooses the first item titled title of a pop-up button's menu in the floating panels;
// false when none is there to choose.
bool fireAddLayerItem(const QString& title, QWidget* window)
{
    // The panels' views hold every widget of the panels, each after the one holding it.
    for (QWidget* candidate : chromePanelViews(window)) {
        QMenu* menu = nullptr;
        if (auto* tool = qobject_cast<QToolButton*>(candidate))
            menu = tool->menu();
        else if (auto* push = qobject_cast<QPushButton*>(candidate))
            menu = push->menu();
        if (!menu || !candidate->isVisible() || !candidate->isEnabled())
            continue;
        // The menu as it is about to open: a menu made when it opens fills itself now.
        emit menu->aboutToShow();
        for (QAction* action : menu->actions()) {
            if (action->isSeparator() || action->menu() || action->text() != title)
                continue;
            if (!action->isEnabled())
                return false;
            action->trigger();
            return true;
        }
    }
    return false;
}

// --- The script ------------------------------------------------------------------------

void alignmentRound(const Pane& pane, int round)
{
    at([pane, round] {
        say(QStringLiteral("SELFTEST alignment round %1").arg(round));
        if (!pressButton(QStringLiteral("Align"), pane.window())) {
            say(QStringLiteral("SELFTEST align button not found — beginning directly"));
            if (OverlaySession* session = pane.session(); session && !session->model().layers().isEmpty())
                session->model().beginAlignment(session->model().layers().first().id);
        }
    });
    OverlaySelfTest::clock += 0.4;
    sweep(QPointF(200, 200), QPointF(650, 480), 0.9, pane.overlay);
    at([pane, round] {
        click(QPointF(650, 480), pane.overlay);
        say(QStringLiteral("SELFTEST first click, round %1").arg(round));
    });
    OverlaySelfTest::clock += 0.2;
    sweep(QPointF(650, 480), QPointF(680, 500), 0.6, pane.overlay);
    at([pane] { click(QPointF(680, 500), pane.overlay); });
    OverlaySelfTest::clock += 0.3;
    sweep(QPointF(680, 500), QPointF(380, 620), 0.6, pane.overlay);
    at([pane] { click(QPointF(380, 620), pane.overlay); });
    OverlaySelfTest::clock += 0.2;
    at([pane] { click(QPointF(410, 640), pane.overlay); });
    OverlaySelfTest::clock += 0.4;
    at([pane] { pressButton(QStringLiteral("Done"), pane.window()); });
    OverlaySelfTest::clock += 0.4;
}

std::unique_ptr<QTemporaryDir>& asideFolder()
{
    static std::unique_ptr<QTemporaryDir> folder;
    return folder;
}

} // namespace

double OverlaySelfTest::clock = 0;

bool OverlaySelfTest::isRequested()
{
    return qEnvironmentVariableIsSet("AMBRELITH_OVERLAY_SELFTEST");
}

void OverlaySelfTest::keepUserFilesAside()
{
    asideFolder() = std::make_unique<QTemporaryDir>();
    if (!asideFolder()->isValid())
        return;
    for (const char* variable : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"})
        qputenv(variable, QFile::encodeName(asideFolder()->filePath(QString::fromLatin1(variable))));
}

void OverlaySelfTest::setObserver(Observer installed)
{
    observer() = std::move(installed);
}

void OverlaySelfTest::abandon()
{
    // Later: the run may be abandoned from within one of its own steps.
    if (Script* running = script()) {
        running->stop();
        running->deleteLater();
    }
    script() = nullptr;
}

void OverlaySelfTest::runIfRequested()
{
    if (!isRequested())
        return;
    assertMainThread();
    abandon();
    script() = new Script();
    script()->setParent(qApp);
    const QString path = qEnvironmentVariable("AMBRELITH_OVERLAY_SELFTEST");
    say(QStringLiteral("SELFTEST starting with ") + path);
    DocumentController::shared().openDocumentAt(
        path, true, [](AmbrelithDocument* document, const std::optional<DocumentError>& error) {
            // Abandoned meanwhile: nothing more to do.
            if (!script())
                return;
            if (document && !error) {
                const QPointer<AmbrelithDocument> opened(document);
                script()->addAfter(2.0, [opened] { drive(opened); });
                return;
            }
            say(QStringLiteral("SELFTEST could not open document: ") +
                (error ? error->description() : QStringLiteral("no drawing was opened")));
            end(2);
        });
}

void OverlaySelfTest::drive(AmbrelithDocument* document)
{
    assertMainThread();
    Pane pane;
    if (document && document->split()) {
        pane.canvas = document->split()->focused();
        pane.overlay = pane.canvas ? pane.canvas->overlay() : nullptr;
    }
    if (!pane.canvas || !pane.overlay || !pane.window()) {
        say(QStringLiteral("SELFTEST canvas not ready"));
        end(2);
        return;
    }
    pane.window()->raise();
    pane.window()->activateWindow();

    PdfDocument layerDocument;
    if (qEnvironmentVariableIsSet("AMBRELITH_OVERLAY_SELFTEST_LAYER")) {
        try {
            layerDocument = PdfDocument::open(qEnvironmentVariable("AMBRELITH_OVERLAY_SELFTEST_LAYER"));
        } catch (const PdfError&) {
            // Not a PDF: the script goes on without the second layer.
        }
    }

    // The script's clock counts from now.
    script()->restart();
    const QPointer<MarkupOverlayView> overlay = pane.overlay;
    clock = 0.3;
    at([overlay] { wheel(QPointF(500, 400), overlay, 3); });
    clock += 0.3;
    at([overlay] { wheel(QPointF(500, 400), overlay, 3); });
    clock += 0.4;
    at([pane] {
        if (pane.canvas)
            OverlaySession::toggle(*pane.canvas);
        say(QStringLiteral("SELFTEST overlay on"));
    });
    clock += 0.5;
    at([pane] {
        if (!fireAddLayerItem(QStringLiteral("A sheet of this set…"), pane.window())) {
            say(QStringLiteral("SELFTEST pull-down not found — staging directly"));
            if (OverlaySession* session = pane.session()) {
                OverlaySessionModel::PendingLayer pending;
                pending.document = pane.canvas->collection().document();
                pending.pageIndex = 1;
                pending.documentName = QStringLiteral("this set");
                pending.offersSheetChoice = true;
                for (int i = 0; i < pending.document.pageCount(); ++i)
                    pending.sheetTitles.append(SheetIndexer::cheapSheetTitle(pending.document, i));
                session->model().setPending(pending);
                pane.canvas->refreshChrome();
            }
        }
        say(QStringLiteral("SELFTEST add-layer menu fired"));
    });
    clock += 0.5;
    at([pane] {
        if (!pressButton(QStringLiteral("Add as red"), pane.window())) {
            say(QStringLiteral("SELFTEST swatch not found — committing directly"));
            if (OverlaySession* session = pane.session())
                session->model().commitPending(OverlayCompositor::layerColors[0]);
        }
        say(QStringLiteral("SELFTEST red swatch pressed"));
    });
    clock += 0.4;
    if (!layerDocument.isNull()) {
        at([pane, layerDocument] {
            say(QStringLiteral("SELFTEST cross-file layer added"));
            if (OverlaySession* session = pane.session()) {
                session->model().setPending(
                    OverlaySessionModel::PendingLayer::of(layerDocument, 0, QStringLiteral("other set")));
                pane.canvas->refreshChrome();
                session->model().commitPending(OverlayCompositor::layerColors[1]);
            }
        });
        clock += 0.6;
    }
    clock += 0.8;
    at([pane] {
        ChromePanel* first = nullptr;
        for (ChromePanel* panel : chromePanels(pane.window())) {
            if (panel->isVisible()) {
                first = panel;
                break;
            }
        }
        if (!first) {
            say(QStringLiteral("SELFTEST no overlay panel to hover"));
            return;
        }
        const QPointer<QWidget> content = contentOf(first);
        // Unqualified: what follows the last "::" of a name in a namespace.
        const QString type = QString::fromLatin1(content->metaObject()->className()).section(QLatin1String("::"), -1);
        say(QStringLiteral("SELFTEST hovering the panel (%1)").arg(type));
        // Timed from now, not from the script's clock.
        for (int j = 0; j <= 30; ++j) {
            const double f = j / 30.0;
            if (script())
                script()->addAfter(f * 0.8, [content, f] {
                    if (content)
                        moveAndPost(QPointF(f * content->width(), (0.3 + 0.4 * f) * content->height()), content);
                });
        }
    });
    clock += 1.2;
    for (int round = 1; round <= 3; ++round)
        alignmentRound(pane, round);
    sweep(QPointF(410, 640), QPointF(250, 250), 0.8, pane.overlay);
    clock += 1.2;
    at([] {
        say(QStringLiteral("SELFTEST DONE — no assert"));
        end(0);
    });
}
