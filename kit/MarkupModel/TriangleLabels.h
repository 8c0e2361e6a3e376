#pragma once

#include "StoredEnum.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <cstddef>

// One slope shown three ways.
enum class TriangleSlopeFormat {
    ratio,
    percent,
    degrees,
};

template <>
struct StoredEnumNames<TriangleSlopeFormat>
{
    static constexpr std::array<const char*, 3> names{"ratio", "percent", "degrees"};
};

// "Ratio (1:20)", "Percent (5%)", "Degrees (2.9°)".
QString displayName(TriangleSlopeFormat format);

// Which labels a triangle markup shows.
struct TriangleLabels
{
    bool sides = true;  // the three side lengths
    bool angles = true; // the three angles
    bool slope = true;  // the slope of the longest side
    TriangleSlopeFormat slopeFormat = TriangleSlopeFormat::ratio;

    // JSON: "sides", "angles", "slope", "slopeFormat", all required.
    QJsonObject toJson() const;
    static TriangleLabels fromJson(const QJsonValue& value, const QString& path = QString());

    bool operator==(const TriangleLabels&) const = default;
};

size_t qHash(const TriangleLabels& labels, size_t seed = 0) noexcept;
