#include "MeasurementLegend.h"

#include "MarkupModel/Markup.h"

#include <algorithm>

QString MeasurementLegend::text(const QList<Markup>& markups)
{
    // The page's markups come in no defined order; the legend lists them in a stable one.
    QList<Markup> sorted = markups;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const Markup& a, const Markup& b) { return a.id.toString() < b.id.toString(); });
    QStringList lines;
    for (const Markup& markup : sorted) {
        if (!markup.measurement || markup.measurement->type == MeasurementType::legend)
            continue;
        const QString value = markup.measurementValueText().value_or(QString());
        const QString name = markup.label.value_or(QString()).trimmed();
        lines.append(name.isEmpty() ? value : name + QStringLiteral(": ") + value);
    }
    if (lines.isEmpty())
        return QStringLiteral("No measurements on this sheet");
    return QStringLiteral("Measurements\n") + lines.join(QLatin1Char('\n'));
}
