/*
 * Builds, reads, serializes and hashes the TriangleSpec record. make and defaultSpec produce
 * records, and solverCase, sideSuffix and pointsToUnit derive values from the stored fields.
 * toJson and fromJson use the same six keys, and qHash adds the fields in declaration order, the
 * same fields operator== compares.
 */
#include "TriangleSpec.h"

#include "Hasher.h"
#include "JsonObjectReader.h"
#include "JsonObjectWriter.h"

TriangleSpec TriangleSpec::make(const QList<TriangleValue>& given, double unitsPerPoint, bool usesPageScale,
                                MeasurementUnit unit, std::optional<qint64> precision,
                                const TriangleLabels& labels)
{
    // Example: metres on the page scale with no precision gives 2, while millimetres or no page
    // scale gives 0. An explicit precision, even a negative one, is kept exactly as given.
    const qint64 resolved = precision ? *precision
                                      : (usesPageScale && unit == MeasurementUnit::metres ? 2 : 0);
    return {given, unitsPerPoint, usesPageScale, unit, resolved, labels};
}

TriangleSpec TriangleSpec::defaultSpec()
{
    return {triangleSides(), 1, false, MeasurementUnit::millimetres, 0, TriangleLabels{}};
}

TriangleCase TriangleSpec::solverCase() const
{
    // When no case matches the given keys, the default case is used, so a caller always gets a
    // case to solve with.
    return TriangleCase::matching(given).value_or(TriangleCase::defaultCase());
}

QString TriangleSpec::sideSuffix() const
{
    return usesPageScale ? suffix(unit) : QString();
}

double TriangleSpec::pointsToUnit() const
{
    // Example: unitsPerPoint 0.5 mm per point with metres on the page scale gives 0.0005 m per
    // point. Every other combination returns unitsPerPoint unchanged.
    return usesPageScale && unit == MeasurementUnit::metres ? unitsPerPoint / 1000 : unitsPerPoint;
}

QJsonObject TriangleSpec::toJson() const
{
    return JsonObjectWriter()
        .set(QStringLiteral("given"), given)
        .set(QStringLiteral("unitsPerPoint"), unitsPerPoint)
        .set(QStringLiteral("usesPageScale"), usesPageScale)
        .set(QStringLiteral("unit"), unit)
        .set(QStringLiteral("precision"), precision)
        .set(QStringLiteral("labels"), labels)
        .object();
}

TriangleSpec TriangleSpec::fromJson(const QJsonValue& value, const QString& path)
{
    const JsonObjectReader reader(value, path);
    // Unlike make, this stores precision as read, with no default for metres, so a stored record
    // comes back with its own precision.
    return {reader.required<QList<TriangleValue>>(QStringLiteral("given")),
            reader.required<double>(QStringLiteral("unitsPerPoint")),
            reader.required<bool>(QStringLiteral("usesPageScale")),
            reader.required<MeasurementUnit>(QStringLiteral("unit")),
            reader.required<qint64>(QStringLiteral("precision")),
            reader.required<TriangleLabels>(QStringLiteral("labels"))};
}

size_t qHash(const TriangleSpec& spec, size_t seed) noexcept
{
    return Hasher(seed)
        .add(spec.given)
        .add(spec.unitsPerPoint)
        .add(spec.usesPageScale)
        .add(spec.unit)
        .add(spec.precision)
        .add(spec.labels)
        .value();
}
