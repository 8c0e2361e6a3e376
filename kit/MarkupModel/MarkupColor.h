#pragma once

#include <QColor>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <cstddef>

// A colour as sRGB components, each normally 0 to 1 (alpha 0 clear, 1 opaque). Values
// outside that range are kept as they are: nothing is clamped on reading or writing.
struct MarkupColor
{
    double red = 0;
    double green = 0;
    double blue = 0;
    double alpha = 1;

    // The drawing colour: the four components as they stand, in sRGB; opaque black when
    // a component is not a finite number.
    QColor qColor() const;

    // JSON: {"red", "green", "blue", "alpha"}, all numbers, all required.
    QJsonObject toJson() const;
    static MarkupColor fromJson(const QJsonValue& value, const QString& path = QString());

    bool operator==(const MarkupColor&) const = default;
};

size_t qHash(const MarkupColor& color, size_t seed = 0) noexcept;
