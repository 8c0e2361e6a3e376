#include "BuiltinToolSets.h"

std::optional<QString> BuiltinToolSets::profilePickerFamily(const QUuid&)
{
    return std::nullopt;
}
