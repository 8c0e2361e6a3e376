#pragma once

#include <QObject>

#include <functional>

class QKeyEvent;

// What a pane's drawing view asks of the pane's canvas controller: the focus claim, the
// first look at key presses, and the notice that state shown by menus and tool-bar buttons
// (the view history) is about to change. The canvas controller takes this role; a view
// without one works on its own.
class CanvasHooks : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // Called when the user clicks in the pane, starts panning, or the view takes the focus,
    // so that this pane becomes the focused one. May be empty.
    std::function<void()> onFocusClaim;

    // Offered every key press but Space before the view handles it; true when consumed.
    virtual bool handleKey(QKeyEvent* event)
    {
        Q_UNUSED(event);
        return false;
    }

    void announceWillChange() { emit willChange(); }

signals:
    void willChange();
};
