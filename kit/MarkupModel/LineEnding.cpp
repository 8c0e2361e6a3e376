/*
 * Writes a LineEnding as a JSON object of shape and size, reads it back with both keys required,
 * and hashes the same two fields in order.
 */
#include "LineEnding.h"

#include "Hasher.h"
#include "JsonObjectReader.h"
#include "JsonObjectWriter.h"

QJsonObject LineEnding::toJson() const
{
    return JsonObjectWriter().set(QStringLiteral("shape"), shape).set(QStringLiteral("size"), size).object();
}

LineEnding LineEnding::fromJson(const QJsonValue& value, const QString& path)
{
    const JsonObjectReader reader(value, path);
    // A shape name outside the stored names throws InvalidValue rather than reading as none.
    return {reader.required<LineEndingShape>(QStringLiteral("shape")),
            reader.required<double>(QStringLiteral("size"))};
}

size_t qHash(const LineEnding& ending, size_t seed) noexcept
{
    return Hasher(seed).add(ending.shape).add(ending.size).value();
}
