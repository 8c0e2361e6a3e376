#pragma once

#include "MarkupModel/PagePoint.h"

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QTransform>

#include <algorithm>
#include <memory>

class Markup;

// The leaders of a callout (or a cloud's note) of very many leaders, indexed once for
// drawing, so that drawing one tile of them costs what reaches the tile, not every leader
// stored: the leaders as Markup::forEachLeader walks them, each with its direction and
// length worked out once, in chunks of consecutive ones, each chunk with the convex hull of
// its leaders' points. Drawing visits only the chunks whose hull meets the visible area.
// An index is found again by every copy of the stored points as long as they are unchanged
// (it holds their data itself, as LineIndex does): an edit, which copies the data before it
// writes, finds no index and a new one is built. The markup is never changed.
class LeaderIndex
{
public:
    // Callouts of fewer leaders are walked whole.
    static constexpr qsizetype minimumLeaders = 1024;
    // Leaders per chunk.
    static constexpr qsizetype chunkLeaders = 64;

    struct Leader
    {
        QPointF tail, elbow, head;
        QPointF direction;     // elbow → head, unit; none when the head is the elbow
        double length = 0;     // elbow to head
        bool sameTail = false; // its tail → elbow is the previous leader's of its chunk
    };

    // A leader as stored (tail, elbow, head) with its direction and length, as drawn.
    static Leader leaderOf(QPointF tail, QPointF elbow, QPointF head);

    // The convex hull of points, counter-clockwise (y up), without points on its edges; one or
    // two points when they are all on one line.
    static QList<QPointF> convexHull(QList<QPointF> points);

    // The index of markup's leaders; none for fewer than minimumLeaders.
    static std::shared_ptr<const LeaderIndex> of(const Markup& markup);

    explicit LeaderIndex(const Markup& markup);
    // Whether this is the index of these very points (the same data, not an equal copy),
    // with the text box at boxIndex.
    bool holds(const QList<PagePoint>& points, qsizetype boxIndex) const;

    qsizetype size() const { return m_leaders.size(); }
    const Leader& at(qsizetype i) const { return m_leaders[i]; }
    qsizetype chunkCount() const { return m_chunks.size(); }
    // The leaders [from, to) of chunk c.
    qsizetype chunkFrom(qsizetype c) const { return c * chunkLeaders; }
    qsizetype chunkTo(qsizetype c) const { return std::min((c + 1) * chunkLeaders, size()); }
    // The chunks that may reach deviceRect (device space, toDevice taking the markup's points
    // there), in order: a chunk is left out only when the hull of its points lies wholly
    // beyond deviceRect grown by a pixel.
    QList<qsizetype> chunksNear(const QTransform& toDevice, const QRectF& deviceRect) const;

    // Visits the leaders of the chunks that may reach deviceRect, in their stored order.
    template <typename Visit>
    void forEachNear(const QTransform& toDevice, const QRectF& deviceRect, Visit&& visit) const
    {
        for (const qsizetype c : chunksNear(toDevice, deviceRect)) {
            for (qsizetype i = chunkFrom(c); i < chunkTo(c); ++i)
                visit(m_leaders[i]);
        }
    }

private:
    struct Chunk
    {
        QList<QPointF> hull; // counter-clockwise (y up); empty: the chunk has a point beyond doubles
        double left = 0, top = 0, right = 0, bottom = 0;
    };

    QList<PagePoint> m_stored; // shares the data with the markup's points
    qsizetype m_boxIndex = 0;
    QList<Leader> m_leaders;
    QList<Chunk> m_chunks;
};
