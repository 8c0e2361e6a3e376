#pragma once

// Test helper: runs what the event loop has queued, a few turns deep: posted events,
// next-turn calls (layout, scroll bars, re-centring, instance upkeep) and deferred
// deletions. For work that takes time (tiles, workers) wait on its condition instead.

#include <QCoreApplication>
#include <QEvent>

inline void settle()
{
    for (int i = 0; i < 4; ++i) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}
