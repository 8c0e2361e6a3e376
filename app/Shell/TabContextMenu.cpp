/*
 * Catches context-menu events across the whole application and, on a drawing window's own tab bar,
 * pops up a menu of actions for the tab under the pointer. install adds the filter once.
 * eventFilter hands each context-menu event on a tab bar to handle, which checks the bar and the
 * tab index and then shows what menuFor builds. menuFor captures the target and current drawings
 * weakly, so each action checks them again when it fires: the menu is not modal, and a drawing may
 * close while it is up.
 */
#include "TabContextMenu.h"

#include "AmbrelithDocument.h"
#include "DrawingWindow.h"
#include "Foundation/FileManager.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QTabBar>
#include <QTabWidget>

#include <memory>

TabContextMenuController& TabContextMenuController::shared()
{
    // Allocated on first use and kept for the rest of the run; the constructor is private, so
    // callers reach the controller only through here.
    static TabContextMenuController* controller = new TabContextMenuController();
    return *controller;
}

void TabContextMenuController::install()
{
    // The flag makes later calls return at once, so the filter is installed a single time.
    if (m_installed)
        return;
    m_installed = true;
    qApp->installEventFilter(this);
}

bool TabContextMenuController::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::ContextMenu) {
        if (auto* bar = qobject_cast<QTabBar*>(watched)) {
            auto* menuEvent = static_cast<QContextMenuEvent*>(event);
            // Returning true consumes the event, so the tab bar's own handling does not also run;
            // a false from handle lets it go on to the default filter.
            if (handle(bar, menuEvent->pos(), menuEvent->globalPos()))
                return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

bool TabContextMenuController::handle(QTabBar* bar, const QPoint& position, const QPoint& globalPosition)
{
    auto* window = qobject_cast<DrawingWindow*>(bar->window());
    // Only the bar of the window's own tab widget counts; any other tab bar, even in the same
    // window, gets false so its event passes on.
    if (!window || window->tabs()->tabBar() != bar)
        return false;
    const int index = bar->tabAt(position);
    // tabAt gives -1 where no tab lies, such as the empty stretch after the last tab.
    if (index < 0 || index >= window->tabs()->count())
        return false;
    QMenu* menu = menuFor(window, index);
    // popup does not block; deleting the menu when it closes removes it and the lambdas connected
    // to it, so menus do not pile up under the window with each right click.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(globalPosition);
    return true;
}

namespace {

// Closes the drawings one after the other, each through its own close path.
void closeInTurn(QList<QPointer<AmbrelithDocument>> documents)
{
    // Drawings already gone, closed by an earlier step or elsewhere, are skipped.
    while (!documents.isEmpty() && !documents.first())
        documents.removeFirst();
    if (documents.isEmpty())
        return;
    QPointer<AmbrelithDocument> document = documents.takeFirst();
    // canClose answers through a callback, so the next drawing is started only from inside it,
    // with the rest of the list carried in the capture; the next step runs whether or not this one
    // closed, so declining one drawing does not stop the others.
    document->canClose([document, documents](bool shouldClose) {
        if (shouldClose && document)
            document->close();
        closeInTurn(documents);
    });
}

} // namespace

QMenu* TabContextMenuController::menuFor(DrawingWindow* window, int tabIndex)
{
    // Held weakly because the drawings may close before any action is chosen.
    QPointer<AmbrelithDocument> target = window->documentAt(tabIndex);
    QPointer<AmbrelithDocument> current = window->currentDocument();
    QPointer<DrawingWindow> weakWindow(window);
    // With a single tab, Close Other Tabs and Move Tab to New Window are shown but disabled.
    const bool several = window->tabs()->count() >= 2;

    auto* menu = new QMenu(window);
    menu->setObjectName(QStringLiteral("tabContextMenu"));

    QAction* reveal = menu->addAction(tr("Show in File Manager"));
    reveal->setEnabled(target && !target->filePath().isEmpty());
    connect(reveal, &QAction::triggered, menu, [target] {
        if (target && !target->filePath().isEmpty())
            FileManager::reveal(target->filePath());
    });

    QAction* split = menu->addAction(tr("Open in split"));
    split->setEnabled(target && current);
    connect(split, &QAction::triggered, menu, [target, current] {
        if (target && current)
            current->showInSplit(target);
    });

    menu->addSeparator();

    QAction* close = menu->addAction(tr("Close Tab"));
    connect(close, &QAction::triggered, menu, [target] {
        if (!target)
            return;
        // The owning window and index are looked up again when the action fires, since the tab may
        // have moved since the menu was built.
        if (DrawingWindow* owner = DrawingWindow::windowOf(target))
            owner->closeTab(owner->indexOf(target));
    });

    QAction* closeOthers = menu->addAction(tr("Close Other Tabs"));
    closeOthers->setEnabled(several);
    connect(closeOthers, &QAction::triggered, menu, [target] {
        DrawingWindow* owner = target ? DrawingWindow::windowOf(target) : nullptr;
        if (!owner)
            return;
        QList<QPointer<AmbrelithDocument>> others;
        for (AmbrelithDocument* document : owner->documents()) {
            if (document != target)
                others.append(document);
        }
        closeInTurn(others);
    });

    QAction* move = menu->addAction(tr("Move Tab to New Window"));
    move->setEnabled(several);
    connect(move, &QAction::triggered, menu, [target] {
        if (!target)
            return;
        if (DrawingWindow* owner = DrawingWindow::windowOf(target))
            owner->moveTabToNewWindow(owner->indexOf(target));
    });
    return menu;
}
