/*
 * Counts quick repeated presses. The three-argument press holds the rule, and the two-argument
 * press stamps the present time of the shared clock, which tests can move on.
 */
#include "ClickCounter.h"

#include "CanvasClock.h"

#include <QGuiApplication>
#include <QStyleHints>

#include <cmath>

int ClickCounter::press(Qt::MouseButton button, const QPointF& position, qint64 milliseconds)
{
    const int interval = QGuiApplication::styleHints()->mouseDoubleClickInterval();
    // A press breaks the run if it uses another button, comes earlier than the last press, comes
    // later than the interval, or lands over slop pixels away: presses 300 ms apart within the
    // interval count 1, then 2.
    const bool continues = m_count > 0 && button == m_button && milliseconds >= m_time &&
                           milliseconds - m_time <= interval &&
                           std::hypot(position.x() - m_position.x(), position.y() - m_position.y()) <= slop;
    m_count = continues ? m_count + 1 : 1;
    m_button = button;
    m_position = position;
    m_time = milliseconds;
    return m_count;
}

int ClickCounter::press(Qt::MouseButton button, const QPointF& position)
{
    return press(button, position, clock());
}

qint64 ClickCounter::clock()
{
    return CanvasClock::now();
}

void ClickCounter::advanceClock(qint64 milliseconds)
{
    CanvasClock::advance(milliseconds);
}
