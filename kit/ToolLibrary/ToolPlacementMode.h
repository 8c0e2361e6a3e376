#pragma once

#include "MarkupModel/StoredEnum.h"

// How a library tool is used: placed again as it was saved, or lending its look to the
// matching drawing tool.
enum class ToolPlacementMode { stamp, style };

template <> struct StoredEnumNames<ToolPlacementMode>
{
    static constexpr std::array<const char*, 2> names{"stamp", "style"};
};
