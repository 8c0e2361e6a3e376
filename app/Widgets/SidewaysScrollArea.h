#pragma once

#include <QScrollArea>

// A one-row strip that scrolls sideways without scroll bars: the wheel (either direction)
// and a trackpad's sideways swipe move it when its content is wider than the strip.
class SidewaysScrollArea : public QScrollArea
{
    Q_OBJECT

public:
    SidewaysScrollArea(QWidget* content, int height, QWidget* parent = nullptr);

protected:
    void wheelEvent(QWheelEvent* event) override;
};
