#pragma once

#include "Measurement/MeasurementUnit.h"
#include "TriangleCase.h"
#include "TriangleLabels.h"
#include "TriangleValue.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <cstddef>
#include <optional>

// What defines a triangle markup: which values were given, its scale and unit,
// and which labels it shows.
struct TriangleSpec
{
    QList<TriangleValue> given;       // the keys of the chosen solving case
    double unitsPerPoint = 1;         // length units per page point
    bool usesPageScale = false;       // lengths follow a real scale (unitsPerPoint is mm per point)
    MeasurementUnit unit = MeasurementUnit::millimetres; // shown when usesPageScale
    qint64 precision = 0;             // decimals of the side texts; below 0 counts as 0
    TriangleLabels labels;

    // A precision left absent becomes 2 for metres on the page scale, else 0.
    static TriangleSpec make(const QList<TriangleValue>& given, double unitsPerPoint, bool usesPageScale,
                             MeasurementUnit unit, std::optional<qint64> precision,
                             const TriangleLabels& labels);

    // The record that stands in for a triangle markup without one: the three sides given,
    // one unit per point, no page scale, millimetres, 0 decimals, every label on, ratio.
    static TriangleSpec defaultSpec();

    // The case whose keys are given, or the default case when none has them.
    TriangleCase solverCase() const;
    // The unit written after side lengths: "mm" or "m" on the page scale, else empty.
    QString sideSuffix() const;
    // Side-length units per page point: unitsPerPoint, in metres for a metres triangle on
    // the page scale.
    double pointsToUnit() const;

    // JSON: "given" (array of letters), "unitsPerPoint", "usesPageScale", "unit",
    // "precision", "labels"; all required.
    QJsonObject toJson() const;
    static TriangleSpec fromJson(const QJsonValue& value, const QString& path = QString());

    bool operator==(const TriangleSpec&) const = default;
};

size_t qHash(const TriangleSpec& spec, size_t seed = 0) noexcept;
