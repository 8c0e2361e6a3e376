#pragma once

#include "PagePoint.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QRectF>
#include <QString>

#include <cstddef>

// An axis-aligned rectangle in page space, given by its corner of least x and y and its
// extent (y upwards, so y is the bottom edge). It is never normalised: a negative width or
// height stays negative. Only fromCorners and insetBy always give non-negative extents.
struct PageRect
{
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;

    // Copied unchanged, a negative size included.
    static PageRect fromQRectF(const QRectF& rect)
    {
        return {rect.x(), rect.y(), rect.width(), rect.height()};
    }
    QRectF qRectF() const { return QRectF(x, y, width, height); }

    // The rectangle two opposite corners span, in either order.
    static PageRect fromCorners(const PagePoint& a, const PagePoint& b);

    PagePoint center() const { return {x + 0.5 * width, y + 0.5 * height}; }
    // Moves every edge inwards by d (outwards for a negative d); an extent that would
    // become negative becomes 0, without re-centring.
    PageRect insetBy(double d) const;
    // All four edges count as inside; a rectangle with a negative extent contains nothing.
    bool contains(const PagePoint& point) const;

    // JSON: {"x", "y", "width", "height"}, all numbers, all required.
    QJsonObject toJson() const;
    static PageRect fromJson(const QJsonValue& value, const QString& path = QString());

    bool operator==(const PageRect&) const = default;
};

size_t qHash(const PageRect& rect, size_t seed = 0) noexcept;
