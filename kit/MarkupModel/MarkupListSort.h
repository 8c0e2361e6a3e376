#pragma once

#include "StoredEnum.h"

#include <QString>

// The orders of the markups list. Stored (the setting "markupListSort") as its case name;
// the cases in the order the sort menu shows them.
enum class MarkupListSort {
    sheet, // by sheet, then identifier
    type,  // by type name, then as by sheet
    text,  // by list text, markups without text last, then as by sheet
};

template <> struct StoredEnumNames<MarkupListSort>
{
    static constexpr std::array<const char*, 3> names{"sheet", "type", "text"};
};

// "Sheet", "Type", "Text".
QString displayName(MarkupListSort sort);
