/*
 * Builds a drawing window's menu bar from items that each store a command name in a dynamic
 * property and, when triggered, validate and send it along the responder chain with the window as
 * target. Shortcuts come from ShortcutCatalog, looked up by the top-level menu's name and the
 * item's title with its mnemonic marks stripped. Every menu made through newMenu enables its items
 * by validation as it opens, re-enables them as it closes, and restores mnemonic letters that
 * validation removed from rewritten titles. The snip and window submenus rebuild their generated
 * items each time they open. Windows without a menu bar get a few program shortcuts through
 * installProgramShortcuts.
 */
#include "MainMenu.h"

#include "DrawingWindow.h"
#include "ResponderChain.h"
#include "ShortcutCatalog.h"
#include "Editing/SnipClipboard.h"
#include "UpdaterController.h"

#include "Measurement/SheetSize.h"

#include <QAction>
#include <QIcon>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <QPointer>
#include <QShortcut>

namespace {

// Property holding an item's command; an empty value marks submenus, separators, placeholders and
// items with a direct target.
const char* const kCommand = "ambrelithCommand";
// Marks the separator and per-window items that the Window menu removes and rebuilds on each
// opening.
const char* const kWindowItem = "ambrelithWindowItem";
// The item's mnemonic letter as first titled, so that keepMnemonic can put it back later.
const char* const kMnemonic = "ambrelithMnemonic";

// The letter after the single ampersand of a title; none when it has none.
QChar mnemonicOf(const QString& title)
{
    // Stops one short of the end because a trailing ampersand has no letter after it; "&&" is
    // skipped as a literal ampersand. Example: "Save &as…" gives 'a', while "R&&D" gives none.
    for (qsizetype i = 0; i + 1 < title.size(); ++i) {
        if (title[i] != u'&')
            continue;
        if (title[i + 1] != u'&')
            return title[i + 1];
        ++i;
    }
    return {};
}

// A command's title may be rewritten while its menu opens ("Undo Move", "Exit full screen"):
// the new title gets the item's letter back, at its first place in the title, so the key
// that chose the item stays the same.
void keepMnemonic(QAction* action)
{
    const QString letter = action->property(kMnemonic).toString();
    const QString text = action->text();
    // Nothing to do when no letter was recorded or when the current title still carries a
    // mnemonic.
    if (letter.isEmpty() || !mnemonicOf(text).isNull())
        return;
    // Case is ignored: the letter 'U' from "&Undo" is found in "Undo Move", giving "&Undo Move".
    // When the letter occurs nowhere in the new title, the title is left as it is.
    const qsizetype at = text.indexOf(letter, 0, Qt::CaseInsensitive);
    if (at >= 0)
        action->setText(QString(text).insert(at, u'&'));
}

// An item that sends a command along the responder chain.
QAction* addChainItem(QMenu* menu, const QString& title, const QByteArray& command, QWidget* window,
                      bool checkable = false)
{
    auto* action = menu->addAction(title);
    MainMenu::setCommand(action, command);
    // Recorded only when the title has a letter; snip labels with doubled ampersands record none.
    if (const QChar letter = mnemonicOf(title); !letter.isNull())
        action->setProperty(kMnemonic, QString(letter));
    action->setCheckable(checkable);
    // Guarded pointer: it turns null once the window is destroyed, instead of dangling inside the
    // lambda.
    QPointer<QWidget> target(window);
    QObject::connect(action, &QAction::triggered, action, [action, target, checkable] {
        // Read at trigger time rather than captured, so a later setCommand on the item takes
        // effect.
        const QByteArray name = MainMenu::commandOf(action);
        // A checkable item's state is the command's to set.
        if (checkable)
            action->setChecked(!action->isChecked());
        // Validated again on each trigger, because a shortcut can fire while the menu is closed
        // and every command item is enabled.
        if (ResponderChain::validate(name, action, target))
            ResponderChain::send(name, action, target);
    });
    return action;
}

// An item that sends a command along the responder chain, with the catalog's shortcut of
// its title in the top-level menu. The title carries its mnemonic (an ampersand before the
// letter that chooses it while the menu is open); the catalog knows it without.
QAction* addCommand(QMenu* menu, const QString& topMenu, const QString& title, const char* command, QWidget* window,
                    bool checkable = false)
{
    QAction* action = addChainItem(menu, title, command, window, checkable);
    action->setShortcuts(ShortcutCatalog::shortcuts(topMenu, MainMenu::plainTitle(title)));
    // Window scope: the shortcut answers only while this item's window is active, so each drawing
    // window's menu serves its own window.
    action->setShortcutContext(Qt::WindowShortcut);
    return action;
}

// The remembered snips, newest first, each pasting its own capture again; the items are
// made anew each time the menu opens, before they are validated.
void fillSnipMenu(QMenu* menu, QWidget* window)
{
    // Deleted later rather than at once, because this runs from the menu's own aboutToShow signal.
    for (QAction* action : menu->actions()) {
        menu->removeAction(action);
        action->deleteLater();
    }
    const QList<SnipEntry>& entries = SnipClipboard::shared().entries();
    if (entries.isEmpty()) {
        // The placeholder has no command, so validation never enables it and aboutToHide leaves it
        // disabled.
        menu->addAction(QObject::tr("No snips captured yet"))->setEnabled(false);
        return;
    }
    // An ampersand in a label is text, not a mnemonic.
    for (const SnipEntry& entry : entries) {
        QAction* item =
            addChainItem(menu, QString(entry.label).replace(u'&', QStringLiteral("&&")), "pasteSnipEntry", window);
        // All snip items share one command and differ only in this id.
        item->setData(entry.id);
        // The entry's thumbnail beside its label.
        if (!entry.preview.isNull())
            item->setIcon(QIcon(QPixmap::fromImage(entry.preview)));
    }
}

// Automatic enabling: while the menu is open its items show what can be done now; while it
// is closed every item stays enabled, so that its shortcut reaches the chain, which checks
// again before it acts.
void validateWhenShown(QMenu* menu, QWidget* window)
{
    QPointer<QWidget> target(window);
    QObject::connect(menu, &QMenu::aboutToShow, menu, [menu, target] {
        for (QAction* action : menu->actions()) {
            const QByteArray command = MainMenu::commandOf(action);
            // Items without a command, such as the updates item, keep whatever enabled state they
            // already have.
            if (!command.isEmpty())
                action->setEnabled(ResponderChain::validate(command, action, target));
            // Runs after validation, which is where a title may have been rewritten.
            keepMnemonic(action);
        }
    });
    QObject::connect(menu, &QMenu::aboutToHide, menu, [menu] {
        for (QAction* action : menu->actions()) {
            if (!MainMenu::commandOf(action).isEmpty())
                action->setEnabled(true);
        }
    });
}

QMenu* newMenu(const QString& title, QWidget* window)
{
    // Parented to the window, so the menu is destroyed together with it.
    auto* menu = new QMenu(title, window);
    validateWhenShown(menu, window);
    return menu;
}

// Formats a sheet edge for the New menu titles; the conversion to qint64 truncates toward zero, so
// 209.9 mm reads "209".
QString edge(double millimetres)
{
    // Whole millimetres, the fraction dropped.
    return QString::number(qint64(millimetres));
}

} // namespace

void MainMenu::installProgramShortcuts(QWidget* window)
{
    // These items have no ampersands, so each title is looked up in the catalog exactly as
    // written.
    const struct
    {
        const char* menu;
        const char* item;
        const char* command;
    } commands[] = {
        {"Edit", "Preferences…", "showSettings"},
        {"File", "Quit", "terminate"},
        {"File", "Open…", "openDocument"},
        {"File", "Recent drawings…", "showRecentDrawings"},
    };
    for (const auto& command : commands) {
        // Owned by and added to the window but never shown in a menu, so only their shortcuts
        // reach them.
        auto* action = new QAction(QObject::tr(command.item), window);
        setCommand(action, command.command);
        action->setShortcuts(
            ShortcutCatalog::shortcuts(QString::fromUtf8(command.menu), QString::fromUtf8(command.item)));
        action->setShortcutContext(Qt::WindowShortcut);
        QObject::connect(action, &QAction::triggered, action, [action] {
            const QByteArray name = commandOf(action);
            // No target window is passed here, unlike the menu items.
            if (ResponderChain::validate(name, action))
                ResponderChain::send(name, action);
        });
        window->addAction(action);
    }
}

QString MainMenu::plainTitle(const QString& title)
{
    QString plain;
    plain.reserve(title.size());
    // Each ampersand followed by a character is dropped and the character kept, so "&&" becomes
    // "&" and "Save &as…" becomes "Save as…"; a trailing ampersand stays.
    for (qsizetype i = 0; i < title.size(); ++i) {
        if (title[i] == u'&' && i + 1 < title.size())
            ++i;
        plain.append(title[i]);
    }
    return plain;
}

QByteArray MainMenu::commandOf(const QAction* item)
{
    // A null item gives an empty command, the same as an item that has none.
    return item ? item->property(kCommand).toByteArray() : QByteArray();
}

void MainMenu::setCommand(QAction* item, const QByteArray& command)
{
    item->setProperty(kCommand, command);
}

QMenuBar* MainMenu::build(UpdaterController* updater, QWidget* window)
{
    // The menus are added in this order, so File is the bar's first action and the one F10
    // activates.
    auto* bar = new QMenuBar(window);
    bar->addMenu(fileMenu(window));
    bar->addMenu(editMenu(window));
    bar->addMenu(viewMenu(window));
    bar->addMenu(windowMenu(window));
    bar->addMenu(helpMenu(updater, window));
    // F10 opens the first menu, as on every Linux desktop; the arrows and the letters go on
    // from there.
    new QShortcut(QKeySequence(Qt::Key_F10), bar, [bar] {
        if (!bar->actions().isEmpty())
            bar->setActiveAction(bar->actions().first());
    });
    return bar;
}

QMenu* MainMenu::helpMenu(UpdaterController* updater, QWidget* window)
{
    const QString top = QStringLiteral("Help");
    QMenu* menu = newMenu(QObject::tr("&Help"), window);
    // The one item with a target of its own.
    QAction* updates = menu->addAction(QObject::tr("&Check for updates…"));
    // When there is no updater the item is still added but disabled; since it has no command,
    // validation and aboutToHide never change its state.
    if (updater)
        QObject::connect(updates, &QAction::triggered, updater, &UpdaterController::checkForUpdates);
    else
        updates->setEnabled(false);
    menu->addSeparator();
    addCommand(menu, top, QObject::tr("&About Ambrelith"), "orderFrontStandardAboutPanel", window);
    return menu;
}

QMenu* MainMenu::fileMenu(QWidget* window)
{
    const QString top = QStringLiteral("File");
    QMenu* menu = newMenu(QObject::tr("&File"), window);
    menu->addMenu(newSheetMenu(window));
    addCommand(menu, top, QObject::tr("&Open…"), "openDocument", window);
    addCommand(menu, top, QObject::tr("&Recent drawings…"), "showRecentDrawings", window);
    menu->addSeparator();
    addCommand(menu, top, QObject::tr("&Close"), "performClose", window);
    addCommand(menu, top, QObject::tr("&Save"), "saveDocument", window);
    addCommand(menu, top, QObject::tr("Save &as…"), "saveDocumentAs", window);
    addCommand(menu, top, QObject::tr("&Duplicate"), "duplicateDocument", window);
    menu->addSeparator();
    addCommand(menu, top, QObject::tr("Page set&up…"), "runPageLayout", window);
    addCommand(menu, top, QObject::tr("&Print…"), "printDocument", window);
    menu->addSeparator();
    addCommand(menu, top, QObject::tr("&Export PDF…"), "exportPDF", window);
    addCommand(menu, top, QObject::tr("Export overla&y as PDF…"), "exportOverlayPDF", window);
    addCommand(menu, top, QObject::tr("Export CS&V…"), "exportCSV", window);
    menu->addSeparator();
    addCommand(menu, top, QObject::tr("&Watermark sheets…"), "watermarkSheets", window);
    menu->addSeparator();
    addCommand(menu, top, QObject::tr("&Import tool set…"), "importToolSet", window);
    addCommand(menu, top, QObject::tr("Expor&t tool set…"), "exportToolSet", window);
    menu->addSeparator();
    addCommand(menu, top, QObject::tr("&Quit"), "terminate", window);
    return menu;
}

QMenu* MainMenu::newSheetMenu(QWidget* window)
{
    const QString top = QStringLiteral("File");
    // Every New item sends the same command; only the template index in its data tells them apart.
    QMenu* menu = newMenu(QObject::tr("&New"), window);
    QMenu* portrait = newMenu(QObject::tr("&Portrait"), window);
    const QList<SheetSize>& templates = SheetSize::blankTemplates();
    for (int i = 0; i < templates.size(); ++i) {
        const SheetSize& size = templates[i];
        const QString landscapeTitle = size.name + QStringLiteral(" — ") + edge(size.longEdgeMM) +
                                       QStringLiteral(" × ") + edge(size.shortEdgeMM) + QStringLiteral(" mm");
        const QString portraitTitle = size.name + QStringLiteral(" — ") + edge(size.shortEdgeMM) +
                                      QStringLiteral(" × ") + edge(size.longEdgeMM) + QStringLiteral(" mm");
        // Landscape titles put the long edge first: with edges of 297 and 210 mm this reads "… —
        // 297 × 210 mm" here and "… — 210 × 297 mm" under Portrait.
        addCommand(menu, top, landscapeTitle, "newDrawingFromMenu", window)->setData(i);
        // Portrait items carry the index plus the offset, so template 2 is tagged 102.
        addCommand(portrait, top, portraitTitle, "newDrawingFromMenu", window)->setData(i + kPortraitTagOffset);
    }
    menu->addSeparator();
    menu->addMenu(portrait);
    return menu;
}

QMenu* MainMenu::editMenu(QWidget* window)
{
    const QString top = QStringLiteral("Edit");
    QMenu* menu = newMenu(QObject::tr("&Edit"), window);
    addCommand(menu, top, QObject::tr("&Undo"), "undo", window);
    addCommand(menu, top, QObject::tr("&Redo"), "redo", window);
    menu->addSeparator();
    addCommand(menu, top, QObject::tr("Cu&t"), "cut", window);
    addCommand(menu, top, QObject::tr("&Copy"), "copy", window);
    addCommand(menu, top, QObject::tr("&Paste"), "paste", window);
    // A plain QMenu instead of newMenu, so that its fill handler is connected before
    // validateWhenShown's; Qt runs aboutToShow slots in connection order, which means the items
    // are rebuilt first and then validated.
    auto* snips = new QMenu(QObject::tr("Paste earlier &snip"), window);
    QPointer<QWidget> target(window);
    QObject::connect(snips, &QMenu::aboutToShow, snips, [snips, target] { fillSnipMenu(snips, target); });
    validateWhenShown(snips, window);
    // Filled once now as well, so the submenu holds at least the placeholder before it is first
    // opened.
    fillSnipMenu(snips, window);
    menu->addMenu(snips);
    addCommand(menu, top, QObject::tr("Dup&licate"), "duplicateMarkups", window);
    addCommand(menu, top, QObject::tr("Create si&milar"), "createSimilarMarkup", window);
    addCommand(menu, top, QObject::tr("Select &all"), "selectAll", window);
    menu->addSeparator();
    addCommand(menu, top, QObject::tr("&Group"), "groupMarkups", window);
    addCommand(menu, top, QObject::tr("Ungr&oup"), "ungroupMarkups", window);
    addCommand(menu, top, QObject::tr("Copy as &instance"), "copyMarkupsAsInstance", window);
    menu->addSeparator();
    addCommand(menu, top, QObject::tr("&Find…"), "beginTextSearch", window);
    menu->addSeparator();
    QMenu* arrange = newMenu(QObject::tr("Arra&nge"), window);
    addCommand(arrange, top, QObject::tr("Bring to &front"), "bringMarkupsToFront", window);
    addCommand(arrange, top, QObject::tr("Bring for&ward"), "bringMarkupsForward", window);
    addCommand(arrange, top, QObject::tr("Send bac&kward"), "sendMarkupsBackward", window);
    addCommand(arrange, top, QObject::tr("&Send to back"), "sendMarkupsToBack", window);
    menu->addMenu(arrange);
    menu->addSeparator();
    addCommand(menu, top, QObject::tr("&Delete"), "deleteSelection", window);
    menu->addSeparator();
    addCommand(menu, top, QObject::tr("Pr&eferences…"), "showSettings", window);
    return menu;
}

QMenu* MainMenu::viewMenu(QWidget* window)
{
    const QString top = QStringLiteral("View");
    QMenu* menu = newMenu(QObject::tr("&View"), window);
    // Ctrl+= works like Ctrl++ (the catalog's second shortcut), without an item of its own.
    addCommand(menu, top, QObject::tr("Zoom &in"), "zoomIn", window);
    addCommand(menu, top, QObject::tr("Zoom o&ut"), "zoomOut", window);
    menu->addSeparator();
    addCommand(menu, top, QObject::tr("Fit &page"), "fitPage", window);
    addCommand(menu, top, QObject::tr("Fit &width"), "fitWidth", window);
    menu->addSeparator();
    addCommand(menu, top, QObject::tr("Pre&vious view"), "previousView", window);
    addCommand(menu, top, QObject::tr("&Next view"), "nextView", window);
    menu->addSeparator();
    addCommand(menu, top, QObject::tr("&Markups list"), "showMarkupsList", window);
    menu->addSeparator();
    addCommand(menu, top, QObject::tr("&Split view"), "toggleSplitView", window, true);
    addCommand(menu, top, QObject::tr("Split &left and right"), "splitSideBySide", window, true);
    addCommand(menu, top, QObject::tr("Split &top and bottom"), "splitStacked", window, true);
    menu->addSeparator();
    addCommand(menu, top, QObject::tr("&Overlay sheets"), "toggleOverlay", window);
    menu->addSeparator();
    addCommand(menu, top, QObject::tr("Enter &full screen"), "toggleFullScreen", window);
    return menu;
}

QMenu* MainMenu::windowMenu(QWidget* window)
{
    const QString top = QStringLiteral("Window");
    QMenu* menu = newMenu(QObject::tr("&Window"), window);
    addCommand(menu, top, QObject::tr("&Minimize"), "performMiniaturize", window);
    addCommand(menu, top, QObject::tr("Ma&ximize"), "toggleMaximized", window, true);
    menu->addSeparator();
    addCommand(menu, top, QObject::tr("Show tab &bar"), "toggleTabBar", window, true);
    addCommand(menu, top, QObject::tr("Show &all tabs"), "toggleTabOverview", window);
    addCommand(menu, top, QObject::tr("Show &next tab"), "selectNextTab", window);
    addCommand(menu, top, QObject::tr("Show &previous tab"), "selectPreviousTab", window);
    addCommand(menu, top, QObject::tr("Mo&ve tab to new window"), "moveTabToNewWindow", window);
    addCommand(menu, top, QObject::tr("Mer&ge all windows"), "mergeAllWindows", window);

    // The program's windows menu: the open drawing windows follow, the one of this menu
    // checked.
    QPointer<QWidget> owner(window);
    QObject::connect(menu, &QMenu::aboutToShow, menu, [menu, owner] {
        // The previous opening's generated items are found by their marker and removed, while the
        // fixed commands above them stay.
        for (QAction* action : menu->actions()) {
            if (action->property(kWindowItem).toBool()) {
                menu->removeAction(action);
                action->deleteLater();
            }
        }
        const QList<DrawingWindow*> windows = DrawingWindow::all();
        // With no drawing windows, no separator is added either.
        if (windows.isEmpty())
            return;
        QAction* separator = menu->addSeparator();
        // Marked like the window items, so the next opening removes it too.
        separator->setProperty(kWindowItem, true);
        for (DrawingWindow* drawingWindow : windows) {
            // An ampersand in a title is text, not a mnemonic.
            QAction* item = menu->addAction(
                drawingWindow->windowTitle().remove(QStringLiteral("[*]")).replace(u'&', QStringLiteral("&&")));
            item->setProperty(kWindowItem, true);
            item->setCheckable(true);
            // Checks the window that owns this menu; once that window is gone, owner is null and
            // no item is checked.
            item->setChecked(drawingWindow == owner);
            // Guarded, so choosing the item of a window that closed while the menu was open does
            // nothing.
            QPointer<DrawingWindow> target(drawingWindow);
            QObject::connect(item, &QAction::triggered, item, [target] {
                if (!target)
                    return;
                // showNormal comes first, so a minimized window is restored before it is raised
                // and activated.
                target->showNormal();
                target->raise();
                target->activateWindow();
            });
        }
    });
    return menu;
}
