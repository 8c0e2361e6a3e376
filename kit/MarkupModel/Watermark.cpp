/*
 * Maps watermark anchors to fractions of the page and reads, writes and hashes WatermarkSpec.
 * encodedJSON and decode wrap toJson and fromJson with canonical JSON, and qHash adds the fields
 * in the same order toJson writes them.
 */
#include "Watermark.h"

#include "CanonicalJson.h"
#include "Hasher.h"
#include "JsonObjectReader.h"
#include "JsonObjectWriter.h"
#include "TextBlanks.h"

QPointF relativePosition(WatermarkAnchor anchor)
{
    // On each axis, 0.22 and 0.78 sit equally far (0.28) from the centre. The enum lists rows from
    // the top, but y grows upwards, so the top row takes high (0.78) and the bottom row takes low.
    constexpr double low = 0.22;
    constexpr double mid = 0.5;
    constexpr double high = 0.78;
    switch (anchor) {
    case WatermarkAnchor::topLeft: return {low, high};
    case WatermarkAnchor::top: return {mid, high};
    case WatermarkAnchor::topRight: return {high, high};
    case WatermarkAnchor::left: return {low, mid};
    case WatermarkAnchor::center: return {mid, mid};
    case WatermarkAnchor::right: return {high, mid};
    case WatermarkAnchor::bottomLeft: return {low, low};
    case WatermarkAnchor::bottom: return {mid, low};
    case WatermarkAnchor::bottomRight: return {high, low};
    }
    // Only an anchor value outside the nine enumerators reaches this line, and it falls back to
    // the centre.
    return {mid, mid};
}

bool WatermarkSpec::hasContent() const
{
    // Only the presence of image bytes is tested, so an empty byte array still counts as content.
    if (imageData)
        return true;
    if (!text)
        return false;
    // Example: a text of only spaces and tabs has no content. Any other character, such as a
    // letter or a line break, is enough to count.
    for (const QChar c : *text) {
        if (!TextBlanks::isHorizontalSpace(c))
            return true;
    }
    return false;
}

QByteArray WatermarkSpec::encodedJSON() const
{
    return CanonicalJson::write(toJson());
}

WatermarkSpec WatermarkSpec::decode(const QByteArray& json)
{
    return fromJson(CanonicalJson::parseObject(json));
}

QJsonObject WatermarkSpec::toJson() const
{
    return JsonObjectWriter()
        .set(QStringLiteral("schemaVersion"), schemaVersion)
        .set(QStringLiteral("text"), text)
        .set(QStringLiteral("imageData"), imageData)
        .set(QStringLiteral("color"), color)
        .set(QStringLiteral("opacity"), opacity)
        .set(QStringLiteral("angleDegrees"), angleDegrees)
        .set(QStringLiteral("anchor"), anchor)
        .set(QStringLiteral("scale"), scale)
        .object();
}

WatermarkSpec WatermarkSpec::fromJson(const QJsonValue& value, const QString& path)
{
    const JsonObjectReader reader(value, path);
    WatermarkSpec spec;
    // Any schemaVersion is accepted and stored. Nothing here compares it with
    // currentSchemaVersion.
    spec.schemaVersion = reader.required<qint64>(QStringLiteral("schemaVersion"));
    // text and imageData stay absent when their keys are missing, so hasContent can still report a
    // record without either.
    spec.text = reader.optional<QString>(QStringLiteral("text"));
    spec.imageData = reader.optional<QByteArray>(QStringLiteral("imageData"));
    spec.color = reader.required<MarkupColor>(QStringLiteral("color"));
    spec.opacity = reader.required<double>(QStringLiteral("opacity"));
    spec.angleDegrees = reader.required<double>(QStringLiteral("angleDegrees"));
    spec.anchor = reader.required<WatermarkAnchor>(QStringLiteral("anchor"));
    spec.scale = reader.required<double>(QStringLiteral("scale"));
    return spec;
}

size_t qHash(const WatermarkSpec& spec, size_t seed) noexcept
{
    return Hasher(seed)
        .add(spec.schemaVersion)
        .add(spec.text)
        .add(spec.imageData)
        .add(spec.color)
        .add(spec.opacity)
        .add(spec.angleDegrees)
        .add(spec.anchor)
        .add(spec.scale)
        .value();
}
