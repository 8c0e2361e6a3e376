#pragma once

#include <QPointF>
#include <Qt>

// Counts quick presses of one button in one place. Qt reports no click count and tells a
// double click apart only once; the canvas needs the count itself: exactly 2 is a double
// click, 3 and more are plain presses again.
class ClickCounter
{
public:
    // The count of a press of button at position (widget coordinates) at time
    // milliseconds (a monotonic clock): one more than the previous press when that was of
    // the same button, within the platform's double-click interval and within a few
    // pixels; otherwise 1.
    int press(Qt::MouseButton button, const QPointF& position, qint64 milliseconds);
    // The same at the present moment of clock().
    int press(Qt::MouseButton button, const QPointF& position);

    // The clock presses are counted by, in milliseconds: the canvas's clock (CanvasClock).
    // One clock serves every counter.
    static qint64 clock();
    // Moves the clock on, as if the time had passed: tests let a double-click interval go
    // by without waiting for it.
    static void advanceClock(qint64 milliseconds);

    // Forgets the previous press, so that the next one counts 1.
    void reset() { m_count = 0; }

    // How far a further press may lie from the first, in pixels.
    static constexpr double slop = 4;

private:
    Qt::MouseButton m_button = Qt::NoButton;
    QPointF m_position;
    qint64 m_time = 0;
    int m_count = 0;
};
