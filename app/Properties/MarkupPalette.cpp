/*
 * Holds the bar's fixed ink, fill and line-weight lists in function-local statics. Each list is
 * built once, on first call, and returned by reference.
 */
#include "MarkupPalette.h"

const QList<MarkupPalette::Entry>& MarkupPalette::colors()
{
    static const QList<Entry> list{
        {QStringLiteral("Red"), {0.85, 0.1, 0.1, 1}},     {QStringLiteral("Blue"), {0.16, 0.32, 0.85, 1}},
        {QStringLiteral("Green"), {0, 0.55, 0.24, 1}},    {QStringLiteral("Orange"), {0.95, 0.55, 0.05, 1}},
        {QStringLiteral("Yellow"), {1, 0.8, 0, 1}},       {QStringLiteral("Magenta"), {0.85, 0.1, 0.55, 1}},
        {QStringLiteral("Purple"), {0.5, 0.2, 0.75, 1}},  {QStringLiteral("Teal"), {0, 0.55, 0.6, 1}},
        {QStringLiteral("Brown"), {0.55, 0.35, 0.15, 1}}, {QStringLiteral("Grey"), {0.45, 0.45, 0.45, 1}},
        {QStringLiteral("Black"), {0.12, 0.12, 0.12, 1}},
    };
    return list;
}

const QList<double>& MarkupPalette::lineWidths()
{
    static const QList<double> list{0.5, 1, 1.5, 2, 3, 5};
    return list;
}

const QList<MarkupPalette::Entry>& MarkupPalette::fillColors()
{
    static const QList<Entry> list = [] {
        // Built once from colors(), so the fill list is White followed by the inks in the same
        // order, and later calls return that same list.
        QList<Entry> all{{QStringLiteral("White"), {1, 1, 1, 1}}};
        all.append(colors());
        return all;
    }();
    return list;
}
