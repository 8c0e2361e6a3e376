// The measurement values of a Markup: what the measure tools, the legend, the markups
// list and the renderer read from a measurement markup's points.
#include "MarkupModel/Markup.h"

#include <algorithm>
#include <cmath>

namespace {

// Twice the signed area of the closed polygon (the shoelace sum).
double shoelaceSum(const QList<PagePoint>& points)
{
    // The sum wraps from the last point back to the first, so the polygon is always closed. One
    // winding gives a positive sum and the other a negative one.
    double sum = 0;
    const qsizetype n = points.size();
    for (qsizetype i = 0; i < n; ++i) {
        const PagePoint& a = points.at(i);
        const PagePoint& b = points.at((i + 1) % n);
        sum += a.x * b.y - b.x * a.y;
    }
    return sum;
}

} // namespace

// The length of the open polyline: the last point is not joined back to the first. Example: (0,0),
// (3,0), (3,4) gives 3 + 4 = 7.
double Markup::measuredPointsLength() const
{
    double length = 0;
    for (qsizetype i = 1; i < points.size(); ++i)
        length += points.at(i - 1).distance(points.at(i));
    return length;
}

double Markup::measuredPointsArea() const
{
    // Fewer than three points enclose no area. Example: the square (0,0), (2,0), (2,2), (0,2) has
    // shoelace sum 8, so its area is 4.
    if (points.size() < 3)
        return 0;
    return std::abs(shoelaceSum(points)) / 2;
}

std::optional<PagePoint> Markup::measuredAreaLabelAnchor() const
{
    if (points.isEmpty())
        return std::nullopt;
    // With one or two points, the label anchors at the first point.
    if (points.size() < 3)
        return points.first();
    const double s = shoelaceSum(points);
    // Collinear points give a near-zero sum, and dividing by it would blow up, so the centre of
    // the bounds is used instead.
    if (std::abs(s) > 1e-9) {
        double cx = 0;
        double cy = 0;
        const qsizetype n = points.size();
        for (qsizetype i = 0; i < n; ++i) {
            const PagePoint& a = points.at(i);
            const PagePoint& b = points.at((i + 1) % n);
            const double cross = a.x * b.y - b.x * a.y;
            cx += (a.x + b.x) * cross;
            cy += (a.y + b.y) * cross;
        }
        // This is the polygon centroid: each edge's cross product weights its end points, and
        // dividing by 3 × the signed sum cancels the winding sign. Example: the square above gives
        // cx = cy = 24, s = 8, so the anchor is (1,1).
        return PagePoint{cx / (3 * s), cy / (3 * s)};
    }
    // No area: the centre of the points' bounds.
    double minX = points.first().x, maxX = minX;
    double minY = points.first().y, maxY = minY;
    for (const PagePoint& p : points) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    return PagePoint{minX + (maxX - minX) / 2, minY + (maxY - minY) / 2};
}

Markup Markup::scalingMeasuredLength(double targetPoints) const
{
    const double length = measuredPointsLength();
    // A length of zero (every point equal), or a target that is not positive or is NaN, leaves the
    // markup unchanged.
    if (!(length > 0) || !(targetPoints > 0) || points.isEmpty())
        return *this;
    const double factor = targetPoints / length;
    // Scales about the first point, so it stays in place. Example: length 7 with target 14 gives
    // factor 2, and (3,4) becomes (6,8).
    const PagePoint origin = points.first();
    Markup scaled = *this;
    for (PagePoint& p : scaled.points)
        p = {origin.x + (p.x - origin.x) * factor, origin.y + (p.y - origin.y) * factor};
    return scaled;
}

std::optional<QString> Markup::measurementDerivationText() const
{
    if (!measurement || measurement->type != MeasurementType::area)
        return std::nullopt;
    const auto thickness = measurement->formattedThickness();
    if (!thickness)
        return std::nullopt;
    // The text reads as the area, a multiplication sign, then the thickness, such as "2.00 m² ×
    // 150 mm".
    return measurement->formattedArea(measuredPointsArea()) + QStringLiteral(" \u00D7 ") + *thickness;
}

std::optional<QString> Markup::measurementOnSheetLabel() const
{
    // Legends, and markups whose label is switched off, give no label; neither does an absent or
    // empty text.
    if (!measurement || measurement->type == MeasurementType::legend || !measurement->resolvedShowsLabel())
        return std::nullopt;
    if (!text || text->isEmpty())
        return std::nullopt;
    return text;
}

std::optional<QString> Markup::measurementValueText() const
{
    if (!measurement)
        return std::nullopt;
    switch (measurement->type) {
    case MeasurementType::length:
    case MeasurementType::path:
        return measurement->formattedLength(measuredPointsLength());
    case MeasurementType::area: {
        const double area = measuredPointsArea();
        // An area with a thickness above 0 reports its volume; otherwise it reports its area.
        if (auto volume = measurement->formattedVolume(area))
            return volume;
        return measurement->formattedArea(area);
    }
    case MeasurementType::count:
        // A count is the number of points and needs no scale.
        return QString::number(points.size());
    case MeasurementType::legend:
        return std::nullopt;
    }
    return std::nullopt;
}
