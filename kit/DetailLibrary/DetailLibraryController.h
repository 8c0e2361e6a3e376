#pragma once

#include "DetailLibrarySettings.h"
#include "DetailLibraryStore.h"

#include "SnipEngine/SnipEntry.h"

#include <QHash>
#include <QImage>
#include <QObject>
#include <QSet>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>

// The live detail library: the folder tree of the last accepted scan, the details being
// renamed or edited, the collapsed folders, and every change a view asks for. Changes are
// written to disk at once, on the calling (main) thread, and followed by a rescan that runs
// in the background; the published tree changes only when the newest rescan lands, so a
// slower older scan never overwrites a newer one. Search, folder order and the vocabulary are
// answered from the published tree.
//
// A change made before its rescan has landed is not lost: the controller remembers each
// detail as the last change left it (its record and file), and the next change to the same
// detail starts from there rather than from the published, older tree.
//
// Main thread only. Each published property has its own signal; root and unreadable are
// signalled whenever a rescan lands.
class QThreadPool;

class DetailLibraryController : public QObject
{
    Q_OBJECT

public:
    using Entry = DetailLibraryStore::Entry;
    using Folder = DetailLibraryStore::Folder;
    using ScanResult = DetailLibraryStore::ScanResult;
    // A change made in place on a copy of a record.
    using Change = std::function<void(DetailRecord& record)>;
    // Reads a store's tree on a worker thread; absent or thrown when the scan failed. The default is
    // the store's own scan. Tests put in one they hold back.
    using ScanFunction = std::function<std::optional<ScanResult>(const DetailLibraryStore& store)>;

    struct FolderAtDepth
    {
        Folder folder;
        int depth = 0;
        bool operator==(const FolderAtDepth&) const = default;
    };

    // Settings keys, as stored.
    static inline const QString libraryFolderKey = QStringLiteral("detailLibraryFolder");
    static inline const QString collapsedFoldersKey = QStringLiteral("detailLibraryCollapsedFolders");
    static inline const QString rightPanelTabKey = QStringLiteral("rightPanelTab");
    static inline const QString showLibraryPanelKey = QStringLiteral("showLibraryPanel");

    // Without a store, one on resolvedRootDirectory(settings). Reads the collapsed folders
    // and starts the first rescan. The settings must outlive the controller.
    explicit DetailLibraryController(DetailLibrarySettings& settings,
                                     std::optional<DetailLibraryStore> store = std::nullopt, ScanFunction scan = {},
                                     QObject* parent = nullptr);
    ~DetailLibraryController() override;

    // The stored "detailLibraryFolder" when it is a non-empty text, else the default root.
    static QString resolvedRootDirectory(const DetailLibrarySettings& settings);

    // Published state.
    // The tree of the last accepted scan; absent before the first scan lands and after a
    // scan that failed.
    const std::optional<Folder>& root() const { return m_root; }
    // Detail files the last accepted scan could not read.
    const QStringList& unreadable() const { return m_unreadable; }
    // The entry (its id: its file's path) whose name is being edited in place.
    const std::optional<QString>& renamingEntryID() const { return m_renamingEntryID; }
    void setRenamingEntryID(const std::optional<QString>& id);
    // The entry whose information editor is open.
    const std::optional<QString>& editingInfoEntryID() const { return m_editingInfoEntryID; }
    void setEditingInfoEntryID(const std::optional<QString>& id);
    // Keys of the folders shown collapsed.
    const QSet<QString>& collapsedFolders() const { return m_collapsedFolders; }

    const DetailLibraryStore& store() const { return *m_store; }
    // Switches the library to another root: stored under "detailLibraryFolder", a new store
    // for every further change, and a rescan. The old tree stays until that rescan lands.
    void setRootDirectory(const QString& path);
    // Starts a rescan; only the newest rescan started is ever published.
    void reload();

    // Files a record into the Inbox, marks it for renaming in place, rescans and shows the
    // details tab. A failure is logged and changes nothing else.
    void file(const DetailRecord& record);
    // Files a remembered snip as a detail of one snip markup covering the captured region at
    // its captured size, named after the source sheet.
    void file(const SnipEntry& entry);
    // The detail built from a snip, as file() writes it (captured at capturedAt).
    static DetailRecord record(const SnipEntry& entry, double capturedAt);

    // Applies change to the entry's record as the last change left it; writes it (with a new
    // modifiedAt) only when it differs, then rescans.
    void updateInfo(const Entry& entry, const Change& change);
    // The name trimmed of white space and line breaks; nothing happens when it is empty or
    // unchanged.
    void rename(const Entry& entry, const QString& name);
    void move(const Entry& entry, const Folder& folder);
    // Moves the entry's file to the Trash. Nothing is ever deleted outright: when the Trash
    // refuses, the sentence saying so is returned, for the view to tell the user.
    std::optional<QString> deleteEntry(const Entry& entry);
    // Moves a folder with everything in it to the Trash, as deleteEntry does a file.
    std::optional<QString> deleteFolder(const Folder& folder);
    void createFolder(const QString& name, const Folder& parent);

    // Folders in display order: the root's subfolders with the Inbox first and the others by
    // name as a file browser sorts them; deeper folders as the scan listed them.
    QList<Folder> orderedSubfolders(const Folder& folder) const;
    // The whole tree depth first, each folder followed by its ordered subfolders.
    QList<FolderAtDepth> flattenedFolders() const;
    // The folder's path less the root's path ("/Inbox"); the root's key is empty.
    QString folderKey(const Folder& folder) const;
    // The root for an absent or empty key, else the folder of that key; absent without a tree.
    std::optional<Folder> folder(const std::optional<QString>& key) const;
    bool isFolderExpanded(const Folder& folder) const;
    // Saves the whole set, sorted, under "detailLibraryCollapsedFolders".
    void setFolderExpanded(const Folder& folder, bool expanded);

    // Every detail holding each space-separated word of the query (any case, also inside
    // longer words) in its name, notes, company, type, extracted text or tags, in the
    // tree's order. Empty for a blank query or before the first scan lands.
    QList<Entry> details(const QString& query) const;

    // A 48 × 32 point preview, kept until the next rescan lands.
    QImage preview(const DetailRecord& record);
    // A preview for a thumbnail of the given width: the width stepped down to a multiple of 16,
    // at least 64, and 0.72 of that high; one image per step.
    QImage browserPreview(const DetailRecord& record, double width);
    static QSizeF browserPreviewSize(double width);
    // The same previews for views that must never wait: the cached image when there is one,
    // else a null image, and the preview is drawn on a worker thread into the same cache;
    // previewReady follows when it lands. A preview drawn for a tree that has since been
    // replaced is dropped, and the view asks again.
    QImage previewIfReady(const DetailRecord& record);
    QImage browserPreviewIfReady(const DetailRecord& record, double width);

    // The vocabulary: the values in use in the published tree, sorted as a file browser sorts
    // names; companies and types without empty values.
    QStringList allCompanies() const;
    QStringList allDetailTypes() const;
    QStringList allTags() const;
    int usageOfCompany(const QString& value) const;
    int usageOfDetailType(const QString& value) const;
    int usageOfTag(const QString& value) const;
    // Changes every detail carrying the value; a new value is trimmed, and a blank or unchanged
    // one does nothing. A file that cannot be written is logged and skipped.
    void renameCompany(const QString& from, const QString& to);
    void renameDetailType(const QString& from, const QString& to);
    void renameTag(const QString& from, const QString& to);
    void clearCompany(const QString& value);
    void clearDetailType(const QString& value);
    void removeTag(const QString& value);

signals:
    void rootChanged();
    void unreadableChanged();
    void renamingEntryIDChanged();
    void editingInfoEntryIDChanged();
    void collapsedFoldersChanged();
    // A preview asked for without waiting has been drawn into its cache.
    void previewReady(const QUuid& id);

private:
    // The entry as the changes since the published tree left it; absent once it was deleted.
    std::optional<Entry> latest(const Entry& entry) const;
    void remember(const Entry& published, const std::optional<Entry>& now);
    // Runs one change on the store; a failure is logged. Rescans in both cases.
    void mutate(const std::function<void()>& operation);
    // As mutate, but a refusal of the Trash is returned rather than only logged.
    std::optional<QString> trashing(const std::function<void()>& operation);
    // Draws a preview of the given size on the preview pool, into the browser's cache or the
    // small previews' under key.
    void drawInBackground(bool browser, const QString& key, const DetailRecord& record, const QSizeF& size);
    // Writes record over the entry's present file, remembering where it went.
    void write(const Entry& published, const Entry& present, DetailRecord record);
    void updateAll(const std::function<bool(const DetailRecord&)>& condition, const Change& change);
    QList<Entry> publishedDetails() const;
    void accept(quint64 generation, const std::optional<ScanResult>& result);
    void revealPanel();

    DetailLibrarySettings& m_settings;
    std::optional<Folder> m_root;
    QStringList m_unreadable;
    std::optional<QString> m_renamingEntryID;
    std::optional<QString> m_editingInfoEntryID;
    QSet<QString> m_collapsedFolders;

    std::shared_ptr<const DetailLibraryStore> m_store;
    ScanFunction m_scan;
    quint64 m_scanGeneration = 0;
    QHash<QString, std::optional<Entry>> m_changed; // published entry id -> as last changed
    QHash<QUuid, QImage> m_previewCache;
    QHash<QString, QImage> m_browserPreviewCache;
    // Small previews drawn in the background, by the same key scheme as the browser's.
    QHash<QString, QImage> m_smallPreviewCache;
    // Keys being drawn; cleared with the caches, so that a stale drawing is not kept.
    QSet<QString> m_previewsPending;
    quint64 m_previewGeneration = 0;
    QThreadPool* m_previewPool = nullptr;
};
