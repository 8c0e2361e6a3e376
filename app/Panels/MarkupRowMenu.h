#pragma once

#include "Widgets/PullDownMenu.h"

#include <QUuid>

#include <functional>

class CanvasController;
struct Markup;

// The context menu of a markup in the markups list. It acts on the whole selection when
// the markup is selected, otherwise on the markup (and, as a click would pick it, its
// group), which it selects first. Entries that would change a pinned markup are left out:
// whether any is pinned is judged over the markups the entries act on. What the menu
// offers is fixed when it is built.
class MarkupRowMenu
{
public:
    struct Hooks
    {
        // "Go to markup": shows it and makes it the list's anchor.
        std::function<void(const Markup&)> goTo;
        // "Rename…": opens its label field.
        std::function<void(const QUuid&)> rename;
    };

    static QList<PullDownMenu::Item> items(CanvasController& canvas, const Markup& clicked, const Hooks& hooks);

    // One item per sheet of the drawing, in order, titled as the sheet (stored label, else
    // the PDF page label, else "Sheet n"), the current one included; choosing one hands
    // its index to the handler.
    static QList<PullDownMenu::Item> sheetItems(CanvasController& canvas, const std::function<void(int)>& handler);
};
