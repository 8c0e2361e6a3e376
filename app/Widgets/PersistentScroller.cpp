#include "PersistentScroller.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QProxyStyle>
#include <QScrollBar>

namespace {

// A style that answers "not transient" for scroll bars, on top of the application style.
class ClassicScrollBarStyle : public QProxyStyle
{
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override
    {
        if (hint == QStyle::SH_ScrollBar_Transient)
            return 0;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

bool isTransient(const QScrollBar* bar)
{
    return bar->style()->styleHint(QStyle::SH_ScrollBar_Transient, nullptr, bar) != 0;
}

} // namespace

PersistentScroller::PersistentScroller(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

bool PersistentScroller::event(QEvent* event)
{
    const bool result = QWidget::event(event);
    if (event->type() == QEvent::Show || event->type() == QEvent::ParentChange)
        pin();
    return result;
}

void PersistentScroller::pin()
{
    QAbstractScrollArea* area = nullptr;
    for (QWidget* w = parentWidget(); w && !area; w = w->parentWidget())
        area = qobject_cast<QAbstractScrollArea*>(w);
    if (!area)
        return;
    if (area != m_pinned) {
        m_pinned = area;
        observe(area);
    }
    reassert();
}

void PersistentScroller::observe(QAbstractScrollArea* area)
{
    stopObserving();
    area->installEventFilter(this);
    area->verticalScrollBar()->installEventFilter(this);
    m_observations = {area, area->verticalScrollBar()};
}

void PersistentScroller::stopObserving()
{
    for (const QPointer<QObject>& object : std::as_const(m_observations)) {
        if (object)
            object->removeEventFilter(this);
    }
    m_observations.clear();
}

bool PersistentScroller::eventFilter(QObject* watched, QEvent* event)
{
    // isNull() reads the guard without casting: the pinned area may be half destroyed, when its
    // scroll bars still get their Hide events but it is no longer a scroll area.
    if (!m_pinned.isNull() && m_observations.contains(watched)) {
        switch (event->type()) {
        case QEvent::Hide:        // the scroll bar was turned off or hidden as not needed
        case QEvent::Show:        // the area came on screen after changes made while hidden
        case QEvent::StyleChange: // a style that may draw transient scroll bars
        case QEvent::ChildAdded:  // another scroll bar was set
            reassertLater();
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void PersistentScroller::reassertLater()
{
    if (m_reassertQueued)
        return;
    m_reassertQueued = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_reassertQueued = false;
            reassert();
        },
        Qt::QueuedConnection);
}

void PersistentScroller::reassert()
{
    if (m_isReasserting || !m_pinned)
        return;
    m_isReasserting = true;
    QScrollBar* bar = m_pinned->verticalScrollBar();
    if (!m_observations.contains(bar)) { // a scroll bar set since pinning
        bar->installEventFilter(this);
        m_observations.append(bar);
    }
    // Each property is written only when it differs.
    if (isTransient(bar)) {
        auto* style = new ClassicScrollBarStyle();
        style->setParent(bar);
        bar->setStyle(style);
    }
    if (m_pinned->verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOn)
        m_pinned->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_isReasserting = false;
}
