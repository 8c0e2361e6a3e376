#pragma once

#include "StoredEnum.h"

// Horizontal alignment of text in its box (markup text and table cells). Centre comes
// first and left last.
enum class MarkupTextAlignment {
    center,
    right,
    left,
};

template <>
struct StoredEnumNames<MarkupTextAlignment>
{
    static constexpr std::array<const char*, 3> names{"center", "right", "left"};
};
