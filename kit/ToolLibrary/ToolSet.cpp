/*
 * Converts a tool set to and from its JSON object, with id, name and tools all required, and
 * hashes the same three fields that the defaulted == compares. Reading keeps the tools' markups as
 * stored; migration is done elsewhere.
 */
#include "ToolSet.h"

#include "MarkupModel/Hasher.h"
#include "MarkupModel/JsonObjectReader.h"
#include "MarkupModel/JsonObjectWriter.h"

QJsonObject ToolSet::toJson() const
{
    return JsonObjectWriter()
        .set(QStringLiteral("id"), id)
        .set(QStringLiteral("name"), name)
        .set(QStringLiteral("tools"), tools)
        .object();
}

ToolSet ToolSet::fromJson(const QJsonValue& value, const QString& path)
{
    const JsonObjectReader reader(value, path);
    ToolSet set;
    set.id = reader.required<QUuid>(QStringLiteral("id"));
    set.name = reader.required<QString>(QStringLiteral("name"));
    set.tools = reader.required<QList<SavedTool>>(QStringLiteral("tools"));
    return set;
}

size_t qHash(const ToolSet& set, size_t seed) noexcept
{
    return Hasher(seed).add(set.id).add(set.name).add(set.tools).value();
}
