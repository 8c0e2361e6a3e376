#pragma once

#include "PullDownMenu.h"

#include <QModelIndex>
#include <QObject>
#include <QPointer>

#include <functional>

class QAbstractItemView;
class QMenu;

// Gives the cells of an item view a context menu and modifier clicks, and leaves every
// other click to the view. A right click or the Menu key (on the current cell) opens a
// menu whose items are asked for at that moment; a left press with Shift or Ctrl is handed
// over with its modifiers (the owner extends or toggles its selection) and goes no further,
// so the view neither selects nor reports a click for it; nor does a right click. Plain
// clicks, double clicks and drags reach the view as if the layer were not there.
class CellContextMenu : public QObject
{
    Q_OBJECT

public:
    using ItemsProvider = std::function<QList<PullDownMenu::Item>(const QModelIndex& cell)>;
    using ModifiedClick = std::function<void(const QModelIndex& cell, Qt::KeyboardModifiers modifiers)>;

    explicit CellContextMenu(QAbstractItemView* view);

    void setItemsProvider(ItemsProvider provider) { m_itemsProvider = std::move(provider); }
    void setOnModifiedClick(ModifiedClick handler) { m_onModifiedClick = std::move(handler); }

    // The menu shown last while it is open; null otherwise.
    QMenu* openMenu() const;

signals:
    void menuShown(QMenu* menu);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void popUp(const QModelIndex& cell, const QPoint& globalPosition);

    QAbstractItemView* m_view;
    ItemsProvider m_itemsProvider;
    ModifiedClick m_onModifiedClick;
    QPointer<QMenu> m_menu;
    // A press handed over: its release (and the double click it may start) stay here too.
    bool m_swallowing = false;
};
