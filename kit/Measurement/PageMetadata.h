#pragma once

#include "MarkupModel/JsonError.h"
#include "PageCalibration.h"

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <cstddef>
#include <optional>

// Everything the program stores about one sheet apart from its markups. A sheet without
// stored metadata reads as the default value: version 1, no calibrations, no label.
struct PageMetadata
{
    static constexpr qint64 currentSchemaVersion = 1;

    qint64 schemaVersion = currentSchemaVersion;
    // The first one is the sheet's scale; applying a calibration replaces the whole list.
    QList<PageCalibration> calibrations;
    std::optional<QString> sheetLabel;

    // The sheet's scale: the first calibration, when there is one.
    std::optional<PageCalibration> calibration() const;

    // The record as canonical JSON: "calibrations", "schemaVersion", and "sheetLabel" only
    // when present. Throws JsonError when a calibration is not a finite number.
    QByteArray encodedJSON() const;
    // Throws JsonError when the bytes are not JSON, "schemaVersion" or "calibrations" is
    // missing or of the wrong type, or a calibration lacks "mmPerPoint". Any version number
    // is read, and kept.
    static PageMetadata decode(const QByteArray& json);

    QJsonObject toJson() const;
    static PageMetadata fromJson(const QJsonValue& value, const QString& path = QString());

    bool operator==(const PageMetadata&) const = default;
};

size_t qHash(const PageMetadata& metadata, size_t seed = 0) noexcept;
