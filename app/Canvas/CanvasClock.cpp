/*
 * Gives the canvas one process-wide millisecond clock: a monotonic timer started on first read
 * plus every advance. While a Hold lives, now() returns a pinned moment, and advance() moves that
 * moment too.
 */
#include "CanvasClock.h"

#include <QElapsedTimer>

#include <atomic>

namespace {

std::atomic<qint64> clockAdvance{0};
// The moment the clock is held at, or -1 while it runs.
std::atomic<qint64> clockHeldAt{-1};

qint64 runningClock()
{
    static const QElapsedTimer started = [] {
        QElapsedTimer timer;
        timer.start();
        return timer;
    }();
    return started.elapsed() + clockAdvance.load();
}

} // namespace

qint64 CanvasClock::now()
{
    const qint64 held = clockHeldAt.load();
    return held >= 0 ? held : runningClock();
}

void CanvasClock::advance(qint64 milliseconds)
{
    if (milliseconds <= 0)
        return;
    clockAdvance += milliseconds;
    qint64 held = clockHeldAt.load();
    // Bumps the held moment only while the clock is held. A failed exchange reloads held, so
    // reading -1 ends the loop.
    while (held >= 0 && !clockHeldAt.compare_exchange_weak(held, held + milliseconds)) {
    }
}

CanvasClock::Hold::Hold()
{
    clockHeldAt = runningClock();
}

CanvasClock::Hold::~Hold()
{
    clockHeldAt = -1;
}
