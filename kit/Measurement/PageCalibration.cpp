#include "PageCalibration.h"

#include "DecimalFormat.h"
#include "MarkupModel/Hasher.h"
#include "MarkupModel/JsonObjectReader.h"
#include "MarkupModel/JsonObjectWriter.h"

#include <cmath>

QString PageCalibration::scaleLabel(double userUnit) const
{
    const double ratio = impliedScaleRatio(userUnit);
    const double rounded = std::round(ratio); // halves away from zero
    // The whole-number form needs a ratio that fits a 64-bit integer; a larger one (a
    // typed known length can make it) takes the one-decimal form.
    if (rounded >= 1 && rounded < 9.0e18 && std::abs(ratio - rounded) / rounded < 0.002)
        return QStringLiteral("1:") + QString::number(static_cast<qint64>(rounded));
    return QStringLiteral("1:") + DecimalFormat::fixed(ratio, 1);
}

QJsonObject PageCalibration::toJson() const
{
    return JsonObjectWriter().set(QStringLiteral("mmPerPoint"), mmPerPoint).object();
}

PageCalibration PageCalibration::fromJson(const QJsonValue& value, const QString& path)
{
    const JsonObjectReader reader(value, path);
    return {reader.required<double>(QStringLiteral("mmPerPoint"))};
}

size_t qHash(const PageCalibration& calibration, size_t seed) noexcept
{
    return Hasher(seed).add(calibration.mmPerPoint).value();
}
