/*
 * Converts detail records between their forms: capturing builds one from sheet markups, toJson and
 * fromJson map each field to a named JSON key, and encoded and decode turn that object into
 * canonical bytes and back. DetailLibrarySchema::migrate then brings a decoded record to the
 * current format. Dates convert between QDateTime and seconds since the 2001 reference epoch, and
 * the scale helpers read the stored snip scale.
 */
#include "DetailRecord.h"

#include "DetailTextExtractor.h"

#include "MarkupModel/CanonicalJson.h"
#include "MarkupModel/Hasher.h"
#include "MarkupModel/JsonObjectReader.h"
#include "MarkupModel/JsonObjectWriter.h"
#include "MarkupModel/MarkupSchema.h"

#include <QTimeZone>

#include <cmath>

namespace {

// 2001-01-01 00:00:00 UTC in seconds since the Unix epoch.
constexpr qint64 kReferenceEpoch = 978307200;

} // namespace

DetailRecord DetailRecord::capturing(const QString& name, const QList<Markup>& markups, int pageRotation,
                                     const std::optional<QString>& sourceDocumentName,
                                     const std::optional<QString>& sourceSheetLabel,
                                     const std::optional<QString>& additionalText, double capturedAt,
                                     const QStringList& tags)
{
    // SavedTool::capturing puts the markups into tool space as for a stamp; only its markups are
    // kept, and the record keeps the fresh id it got by default.
    const SavedTool tool = SavedTool::capturing(name, ToolPlacementMode::stamp, markups, pageRotation);
    DetailRecord record;
    record.name = name;
    record.tags = tags;
    // The text comes from the captured markups; lines of additionalText that are not already
    // present are appended to it.
    record.extractedText = DetailTextExtractor::merge(DetailTextExtractor::text(tool.markups), additionalText);
    record.capturedAt = capturedAt;
    record.sourceDocumentName = sourceDocumentName;
    record.sourceSheetLabel = sourceSheetLabel;
    record.markups = tool.markups;
    return record;
}

SavedTool DetailRecord::asTool() const
{
    return SavedTool{id, name, ToolPlacementMode::stamp, markups, std::nullopt};
}

std::optional<double> DetailRecord::capturedMMPerPoint() const
{
    // The first markup that holds a snip scale decides; any later ones are ignored.
    for (const Markup& markup : markups) {
        if (markup.snipSourceMMPerPoint)
            return markup.snipSourceMMPerPoint;
    }
    return std::nullopt;
}

std::optional<double> DetailRecord::trueScaleFactor(std::optional<double> destinationMMPerPoint) const
{
    const std::optional<double> captured = capturedMMPerPoint();
    // The !(x > 0) tests reject zero, negatives and NaN alike; a captured scale of 0.5 with a
    // destination of 0.25 gives 2.0.
    if (!captured || !destinationMMPerPoint || !(*destinationMMPerPoint > 0) || !(*captured > 0))
        return std::nullopt;
    return *captured / *destinationMMPerPoint;
}

double DetailRecord::referenceSeconds(const QDateTime& date)
{
    // Example: 2001-01-02 00:00 UTC gives 86400.
    return double(date.toMSecsSinceEpoch()) / 1000.0 - double(kReferenceEpoch);
}

QDateTime DetailRecord::dateFromReferenceSeconds(double seconds)
{
    // NaN or an infinity maps to the reference date itself instead of reaching the integer
    // conversion.
    if (!std::isfinite(seconds))
        seconds = 0;
    // The value is rounded to the nearest millisecond: 1.0004 seconds becomes 1000 ms after the
    // reference date.
    return QDateTime::fromMSecsSinceEpoch(qint64(std::llround((seconds + double(kReferenceEpoch)) * 1000.0)),
                                          QTimeZone::utc());
}

QJsonObject DetailRecord::toJson() const
{
    return JsonObjectWriter()
        .set(QStringLiteral("schemaVersion"), schemaVersion)
        .set(QStringLiteral("id"), id)
        .set(QStringLiteral("name"), name)
        .set(QStringLiteral("tags"), QList<QString>(tags))
        .set(QStringLiteral("company"), company)
        .set(QStringLiteral("detailType"), detailType)
        .set(QStringLiteral("notes"), notes)
        .set(QStringLiteral("extractedText"), extractedText)
        .set(QStringLiteral("capturedAt"), capturedAt)
        .set(QStringLiteral("modifiedAt"), modifiedAt)
        .set(QStringLiteral("sourceDocumentName"), sourceDocumentName)
        .set(QStringLiteral("sourceSheetLabel"), sourceSheetLabel)
        .set(QStringLiteral("markups"), markups)
        .object();
}

DetailRecord DetailRecord::fromJson(const QJsonValue& value, const QString& path)
{
    const JsonObjectReader reader(value, path);
    DetailRecord record;
    // The key names match those in toJson, so a record written by toJson reads back field by
    // field.
    record.schemaVersion = reader.required<qint64>(QStringLiteral("schemaVersion"));
    record.id = reader.required<QUuid>(QStringLiteral("id"));
    record.name = reader.required<QString>(QStringLiteral("name"));
    record.tags = reader.required<QList<QString>>(QStringLiteral("tags"));
    record.company = reader.optional<QString>(QStringLiteral("company"));
    record.detailType = reader.optional<QString>(QStringLiteral("detailType"));
    record.notes = reader.optional<QString>(QStringLiteral("notes"));
    record.extractedText = reader.required<QString>(QStringLiteral("extractedText"));
    record.capturedAt = reader.required<double>(QStringLiteral("capturedAt"));
    record.modifiedAt = reader.optional<double>(QStringLiteral("modifiedAt"));
    record.sourceDocumentName = reader.optional<QString>(QStringLiteral("sourceDocumentName"));
    record.sourceSheetLabel = reader.optional<QString>(QStringLiteral("sourceSheetLabel"));
    record.markups = reader.required<QList<Markup>>(QStringLiteral("markups"));
    return record;
}

QByteArray DetailRecord::encoded() const
{
    return CanonicalJson::write(toJson());
}

DetailRecord DetailRecord::decode(const QByteArray& bytes)
{
    // A parse failure throws here, outside the retry below.
    const QJsonObject object = CanonicalJson::parseObject(bytes);
    try {
        // Paths only serve error messages: decode without them, and again with them on failure.
        const CanonicalJson::UntrackedPaths untracked;
        // The guard's scope ends with the try block, so the second call below tracks paths and its
        // JsonError reaches the caller.
        return fromJson(object);
    } catch (const JsonError&) {
    }
    return fromJson(object);
}

size_t qHash(const DetailRecord& r, size_t seed) noexcept
{
    // Every field that the defaulted operator== compares is added, so equal records hash equally.
    return Hasher(seed)
        .add(r.schemaVersion)
        .add(r.id)
        .add(r.name)
        .add(QList<QString>(r.tags))
        .add(r.company)
        .add(r.detailType)
        .add(r.notes)
        .add(r.extractedText)
        .add(r.capturedAt)
        .add(r.modifiedAt)
        .add(r.sourceDocumentName)
        .add(r.sourceSheetLabel)
        .add(r.markups)
        .value();
}

DetailRecord DetailLibrarySchema::migrate(const DetailRecord& record)
{
    // A version newer than current is refused before anything is copied.
    if (record.schemaVersion > current)
        throw MarkupSchema::MigrationError::tooNew(record.schemaVersion, current);
    DetailRecord migrated = record;
    // The version is set before the markups migrate; a MigrationError from any markup propagates,
    // and no record is returned.
    migrated.schemaVersion = current;
    for (Markup& markup : migrated.markups)
        markup = MarkupSchema::migrate(markup);
    return migrated;
}
