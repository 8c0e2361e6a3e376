#include "PaneContainerView.h"

#include <QPainter>

namespace {

// The focus strip: paints the accent and lets every click through to what lies beneath.
class FocusMarkerView : public QWidget
{
public:
    explicit FocusMarkerView(QWidget* parent) : QWidget(parent)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), PaneContainerView::accentColor());
    }
};

} // namespace

PaneContainerView::PaneContainerView(QWidget* parent) : QWidget(parent), m_marker(new FocusMarkerView(this))
{
    m_marker->setGeometry(0, 0, 0, 0);
    m_marker->hide();
}

QColor PaneContainerView::accentColor()
{
    static const QColor accent = QColor::fromRgbF(0.32f, 0.45f, 0.58f, 1.0f);
    return accent;
}

void PaneContainerView::setContent(QWidget* content)
{
    m_content = content;
    if (content) {
        content->setParent(this);
        content->show();
    }
    layoutPane();
}

void PaneContainerView::setShowsFocusMarker(bool shows)
{
    m_showsFocusMarker = shows;
    m_marker->setVisible(shows);
    m_marker->raise();
}

void PaneContainerView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutPane();
}

void PaneContainerView::layoutPane()
{
    if (m_content)
        m_content->setGeometry(rect());
    // A 2-point band along the top edge, over the top of the drawing view.
    m_marker->setGeometry(0, 0, width(), 2);
    m_marker->raise();
}
