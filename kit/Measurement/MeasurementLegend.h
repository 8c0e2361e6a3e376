#pragma once

#include <QList>
#include <QString>

struct Markup;

// The text of a sheet's measurement legend.
class MeasurementLegend
{
public:
    // "Measurements", then one line per measurement markup (legends skipped), each its
    // name, when it has one, and its value; "No measurements on this sheet" when there is
    // none.
    static QString text(const QList<Markup>& markups);
};
