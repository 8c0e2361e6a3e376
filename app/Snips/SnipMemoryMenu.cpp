/*
 * Fills the pull-down from the remembered snips. The face titles the first entry with its paste
 * shortcut, and each item shows an entry's label and preview.
 */
#include "SnipMemoryMenu.h"


SnipMemoryMenu::SnipMemoryMenu(QWidget* parent) : PullDownMenu(parent)
{
    setEntries({}, {});
}

void SnipMemoryMenu::setEntries(const QList<SnipEntry>& entries, const Arm& arm)
{
    Face face;
    face.symbolName = QStringLiteral("doc.on.clipboard");
    face.title = entries.isEmpty() ? QString() : entries.first().label + tr(" — Ctrl V pastes");
    face.helpText = tr("Snips in memory — choose one to paste (Ctrl V pastes the latest)");
    face.faceFontSize = 12;
    setFace(face);

    QList<Item> items;
    for (const SnipEntry& entry : entries) {
        Item item;
        item.title = entry.label;
        item.image = entry.preview;
        // The lambda captures arm and entry by value, so each item keeps its own entry. An empty
        // arm makes choosing the item do nothing.
        item.action = [arm, entry] {
            if (arm)
                arm(entry);
        };
        items.append(item);
    }
    setItems(items);
}
