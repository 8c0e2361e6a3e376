#include "ClickCounter.h"

#include <QGuiApplication>
#include <QStyleHints>

#include <cmath>

int ClickCounter::press(Qt::MouseButton button, const QPointF& position, qint64 milliseconds)
{
    const int interval = QGuiApplication::styleHints()->mouseDoubleClickInterval();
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
    if (!m_clock.isValid())
        m_clock.start();
    return press(button, position, m_clock.elapsed());
}
