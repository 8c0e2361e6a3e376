#pragma once

#include "DetailLibrary/DetailLibraryStore.h"

#include <QString>

#include <optional>

// The text lines of a detail's card in the detail library window, below its name: how it is
// organised (company · type), where it lies (its innermost folder, "Library" at the root),
// where it came from, and when it was added and last changed.
class DetailCard
{
public:
    DetailCard() = delete;

    static std::optional<QString> organisingLine(const DetailRecord& record);
    static std::optional<QString> originLine(const DetailRecord& record);
    static QString stampLine(const DetailRecord& record);
    // A capture or modification date (seconds since the record's reference date) in the
    // user's locale, as cards and table rows show it.
    static QString dateText(double seconds);
    // "Library" for a detail kept in the library folder itself.
    static QString folderLabel(const DetailLibraryStore::Entry& entry, const QString& rootDirectory);
    // The tags line: the tags in their order, joined by " · "; empty without tags.
    static QString tagsLine(const DetailRecord& record);
    // Every line of the card, one after the other, for a screen reader.
    static QString accessibleText(const DetailLibraryStore::Entry& entry, const QString& rootDirectory);
};
