#include "ClickCounter.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QStyleHints>

#include <atomic>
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
    return press(button, position, clock());
}

namespace {

std::atomic<qint64> advanced{0};

} // namespace

qint64 ClickCounter::clock()
{
    static const QElapsedTimer started = [] {
        QElapsedTimer timer;
        timer.start();
        return timer;
    }();
    return started.elapsed() + advanced.load();
}

void ClickCounter::advanceClock(qint64 milliseconds)
{
    if (milliseconds > 0)
        advanced += milliseconds;
}
