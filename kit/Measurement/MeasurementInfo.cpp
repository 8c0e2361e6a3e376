/*
 * Builds MeasurementInfo records, converts page points to millimetres or metres, formats readouts,
 * and reads, writes and hashes the record. make fills in a default precision and fromJson clamps
 * it. Every readout goes through readout, which joins DecimalFormat::fixed, one space and a unit
 * suffix. resolvedThickness gates everything about volume: reportsVolume, volumeValue,
 * formattedVolume and formattedThickness all give nothing unless the thickness is above 0.
 */
#include "MeasurementInfo.h"

#include "DecimalFormat.h"
#include "MarkupModel/Hasher.h"
#include "MarkupModel/JsonObjectReader.h"
#include "MarkupModel/JsonObjectWriter.h"

#include <algorithm>
#include <cmath>

namespace {

QString readout(double value, qint64 precision, const QString& suffix)
{
    // Example: readout(1.234, 2, "m") gives "1.23 m".
    return DecimalFormat::fixed(value, precision) + u' ' + suffix;
}

} // namespace

MeasurementInfo MeasurementInfo::make(MeasurementType type, double mmPerPoint, MeasurementUnit unit,
                                      std::optional<qint64> precision, std::optional<CountSymbol> symbol,
                                      std::optional<double> symbolSize, std::optional<bool> showsLabel,
                                      std::optional<double> thicknessMM)
{
    MeasurementInfo info;
    info.type = type;
    info.mmPerPoint = mmPerPoint;
    info.unit = unit;
    // An absent precision takes the unit's default. A given precision is stored unclamped here,
    // unlike in fromJson.
    info.precision = precision.value_or(defaultPrecision(unit));
    info.symbol = symbol;
    info.symbolSize = symbolSize;
    info.thicknessMM = thicknessMM;
    info.showsLabel = showsLabel;
    return info;
}

std::optional<double> MeasurementInfo::resolvedThickness() const
{
    // A thickness of zero, a negative thickness or NaN counts as none.
    if (thicknessMM && *thicknessMM > 0)
        return thicknessMM;
    return std::nullopt;
}

bool MeasurementInfo::reportsVolume() const
{
    return type == MeasurementType::area && resolvedThickness().has_value();
}

bool MeasurementInfo::usesPageScale() const
{
    return type == MeasurementType::length || type == MeasurementType::path || type == MeasurementType::area;
}

double MeasurementInfo::areaValue(double pointsSquared) const
{
    const double squareMM = pointsSquared * mmPerPoint * mmPerPoint;
    // The scale applies twice for an area. Example: 100 square points at 2 mm per point gives 400
    // mm², or 0.0004 m² for metres, since 1000² = 1 000 000.
    return unit == MeasurementUnit::metres ? squareMM / 1'000'000 : squareMM;
}

std::optional<double> MeasurementInfo::volumeValue(double pointsSquared) const
{
    const auto thickness = resolvedThickness();
    if (!thickness)
        return std::nullopt;
    const double cubicMM = pointsSquared * mmPerPoint * mmPerPoint * *thickness;
    // Metres divide by 1000³, because 1 000 000 000 mm³ make 1 m³.
    return unit == MeasurementUnit::metres ? cubicMM / 1'000'000'000 : cubicMM;
}

QString MeasurementInfo::formattedLength(double points) const
{
    const double mm = points * mmPerPoint;
    // Example: 500 points at 2 mm per point is 1000 mm; in metres with precision 2 that reads
    // "1.00 m".
    return readout(unit == MeasurementUnit::metres ? mm / 1000 : mm, precision, suffix(unit));
}

QString MeasurementInfo::formattedArea(double pointsSquared) const
{
    return readout(areaValue(pointsSquared), precision, areaSuffix(unit));
}

std::optional<QString> MeasurementInfo::formattedVolume(double pointsSquared) const
{
    const auto volume = volumeValue(pointsSquared);
    if (!volume)
        return std::nullopt;
    return readout(*volume, precision, volumeSuffix(unit));
}

std::optional<QString> MeasurementInfo::formattedThickness() const
{
    const auto thickness = resolvedThickness();
    if (!thickness)
        return std::nullopt;
    // Example: 12.499 rounds to 12.5, which is not whole, so it shows "12.50 mm"; 149.999 rounds
    // to 150 and shows "150 mm".
    const double rounded = std::round(*thickness * 100) / 100;
    const bool whole = rounded == std::floor(rounded);
    return DecimalFormat::fixed(rounded, whole ? 0 : 2) + QStringLiteral(" mm");
}

QJsonObject MeasurementInfo::toJson() const
{
    return JsonObjectWriter()
        .set(QStringLiteral("type"), type)
        .set(QStringLiteral("mmPerPoint"), mmPerPoint)
        .set(QStringLiteral("unit"), unit)
        .set(QStringLiteral("precision"), precision)
        .set(QStringLiteral("symbol"), symbol)
        .set(QStringLiteral("symbolSize"), symbolSize)
        .set(QStringLiteral("thicknessMM"), thicknessMM)
        .set(QStringLiteral("showsLabel"), showsLabel)
        .object();
}

MeasurementInfo MeasurementInfo::fromJson(const QJsonValue& value, const QString& path)
{
    const JsonObjectReader reader(value, path);
    MeasurementInfo info;
    info.type = reader.required<MeasurementType>(QStringLiteral("type"));
    info.mmPerPoint = reader.required<double>(QStringLiteral("mmPerPoint"));
    info.unit = reader.required<MeasurementUnit>(QStringLiteral("unit"));
    // A file may hold any number here; every reader (the bar's fields, the texts, the
    // spreadsheet) formats with it, so it is brought into what a text can show once, here.
    info.precision =
        std::clamp<qint64>(reader.required<qint64>(QStringLiteral("precision")), 0, DecimalFormat::maxDecimals);
    // Missing optional keys stay absent, so the resolved getters supply their defaults when read.
    info.symbol = reader.optional<CountSymbol>(QStringLiteral("symbol"));
    info.symbolSize = reader.optional<double>(QStringLiteral("symbolSize"));
    info.thicknessMM = reader.optional<double>(QStringLiteral("thicknessMM"));
    info.showsLabel = reader.optional<bool>(QStringLiteral("showsLabel"));
    return info;
}

size_t qHash(const MeasurementInfo& info, size_t seed) noexcept
{
    // Every field is hashed in declaration order, the same fields the defaulted operator==
    // compares.
    return Hasher(seed)
        .add(info.type)
        .add(info.mmPerPoint)
        .add(info.unit)
        .add(info.precision)
        .add(info.symbol)
        .add(info.symbolSize)
        .add(info.thicknessMM)
        .add(info.showsLabel)
        .value();
}
