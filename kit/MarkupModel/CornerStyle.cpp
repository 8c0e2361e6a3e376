/*
 * Converts a CornerStyle to and from its JSON object and hashes it. The hash takes treatment and
 * then size, the same two fields the defaulted equality compares, so equal styles hash alike.
 */
#include "CornerStyle.h"

#include "Hasher.h"
#include "JsonObjectReader.h"
#include "JsonObjectWriter.h"

QJsonObject CornerStyle::toJson() const
{
    return JsonObjectWriter()
        .set(QStringLiteral("treatment"), treatment)
        .set(QStringLiteral("size"), size)
        .object();
}

CornerStyle CornerStyle::fromJson(const QJsonValue& value, const QString& path)
{
    const JsonObjectReader reader(value, path);
    // Both keys are required, so a missing or null one throws MissingKey instead of falling back
    // to the struct's defaults.
    return {reader.required<CornerTreatment>(QStringLiteral("treatment")),
            reader.required<double>(QStringLiteral("size"))};
}

size_t qHash(const CornerStyle& corner, size_t seed) noexcept
{
    return Hasher(seed).add(corner.treatment).add(corner.size).value();
}
