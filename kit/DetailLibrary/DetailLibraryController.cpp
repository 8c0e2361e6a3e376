/*
 * Keeps the published folder tree of a detail library and carries out every edit a view asks for.
 * Each edit goes straight to the shared, immutable store on the main thread, is remembered in
 * m_changed under the published entry's file path, and is followed by reload(). reload() scans on
 * a Qt Concurrent worker, and accept() publishes only the result of the newest scan it started,
 * clearing m_changed and every preview cache at that point. Previews are drawn either at once on
 * the caller's thread or on a private two-thread pool whose results return to the main thread,
 * tagged with m_previewGeneration. Search, folder order and the vocabulary lists read only the
 * published tree.
 */
#include "DetailLibraryController.h"

#include "DetailVocabulary.h"

#include "SnipEngine/SnipGeometry.h"
#include "ToolLibrary/ToolPreview.h"

#include <QCollator>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QLocale>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>
#include <QtDebug>

#include <algorithm>
#include <cmath>
#include <exception>

namespace {

// Previews are drawn at twice their size in points, so that they stay sharp on dense screens.
constexpr double kPreviewPixelRatio = 2;

// A store FileError gives its own description; any other exception falls back to what(), read as
// UTF-8. Used only to build log lines.
QString describe(const std::exception& error)
{
    if (const auto* fileError = dynamic_cast<const DetailLibraryStore::FileError*>(&error))
        return fileError->description();
    return QString::fromUtf8(error.what());
}

// The current UTC time in DetailRecord's reference seconds, used both for capturedAt and for
// modifiedAt.
double now()
{
    return DetailRecord::referenceSeconds(QDateTime::currentDateTimeUtc());
}

} // namespace

DetailLibraryController::DetailLibraryController(DetailLibrarySettings& settings,
                                                 std::optional<DetailLibraryStore> store, ScanFunction scan,
                                                 QObject* parent)
    : QObject(parent), m_settings(settings), m_scan(std::move(scan))
{
    // The store sits behind a shared pointer to const so that scans running on workers keep it
    // alive after a root switch replaces m_store.
    m_store = std::make_shared<const DetailLibraryStore>(store ? *store
                                                               : DetailLibraryStore(resolvedRootDirectory(settings)));
    // An empty ScanFunction falls back to the store's own scan, so m_scan is never empty after
    // this line.
    if (!m_scan)
        m_scan = [](const DetailLibraryStore& s) -> std::optional<ScanResult> { return s.scan(); };
    const QStringList collapsed = m_settings.value(collapsedFoldersKey).toStringList();
    // Building a set from the saved list drops any duplicate keys.
    m_collapsedFolders = QSet<QString>(collapsed.begin(), collapsed.end());
    // Previews have their own two threads, so that a screenful being drawn never holds up a
    // rescan, and a rescan never the previews.
    m_previewPool = new QThreadPool(this);
    m_previewPool->setMaxThreadCount(2);
    // Runs last, once m_store and m_scan are set; root() stays absent until this first scan lands.
    reload();
}

// A FileError is caught before any other exception, so only a store FileError becomes the returned
// refusal. Anything else is logged, and the result is then absent, just as on success.
std::optional<QString> DetailLibraryController::trashing(const std::function<void()>& operation)
{
    std::optional<QString> refusal;
    try {
        operation();
    } catch (const DetailLibraryStore::FileError& error) {
        // The store has logged it; the one failure of a trashing is the Trash's refusal.
        refusal = error.description();
    } catch (const std::exception& error) {
        qWarning().noquote() << QStringLiteral("Detail library mutation failed: ") + describe(error);
    }
    // Rescans even after a failure, so the tree shows whatever part of the operation did reach the
    // disk.
    reload();
    return refusal;
}

DetailLibraryController::~DetailLibraryController()
{
    // Drawings still queued are not wanted; the ones running finish before the pool goes.
    m_previewPool->clear();
    // Waiting here matters because every running drawing captures this and posts a call back to
    // it.
    m_previewPool->waitForDone();
}

QString DetailLibraryController::resolvedRootDirectory(const DetailLibrarySettings& settings)
{
    const QVariant stored = settings.value(libraryFolderKey);
    // Only a non-empty string counts: an empty string, or a stored value of any other type, falls
    // back to the default root.
    if (stored.typeId() == QMetaType::QString && !stored.toString().isEmpty())
        return stored.toString();
    return DetailLibraryStore::defaultRootDirectory();
}

void DetailLibraryController::setRenamingEntryID(const std::optional<QString>& id)
{
    // Setting the same value, absent included, emits nothing.
    if (m_renamingEntryID == id)
        return;
    m_renamingEntryID = id;
    emit renamingEntryIDChanged();
}

void DetailLibraryController::setEditingInfoEntryID(const std::optional<QString>& id)
{
    if (m_editingInfoEntryID == id)
        return;
    m_editingInfoEntryID = id;
    emit editingInfoEntryIDChanged();
}

void DetailLibraryController::setRootDirectory(const QString& path)
{
    // Written first, so a controller built later resolves the same root.
    m_settings.setValue(libraryFolderKey, path);
    // A new store, never a changed one: a scan still running keeps the store it began on.
    m_store = std::make_shared<const DetailLibraryStore>(path);
    // What was remembered of changes belongs to the old library.
    m_changed.clear();
    // The previews belong to records of the old library.
    m_previewCache.clear();
    m_browserPreviewCache.clear();
    m_smallPreviewCache.clear();
    m_previewsPending.clear();
    // Bumping the generation makes drawings already running discard their images on return.
    // Clearing m_previewsPending lets the same keys be asked for again at once.
    ++m_previewGeneration;
    reload();
}

// ---------------------------------------------------------------------------------------
// Rescans

void DetailLibraryController::reload()
{
    // Pre-incrementing gives every reload a unique number, which the finished handler carries back
    // to accept().
    const quint64 generation = ++m_scanGeneration;
    const std::shared_ptr<const DetailLibraryStore> store = m_store;
    // The store and scan are copied by value, so the worker never reads controller members and a
    // later setRootDirectory cannot change the store under it.
    const ScanFunction scan = m_scan;
    // The watcher is the controller's child: when the controller goes, the result is dropped.
    auto* watcher = new QFutureWatcher<std::optional<ScanResult>>(this);
    // The watcher lives on the main thread, so finished, and with it accept(), runs there.
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, generation] {
        watcher->deleteLater();
        accept(generation, watcher->result());
    });
    // Runs on the global thread pool, apart from m_previewPool.
    watcher->setFuture(QtConcurrent::run([store, scan]() -> std::optional<ScanResult> {
        // A failed scan shows the library as empty until a later one succeeds.
        try {
            return scan(*store);
        } catch (const std::exception&) {
            // A throwing scan is treated like one that returned nothing: accept() publishes an
            // absent root.
            return std::nullopt;
        }
    }));
}

// Example: reload() started twice gives generations 1 and 2. Whichever finishes first, the result
// of 1 is dropped because m_scanGeneration is 2, and only the result of 2 is published.
void DetailLibraryController::accept(quint64 generation, const std::optional<ScanResult>& result)
{
    if (generation != m_scanGeneration)
        return;
    // The newest scan began after every change so far, so the disk it read holds them all.
    m_changed.clear();
    // Any record may differ on disk from the last tree, so every cached preview and every pending
    // drawing is dropped.
    m_previewCache.clear();
    m_browserPreviewCache.clear();
    m_smallPreviewCache.clear();
    m_previewsPending.clear();
    ++m_previewGeneration;
    // A failed scan leaves root absent and unreadable empty. Both signals fire even when nothing
    // changed.
    m_root = result ? std::optional<Folder>(result->root) : std::nullopt;
    m_unreadable = result ? result->unreadable : QStringList();
    emit rootChanged();
    emit unreadableChanged();
}

// ---------------------------------------------------------------------------------------
// Filing

void DetailLibraryController::file(const DetailRecord& record)
{
    QString path;
    try {
        // add() returns the new file's path, which is also the entry's id.
        path = m_store->add(record);
    } catch (const std::exception& error) {
        qWarning().noquote() << QStringLiteral("Detail library failed to file a detail: ") + describe(error);
        // On failure nothing is marked, rescanned or revealed.
        return;
    }
    // Marked before the rescan, so the view can find the new entry by its path once the tree
    // lands.
    setRenamingEntryID(path);
    reload();
    revealPanel();
}

DetailRecord DetailLibraryController::record(const SnipEntry& entry, double capturedAt)
{
    const PageRect& rect = entry.sourceRect;
    // The midpoint of the captured rectangle; for x 10, y 20, width 100, height 50 it is (60, 45).
    const PagePoint centre{rect.x + rect.width / 2, rect.y + rect.height / 2};
    MarkupStyle style; // black, line width 1, opaque; nothing else set
    Markup markup = SnipGeometry::snip(entry.data, entry.sourcePageIndex, rect, centre,
                                       entry.sourcePageIndex.value_or(0), entry.sourceRotation, entry.sourceRotation,
                                       style, 1, entry.sourceMMPerPoint, entry.sourcePolygon);
    // A snip of a drawing lets what lies beneath show through its white ground; an imported
    // image is placed as it is.
    if (!entry.isImportedImage)
        markup.snipRemovesBackground = true;
    const QString name =
        entry.sourceSheetLabel ? QStringLiteral("Detail \u2014 ") + *entry.sourceSheetLabel : QStringLiteral("Detail");
    return DetailRecord::capturing(name, {markup}, entry.sourceRotation, entry.sourceDocumentName,
                                   entry.sourceSheetLabel, entry.sourceText, capturedAt, {});
}

void DetailLibraryController::file(const SnipEntry& entry)
{
    file(record(entry, now()));
}

void DetailLibraryController::revealPanel()
{
    // Shows the details tab and the library panel by writing both settings.
    m_settings.setValue(rightPanelTabKey, QStringLiteral("details"));
    m_settings.setValue(showLibraryPanelKey, true);
}

// ---------------------------------------------------------------------------------------
// Changes

std::optional<DetailLibraryController::Entry> DetailLibraryController::latest(const Entry& entry) const
{
    // Looked up by the published file path. A missing key returns the entry unchanged; a stored
    // absent value means it was deleted and is returned as absent.
    const auto found = m_changed.constFind(entry.fileURL);
    return found == m_changed.constEnd() ? std::optional<Entry>(entry) : *found;
}

void DetailLibraryController::remember(const Entry& published, const std::optional<Entry>& now)
{
    // Keyed by the published path, not the new one, because views keep passing the published entry
    // until the next scan lands. A later change overwrites an earlier one.
    m_changed.insert(published.fileURL, now);
}

// Returns nothing to the caller; success and failure both rescan.
void DetailLibraryController::mutate(const std::function<void()>& operation)
{
    try {
        operation();
    } catch (const std::exception& error) {
        qWarning().noquote() << QStringLiteral("Detail library mutation failed: ") + describe(error);
    }
    reload();
}

void DetailLibraryController::write(const Entry& published, const Entry& present, DetailRecord record)
{
    record.modifiedAt = now();
    // update() may return a different path than the one it was given. Remembering that path makes
    // the next change write over the new file instead of the stale published one. If update()
    // throws, nothing is remembered and the exception goes to the caller.
    const QString path = m_store->update(record, present.fileURL);
    remember(published, Entry{record, path, DetailLibraryStore::searchText(record)});
}

void DetailLibraryController::updateInfo(const Entry& entry, const Change& change)
{
    const std::optional<Entry> present = latest(entry);
    if (!present)
        return; // deleted since the tree was published
    DetailRecord copy = present->record;
    change(copy);
    // Compared before write() stamps modifiedAt, so a change with no effect neither writes nor
    // moves modifiedAt.
    if (copy == present->record)
        return;
    mutate([&] { write(entry, *present, copy); });
}

void DetailLibraryController::rename(const Entry& entry, const QString& name)
{
    const std::optional<Entry> present = latest(entry);
    if (!present)
        return;
    // The target is checked against the present name, so renaming to a name that an unlanded
    // change already set does nothing.
    const std::optional<QString> trimmed = DetailVocabulary::renameTarget(present->record.name, name);
    if (!trimmed)
        return;
    updateInfo(entry, [&](DetailRecord& record) { record.name = *trimmed; });
}

void DetailLibraryController::move(const Entry& entry, const Folder& folder)
{
    const std::optional<Entry> present = latest(entry);
    if (!present)
        return;
    mutate([&] {
        // The record and its search text are kept; only the path changes to the one move()
        // returns.
        const QString path = m_store->move(present->fileURL, folder.url);
        remember(entry, Entry{present->record, path, present->searchText});
    });
}

std::optional<QString> DetailLibraryController::deleteEntry(const Entry& entry)
{
    const std::optional<Entry> present = latest(entry);
    // An entry already deleted by an earlier change returns at once, without a rescan.
    if (!present)
        return std::nullopt;
    return trashing([&] {
        m_store->trash(present->fileURL);
        // Reached only when trash() did not throw, so a refused entry stays live for later
        // changes.
        remember(entry, std::nullopt);
    });
}

std::optional<QString> DetailLibraryController::deleteFolder(const Folder& folder)
{
    return trashing([&] { m_store->trashFolder(folder.url); });
}

void DetailLibraryController::createFolder(const QString& name, const Folder& parent)
{
    mutate([&] { m_store->createFolder(name, parent.url); });
}

// ---------------------------------------------------------------------------------------
// Folders

QList<DetailLibraryController::Folder> DetailLibraryController::orderedSubfolders(const Folder& folder) const
{
    QList<Folder> folders = folder.subfolders;
    // Only the root's subfolders are reordered; any other folder, or any call without a tree,
    // keeps the scan's order. The root is recognised by its url.
    if (!m_root || folder.url != m_root->url)
        return folders;
    QCollator collator{QLocale()};
    // Numeric mode puts "Folder 2" before "Folder 10", and case is ignored. stable_sort keeps the
    // scan's order for names the collator finds equal.
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    const QString inbox = QLatin1String(DetailLibraryStore::inboxFolderName);
    std::stable_sort(folders.begin(), folders.end(), [&](const Folder& a, const Folder& b) {
        const bool aInbox = a.name == inbox, bInbox = b.name == inbox;
        if (aInbox != bInbox)
            return aInbox;
        return collator.compare(a.name, b.name) < 0;
    });
    return folders;
}

QList<DetailLibraryController::FolderAtDepth> DetailLibraryController::flattenedFolders() const
{
    QList<FolderAtDepth> result;
    if (!m_root)
        return result;
    // Held in a std::function so the lambda can call itself. Example: the root comes out at depth
    // 0, the Inbox at 1, and a folder inside the Inbox at 2, right after it.
    const std::function<void(const Folder&, int)> walk = [&](const Folder& folder, int depth) {
        result.append(FolderAtDepth{folder, depth});
        for (const Folder& sub : orderedSubfolders(folder))
            walk(sub, depth + 1);
    };
    walk(*m_root, 0);
    return result;
}

QString DetailLibraryController::folderKey(const Folder& folder) const
{
    const QString root = m_store->rootDirectory();
    // A plain text-prefix test against the current store's root. With root "/lib", folder
    // "/lib/Inbox" gives "/Inbox" and the root gives "". A folder outside that root keeps its
    // whole url, as old-tree folders do after setRootDirectory until the rescan lands.
    if (folder.url.startsWith(root))
        return folder.url.mid(root.size());
    return folder.url;
}

std::optional<DetailLibraryController::Folder> DetailLibraryController::folder(const std::optional<QString>& key) const
{
    if (!m_root)
        return std::nullopt;
    if (!key || key->isEmpty())
        return m_root;
    // A linear walk over the whole flattened tree on every lookup.
    for (const FolderAtDepth& item : flattenedFolders()) {
        if (folderKey(item.folder) == *key)
            return item.folder;
    }
    return std::nullopt;
}

bool DetailLibraryController::isFolderExpanded(const Folder& folder) const
{
    // Folders are expanded unless their key is listed, so an unknown folder shows expanded.
    return !m_collapsedFolders.contains(folderKey(folder));
}

void DetailLibraryController::setFolderExpanded(const Folder& folder, bool expanded)
{
    const QString key = folderKey(folder);
    if (expanded)
        m_collapsedFolders.remove(key);
    else
        m_collapsedFolders.insert(key);
    QStringList sorted(m_collapsedFolders.begin(), m_collapsedFolders.end());
    // Sorting makes the saved list independent of the set's hash order. The signal fires even when
    // the set did not change.
    std::sort(sorted.begin(), sorted.end());
    m_settings.setValue(collapsedFoldersKey, sorted);
    emit collapsedFoldersChanged();
}

// ---------------------------------------------------------------------------------------
// Search

QList<DetailLibraryController::Entry> DetailLibraryController::details(const QString& query) const
{
    QList<Entry> result;
    // White space is trimmed, line breaks are not.
    const auto blank = [](QChar c) {
        // Line breaks, including U+0085, U+2028 and U+2029, count as content. A query of only "\n"
        // is therefore not blank, and it matches only details whose search text holds a line
        // break.
        return c.isSpace() && c != u'\n' && c != u'\r' && c != u'\v' && c != u'\f' && c != QChar(0x85) &&
               c != QChar(0x2028) && c != QChar(0x2029);
    };
    qsizetype start = 0, end = query.size();
    while (start < end && blank(query[start]))
        ++start;
    while (end > start && blank(query[end - 1]))
        --end;
    if (!m_root || start == end)
        return result;
    // Split on the plain space alone: "  Steel  Beam " becomes "steel" and "beam", while
    // "steel\tbeam" stays one term. The query is lowercased, but searchText is compared as stored.
    const QStringList terms = query.mid(start, end - start).toLower().split(u' ', Qt::SkipEmptyParts);
    if (terms.isEmpty())
        return result;
    for (const Entry& entry : m_root->allDetails()) {
        const bool matches = std::all_of(terms.begin(), terms.end(),
                                         [&](const QString& term) { return entry.searchText.contains(term); });
        if (matches)
            result.append(entry);
    }
    return result;
}

// ---------------------------------------------------------------------------------------
// Previews

QImage DetailLibraryController::preview(const DetailRecord& record)
{
    const auto found = m_previewCache.constFind(record.id);
    if (found != m_previewCache.constEnd())
        return *found;
    // Drawn at once on the calling thread and cached by record id alone.
    const QImage image = ToolPreview::image(record.asTool(), QSizeF(48, 32), kPreviewPixelRatio);
    m_previewCache.insert(record.id, image);
    return image;
}

QSizeF DetailLibraryController::browserPreviewSize(double width)
{
    // Example: width 150 gives floor(150 / 16) × 16 = 144, so 144 × 103.68. Width 50 gives 48,
    // raised to 64. NaN, infinity or a negative width also gives 64.
    const double step = std::max(64.0, std::floor((std::isfinite(width) ? width : 0) / 16) * 16);
    return QSizeF(step, step * 0.72);
}

QImage DetailLibraryController::browserPreview(const DetailRecord& record, double width)
{
    const QSizeF size = browserPreviewSize(width);
    // The width alone names the size, since the height is derived from it; this matches
    // previewKey's scheme.
    const QString key = record.id.toString(QUuid::WithoutBraces).toUpper() + u'-' + QString::number(size.width());
    const auto found = m_browserPreviewCache.constFind(key);
    if (found != m_browserPreviewCache.constEnd())
        return *found;
    const QImage image = ToolPreview::image(record.asTool(), size, kPreviewPixelRatio);
    m_browserPreviewCache.insert(key, image);
    return image;
}

namespace {

QString previewKey(const QUuid& id, const QSizeF& size)
{
    return id.toString(QUuid::WithoutBraces).toUpper() + u'-' + QString::number(size.width());
}

} // namespace

QImage DetailLibraryController::previewIfReady(const DetailRecord& record)
{
    // An image preview() already drew synchronously is used first; only then is the background
    // cache checked.
    const auto found = m_previewCache.constFind(record.id);
    if (found != m_previewCache.constEnd())
        return *found;
    const QSizeF size(48, 32);
    const QString key = previewKey(record.id, size);
    const auto drawn = m_smallPreviewCache.constFind(key);
    if (drawn != m_smallPreviewCache.constEnd())
        return *drawn;
    // Returns a null image at once; the view waits for previewReady.
    drawInBackground(false, key, record, size);
    return {};
}

QImage DetailLibraryController::browserPreviewIfReady(const DetailRecord& record, double width)
{
    const QSizeF size = browserPreviewSize(width);
    const QString key = previewKey(record.id, size);
    const auto found = m_browserPreviewCache.constFind(key);
    // Shares its cache with browserPreview(), so either route fills it for the other.
    if (found != m_browserPreviewCache.constEnd())
        return *found;
    drawInBackground(true, key, record, size);
    return {};
}

void DetailLibraryController::drawInBackground(bool browser, const QString& key, const DetailRecord& record,
                                               const QSizeF& size)
{
    // The prefix separates a browser drawing from a small one that might share a key. A second
    // request while one is pending starts nothing.
    const QString pendingKey = (browser ? u'B' : u'S') + key;
    if (m_previewsPending.contains(pendingKey))
        return;
    m_previewsPending.insert(pendingKey);
    const quint64 generation = m_previewGeneration;
    // The tool, id and generation are taken on the main thread, so the worker never reads the
    // record or any controller member.
    const SavedTool tool = record.asTool();
    const QUuid id = record.id;
    // The controller waits for running drawings before it goes, and a queued call to an
    // object that is gone is dropped, so the worker may name it.
    m_previewPool->start([this, tool, size, key, pendingKey, generation, browser, id] {
        // Runs on a preview pool thread.
        const QImage image = ToolPreview::image(tool, size, kPreviewPixelRatio);
        // The image returns to the main thread, where the caches and the pending set are touched.
        QMetaObject::invokeMethod(
            this,
            [this, image, key, pendingKey, generation, browser, id] {
                // A drawing begun before the caches were last cleared shows a record that
                // may have changed since.
                if (generation != m_previewGeneration)
                    return;
                // Reached only for the current generation. Stale keys were already dropped when
                // the generation moved on.
                m_previewsPending.remove(pendingKey);
                (browser ? m_browserPreviewCache : m_smallPreviewCache).insert(key, image);
                emit previewReady(id);
            },
            Qt::QueuedConnection);
    });
}

// ---------------------------------------------------------------------------------------
// Vocabulary

QList<DetailLibraryController::Entry> DetailLibraryController::publishedDetails() const
{
    // Reads only the published tree, so a value set by an unlanded change appears once its rescan
    // lands.
    return m_root ? m_root->allDetails() : QList<Entry>();
}

QStringList DetailLibraryController::allCompanies() const
{
    QStringList values;
    for (const Entry& entry : publishedDetails()) {
        if (entry.record.company)
            values.append(*entry.record.company);
    }
    return DetailVocabulary::listed(values, true);
}

QStringList DetailLibraryController::allDetailTypes() const
{
    QStringList values;
    for (const Entry& entry : publishedDetails()) {
        if (entry.record.detailType)
            values.append(*entry.record.detailType);
    }
    return DetailVocabulary::listed(values, true);
}

QStringList DetailLibraryController::allTags() const
{
    QStringList values;
    for (const Entry& entry : publishedDetails())
        values += entry.record.tags;
    return DetailVocabulary::listed(values, false);
}

int DetailLibraryController::usageOfCompany(const QString& value) const
{
    const QList<Entry> all = publishedDetails();
    // An absent company never equals a value. Matching is exact and case-sensitive, as in the
    // other two counts.
    return int(std::count_if(all.begin(), all.end(), [&](const Entry& e) { return e.record.company == value; }));
}

int DetailLibraryController::usageOfDetailType(const QString& value) const
{
    const QList<Entry> all = publishedDetails();
    return int(std::count_if(all.begin(), all.end(), [&](const Entry& e) { return e.record.detailType == value; }));
}

int DetailLibraryController::usageOfTag(const QString& value) const
{
    const QList<Entry> all = publishedDetails();
    return int(std::count_if(all.begin(), all.end(), [&](const Entry& e) { return e.record.tags.contains(value); }));
}

void DetailLibraryController::updateAll(const std::function<bool(const DetailRecord&)>& condition, const Change& change)
{
    if (!m_root)
        return;
    // Walks the published tree but tests and changes each detail as latest() gives it.
    for (const Entry& entry : m_root->allDetails()) {
        // Each detail as the last change left it, so that an edit made before the rescan
        // landed is neither undone nor written beside a second file of the same detail.
        const std::optional<Entry> present = latest(entry);
        if (!present || !condition(present->record))
            continue;
        DetailRecord copy = present->record;
        change(copy);
        if (copy == present->record)
            continue;
        try {
            // A failed write is logged and the loop moves on to the next detail.
            write(entry, *present, copy);
        } catch (const std::exception& error) {
            qWarning().noquote() << QStringLiteral("Detail library vocabulary edit failed for ") +
                                        QFileInfo(present->fileURL).fileName() + QStringLiteral(": ") + describe(error);
        }
    }
    // One rescan for the whole batch rather than one per detail.
    reload();
}

void DetailLibraryController::renameCompany(const QString& from, const QString& to)
{
    const std::optional<QString> target = DetailVocabulary::renameTarget(from, to);
    if (!target)
        return;
    // Details are selected by from exactly as given; only the new value goes through renameTarget.
    updateAll([&](const DetailRecord& r) { return r.company == from; }, [&](DetailRecord& r) { r.company = *target; });
}

void DetailLibraryController::renameDetailType(const QString& from, const QString& to)
{
    const std::optional<QString> target = DetailVocabulary::renameTarget(from, to);
    if (!target)
        return;
    updateAll([&](const DetailRecord& r) { return r.detailType == from; },
              [&](DetailRecord& r) { r.detailType = *target; });
}

void DetailLibraryController::renameTag(const QString& from, const QString& to)
{
    const std::optional<QString> target = DetailVocabulary::renameTarget(from, to);
    if (!target)
        return;
    updateAll([&](const DetailRecord& r) { return r.tags.contains(from); },
              [&](DetailRecord& r) { r.tags = DetailVocabulary::renamingTag(r.tags, from, *target); });
}

void DetailLibraryController::clearCompany(const QString& value)
{
    // Resetting leaves the company absent, which allCompanies and usageOfCompany then skip.
    updateAll([&](const DetailRecord& r) { return r.company == value; }, [](DetailRecord& r) { r.company.reset(); });
}

void DetailLibraryController::clearDetailType(const QString& value)
{
    updateAll([&](const DetailRecord& r) { return r.detailType == value; },
              [](DetailRecord& r) { r.detailType.reset(); });
}

void DetailLibraryController::removeTag(const QString& value)
{
    updateAll([&](const DetailRecord& r) { return r.tags.contains(value); },
              [&](DetailRecord& r) { r.tags = DetailVocabulary::removingTag(r.tags, value); });
}
