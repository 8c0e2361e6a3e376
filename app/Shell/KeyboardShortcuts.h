#pragma once

#include <QKeySequence>
#include <QList>
#include <QString>

// Every key the program answers to, in sections for the keyboard shortcuts window: the tool
// letters, the keys for getting around the sheet, the keys used while drawing, then one
// section per main menu with the menu commands' shortcuts (from ShortcutCatalog).
class KeyboardShortcuts
{
public:
    // One row: the keys as shown and what they do (or the menu path of the command).
    struct Entry
    {
        QString keys;
        QString what;

        bool operator==(const Entry&) const = default;
    };

    struct Section
    {
        QString title;
        QList<Entry> entries;

        bool operator==(const Section&) const = default;
    };

    // All sections in display order; sections without entries are left out.
    static QList<Section> sections();

    static Section tools();
    static Section canvas();
    static Section drawing();
    // One section per top-level menu that has commands with shortcuts, titled as the menu.
    // A command in a submenu reads "Submenu ▸ Command".
    static QList<Section> menuSections();

    // The shortcut as shown, with Linux key names ("Ctrl+Shift+S").
    static QString keyLabel(const QKeySequence& keys);

    // The sections whose entries contain the filter text (spaces and tabs trimmed, case
    // ignored) as one substring of their description or keys; empty sections are dropped.
    // An empty filter keeps everything.
    static QList<Section> filtered(const QList<Section>& sections, const QString& query);
};
