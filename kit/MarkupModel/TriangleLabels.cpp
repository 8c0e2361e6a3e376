/*
 * Provides the menu label of each slope format and the JSON and hash forms of a triangle's label
 * switches. toJson writes the four fields under fixed keys, and fromJson asks the reader for each
 * as required. The format is read and written as the enum itself, using the names given in
 * StoredEnumNames.
 */
#include "TriangleLabels.h"

#include "Hasher.h"
#include "JsonObjectReader.h"
#include "JsonObjectWriter.h"

QString displayName(TriangleSlopeFormat format)
{
    switch (format) {
    case TriangleSlopeFormat::ratio: return QStringLiteral("Ratio (1:20)");
    case TriangleSlopeFormat::percent: return QStringLiteral("Percent (5%)");
    case TriangleSlopeFormat::degrees: return QStringLiteral("Degrees (2.9\u00B0)");
    }
    // Reached only for a value outside the three enumerators; such a value gets an empty label.
    return QString();
}

QJsonObject TriangleLabels::toJson() const
{
    return JsonObjectWriter()
        .set(QStringLiteral("sides"), sides)
        .set(QStringLiteral("angles"), angles)
        .set(QStringLiteral("slope"), slope)
        .set(QStringLiteral("slopeFormat"), slopeFormat)
        .object();
}

TriangleLabels TriangleLabels::fromJson(const QJsonValue& value, const QString& path)
{
    const JsonObjectReader reader(value, path);
    // The braced list fills the fields in declaration order (sides, angles, slope, slopeFormat).
    // Reordering the fields would swap the values read.
    return {reader.required<bool>(QStringLiteral("sides")), reader.required<bool>(QStringLiteral("angles")),
            reader.required<bool>(QStringLiteral("slope")),
            reader.required<TriangleSlopeFormat>(QStringLiteral("slopeFormat"))};
}

size_t qHash(const TriangleLabels& labels, size_t seed) noexcept
{
    // Covers every field that operator== compares.
    return Hasher(seed).add(labels.sides).add(labels.angles).add(labels.slope).add(labels.slopeFormat).value();
}
