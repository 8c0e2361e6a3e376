// The live detail library over real folders: rescans landing in any order, search, filing,
// edits made before their rescan lands, vocabulary edits across files, folder order and
// keys, previews, and failures that must lose nothing.
#include "DetailLibrary/DetailLibraryController.h"

#include "TestPdfs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QLocale>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>

#include <atomic>

namespace {

// Settings held in a plain map that tests can read directly, to check what was stored or that
// nothing was.
class MemorySettings : public DetailLibrarySettings
{
public:
    QVariant value(const QString& key) const override { return values.value(key); }
    void setValue(const QString& key, const QVariant& value) override { values.insert(key, value); }
    QVariantMap values;
};

using Controller = DetailLibraryController;

// A scan that counts its calls, so a test can tell that no rescan started.
struct CountingScan
{
    // Shared and atomic: every copy of the function bumps one counter, and the scan can run on a
    // pool thread while the test reads it.
    std::shared_ptr<std::atomic<int>> calls = std::make_shared<std::atomic<int>>(0);
    Controller::ScanFunction function() const
    {
        // The lambda holds its own copy of the pointer, so the counter lives as long as the
        // controller keeps the function.
        return [calls = calls](const DetailLibraryStore& store) -> std::optional<Controller::ScanResult> {
            ++*calls;
            return store.scan();
        };
    }
    int count() const { return calls->load(); }
};

// Waits for the next rescan to land.
bool landed(Controller& controller)
{
    // The spy starts listening only now, so a rootChanged before this call is not counted; wait
    // gives false after 10 seconds.
    QSignalSpy spy(&controller, &Controller::rootChanged);
    return spy.wait(10000);
}

DetailRecord filedDetail(const QString& name)
{
    DetailRecord record;
    record.name = name;
    // A fixed capture time lets tests check that edits keep capturedAt while modifiedAt changes.
    record.capturedAt = 100.5;
    return record;
}

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    // A file that cannot be opened reads as empty bytes, so a comparison with earlier contents
    // then fails.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList names(const QList<Controller::Entry>& entries)
{
    QStringList result;
    for (const Controller::Entry& entry : entries)
        result.append(entry.record.name);
    return result;
}

QStringList folderNames(const QList<Controller::Folder>& folders)
{
    QStringList result;
    for (const Controller::Folder& folder : folders)
        result.append(folder.name);
    return result;
}

// The first detail with that name in the published tree, found by a walk over all details; nothing
// when no tree is published.
std::optional<Controller::Entry> entryNamed(const Controller& controller, const QString& name)
{
    if (!controller.root())
        return std::nullopt;
    for (const Controller::Entry& entry : controller.root()->allDetails()) {
        if (entry.record.name == name)
            return entry;
    }
    return std::nullopt;
}

// Lists only files one folder down, as folder/file; files directly under the root are not counted.
QStringList detailFiles(const QString& root)
{
    QStringList files;
    for (const QString& folder : QDir(root).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        for (const QString& file : QDir(QDir(root).filePath(folder)).entryList(QDir::Files))
            files.append(folder + u'/' + file);
    return files;
}

} // namespace

class TestDetailLibraryController : public QObject
{
    Q_OBJECT

private slots:
    // A fixed locale, so results do not depend on the machine running the tests.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom)); }

    void firstScanCreatesTheLibrary();
    void onlyTheNewestRescanIsPublished();
    void staleResultOfAGoneControllerIsDropped();
    void search_data();
    void search();
    void filingASnip();
    void failedFilingChangesNothing();
    void updateInfoWritesOnlyChanges();
    void editsBeforeTheRescanLandBuildOnEachOther();
    void failuresLoseNothing();
    void vocabulary();
    void vocabularyEditSkipsAFileItCannotWrite();
    void foldersKeysAndCollapsing();
    void previews_data();
    void previews();
    void switchingTheRoot();
    void previewsInTheBackground();
    void trashingReportsNothingWhenItWorks();
};

void TestDetailLibraryController::firstScanCreatesTheLibrary()
{
    QTemporaryDir dir;
    // A folder that does not exist yet; the first scan has to make it.
    const QString root = dir.filePath(QStringLiteral("Library"));
    MemorySettings settings;
    CountingScan scan;
    // The constructor starts the first scan; it has not landed by the checks below.
    Controller controller(settings, DetailLibraryStore(root), scan.function());

    // Before the first scan lands every question is answered from no tree.
    QVERIFY(!controller.root());
    QVERIFY(controller.details(QStringLiteral("detail")).isEmpty());
    QVERIFY(controller.flattenedFolders().isEmpty());
    QVERIFY(!controller.folder(std::nullopt));
    QVERIFY(controller.allTags().isEmpty());
    // A vocabulary edit without a tree writes nothing and starts no rescan.
    controller.renameCompany(QStringLiteral("Acme"), QStringLiteral("Apex"));

    QVERIFY(landed(controller));
    // Still one: the company rename above started no scan of its own.
    QCOMPARE(scan.count(), 1);
    QVERIFY(controller.root());
    // The first scan makes an Inbox in a new library.
    QCOMPARE(folderNames(controller.root()->subfolders), QStringList{QStringLiteral("Inbox")});
    QVERIFY(controller.root()->allDetails().isEmpty());
    QVERIFY(controller.unreadable().isEmpty());
    // canonicalFilePath is empty for a path that does not exist, so this also shows the folder was
    // made; it also resolves links in the temporary path.
    QCOMPARE(controller.store().rootDirectory(), QFileInfo(root).canonicalFilePath());

    // The root from the settings: the stored folder when it is a non-empty text.
    QCOMPARE(Controller::resolvedRootDirectory(settings), DetailLibraryStore::defaultRootDirectory());
    // An empty text counts as no folder.
    settings.setValue(Controller::libraryFolderKey, QString());
    QCOMPARE(Controller::resolvedRootDirectory(settings), DetailLibraryStore::defaultRootDirectory());
    settings.setValue(Controller::libraryFolderKey, root);
    QCOMPARE(Controller::resolvedRootDirectory(settings), root);
}

void TestDetailLibraryController::onlyTheNewestRescanIsPublished()
{
    QTemporaryDir dir;
    MemorySettings settings;
    // The first scan is held back until the second has landed, and then reports a tree that
    // the disk no longer has.
    auto release = std::make_shared<QSemaphore>();
    // entered tells the test that the first scan has begun; release lets it return.
    auto entered = std::make_shared<QSemaphore>();
    // Counts calls across every copy of the function, so only the very first call is held.
    auto calls = std::make_shared<std::atomic<int>>(0);
    // Whatever ends the test, the held scan is let go: a worker left waiting would keep the
    // program from ending.
    const auto letGo = qScopeGuard([release] { release->release(); });
    // The first call blocks until release, then returns a stale tree; later calls scan the disk
    // normally.
    Controller controller(
        settings, DetailLibraryStore(dir.path()),
        [release, entered, calls](const DetailLibraryStore& store) -> std::optional<Controller::ScanResult> {
            if (++*calls == 1) {
                entered->release();
                release->acquire();
                Controller::ScanResult stale;
                // A tree with another name and no details, so publishing it would show in the
                // checks below.
                stale.root.name = QStringLiteral("stale");
                stale.root.url = store.rootDirectory();
                return stale;
            }
            return store.scan();
        });
    // The held scan is the controller's own first one: the second starts only once it runs.
    QVERIFY(entered->tryAcquire(1, 10000));
    // Added after the first scan has begun, so only the second scan can see it.
    DetailLibraryStore(dir.path()).add(filedDetail(QStringLiteral("Eaves")));
    // Made before reload, so it counts both the newer publication and any late one from the held
    // scan.
    QSignalSpy published(&controller, &Controller::rootChanged);
    controller.reload();
    QVERIFY(published.wait(10000));
    // The second scan's tree, with Eaves, is published while the first is still held.
    QCOMPARE(names(controller.root()->allDetails()), QStringList{QStringLiteral("Eaves")});

    // The held scan's result comes to the controller through its watcher, the one that has
    // not finished yet; once the watcher reports it, the controller has taken or dropped it.
    QFutureWatcherBase* held = nullptr;
    // The finished watcher belongs to the second scan; the unfinished one is the held first
    // scan's.
    for (QFutureWatcherBase* watcher : controller.findChildren<QFutureWatcherBase*>()) {
        if (!watcher->isFinished())
            held = watcher;
    }
    QVERIFY(held);
    QSignalSpy heldFinished(held, &QFutureWatcherBase::finished);
    // Lets the held scan return its stale tree.
    release->release();
    QVERIFY(heldFinished.wait(10000));
    // Still one publication: the older result was dropped rather than shown over the newer one.
    QCOMPARE(published.size(), 1);
    QCOMPARE(names(controller.root()->allDetails()), QStringList{QStringLiteral("Eaves")});
}

void TestDetailLibraryController::staleResultOfAGoneControllerIsDropped()
{
    QTemporaryDir dir;
    MemorySettings settings;
    auto release = std::make_shared<QSemaphore>();
    {
        // The controller is made and destroyed in this block while its first scan waits on
        // release.
        Controller controller(settings, DetailLibraryStore(dir.path()),
                              [release](const DetailLibraryStore& store) -> std::optional<Controller::ScanResult> {
                                  release->acquire();
                                  return store.scan();
                              });
    }
    // The scan ends after its controller is gone; its result goes nowhere.
    release->release();
    // Waits for the scan to finish on the pool, then lets anything it queued for this thread run
    // with no controller left.
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
    // The scan itself ran to its end: the store still made the Inbox.
    QVERIFY(QFileInfo(QDir(dir.path()).filePath(QStringLiteral("Inbox"))).isDir());
}

void TestDetailLibraryController::search_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<QStringList>("found");
    const QStringList none;
    // A blank or empty query finds nothing rather than every detail.
    QTest::newRow("blank") << QStringLiteral("   ") << none;
    QTest::newRow("empty") << QString() << none;
    QTest::newRow("name in any case") << QStringLiteral("EAVES") << QStringList{"Eaves detail"};
    // The query splits on whitespace, and every word must be found somewhere in the detail.
    QTest::newRow("two words, two spaces") << QStringLiteral("  eaves  acme ") << QStringList{"Eaves detail"};
    // Words match inside words: ave is in Eaves, cm in Acme.
    QTest::newRow("inside words") << QStringLiteral("ave cm") << QStringList{"Eaves detail"};
    QTest::newRow("notes") << QStringLiteral("flashing") << QStringList{"Eaves detail"};
    QTest::newRow("type") << QStringLiteral("connection") << QStringList{"Base plate"};
    QTest::newRow("tags") << QStringLiteral("bolted") << QStringList{"Base plate"};
    QTest::newRow("extracted text") << QStringLiteral("grid 3") << QStringList{"Base plate"};
    // One word may match one field and another word a different field.
    QTest::newRow("words in different fields") << QStringLiteral("acme grid") << QStringList{"Base plate"};
    // über Träger has ä but no a, so it is left out; the other two come in tree order.
    QTest::newRow("common word, tree order") << QStringLiteral("a") << QStringList{"Base plate", "Eaves detail"};
    // bolted is only on Base plate and eaves only on the other, so no detail has both.
    QTest::newRow("one word missing") << QStringLiteral("eaves bolted") << none;
    // Case is ignored beyond ASCII: ÜBER finds über.
    QTest::newRow("non-ASCII case") << QStringLiteral("ÜBER") << QStringList{"über Träger"};
}

void TestDetailLibraryController::search()
{
    QFETCH(QString, query);
    QFETCH(QStringList, found);
    QTemporaryDir dir;
    const DetailLibraryStore store(dir.path());
    DetailRecord eaves = filedDetail(QStringLiteral("Eaves detail"));
    eaves.company = QStringLiteral("Acme");
    eaves.notes = QStringLiteral("Lead flashing");
    store.add(eaves);
    DetailRecord plate = filedDetail(QStringLiteral("Base plate"));
    plate.company = QStringLiteral("Acme");
    plate.detailType = QStringLiteral("Connection");
    plate.tags = {QStringLiteral("steel"), QStringLiteral("Bolted")};
    plate.extractedText = QStringLiteral("Beam B1\nGrid 3");
    store.add(plate);
    // A name outside ASCII, for the last row.
    store.add(filedDetail(QString::fromUtf8("über Träger")));
    MemorySettings settings;
    Controller controller(settings, store);
    QVERIFY(controller.details(QStringLiteral("eaves")).isEmpty()); // nothing before the scan lands
    QVERIFY(landed(controller));
    // Results as names, in the order details returns them.
    QCOMPARE(names(controller.details(query)), found);
}

void TestDetailLibraryController::filingASnip()
{
    QTemporaryDir dir;
    MemorySettings settings;
    Controller controller(settings, DetailLibraryStore(dir.path()));
    QVERIFY(landed(controller));

    SnipEntry entry;
    // A one-page PDF of 200 by 100 points; sourceRect is the same size, so the snip is captured at
    // 200 by 100.
    entry.data = makeTestPdf({TestPage{QSizeF(200, 100)}});
    entry.sourceRect = PageRect{300, 400, 200, 100};
    entry.sourcePageIndex = 4;
    entry.sourceMMPerPoint = 3.5;
    entry.sourceSheetLabel = QStringLiteral("S-201");
    entry.sourceDocumentName = QStringLiteral("Frame.pdf");
    // Two spaces here; the record's text must hold the words one space apart.
    entry.sourceText = QStringLiteral("Eaves  detail");
    QSignalSpy renaming(&controller, &Controller::renamingEntryIDChanged);
    // The file is written at once and named through renamingEntryID before any rescan lands.
    controller.file(entry);
    // One signal for one filing.
    QCOMPARE(renaming.size(), 1);
    QVERIFY(controller.renamingEntryID());
    QCOMPARE(QFileInfo(*controller.renamingEntryID()).dir().path(), controller.store().inboxDirectory());
    // Filing also switches the right panel to the details tab and shows the library panel, through
    // the settings.
    QCOMPARE(settings.value(Controller::rightPanelTabKey).toString(), QStringLiteral("details"));
    QCOMPARE(settings.value(Controller::showLibraryPanelKey).toBool(), true);

    QVERIFY(landed(controller));
    // Named from the sheet label, after Detail and a dash.
    const std::optional<Controller::Entry> filed = entryNamed(controller, QString::fromUtf8("Detail — S-201"));
    QVERIFY(filed);
    // The published entry is the file that renamingEntryID named.
    QCOMPARE(filed->fileURL, *controller.renamingEntryID());
    const DetailRecord& record = filed->record;
    QCOMPARE(record.markups.size(), 1);
    const Markup& markup = record.markups.first();
    QCOMPARE(markup.kind, MarkupKind::snip);
    // A snip from a page gets background removal on.
    QCOMPARE(markup.snipRemovesBackground, std::optional<bool>(true));
    QCOMPARE(markup.snipData, entry.data);
    QCOMPARE(markup.snipSourceMMPerPoint, std::optional<double>(3.5));
    // At its captured size, centred on the origin of tool space.
    QCOMPARE(record.bounds(), (PageRect{-100, -50, 200, 100}));
    // The captured scale comes from the snip's source scale.
    QCOMPARE(record.capturedMMPerPoint(), std::optional<double>(3.5));
    QCOMPARE(record.sourceSheetLabel, entry.sourceSheetLabel);
    QCOMPARE(record.sourceDocumentName, entry.sourceDocumentName);
    QVERIFY(record.extractedText.contains(QStringLiteral("Eaves detail")));
    // Filing adds no tags.
    QVERIFY(record.tags.isEmpty());

    // An imported image without a sheet label: "Detail", its ground kept.
    SnipEntry image = entry;
    image.isImportedImage = true;
    image.sourceSheetLabel.reset();
    image.sourcePageIndex.reset();
    // record is static and takes the capture time, so the result needs no controller or clock.
    const DetailRecord imageRecord = Controller::record(image, 10);
    QCOMPARE(imageRecord.name, QStringLiteral("Detail"));
    // For an imported image background removal is left unset, so its ground stays.
    QCOMPARE(imageRecord.markups.first().snipRemovesBackground, std::nullopt);
    QCOMPARE(imageRecord.capturedAt, 10.0);
}

void TestDetailLibraryController::failedFilingChangesNothing()
{
    QTemporaryDir dir;
    // The root is a file, so no Inbox can be made under it.
    const QString root = dir.filePath(QStringLiteral("Library"));
    // A plain file at the root's path blocks making any folder there.
    QFile blocker(root);
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    MemorySettings settings;
    CountingScan scan;
    // CountingScan shows below whether the failed filing starts a rescan.
    Controller controller(settings, DetailLibraryStore(root), scan.function());
    QVERIFY(landed(controller));
    QVERIFY(!controller.root()); // the scan failed: shown as empty

    QSignalSpy renaming(&controller, &Controller::renamingEntryIDChanged);
    // The failure is logged as a warning; ignoreMessage expects this start and fails the test if
    // it never comes.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Detail library failed to file a detail: .+"));
    // file also takes a record as well as a snip.
    controller.file(filedDetail(QStringLiteral("Eaves")));
    QVERIFY(renaming.isEmpty());
    QVERIFY(!controller.renamingEntryID());
    // No settings written: the panel changes that come with a successful filing do not happen.
    QVERIFY(settings.values.isEmpty());
    // Events run so that a rescan, had one been queued, would start; the count stays at the
    // constructor's one.
    QCoreApplication::processEvents();
    QCOMPARE(scan.count(), 1);
}

void TestDetailLibraryController::updateInfoWritesOnlyChanges()
{
    QTemporaryDir dir;
    const DetailLibraryStore store(dir.path());
    const QString path = store.add(filedDetail(QStringLiteral("Eaves")));
    MemorySettings settings;
    CountingScan scan;
    Controller controller(settings, store, scan.function());
    QVERIFY(landed(controller));
    const Controller::Entry entry = *entryNamed(controller, QStringLiteral("Eaves"));
    // Bytes before the edits, to show that the no-op edits write nothing.
    const QByteArray before = fileBytes(path);

    // A change that leaves the record equal writes nothing and does not rescan.
    controller.updateInfo(entry, [](DetailRecord& record) { record.company.reset(); });
    // A name equal after trimming is no change.
    controller.rename(entry, QStringLiteral("  Eaves \n"));
    // A blank name is not written.
    controller.rename(entry, QStringLiteral(" \t\n"));
    // Events run so any queued rescan would start before the count.
    QCoreApplication::processEvents();
    QCOMPARE(fileBytes(path), before);
    QCOMPARE(scan.count(), 1);

    // Taken before the edit; modifiedAt must be no earlier than this, with a second's slack.
    const double start = DetailRecord::referenceSeconds(QDateTime::currentDateTimeUtc());
    controller.updateInfo(entry, [](DetailRecord& record) { record.notes = QStringLiteral("checked"); });
    // The write is done at once: the store reads the new record before any rescan lands.
    const DetailRecord written = store.record(path);
    QCOMPARE(written.notes, std::optional<QString>(QStringLiteral("checked")));
    QVERIFY(written.modifiedAt && *written.modifiedAt >= start - 1);
    // The edit keeps the capture time.
    QCOMPARE(written.capturedAt, 100.5);
    QVERIFY(landed(controller));
    // A real change does start one rescan.
    QCOMPARE(scan.count(), 2);
    // After the rescan the published record equals what the store reads from the file.
    QCOMPARE(entryNamed(controller, QStringLiteral("Eaves"))->record, written);
}

void TestDetailLibraryController::editsBeforeTheRescanLandBuildOnEachOther()
{
    QTemporaryDir dir;
    DetailLibraryStore store(dir.path());
    store.add(filedDetail(QStringLiteral("Eaves")));
    DetailRecord ridge = filedDetail(QStringLiteral("Ridge"));
    ridge.company = QStringLiteral("Acme");
    store.add(ridge);
    store.add(filedDetail(QStringLiteral("Verge")));
    MemorySettings settings;
    Controller controller(settings, store);
    QVERIFY(landed(controller));
    // All three entries come from this first tree and are reused after the edits below, so each
    // edit must start from the file as it now is, not from the entry.
    const Controller::Entry eaves = *entryNamed(controller, QStringLiteral("Eaves"));
    const Controller::Entry ridgeEntry = *entryNamed(controller, QStringLiteral("Ridge"));
    const Controller::Entry verge = *entryNamed(controller, QStringLiteral("Verge"));

    // Rename, then a company, both from the entry of the published tree: one file with both.
    controller.rename(eaves, QStringLiteral("  Eaves, lead \n"));
    // Same old entry as the rename; if the edit began from it, the new name would be lost.
    controller.updateInfo(eaves, [](DetailRecord& record) { record.company = QStringLiteral("Acme"); });
    // An info edit, then a vocabulary rename that must see it.
    controller.updateInfo(ridgeEntry, [](DetailRecord& record) { record.tags = {QStringLiteral("steel")}; });
    // Renames Acme on Ridge, whose tags were just changed, and on Eaves, whose company was set
    // only by the edit above.
    controller.renameCompany(QStringLiteral("Acme"), QStringLiteral("Apex"));
    // A move after a rename, and a deleted detail that a later edit must not bring back.
    controller.rename(verge, QStringLiteral("Verge 2"));
    // createFolder takes the published root as the parent.
    controller.createFolder(QStringLiteral("Roofs"), *controller.root());
    // Roofs built by hand: the published tree has no such folder until a rescan.
    Controller::Folder roofs;
    roofs.name = QStringLiteral("Roofs");
    roofs.url = QDir(controller.store().rootDirectory()).filePath(QStringLiteral("Roofs"));
    // verge still names the file as it was before its rename; the move has to find the renamed
    // one.
    controller.move(verge, roofs);
    // An edit through verge after both its rename and its move.
    controller.updateInfo(verge, [](DetailRecord& record) { record.notes = QStringLiteral("moved"); });

    QVERIFY(landed(controller));
    // Three files: no edit left a second copy behind.
    QCOMPARE(detailFiles(controller.store().rootDirectory()).size(), 3);
    const std::optional<Controller::Entry> eavesNow = entryNamed(controller, QStringLiteral("Eaves, lead"));
    QVERIFY(eavesNow);
    // Same id: all edits went to one detail.
    QCOMPARE(eavesNow->record.id, eaves.record.id);
    // Apex: the vocabulary rename saw the company set by the edit just before it.
    QCOMPARE(eavesNow->record.company, std::optional<QString>(QStringLiteral("Apex")));
    const std::optional<Controller::Entry> ridgeNow = entryNamed(controller, QStringLiteral("Ridge"));
    QCOMPARE(ridgeNow->record.tags, QStringList{QStringLiteral("steel")});
    // Ridge keeps its new tag and takes the new company name.
    QCOMPARE(ridgeNow->record.company, std::optional<QString>(QStringLiteral("Apex")));
    const std::optional<Controller::Entry> vergeNow = entryNamed(controller, QStringLiteral("Verge 2"));
    QVERIFY(vergeNow);
    // In Roofs: the move came after the rename and still found the file.
    QCOMPARE(QFileInfo(vergeNow->fileURL).dir().dirName(), QStringLiteral("Roofs"));
    // The note written through the old entry reached the moved and renamed file.
    QCOMPARE(vergeNow->record.notes, std::optional<QString>(QStringLiteral("moved")));

    // Deleted, then edited through the stale entry: the detail stays gone.
    store.setTrashFunction([](const QString& path) { return QFile::remove(path); });
    // A second controller on the same library, with a Trash that plainly removes files.
    Controller trashing(settings, store);
    QVERIFY(landed(trashing));
    const Controller::Entry ridgeLatest = *entryNamed(trashing, QStringLiteral("Ridge"));
    trashing.deleteEntry(ridgeLatest);
    // The entry still names the deleted file; this edit must not write it back.
    trashing.updateInfo(ridgeLatest, [](DetailRecord& record) { record.notes = QStringLiteral("late"); });
    // Ridge had steel, so this rename would reach it if its file came back.
    trashing.renameTag(QStringLiteral("steel"), QStringLiteral("beam"));
    QVERIFY(landed(trashing));
    QVERIFY(!entryNamed(trashing, QStringLiteral("Ridge")));
    // Two files left: Eaves, lead and Verge 2.
    QCOMPARE(detailFiles(store.rootDirectory()).size(), 2);
}

void TestDetailLibraryController::failuresLoseNothing()
{
    QTemporaryDir dir;
    DetailLibraryStore store(dir.path());
    // A Trash that always refuses, so every delete here fails.
    store.setTrashFunction([](const QString&) { return false; });
    const QString eavesPath = store.add(filedDetail(QStringLiteral("Eaves")));
    const QString roofs = store.createFolder(QStringLiteral("Roofs"), store.rootDirectory());
    // The same file name in another folder: a move there is refused.
    DetailRecord twin = store.record(eavesPath);
    // Same name and id as Eaves, so the same file name in Roofs; only the notes differ.
    twin.notes = QStringLiteral("the other one");
    const QString twinPath = store.add(twin, roofs);
    // Cut-off JSON that the scan cannot read.
    const QString broken = QDir(roofs).filePath(QStringLiteral("Broken 00000000.ambrelithdetail"));
    QFile file(broken);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("{\"name\": ");
    file.close();

    MemorySettings settings;
    Controller controller(settings, store);
    QVERIFY(landed(controller));
    // The broken file is listed by path and does not stop the rest of the tree.
    QCOMPARE(controller.unreadable(), QStringList{broken});
    const Controller::Entry eaves = *entryNamed(controller, QStringLiteral("Eaves"));
    // Both files' bytes before the failures below.
    const QByteArray eavesBytes = fileBytes(eavesPath), twinBytes = fileBytes(twinPath);

    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Detail library mutation failed: An item named .+"));
    // The expected warning is the clash with the twin's file name in the target folder.
    controller.move(eaves, controller.root()->subfolders.at(1));
    QVERIFY(landed(controller)); // the rescan runs anyway
    // Neither file changed: the refused move wrote nothing.
    QCOMPARE(fileBytes(eavesPath), eavesBytes);
    QCOMPARE(fileBytes(twinPath), twinBytes);

    // A refusing Trash: nothing is deleted, and the store's log line is the only one.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Detail library mutation failed: .*not deleted\\.$"));
    // The refusal comes back to the caller, for the user to hear.
    const std::optional<QString> refusal = controller.deleteEntry(eaves);
    // The message names the file between curly quotes.
    QCOMPARE(refusal, QStringLiteral("\u201C") + QFileInfo(eavesPath).fileName() +
                          QStringLiteral("\u201D could not be moved to the Trash, so it was not deleted."));
    // The rescan runs after a refused delete too.
    QVERIFY(landed(controller));
    QCOMPARE(fileBytes(eavesPath), eavesBytes);
    // The detail is still in the tree after the rescan.
    QVERIFY(entryNamed(controller, QStringLiteral("Eaves")));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Detail library mutation failed: .*not deleted\\.$"));
    // Folders are looked up by a key path from the root; deleting one is refused the same way.
    QCOMPARE(controller.deleteFolder(*controller.folder(QStringLiteral("/Roofs"))),
             QStringLiteral("\u201CRoofs\u201D could not be moved to the Trash, so it was not deleted."));
    QVERIFY(landed(controller));
    // The twin inside the kept folder is unchanged.
    QCOMPARE(fileBytes(twinPath), twinBytes);

    // The unreadable file is left exactly as it was, and still reported.
    controller.renameTag(QStringLiteral("x"), QStringLiteral("y"));
    // A vocabulary edit and another rescan; the broken file must come through both.
    QVERIFY(landed(controller));
    QCOMPARE(fileBytes(broken), QByteArray("{\"name\": "));
    QCOMPARE(controller.unreadable(), QStringList{broken});
}

void TestDetailLibraryController::vocabulary()
{
    QTemporaryDir dir;
    const DetailLibraryStore store(dir.path());
    // modifiedAt is set to 5 so that a rewrite shows as a later value.
    const auto add = [&](const QString& name, std::optional<QString> company, std::optional<QString> type,
                         QStringList tags) {
        DetailRecord record = filedDetail(name);
        record.company = company;
        record.detailType = type;
        record.tags = tags;
        record.modifiedAt = 5;
        return store.add(record);
    };
    add("a", QStringLiteral("Acme"), QStringLiteral("Type 10"), {"steel", "beam", "bolt"});
    add("b", QStringLiteral("acme"), QStringLiteral("Type 9"), {"beam", "steel"});
    // c has an empty company and the tag a twice.
    add("c", QString(), std::nullopt, {"a", "b", "a"});
    // d is touched by no edit below, so its file must stay as written.
    const QString untouched = add("d", std::nullopt, QString(), {});
    MemorySettings settings;
    CountingScan scan;
    Controller controller(settings, store, scan.function());
    QVERIFY(landed(controller));

    // Companies differing only in case are listed apart.
    QCOMPARE(controller.allCompanies(), (QStringList{"acme", "Acme"}));
    // Type 9 comes before Type 10, numbers in names ordered by value; d's empty type is not
    // listed.
    QCOMPARE(controller.allDetailTypes(), (QStringList{"Type 9", "Type 10"}));
    // Each tag once, though c lists a twice.
    QCOMPARE(controller.allTags(), (QStringList{"a", "b", "beam", "bolt", "steel"}));
    // Acme counts only a; b's acme is a different company.
    QCOMPARE(controller.usageOfCompany(QStringLiteral("Acme")), 1);
    QCOMPARE(controller.usageOfCompany(QString()), 1);
    // a counts once: usage counts details, not mentions.
    QCOMPARE(controller.usageOfTag(QStringLiteral("a")), 1);
    QCOMPARE(controller.usageOfTag(QStringLiteral("beam")), 2);
    QCOMPARE(controller.usageOfDetailType(QStringLiteral("Type 9")), 1);

    // No change after trimming: nothing happens, no rescan.
    controller.renameTag(QStringLiteral("steel"), QStringLiteral(" steel\n"));
    // Events run so a rescan, had one been queued, would start.
    QCoreApplication::processEvents();
    QCOMPARE(scan.count(), 1);

    // d's bytes before the edits, to show that no edit rewrote it.
    const QByteArray untouchedBytes = fileBytes(untouched);
    // a already has beam, so it ends with one beam; b's beam, steel becomes beam alone.
    controller.renameTag(QStringLiteral("steel"), QStringLiteral("beam"));
    // c's a, b, a becomes b.
    controller.removeTag(QStringLiteral("a"));
    // Trimmed to Apex; acme in another case is left alone.
    controller.renameCompany(QStringLiteral("Acme"), QStringLiteral("  Apex\n"));
    // Renaming onto a type in use merges the two: a and b both end with Type 10.
    controller.renameDetailType(QStringLiteral("Type 9"), QStringLiteral("Type 10"));
    QVERIFY(landed(controller));
    QCOMPARE(entryNamed(controller, "a")->record.tags, (QStringList{"beam", "bolt"}));
    QCOMPARE(entryNamed(controller, "b")->record.tags, QStringList{"beam"});
    QCOMPARE(entryNamed(controller, "c")->record.tags, QStringList{"b"});
    QCOMPARE(controller.allCompanies(), (QStringList{"acme", "Apex"}));
    QCOMPARE(controller.allDetailTypes(), QStringList{"Type 10"});
    QCOMPARE(controller.usageOfDetailType(QStringLiteral("Type 10")), 2);
    // Written details get a new modifiedAt; the one no edit touched keeps its file as it was.
    QVERIFY(*entryNamed(controller, "a")->record.modifiedAt > 5);
    QCOMPARE(fileBytes(untouched), untouchedBytes);

    // Clearing unsets the value on each detail that has it; acme, a different spelling, stays.
    controller.clearCompany(QStringLiteral("Apex"));
    controller.clearDetailType(QStringLiteral("Type 10"));
    QVERIFY(landed(controller));
    QCOMPARE(controller.allCompanies(), QStringList{"acme"});
    QVERIFY(controller.allDetailTypes().isEmpty());
    // a had Apex, now unset.
    QCOMPARE(entryNamed(controller, "a")->record.company, std::nullopt);
}

void TestDetailLibraryController::vocabularyEditSkipsAFileItCannotWrite()
{
    QTemporaryDir dir;
    const DetailLibraryStore store(dir.path());
    // The folder for the first detail, removed after the tree is published.
    const QString gone = store.createFolder(QStringLiteral("Gone"), store.rootDirectory());
    DetailRecord first = filedDetail(QStringLiteral("First"));
    first.tags = {QStringLiteral("steel")};
    store.add(first, gone);
    DetailRecord second = filedDetail(QStringLiteral("Second"));
    second.tags = {QStringLiteral("steel")};
    // In the root, where its write still works.
    const QString kept = store.add(second);
    MemorySettings settings;
    Controller controller(settings, store);
    QVERIFY(landed(controller));
    // The first detail's folder vanishes behind the published tree: its write fails.
    QVERIFY(QDir(gone).removeRecursively());
    // The warning names the failed file, with its eight-digit id part.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Detail library vocabulary edit failed for First [0-9A-F]{8}"
                                                          "\\.ambrelithdetail: .+"));
    controller.renameTag(QStringLiteral("steel"), QStringLiteral("beam"));
    // Second is written at once although First failed.
    QCOMPARE(store.record(kept).tags, QStringList{QStringLiteral("beam")});
    QVERIFY(landed(controller));
    // Only Second is left, since First's folder is gone.
    QCOMPARE(names(controller.root()->allDetails()), QStringList{QStringLiteral("Second")});
}

void TestDetailLibraryController::foldersKeysAndCollapsing()
{
    QTemporaryDir dir;
    const DetailLibraryStore store(dir.path());
    // Created in an order unlike the listing, to show the listing's own order.
    for (const char* name : {"beams 10", "Beams 9", "anchors"})
        store.createFolder(QString::fromLatin1(name), store.rootDirectory());
    const QString beams = QDir(store.rootDirectory()).filePath(QStringLiteral("Beams 9"));
    for (const char* name : {"b", "A", "c"})
        store.createFolder(QString::fromLatin1(name), beams);
    MemorySettings settings;
    // Keys are slash paths from the root; the collapsed set is read from the settings at
    // construction, before any tree.
    settings.setValue(Controller::collapsedFoldersKey, QStringList{QStringLiteral("/anchors")});
    Controller controller(settings, store);
    QCOMPARE(controller.collapsedFolders(), QSet<QString>{QStringLiteral("/anchors")});
    // No folder can be found before the tree is published.
    QVERIFY(!controller.folder(QStringLiteral("/Inbox")));
    QVERIFY(landed(controller));

    const Controller::Folder root = *controller.root();
    // Inbox first, then the rest ignoring case and ordering numbers by value.
    QCOMPARE(folderNames(controller.orderedSubfolders(root)), (QStringList{"Inbox", "anchors", "Beams 9", "beams 10"}));
    const Controller::Folder beamsFolder = *controller.folder(QStringLiteral("/Beams 9"));
    // Inside Beams 9 the ordered list is the tree's own order.
    QCOMPARE(folderNames(controller.orderedSubfolders(beamsFolder)), folderNames(beamsFolder.subfolders));
    QStringList flattened;
    for (const Controller::FolderAtDepth& item : controller.flattenedFolders())
        flattened.append(QString::number(item.depth) + controller.folderKey(item.folder));
    // Depth then key: the root is depth 0 with an empty key, and each level adds one.
    QCOMPARE(flattened, (QStringList{"0", "1/Inbox", "1/anchors", "1/Beams 9", "2/Beams 9/A", "2/Beams 9/b",
                                     "2/Beams 9/c", "1/beams 10"}));

    // No key and an empty key both give the root.
    QCOMPARE(controller.folder(std::nullopt), controller.root());
    QCOMPARE(controller.folder(QString()), controller.root());
    QCOMPARE(controller.folder(QStringLiteral("/Inbox"))->name, QStringLiteral("Inbox"));
    QVERIFY(!controller.folder(QStringLiteral("/Nowhere")));

    // Collapsed from the settings read at construction.
    QVERIFY(!controller.isFolderExpanded(*controller.folder(QStringLiteral("/anchors"))));
    QSignalSpy changed(&controller, &Controller::collapsedFoldersChanged);
    // Expanding anchors, then collapsing Beams 9 and then its child A.
    controller.setFolderExpanded(*controller.folder(QStringLiteral("/anchors")), true);
    controller.setFolderExpanded(beamsFolder, false);
    controller.setFolderExpanded(*controller.folder(QStringLiteral("/Beams 9/A")), false);
    // One signal per call: each of the three changes the state.
    QCOMPARE(changed.size(), 3);
    QVERIFY(!controller.isFolderExpanded(beamsFolder));
    // The stored list drops anchors and holds the two collapsed now; a child is collapsed apart
    // from its parent.
    QCOMPARE(settings.value(Controller::collapsedFoldersKey).toStringList(), (QStringList{"/Beams 9", "/Beams 9/A"}));
}

void TestDetailLibraryController::previews_data()
{
    QTest::addColumn<double>("width");
    QTest::addColumn<QSizeF>("size");
    // Widths snap to steps, with height 0.72 of width: 50 gives 64 by 46.08, and 168 and 175 both
    // give 160 by 115.2.
    QTest::newRow("50") << 50.0 << QSizeF(64, 46.08);
    QTest::newRow("100") << 100.0 << QSizeF(96, 69.12);
    QTest::newRow("168") << 168.0 << QSizeF(160, 115.2);
    QTest::newRow("175") << 175.0 << QSizeF(160, 115.2);
}

void TestDetailLibraryController::previews()
{
    QFETCH(double, width);
    QFETCH(QSizeF, size);
    // The step size alone, without drawing.
    const QSizeF step = Controller::browserPreviewSize(width);
    QCOMPARE(step.width(), size.width());
    // Height within a tolerance, as 0.72 times the width is not exact in floating point.
    QVERIFY(qAbs(step.height() - size.height()) < 1e-9);

    QTemporaryDir dir;
    MemorySettings settings;
    Controller controller(settings, DetailLibraryStore(dir.path()));
    QVERIFY(landed(controller));
    DetailRecord record = filedDetail(QStringLiteral("Eaves"));
    Markup line;
    line.kind = MarkupKind::line;
    // A line gives the preview something to draw.
    line.points = {PagePoint{-20, 0}, PagePoint{20, 10}};
    record.markups = {line};
    // browserPreview hands back a drawn image, unlike the IfReady asks in the next test.
    const QImage image = controller.browserPreview(record, width);
    // deviceIndependentSize divides by the device pixel ratio, so this holds on any screen
    // density.
    QVERIFY(qAbs(image.deviceIndependentSize().width() - size.width()) < 0.5);
    QVERIFY(qAbs(image.deviceIndependentSize().height() - size.height()) < 0.5);
    // One image per step: 160 and 175 share one.
    QCOMPARE(controller.browserPreview(record, size.width()).cacheKey(), image.cacheKey());
    // The small preview has one fixed size and its own cache.
    const QImage small = controller.preview(record);
    QCOMPARE(small.deviceIndependentSize(), QSizeF(48, 32));
    // A second ask is served from the cache.
    QCOMPARE(controller.preview(record).cacheKey(), small.cacheKey());
    // A landed rescan empties the caches.
    controller.reload();
    QVERIFY(landed(controller));
    QVERIFY(controller.preview(record).cacheKey() != small.cacheKey());
}

void TestDetailLibraryController::switchingTheRoot()
{
    QTemporaryDir first, second;
    DetailLibraryStore(first.path()).add(filedDetail(QStringLiteral("Old")));
    DetailLibraryStore(second.path()).add(filedDetail(QStringLiteral("New")));
    MemorySettings settings;
    Controller controller(settings, DetailLibraryStore(first.path()));
    QVERIFY(landed(controller));
    // Switching stores the folder in the settings at once, before the new tree lands.
    controller.setRootDirectory(second.path());
    // The setting keeps the path as given; the store holds it in canonical form.
    QCOMPARE(settings.value(Controller::libraryFolderKey).toString(), second.path());
    QCOMPARE(controller.store().rootDirectory(), QFileInfo(second.path()).canonicalFilePath());
    // The old tree stays until the new one lands.
    QCOMPARE(names(controller.root()->allDetails()), QStringList{QStringLiteral("Old")});
    QVERIFY(landed(controller));
    QCOMPARE(names(controller.root()->allDetails()), QStringList{QStringLiteral("New")});
    // Further changes go to the new library.
    controller.file(filedDetail(QStringLiteral("Filed")));
    // The new detail is filed under the new root.
    QVERIFY(QFileInfo(*controller.renamingEntryID()).path().startsWith(QFileInfo(second.path()).canonicalFilePath()));
}


void TestDetailLibraryController::previewsInTheBackground()
{
    QTemporaryDir dir;
    MemorySettings settings;
    Controller controller(settings, DetailLibraryStore(dir.path()));
    QVERIFY(landed(controller));
    DetailRecord record = filedDetail(QStringLiteral("Eaves"));
    Markup line;
    line.kind = MarkupKind::line;
    line.points = {PagePoint{-20, 0}, PagePoint{20, 10}};
    record.markups = {line};

    // Nothing waits: the first ask gives nothing and starts one drawing, however often it is made.
    QSignalSpy ready(&controller, &Controller::previewReady);
    // Nothing is drawn while the caller waits: each IfReady ask returns a null image at first.
    QVERIFY(controller.browserPreviewIfReady(record, 175).isNull());
    // 170 falls in the same step as 175, so it shares that drawing; the small preview is the
    // second.
    QVERIFY(controller.browserPreviewIfReady(record, 170).isNull());
    QVERIFY(controller.previewIfReady(record).isNull());
    // Two drawings in all: one for the 160 step and one small preview.
    QTRY_COMPARE(ready.size(), 2);
    // previewReady carries the id of the record drawn.
    QCOMPARE(ready.at(0).at(0).value<QUuid>(), record.id);
    const QImage landedImage = controller.browserPreviewIfReady(record, 175);
    QVERIFY(!landedImage.isNull());
    QVERIFY(qAbs(landedImage.deviceIndependentSize().width() - 160) < 0.5);
    // The same cache serves the waiting reader.
    QCOMPARE(controller.browserPreview(record, 160).cacheKey(), landedImage.cacheKey());
    // The small preview drawn in the background is ready too, at its fixed size.
    QCOMPARE(controller.previewIfReady(record).deviceIndependentSize(), QSizeF(48, 32));

    // A drawing begun before a rescan lands shows what may since have changed: it is dropped,
    // and the next ask draws afresh.
    QVERIFY(controller.browserPreviewIfReady(record, 300).isNull());
    // A rescan while the 300-wide drawing is under way.
    controller.reload();
    QVERIFY(landed(controller));
    // Time for the earlier drawing to finish, so the check below shows that its result was not
    // kept.
    QTest::qWait(200);
    QVERIFY(controller.browserPreviewIfReady(record, 300).isNull());
    // The fresh drawing started by the ask above does land.
    QTRY_VERIFY(!controller.browserPreviewIfReady(record, 300).isNull());
}

void TestDetailLibraryController::trashingReportsNothingWhenItWorks()
{
    QTemporaryDir dir;
    DetailLibraryStore store(dir.path());
    QStringList trashed;
    store.setTrashFunction([&trashed](const QString& path) {
        trashed.append(path);
        // Records each path and removes it as a file or else as a whole folder, so both deletes
        // work.
        return QFile::remove(path) || QDir(path).removeRecursively();
    });
    const QString eavesPath = store.add(filedDetail(QStringLiteral("Eaves")));
    const QString roofs = store.createFolder(QStringLiteral("Roofs"), store.rootDirectory());
    MemorySettings settings;
    Controller controller(settings, store);
    QVERIFY(landed(controller));
    // No message back when the Trash takes the file.
    QCOMPARE(controller.deleteEntry(*entryNamed(controller, QStringLiteral("Eaves"))), std::nullopt);
    QVERIFY(landed(controller));
    QCOMPARE(controller.deleteFolder(*controller.folder(QStringLiteral("/Roofs"))), std::nullopt);
    QVERIFY(landed(controller));
    // The Trash saw exactly the file and the folder, in that order.
    QCOMPARE(trashed, (QStringList{eavesPath, roofs}));
    // The deleted folder is gone from the tree.
    QVERIFY(!controller.folder(QStringLiteral("/Roofs")));
}

QTEST_MAIN(TestDetailLibraryController)
#include "TestDetailLibraryController.moc"
