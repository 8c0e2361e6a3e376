#pragma once

#include "StoredEnum.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <cstddef>

enum class CornerTreatment {
    fillet,  // a curved corner
    chamfer, // a cut corner
};

template <>
struct StoredEnumNames<CornerTreatment>
{
    static constexpr std::array<const char*, 2> names{"fillet", "chamfer"};
};

// How the corners of a shape are finished.
struct CornerStyle
{
    CornerTreatment treatment = CornerTreatment::fillet;
    double size = 0; // setback along each edge from the corner, page points

    // JSON: {"treatment", "size"}, both required.
    QJsonObject toJson() const;
    static CornerStyle fromJson(const QJsonValue& value, const QString& path = QString());

    bool operator==(const CornerStyle&) const = default;
};

size_t qHash(const CornerStyle& corner, size_t seed = 0) noexcept;
