#pragma once

#include <QString>
#include <QUuid>

// The detail library's folder tree on disk. For now: how details and folders are named
// there. The store's reading and writing come with the library controller.
class DetailLibraryStore
{
public:
    DetailLibraryStore() = delete;

    static constexpr const char* fileExtension = "ambrelithdetail";
    static constexpr const char* inboxFolderName = "Inbox";
    // The most a name keeps, in characters (grapheme clusters).
    static constexpr int maximumNameLength = 80;
    // The most bytes of one file or folder name the file systems in use take.
    static constexpr int maximumComponentBytes = 255;

    // A name made safe as a file or folder name: "/" and ":" become "-", line breaks and
    // control characters spaces, white space trimmed, at most 80 characters, leading full
    // stops "_" (a name never hides its file or addresses "." or ".."), within maxBytes of
    // UTF-8 cut at a character boundary; "Detail" when nothing is left.
    static QString sanitizedComponent(const QString& name, int maxBytes = maximumComponentBytes);
    // "<sanitized name> <first eight characters of the id>.ambrelithdetail", within 255 bytes.
    static QString fileName(const QString& name, const QUuid& id);
};
