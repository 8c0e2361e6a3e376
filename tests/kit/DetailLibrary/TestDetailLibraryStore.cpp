// Detail files in the library's folders: filing into the Inbox, rewriting and renaming,
// reading back, moving, and folders made from names.
#include "DetailLibrary/DetailLibraryStore.h"

#include "MarkupModel/JsonError.h"
#include "TestHome.h"
#include "ToolLibrary/ToolLibraryStore.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

DetailRecord detail(const QString& name)
{
    DetailRecord record;
    record.id = QUuid::fromString(QStringLiteral("3f2504e0-4f89-11d3-9a0c-0305e82c3301"));
    record.name = name;
    record.capturedAt = 100.25;
    return record;
}

} // namespace

class TestDetailLibraryStore : public QObject
{
    Q_OBJECT

private slots:
    void filingIntoAMissingRoot();
    void updateRenamesTheFile();
    void unreadableFiles();
    void movesAndFolders();
    void defaultRoot();
    void scan();
    void scanKeepsToTheLibrary();
    void trashNeverDeletes();
    void trashMovesToTheUsersTrash();
};

// The root folder does not exist yet, so add must create the Inbox beneath it. The file is named
// "<name> <first group of the id>.ambrelithdetail", and its bytes must equal the record's
// encoded() output exactly.
void TestDetailLibraryStore::filingIntoAMissingRoot()
{
    QTemporaryDir dir;
    const DetailLibraryStore store(dir.filePath(QStringLiteral("Library")));
    QVERIFY(!QFileInfo::exists(store.rootDirectory()));
    // detail() always uses the same id, so the file name is predictable: "Eaves detail" becomes
    // "Eaves detail 3F2504E0.ambrelithdetail", with the id group in upper case.
    const QString file = store.add(detail(QStringLiteral("Eaves detail")));
    QCOMPARE(file, store.inboxDirectory() + QStringLiteral("/Eaves detail 3F2504E0.ambrelithdetail"));
    QVERIFY(QFileInfo(store.inboxDirectory()).isDir());
    QCOMPARE(store.record(file), detail(QStringLiteral("Eaves detail")));
    QFile bytes(file);
    QVERIFY(bytes.open(QIODevice::ReadOnly));
    QCOMPARE(bytes.readAll(), detail(QStringLiteral("Eaves detail")).encoded());

    // Into a named folder, made as needed.
    const QString folder = QDir(store.rootDirectory()).filePath(QStringLiteral("Roofs/Eaves"));
    // With a folder argument, add files the detail there instead of the Inbox, and it makes
    // "Roofs/Eaves" even though neither level exists yet.
    QCOMPARE(QFileInfo(store.add(detail(QStringLiteral("A")), folder)).dir().path(), folder);
}

void TestDetailLibraryStore::updateRenamesTheFile()
{
    QTemporaryDir dir;
    const DetailLibraryStore store(dir.path());
    const QString first = store.add(detail(QStringLiteral("Old name")));
    DetailRecord edited = store.record(first);
    edited.notes = QStringLiteral("checked");
    // If the name is unchanged, update rewrites the file where it is and returns the same path.
    QCOMPARE(store.update(edited, first), first);
    QCOMPARE(store.record(first).notes, edited.notes);

    // A slash cannot stand in a file name, so it becomes a hyphen: "New/name" is written as
    // "New-name 3F2504E0.ambrelithdetail".
    edited.name = QStringLiteral("New/name");
    const QString renamed = store.update(edited, first);
    QCOMPARE(QFileInfo(renamed).fileName(), QStringLiteral("New-name 3F2504E0.ambrelithdetail"));
    QVERIFY(!QFileInfo::exists(first));
    // One file left in the Inbox shows that the rename replaced the old file rather than leaving a
    // copy beside it.
    QCOMPARE(QDir(store.inboxDirectory()).entryList(QDir::Files).size(), 1);
    // A second edit starts from where the first left the file.
    edited.company = QStringLiteral("Acme");
    QCOMPARE(store.update(edited, renamed), renamed);
    QCOMPARE(store.record(renamed), edited);
}

// Each reading failure has its own exception type: a newer schema version gives MigrationError,
// truncated JSON gives JsonError and a path with no file gives FileError.
void TestDetailLibraryStore::unreadableFiles()
{
    QTemporaryDir dir;
    const DetailLibraryStore store(dir.path());
    DetailRecord newer = detail(QStringLiteral("Newer"));
    newer.schemaVersion = 2;
    // add writes a version-2 record without complaint, so only reading it back rejects it.
    const QString newerFile = store.add(newer);
    QVERIFY_THROWS_EXCEPTION(MarkupSchema::MigrationError, store.record(newerFile));
    // The broken file sits in the root rather than the Inbox, because record reads whatever path
    // it is given.
    QFile broken(dir.filePath(QStringLiteral("Broken 00000000.ambrelithdetail")));
    QVERIFY(broken.open(QIODevice::WriteOnly));
    broken.write("{\"name\":");
    broken.close();
    QVERIFY_THROWS_EXCEPTION(JsonError, store.record(broken.fileName()));
    QVERIFY_THROWS_EXCEPTION(DetailLibraryStore::FileError, store.record(dir.filePath(QStringLiteral("missing"))));
}

void TestDetailLibraryStore::movesAndFolders()
{
    QTemporaryDir dir;
    const DetailLibraryStore store(dir.path());
    const QString file = store.add(detail(QStringLiteral("Eaves")));
    // Unsafe characters are replaced in folder names: a leading "." becomes "_" and ":" becomes
    // "-", so ".Roofs: pitched" gives "_Roofs- pitched".
    const QString roofs = store.createFolder(QStringLiteral(".Roofs: pitched"), store.rootDirectory());
    QCOMPARE(QFileInfo(roofs).fileName(), QStringLiteral("_Roofs- pitched"));
    QCOMPARE(store.createFolder(QStringLiteral(".Roofs: pitched"), store.rootDirectory()), roofs); // exists: no error

    // move returns the new path, keeps the file name and leaves nothing behind at the old path.
    const QString moved = store.move(file, roofs);
    QCOMPARE(QFileInfo(moved).dir().path(), roofs);
    QVERIFY(!QFileInfo::exists(file));
    QCOMPARE(store.move(moved, roofs), moved); // already there: nothing happens
    // Adding the same record again recreates the original Inbox file, because name and id are
    // unchanged. Moving it to roofs would clash with the file already moved there, so move throws
    // instead of overwriting.
    store.add(detail(QStringLiteral("Eaves")));
    QVERIFY_THROWS_EXCEPTION(DetailLibraryStore::FileError, store.move(file, roofs)); // the name is taken

    // The folder's contents go with it, so the moved detail keeps its file name under the new
    // folder path.
    const QString renamed = store.renameFolder(roofs, QStringLiteral("Roofs"));
    QCOMPARE(QFileInfo(renamed).fileName(), QStringLiteral("Roofs"));
    QVERIFY(QFileInfo::exists(QDir(renamed).filePath(QFileInfo(moved).fileName())));
    // moveFolder keeps the folder's name under the destination and returns the new path.
    const QString nested = store.moveFolder(renamed, store.inboxDirectory());
    QCOMPARE(nested, QDir(store.inboxDirectory()).filePath(QStringLiteral("Roofs")));
    QVERIFY(QFileInfo(nested).isDir());
}

void TestDetailLibraryStore::defaultRoot()
{
    // The detail library defaults to a "Detail Library" folder inside the tool library's default
    // directory.
    QCOMPARE(DetailLibraryStore::defaultRootDirectory(),
             QDir(ToolLibraryStore::defaultDirectory()).filePath(QStringLiteral("Detail Library")));
}

void TestDetailLibraryStore::scan()
{
    // The default locale is fixed first so that the expected order of folder and detail names does
    // not depend on the machine running the test.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
    QTemporaryDir dir;
    const DetailLibraryStore store(dir.filePath(QStringLiteral("missing root")));
    // ".cache" begins with a dot and must be left out of the scan.
    for (const char* name : {"folder 2", "Folder 10", "Folder 9", ".cache"})
        QVERIFY(QDir().mkpath(QDir(store.rootDirectory()).filePath(QLatin1String(name))));
    const QString nine = QDir(store.rootDirectory()).filePath(QStringLiteral("Folder 9"));
    DetailRecord b = detail(QStringLiteral("b detail"));
    // b gets a random id, so the two readable details differ in id as well as name.
    b.id = QUuid::createUuid();
    store.add(b, nine);
    store.add(detail(QStringLiteral("A detail")), nine);
    DetailRecord newer = detail(QStringLiteral("Newer"));
    newer.schemaVersion = 2;
    const QString newerFile = store.add(newer, nine);
    // None of these files may be read or reported: one has another extension, one has the
    // extension in upper case and one is hidden. Only newerFile counts as unreadable.
    for (const char* other : {"notes.txt", "X.AMBRELITHDETAIL", ".hidden.ambrelithdetail"}) {
        QFile file(QDir(nine).filePath(QLatin1String(other)));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("x");
    }
    const DetailLibraryStore::ScanResult result = store.scan();
    QStringList names;
    for (const DetailLibraryStore::Folder& folder : result.root.subfolders)
        names.append(folder.name);
    // The Inbox comes first, though nothing was filed there. The other names are compared ignoring
    // case, with numbers compared by value, so "folder 2" < "Folder 9" < "Folder 10".
    QCOMPARE(names, (QStringList{"Inbox", "folder 2", "Folder 9", "Folder 10"}));
    QCOMPARE(result.unreadable, QStringList{newerFile});
    // allDetails collects details from every folder, sorted by name ignoring case: "A detail"
    // comes before "b detail" even though b was added first.
    const QList<DetailLibraryStore::Entry> all = result.root.allDetails();
    QCOMPARE(all.size(), 2);
    QCOMPARE(all[0].record.name, QStringLiteral("A detail"));
    QCOMPARE(all[1].record.name, QStringLiteral("b detail"));
    QCOMPARE(QFileInfo(all[0].fileURL).dir().path(), nine);
}

void TestDetailLibraryStore::scanKeepsToTheLibrary()
{
    QTemporaryDir dir;
    const DetailLibraryStore store(dir.filePath(QStringLiteral("Library")));
    QTemporaryDir outside;
    // The outside detail is filed by a separate store and can be reached from the library only
    // through the "out" link.
    DetailLibraryStore(outside.path()).add(detail(QStringLiteral("Outside")), outside.path());
    store.add(detail(QStringLiteral("Inside")));
    const QString folder = store.createFolder(QStringLiteral("A"), store.rootDirectory());
    // A link leading out, one back to the folder that holds it, one to the root.
    QVERIFY(QFile::link(outside.path(), QDir(folder).filePath(QStringLiteral("out"))));
    QVERIFY(QFile::link(folder, QDir(folder).filePath(QStringLiteral("loop"))));
    QVERIFY(QFile::link(store.rootDirectory(), QDir(folder).filePath(QStringLiteral("root"))));
    const DetailLibraryStore::ScanResult result = store.scan();
    const QList<DetailLibraryStore::Entry> all = result.root.allDetails();
    // Only "Inside" is found: the link leading out is not followed, and the "loop" and "root"
    // links do not make the Inbox detail appear twice.
    QCOMPARE(all.size(), 1);
    QCOMPARE(all.first().record.name, QStringLiteral("Inside"));
    const auto a = std::find_if(result.root.subfolders.begin(), result.root.subfolders.end(),
                                [](const DetailLibraryStore::Folder& f) { return f.name == QLatin1String("A"); });
    QVERIFY(a != result.root.subfolders.end());
    // None of the three links is listed as a subfolder of A.
    QVERIFY(a->subfolders.isEmpty());
}

void TestDetailLibraryStore::trashNeverDeletes()
{
    QTemporaryDir dir;
    DetailLibraryStore store(dir.path());
    const QString file = store.add(detail(QStringLiteral("Eaves")));
    const QString folder = store.createFolder(QStringLiteral("Roofs"), store.rootDirectory());
    store.add(detail(QStringLiteral("Ridge")), folder);
    // This trash function reports failure for every path, so nothing can actually reach the Trash.
    store.setTrashFunction([](const QString&) { return false; });
    const QString message =
        QString::fromUtf16(u"\u201CRoofs\u201D could not be moved to the Trash, so it was not deleted.");
    // ignoreMessage also makes the test fail if this warning is never logged, so it checks that
    // the store logs the failure before throwing.
    QTest::ignoreMessage(QtWarningMsg, qPrintable(QStringLiteral("Detail library mutation failed: ") + message));
    try {
        store.trashFolder(folder);
        // Reached only if trashFolder returns without throwing.
        QFAIL("trashed");
    } catch (const DetailLibraryStore::FileError& error) {
        QCOMPARE(error.description(), message);
    }
    // The folder still holds the Ridge detail: a failed move to the Trash must not fall back to
    // deleting.
    QCOMPARE(QDir(folder).entryList(QDir::Files).size(), 1);
    // The file's warning is matched by pattern because it carries the temporary folder's path,
    // which changes from run to run.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Detail library mutation failed: .*Eaves 3F2504E0"));
    QVERIFY_THROWS_EXCEPTION(DetailLibraryStore::FileError, store.trash(file));
    QVERIFY(QFileInfo::exists(file));
}

void TestDetailLibraryStore::trashMovesToTheUsersTrash()
{
    // The program's data home is new for this run (TestHome), so its Trash is the test's own
    // and empty: the file keeps its name there. A Trash anywhere else is a person's.
    const QString dataHome = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    QVERIFY2(TestHome::holds(dataHome), qPrintable(dataHome + QStringLiteral(" is not the test's own data home")));
    // The name must be free before the call, so finding it afterwards proves that this run's trash
    // put it there.
    QVERIFY(!QFileInfo::exists(QDir(dataHome).filePath(QStringLiteral("Trash/files/Eaves 3F2504E0.ambrelithdetail"))));
    QTemporaryDir dir(QDir(dataHome).filePath(QStringLiteral("library-XXXXXX")));
    const DetailLibraryStore store(dir.path());
    const QString file = store.add(detail(QStringLiteral("Eaves")));
    // No trash function is set here, so the store's own way of reaching the Trash is used.
    store.trash(file);
    QVERIFY(!QFileInfo::exists(file));
    // The file is expected in "Trash/files" under the data home, which is the freedesktop home
    // Trash layout, with its original name.
    const QString trashed = QDir(dataHome).filePath(QStringLiteral("Trash/files/") + QFileInfo(file).fileName());
    QVERIFY2(QFileInfo::exists(trashed), qPrintable(trashed));
}

QTEST_GUILESS_MAIN(TestDetailLibraryStore)
#include "TestDetailLibraryStore.moc"
