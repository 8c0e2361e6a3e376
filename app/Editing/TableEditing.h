#pragma once

#include "MarkupModel/TableCellRange.h"

#include <QUuid>

// The picked cells of one table markup.
struct TableSelection
{
    QUuid markupID;
    TableCellRange range;

    bool operator==(const TableSelection&) const = default;
};
