/*
 * Builds a canvas pointer event from a Qt mouse event; the caller sets the page point afterwards.
 */
#include "PointerEvent.h"

#include <QMouseEvent>

PointerEvent PointerEvent::from(const QMouseEvent* event, int clickCount)
{
    PointerEvent result;
    result.modifiers = event->modifiers();
    result.button = event->button();
    result.clickCount = clickCount;
    // scenePosition gives the point in window coordinates, not the sheet's, so it does not move as
    // the sheet scrolls.
    result.windowPoint = event->scenePosition();
    return result;
}
