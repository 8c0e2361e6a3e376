/*
 * A thin grip lies over one side edge of its panel and, while dragged with the left button, writes
 * the panel's new width into a user setting; it does not resize the panel here. The constructor
 * filters the panel's events, so place() fits the grip to the panel again whenever the panel is
 * resized or shown. A press records the pointer's screen x and the width in force. Each move
 * stores the start width plus the signed travel, clamped to the range. A release ends the drag.
 */
#include "SidebarResizeHandle.h"

#include "Foundation/AppSettings.h"

#include <QEvent>
#include <QMouseEvent>

#include <algorithm>

SidebarResizeHandle::SidebarResizeHandle(QWidget* panel, const QString& settingsKey, double defaultWidth, int direction,
                                         double minimum, double maximum)
    : QWidget(panel), m_panel(panel), m_key(settingsKey), m_defaultWidth(defaultWidth),
      m_direction(direction < 0 ? -1 : 1), m_minimum(minimum), m_maximum(maximum)
{
    setCursor(Qt::SplitHCursor);
    setAttribute(Qt::WA_NoSystemBackground);
    // Lets eventFilter see the panel's resize and show events, so the grip keeps to the panel's
    // edge and height.
    panel->installEventFilter(this);
    place();
}

double SidebarResizeHandle::storedWidth(const QString& settingsKey, double defaultWidth)
{
    const double stored = AppSettings::instance().number(settingsKey);
    // Any value not above zero falls back to the default, a negative one too.
    return stored > 0 ? stored : defaultWidth;
}

double SidebarResizeHandle::draggedWidth(double startWidth, double dx) const
{
    // With direction -1, a start of 300 and a drag of 40 to the right, this gives 260 before
    // clamping. std::clamp needs the minimum not above the maximum.
    return std::clamp(startWidth + m_direction * dx, m_minimum, m_maximum);
}

bool SidebarResizeHandle::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_panel && (event->type() == QEvent::Resize || event->type() == QEvent::Show))
        place();
    return QWidget::eventFilter(watched, event);
}

void SidebarResizeHandle::place()
{
    // Direction +1 puts the grip on the right edge: a panel 250 wide gives x = 243. Direction -1
    // puts it at x = 0.
    const int x = m_direction > 0 ? m_panel->width() - kGripWidth : 0;
    setGeometry(x, 0, kGripWidth, m_panel->height());
    // Keeps the grip above panel children that were added after it.
    raise();
}

void SidebarResizeHandle::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_dragging = true;
    // Screen coordinates are used because the grip moves with the panel's edge as the width
    // changes, which would shift local coordinates under the pointer.
    m_startX = event->globalPosition().x();
    m_startWidth = storedWidth(m_key, m_defaultWidth);
}

void SidebarResizeHandle::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_dragging)
        return;
    AppSettings::instance().setValue(m_key, draggedWidth(m_startWidth, event->globalPosition().x() - m_startX));
}

void SidebarResizeHandle::mouseReleaseEvent(QMouseEvent*)
{
    m_dragging = false;
}
