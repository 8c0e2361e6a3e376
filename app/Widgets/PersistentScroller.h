#pragma once

#include <QPointer>
#include <QWidget>

class QAbstractScrollArea;

// Keeps the vertical scroll bar of the scroll area it sits in always shown: as a classic
// scroll bar that takes its own space (never a transient overlay one), and never turned
// off or hidden while the content fits. The scrolling lists of the side panels place one
// inside their scrolled content. It follows the list into another scroll area, and undoes
// any later change to the pinned area's vertical scroll bar at once (on the next turn of
// the event loop, so as not to re-enter the scroll area's own layout). The horizontal
// scroll bar is never touched.
class PersistentScroller : public QWidget
{
    Q_OBJECT

public:
    explicit PersistentScroller(QWidget* parent = nullptr);

    QAbstractScrollArea* pinnedScrollArea() const { return m_pinned; }

    // Finds the enclosing scroll area, pins it when it is not the one pinned, and reasserts.
    // Runs when this widget is shown or moved to another parent; callers may run it again.
    void pin();
    // Brings the pinned area's vertical scroll bar back to always shown.
    void reassert();

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void observe(QAbstractScrollArea* area);
    void stopObserving();
    void reassertLater();

    QPointer<QAbstractScrollArea> m_pinned;
    // The objects whose changes are watched: the pinned area and its vertical scroll bar.
    QList<QPointer<QObject>> m_observations;
    bool m_isReasserting = false;
    bool m_reassertQueued = false;
};
