#pragma once

#include "MarkupModel/StoredEnum.h"

// What a measurement markup measures.
enum class MeasurementType {
    length, // a straight two-point distance
    path,   // a polyline through all points
    area,   // the polygon closed over all points (a volume when a thickness is set)
    count,  // one marker per point
    legend, // a text box listing the sheet's measurements
};

template <>
struct StoredEnumNames<MeasurementType>
{
    static constexpr std::array<const char*, 5> names{"length", "path", "area", "count", "legend"};
};
