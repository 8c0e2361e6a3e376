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

    // The frame moved the way the markup transforms move the copy's members, so that it
    // keeps describing the copy's placement. rotated adds to degrees without normalising;
    // mirroring toggles flipped (true becomes absent, absent or false becomes true).
    InstanceFrame translated(double x, double y) const;
    InstanceFrame rotated(double byDegrees, const PagePoint& about) const;
    InstanceFrame mirrored(bool horizontally, const PagePoint& about) const;

    // JSON: "anchor" (a point) and "degrees" required, "flipped" only when present.
    QJsonObject toJson() const;
    static InstanceFrame fromJson(const QJsonValue& value, const QString& path = QString());

    bool operator==(const InstanceFrame&) const = default;
};

size_t qHash(const InstanceFrame& frame, size_t seed = 0) noexcept;
