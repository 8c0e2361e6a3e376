/*
 * Turns markups into CSV text. csv() keeps the markups that givesRow() accepts, sorts them by
 * page, type name, number and id, then builds each line with row(), whose fields all pass through
 * escaped(). Measurement values are computed from page points using the measurement's scale, unit
 * and precision; other rows carry number, label and text instead.
 */
#include "MeasurementCSV.h"

#include "Measurement/DecimalFormat.h"
#include "Measurement/MeasurementUnit.h"

#include <algorithm>
#include <charconv>

namespace {

QString escaped(const QString& field)
{
    // A field without the four special characters goes out bare; otherwise inner quotes are
    // doubled and the whole field quoted, so say "hi", twice becomes "say ""hi"", twice".
    if (!field.contains(u',') && !field.contains(u'"') && !field.contains(u'\n') && !field.contains(u'\r'))
        return field;
    QString quoted = field;
    quoted.replace(u'"', QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

// printf's "%g": up to six significant digits, no trailing zeros.
QString general(double value)
{
    char buffer[64];
    // std::to_chars ignores the locale, so the decimal point is always a full stop: 2.5 gives
    // "2.5" and 1234567 gives "1.23457e+06".
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 6);
    if (result.ec != std::errc())
        return QString();
    return QString::fromLatin1(buffer, result.ptr - buffer);
}

} // namespace

QString MeasurementCSV::header()
{
    return QStringLiteral("Sheet,Type,Number,Label,Text,Value,Unit,Thickness");
}

bool MeasurementCSV::givesRow(const Markup& markup)
{
    // A markup with measurement information is decided by its measurement type alone; its kind is
    // not looked at.
    if (markup.measurement)
        return markup.measurement->type != MeasurementType::legend;
    return markup.kind == MarkupKind::callout || (markup.kind == MarkupKind::cloud && markup.cloudHasNote());
}

bool MeasurementCSV::hasRows(const QList<Markup>& markups)
{
    return std::any_of(markups.begin(), markups.end(), [](const Markup& markup) { return givesRow(markup); });
}

QString MeasurementCSV::typeName(const Markup& markup)
{
    if (markup.measurement) {
        switch (markup.measurement->type) {
        case MeasurementType::length:
            return QStringLiteral("Length");
        case MeasurementType::path:
            return QStringLiteral("Path");
        case MeasurementType::area:
            return markup.measurement->reportsVolume() ? QStringLiteral("Volume") : QStringLiteral("Area");
        case MeasurementType::count:
            return QStringLiteral("Count");
        case MeasurementType::legend:
            // A legend falls through to "Callout"; givesRow() keeps legends out of the rows.
            break;
        }
        return QStringLiteral("Callout");
    }
    return markup.kind == MarkupKind::cloud ? QStringLiteral("Cloud") : QStringLiteral("Callout");
}

QString MeasurementCSV::row(const Markup& markup, const QString& sheet)
{
    const QString type = typeName(markup);
    QString number, label, text, value, unit, thickness;
    if (const std::optional<MeasurementInfo>& info = markup.measurement) {
        // A measurement's Label cell falls back to its text when it has no label, and its Text
        // cell stays empty.
        label = markup.label.value_or(markup.text.value_or(QString()));
        // A negative precision is clamped to zero decimals.
        const qint64 decimals = std::max<qint64>(info->precision, 0);
        const double m = info->mmPerPoint;
        const bool metres = info->unit == MeasurementUnit::metres;
        switch (info->type) {
        case MeasurementType::length:
        case MeasurementType::path:
            // mmPerPoint turns the length in points into millimetres, divided by 1000 for metres:
            // 100 points at 0.5 mm per point with 2 decimals gives "50.00", or "0.05" in metres.
            value = DecimalFormat::fixed(m * markup.measuredPointsLength() / (metres ? 1000.0 : 1.0), decimals);
            unit = suffix(info->unit);
            break;
        case MeasurementType::area:
            if (const std::optional<double> volume = info->volumeValue(markup.measuredPointsArea())) {
                value = DecimalFormat::fixed(*volume, decimals);
                unit = volumeSuffix(info->unit);
                thickness = general(*info->resolvedThickness());
            } else {
                value = DecimalFormat::fixed(info->areaValue(markup.measuredPointsArea()), decimals);
                unit = areaSuffix(info->unit);
            }
            break;
        case MeasurementType::count:
            // A count's value is the number of its points.
            value = QString::number(markup.points.size());
            break;
        case MeasurementType::legend:
            break;
        }
    } else {
        if (markup.number)
            number = QString::number(*markup.number);
        label = markup.label.value_or(QString());
        text = markup.text.value_or(QString());
    }
    // The field order matches header(); an empty string gives an empty cell.
    const QStringList fields{sheet, type, number, label, text, value, unit, thickness};
    QStringList cells;
    cells.reserve(fields.size());
    for (const QString& field : fields)
        cells.append(escaped(field));
    return cells.join(u',');
}

QString MeasurementCSV::csv(const QList<Markup>& markups, const std::function<QString(int)>& sheetName)
{
    struct Entry
    {
        const Markup* markup;
        QString type;
        QString id;
    };
    std::vector<Entry> entries;
    for (const Markup& markup : markups) {
        if (givesRow(markup))
            entries.push_back({&markup, typeName(markup), markup.id.toString(QUuid::WithoutBraces).toUpper()});
    }
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        if (a.markup->pageIndex != b.markup->pageIndex)
            return a.markup->pageIndex < b.markup->pageIndex;
        // Type names compare by code unit: Area, Callout, Cloud, Count, Length, Path, Volume.
        if (a.type != b.type)
            return a.type < b.type;
        const std::optional<qint64>& na = a.markup->number;
        const std::optional<qint64>& nb = b.markup->number;
        // A numbered entry sorts before an unnumbered one.
        if (na.has_value() != nb.has_value())
            return na.has_value();
        if (na && *na != *nb)
            return *na < *nb;
        // The id breaks the remaining ties, so rows with equal sheet, type and number come out in
        // id order.
        return a.id < b.id;
    });
    QString text = header() + u'\n';
    for (const Entry& entry : entries)
        text += row(*entry.markup, sheetName(int(entry.markup->pageIndex))) + u'\n';
    return text;
}
