#pragma once

#include "CountSymbol.h"
#include "MeasurementType.h"
#include "MeasurementUnit.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <cstddef>
#include <optional>

// The settings of a measurement markup (the markup's field "measurement"): what is
// measured, the scale it was measured at, the unit and decimals of its readout, and the
// options of counts and areas. The formatters turn page points into readout texts; they
// never fail and never follow the locale.
struct MeasurementInfo
{
    MeasurementType type = MeasurementType::length;
    // Real millimetres per page point when the measurement was made; 0 for a legend and
    // for a count on an uncalibrated sheet.
    double mmPerPoint = 0;
    MeasurementUnit unit = MeasurementUnit::millimetres;
    // Decimals of the readout. A negative value formats as 0, and more than 15 as 15.
    qint64 precision = 0;
    std::optional<CountSymbol> symbol;  // marker of a count; absent: cross
    std::optional<double> symbolSize;   // marker size of a count, page points; absent: 10
    std::optional<double> thicknessMM;  // depth of an area; above 0 the area reports a volume
    std::optional<bool> showsLabel;     // draw the markup's text with the value; absent: yes

    static constexpr double defaultSymbolSize = 10;

    // A precision left absent becomes the unit's default (0 for millimetres, 2 for metres).
    // showsLabel comes before thicknessMM here, as every caller lists them.
    static MeasurementInfo make(MeasurementType type, double mmPerPoint, MeasurementUnit unit,
                                std::optional<qint64> precision = std::nullopt,
                                std::optional<CountSymbol> symbol = std::nullopt,
                                std::optional<double> symbolSize = std::nullopt,
                                std::optional<bool> showsLabel = std::nullopt,
                                std::optional<double> thicknessMM = std::nullopt);

    CountSymbol resolvedSymbol() const { return symbol.value_or(CountSymbol::cross); }
    double resolvedSymbolSize() const { return symbolSize.value_or(defaultSymbolSize); }
    bool resolvedShowsLabel() const { return showsLabel.value_or(true); }
    // thicknessMM when it is set and greater than 0.
    std::optional<double> resolvedThickness() const;
    // An area with a thickness above 0.
    bool reportsVolume() const;
    // Length, path and area depend on the scale; count and legend do not.
    bool usesPageScale() const;

    // Square page points to mm² (or m² for metres).
    double areaValue(double pointsSquared) const;
    // Square page points times the thickness to mm³ (or m³); absent without a thickness.
    std::optional<double> volumeValue(double pointsSquared) const;

    // "1234 mm", "1.23 m": page points × mmPerPoint (÷ 1000 for metres), precision
    // decimals, one space, the unit's suffix.
    QString formattedLength(double points) const;
    // The same for areaValue with "mm²" or "m²".
    QString formattedArea(double pointsSquared) const;
    // The same for volumeValue with "mm³" or "m³"; absent without a thickness. It does not
    // look at type.
    std::optional<QString> formattedVolume(double pointsSquared) const;
    // The thickness in millimetres, rounded to two decimals and shown without decimals
    // when whole: "150 mm", "12.50 mm"; absent without a thickness.
    std::optional<QString> formattedThickness() const;

    // JSON: "type", "mmPerPoint", "unit", "precision" always (required when read);
    // "symbol", "symbolSize", "thicknessMM", "showsLabel" only when present.
    QJsonObject toJson() const;
    static MeasurementInfo fromJson(const QJsonValue& value, const QString& path = QString());

    bool operator==(const MeasurementInfo&) const = default;
};

size_t qHash(const MeasurementInfo& info, size_t seed = 0) noexcept;
