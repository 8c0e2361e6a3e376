#include "ArrowheadRuns.h"

#include "LeaderIndex.h"
#include "MarkupRenderer.h"

#include <QPolygonF>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

double runSpan(QPointF d)
{
    return std::hypot(d.x(), d.y());
}

double wrappedTurn(double angle)
{
    return std::remainder(angle, 2 * std::numbers::pi);
}

// The distance of p from the segment a → b.
double distanceToRun(QPointF p, QPointF a, QPointF b)
{
    const QPointF d = b - a;
    const double squared = d.x() * d.x() + d.y() * d.y();
    double t = squared > 0 ? ((p.x() - a.x()) * d.x() + (p.y() - a.y()) * d.y()) / squared : 0;
    t = std::clamp(t, 0.0, 1.0);
    return runSpan(p - (a + t * d));
}

} // namespace

ArrowheadRuns::ArrowheadRuns(const LineEnding& ending, double tolerance)
    : m_ending(ending),
      // The centroid of a closed arrow lies two thirds of its size behind the head, of a
      // reversed one a third; its farthest corner two thirds of the size from it.
      m_centroid(ending.shape == LineEndingShape::closedArrow ? 2.0 / 3 : 1.0 / 3),
      m_turn(0.2 * tolerance / (2.0 / 3 * ending.size)), m_epsilon(0.2 * tolerance), m_gap(0.8 * tolerance)
{
}

void ArrowheadRuns::add(QPointF head, QPointF direction)
{
    const QPointF g = head - m_centroid * m_ending.size * direction;
    const double turn = std::atan2(direction.y(), direction.x());
    // The runs most recently added to first.
    for (qsizetype k = m_runs.size() - 1; k >= 0; --k) {
        if (take(m_runs[k], head, direction, g, turn)) {
            std::rotate(m_runs.begin() + k, m_runs.begin() + k + 1, m_runs.end());
            return;
        }
    }
    if (m_runs.size() == openRuns) {
        addRun(m_runs.front());
        m_runs.removeFirst();
    }
    Run run;
    run.firstHead = run.endHead = head;
    run.firstDirection = run.endDirection = direction;
    run.first = run.end = run.last = g;
    run.turn0 = turn;
    m_runs.append(run);
}

bool ArrowheadRuns::take(Run& run, QPointF head, QPointF direction, QPointF g, double turn) const
{
    if (!(runSpan(g - run.last) <= m_gap))
        return false;
    const double turned = wrappedTurn(turn - run.turn0);
    const double low = std::min(run.turnLow, turned), high = std::max(run.turnHigh, turned);
    if (!(high - low <= 2 * m_turn))
        return false;
    const QPointF v = g - run.first;
    const double distance = runSpan(v);
    bool becomesEnd = false;
    if (distance > m_epsilon) {
        // Every member must stay within epsilon of the segment to the end: an end keeps within
        // the directions from the first centroid that pass so by every member farther out.
        const double base = run.hasCone ? run.coneBase : std::atan2(v.y(), v.x());
        const double at = wrappedTurn(std::atan2(v.y(), v.x()) - base);
        const double half = std::asin(m_epsilon / distance);
        const bool inCone = !run.hasCone || (at >= run.coneLow && at <= run.coneHigh);
        if (run.hasEnd && distanceToRun(g, run.first, run.end) <= m_epsilon) {
            // A member within the run as it stands.
        } else if (distance >= run.far && inCone) {
            becomesEnd = true;
        } else {
            return false;
        }
        run.coneLow = run.hasCone ? std::max(run.coneLow, at - half) : at - half;
        run.coneHigh = run.hasCone ? std::min(run.coneHigh, at + half) : at + half;
        run.coneBase = base;
        run.hasCone = true;
    }
    run.turnLow = low;
    run.turnHigh = high;
    run.last = g;
    ++run.count;
    if (becomesEnd) {
        run.hasEnd = true;
        run.far = distance;
        run.end = g;
        run.endHead = head;
        run.endDirection = direction;
    }
    return true;
}

void ArrowheadRuns::addRun(const Run& run)
{
    QPainterPath strokes; // closed arrowheads have none
    if (!run.hasEnd) {
        // Every member within epsilon of the first.
        MarkupRenderer::addEnding(m_path, strokes, m_ending, run.firstHead, run.firstDirection);
        return;
    }
    QPainterPath both;
    MarkupRenderer::addEnding(both, strokes, m_ending, run.firstHead, run.firstDirection);
    MarkupRenderer::addEnding(both, strokes, m_ending, run.endHead, run.endDirection);
    QList<QPointF> corners;
    for (int i = 0; i < both.elementCount(); ++i)
        corners.append(both.elementAt(i));
    if (corners.size() < 3)
        return;
    QList<QPointF> hull = LeaderIndex::convexHull(corners);
    // Turned as the arrowheads are.
    const QPointF u = corners[1] - corners[0], w = corners[2] - corners[0];
    if (u.x() * w.y() - u.y() * w.x() < 0)
        std::reverse(hull.begin(), hull.end());
    m_path.addPolygon(QPolygonF(hull));
    m_path.closeSubpath();
}

QPainterPath ArrowheadRuns::path()
{
    for (const Run& run : m_runs)
        addRun(run);
    m_runs.clear();
    QPainterPath made = m_path;
    m_path = QPainterPath();
    return made;
}
