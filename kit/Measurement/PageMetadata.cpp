/*
 * Converts a sheet's metadata record to and from JSON. encodedJSON and decode wrap the
 * toJson/fromJson pair in canonical JSON. The hash mixes the same three fields that the defaulted
 * equality compares.
 */
#include "PageMetadata.h"

#include "MarkupModel/CanonicalJson.h"
#include "MarkupModel/Hasher.h"
#include "MarkupModel/JsonObjectReader.h"
#include "MarkupModel/JsonObjectWriter.h"

std::optional<PageCalibration> PageMetadata::calibration() const
{
    // With no calibration the sheet has no scale, so callers get nullopt rather than a zero
    // mmPerPoint.
    if (calibrations.isEmpty())
        return std::nullopt;
    return calibrations.first();
}

QByteArray PageMetadata::encodedJSON() const
{
    return CanonicalJson::write(toJson());
}

PageMetadata PageMetadata::decode(const QByteArray& json)
{
    return fromJson(CanonicalJson::parseObject(json));
}

QJsonObject PageMetadata::toJson() const
{
    return JsonObjectWriter()
        .set(QStringLiteral("schemaVersion"), schemaVersion)
        .set(QStringLiteral("calibrations"), calibrations)
        .set(QStringLiteral("sheetLabel"), sheetLabel)
        .object();
}

PageMetadata PageMetadata::fromJson(const QJsonValue& value, const QString& path)
{
    const JsonObjectReader reader(value, path);
    PageMetadata metadata;
    metadata.schemaVersion = reader.required<qint64>(QStringLiteral("schemaVersion"));
    // A missing key throws, while an empty list reads back as a sheet with no scale.
    metadata.calibrations = reader.required<QList<PageCalibration>>(QStringLiteral("calibrations"));
    // An absent key stays nullopt, so a missing label and an empty one survive a write and read
    // apart.
    metadata.sheetLabel = reader.optional<QString>(QStringLiteral("sheetLabel"));
    return metadata;
}

size_t qHash(const PageMetadata& metadata, size_t seed) noexcept
{
    return Hasher(seed).add(metadata.schemaVersion).add(metadata.calibrations).add(metadata.sheetLabel).value();
}
