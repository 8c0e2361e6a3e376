#pragma once

#include "MarkupModel/TableCellRange.h"

#include <QUuid>

// The picked cells of one table markup: pane state, never stored and never an undo step.
struct TableSelection
{
    QUuid markupID;
    TableCellRange range;

    bool operator==(const TableSelection&) const = default;
};
