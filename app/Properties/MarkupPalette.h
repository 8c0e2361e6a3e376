#pragma once

#include "MarkupModel/MarkupColor.h"

#include <QList>
#include <QString>

// The properties bar's named ink colours and line weights, and the colours it offers for
// fills, borders and text: "White" and then the inks.
class MarkupPalette
{
public:
    struct Entry
    {
        QString name;
        MarkupColor color;
    };
    // Eleven inks, every one opaque: Red, Blue, Green, Orange, Yellow, Magenta, Purple,
    // Teal, Brown, Grey, Black.
    static const QList<Entry>& colors();
    // 0.5, 1, 1.5, 2, 3, 5 points.
    static const QList<double>& lineWidths();
    // "White" first, then the inks in order.
    static const QList<Entry>& fillColors();
};
