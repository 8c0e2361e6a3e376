#pragma once

#include <QList>
#include <QString>

struct Markup;

// The text of a sheet's measurement legend.
class MeasurementLegend
{
public:
    static QString title() { return QStringLiteral("Measurements"); }
    static QString emptyBody() { return QStringLiteral("No measurements on this sheet"); }

    // The title, then one line per measurement of the sheet that is not a legend: its
    // name (the markup's text, else the type word) and its value, joined by " — ". Lines
    // are ordered by type name, then by id, so the text depends only on which markups
    // there are. No trailing line feed.
    static QString text(const QList<Markup>& markups);
};
