#include "VisibleDashes.h"

#include "PointReduction.h"

#include <QPen>

#include <algorithm>
#include <cmath>

namespace {

// Points of a dash closer than this (device pixels) would be one point, which a stroke draws
// by rules of its own: a dash is at least this long (a dot of a dotted line is a dash a
// fraction of a pixel long, its round caps making it a dot).
constexpr double shortestDash = 1e-3;

} // namespace

VisibleDashes::VisibleDashes(const QPen& pen, const PointReduction::Window& window)
    : m_window(window), m_back(window.toDevice.inverted())
{
    const double width = pen.widthF() > 0 ? pen.widthF() : 1.0;
    const QList<qreal> pattern = pen.style() == Qt::SolidLine ? QList<qreal>() : pen.dashPattern();
    for (const qreal value : pattern)
        m_pattern.append(std::max(double(value), 0.0) * width);
    if (m_pattern.size() % 2 != 0)
        m_pattern += QList<double>(m_pattern);
    for (const double value : m_pattern)
        m_period += value;
    m_offset = pen.dashOffset() * width;
    const double devicePeriod = m_period * PointReduction::largestStretch(window.toDevice);
    m_solid = m_pattern.isEmpty() || !std::isfinite(devicePeriod) || !(devicePeriod >= shortestPeriod) ||
              !std::isfinite(m_offset);
}

template <typename Where> void VisibleDashes::dashes(double from, double to, Where&& where, int steps)
{
    if (!(to > from))
        return;
    const auto piece = [&](double a, double b) {
        QList<QPointF> device;
        device.reserve(steps + 1);
        for (int k = 0; k <= steps; ++k)
            device.append(where(k == steps ? b : a + (b - a) * k / steps));
        extend(a, b, device);
    };
    if (m_solid) {
        piece(from, to);
        return;
    }
    // The pattern's repetition that holds from, then its dashes up to to.
    double start = std::floor((from + m_offset) / m_period) * m_period - m_offset;
    while (start < to) {
        for (qsizetype i = 0; i < m_pattern.size() && start < to; ++i) {
            const double end = start + m_pattern[i];
            if (i % 2 == 0 && end > from && start < to)
                piece(std::max(start, from), std::min(end, to));
            start = end;
        }
    }
}

void VisibleDashes::line(QPointF a, QPointF b, double from, double to)
{
    const QPointF da = m_window.toDevice.map(a);
    const QPointF db = m_window.toDevice.map(b);
    if (!PointReduction::isFinitePoint(da) || !PointReduction::isFinitePoint(db) || !std::isfinite(from) ||
        !std::isfinite(to))
        return;
    double t0 = 0, t1 = 1;
    if (!PointReduction::clipSegment(da, db, m_window.deviceRect, t0, t1))
        return;
    const double run = to - from;
    const auto where = [&](double s) { return run > 0 ? da + (s - from) / run * (db - da) : da; };
    dashes(from + t0 * run, from + t1 * run, where, 1);
}

void VisibleDashes::arc(QPointF centre, double radius, double start, double sweep, double from, double to)
{
    const double deviceRadius = radius * PointReduction::largestStretch(m_window.toDevice);
    if (!std::isfinite(deviceRadius) || !std::isfinite(sweep) || !std::isfinite(from) || !std::isfinite(to) ||
        !(to > from))
        return;
    // Chords of an angle step stray at most the tolerance from the arc.
    const double tolerance = m_window.deviceTolerance;
    const double step = deviceRadius > tolerance ? 2 * std::acos(1 - tolerance / deviceRadius) : std::abs(sweep);
    const double run = to - from;
    const auto where = [&](double s) {
        const double angle = start + (s - from) / run * sweep;
        return m_window.toDevice.map(centre + radius * QPointF(std::cos(angle), std::sin(angle)));
    };
    // The steps of a dash of the arc: as many as its share of the sweep needs (at most a whole
    // turn's), however long the dash.
    const double steps = std::ceil(std::abs(sweep) / std::max(step, 1e-3));
    const double period = m_solid ? run : std::min(run, m_period);
    dashes(from, to, where, int(std::clamp(steps * period / run, 1.0, 256.0)));
}

void VisibleDashes::extend(double from, double to, const QList<QPointF>& device)
{
    const bool continues = !m_run.isEmpty() && std::abs(from - m_runEnd) <= 1e-9 * std::max(1.0, std::abs(from)) &&
                           std::abs(m_run.last().x() - device.first().x()) <= 1e-6 &&
                           std::abs(m_run.last().y() - device.first().y()) <= 1e-6;
    if (continues) {
        m_run.append(device.mid(1));
    } else {
        endRun();
        m_run = device;
    }
    m_runEnd = to;
}

void VisibleDashes::endRun()
{
    if (m_run.isEmpty())
        return;
    QList<QPointF> kept = PointReduction::reduced(m_run, m_window.deviceTolerance);
    m_run.clear();
    const QPointF first = kept.first();
    const bool dot = std::all_of(kept.cbegin(), kept.cend(), [&](const QPointF& p) {
        return std::abs(p.x() - first.x()) < shortestDash && std::abs(p.y() - first.y()) < shortestDash;
    });
    if (dot)
        kept = {first, first + QPointF(shortestDash, 0)};
    m_path.addPolygon(m_back.map(QPolygonF(kept)));
    ++m_runs;
}

QPainterPath VisibleDashes::path()
{
    endRun();
    return m_path;
}
