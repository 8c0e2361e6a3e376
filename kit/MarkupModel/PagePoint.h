#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QPointF>
#include <QString>

#include <cmath>
#include <cstddef>

// One point in page space: PDF points (1/72 inch) in the coordinate space of the page
// itself, before its rotation, x to the right and y upwards. Every position the model
// stores is one of these.
struct PagePoint
{
    double x = 0;
    double y = 0;

    static PagePoint fromQPointF(const QPointF& point) { return {point.x(), point.y()}; }
    QPointF qPointF() const { return QPointF(x, y); }

    // The straight-line distance to other.
    double distance(const PagePoint& other) const;

    // JSON: {"x": number, "y": number}, both required; other keys are ignored.
    QJsonObject toJson() const;
    static PagePoint fromJson(const QJsonValue& value, const QString& path = QString());

    bool operator==(const PagePoint&) const = default;
};

size_t qHash(const PagePoint& point, size_t seed = 0) noexcept;

// The straight-line distance between two points, without overflow for the widest coordinates
// a file may hold.
inline double distance(const PagePoint& a, const PagePoint& b)
{
    return std::hypot(a.x - b.x, a.y - b.y);
}
