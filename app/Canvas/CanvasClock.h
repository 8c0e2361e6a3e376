#pragma once

#include <QtGlobal>

// The clock the canvas reads the pace of the user's gestures by (a double click, a zoom
// gesture coming to rest), in milliseconds: a monotonic clock, plus whatever tests have
// moved it on. Tests may also hold it still, so that steps a slow build (a sanitized one)
// takes long over still count as one quick gesture. Waits for work under way keep to the
// real clock.
class CanvasClock
{
public:
    static qint64 now();

    // Moves the clock on, as if the time had passed.
    static void advance(qint64 milliseconds);

    // Holds the clock at the present moment while it lives; it runs on afterwards from the
    // real time, which lies later, so the clock never goes back.
    class Hold
    {
    public:
        Hold();
        ~Hold();
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;
    };
};
