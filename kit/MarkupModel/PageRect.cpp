/*
 * Builds page rectangles from two corners, shrinks them, tests points against them, converts them
 * to and from JSON objects with x, y, width and height, and hashes those four fields in that
 * order.
 */
#include "PageRect.h"

#include "Hasher.h"
#include "JsonObjectReader.h"
#include "JsonObjectWriter.h"

#include <algorithm>
#include <cmath>

PageRect PageRect::fromCorners(const PagePoint& a, const PagePoint& b)
{
    // For corners (5, 2) and (1, 7) this gives x 1, y 2, width 4 and height 5, whichever corner
    // comes first.
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::abs(a.x - b.x), std::abs(a.y - b.y)};
}

PageRect PageRect::insetBy(double d) const
{
    const double w = width - 2 * d;
    const double h = height - 2 * d;
    // An inset of 3 on a width of 4 gives w = -2, so the width becomes 0 while x still moves by 3.
    return {x + d, y + d, w < 0 ? 0.0 : w, h < 0 ? 0.0 : h};
}

bool PageRect::contains(const PagePoint& point) const
{
    return x <= point.x && point.x <= x + width && y <= point.y && point.y <= y + height;
}

QJsonObject PageRect::toJson() const
{
    return JsonObjectWriter()
        .set(QStringLiteral("x"), x)
        .set(QStringLiteral("y"), y)
        .set(QStringLiteral("width"), width)
        .set(QStringLiteral("height"), height)
        .object();
}

PageRect PageRect::fromJson(const QJsonValue& value, const QString& path)
{
    const JsonObjectReader reader(value, path);
    return {reader.required<double>(QStringLiteral("x")), reader.required<double>(QStringLiteral("y")),
            reader.required<double>(QStringLiteral("width")),
            reader.required<double>(QStringLiteral("height"))};
}

size_t qHash(const PageRect& rect, size_t seed) noexcept
{
    return Hasher(seed).add(rect.x).add(rect.y).add(rect.width).add(rect.height).value();
}
