/*
 * Keeps the two content factories as function-local statics, created on first use, and finds a
 * widget's content interface by a checked cast.
 */
#include "PaneBarContent.h"

#include <QWidget>

std::function<QWidget*(CanvasController*)>& PaneBarContent::makeProperties()
{
    static std::function<QWidget*(CanvasController*)> make;
    return make;
}

std::function<QWidget*(CanvasController*)>& PaneBarContent::makeCaptureBar()
{
    static std::function<QWidget*(CanvasController*)> make;
    return make;
}

PaneBarContent* PaneBarContent::of(QWidget* widget)
{
    return dynamic_cast<PaneBarContent*>(widget);
}
