/*
 * Maps a measurement unit to its readout suffixes and default decimals; the area and volume forms
 * append a superscript to the plain suffix.
 */
#include "MeasurementUnit.h"

QString suffix(MeasurementUnit unit)
{
    switch (unit) {
    case MeasurementUnit::millimetres: return QStringLiteral("mm");
    case MeasurementUnit::metres: return QStringLiteral("m");
    }
    // Reached only for a value outside the two units, giving an empty suffix.
    return QString();
}

QString areaSuffix(MeasurementUnit unit)
{
    return suffix(unit) + QChar(0x00B2);
}

QString volumeSuffix(MeasurementUnit unit)
{
    return suffix(unit) + QChar(0x00B3);
}

qint64 defaultPrecision(MeasurementUnit unit)
{
    return unit == MeasurementUnit::metres ? 2 : 0;
}
