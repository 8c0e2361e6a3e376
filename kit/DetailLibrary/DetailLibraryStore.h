#pragma once

#include "DetailRecord.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <functional>
#include <stdexcept>

// The detail library's folder tree on disk: one detail file per detail in folders under a
// root, new details filed in "Inbox". Files are written atomically; the tree on disk is the
// whole truth, and the store keeps nothing but its root, so one store serves several threads.
class DetailLibraryStore
{
public:
    // A file or folder that could not be read, written, created or moved.
    class FileError : public std::runtime_error
    {
    public:
        explicit FileError(const QString& message) : std::runtime_error(message.toStdString()), m_message(message) {}
        QString description() const { return m_message; }

    private:
        QString m_message;
    };

    // One readable detail file.
    struct Entry
    {
        DetailRecord record; // migrated
        QString fileURL;     // under the root, also when reached through a link
        QString searchText;  // searchText(record), made by the scan so that a search only compares
        bool operator==(const Entry&) const = default;
    };

    // One folder of the tree: its details and subfolders, each sorted by name.
    struct Folder
    {
        QString name;
        QString url;
        QList<Folder> subfolders;
        QList<Entry> details;

        // Its own details, then those of each subfolder in order.
        QList<Entry> allDetails() const;
        bool operator==(const Folder&) const;
    };

    struct ScanResult
    {
        Folder root;
        QStringList unreadable; // detail files that failed to read, decode or migrate
    };

    // A store over root (symbolic links in its path resolved); nothing is touched on disk.
    explicit DetailLibraryStore(const QString& rootDirectory);

    // The program's data folder followed by "Detail Library".
    static QString defaultRootDirectory();

    QString rootDirectory() const { return m_root; }
    QString inboxDirectory() const;

    // Creates the Inbox and the root with it; an existing folder is no error.
    void ensureLayout() const;
    // The whole tree after ensureLayout(): folders and detail files, hidden items and other
    // files left out, the Inbox first under the root. Every real folder and file is listed
    // once; a link that leads out of the library (or back to a folder enclosing it) is
    // skipped. Throws when a folder cannot be listed.
    ScanResult scan() const;
    // What a search looks in: the name, notes, company, type, extracted text and each tag, one
    // per line, lower-cased.
    static QString searchText(const DetailRecord& record);
    // Reads, decodes and migrates one detail file; throws the first failure.
    DetailRecord record(const QString& filePath) const;
    // Files a detail in folder (the Inbox when empty); returns its file.
    QString add(const DetailRecord& record, const QString& folder = QString()) const;
    // Rewrites a detail; a changed name renames its file. Returns the file afterwards.
    QString update(const DetailRecord& record, const QString& filePath) const;
    // Moves a detail file or a folder into a folder; refused when the name is taken there.
    QString move(const QString& filePath, const QString& folder) const;
    QString moveFolder(const QString& folderPath, const QString& intoFolder) const;
    // Moves a detail file or a folder (with everything in it) to the user's Trash. Nothing is
    // ever deleted outright: when the Trash refuses, the failure is logged and FileError says
    // that the item was not deleted. A link is moved itself, never its target.
    void trash(const QString& filePath) const;
    void trashFolder(const QString& folderPath) const;
    // The Trash operation (the system's by default); tests put a refusing one in.
    using TrashFunction = std::function<bool(const QString& path)>;
    void setTrashFunction(TrashFunction function) { m_trash = std::move(function); }

    // Creates (or finds) a folder of a sanitised name; renames a folder in place.
    QString createFolder(const QString& name, const QString& parent) const;
    QString renameFolder(const QString& folderPath, const QString& name) const;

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

private:
    Folder scanFolder(const QString& path, QStringList& unreadable, QSet<QString>& visited) const;
    static void write(const DetailRecord& record, const QString& filePath);
    static QString moveItem(const QString& from, const QString& to);

    void trashItem(const QString& path) const;

    QString m_root;
    TrashFunction m_trash;
};
