#pragma once

#include <QKeySequence>
#include <QList>
#include <QString>
#include <QStringList>

// One main-menu command that has a keyboard shortcut.
struct MenuShortcut
{
    QString menu;    // title of the top-level menu: "File", "Edit", "View", "Window", "Help"
    QString submenu; // title of the submenu holding the item, empty for an item of the menu itself
    QString item;    // the item's title
    // The first sequence is the one the menu shows; any further ones work as well but are
    // not shown (Ctrl+= zooms in like Ctrl++).
    QList<QKeySequence> keys;

    bool operator==(const MenuShortcut&) const = default;
};

// The keyboard shortcuts of the main-menu commands, in menu order: the one list that the
// main menu takes its shortcuts from and the keyboard shortcuts window lists, so the two
// cannot disagree. Linux names: Ctrl where other desktops use Command, Alt for Option.
class ShortcutCatalog
{
public:
    // The top-level menus in menu-bar order.
    static QStringList menuTitles();

    static const QList<MenuShortcut>& menuShortcuts();

    // The shortcuts of the item with this title in this menu or one of its submenus; empty
    // when it has none.
    static QList<QKeySequence> shortcuts(const QString& menu, const QString& item);
};
