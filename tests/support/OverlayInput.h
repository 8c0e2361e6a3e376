#pragma once

// Test helper: real mouse and key events sent to a pane's overlay and sheet view, as a
// user's pointer and keyboard produce them. A drag is a press, moves with the button held
// and a release.

#include "Canvas/ClickCounter.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QStyleHints>
#include <QTest>
#include <QWidget>

namespace OverlayInput {

// Lets the double-click interval pass, so that the next click counts as a first click:
// the program counts clicks by the click counter's clock, which is moved on rather than
// waited for.
inline void waitPastDoubleClick()
{
    ClickCounter::advanceClock(QGuiApplication::styleHints()->mouseDoubleClickInterval() + 1);
}

inline void send(QWidget* widget, QEvent::Type type, const QPointF& at, Qt::MouseButton button,
                 Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers)
{
    QMouseEvent event(type, at, widget->mapToGlobal(at), button, buttons, modifiers);
    QApplication::sendEvent(widget, &event);
}

inline void press(QWidget* widget, const QPointF& at, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    send(widget, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton, modifiers);
}

inline void release(QWidget* widget, const QPointF& at, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    send(widget, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton, modifiers);
}

// A move with the left button held.
inline void dragTo(QWidget* widget, const QPointF& at, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    send(widget, QEvent::MouseMove, at, Qt::NoButton, Qt::LeftButton, modifiers);
}

// A move with no button held.
inline void hover(QWidget* widget, const QPointF& at, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    send(widget, QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton, modifiers);
}

inline void drag(QWidget* widget, const QPointF& from, const QPointF& to,
                 Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    press(widget, from, modifiers);
    dragTo(widget, (from + to) / 2, modifiers);
    dragTo(widget, to, modifiers);
    release(widget, to, modifiers);
}

inline void click(QWidget* widget, const QPointF& at, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    press(widget, at, modifiers);
    release(widget, at, modifiers);
}

} // namespace OverlayInput
