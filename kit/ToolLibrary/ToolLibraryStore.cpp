/*
 * Reads and writes the library file and set exchange files as canonical JSON. load parses, decodes
 * and migrates; on any failure it marks the file as damaged and rethrows. The next save then
 * renames that file aside, so the default library the caller carries on with does not overwrite
 * it. Writes go through QSaveFile, which replaces the target only when it commits. importSet
 * checks the archive's version, migrates its markups and gives the set and its tools new ids, so
 * importing one file twice gives two distinct sets.
 */
#include "ToolLibraryStore.h"

#include "MarkupModel/CanonicalJson.h"
#include "MarkupModel/JsonObjectReader.h"
#include "MarkupModel/JsonObjectWriter.h"
#include "MarkupModel/MarkupSchema.h"
#include "ToolLibrarySchema.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QtDebug>

namespace {

QByteArray readWhole(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw ToolLibraryStore::FileError(QStringLiteral("Could not read ") + path + QStringLiteral(": ") +
                                          file.errorString());
    return file.readAll();
}

void writeAtomically(const QString& path, const QByteArray& data)
{
    QSaveFile file(path);
    // An open failure, a short write or a failed commit throws; without a commit QSaveFile leaves
    // any existing file at path as it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.commit())
        throw ToolLibraryStore::FileError(QStringLiteral("Could not write ") + path + QStringLiteral(": ") +
                                          file.errorString());
}

} // namespace

// The set is written unchanged, ids included; new ids are assigned only on import.
QJsonObject ToolLibraryStore::ToolSetArchive::toJson() const
{
    return JsonObjectWriter()
        .set(QStringLiteral("schemaVersion"), schemaVersion)
        .set(QStringLiteral("set"), set)
        .object();
}

ToolLibraryStore::ToolSetArchive ToolLibraryStore::ToolSetArchive::fromJson(const QJsonValue& value,
                                                                            const QString& path)
{
    const JsonObjectReader reader(value, path);
    ToolSetArchive archive;
    archive.schemaVersion = reader.required<qint64>(QStringLiteral("schemaVersion"));
    archive.set = reader.required<ToolSet>(QStringLiteral("set"));
    return archive;
}

QString ToolLibraryStore::defaultDirectory()
{
    // The system may report no writable data location, hence the home folder fallback.
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (base.isEmpty())
        base = QDir::homePath();
    return QDir(base).filePath(QStringLiteral("Ambrelith"));
}

ToolLibraryStore::ToolLibraryStore(const QString& directory)
    : m_filePath(QDir(directory).filePath(QLatin1String(fileName)))
{
}

ToolLibrary ToolLibraryStore::load()
{
    // A missing file is not an error: the default is returned and nothing is written or flagged.
    if (!QFileInfo::exists(m_filePath))
        return ToolLibrary::makeDefault();
    try {
        const QJsonObject object = CanonicalJson::parseObject(readWhole(m_filePath));
        return ToolLibrarySchema::migrate(ToolLibrary::fromJson(object));
    } catch (...) {
        // The caller carries on with the default library; its first save must not destroy
        // the user's tools, which a newer version or a repair may still read.
        m_damagedFileOnDisk = true;
        // The original exception reaches the caller; only the flag is added.
        throw;
    }
}

void ToolLibraryStore::save(const ToolLibrary& library)
{
    const QString folder = QFileInfo(m_filePath).absolutePath();
    // mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(folder))
        throw FileError(QStringLiteral("Could not create the folder ") + folder);
    // Serialised before anything on disk is touched, so an error here leaves a damaged file where
    // it was.
    const QByteArray data = CanonicalJson::write(library.toJson());
    // Only after a failed load, and only if the file is still there.
    if (m_damagedFileOnDisk && QFileInfo::exists(m_filePath)) {
        const QString aside =
            m_filePath + QStringLiteral(".damaged-") + m_clock().toUTC().toString(QStringLiteral("yyyyMMdd-HHmmss"));
        // On failure the flag stays set, so the next save tries moving the file aside again.
        if (!QFile::rename(m_filePath, aside))
            throw FileError(QStringLiteral("Could not move the unreadable tool library ") + m_filePath +
                            QStringLiteral(" aside to ") + aside + QStringLiteral("; nothing was written"));
        qWarning().noquote() << QStringLiteral("Tool library: the unreadable library file was kept as ") + aside;
        m_keptDamagedFile = aside;
    }
    // Cleared before writing: the damaged file has been moved, or there was none to keep.
    m_damagedFileOnDisk = false;
    writeAtomically(m_filePath, data);
}

void ToolLibraryStore::exportSet(const ToolSet& set, const QString& destination) const
{
    ToolSetArchive archive;
    archive.set = set;
    writeAtomically(destination, CanonicalJson::write(archive.toJson()));
}

ToolSet ToolLibraryStore::importSet(const QString& source) const
{
    const ToolSetArchive archive = ToolSetArchive::fromJson(CanonicalJson::parseObject(readWhole(source)));
    // The version is checked before any markup migration, as in ToolLibrarySchema::migrate.
    if (archive.schemaVersion > ToolLibrarySchema::current)
        throw MarkupSchema::MigrationError::tooNew(archive.schemaVersion, ToolLibrarySchema::current);
    ToolSet set = ToolLibrarySchema::migrateMarkups(archive.set);
    // New ids keep an imported set and its tools from colliding with ones already in the library,
    // including a set exported from it.
    set.id = QUuid::createUuid();
    for (SavedTool& tool : set.tools)
        tool.id = QUuid::createUuid();
    return set;
}
