#pragma once

// The two user actions every list panel is measured by: a keystroke in its filter, with the
// list laid out again, and one scroll frame painted.

#include <QAbstractItemView>
#include <QScrollBar>
#include <QStringList>

#include <benchmark/benchmark.h>

#include <algorithm>

// Each iteration types the next of queries (cycling) through setQuery and lays the view out.
template <typename SetQuery>
void timeFilterKeystrokes(benchmark::State& state, QAbstractItemView& view, const QStringList& queries,
                          SetQuery&& setQuery)
{
    int i = 0;
    for (auto _ : state) {
        setQuery(queries[i++ % queries.size()]);
        view.doItemsLayout();
        benchmark::DoNotOptimize(view.model()->rowCount());
    }
}

// Each iteration jumps the view to another place of its range and paints one frame there.
inline void timeScrollFrames(benchmark::State& state, QAbstractItemView& view)
{
    QScrollBar* bar = view.verticalScrollBar();
    int step = 0;
    for (auto _ : state) {
        bar->setValue((step++ * 97) % std::max(1, bar->maximum()));
        view.viewport()->repaint();
    }
}
