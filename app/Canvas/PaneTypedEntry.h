#pragma once

#include "MarkupModel/PagePoint.h"

#include <functional>
#include <optional>

class CanvasController;
class QWidget;

// The pane's typed-entry bar, as the overlay sees it: the field in which the move/copy
// instrument, the handle aim and the dimension entry take a typed value. The tools that own
// those sessions make it (the hooks, installed as the application's library loads); the
// overlay shows it by the point it names, points it at the canvas and brings it up to date
// at each layout of the chrome.
class PaneTypedEntry
{
public:
    virtual ~PaneTypedEntry() = default;
    // The pane may show another drawing's canvas: the bar starts afresh for it.
    virtual void setCanvas(CanvasController* canvas) = 0;
    // Brings the bar in line with the canvas's sessions; false when it shows nothing.
    virtual bool sync() = 0;
    // Gives the field the keyboard on a later turn, its text selected or the caret behind it.
    virtual void takeFocus(bool selectsAll) = 0;

    struct Hooks
    {
        // Makes the bar for a canvas inside a panel: a widget that is a PaneTypedEntry.
        std::function<QWidget*(CanvasController* canvas, QWidget* parent)> make;
        // The page point of the current sheet the bar sits by; none while no session takes
        // a typed value.
        std::function<std::optional<PagePoint>(CanvasController& canvas)> anchor;
    };
    // (A function, so that it exists before any library's static registrations run.)
    static Hooks& hooks();
    // The typed-entry interface of a panel's widget; null for another widget.
    static PaneTypedEntry* of(QWidget* widget);
};
