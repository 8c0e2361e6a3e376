#pragma once

#include <QObject>

#include <functional>

// Runs a function once in the next turn of the event loop, however often it was asked
// for before then. Views use it to catch up with changes that are announced before they
// are made, and often several at once. Nothing runs once the owner is gone.
class DeferredCall : public QObject
{
    Q_OBJECT

public:
    DeferredCall(std::function<void()> function, QObject* owner);

    void schedule();
    bool isScheduled() const { return m_scheduled; }

private:
    std::function<void()> m_function;
    bool m_scheduled = false;
};
