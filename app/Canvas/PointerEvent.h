#pragma once

#include "MarkupModel/PagePoint.h"

#include <QPointF>
#include <Qt>

class QMouseEvent;

// A pointer event as the canvas hands it to a tool: where it happened on the sheet the
// pane works on (unsnapped; the snapped point is passed beside it), the keyboard modifiers
// (Ctrl, Alt, Meta and Shift), the button and the click count. The count comes from the
// pane's ClickCounter: 1 for a single press, 2 for a double click, 3 and more for further
// quick presses, which tools treat as plain presses.
struct PointerEvent
{
    PagePoint pagePoint;
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
    Qt::MouseButton button = Qt::NoButton;
    int clickCount = 1;
    // Where it happened in the window, which stays put while the sheet scrolls under it.
    QPointF windowPoint;

    // Modifiers and button of a Qt mouse event with the given click count; no page point yet.
    static PointerEvent from(const QMouseEvent* event, int clickCount);

    bool operator==(const PointerEvent&) const = default;
};
