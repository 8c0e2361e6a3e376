// The tool library while the program runs: every change reaches the library file, the
// built-in sets stay as they are, and what the panel keeps (recent tools, collapsed sections)
// follows the user.
#include "CanvasPane.h"
#include "TestSettingsStore.h"

#include "Foundation/AppSettings.h"
#include "Library/LibraryController.h"

#include "ToolLibrary/BuiltinToolSets.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// Reuses the rectangle helper's 40 by 20 markup and swaps in the kind and text, so every
// text-bearing markup here has that same geometry; the prompts test passes callout as the kind.
Markup textMarkup(const QString& text, MarkupKind kind = MarkupKind::text)
{
    Markup markup = CanvasPane::rectangle(0, 0, 0, 40, 20);
    markup.kind = kind;
    markup.text = text;
    return markup;
}

// Captures a stamp-mode tool from the given markups, by default a single 60 by 80 rectangle; the
// trailing 0 is passed to capturing() as it stands.
SavedTool tool(const QString& name, const QList<Markup>& markups = {CanvasPane::rectangle(0, 0, 0, 60, 80)})
{
    return SavedTool::capturing(name, ToolPlacementMode::stamp, markups, 0);
}

// One default tool per name, appended in the order given, so a set's tool order can be written as
// a plain list of names.
ToolSet setOf(const QString& name, const QStringList& toolNames)
{
    ToolSet set;
    set.name = name;
    for (const QString& toolName : toolNames)
        set.tools.append(tool(toolName));
    return set;
}

// Tool names in set order, which lets order-sensitive checks compare whole lists in one step.
QStringList namesOf(const ToolSet& set)
{
    QStringList names;
    for (const SavedTool& t : set.tools)
        names.append(t.name);
    return names;
}

// Raw bytes of the controller's library file, or an empty array when the file cannot be opened;
// store() is reached through a const_cast because the helper takes a const reference.
QByteArray fileOf(const LibraryController& library)
{
    QFile file(const_cast<LibraryController&>(library).store().fileURL());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// Each test gets a fresh settings store, a fresh temporary directory and a controller opened on
// that directory, all torn down again in cleanup().
class TestLibraryController : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestSettingsStore> m_settings;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<LibraryController> m_library;

    // The controller currently open on m_dir; after reopen() this refers to the new object.
    LibraryController& library() { return *m_library; }
    // Builds a new controller on the same directory and drops the old one, so a test can check
    // what survives being read back from the library file.
    void reopen() { m_library = std::make_unique<LibraryController>(m_dir->path()); }

private slots:
    // The settings store and directory must exist before reopen() builds the controller on that
    // directory path.
    void init()
    {
        m_settings = std::make_unique<TestSettingsStore>();
        m_dir = std::make_unique<QTemporaryDir>();
        reopen();
    }
    // Released in reverse order: the controller goes first, before the directory it writes into is
    // deleted, and the settings store goes last.
    void cleanup()
    {
        m_library.reset();
        m_dir.reset();
        m_settings.reset();
    }

    // A capture lands in the active user set, or in the first user set while a built-in one
    // is active; the panel is shown with the section open and the name ready for typing.
    void addingACapture()
    {
        // The default library starts with exactly one user set, which receives the capture below.
        QCOMPARE(library().userSets().size(), 1);
        const QUuid general = library().userSets().first().id;
        // Collapses General, hides the panel and activates a built-in set, so the capture has to
        // undo all three: General becomes active, its section opens and the panel is shown.
        library().setSection(LibraryController::sectionKey(general), false);
        AppSettings::instance().setValue(QStringLiteral("showLibraryPanel"), false);
        library().selectSet(BuiltinToolSets::architecturalSetID());

        // The name given here is the tool's name; a successful add returns the new tool, whose id
        // is then marked as the one being renamed.
        const std::optional<SavedTool> added = library().addTool({textMarkup("Door")}, QStringLiteral("Door"), 0);
        QVERIFY(added);
        QCOMPARE(library().activeSet()->id, general);
        QCOMPARE(namesOf(library().userSets().first()), QStringList{QStringLiteral("Door")});
        QCOMPARE(library().renamingToolID(), added->id);
        QVERIFY(!library().isCollapsed(LibraryController::sectionKey(general)));
        QVERIFY(AppSettings::instance().value(QStringLiteral("showLibraryPanel")).toBool());
        // After reopening, the first tool keeps the same id, so the capture reached the file.
        reopen();
        QCOMPARE(library().userSets().first().tools.first().id, added->id);

        // Nothing to capture, or nowhere to put it.
        QVERIFY(!library().addTool({}, QStringLiteral("Empty"), 0));
        // A library with no sets and no active set; with nowhere to put it, addTool returns
        // nothing and creates no user set.
        library().replaceLibrary(ToolLibrary{1, {}, std::nullopt});
        QVERIFY(!library().addTool({textMarkup("Door")}, QStringLiteral("Door"), 0));
        QVERIFY(library().userSets().isEmpty());
    }

    void recentToolsKeepTheNewestSix()
    {
        QList<SavedTool> tools;
        // Eight tools named "0" to "7", two more than Recent keeps.
        for (int i = 0; i < 8; ++i)
            tools.append(tool(QString::number(i)));
        library().replaceLibrary(ToolLibrary{1, {ToolSet{QUuid::createUuid(), "Mine", tools}}, std::nullopt});
        for (const SavedTool& t : tools)
            library().noteUsed(t);
        // After using 0 through 7 in turn, Recent holds 7, 6, 5, 4, 3, 2, newest first, with 1 and
        // 0 dropped; using 5 again moves it to the front, giving 5, 7, 6, 4, 3, 2.
        library().noteUsed(tools[5]);
        QStringList names;
        for (const SavedTool& t : library().recentTools())
            names.append(t.name);
        QCOMPARE(names, (QStringList{"5", "7", "6", "4", "3", "2"}));

        // A renamed tool keeps its old name in the list until used again; a deleted one goes.
        library().renameTool(tools[7].id, QStringLiteral("Seven"));
        // Index 1 is still tool 7, and it still shows the name it had when it was used.
        QCOMPARE(library().recentTools()[1].name, QStringLiteral("7"));
        library().deleteTool(tools[7].id);
        // Deleting tool 7 removes its entry, leaving five, and nothing refills the freed place.
        QCOMPARE(library().recentTools().size(), 5);
        QVERIFY(library().recentTools()[1].id != tools[7].id);
    }

    void movingATool_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("gap");
        QTest::addColumn<QStringList>("expected");
        const QStringList abcd{"A", "B", "C", "D"};
        // A gap is a place between tools: 0 is before the first and n is after the last. Dropping
        // A (at 0) into gap 2, which lies before C, gives B, A, C, D. Gaps 1 and 2 lie on either
        // side of B, so moving B into either leaves the order unchanged. Out-of-range gaps are
        // clamped: -5 puts the tool first and 99 puts it last.
        QTest::newRow("A onto C") << abcd << 0 << 2 << QStringList{"B", "A", "C", "D"};
        QTest::newRow("D onto B") << abcd << 3 << 1 << QStringList{"A", "D", "B", "C"};
        QTest::newRow("B to the end") << abcd << 1 << 4 << QStringList{"A", "C", "D", "B"};
        QTest::newRow("B onto C: unchanged") << abcd << 1 << 2 << abcd;
        QTest::newRow("B onto itself") << abcd << 1 << 1 << abcd;
        QTest::newRow("second of five to gap 4")
            << QStringList{"A", "B", "C", "D", "E"} << 1 << 4 << QStringList{"A", "C", "D", "B", "E"};
        QTest::newRow("below the start: first") << abcd << 2 << -5 << QStringList{"C", "A", "B", "D"};
        QTest::newRow("beyond the end: last") << abcd << 0 << 99 << QStringList{"B", "C", "D", "A"};
    }

    void movingATool()
    {
        QFETCH(QStringList, names);
        QFETCH(int, from);
        QFETCH(int, gap);
        QFETCH(QStringList, expected);
        const ToolSet set = setOf(QStringLiteral("Mine"), names);
        // The set is made active, and moveTool is given the set's id along with the tool's id and
        // the gap.
        library().replaceLibrary(ToolLibrary{1, {set}, set.id});
        library().moveTool(set.tools[from].id, gap, set.id);
        QCOMPARE(namesOf(library().userSets().first()), expected);
        // The new order must also be in the file, not only in memory.
        reopen();
        QCOMPARE(namesOf(library().userSets().first()), expected);
    }

    // Built-in sets never change, and asking them to writes nothing.
    void builtinSetsStayAsTheyAre()
    {
        // A copy: reopening makes a new library, and a reference into the old one would dangle.
        const ToolSet architectural = library().builtinSets()[3];
        // The file is deleted first, so any write the move caused would bring it back.
        QFile::remove(library().store().fileURL());
        library().moveTool(architectural.tools[1].id, 0, architectural.id);
        QVERIFY(!QFileInfo::exists(library().store().fileURL()));
        QCOMPARE(library().builtinSets()[3], architectural);

        // Selecting a built-in set is remembered across a reopen, even though the set itself is
        // never written.
        library().selectSet(architectural.id);
        reopen();
        QCOMPARE(library().activeSet()->id, architectural.id);
        QVERIFY(library().isBuiltinTool(architectural.tools.first().id));
        // Renaming the set or its first tool, and deleting that tool, are all ignored while a
        // built-in set is active.
        library().renameActiveSet(QStringLiteral("Mine now"));
        library().renameTool(architectural.tools.first().id, QStringLiteral("Mine now"));
        library().deleteTool(architectural.tools.first().id);
        QCOMPARE(library().activeSet()->name, architectural.name);
        QCOMPARE(library().builtinSets()[3], architectural);

        // Selecting the set that is already active writes nothing.
        QFile::remove(library().store().fileURL());
        library().selectSet(architectural.id);
        QVERIFY(!QFileInfo::exists(library().store().fileURL()));
    }

    void names_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        // Surrounding spaces and newlines are trimmed away; a name that is blank or empty after
        // trimming leaves the old name "Old" in place.
        QTest::newRow("trimmed") << "  Steel \n"
                                 << "Steel";
        QTest::newRow("blank: kept") << " \n\t "
                                     << "Old";
        QTest::newRow("empty: kept") << ""
                                     << "Old";
    }

    void names()
    {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        ToolSet set = setOf(QStringLiteral("Old"), {QStringLiteral("Old")});
        library().replaceLibrary(ToolLibrary{1, {set}, set.id});
        // The tool rename and the set rename follow the same rule, and reopening checks what was
        // actually stored.
        library().renameTool(set.tools.first().id, typed);
        library().renameActiveSet(typed);
        reopen();
        QCOMPARE(library().userSets().first().name, stored);
        QCOMPARE(library().userSets().first().tools.first().name, stored);
    }

    void searching()
    {
        ToolSet set = setOf(QStringLiteral("Mine"), {QStringLiteral("front door"), QStringLiteral("Wall")});
        // "Tag" does not contain "door" in its name, only in its text markup "Door 01", so it can
        // only be found through its markups' text.
        set.tools.append(tool(QStringLiteral("Tag"), {textMarkup(QStringLiteral("Door 01"))}));
        library().replaceLibrary(ToolLibrary{1, {set}, set.id});
        // The query is padded and uppercased, so a match requires trimming and case-insensitive
        // comparison. The user set's matches come first in set order, followed by built-in ones.
        const QList<LibraryController::Match> found = library().tools(QStringLiteral(" DOOR\t"));
        QVERIFY(found.size() >= 3);
        QCOMPARE(found[0].tool.name, QStringLiteral("front door"));
        QCOMPARE(found[1].tool.name, QStringLiteral("Tag"));
        QCOMPARE(found[1].setName, QStringLiteral("Mine"));
        // The architectural door tag follows the user's matches.
        QCOMPARE(found[2].setID, BuiltinToolSets::architecturalSetID());
        // A query that is only whitespace finds nothing at all, not every tool.
        QVERIFY(library().tools(QStringLiteral("   ")).isEmpty());
    }

    void prompts()
    {
        // A line markup holds no text, so a tool made only of lines cannot ask for text when
        // placed.
        Markup line = CanvasPane::rectangle(0, 0, 0, 10, 10);
        line.kind = MarkupKind::line;
        const Markup empty = textMarkup(QString());
        const Markup callout = textMarkup(QStringLiteral("Note"), MarkupKind::callout);
        SavedTool lines = tool(QStringLiteral("Lines"), {line});
        SavedTool mixed = tool(QStringLiteral("Mixed"), {empty, callout});
        // The prompt chosen at capture is cleared, so the first toggle below switches it on from
        // nothing.
        mixed.promptMarkupID.reset();
        library().replaceLibrary(ToolLibrary{1, {ToolSet{QUuid::createUuid(), "Mine", {lines, mixed}}}, std::nullopt});
        QVERIFY(!LibraryController::canPrompt(lines));
        QVERIFY(LibraryController::canPrompt(mixed));

        // Toggling a tool that cannot prompt leaves it without a prompt markup.
        library().togglePrompt(lines.id);
        library().togglePrompt(mixed.id);
        QVERIFY(!library().userSets().first().tools[0].promptMarkupID);
        // The prompt goes to the callout at index 1, not to the empty text markup at index 0; a
        // second toggle clears it again.
        QCOMPARE(library().userSets().first().tools[1].promptMarkupID, mixed.markups[1].id);
        library().togglePrompt(mixed.id);
        QVERIFY(!library().userSets().first().tools[1].promptMarkupID);
    }

    void previewsAreCachedPerWidthStep()
    {
        const SavedTool box = tool(QStringLiteral("Box"));
        // Requested widths of 100 and 110 both produce a 96-pixel-wide image with the same cache
        // key, so they share one cache entry; a width of 20 produces an image 48 wide.
        const QImage a = library().preview(box, 100, 1);
        const QImage b = library().preview(box, 110, 1);
        QCOMPARE(a.cacheKey(), b.cacheKey());
        QCOMPARE(a.width(), 96);
        QCOMPARE(library().preview(box, 20, 1).width(), 48);
        // Called with two arguments, the preview comes back at 96 by 64.
        QCOMPARE(library().preview(box, 2).size(), QSize(96, 64));
        // A change to the library empties the cache.
        library().addSet(QStringLiteral("Other"));
        QVERIFY(library().preview(box, 100, 1).cacheKey() != a.cacheKey());
    }

    void sections()
    {
        // A key that belongs to no section, used to check that keys the controller does not list
        // are kept.
        const QString stray = QStringLiteral("0000-STRAY");
        library().setSection(stray, false);
        // Passing false collapses every listed section; the stored list of collapsed keys is kept
        // sorted.
        library().setAllSections(false);
        for (const QString& key : library().allSectionKeys())
            QVERIFY(library().isCollapsed(key));
        const QStringList stored =
            AppSettings::instance().value(LibraryController::collapsedSectionsKey).toStringList();
        QStringList sorted = stored;
        sorted.sort();
        QCOMPARE(stored, sorted);
        // Expanding all sections only touches the keys the library lists, so the stray key stays
        // collapsed, and it is still collapsed after a reopen.
        library().setAllSections(true);
        QCOMPARE(library().collapsedSections(), QSet<QString>{stray});
        reopen();
        QCOMPARE(library().collapsedSections(), QSet<QString>{stray});
    }

    // A library file the program cannot read shows the default library and is kept beside
    // the new file once something changes.
    void aDamagedFileIsKept()
    {
        QFile file(library().store().fileURL());
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Contents that do not parse as JSON, so the reopen below falls back to the default
        // library with its "General" set.
        file.write("{ not json");
        file.close();
        reopen();
        QCOMPARE(library().userSets().first().name, QStringLiteral("General"));
        // The first change writes a new file; the damaged bytes are kept unchanged in a separate
        // file in the same directory.
        library().addSet(QStringLiteral("Steel"));
        const QString kept = library().store().keptDamagedFile();
        QVERIFY(!kept.isEmpty());
        QCOMPARE(QFileInfo(kept).absolutePath(), QFileInfo(library().store().fileURL()).absolutePath());
        QFile keptFile(kept);
        QVERIFY(keptFile.open(QIODevice::ReadOnly));
        QCOMPARE(keptFile.readAll(), QByteArray("{ not json"));
        QVERIFY(QJsonDocument::fromJson(fileOf(library())).isObject());
    }

    void exchangingASet()
    {
        ToolSet set = setOf(QStringLiteral("Doors"), {QStringLiteral("Door"), QStringLiteral("Frame")});
        library().replaceLibrary(ToolLibrary{1, {set}, set.id});
        // The export goes to a file in this test's directory; the controller below is opened on a
        // different directory and starts from the default library.
        const QString exported = m_dir->filePath(QStringLiteral("Doors.ambrelithtools"));
        library().exportActiveSet(exported);

        QTemporaryDir other;
        LibraryController fresh(other.path());
        // The import adds a second user set, makes it active, and gives both the set and its tools
        // new ids while keeping their markups.
        fresh.importSet(exported);
        QCOMPARE(fresh.userSets().size(), 2);
        const ToolSet imported = *fresh.activeSet();
        QCOMPARE(imported.name, QStringLiteral("Doors"));
        QVERIFY(imported.id != set.id);
        QVERIFY(imported.tools[0].id != set.tools[0].id);
        QCOMPARE(imported.tools[0].markups.size(), set.tools[0].markups.size());

        // The library file itself is no exchange file: the error reaches the caller and the
        // library stays as it was.
        const ToolLibrary before = fresh.library();
        // Importing the library file itself throws out to the caller, and the library compares
        // equal to its state before the call.
        QVERIFY_THROWS_EXCEPTION(std::exception, fresh.importSet(library().store().fileURL()));
        QCOMPARE(fresh.library(), before);
    }
};

QTEST_MAIN(TestLibraryController)
#include "TestLibraryController.moc"
