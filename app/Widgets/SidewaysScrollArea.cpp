/*
 * Makes a fixed-height strip with both scroll bars off whose content scrolls sideways under any
 * wheel or trackpad movement.
 */
#include "SidewaysScrollArea.h"

#include <QScrollBar>
#include <QWheelEvent>

SidewaysScrollArea::SidewaysScrollArea(QWidget* content, int height, QWidget* parent) : QScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWidgetResizable(true);
    setFixedHeight(height);
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setMinimumWidth(0);
    viewport()->setAutoFillBackground(false);
    content->setAutoFillBackground(false);
    setWidget(content);
}

void SidewaysScrollArea::wheelEvent(QWheelEvent* event)
{
    const QPoint pixels = event->pixelDelta();
    const QPoint angle = event->angleDelta();
    int delta = 0;
    // Trackpad pixel deltas are used as they are; otherwise the wheel's angle is quartered, so one
    // 120-unit notch moves 30 pixels. Whichever axis moved more wins, and subtracting means a
    // downward notch (y = -120) adds 30, moving the content left.
    if (!pixels.isNull())
        delta = std::abs(pixels.x()) > std::abs(pixels.y()) ? pixels.x() : pixels.y();
    else
        delta = (std::abs(angle.x()) > std::abs(angle.y()) ? angle.x() : angle.y()) / 4;
    QScrollBar* bar = horizontalScrollBar();
    bar->setValue(bar->value() - delta);
    // Accepted so the wheel does not also scroll an enclosing widget.
    event->accept();
}
