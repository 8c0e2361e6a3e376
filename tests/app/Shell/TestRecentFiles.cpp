/*
 * Tests for RecentFilesStore, which keeps a folder's RecentFiles.json list of recently opened and
 * pinned drawings. Each test builds a store on a QTemporaryDir, drives it through noteOpened, pin,
 * unpin, forget and clearRecent, then checks the in-memory lists and the bytes on disk. The
 * helpers read and write raw files, so a test can seed a hand-made file before it constructs the
 * store, and can compare the file's bytes before and after a step to show nothing was written.
 * Loading is checked against newer versions, missing or mistyped fields, duplicates and an
 * unparsable file.
 */
#include "Shell/RecentFiles.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

class TestRecentFiles : public QObject
{
    Q_OBJECT

private:
    // Yields an empty array when the file cannot be opened, so a missing file compares as empty.
    static QByteArray read(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    static void write(const QString& path, const QByteArray& data)
    {
        // Creates the parent folders first, so a seeded file can sit in a folder the store has not
        // made yet.
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(data);
    }
    // Keeps the list's order, so comparing against a QStringList also checks newest-first
    // ordering.
    static QStringList paths(const QList<RecentDrawing>& list)
    {
        QStringList out;
        for (const auto& d : list)
            out.append(d.path);
        return out;
    }

private slots:
    void writesCompactJsonWithEscapedSlashes()
    {
        QTemporaryDir dir;
        const QString folder = dir.filePath("data/Ambrelith"); // not there yet: the first save makes it
        RecentFilesStore store(folder);
        store.noteOpened("/drawings/Plan.pdf");
        const QByteArray data = read(store.filePath());
        // The path is stored with each slash escaped as \/, and the file has no line breaks, so it
        // is written compact.
        QVERIFY2(data.contains("\"path\":\"\\/drawings\\/Plan.pdf\""), data.constData());
        QVERIFY(!data.contains('\n'));
        const QJsonObject root = QJsonDocument::fromJson(data).object();
        QCOMPARE(root.value("schemaVersion").toInt(), 1);
        QVERIFY(root.value("pinned").isArray());
        const double seconds = root.value("recent").toArray().at(0).toObject().value("lastOpened").toDouble();
        // lastOpened is the current Unix seconds minus 978307200; the five-second margin covers
        // the time between noteOpened and this line.
        const double expected = QDateTime::currentDateTimeUtc().toSecsSinceEpoch() - 978307200.0;
        QVERIFY(qAbs(seconds - expected) < 5);
    }

    void keepsOneEntryPerPathAndAtMostForty()
    {
        QTemporaryDir dir;
        RecentFilesStore store(dir.path());
        // Paths /d/0 through /d/40 are 41 distinct entries, so the cap of 40 drops the oldest,
        // /d/0, and leaves /d/40 at index 0.
        for (int i = 0; i < 41; ++i)
            store.noteOpened(QStringLiteral("/d/%1.pdf").arg(i));
        QCOMPARE(store.recent().size(), 40);
        QCOMPARE(store.recent().first().path, QStringLiteral("/d/40.pdf"));
        QVERIFY(!paths(store.recent()).contains("/d/0.pdf"));
        // Reopening a listed path moves it to the front instead of adding a second entry, so the
        // size stays 40.
        store.noteOpened("/d/5.pdf");
        QCOMPARE(store.recent().size(), 40);
        QCOMPARE(store.recent().first().path, QStringLiteral("/d/5.pdf"));
        QCOMPARE(paths(store.recent()).count("/d/5.pdf"), 1);
        // A decomposed spelling is the same drawing.
        store.noteOpened(QString::fromUtf8("/d/Pla\u0308ne.pdf"));
        // The decomposed spelling went in as a new entry and pushed /d/5 to index 1; the
        // precomposed one counts as the same path, so /d/5 stays at 1 and the count stays 40.
        store.noteOpened(QString::fromUtf8("/d/Pl\u00e4ne.pdf"));
        QCOMPARE(store.recent().at(1).path, QStringLiteral("/d/5.pdf"));
        QCOMPARE(store.recent().size(), 40);
    }

    void pinnedDrawingsLeaveTheRecentColumn()
    {
        QTemporaryDir dir;
        RecentFilesStore store(dir.path());
        store.noteOpened("/d/a.pdf");
        store.noteOpened("/d/b.pdf");
        store.noteOpened("/d/c.pdf");
        const RecentDrawing b = store.recent().at(1);
        store.pin(b);
        // Pinning hides b from listedRecent but not from recent(), which still holds all three;
        // listedRecent(n) gives at most n unpinned entries, newest first.
        QCOMPARE(paths(store.listedRecent(2)), (QStringList{"/d/c.pdf", "/d/a.pdf"}));
        QCOMPARE(store.recent().size(), 3);

        const QByteArray before = read(store.filePath());
        QSignalSpy spy(&store, &RecentFilesStore::changed);
        store.pin(b); // already pinned: nothing changes, nothing is written
        QCOMPARE(spy.count(), 0);
        QCOMPARE(read(store.filePath()), before);

        store.noteOpened("/d/b.pdf");
        // Opening a pinned drawing stamps the same lastOpened on both its pinned and its recent
        // entry.
        QCOMPARE(store.pinned().first().lastOpened, store.recent().first().lastOpened);

        // Forgetting the recent entry, or clearing the whole list, leaves the pin in place.
        store.forget(store.recent().first());
        QVERIFY(store.isPinned(b));
        store.clearRecent();
        QCOMPARE(store.pinned().size(), 1);
        store.unpin(b);
        QVERIFY(store.pinned().isEmpty());

        // Unpinned, a drawing comes back at its old place in the listed order.
        store.noteOpened("/d/x.pdf");
        store.noteOpened("/d/y.pdf");
        store.noteOpened("/d/z.pdf");
        const RecentDrawing y = store.recent().at(1);
        store.pin(y);
        QCOMPARE(paths(store.listedRecent(5)), (QStringList{"/d/z.pdf", "/d/x.pdf"}));
        store.unpin(y);
        // y regains its slot between z and x because its recent entry was kept while it was
        // pinned.
        QCOMPARE(paths(store.listedRecent(5)), (QStringList{"/d/z.pdf", "/d/y.pdf", "/d/x.pdf"}));
    }

    void readsOnlyWhatItUnderstands_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("recent");
        // A schemaVersion above 1 is not read.
        QTest::newRow("newer format")
            << QByteArray(R"({"schemaVersion":2,"recent":[{"path":"\/a.pdf","lastOpened":1}],"pinned":[]})") << 0;
        // Without the pinned array the whole file is rejected, recent entries included.
        QTest::newRow("missing pinned") << QByteArray(
                                               R"({"schemaVersion":1,"recent":[{"path":"/a.pdf","lastOpened":1}]})")
                                        << 0;
        // Key order does not matter, and duplicate paths are kept as stored, giving 2.
        QTest::newRow("duplicates taken as they are")
            << QByteArray(
                   R"({"pinned":[],"recent":[{"lastOpened":2.5,"path":"/a.pdf"},{"path":"/a.pdf","lastOpened":1}],"schemaVersion":1})")
            << 2;
        // A path that is not a string drops the file's entries.
        QTest::newRow("wrong type") << QByteArray(
                                           R"({"schemaVersion":1,"recent":[{"path":3,"lastOpened":1}],"pinned":[]})")
                                    << 0;
    }

    void readsOnlyWhatItUnderstands()
    {
        QFETCH(QByteArray, content);
        QFETCH(int, recent);
        QTemporaryDir dir;
        write(dir.filePath("RecentFiles.json"), content);
        RecentFilesStore store(dir.path());
        QCOMPARE(store.recent().size(), recent);
        // The byte comparison shows the constructor neither rewrites nor tidies the file, even one
        // it rejected.
        QCOMPARE(read(store.filePath()), content); // loading never rewrites the file
    }

    void handWrittenListIsTidiedByTheFirstOpen()
    {
        // 45 entries, /d/7.pdf three times: taken as stored, tidied only for the path opened.
        QByteArray recent;
        // Entries 7, 20 and 30 all name /d/7.pdf; lastOpened is 100-i, so index 0 carries the
        // largest value.
        for (int i = 0; i < 45; ++i)
            recent += QByteArray(i ? "," : "") + "{\"path\":\"/d/" + QByteArray::number(i == 20 || i == 30 ? 7 : i) +
                      ".pdf\",\"lastOpened\":" + QByteArray::number(100 - i) + "}";
        QTemporaryDir dir;
        write(dir.filePath("RecentFiles.json"), "{\"schemaVersion\":1,\"pinned\":[],\"recent\":[" + recent + "]}");
        RecentFilesStore store(dir.path());
        QCOMPARE(store.recent().size(), 45);
        QCOMPARE(paths(store.recent()).count("/d/7.pdf"), 3);

        // Trace: the 45 entries lose their three /d/7 copies, leaving 42; the new /d/7 at the
        // front makes 43, which is trimmed to 40, with /d/0 next.
        store.noteOpened("/d/7.pdf");
        QCOMPARE(store.recent().size(), 40);
        QCOMPARE(paths(store.recent()).count("/d/7.pdf"), 1);
        QCOMPARE(store.recent().first().path, QStringLiteral("/d/7.pdf"));
        QCOMPARE(store.recent().at(1).path, QStringLiteral("/d/0.pdf"));

        // What was written reads back the same, dates included.
        RecentFilesStore again(dir.path());
        // A second store on the same folder reads back what the first wrote, lastOpened values
        // included.
        QCOMPARE(again.recent(), store.recent());
        QCOMPARE(again.pinned(), store.pinned());
    }

    void newerFileIsReplacedAtTheFirstChange()
    {
        QTemporaryDir dir;
        write(dir.filePath("RecentFiles.json"),
              R"({"schemaVersion":3,"recent":[{"path":"\/a.pdf","lastOpened":1}],"pinned":[]})");
        RecentFilesStore store(dir.path());
        QVERIFY(store.recent().isEmpty());
        store.noteOpened("/d/b.pdf");
        // Only RecentFiles.json remains in the folder: the newer file is overwritten in place and
        // not set aside.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"RecentFiles.json"});
        QCOMPARE(paths(RecentFilesStore(dir.path()).recent()), QStringList{"/d/b.pdf"});
    }

    void damagedFileIsKeptAside()
    {
        QTemporaryDir dir;
        write(dir.filePath("RecentFiles.json"), "{\"schemaVersion\":1, \"recent\": [");
        RecentFilesStore store(dir.path());
        QVERIFY(store.recent().isEmpty());
        store.noteOpened("/d/a.pdf");
        // At the first save the unparsable file is moved aside under a RecentFiles.json.damaged-
        // name with its bytes unchanged, and a fresh file takes its place.
        const QStringList aside = QDir(dir.path()).entryList({"RecentFiles.json.damaged-*"});
        QCOMPARE(aside.size(), 1);
        QCOMPARE(read(dir.filePath(aside.first())), QByteArray("{\"schemaVersion\":1, \"recent\": ["));
        QCOMPARE(RecentFilesStore(dir.path()).recent().size(), 1);
    }
};

// QTEST_GUILESS_MAIN runs the tests under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TestRecentFiles)
#include "TestRecentFiles.moc"
