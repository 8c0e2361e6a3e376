/*
 * Builds the sections of the keyboard shortcuts list: a tools section read from the tool kinds,
 * two fixed sections for moving around and drawing, then one section per menu from the shortcut
 * catalog. sections() joins them in that order and drops any empty one; filtered() narrows a list
 * to the entries whose description or key label contains a trimmed, lower-cased query.
 */
#include "KeyboardShortcuts.h"

#include "Canvas/ToolKind.h"
#include "ShortcutCatalog.h"

#include "MarkupModel/TextBlanks.h"

KeyboardShortcuts::Section KeyboardShortcuts::tools()
{
    // Read from the tool kinds themselves, so the list follows the keys the canvas answers to.
    Section section{QStringLiteral("Tools"), {}};
    // One entry per tool kind, in allCases order, with its shortcut key upper-cased as the label.
    for (ToolKind kind : allCases<ToolKind>())
        section.entries.append({QString(ToolKindInfo::shortcutKey(kind).toUpper()), ToolKindInfo::displayName(kind)});
    section.entries.append(
        {QStringLiteral("1 – 9"), QStringLiteral("Place the first nine tools of the active library set")});
    return section;
}

KeyboardShortcuts::Section KeyboardShortcuts::canvas()
{
    return {QStringLiteral("Getting around the sheet"),
            {
                {QStringLiteral("Wheel"), QStringLiteral("Zoom at the cursor")},
                {QStringLiteral("Middle-drag"), QStringLiteral("Pan")},
                {QStringLiteral("Double middle-click"), QStringLiteral("Fit the page")},
                {QStringLiteral("Space-drag"), QStringLiteral("Pan")},
                {QStringLiteral("Drag empty sheet"), QStringLiteral("Pan, with the Select tool")},
                {QStringLiteral("← / →"), QStringLiteral("Previous / next sheet")},
                {QStringLiteral("Page Up / Page Down"), QStringLiteral("Previous / next sheet")},
            }};
}

KeyboardShortcuts::Section KeyboardShortcuts::drawing()
{
    return {QStringLiteral("While drawing"),
            {
                {QStringLiteral("Esc"), QStringLiteral("Cancel what is being drawn, then drop the selection")},
                {QStringLiteral("Enter"), QStringLiteral("Finish a polyline, polygon or count")},
                {QStringLiteral("Delete"), QStringLiteral("Delete the selection")},
                {QStringLiteral("Shift"), QStringLiteral("Constrain the angle — inverts the angle lock")},
                {QStringLiteral("Alt"), QStringLiteral("Skip snapping for one click")},
                {QStringLiteral("0 – 9 then Enter"), QStringLiteral("Type the dimension instead of dragging it")},
                {QStringLiteral("Shift-drag"), QStringLiteral("Marquee-select, adding to the selection")},
                {QStringLiteral("Shift-click"), QStringLiteral("Add a markup to the selection, or take it out")},
            }};
}

QList<KeyboardShortcuts::Section> KeyboardShortcuts::menuSections()
{
    QList<Section> sections;
    // Menus keep the catalog's title order, and each one scans the whole shortcut list, so a
    // shortcut whose menu matches no title in menuTitles never shows.
    for (const QString& menu : ShortcutCatalog::menuTitles()) {
        Section section{menu, {}};
        for (const MenuShortcut& shortcut : ShortcutCatalog::menuShortcuts()) {
            // Items without keys are skipped; of several key sequences, only the first is listed.
            if (shortcut.menu != menu || shortcut.keys.isEmpty())
                continue;
            // For example, submenu Zoom and item In give "Zoom ▸ In".
            const QString what =
                shortcut.submenu.isEmpty() ? shortcut.item : shortcut.submenu + QStringLiteral(" ▸ ") + shortcut.item;
            section.entries.append({keyLabel(shortcut.keys.first()), what});
        }
        if (!section.entries.isEmpty())
            sections.append(section);
    }
    return sections;
}

QList<KeyboardShortcuts::Section> KeyboardShortcuts::sections()
{
    QList<Section> all{tools(), canvas(), drawing()};
    all.append(menuSections());
    all.removeIf([](const Section& s) { return s.entries.isEmpty(); });
    return all;
}

QString KeyboardShortcuts::keyLabel(const QKeySequence& keys)
{
    // NativeText spells the keys the way the running platform shows them.
    return keys.toString(QKeySequence::NativeText);
}

QList<KeyboardShortcuts::Section> KeyboardShortcuts::filtered(const QList<Section>& sections, const QString& query)
{
    // An empty or blank query returns the list unchanged; lower-casing both sides makes the match
    // ignore case.
    const QString needle = TextBlanks::trimmed(query).toString().toLower();
    if (needle.isEmpty())
        return sections;
    QList<Section> kept;
    for (const Section& section : sections) {
        Section filteredSection{section.title, {}};
        for (const Entry& entry : section.entries) {
            // A match in either the description or the key label keeps the entry; the query "pan",
            // for example, keeps the three Pan rows of the canvas section.
            if (entry.what.toLower().contains(needle) || entry.keys.toLower().contains(needle))
                filteredSection.entries.append(entry);
        }
        // Sections left with no match are dropped, so a query that matches nothing gives an empty
        // list.
        if (!filteredSection.entries.isEmpty())
            kept.append(filteredSection);
    }
    return kept;
}
