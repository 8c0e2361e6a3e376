/*
 * Keeps the recent and pinned drawing lists in memory and in one JSON file. The constructor loads
 * the file once. Each change to a list emits changed() and then calls save(), which rewrites the
 * whole file. Noted paths are made absolute and clean, and all path comparisons use Unicode
 * normalisation, so reopening a drawing replaces its earlier entry. A file that cannot be opened
 * or parsed leaves the lists empty and is renamed aside on the first save rather than overwritten.
 */
#include "RecentFiles.h"

#include "ToolLibrary/ToolLibraryStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QTimeZone>

#include <cmath>

namespace {

constexpr qint64 kReferenceEpochSeconds = 978307200; // 2001-01-01T00:00:00Z

// Paths compare with Unicode canonical equivalence: a precomposed and a decomposed
// spelling of one accented name are the same drawing.
QString canonical(const QString& path) { return path.normalized(QString::NormalizationForm_C); }

// Both sides are normalised on every call, so entries read from disk in either spelling still
// match.
bool samePath(const QString& a, const QString& b) { return canonical(a) == canonical(b); }

QString standardisedPath(const QString& path)
{
    // Relative paths resolve against the current working folder, and "." and ".." segments are
    // removed: "a/../b.pdf" with working folder "/x" becomes "/x/b.pdf".
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

std::optional<QList<RecentDrawing>> readList(const QJsonValue& value)
{
    // A missing key gives an undefined value, which is not an array, so a file without "recent" or
    // "pinned" counts as damaged in load().
    if (!value.isArray())
        return std::nullopt;
    QList<RecentDrawing> list;
    for (const QJsonValue& item : value.toArray()) {
        const QJsonObject o = item.toObject();
        // One malformed entry rejects the whole list rather than being skipped.
        if (!item.isObject() || !o.value("path").isString() || !o.value("lastOpened").isDouble())
            return std::nullopt;
        list.append(
            {o.value("path").toString(), RecentFilesStore::fromReferenceSeconds(o.value("lastOpened").toDouble())});
    }
    return list;
}

QJsonArray writeList(const QList<RecentDrawing>& list)
{
    QJsonArray array;
    for (const RecentDrawing& d : list)
        array.append(QJsonObject{{"path", d.path}, {"lastOpened", RecentFilesStore::toReferenceSeconds(d.lastOpened)}});
    return array;
}

} // namespace

RecentFilesStore& RecentFilesStore::shared()
{
    static RecentFilesStore* store = new RecentFilesStore(ToolLibraryStore::defaultDirectory());
    return *store;
}

RecentFilesStore::RecentFilesStore(const QString& directory, QObject* parent)
    : QObject(parent), m_filePath(QDir(directory).filePath(QStringLiteral("RecentFiles.json")))
{
    load();
}

double RecentFilesStore::toReferenceSeconds(const QDateTime& date)
{
    // The milliseconds are kept as a fraction: an instant 60.5 seconds after the reference gives
    // 60.5.
    return date.toMSecsSinceEpoch() / 1000.0 - double(kReferenceEpochSeconds);
}

QDateTime RecentFilesStore::fromReferenceSeconds(double seconds)
{
    // NaN or infinity reads as 0, the reference instant itself.
    if (!std::isfinite(seconds))
        seconds = 0;
    return QDateTime::fromMSecsSinceEpoch(qint64(std::llround((seconds + double(kReferenceEpochSeconds)) * 1000.0)),
                                          QTimeZone::utc());
}

void RecentFilesStore::load()
{
    QFile file(m_filePath);
    if (!file.exists())
        return;
    if (!file.open(QIODevice::ReadOnly)) {
        m_damagedFileOnDisk = true;
        return;
    }
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &error);
    const QJsonObject root = doc.object();
    const QJsonValue version = root.value("schemaVersion");
    auto recent = readList(root.value("recent"));
    auto pinned = readList(root.value("pinned"));
    // The version must be a whole number; 1.5, a string or a missing key all count as damage.
    if (error.error != QJsonParseError::NoError || !doc.isObject() || !version.isDouble() ||
        version.toDouble() != std::floor(version.toDouble()) || !recent || !pinned) {
        m_damagedFileOnDisk = true;
        return;
    }
    // A file from a newer version reads as empty lists; it is replaced at the next change.
    if (version.toDouble() >= 2)
        return;
    m_recent = *recent;
    m_pinned = *pinned;
}

void RecentFilesStore::noteOpened(const QString& path)
{
    const QString standardised = standardisedPath(path);
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // Any earlier entry is removed first, so a reopened drawing moves to the top instead of being
    // listed twice; reopening the fifth entry leaves the count unchanged and makes it first.
    m_recent.removeIf([&](const RecentDrawing& d) { return samePath(d.path, standardised); });
    m_recent.prepend({standardised, now});
    // Only entries beyond kMaximumRecent are dropped, from the oldest end: with 40 stored, noting
    // a new path drops the 40th.
    while (m_recent.size() > kMaximumRecent)
        m_recent.removeLast();
    // A pinned copy gets the new date but keeps its place in the pinned list.
    for (RecentDrawing& d : m_pinned)
        if (samePath(d.path, standardised)) {
            d.lastOpened = now;
            break;
        }
    emit changed();
    save();
}

QList<RecentDrawing> RecentFilesStore::listedRecent(int limit) const
{
    QList<RecentDrawing> listed;
    // The limit counts only unpinned drawings: with limit 5 and two pinned ones among the first
    // seven recent, seven are scanned and five returned. A limit of zero or less returns nothing.
    for (const RecentDrawing& d : m_recent) {
        if (listed.size() >= limit)
            break;
        if (!isPinned(d))
            listed.append(d);
    }
    return listed;
}

bool RecentFilesStore::isPinned(const RecentDrawing& drawing) const
{
    return std::any_of(m_pinned.begin(), m_pinned.end(), [&](const RecentDrawing& d) { return samePath(d.path, drawing.path); });
}

void RecentFilesStore::pin(const RecentDrawing& drawing)
{
    // Pinning a drawing that is already pinned neither signals nor writes.
    if (isPinned(drawing))
        return;
    m_pinned.prepend(drawing);
    emit changed();
    save();
}

void RecentFilesStore::unpin(const RecentDrawing& drawing)
{
    // Unpin and forget signal and write even when no entry matched.
    m_pinned.removeIf([&](const RecentDrawing& d) { return samePath(d.path, drawing.path); });
    emit changed();
    save();
}

void RecentFilesStore::forget(const RecentDrawing& drawing)
{
    m_recent.removeIf([&](const RecentDrawing& d) { return samePath(d.path, drawing.path); });
    emit changed();
    save();
}

void RecentFilesStore::clearRecent()
{
    m_recent.clear();
    emit changed();
    save();
}

void RecentFilesStore::save()
{
    const QJsonObject root{{"schemaVersion", 1}, {"recent", writeList(m_recent)}, {"pinned", writeList(m_pinned)}};
    // Compact JSON with every "/" written as "\/"; a slash can only stand inside a string.
    QByteArray data = QJsonDocument(root).toJson(QJsonDocument::Compact);
    // A JSON reader turns "\/" back into "/", so load() sees the same paths.
    data.replace("/", "\\/");

    QDir().mkpath(QFileInfo(m_filePath).absolutePath());
    if (m_damagedFileOnDisk) {
        // Keep what could not be read instead of overwriting it silently.
        const QString aside = m_filePath + QStringLiteral(".damaged-") +
                              QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss"));
        // The flag clears when the file was moved, or when it has vanished meanwhile. If it is
        // still in place, the write is skipped so the unreadable file is kept, and the next save
        // tries again.
        if (QFile::rename(m_filePath, aside) || !QFile::exists(m_filePath))
            m_damagedFileOnDisk = false;
        else
            return;
    }
    // QSaveFile writes to a temporary file and replaces the target only on commit(), so a failed
    // write leaves the previous file in place.
    QSaveFile out(m_filePath);
    if (!out.open(QIODevice::WriteOnly))
        return;
    out.write(data);
    out.commit();
}
