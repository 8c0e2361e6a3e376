// The tool library file and the tool-set exchange file: their exact bytes, loading without a
// file, formats old and new, import with renewed ids, and an unreadable library kept aside
// instead of overwritten.
#include "ToolLibrary/ToolLibraryStore.h"

#include "MarkupModel/CanonicalJson.h"
#include "MarkupModel/JsonError.h"
#include "MarkupModel/MarkupSchema.h"

#include "TestMarkups.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QUuid kSet = QUuid::fromString(QStringLiteral("11111111-2222-3333-4444-555555555555"));
const QUuid kTool = QUuid::fromString(QStringLiteral("aaaaaaaa-bbbb-cccc-dddd-eeeeeeeeeeee"));
const QUuid kMarkup = QUuid::fromString(QStringLiteral("01234567-89ab-cdef-0123-456789abcdef"));

// The id is fixed so that the line encodes to the same JSON on every call; bytesOnDisk and the
// import comparisons depend on this when they splice or compare markups.
Markup fixedLine()
{
    Markup line = makeMarkup(MarkupKind::line, {{-10, 0}, {10, 0.5}});
    line.id = kMarkup;
    return line;
}

// Holds one stamp tool with two markups, the fixed line and a text markup. The tool's prompt
// markup is the text's id, so the exchange file carries a promptMarkupID key.
ToolSet fixedSet()
{
    Markup text = textMarkup(0, PageRect{-20, -10, 40, 20}, QStringLiteral("A/1"));
    return ToolSet{kSet,
                   QStringLiteral("Site"),
                   {SavedTool{kTool, QStringLiteral("Tag"), ToolPlacementMode::stamp, {fixedLine(), text}, text.id}}};
}

// Returns an empty array when the file cannot be opened, so a missing file fails the comparison
// that follows rather than failing inside this helper.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A failing QVERIFY here returns only from this helper. The failure is recorded, but the calling
// test runs on.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Builds the expected message for a file whose schemaVersion is found while the store reads at
// most 1. It uses the same error type, so the wording is never written out in the tests.
QString newerFormat(qint64 found)
{
    return MarkupSchema::MigrationError::tooNew(found, 1).description();
}

} // namespace

class TestToolLibraryStore : public QObject
{
    Q_OBJECT

private slots:
    void bytesOnDisk();
    void noFileGivesTheDefaultAndWritesNothing();
    void roundTrip();
    void libraryVersions_data();
    void libraryVersions();
    void unreadableLibraryIsKeptAside_data();
    void unreadableLibraryIsKeptAside();
    void nothingIsWrittenWhenTheMoveFails();
    void exportAndImport();
    void importFailures_data();
    void importFailures();
    void importMigratesMarkups();
    void defaultDirectory();
};

// Whole files are compared byte for byte. Keys come out sorted at every level, and a tool with an
// empty prompt id writes no promptMarkupID key.
void TestToolLibraryStore::bytesOnDisk()
{
    QTemporaryDir dir;
    ToolLibraryStore store(dir.path());
    ToolLibrary library;
    library.sets = {ToolSet{kSet,
                            QStringLiteral("Site"),
                            {SavedTool{kTool, QStringLiteral("Line"), ToolPlacementMode::style, {fixedLine()}, {}}}}};
    library.activeSetID = kSet;
    store.save(library);
    // The markup's bytes come from its own encoding, so this test pins only the library's framing
    // around it.
    const QByteArray markup = fixedLine().encodedJSON();
    QCOMPARE(readFile(store.fileURL()),
             "{\"activeSetID\":\"11111111-2222-3333-4444-555555555555\",\"schemaVersion\":1,\"sets\":[{\"id\":"
             "\"11111111-2222-3333-4444-555555555555\",\"name\":\"Site\",\"tools\":[{\"id\":"
             "\"AAAAAAAA-BBBB-CCCC-DDDD-EEEEEEEEEEEE\",\"markups\":[" +
                 markup + "],\"mode\":\"style\",\"name\":\"Line\"}]}]}");

    // An exchange file wraps one set under "set" with its own schemaVersion, and has no
    // activeSetID.
    const QString exchange = dir.filePath(QStringLiteral("Site.ambrelithtools"));
    store.exportSet(library.sets.first(), exchange);
    QCOMPARE(readFile(exchange), "{\"schemaVersion\":1,\"set\":{\"id\":\"11111111-2222-3333-4444-555555555555\","
                                 "\"name\":\"Site\",\"tools\":[{\"id\":\"AAAAAAAA-BBBB-CCCC-DDDD-EEEEEEEEEEEE\","
                                 "\"markups\":[" +
                                     markup + "],\"mode\":\"style\",\"name\":\"Line\"}]}}");
}

// The store is given a folder that does not exist yet. Loading must not create it; only the save
// below does.
void TestToolLibraryStore::noFileGivesTheDefaultAndWritesNothing()
{
    QTemporaryDir root;
    const QString folder = QDir(root.path()).filePath(QStringLiteral("data/Ambrelith"));
    ToolLibraryStore store(folder);
    QCOMPARE(store.fileURL(), QDir(folder).filePath(QStringLiteral("ToolLibrary.json")));
    // With no file, load returns the default library: one set named General, and that set is the
    // active one.
    const ToolLibrary library = store.load();
    QCOMPARE(library.sets.size(), 1);
    QCOMPARE(library.sets.first().name, QStringLiteral("General"));
    QCOMPARE(library.activeSet(), library.sets.first());
    QVERIFY(!QFileInfo::exists(QDir(root.path()).filePath(QStringLiteral("data"))));
    store.save(library);
    QVERIFY(QFileInfo::exists(store.fileURL()));
}

void TestToolLibraryStore::roundTrip()
{
    QTemporaryDir dir;
    ToolLibraryStore store(dir.path());
    ToolLibrary library = ToolLibrary::makeDefault();
    library.sets.append(fixedSet());
    store.save(library);
    // A second store on the same folder reads the file, so the equality cannot rest on anything
    // the first store still holds.
    QCOMPARE(ToolLibraryStore(dir.path()).load(), library);

    // A library without an active set reads without one; unknown keys go at the next save.
    QJsonObject object = library.toJson();
    object.remove(QStringLiteral("activeSetID"));
    object.insert(QStringLiteral("comment"), QStringLiteral("kept by nobody"));
    // The file is rewritten in the same canonical form the store writes, so only the removed and
    // added keys differ from a saved file.
    writeFile(store.fileURL(), CanonicalJson::write(object));
    ToolLibraryStore again(dir.path());
    const ToolLibrary read = again.load();
    QCOMPARE(read.activeSetID, std::nullopt);
    again.save(read);
    QVERIFY(!readFile(store.fileURL()).contains("comment"));
}

// Both versions are below 1. Loading must migrate them rather than treat the file as unreadable.
void TestToolLibraryStore::libraryVersions_data()
{
    QTest::addColumn<qint64>("version");
    QTest::newRow("0") << qint64(0);
    QTest::newRow("-3") << qint64(-3);
}

void TestToolLibraryStore::libraryVersions()
{
    QFETCH(qint64, version);
    QTemporaryDir dir;
    ToolLibraryStore store(dir.path());
    ToolLibrary library = ToolLibrary::makeDefault();
    library.schemaVersion = version;
    writeFile(store.fileURL(), CanonicalJson::write(library.toJson()));
    const ToolLibrary read = store.load();
    QCOMPARE(read.schemaVersion, 1);
    store.save(read);
    QVERIFY(readFile(store.fileURL()).contains("\"schemaVersion\":1,"));
    // The folder holds only the library file, so no damaged copy was set aside for an old version.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("ToolLibrary.json")});
}

// A newer schema version must raise MigrationError with the exact message. Truncated content and a
// missing required key must raise JsonError, whatever its text.
void TestToolLibraryStore::unreadableLibraryIsKeptAside_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("message"); // empty: any error
    ToolLibrary newer = ToolLibrary::makeDefault();
    newer.schemaVersion = 2;
    QTest::newRow("newer format") << CanonicalJson::write(newer.toJson()) << newerFormat(2);
    const QByteArray whole = CanonicalJson::write(ToolLibrary::makeDefault().toJson());
    // Half the bytes of a valid library, which cuts the JSON off partway through.
    QTest::newRow("truncated") << whole.left(whole.size() / 2) << QString();
    QTest::newRow("a required key missing") << QByteArray("{\"schemaVersion\":1}") << QString();
}

void TestToolLibraryStore::unreadableLibraryIsKeptAside()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, message);
    QTemporaryDir dir;
    ToolLibraryStore store(dir.path());
    writeFile(store.fileURL(), content);
    // QFAIL is reached only if load returned instead of throwing.
    try {
        store.load();
        QFAIL("loaded");
    } catch (const MarkupSchema::MigrationError& error) {
        QCOMPARE(error.description(), message);
    } catch (const JsonError&) {
        QVERIFY(message.isEmpty());
    }
    // The program carries on with the default library; its first save keeps the user's file.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Tool library: the unreadable library file was kept as .*"
                                                          "ToolLibrary\\.json\\.damaged-\\d{8}-\\d{6}$"));
    // This first save after the failed load moves the unreadable file aside, then writes the new
    // library.
    store.save(ToolLibrary::makeDefault());
    const QStringList aside = QDir(dir.path()).entryList({QStringLiteral("ToolLibrary.json.damaged-*")}, QDir::Files);
    QCOMPARE(aside.size(), 1);
    QCOMPARE(readFile(QDir(dir.path()).filePath(aside.first())), content);
    // keptDamagedFile reports the same path the folder listing found.
    QCOMPARE(QDir(dir.path()).filePath(aside.first()), store.keptDamagedFile());
    QCOMPARE(ToolLibraryStore(dir.path()).load().sets.first().name, QStringLiteral("General"));
    // Later saves replace the new library in place.
    store.save(ToolLibrary::makeDefault());
    // Two files in all: the new library and the one kept copy. The second save sets nothing more
    // aside.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 2);
}

void TestToolLibraryStore::nothingIsWrittenWhenTheMoveFails()
{
    QTemporaryDir dir;
    ToolLibraryStore store(dir.path());
    writeFile(store.fileURL(), "not JSON");
    QVERIFY_THROWS_EXCEPTION(JsonError, store.load());
    // Something already standing where the damaged file would go makes the move fail: the
    // store's clock says where that is.
    const QDateTime now(QDate(2026, 3, 4), QTime(5, 6, 7), Qt::UTC);
    store.setClock([now] { return now; });
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("ToolLibrary.json.damaged-20260304-050607/x")));
    // When the move fails, save throws FileError. It must not overwrite the user's file, which
    // still holds its original bytes.
    QVERIFY_THROWS_EXCEPTION(ToolLibraryStore::FileError, store.save(ToolLibrary::makeDefault()));
    QCOMPARE(readFile(store.fileURL()), QByteArray("not JSON"));
}

void TestToolLibraryStore::exportAndImport()
{
    QTemporaryDir dir;
    ToolLibraryStore store(dir.path());
    const ToolSet set = fixedSet();
    const QString file = dir.filePath(QStringLiteral("Site.ambrelithtools"));
    store.exportSet(set, file);
    // Keys are sorted in the exchange file, so for a stamp tool promptMarkupID follows name.
    QVERIFY(readFile(file).startsWith("{\"schemaVersion\":1,\"set\":{"));
    QVERIFY(readFile(file).contains("\"id\":\"AAAAAAAA-BBBB-CCCC-DDDD-EEEEEEEEEEEE\",\"markups\":[{"));
    QVERIFY(readFile(file).contains("],\"mode\":\"stamp\",\"name\":\"Tag\",\"promptMarkupID\":\""));

    // Importing the same file twice must give a new set id and new tool ids each time. These ids
    // differ from the file's ids and from each other.
    const ToolSet first = store.importSet(file);
    const ToolSet second = store.importSet(file);
    for (const ToolSet& imported : {first, second}) {
        QCOMPARE(imported.name, set.name);
        QVERIFY(imported.id != set.id);
        QCOMPARE(imported.tools.size(), 1);
        const SavedTool& tool = imported.tools.first();
        QVERIFY(tool.id != kTool);
        QCOMPARE(tool.name, QStringLiteral("Tag"));
        QCOMPARE(tool.mode, ToolPlacementMode::stamp);
        // Markups and the prompt markup id survive import unchanged; only the set and tool ids are
        // renewed.
        QCOMPARE(tool.markups, set.tools.first().markups);
        QCOMPARE(tool.promptMarkupID, set.tools.first().promptMarkupID);
    }
    QVERIFY(first.id != second.id && first.tools.first().id != second.tools.first().id);
}

// A library file is not an exchange file and must give a JSON error. An exchange version of 5
// exceeds 1. A markup at version 3 exceeds the markup format's 2, so its message comes from
// tooNew(3, 2).
void TestToolLibraryStore::importFailures_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("message"); // empty: a JSON error
    QTest::newRow("a library file") << CanonicalJson::write(ToolLibrary::makeDefault().toJson()) << QString();
    QTest::newRow("version 5") << "{\"schemaVersion\":5,\"set\":" + CanonicalJson::write(fixedSet().toJson()) + "}"
                               << newerFormat(5);
    Markup newer = fixedLine();
    newer.schemaVersion = 3;
    ToolSet set = fixedSet();
    set.tools.first().markups = {newer};
    QTest::newRow("a markup of a newer format")
        << "{\"schemaVersion\":1,\"set\":" + CanonicalJson::write(set.toJson()) + "}"
        << MarkupSchema::MigrationError::tooNew(3, 2).description();
}

void TestToolLibraryStore::importFailures()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, message);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("in.ambrelithtools"));
    writeFile(file, content);
    try {
        ToolLibraryStore(dir.path()).importSet(file);
        QFAIL("imported");
    } catch (const MarkupSchema::MigrationError& error) {
        QCOMPARE(error.description(), message);
    } catch (const JsonError&) {
        QVERIFY(message.isEmpty());
    }
    // A path with no file behind it gives FileError, not a JSON error.
    QVERIFY_THROWS_EXCEPTION(ToolLibraryStore::FileError,
                             ToolLibraryStore(dir.path()).importSet(dir.filePath(QStringLiteral("missing"))));
}

// A callout at markup version 1 is exported as it stands. Import must bring it to version 2, with
// the same result as MarkupSchema::migrate gives on its own.
void TestToolLibraryStore::importMigratesMarkups()
{
    QTemporaryDir dir;
    Markup callout = makeMarkup(MarkupKind::callout, {{0, 0}, {40, 20}, {80, 80}});
    callout.text = QStringLiteral("Old");
    callout.schemaVersion = 1;
    const ToolSet set{
        kSet, QStringLiteral("Old"), {SavedTool{kTool, QStringLiteral("C"), ToolPlacementMode::stamp, {callout}, {}}}};
    const QString file = dir.filePath(QStringLiteral("old.ambrelithtools"));
    ToolLibraryStore(dir.path()).exportSet(set, file);
    const Markup read = ToolLibraryStore(dir.path()).importSet(file).tools.first().markups.first();
    QCOMPARE(read.schemaVersion, 2);
    QCOMPARE(read, MarkupSchema::migrate(callout));
}

void TestToolLibraryStore::defaultDirectory()
{
    // The tests' data location is their own XDG_DATA_HOME.
    QCOMPARE(ToolLibraryStore::defaultDirectory(), QDir(qEnvironmentVariable("XDG_DATA_HOME")).filePath("Ambrelith"));
}

// Runs the tests under a QCoreApplication, without a GUI application.
QTEST_GUILESS_MAIN(TestToolLibraryStore)
#include "TestToolLibraryStore.moc"
