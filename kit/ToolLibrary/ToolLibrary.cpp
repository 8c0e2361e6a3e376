/*
 * Builds the starting library, resolves the active set, and converts a library to and from its
 * JSON object and hash over its three stored fields. Reading keeps the stored schemaVersion as it
 * is; bringing it up to date is left to ToolLibrarySchema::migrate.
 */
#include "ToolLibrary.h"

#include "MarkupModel/Hasher.h"
#include "MarkupModel/JsonObjectReader.h"
#include "MarkupModel/JsonObjectWriter.h"

ToolLibrary ToolLibrary::makeDefault()
{
    ToolSet general;
    general.name = QStringLiteral("General");
    ToolLibrary library;
    // The set's id comes from its member initialiser, so the active id names the only set.
    library.sets = {general};
    library.activeSetID = general.id;
    return library;
}

std::optional<ToolSet> ToolLibrary::activeSet() const
{
    if (activeSetID) {
        for (const ToolSet& set : sets) {
            if (set.id == *activeSetID)
                return set;
        }
    }
    // An active id that is missing or names no existing set falls back to the first set.
    if (sets.isEmpty())
        return std::nullopt;
    return sets.first();
}

QJsonObject ToolLibrary::toJson() const
{
    return JsonObjectWriter()
        .set(QStringLiteral("schemaVersion"), schemaVersion)
        .set(QStringLiteral("sets"), sets)
        .set(QStringLiteral("activeSetID"), activeSetID)
        .object();
}

ToolLibrary ToolLibrary::fromJson(const QJsonValue& value, const QString& path)
{
    const JsonObjectReader reader(value, path);
    ToolLibrary library;
    // Read as stored, even if newer than this program writes; the version check happens at
    // migration.
    library.schemaVersion = reader.required<qint64>(QStringLiteral("schemaVersion"));
    library.sets = reader.required<QList<ToolSet>>(QStringLiteral("sets"));
    library.activeSetID = reader.optional<QUuid>(QStringLiteral("activeSetID"));
    return library;
}

size_t qHash(const ToolLibrary& library, size_t seed) noexcept
{
    return Hasher(seed).add(library.schemaVersion).add(library.sets).add(library.activeSetID).value();
}
