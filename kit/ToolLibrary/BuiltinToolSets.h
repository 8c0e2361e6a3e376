#pragma once

#include <QString>
#include <QUuid>

#include <optional>

// The tool sets that ship with the program.
class BuiltinToolSets
{
public:
    // The section family whose picker tool has this id; absent for any other tool. No
    // built-in set carries a picker tool yet, so every id answers absent.
    static std::optional<QString> profilePickerFamily(const QUuid& toolID);
};
