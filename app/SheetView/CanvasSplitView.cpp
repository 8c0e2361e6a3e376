/*
 * A splitter whose every handle is a DividerHandle, made in createHandle, that fills its whole
 * rectangle with the one shared dividerColor. dividerThickness reports the handle width only once
 * a second pane gives the splitter a handle.
 */
#include "CanvasSplitView.h"

#include <QPainter>
#include <QSplitterHandle>

namespace {

class DividerHandle : public QSplitterHandle
{
public:
    using QSplitterHandle::QSplitterHandle;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        // No grip marks are drawn, so the divider reads as a plain flat bar.
        painter.fillRect(rect(), CanvasSplitView::dividerColor());
    }
};

} // namespace

CanvasSplitView::CanvasSplitView(QWidget* parent) : CanvasSplitView(Qt::Horizontal, parent)
{
}

CanvasSplitView::CanvasSplitView(Qt::Orientation orientation, QWidget* parent) : QSplitter(orientation, parent)
{
    setHandleWidth(5);
}

QColor CanvasSplitView::dividerColor()
{
    return QColor::fromRgbF(0.13f, 0.13f, 0.13f, 1.0f);
}

int CanvasSplitView::dividerThickness() const
{
    return count() >= 2 ? handleWidth() : 0;
}

QSplitterHandle* CanvasSplitView::createHandle()
{
    return new DividerHandle(orientation(), this);
}
