#pragma once

#include "PagePoint.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <cstddef>
#include <optional>

// The placement of one instance copy: where the definition's origin lands, the copy's
// rotation, and whether it is mirrored.
struct InstanceFrame
{
    PagePoint anchor;
    double degrees = 0;          // counter-clockwise; not normalised
    std::optional<bool> flipped; // mirrored horizontally; stored only as true or absent

    // JSON: "anchor" (a point) and "degrees" required, "flipped" only when present.
    QJsonObject toJson() const;
    static InstanceFrame fromJson(const QJsonValue& value, const QString& path = QString());

    bool operator==(const InstanceFrame&) const = default;
};

size_t qHash(const InstanceFrame& frame, size_t seed = 0) noexcept;
