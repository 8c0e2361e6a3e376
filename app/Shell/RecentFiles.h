#pragma once

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>

// One remembered drawing: its absolute path and when it was last opened or saved.
struct RecentDrawing
{
    QString path;
    QDateTime lastOpened;

    bool operator==(const RecentDrawing&) const = default;
};

// The drawings opened lately (most recent first, at most 40) and the pinned ones, kept in
// "RecentFiles.json" in the program's data folder. Every change is written at once and
// announced with changed(). Main thread only.
class RecentFilesStore : public QObject
{
    Q_OBJECT
public:
    static constexpr int kMaximumRecent = 40;

    static RecentFilesStore& shared();

    explicit RecentFilesStore(const QString& directory, QObject* parent = nullptr);

    const QList<RecentDrawing>& recent() const { return m_recent; }
    const QList<RecentDrawing>& pinned() const { return m_pinned; }
    QString filePath() const { return m_filePath; }

    void noteOpened(const QString& path);
    QList<RecentDrawing> listedRecent(int limit) const;
    bool isPinned(const RecentDrawing& drawing) const;
    void pin(const RecentDrawing& drawing);
    void unpin(const RecentDrawing& drawing);
    void forget(const RecentDrawing& drawing);
    void clearRecent();
    void save();

    // Seconds since 2001-01-01 00:00:00 UTC, the file's date numbers.
    static double toReferenceSeconds(const QDateTime& date);
    static QDateTime fromReferenceSeconds(double seconds);

signals:
    void changed();

private:
    void load();

    QList<RecentDrawing> m_recent;
    QList<RecentDrawing> m_pinned;
    QString m_filePath;
    // A file that could not be read is moved aside before the first write replaces it.
    bool m_damagedFileOnDisk = false;
};
