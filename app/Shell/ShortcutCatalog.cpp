/*
 * Holds the fixed table of main-menu keyboard shortcuts and a lookup into it. The table is built
 * once, on the first call to menuShortcuts, and returned by reference, so every caller sees the
 * same list in menu order. The shortcuts lookup walks that list and matches on menu and item title
 * only, so an item in a submenu is found under its top-level menu. The Help menu has a title but
 * no entries in the table.
 */
#include "ShortcutCatalog.h"

namespace {

// Wraps one key combination as a single-chord sequence so the table's entries all read the same
// way.
QKeySequence keys(QKeyCombination combination)
{
    return QKeySequence(combination);
}

} // namespace

QStringList ShortcutCatalog::menuTitles()
{
    // These titles are listed separately rather than taken from the table, because Help has no
    // shortcut entries and would otherwise be missing.
    return {QStringLiteral("File"), QStringLiteral("Edit"), QStringLiteral("View"), QStringLiteral("Window"),
            QStringLiteral("Help")};
}

const QList<MenuShortcut>& ShortcutCatalog::menuShortcuts()
{
    // Short local names for the modifiers; they are only read while the static list below is first
    // initialised.
    const auto ctrl = Qt::ControlModifier;
    const auto shift = Qt::ShiftModifier;
    const auto alt = Qt::AltModifier;
    // A function-local static, so it is built on the first call and later calls return the same
    // object; returned references stay valid for the rest of the program.
    static const QList<MenuShortcut> list = {
        {"File", "", "Open…", {keys(ctrl | Qt::Key_O)}},
        {"File", "", "Recent drawings…", {keys(ctrl | shift | Qt::Key_R)}},
        {"File", "", "Close", {keys(ctrl | Qt::Key_W)}},
        {"File", "", "Save", {keys(ctrl | Qt::Key_S)}},
        {"File", "", "Save as…", {keys(ctrl | shift | Qt::Key_S)}},
        {"File", "", "Page setup…", {keys(ctrl | shift | Qt::Key_P)}},
        {"File", "", "Print…", {keys(ctrl | Qt::Key_P)}},
        {"File", "", "Export PDF…", {keys(ctrl | shift | Qt::Key_E)}},
        {"File", "", "Quit", {keys(ctrl | Qt::Key_Q)}},

        {"Edit", "", "Undo", {keys(ctrl | Qt::Key_Z)}},
        {"Edit", "", "Redo", {keys(ctrl | shift | Qt::Key_Z)}},
        {"Edit", "", "Cut", {keys(ctrl | Qt::Key_X)}},
        {"Edit", "", "Copy", {keys(ctrl | Qt::Key_C)}},
        {"Edit", "", "Paste", {keys(ctrl | Qt::Key_V)}},
        {"Edit", "", "Duplicate", {keys(ctrl | Qt::Key_D)}},
        {"Edit", "", "Create similar", {keys(ctrl | alt | Qt::Key_D)}},
        {"Edit", "", "Select all", {keys(ctrl | Qt::Key_A)}},
        {"Edit", "", "Group", {keys(ctrl | Qt::Key_G)}},
        {"Edit", "", "Ungroup", {keys(ctrl | shift | Qt::Key_G)}},
        {"Edit", "", "Find…", {keys(ctrl | Qt::Key_F)}},
        // Shift with the bracket keys gives the braces of the restacking commands.
        {"Edit", "Arrange", "Bring to front", {keys(ctrl | alt | shift | Qt::Key_BracketRight)}},
        {"Edit", "Arrange", "Bring forward", {keys(ctrl | alt | Qt::Key_BracketRight)}},
        {"Edit", "Arrange", "Send backward", {keys(ctrl | alt | Qt::Key_BracketLeft)}},
        {"Edit", "Arrange", "Send to back", {keys(ctrl | alt | shift | Qt::Key_BracketLeft)}},
        {"Edit", "", "Preferences…", {keys(ctrl | Qt::Key_Comma)}},

        {"View", "", "Zoom in", {keys(ctrl | Qt::Key_Plus), keys(ctrl | Qt::Key_Equal)}},
        {"View", "", "Zoom out", {keys(ctrl | Qt::Key_Minus)}},
        {"View", "", "Fit page", {keys(ctrl | Qt::Key_0)}},
        {"View", "", "Fit width", {keys(ctrl | Qt::Key_1)}},
        {"View", "", "Previous view", {keys(ctrl | Qt::Key_BracketLeft)}},
        {"View", "", "Next view", {keys(ctrl | Qt::Key_BracketRight)}},
        {"View", "", "Split view", {keys(ctrl | Qt::Key_Backslash)}},
        {"View", "", "Overlay sheets", {keys(ctrl | shift | Qt::Key_O)}},
        // Linux desktops keep the Super key for the window manager; F11 is their full-screen key.
        {"View", "", "Enter full screen", {QKeySequence(Qt::Key_F11)}},

        {"Window", "", "Minimize", {keys(ctrl | Qt::Key_M)}},
        {"Window", "", "Show next tab", {keys(ctrl | shift | Qt::Key_BracketRight)}},
        {"Window", "", "Show previous tab", {keys(ctrl | shift | Qt::Key_BracketLeft)}},
    };
    return list;
}

QList<QKeySequence> ShortcutCatalog::shortcuts(const QString& menu, const QString& item)
{
    // A linear scan in which the first entry whose menu and item both match wins. The submenu is
    // not compared, so ("Edit", "Bring to front") matches the Arrange entry.
    for (const MenuShortcut& shortcut : menuShortcuts()) {
        if (shortcut.menu == menu && shortcut.item == item)
            return shortcut.keys;
    }
    // Unknown or misspelt titles, and any Help item, give an empty list. For example, ("View",
    // "Zoom in") instead returns two sequences, with Ctrl++ first, as the menu shows.
    return {};
}
