/*
 * Turns a MarkupColor into a QColor, reads and writes it as a JSON object of four numbers, and
 * hashes the same four components that equality compares.
 */
#include "MarkupColor.h"

#include "Hasher.h"
#include "JsonObjectReader.h"
#include "JsonObjectWriter.h"

#include <algorithm>
#include <cmath>

QColor MarkupColor::qColor() const
{
    // A single non-finite component is enough to give opaque black for the whole colour.
    if (!std::isfinite(red) || !std::isfinite(green) || !std::isfinite(blue) || !std::isfinite(alpha))
        return QColor(0, 0, 0);
    // QColor holds 16 bits per component in [0, 1]; a value outside is pinned to the edge.
    const auto unit = [](double v) { return static_cast<float>(std::clamp(v, 0.0, 1.0)); };
    return QColor::fromRgbF(unit(red), unit(green), unit(blue), unit(alpha));
}

QJsonObject MarkupColor::toJson() const
{
    return JsonObjectWriter()
        .set(QStringLiteral("red"), red)
        .set(QStringLiteral("green"), green)
        .set(QStringLiteral("blue"), blue)
        .set(QStringLiteral("alpha"), alpha)
        .object();
}

MarkupColor MarkupColor::fromJson(const QJsonValue& value, const QString& path)
{
    const JsonObjectReader reader(value, path);
    return {reader.required<double>(QStringLiteral("red")), reader.required<double>(QStringLiteral("green")),
            reader.required<double>(QStringLiteral("blue")),
            reader.required<double>(QStringLiteral("alpha"))};
}

size_t qHash(const MarkupColor& color, size_t seed) noexcept
{
    // The components are added in a fixed order, so equal colours give equal hashes for a given
    // seed.
    return Hasher(seed).add(color.red).add(color.green).add(color.blue).add(color.alpha).value();
}
