#include "SnipMemoryMenu.h"

#include "SnipTool.h"

SnipMemoryMenu::SnipMemoryMenu(QWidget* parent) : PullDownMenu(parent)
{
    setEntries({}, {});
}

void SnipMemoryMenu::setEntries(const QList<SnipClipboard::Entry>& entries, const Arm& arm)
{
    Face face;
    face.symbolName = QStringLiteral("doc.on.clipboard");
    face.title = entries.isEmpty()       ? QString()
                 : SnipTool::placesSnips ? entries.first().label + tr(" — Ctrl V pastes")
                                         : entries.first().label;
    face.helpText = tr("Snips in memory — choose one to paste (Ctrl V pastes the latest)");
    face.faceFontSize = 12;
    setFace(face);

    QList<Item> items;
    for (const SnipClipboard::Entry& entry : entries) {
        Item item;
        item.title = entry.label;
        item.enabled = SnipTool::placesSnips;
        item.action = [arm, entry] {
            if (arm)
                arm(entry);
        };
        items.append(item);
    }
    setItems(items);
}
