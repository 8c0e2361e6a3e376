#pragma once

#include <functional>

class CanvasController;
class QWidget;

// The content of the pane's properties panel, as the overlay sees it: made by the feature
// that owns it (makeProperties, installed as the application's library loads), pointed at
// the canvas and brought up to date at each layout of the chrome, shown only while it has
// something to show.
class PaneBarContent
{
public:
    virtual ~PaneBarContent() = default;
    virtual void setCanvas(CanvasController* canvas) = 0;
    virtual void sync() = 0;
    virtual bool hasContent() const = 0;

    // Makes the properties panel's content for a canvas: a widget that is a PaneBarContent.
    // While it is empty the pane shows no properties panel. (A function, so that it exists
    // before any library's static registrations run.)
    static std::function<QWidget*(CanvasController* canvas)>& makeProperties();
    // Makes the content of the panel that offers a capture just made; installed by the snips.
    static std::function<QWidget*(CanvasController* canvas)>& makeCaptureBar();
    // The content interface of a panel's widget; null for another widget.
    static PaneBarContent* of(QWidget* widget);
};
