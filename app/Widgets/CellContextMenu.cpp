/*
 * Turns mouse and context-menu events on an item view into cell menus and modifier clicks, without
 * subclassing the view. The constructor filters both the view and its viewport, and eventFilter
 * decides event by event. Right presses and Shift or Ctrl left presses are eaten, and m_swallowing
 * ties such a press to the moves and release that follow it. A context-menu event goes to popUp,
 * which asks the provider for items at that moment, builds a fresh menu and announces it through
 * menuShown. With no provider set, no menu opens; with no click handler, modifier presses are
 * still eaten.
 */
#include "CellContextMenu.h"

#include <QAbstractItemView>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>

CellContextMenu::CellContextMenu(QAbstractItemView* view) : QObject(view), m_view(view)
{
    // The view must raise QContextMenuEvent for the filter to catch; a custom or no-menu policy
    // would stop it.
    view->setContextMenuPolicy(Qt::DefaultContextMenu);
    // Mouse presses reach the viewport, while a Menu-key event reaches the view itself, so both
    // are watched.
    view->viewport()->installEventFilter(this);
    view->installEventFilter(this);
}

QMenu* CellContextMenu::openMenu() const
{
    // The QPointer is cleared once the menu deletes itself on close, and a hidden menu is not
    // reported.
    return m_menu && m_menu->isVisible() ? m_menu.data() : nullptr;
}

bool CellContextMenu::eventFilter(QObject* watched, QEvent* event)
{
    // Only pointer and menu events are looked at: the view is asked for its viewport only
    // then, never while the view is being taken apart.
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::MouseButtonRelease:
    case QEvent::ContextMenu:
        break;
    default:
        return QObject::eventFilter(watched, event);
    }
    // Event positions are relative to the watched widget, so the ContextMenu branch below needs to
    // know which one it is.
    const bool onViewport = watched == m_view->viewport();
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        if (!onViewport)
            break;
        auto* mouse = static_cast<QMouseEvent*>(event);
        // Only Shift and Ctrl count: a left press with Alt alone still reaches the view as a plain
        // click.
        const Qt::KeyboardModifiers modifiers = mouse->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier);
        // The right button belongs to the menu: the cell neither selects nor reports it.
        if (mouse->button() == Qt::RightButton) {
            m_swallowing = true;
            return true;
        }
        if (mouse->button() == Qt::LeftButton && modifiers) {
            m_swallowing = true;
            const QModelIndex cell = m_view->indexAt(mouse->position().toPoint());
            // A modified double click is eaten but not reported again, so Ctrl double-clicking
            // toggles a cell once, not twice.
            if (event->type() == QEvent::MouseButtonPress && cell.isValid() && m_onModifiedClick)
                m_onModifiedClick(cell, modifiers);
            return true;
        }
        // A plain press ends any earlier swallowing, so its moves and release reach the view.
        m_swallowing = false;
        break;
    }
    case QEvent::MouseMove:
    case QEvent::MouseButtonRelease:
        if (onViewport && m_swallowing) {
            if (event->type() == QEvent::MouseButtonRelease)
                m_swallowing = false;
            return true;
        }
        break;
    case QEvent::ContextMenu: {
        auto* menuEvent = static_cast<QContextMenuEvent*>(event);
        QModelIndex cell;
        QPoint at;
        if (menuEvent->reason() == QContextMenuEvent::Keyboard) {
            cell = m_view->currentIndex();
            const QRect rect = m_view->visualRect(cell);
            // A current cell scrolled out of sight, or no current cell, gives an invalid rect, and
            // the menu point falls back to the viewport's top-left corner.
            at = m_view->viewport()->mapToGlobal(rect.isValid() ? rect.center() : QPoint());
        } else {
            // indexAt takes viewport coordinates, so a position given on the view is mapped first.
            const QPoint local = onViewport ? menuEvent->pos() : m_view->viewport()->mapFrom(m_view, menuEvent->pos());
            cell = m_view->indexAt(local);
            at = menuEvent->globalPos();
        }
        if (cell.isValid())
            popUp(cell, at);
        // Eaten even over empty space, so the view's own context-menu handling never runs.
        return true;
    }
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

void CellContextMenu::popUp(const QModelIndex& cell, const QPoint& globalPosition)
{
    if (!m_itemsProvider)
        return;
    const QList<PullDownMenu::Item> items = m_itemsProvider(cell);
    if (items.isEmpty())
        return;
    // An earlier menu still alive is released once control returns to the event loop.
    if (m_menu)
        m_menu->deleteLater();
    m_menu = new QMenu(m_view);
    m_menu->setAttribute(Qt::WA_DeleteOnClose);
    PullDownMenu::fill(m_menu, items);
    m_menu->popup(globalPosition);
    emit menuShown(m_menu);
}
