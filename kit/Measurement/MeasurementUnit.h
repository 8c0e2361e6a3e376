#pragma once

#include "MarkupModel/StoredEnum.h"

#include <QString>

// Unit of a measurement's readout (and of a triangle's side texts).
enum class MeasurementUnit {
    millimetres,
    metres,
};

template <>
struct StoredEnumNames<MeasurementUnit>
{
    static constexpr std::array<const char*, 2> names{"millimetres", "metres"};
};

// "mm" or "m".
QString suffix(MeasurementUnit unit);
// The suffix followed by "²" / "³".
QString areaSuffix(MeasurementUnit unit);
QString volumeSuffix(MeasurementUnit unit);
// Decimals a new readout gets: 0 for millimetres, 2 for metres.
qint64 defaultPrecision(MeasurementUnit unit);
