/*
 * Hosts drawings as tabs in top-level windows. Two process-wide tables hold the state: the windows
 * in order of last activation, and a map from each tab page to its drawing. A drawing's tab page
 * is its DocumentWindowView. present finds the window that holds it, or adds it to the frontmost
 * window or a new one. remove takes the page out, unparents it and schedules the window's deletion
 * once no tabs are left. Closing a tab or a window goes through the drawing's canClose answer, and
 * a window closes its tabs one at a time. The window also answers the window and tab menu commands
 * and fits itself to the screen's available area.
 */
#include "DrawingWindow.h"

#include "AmbrelithDocument.h"
#include "AppDelegate.h"
#include "Canvas/CanvasController.h"
#include "DocumentController.h"
#include "DocumentWindowView.h"
#include "MainMenu.h"
#include "ResponderChain.h"
#include "SheetView/DrawingView.h"
#include "SplitController.h"
#include "Widgets/AccessibleName.h"
#include "Widgets/UtilityWindowStyle.h"

#include <QAction>
#include <QCloseEvent>
#include <QHash>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>

namespace {

// Most recently active first.
QList<QPointer<DrawingWindow>>& windows()
{
    // QPointers read as null once a window is deleted; all() filters these out, and the destructor
    // prunes them.
    static QList<QPointer<DrawingWindow>> list;
    return list;
}

// The drawing each tab page shows.
QHash<const QWidget*, QPointer<AmbrelithDocument>>& tabDocuments()
{
    // Keyed by tab page. The value reads as null once its drawing is deleted, and documentAt then
    // returns null.
    static QHash<const QWidget*, QPointer<AmbrelithDocument>> map;
    return map;
}

} // namespace

DrawingWindow::DrawingWindow() : QMainWindow(nullptr)
{
    // A new window counts as the most recently active until another window is activated.
    windows().prepend(this);
    setObjectName(QStringLiteral("drawingWindow"));

    QPalette palette = UtilityWindowStyle::darkPalette();
    palette.setColor(QPalette::Window, UtilityWindowStyle::grey(0.16));
    setPalette(palette);
    setAutoFillBackground(true);

    m_tabs = new QTabWidget(this);
    m_tabs->setDocumentMode(true);
    // Each tab gets a quiet close button of its own (addDocument): the style's own is a
    // red badge on the selected tab, which reads as a warning on these dark tabs.
    m_tabs->setTabsClosable(false);
    m_tabs->setMovable(true);
    m_tabs->setElideMode(Qt::ElideMiddle);
    m_tabs->tabBar()->setAutoHide(false);
    m_tabs->tabBar()->setExpanding(true);
    m_tabs->tabBar()->setFocusPolicy(Qt::NoFocus);
    m_tabs->tabBar()->setStyleSheet(
        QStringLiteral("QTabBar::tab { background: %1; color: %2; padding: 5px 14px; border: none;"
                       " border-right: 1px solid %3; }"
                       "QTabBar::tab:selected { background: %4; color: white; }")
            .arg(UtilityWindowStyle::grey(0.14).name(), UtilityWindowStyle::grey(0.7).name(),
                 UtilityWindowStyle::grey(0.1).name(), UtilityWindowStyle::grey(0.26).name()));
    auto* newTab = new QToolButton(m_tabs);
    newTab->setObjectName(QStringLiteral("newTabButton"));
    newTab->setText(QStringLiteral("+"));
    newTab->setFocusPolicy(Qt::NoFocus);
    // Filled like the tab row it ends, so that the tab widget's base line drawn under a
    // corner widget stays hidden.
    newTab->setStyleSheet(QStringLiteral("QToolButton { background: %1; color: %2; border: none; padding: 5px 12px; }"
                                         "QToolButton:hover { background: %3; color: white; }")
                              .arg(UtilityWindowStyle::grey(0.14).name(), UtilityWindowStyle::grey(0.7).name(),
                                   UtilityWindowStyle::grey(0.22).name()));
    newTab->setToolTip(tr("Open a drawing in a new tab"));
    // Its face is a sign, not a word.
    AccessibleName::followToolTip(newTab);
    // The + button sends newWindowForTab along the responder chain, starting from this window and
    // with no sender action.
    connect(newTab, &QToolButton::clicked, this, [this] { ResponderChain::send("newWindowForTab", nullptr, this); });
    m_tabs->setCornerWidget(newTab, Qt::TopRightCorner);
    setCentralWidget(m_tabs);

    // On every tab switch the titles are redrawn, and keyboard focus moves to the shown drawing's
    // focused pane when that pane has a view.
    connect(m_tabs, &QTabWidget::currentChanged, this, [this] {
        refreshTitles();
        // Menu commands start at the shown drawing's focused pane.
        if (AmbrelithDocument* document = currentDocument(); document && document->split()) {
            if (DrawingView* view = document->split()->focused()->pdfView())
                view->setFocus(Qt::OtherFocusReason);
        }
    });

    AppDelegate* delegate = AppDelegate::instance();
    // Each window builds its own menu bar. Without a delegate, the menu gets no updater
    // controller.
    setMenuBar(MainMenu::build(delegate ? delegate->updaterController() : nullptr, this));
    // This first fit runs before the window is shown, when the frame is not yet known; showEvent
    // fits again once it is.
    fitToScreen();
}

DrawingWindow::~DrawingWindow()
{
    // Removes this window and any entries already null. The map entries of its tab pages are
    // removed too, so no page key outlives its window.
    windows().removeAll(this);
    windows().removeAll(nullptr);
    for (int i = 0; i < m_tabs->count(); ++i)
        tabDocuments().remove(m_tabs->widget(i));
}

QList<DrawingWindow*> DrawingWindow::all()
{
    QList<DrawingWindow*> list;
    for (const QPointer<DrawingWindow>& window : std::as_const(windows())) {
        if (window)
            list.append(window);
    }
    return list;
}

DrawingWindow* DrawingWindow::frontmost()
{
    // The active window is preferred. Otherwise the most recently active one is returned, or null
    // when no window exists.
    const QList<DrawingWindow*> list = all();
    for (DrawingWindow* window : list) {
        if (window->isActiveWindow())
            return window;
    }
    return list.isEmpty() ? nullptr : list.first();
}

DrawingWindow* DrawingWindow::windowOf(const AmbrelithDocument* document)
{
    if (!document || !document->window())
        return nullptr;
    for (DrawingWindow* window : all()) {
        // The window is found by asking each tab widget whether the drawing's view is one of its
        // pages.
        if (window->m_tabs->indexOf(document->window()) >= 0)
            return window;
    }
    return nullptr;
}

void DrawingWindow::present(AmbrelithDocument* document)
{
    if (!document || !document->window())
        return;
    // A drawing already in a window stays there. Otherwise it joins the frontmost window, and a
    // new window is made only when none exists.
    DrawingWindow* window = windowOf(document);
    if (!window) {
        window = frontmost();
        if (!window)
            window = new DrawingWindow();
        window->addDocument(document);
    }
    window->m_tabs->setCurrentWidget(document->window());
    window->show();
    window->raise();
    window->activateWindow();
}

void DrawingWindow::remove(AmbrelithDocument* document)
{
    DrawingWindow* window = windowOf(document);
    if (!window)
        return;
    DocumentWindowView* view = document->window();
    window->m_tabs->removeTab(window->m_tabs->indexOf(view));
    tabDocuments().remove(view);
    view->hide();
    // Unparenting takes the view out of the window's widget tree, so deleting the window later
    // does not delete the view.
    view->setParent(nullptr);
    window->refreshTitles();
    // The check for an empty window runs later, in closeWhenEmpty.
    window->closeWhenEmpty();
}

void DrawingWindow::discardAll()
{
    // The loop runs over the list returned by all(), not over the table itself, which each
    // destructor edits.
    for (DrawingWindow* window : all())
        delete window;
}

QList<AmbrelithDocument*> DrawingWindow::documents() const
{
    QList<AmbrelithDocument*> list;
    for (int i = 0; i < m_tabs->count(); ++i) {
        if (AmbrelithDocument* document = documentAt(i))
            list.append(document);
    }
    return list;
}

AmbrelithDocument* DrawingWindow::documentAt(int index) const
{
    QWidget* page = m_tabs->widget(index);
    // A page with no entry, or whose drawing has been deleted, gives null; so does an index out of
    // range.
    return page ? tabDocuments().value(page).data() : nullptr;
}

AmbrelithDocument* DrawingWindow::currentDocument() const
{
    return documentAt(m_tabs->currentIndex());
}

int DrawingWindow::indexOf(const AmbrelithDocument* document) const
{
    return document && document->window() ? m_tabs->indexOf(document->window()) : -1;
}

void DrawingWindow::addDocument(AmbrelithDocument* document)
{
    DocumentWindowView* view = document->window();
    if (!view)
        return;
    tabDocuments().insert(view, document);
    const int index = m_tabs->addTab(view, document->displayName());
    // Each tab gets its own close button on the right side of the tab bar.
    auto* close = new QToolButton(m_tabs->tabBar());
    close->setObjectName(QStringLiteral("tabCloseButton"));
    close->setText(QStringLiteral("\u00D7"));
    close->setAccessibleName(tr("Close tab"));
    close->setFocusPolicy(Qt::NoFocus);
    close->setCursor(Qt::ArrowCursor);
    close->setStyleSheet(QStringLiteral("QToolButton { background: transparent; color: %1; border: none;"
                                        " border-radius: 3px; padding: 0px 4px; font-size: 15px; }"
                                        "QToolButton:hover { background: %2; color: white; }")
                             .arg(UtilityWindowStyle::grey(0.6).name(), UtilityWindowStyle::grey(0.36).name()));
    QTabBar* bar = m_tabs->tabBar();
    // Tabs move: the button finds its tab when clicked.
    connect(close, &QToolButton::clicked, this, [this, bar, close] {
        for (int i = 0; i < bar->count(); ++i) {
            if (bar->tabButton(i, QTabBar::RightSide) == close) {
                closeTab(i);
                return;
            }
        }
    });
    bar->setTabButton(index, QTabBar::RightSide, close);
    // UniqueConnection keeps a drawing that is added to this window more than once from being
    // connected twice.
    connect(document, &AmbrelithDocument::displayNameChanged, this, &DrawingWindow::refreshTitles,
            Qt::UniqueConnection);
    connect(document, &AmbrelithDocument::editedChanged, this, &DrawingWindow::refreshTitles, Qt::UniqueConnection);
    refreshTitles();
}

void DrawingWindow::refreshTitles()
{
    for (int i = 0; i < m_tabs->count(); ++i) {
        AmbrelithDocument* document = documentAt(i);
        if (!document)
            continue;
        m_tabs->setTabText(i, document->displayName());
        m_tabs->setTabToolTip(i, document->filePath().isEmpty() ? document->displayName() : document->filePath());
    }
    AmbrelithDocument* current = currentDocument();
    // The "[*]" placeholder shows the modified mark set by setWindowModified on the next line;
    // with no drawing, the title is the program's name.
    setWindowTitle(current ? current->displayName() + QStringLiteral("[*]") : QStringLiteral("Ambrelith"));
    setWindowModified(current && current->isDocumentEdited());
}

void DrawingWindow::closeWhenEmpty()
{
    QPointer<DrawingWindow> self(this);
    // The check runs on a later turn of the event loop and reads the tab count only then, so a
    // window that gains a tab in the meantime stays. The QPointer covers a window deleted before
    // the check runs.
    QTimer::singleShot(0, this, [self] {
        if (self && self->m_tabs->count() == 0) {
            self->hide();
            self->deleteLater();
        }
    });
}

void DrawingWindow::closeTab(int index)
{
    QPointer<AmbrelithDocument> document = documentAt(index);
    if (!document)
        return;
    // The drawing is closed only when canClose answers yes and the drawing still exists at that
    // point.
    document->canClose([document](bool shouldClose) {
        if (shouldClose && document)
            document->close();
    });
}

void DrawingWindow::closeEvent(QCloseEvent* event)
{
    // A window with no tabs, or one closing while the program exits, closes at once. Otherwise the
    // close is refused, and the drawings are asked about one by one. The window then goes only
    // after its last tab is removed.
    if (m_tabs->count() == 0 || AppDelegate::isExiting()) {
        event->accept();
        return;
    }
    event->ignore();
    closeDocumentsInTurn();
}

void DrawingWindow::closeDocumentsInTurn()
{
    // While a question is open, a second close request does nothing, so a drawing is not asked
    // about twice.
    if (m_closingDocuments)
        return;
    m_closingDocuments = true;
    QPointer<DrawingWindow> self(this);
    // The selected tab is asked about first; without one, the first tab is.
    QPointer<AmbrelithDocument> document = currentDocument() ? currentDocument() : documentAt(0);
    if (!document) {
        m_closingDocuments = false;
        return;
    }
    document->canClose([self, document](bool shouldClose) {
        if (!self)
            return;
        self->m_closingDocuments = false;
        if (!shouldClose)
            return;
        if (document)
            document->close();
        // After each close, the next selected tab is asked about. A cancel ends the chain and
        // leaves the window open with its remaining tabs.
        if (self->m_tabs->count() > 0)
            self->closeDocumentsInTurn();
    });
}

void DrawingWindow::changeEvent(QEvent* event)
{
    // Activation moves this window to the front of the list that frontmost falls back on.
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
        windows().removeAll(this);
        windows().prepend(this);
    }
    QMainWindow::changeEvent(event);
}

void DrawingWindow::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // Only the first show refits the window; later shows keep any size the user has set.
    if (m_shownOnce)
        return;
    m_shownOnce = true;
    // The window manager's frame is known once the window is up: fit again around it.
    QPointer<DrawingWindow> self(this);
    // The refit is deferred so that the frame geometry exists. A window that has since been
    // maximized or made full screen is left as it is.
    QTimer::singleShot(0, this, [self] {
        if (self && !self->isMaximized() && !self->isFullScreen())
            self->fitToScreen();
    });
}

void DrawingWindow::fitToScreen()
{
    QScreen* screen = this->screen();
    if (!screen) {
        // Without a screen, the window falls back to a fixed 1280 × 900.
        resize(1280, 900);
        return;
    }
    const QRect available = screen->availableGeometry();
    const QRect frame = frameGeometry();
    const QRect inner = geometry();
    // The decorations are the gaps between the frame and the client area. Example: a 30-pixel
    // title bar and no side borders on a 1920 × 1040 available area give a top margin of 30, so
    // the client area is set to y 30 and height 1010, and the frame fills the available area.
    const QMargins decorations(inner.left() - frame.left(), inner.top() - frame.top(), frame.right() - inner.right(),
                               frame.bottom() - inner.bottom());
    setGeometry(available.marginsRemoved(decorations));
}

// --- Menu commands ---------------------------------------------------------------------

void DrawingWindow::performClose()
{
    closeTab(m_tabs->currentIndex());
}

void DrawingWindow::performMiniaturize()
{
    showMinimized();
}

void DrawingWindow::toggleMaximized()
{
    if (isMaximized())
        showNormal();
    else
        showMaximized();
}

void DrawingWindow::toggleFullScreen()
{
    if (isFullScreen())
        showNormal();
    else
        showFullScreen();
}

void DrawingWindow::toggleTabBar()
{
    m_tabs->tabBar()->setVisible(!m_tabs->tabBar()->isVisible());
}

void DrawingWindow::selectNextTab()
{
    // Wraps around: with three tabs, index 2 goes to 0. A single tab does nothing.
    if (m_tabs->count() > 1)
        m_tabs->setCurrentIndex((m_tabs->currentIndex() + 1) % m_tabs->count());
}

void DrawingWindow::selectPreviousTab()
{
    // Adding count − 1 keeps the value from going negative: with three tabs, index 0 goes to (0 +
    // 2) % 3 = 2.
    if (m_tabs->count() > 1)
        m_tabs->setCurrentIndex((m_tabs->currentIndex() + m_tabs->count() - 1) % m_tabs->count());
}

void DrawingWindow::moveTabToNewWindow()
{
    moveTabToNewWindow(m_tabs->currentIndex());
}

DrawingWindow* DrawingWindow::moveTabToNewWindow(int index)
{
    AmbrelithDocument* document = documentAt(index);
    // A window's only tab is never moved out; the call needs at least two tabs and otherwise
    // returns null.
    if (!document || m_tabs->count() < 2)
        return nullptr;
    QWidget* view = m_tabs->widget(index);
    // The page is only removed from the tab widget here; addTab in the new window's addDocument
    // gives it its new parent.
    m_tabs->removeTab(index);
    tabDocuments().remove(view);
    auto* window = new DrawingWindow();
    window->addDocument(document);
    window->show();
    window->raise();
    window->activateWindow();
    refreshTitles();
    return window;
}

void DrawingWindow::mergeAllWindows()
{
    for (DrawingWindow* other : all()) {
        if (other == this)
            continue;
        // Every tab of each other window is moved into this window, front to back, so their order
        // is kept.
        while (other->m_tabs->count() > 0) {
            AmbrelithDocument* document = other->documentAt(0);
            QWidget* view = other->m_tabs->widget(0);
            other->m_tabs->removeTab(0);
            tabDocuments().remove(view);
            if (document)
                addDocument(document);
        }
        // Each emptied window is deleted later by closeWhenEmpty rather than here.
        other->closeWhenEmpty();
    }
    raise();
    activateWindow();
}

bool DrawingWindow::validateUserInterfaceItem(QAction* item)
{
    const QByteArray command = MainMenu::commandOf(item);
    // The tab commands need at least two tabs, and merging needs at least two windows.
    if (command == "selectNextTab" || command == "selectPreviousTab" || command == "moveTabToNewWindow")
        return m_tabs->count() >= 2;
    if (command == "mergeAllWindows")
        return all().size() >= 2;
    if (command == "toggleTabBar" && item)
        item->setChecked(m_tabs->tabBar()->isVisible());
    if (command == "toggleMaximized") {
        // Offered where the window manager offers it.
        if (item)
            item->setChecked(isMaximized());
        // Maximize is offered only when the window's flags include the maximize button hint.
        return windowFlags().testFlag(Qt::WindowMaximizeButtonHint);
    }
    if (command == "toggleFullScreen" && item)
        item->setText(isFullScreen() ? tr("Exit full screen") : tr("Enter full screen"));
    // Any other command is enabled.
    return true;
}
