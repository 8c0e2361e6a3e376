#pragma once

#include "ToolLibrary.h"

// The tool library's format version and its migration.
class ToolLibrarySchema
{
public:
    ToolLibrarySchema() = delete;

    // The format this program writes, and the newest it reads.
    static constexpr qint64 current = 1;

    // The library in the current format with every markup migrated to the current markup
    // format. Throws MarkupSchema::MigrationError for a newer library (supported 1) or the
    // first markup that cannot be migrated; nothing is partly migrated. 1, 0 and below read
    // as 1.
    static ToolLibrary migrate(const ToolLibrary& library);
    // The set's markups migrated, in order; throws the first markup's migration error.
    static ToolSet migrateMarkups(const ToolSet& set);
};
