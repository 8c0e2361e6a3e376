/*
 * Builds the legend's text: a title line, then one line for each measurement markup that is not
 * itself a legend. Lines are ordered by stored type name and then by upper-case id, and each shows
 * a name, a dash and the formatted value. With no such markup, the title is followed by the
 * empty-body text.
 */
#include "MeasurementLegend.h"

#include "MarkupModel/Markup.h"

#include <algorithm>

namespace {

QString typeWord(const MeasurementInfo& info)
{
    switch (info.type) {
    case MeasurementType::length:
        return QStringLiteral("Length");
    case MeasurementType::path:
        return QStringLiteral("Path");
    case MeasurementType::area:
        // An area with a thickness is named Volume, in step with measurementValueText, which
        // reports a volume for it.
        return info.reportsVolume() ? QStringLiteral("Volume") : QStringLiteral("Area");
    case MeasurementType::count:
        return QStringLiteral("Count");
    case MeasurementType::legend:
        break;
    }
    // Legends, and any type value outside the switch, fall back to a generic word.
    return QStringLiteral("Measurement");
}

} // namespace

QString MeasurementLegend::text(const QList<Markup>& markups)
{
    struct Line
    {
        QString type;
        QString id;
        // These pointers stay valid because the markups list is not changed while the text is
        // built.
        const Markup* markup;
    };
    QList<Line> listed;
    for (const Markup& markup : markups) {
        if (!markup.measurement || markup.measurement->type == MeasurementType::legend)
            continue;
        listed.append(
            {storedName(markup.measurement->type), markup.id.toString(QUuid::WithoutBraces).toUpper(), &markup});
    }
    if (listed.isEmpty())
        return title() + QLatin1Char('\n') + emptyBody();
    // Sorting by stored type name and then by id makes the order independent of the input order.
    // The stable sort keeps the input order only for lines with equal type and id.
    std::stable_sort(listed.begin(), listed.end(), [](const Line& a, const Line& b) {
        if (a.type != b.type)
            return a.type < b.type;
        return a.id < b.id;
    });
    QStringList lines{title()};
    for (const Line& line : listed) {
        const Markup& markup = *line.markup;
        // A markup's own non-empty text names its line; otherwise the type word does.
        const QString name = markup.text && !markup.text->isEmpty() ? *markup.text : typeWord(*markup.measurement);
        // When there is no value, the line ends right after the dash.
        lines.append(name + QStringLiteral(" — ") + markup.measurementValueText().value_or(QString()));
    }
    return lines.join(QLatin1Char('\n'));
}
