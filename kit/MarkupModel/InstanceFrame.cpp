#include "InstanceFrame.h"

#include "Hasher.h"
#include "JsonObjectReader.h"
#include "JsonObjectWriter.h"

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
