#pragma once

#include "ToolLibrary.h"
#include "ToolSet.h"

#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <functional>
#include <stdexcept>

// The tool library's file store: the program's data folder, the user's whole library as
// "ToolLibrary.json" in it, and single tool sets as exchange files (".ambrelithtools").
// Both files are canonical JSON, replaced atomically. It holds no library in memory.
class ToolLibraryStore
{
public:
    // A file that could not be read, written or moved; the message says which and why.
    class FileError : public std::runtime_error
    {
    public:
        explicit FileError(const QString& message) : std::runtime_error(message.toStdString()), m_message(message) {}
        QString description() const { return m_message; }

    private:
        QString m_message;
    };

    // The content of a tool-set exchange file.
    struct ToolSetArchive
    {
        qint64 schemaVersion = 1;
        ToolSet set;

        QJsonObject toJson() const;
        static ToolSetArchive fromJson(const QJsonValue& value, const QString& path = QString());
        bool operator==(const ToolSetArchive&) const = default;
    };

    static constexpr const char* fileName = "ToolLibrary.json";
    static constexpr const char* exchangeExtension = "ambrelithtools";

    // The user's data location followed by "Ambrelith" (the home folder when the system
    // gives no data location). The folder is not created here.
    static QString defaultDirectory();

    // A store over directory, which need not exist.
    explicit ToolLibraryStore(const QString& directory);

    // The library file: the folder followed by "ToolLibrary.json".
    QString fileURL() const { return m_filePath; }

    // The library on disk, migrated; the default library when there is no file (nothing is
    // written then). Throws FileError, JsonError or MarkupSchema::MigrationError. A file that
    // exists but cannot be used is moved aside before the next save replaces it.
    ToolLibrary load();
    // Writes the whole library, creating the folder first. Throws FileError or JsonError;
    // the previous file stays as it was on failure.
    void save(const ToolLibrary& library);

    // Writes a set unchanged as an exchange file (the destination folder is not created).
    void exportSet(const ToolSet& set, const QString& destination) const;
    // The set of an exchange file with new set and tool ids and migrated markups. Throws
    // FileError, JsonError or MarkupSchema::MigrationError.
    ToolSet importSet(const QString& source) const;

    // The file an unreadable library was moved to before the last save; empty when none.
    QString keptDamagedFile() const { return m_keptDamagedFile; }

    // The clock whose time (UTC) names a damaged file moved aside; the system clock unless
    // set (tests set one of their own).
    using Clock = std::function<QDateTime()>;
    void setClock(Clock clock) { m_clock = std::move(clock); }

private:
    Clock m_clock = [] { return QDateTime::currentDateTimeUtc(); };
    QString m_filePath;
    bool m_damagedFileOnDisk = false;
    QString m_keptDamagedFile;
};
