#pragma once

#include "MarkupModel/Markup.h"

#include <QList>
#include <QString>

#include <functional>

// A drawing's measurements, counts, callouts and noted revision clouds as spreadsheet
// text: one row per item with its sheet, type, number, words and, for measurements, the
// real-world value, unit and thickness. Only makes text; writes no file. The format is
// exact: comma-separated, a line feed after every line (the last too), no byte-order mark,
// quotes only around fields that hold a comma, a double quote, a line feed or a carriage
// return. Numbers never follow the locale. Pure apart from the sheet-name function.
class MeasurementCSV
{
public:
    MeasurementCSV() = delete;

    // "Sheet,Type,Number,Label,Text,Value,Unit,Thickness".
    static QString header();
    // Whether any markup gives a row: a length, path, area or count measurement (legends
    // never), or, without measurement information, a callout or a cloud with a note.
    static bool hasRows(const QList<Markup>& markups);
    // The header and one row per markup that gives one, sorted by sheet, type name, number
    // (unnumbered last) and upper-case id. sheetName names a 0-based page index.
    static QString csv(const QList<Markup>& markups, const std::function<QString(int)>& sheetName);

private:
    static bool givesRow(const Markup& markup);
    static QString typeName(const Markup& markup);
    static QString row(const Markup& markup, const QString& sheet);
};
