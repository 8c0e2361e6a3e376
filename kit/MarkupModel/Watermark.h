#pragma once

#include "JsonError.h"
#include "MarkupColor.h"
#include "StoredEnum.h"

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QPointF>
#include <QString>

#include <cstddef>
#include <optional>

// Where a watermark's centre sits on the displayed sheet, row by row from the top.
enum class WatermarkAnchor {
    topLeft,
    top,
    topRight,
    left,
    center,
    right,
    bottomLeft,
    bottom,
    bottomRight,
};

template <>
struct StoredEnumNames<WatermarkAnchor>
{
    static constexpr std::array<const char*, 9> names{
        "topLeft", "top", "topRight", "left", "center", "right", "bottomLeft", "bottom", "bottomRight",
    };
};

// The anchor as fractions of the displayed page box (after the page's rotation), from its
// lower-left corner, y upwards: 0.22, 0.5 or 0.78 on each axis.
QPointF relativePosition(WatermarkAnchor anchor);

// One sheet's watermark: a text or an image, with its colour, opacity, angle, size and
// anchor. The numbers are stored as given; what they mean on the page is the renderer's.
// A new record keeps schemaVersion at currentSchemaVersion and sets the other fields.
struct WatermarkSpec
{
    static constexpr qint64 currentSchemaVersion = 1;

    qint64 schemaVersion = currentSchemaVersion;
    std::optional<QString> text;         // may hold several lines
    std::optional<QByteArray> imageData; // an image file; drawn instead of the text when readable
    MarkupColor color;                   // of the text
    double opacity = 1;                  // nothing drawn at 0 or below; above 1 draws as 1
    double angleDegrees = 0;             // counter-clockwise on the displayed sheet
    WatermarkAnchor anchor = WatermarkAnchor::center;
    double scale = 1;                    // 1 is the renderer's default size

    // Image bytes (even empty ones), or a text that is not empty once spaces and tabs are
    // trimmed from both ends. Line breaks are not trimmed: a text of one line break counts.
    bool hasContent() const;

    // The record as canonical JSON; an absent text or image leaves no key. Throws JsonError
    // when a number is not finite.
    QByteArray encodedJSON() const;
    // Throws JsonError on malformed JSON, a missing required key, a wrong type, an unknown
    // anchor or bad Base64. Any version number is read, and kept.
    static WatermarkSpec decode(const QByteArray& json);

    // JSON: "schemaVersion", "color", "opacity", "angleDegrees", "anchor" and "scale"
    // required; "text" and "imageData" (Base64) optional.
    QJsonObject toJson() const;
    static WatermarkSpec fromJson(const QJsonValue& value, const QString& path = QString());

    bool operator==(const WatermarkSpec&) const = default;
};

size_t qHash(const WatermarkSpec& spec, size_t seed = 0) noexcept;
