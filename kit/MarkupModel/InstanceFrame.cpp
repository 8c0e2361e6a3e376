/*
 * Moves an instance frame by translation, by rotation about a point and by mirroring, and converts
 * it to and from JSON and a hash. Each transform starts from a copy of *this, so any field it does
 * not set carries over unchanged.
 */
#include "InstanceFrame.h"

#include "Hasher.h"
#include "JsonObjectReader.h"
#include "JsonObjectWriter.h"

#include <cmath>
#include <numbers>

InstanceFrame InstanceFrame::translated(double x, double y) const
{
    InstanceFrame frame = *this;
    frame.anchor = {anchor.x + x, anchor.y + y};
    return frame;
}

InstanceFrame InstanceFrame::rotated(double byDegrees, const PagePoint& about) const
{
    // Rotates the anchor about the given point with the counter-clockwise rotation matrix. For
    // example, anchor (1,0) about (0,0) by 90 gives c≈0 and s=1, so the anchor lands at about
    // (0,1).
    const double radians = byDegrees * std::numbers::pi / 180;
    const double c = std::cos(radians);
    const double s = std::sin(radians);
    const double dx = anchor.x - about.x;
    const double dy = anchor.y - about.y;
    InstanceFrame frame = *this;
    frame.anchor = {about.x + dx * c - dy * s, about.y + dx * s + dy * c};
    frame.degrees = degrees + byDegrees;
    return frame;
}

InstanceFrame InstanceFrame::mirrored(bool horizontally, const PagePoint& about) const
{
    InstanceFrame frame = *this;
    // A horizontal mirror reflects x across about.x and negates degrees; anchor x 3 about 1
    // becomes 2*1-3 = -1. The other branch reflects y and turns degrees into 180 minus degrees.
    if (horizontally) {
        frame.anchor.x = 2 * about.x - anchor.x;
        frame.degrees = -degrees;
    } else {
        frame.anchor.y = 2 * about.y - anchor.y;
        frame.degrees = 180 - degrees;
    }
    // Toggles flipped: a stored true becomes nullopt, and nullopt or false becomes true. A false
    // is never written back, and two mirrors in a row leave flipped absent.
    frame.flipped = flipped.value_or(false) ? std::nullopt : std::optional<bool>(true);
    return frame;
}

QJsonObject InstanceFrame::toJson() const
{
    return JsonObjectWriter()
        .set(QStringLiteral("anchor"), anchor)
        .set(QStringLiteral("degrees"), degrees)
        .set(QStringLiteral("flipped"), flipped)
        .object();
}

InstanceFrame InstanceFrame::fromJson(const QJsonValue& value, const QString& path)
{
    const JsonObjectReader reader(value, path);
    return {reader.required<PagePoint>(QStringLiteral("anchor")),
            reader.required<double>(QStringLiteral("degrees")),
            reader.optional<bool>(QStringLiteral("flipped"))};
}

size_t qHash(const InstanceFrame& frame, size_t seed) noexcept
{
    return Hasher(seed).add(frame.anchor).add(frame.degrees).add(frame.flipped).value();
}
