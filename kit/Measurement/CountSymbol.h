#pragma once

#include "MarkupModel/StoredEnum.h"

// The marker drawn at each point of a count; cross is the default.
enum class CountSymbol {
    cross,
    tick,
    circle,
    dot,
    square,
    triangle,
    diamond,
    slash,
};

template <>
struct StoredEnumNames<CountSymbol>
{
    static constexpr std::array<const char*, 8> names{
        "cross", "tick", "circle", "dot", "square", "triangle", "diamond", "slash",
    };
};
