/*
 * Measures the straight distance between two page points, turns a point into a JSON object and
 * back, and hashes x then y from the given seed.
 */
#include "PagePoint.h"

#include "Hasher.h"
#include "JsonObjectReader.h"
#include "JsonObjectWriter.h"

#include <cmath>

double PagePoint::distance(const PagePoint& other) const
{
    // Worked: from (0, 0) to (3, 4), dx is 3 and dy is 4, giving sqrt(25) = 5.
    const double dx = other.x - x;
    const double dy = other.y - y;
    return std::sqrt(dx * dx + dy * dy);
}

QJsonObject PagePoint::toJson() const
{
    return JsonObjectWriter().set(QStringLiteral("x"), x).set(QStringLiteral("y"), y).object();
}

PagePoint PagePoint::fromJson(const QJsonValue& value, const QString& path)
{
    const JsonObjectReader reader(value, path);
    return {reader.required<double>(QStringLiteral("x")), reader.required<double>(QStringLiteral("y"))};
}

size_t qHash(const PagePoint& point, size_t seed) noexcept
{
    return Hasher(seed).add(point.x).add(point.y).value();
}
