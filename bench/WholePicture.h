#pragma once

// Timing a first view until the whole picture is on screen: the view's first paint asks for
// the sheet's tiles, and the picture is whole at the first paint that begins with none of
// them outstanding (the overlay, when there is one, paints in the same pass). No paint is
// forced at the end: the program paints once after the last tile arrives, and so does the
// measure. Also waiting for an idle pool between views, and two views compared taken in turn.

#include "SheetView/DrawingView.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEvent>
#include <QObject>
#include <QThread>
#include <QThreadPool>
#include <QTimer>

#include <algorithm>
#include <utility>
#include <vector>

class WholePaintWatch : public QObject
{
public:
    explicit WholePaintWatch(DrawingView* view) : m_view(view) { view->viewport()->installEventFilter(this); }
    bool armed = false; // set once the first paint has asked for the tiles
    bool sawWholePaint = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (armed && event->type() == QEvent::Paint && m_view->pendingTileCount() == 0)
            sawWholePaint = true;
        return QObject::eventFilter(watched, event);
    }

private:
    DrawingView* m_view;
};

// How long a benchmark waits for something that should come: far beyond any time it
// measures, so that a view that never finishes ends the run instead of hanging it.
constexpr int benchWaitLimitMs = 120000;

// Runs the events until done() holds, or the wait limit passes; whether it holds.
template <typename Done> bool runEventsUntil(Done&& done)
{
    const QDeadlineTimer deadline(benchWaitLimitMs);
    // Wakes the blocked event loop now and then, so that the limit is seen when nothing comes.
    QTimer wake;
    wake.start(250);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    return true;
}

// Paints the view (configured just before) and runs the events until its picture is whole;
// false when it was not whole within the wait limit.
inline bool paintUntilWhole(DrawingView& view)
{
    WholePaintWatch watch(&view);
    view.viewport()->repaint();
    watch.armed = true;
    watch.sawWholePaint = view.pendingTileCount() == 0;
    return runEventsUntil([&watch] { return watch.sawWholePaint; });
}

// Waits until no thread of the global pool is busy, keeping its threads (and their fonts),
// as the running program does: work of the view before would otherwise still be running.
// False when the pool was still busy at the wait limit.
inline bool waitForIdlePool()
{
    const QDeadlineTimer deadline(benchWaitLimitMs);
    while (QThreadPool::globalInstance()->activeThreadCount() > 0) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(1);
    }
    return true;
}

inline double medianOf(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n == 0 ? 0 : n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Takes the views ours and baseline (each returning its time in seconds) in turn, once each
// per iteration, the order swapped each time, so that a slow spell of the machine weighs on
// both; each iteration is timed as ours. Returns the median time of each.
template <typename Ours, typename Baseline>
std::pair<double, double> mediansTakenInTurn(benchmark::State& state, Ours&& ours, Baseline&& baseline)
{
    std::vector<double> oursTimes, baselineTimes;
    for (auto _ : state) {
        const bool oursFirst = oursTimes.size() % 2 == 0;
        const double first = oursFirst ? ours() : baseline();
        const double second = oursFirst ? baseline() : ours();
        oursTimes.push_back(oursFirst ? first : second);
        baselineTimes.push_back(oursFirst ? second : first);
        state.SetIterationTime(oursTimes.back());
    }
    return {medianOf(oursTimes), medianOf(baselineTimes)};
}
