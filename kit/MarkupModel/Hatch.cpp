/*
 * Writes a Hatch as a JSON object, reads it back, and hashes kind, spacing and lineWidth in that
 * order.
 */
#include "Hatch.h"

#include "Hasher.h"
#include "JsonObjectReader.h"
#include "JsonObjectWriter.h"

QJsonObject Hatch::toJson() const
{
    return JsonObjectWriter()
        .set(QStringLiteral("kind"), kind)
        .set(QStringLiteral("spacing"), spacing)
        .set(QStringLiteral("lineWidth"), lineWidth)
        .object();
}

Hatch Hatch::fromJson(const QJsonValue& value, const QString& path)
{
    const JsonObjectReader reader(value, path);
    // A missing or null lineWidth reads as absent, not as defaultLineWidth, so a round trip keeps
    // that difference; resolvedLineWidth then falls back to 0.5.
    return {reader.required<HatchKind>(QStringLiteral("kind")),
            reader.required<double>(QStringLiteral("spacing")),
            reader.optional<double>(QStringLiteral("lineWidth"))};
}

size_t qHash(const Hatch& hatch, size_t seed) noexcept
{
    return Hasher(seed).add(hatch.kind).add(hatch.spacing).add(hatch.lineWidth).value();
}
