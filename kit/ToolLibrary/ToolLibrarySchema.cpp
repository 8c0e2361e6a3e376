/*
 * Brings a loaded library to the current format. A newer version is rejected before any copying,
 * and every markup of every tool in every set is passed through MarkupSchema::migrate.
 */
#include "ToolLibrarySchema.h"

#include "MarkupModel/MarkupSchema.h"

ToolSet ToolLibrarySchema::migrateMarkups(const ToolSet& set)
{
    ToolSet migrated = set;
    for (SavedTool& tool : migrated.tools) {
        for (Markup& markup : tool.markups)
            markup = MarkupSchema::migrate(markup);
    }
    return migrated;
}

ToolLibrary ToolLibrarySchema::migrate(const ToolLibrary& library)
{
    if (library.schemaVersion > current)
        throw MarkupSchema::MigrationError::tooNew(library.schemaVersion, current);
    // Works on a copy, so the caller's library is untouched when a markup migration throws.
    ToolLibrary migrated = library;
    migrated.schemaVersion = current;
    for (ToolSet& set : migrated.sets)
        set = migrateMarkups(set);
    return migrated;
}
