#pragma once

#include <QByteArray>
#include <QString>

class QAction;
class QMenu;
class QMenuBar;
class QWidget;
class UpdaterController;

// The main menu of a drawing window, laid out as Linux desktops lay theirs out: "File"
// (ending in Quit), "Edit" (ending in Preferences), "View", "Window" and "Help" (About).
// Every item but "Check for updates…" carries a command that goes along the responder
// chain (ResponderChain) from the window; it is enabled while someone in the chain can
// carry it out now. The shortcuts come from ShortcutCatalog. From the keyboard, Alt and a
// menu's underlined letter open it, F10 opens the first, and an item's underlined letter
// chooses it while its menu is open; the letters of one menu differ.
class MainMenu
{
public:
    MainMenu() = delete;

    // A new menu bar for a drawing window. The updater is the target of "Check for
    // updates…" (no item when null).
    static QMenuBar* build(UpdaterController* updater, QWidget* window);

    // The program's own commands (preferences, quitting, opening drawings) with their
    // shortcuts, for a window of the program that has no main menu (the Drawings, Settings
    // and Shortcuts windows): they work there as they do in a drawing window.
    static void installProgramShortcuts(QWidget* window);

    // A title without its mnemonic marks ("Save &as…" is "Save as…").
    static QString plainTitle(const QString& title);

    // The command an item sends; empty for submenus, separators and direct items.
    static QByteArray commandOf(const QAction* item);
    static void setCommand(QAction* item, const QByteArray& command);

    // The item of the New submenu for a blank template: tag i is landscape template i,
    // tag 100 + i the same template in portrait.
    static constexpr int kPortraitTagOffset = 100;

private:
    static QMenu* fileMenu(QWidget* window);
    static QMenu* newSheetMenu(QWidget* window);
    static QMenu* editMenu(QWidget* window);
    static QMenu* viewMenu(QWidget* window);
    static QMenu* windowMenu(QWidget* window);
    static QMenu* helpMenu(UpdaterController* updater, QWidget* window);
};
