#include "OutlineEnvelope.h"

#include "PointReduction.h"

#include <algorithm>

QList<std::pair<qsizetype, qsizetype>> OutlineEnvelope::crowdedRuns(const QList<QPointF>& points, double gap)
{
    QList<std::pair<qsizetype, qsizetype>> runs;
    const qsizetype n = points.size();
    if (n < minimumTeeth + 2 || !(gap > 0))
        return runs;
    const double gapSquared = gap * gap;
    // Whether p(t + 2) lies within gap of p(t), and which way the line turns at p(t + 1).
    const auto near = [&](qsizetype t) {
        const QPointF d = points[t + 2] - points[t];
        return d.x() * d.x() + d.y() * d.y() <= gapSquared;
    };
    const auto turn = [&](qsizetype t) {
        const QPointF a = points[t + 1] - points[t];
        const QPointF b = points[t + 2] - points[t + 1];
        const double cross = a.x() * b.y() - a.y() * b.x();
        return cross > 0 ? 1 : cross < 0 ? -1 : 0;
    };
    qsizetype k = 0;
    while (k + 2 < n) {
        // The triangles from k on that close up and turn by turns. A run from any later
        // start stops where this one stops: the next run starts there.
        qsizetype t = k;
        int previous = 0;
        while (t + 2 < n && near(t)) {
            const int s = turn(t);
            if (s == 0 || s == previous)
                break;
            previous = s;
            ++t;
        }
        // Triangles k … t − 1: the run's points are k … t + 1.
        if (t - k >= minimumTeeth) {
            runs.append({k, t + 1});
            k = t + 1;
        } else {
            k = std::max(t, k + 1);
        }
    }
    return runs;
}

OutlineEnvelope::Collapsed OutlineEnvelope::collapsed(const QList<QPointF>& points, double gap, double tolerance)
{
    Collapsed result;
    const qsizetype n = points.size();
    const QList<std::pair<qsizetype, qsizetype>> runs = crowdedRuns(points, gap);
    if (runs.isEmpty()) {
        result.line = points;
        if (n > 0)
            result.apart = {points};
        return result;
    }
    const auto reducedChain = [&](qsizetype from, qsizetype last) {
        QList<QPointF> chain;
        chain.reserve((last - from) / 2 + 1);
        for (qsizetype i = from; i <= last; i += 2)
            chain.append(points[i]);
        return tolerance > 0 ? PointReduction::reduced(chain, tolerance) : chain;
    };
    // The line from the end of the last run (or the start) on.
    qsizetype apartFrom = 0;
    const auto lineTo = [&](qsizetype to) {
        for (qsizetype i = apartFrom + (result.line.isEmpty() ? 0 : 1); i <= to; ++i)
            result.line.append(points[i]);
        if (to > apartFrom)
            result.apart.append(points.mid(apartFrom, to - apartFrom + 1));
    };
    for (const auto& [k, last] : runs) {
        lineTo(k);
        // The union of the triangles is the band between the even and the odd chain, each
        // triangle counted the same way round (they alternate in turn and in sign), so the
        // band's polygon winds round each of their points.
        const QList<QPointF> even = reducedChain(k, last);
        const QList<QPointF> odd = reducedChain(k + 1, last);
        result.line.append(even.mid(1));
        if ((last - k) % 2 != 0)
            result.line.append(points[last]);
        QList<QPointF> band = even;
        band.reserve(even.size() + odd.size());
        for (qsizetype i = odd.size() - 1; i >= 0; --i)
            band.append(odd[i]);
        result.bands.append(band);
        apartFrom = last;
    }
    lineTo(n - 1);
    return result;
}
