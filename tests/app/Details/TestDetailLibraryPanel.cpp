// The details panel over a library of the test's own: the count and the hint, the tree's
// order, the menus and what they do, the search, the rename field, the shared list/cards
// switch and folder states, the armed highlight of each window, and what a screen reader
// finds. Every step is taken with the mouse and the keyboard.
#include "CanvasPane.h"
#include "Screenshots.h"
#include "TestSettingsStore.h"

#include "Details/DetailLibraryPanel.h"
#include "Details/DetailPanelDelegate.h"
#include "Details/DetailPanelModel.h"
#include "Details/DetailPanelView.h"
#include "Widgets/FilterField.h"
#include "Widgets/PanelViewToggle.h"
#include "Widgets/SymbolButton.h"

#include <QAccessible>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

namespace {

// In-memory settings for the controller. Because one PanelLibrary keeps this object across start()
// calls, folder states survive a controller restart.
class PanelSettings : public DetailLibrarySettings
{
public:
    QVariant value(const QString& key) const override { return values.value(key); }
    void setValue(const QString& key, const QVariant& value) override { values.insert(key, value); }
    QVariantMap values;
};

// The optional text goes into extractedText, which the search test matches against.
DetailRecord panelDetail(const QString& name, const QString& text = QString())
{
    DetailRecord record;
    record.name = name;
    record.capturedAt = 100;
    record.extractedText = text;
    Markup line;
    line.kind = MarkupKind::line;
    line.points = {PagePoint{0, 0}, PagePoint{40, 20}};
    record.markups = {line};
    return record;
}

bool panelScanLanded(DetailLibraryController& controller)
{
    // The spy exists only from this call on, so a scan that landed earlier is not seen. A timeout
    // returns false.
    QSignalSpy spy(&controller, &DetailLibraryController::rootChanged);
    return spy.wait(10000);
}

// A library in a folder of its own with its live controller.
struct PanelLibrary
{
    // Members are built in declaration order, so dir exists before store reads dir.path().
    QTemporaryDir dir;
    PanelSettings settings;
    DetailLibraryStore store{dir.path()};
    // Held by pointer so that start() can replace the controller with a fresh one.
    std::unique_ptr<DetailLibraryController> controller;

    QString root() const { return store.rootDirectory(); }
    QString inbox() const { return QDir(root()).filePath(QStringLiteral("Inbox")); }
    QString folder(const QString& name, const QString& in = QString())
    {
        // An empty parent means the library root.
        return store.createFolder(name, in.isEmpty() ? root() : in);
    }
    QString add(const DetailRecord& record, const QString& folder = QString())
    {
        // With no folder the record goes through the store's default add, which places it in the
        // Inbox.
        return folder.isEmpty() ? store.add(record) : store.add(record, folder);
    }
    // Starts (or restarts) the controller on what lies on disk and waits for its first scan.
    DetailLibraryController& start()
    {
        // Assigning the pointer destroys any previous controller, so earlier references to it must
        // not be used afterwards.
        controller = std::make_unique<DetailLibraryController>(settings, store);
        // When root() is already set, the wait is skipped. A rootChanged emitted before the spy
        // existed would go unseen, and the wait would run its full ten seconds.
        if (!controller->root())
            panelScanLanded(*controller);
        return *controller;
    }
    void rescan()
    {
        controller->reload();
        // The result is ignored, so a timed-out scan lets the test go on and fail on its own
        // checks.
        panelScanLanded(*controller);
    }
    int filesIn(const QString& folder) const
    {
        // Only files with the detail suffix are counted, so subfolders and other files are
        // ignored.
        return int(QDir(folder).entryList({QStringLiteral("*.ambrelithdetail")}, QDir::Files).size());
    }
};

// A panel in a window of its own, shown and laid out.
struct ShownPanel
{
    QWidget window;
    DetailLibraryPanel* panel;

    // The panel is parented to the window, so the window deletes it when the ShownPanel goes away.
    explicit ShownPanel(DetailLibraryController& controller) : panel(new DetailLibraryPanel(controller, &window))
    {
        // A fixed size keeps row rectangles and screenshots the same on every run.
        window.resize(240, 520);
        panel->setGeometry(window.rect());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        settle();
    }

    DetailPanelView* view() const { return panel->view(); }
    DetailPanelModel* model() const { return panel->model(); }
    // The rows' names (folders, details) or texts (hint, no match), top to bottom.
    QStringList rows() const
    {
        QStringList names;
        // The panel model is flat, so rows lists folders and details at one level without depth.
        for (int i = 0; i < model()->rowCount(); ++i)
            names.append(model()->index(i).data().toString());
        return names;
    }
    // Returns -1 when no row has that text.
    int rowNamed(const QString& name) const { return int(rows().indexOf(name)); }
    QPoint centreOf(int row) const
    {
        // Scrolling first keeps the row's rectangle inside the viewport, so clicks reach it.
        view()->scrollTo(model()->index(row));
        return view()->detailRect(row).center();
    }
    void click(int row) const { QTest::mouseClick(view()->viewport(), Qt::LeftButton, {}, centreOf(row)); }
    // The menu a right click on a row opens.
    QMenu* rightClick(int row) const
    {
        const QPoint at = centreOf(row);
        // Builds the context menu event with both the viewport-local and global positions and
        // delivers it synchronously. The menu therefore exists by the time lastMenu is read.
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, view()->viewport()->mapToGlobal(at));
        QApplication::sendEvent(view()->viewport(), &event);
        return panel->lastMenu();
    }
};

// Matches the exact action text and returns null when none matches. Callers call trigger on the
// result directly.
QAction* panelMenuAction(QMenu* menu, const QString& title)
{
    for (QAction* action : menu->actions()) {
        if (action->text() == title)
            return action;
    }
    return nullptr;
}

QStringList panelMenuTitles(QMenu* menu)
{
    QStringList result;
    // Separators read as "-" so that menu layouts compare as plain string lists.
    for (QAction* action : menu->actions())
        result.append(action->isSeparator() ? QStringLiteral("-") : action->text());
    return result;
}

} // namespace

class TestDetailLibraryPanel : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestSettingsStore> m_settings;

private slots:
    void initTestCase()
    {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
        // One settings store lives for the whole test run; the restart test points AppSettings at
        // it.
        m_settings = std::make_unique<TestSettingsStore>();
    }
    // Runs before every test, so each one starts in the list view whatever the previous test
    // switched to.
    void init() { AppSettings::instance().setValue(DetailLibraryPanel::gridKey, false); }

    void theCountAndTheHint_data();
    void theCountAndTheHint();
    void foldersInDisplayOrder();
    void theLibraryActions();
    void moveTo_data();
    void moveTo();
    void refusedTrashIsTold_data();
    void refusedTrashIsTold();
    void searchFindsAndSaysWhenNothingMatches();
    void theRenameField();
    void foldersAndCardsAreSharedAndKept();
    void theArmedDetailIsHighlightedInItsOwnWindowOnly();
    void aRescanDuringAPressForgetsThePressedRow();
    void everythingIsReadable();
};

void TestDetailLibraryPanel::theCountAndTheHint_data()
{
    QTest::addColumn<int>("details");
    QTest::addColumn<QString>("count");
    QTest::addColumn<bool>("hint");
    // The count label uses the singular only for one detail, and the hint appears only when there
    // are no details.
    QTest::newRow("none") << 0 << "0 details" << true;
    QTest::newRow("one") << 1 << "1 detail" << false;
    QTest::newRow("three") << 3 << "3 details" << false;
}

void TestDetailLibraryPanel::theCountAndTheHint()
{
    QFETCH(int, details);
    QFETCH(QString, count);
    QFETCH(bool, hint);
    PanelLibrary library;
    // A folder without details does not count: the hint stays for an empty library.
    library.folder(QStringLiteral("Beams"));
    for (int i = 0; i < details; ++i)
        library.add(panelDetail(QStringLiteral("Detail %1").arg(i)));
    ShownPanel shown(library.start());
    QCOMPARE(shown.panel->countLabel()->text(), count);
    // When the hint is shown it is the last row.
    const bool hinted = shown.rows().last().startsWith(QStringLiteral("Snip a region and click"));
    QCOMPARE(hinted, hint);
    QCOMPARE(shown.rows().first(), QStringLiteral("Inbox"));
}

void TestDetailLibraryPanel::foldersInDisplayOrder()
{
    PanelLibrary library;
    // The folders are created out of display order, so a sort by creation order or by plain string
    // comparison would not give the expected rows.
    for (const char* name : {"beams 10", "Beams 9", "anchors"})
        library.folder(QString::fromUtf8(name));
    library.add(panelDetail(QStringLiteral("Loose")), library.root());
    library.add(panelDetail(QStringLiteral("Eaves")));
    ShownPanel shown(library.start());
    // The Inbox first, then by name as a file browser sorts (numbers by value, any case), and
    // the library's own details after every folder.
    QCOMPARE(shown.rows(), (QStringList{"Inbox", "Eaves", "anchors", "Beams 9", "beams 10", "Loose"}));
}

void TestDetailLibraryPanel::theLibraryActions()
{
    PanelLibrary library;
    library.add(panelDetail(QStringLiteral("Eaves")));
    DetailLibraryController& controller = library.start();
    ShownPanel shown(controller);
    QStringList revealed;
    // Replacing the hook keeps a real file manager from opening and captures the paths it is
    // given.
    shown.panel->reveal = [&revealed](const QStringList& paths) { revealed = paths; };
    const auto titlesOf = [&] {
        QStringList result;
        for (const PullDownMenu::Item& item : shown.panel->libraryActions()->items())
            result.append(item.isSeparator ? QStringLiteral("-") : item.title);
        return result;
    };
    QCOMPARE(titlesOf(), (QStringList{"New folder", "Manage companies, types and tags\u2026", "Show in File Manager",
                                      "Rescan folder"}));

    // Three files the scan cannot read: announced at the end, revealed together.
    for (int i = 0; i < 3; ++i) {
        // Each file has the detail suffix but content that is not JSON, so the scan finds it and
        // fails to read it.
        QFile broken(QDir(library.inbox()).filePath(QStringLiteral("broken %1.ambrelithdetail").arg(i)));
        QVERIFY(broken.open(QIODevice::WriteOnly));
        broken.write("{ not json");
    }
    library.rescan();
    // mid(4) skips the four fixed items; a separator and the unreadable count follow them.
    QCOMPARE(titlesOf().mid(4), (QStringList{"-", "3 unreadable \u2014 show in File Manager"}));
    shown.panel->libraryActions()->items().last().action();
    QCOMPARE(revealed.size(), 3);

    // "New folder" twice makes one folder.
    for (int i = 0; i < 2; ++i) {
        // Runs the first item's action, New folder, directly. The rescan after each call means the
        // second call sees the folder the first one made.
        shown.panel->libraryActions()->items().first().action();
        library.rescan();
    }
    QCOMPARE(shown.rows().count(QStringLiteral("New folder")), 1);
    QVERIFY(QFileInfo(QDir(library.root()).filePath(QStringLiteral("New folder"))).isDir());
}

void TestDetailLibraryPanel::moveTo_data()
{
    // holder is where the detail starts ("" for the root), targets is the expected Move to submenu
    // with three spaces of indent per level and without the holder, chosen is the item picked, and
    // lands is where the file must end up.
    QTest::addColumn<QString>("holder");
    QTest::addColumn<QStringList>("targets");
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("lands");
    QTest::newRow("in a folder") << "B" << QStringList{"Library", "   Inbox", "      C"} << "   Inbox"
                                 << "Inbox";
    QTest::newRow("in the library") << "" << QStringList{"   Inbox", "   B", "      C"} << "      C"
                                    << "B/C";
    QTest::newRow("in the Inbox") << "Inbox" << QStringList{"Library", "   B", "      C"} << "Library"
                                  << "";
}

void TestDetailLibraryPanel::moveTo()
{
    QFETCH(QString, holder);
    QFETCH(QStringList, targets);
    QFETCH(QString, chosen);
    QFETCH(QString, lands);
    PanelLibrary library;
    const QString b = library.folder(QStringLiteral("B"));
    library.folder(QStringLiteral("C"), b);
    // The Inbox by default; the library folder itself for no name.
    library.add(panelDetail(QStringLiteral("Eaves")), holder == QLatin1String("Inbox") ? QString()
                                                      : holder.isEmpty()               ? library.root()
                                                                         : QDir(library.root()).filePath(holder));
    ShownPanel shown(library.start());

    QMenu* menu = shown.rightClick(shown.rowNamed(QStringLiteral("Eaves")));
    QVERIFY(menu);
    QCOMPARE(panelMenuTitles(menu), (QStringList{"Edit info\u2026", "Rename", "Move to", "Delete"}));
    QMenu* folders = panelMenuAction(menu, QStringLiteral("Move to"))->menu();
    QVERIFY(folders);
    QCOMPARE(panelMenuTitles(folders), targets);
    // The chosen title must exist in the submenu, or this call dereferences null.
    panelMenuAction(folders, chosen)->trigger();
    menu->close();
    // Waits for the scan that follows the move before counting files.
    panelScanLanded(*library.controller);
    const auto folderOf = [&](const QString& name) {
        return name.isEmpty() ? library.root() : QDir(library.root()).filePath(name);
    };
    // Exactly one file in the target and none left behind, so the detail was moved, not copied.
    QCOMPARE(library.filesIn(folderOf(lands)), 1);
    QCOMPARE(library.filesIn(folderOf(holder)), 0);
}

void TestDetailLibraryPanel::refusedTrashIsTold_data()
{
    // row is the right-clicked row, item is the menu action, and kept selects which path must
    // still exist afterwards.
    QTest::addColumn<QString>("row");
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("kept");
    QTest::newRow("a detail") << "Eaves"
                              << "Delete"
                              << "B/Eaves";
    QTest::newRow("a folder") << "B"
                              << "Delete folder"
                              << "B";
}

void TestDetailLibraryPanel::refusedTrashIsTold()
{
    QFETCH(QString, row);
    QFETCH(QString, item);
    QFETCH(QString, kept);
    PanelLibrary library;
    const QString b = library.folder(QStringLiteral("B"));
    const QString file = library.add(panelDetail(QStringLiteral("Eaves")), b);
    // A volume whose Trash takes nothing.
    library.store.setTrashFunction([](const QString&) { return false; });
    ShownPanel shown(library.start());

    QMenu* menu = shown.rightClick(shown.rowNamed(row));
    QVERIFY(menu);
    panelMenuAction(menu, item)->trigger();
    menu->close();
    // "B" means the folder itself; otherwise it is the detail's file.
    const QString path = kept == QLatin1String("B") ? b : file;
    QVERIFY(QFileInfo::exists(path));
    QMessageBox* alert = nullptr;
    // The alert may appear after the event loop runs, so the lookup is polled.
    QTRY_VERIFY((alert = shown.window.findChild<QMessageBox*>()) && alert->isVisible());
    // The message names the file or folder name of the kept path, not the display name.
    QCOMPARE(alert->text(), QString::fromUtf8("\u201c%1\u201d could not be moved to the Trash, so it was not deleted.")
                                .arg(QFileInfo(path).fileName()));
    QTest::keyClick(alert, Qt::Key_Return);
    // Once dismissed, the message box must be gone from the window's children, not just hidden.
    QTRY_VERIFY(!shown.window.findChild<QMessageBox*>());
}

void TestDetailLibraryPanel::searchFindsAndSaysWhenNothingMatches()
{
    PanelLibrary library;
    const QString beams = library.folder(QStringLiteral("Beams"));
    const QString steel = library.folder(QStringLiteral("Steel"), beams);
    // The texts differ in case ("GUTTER BRACKET", "bracket plate"), so matching " brack" to both
    // shows the search ignores case. Splice has no text and must not be found.
    library.add(panelDetail(QStringLiteral("Eaves"), QStringLiteral("GUTTER BRACKET")));
    library.add(panelDetail(QStringLiteral("Haunch"), QStringLiteral("bracket plate")), steel);
    library.add(panelDetail(QStringLiteral("Loose"), QStringLiteral("bracket")), library.root());
    library.add(panelDetail(QStringLiteral("Splice")), beams);
    ShownPanel shown(library.start());
    QLineEdit* field = shown.panel->searchField()->lineEdit();
    QToolButton* clear = shown.panel->searchField()->clearButton();

    // A word of the text found in a detail, with a space before it: the folder that holds
    // each match is its subtitle.
    QTest::keyClicks(field, QStringLiteral(" brack"));
    QStringList found;
    for (int i = 0; i < shown.model()->rowCount(); ++i)
        found.append(shown.model()->index(i).data(Qt::AccessibleTextRole).toString());
    // Sorted so that only the set of matches is checked, not their order.
    found.sort();
    // The subtitle is the immediate folder ("Steel", not "Beams/Steel"), and a detail in the root
    // reads "Library".
    QCOMPARE(found, (QStringList{"Eaves, Inbox", "Haunch, Steel", "Loose, Library"}));

    field->clear();
    QTest::keyClicks(field, QStringLiteral(" x"));
    // The no-match row quotes the query exactly as typed, leading space included.
    QCOMPARE(shown.rows(), QStringList{QString::fromUtf8("No details match \u201c x\u201d.")});
    QTest::keyClick(field, Qt::Key_Escape);
    QCOMPARE(field->text(), QString());
    // Escape empties the field and also hides the clear button.
    QVERIFY(clear->isHidden());

    // Spaces only show the tree, but there is something to clear.
    QTest::keyClicks(field, QStringLiteral("  "));
    QCOMPARE(shown.rows().first(), QStringLiteral("Inbox"));
    QVERIFY(!clear->isHidden());
    QTest::mouseClick(clear, Qt::LeftButton);
    QCOMPARE(field->text(), QString());
}

void TestDetailLibraryPanel::theRenameField()
{
    PanelLibrary library;
    const QString eaves = library.add(panelDetail(QStringLiteral("Eaves")));
    library.add(panelDetail(QStringLiteral("Ridge")));
    DetailLibraryController& controller = library.start();
    ShownPanel shown(controller);
    // Activation lets keyboard focus move into the rename field.
    shown.window.activateWindow();

    // "Rename" from the row's menu: the field holds the name, focused.
    QMenu* menu = shown.rightClick(shown.rowNamed(QStringLiteral("Eaves")));
    panelMenuAction(menu, QStringLiteral("Rename"))->trigger();
    menu->close();
    QLineEdit* field = shown.view()->renameField();
    QVERIFY(field);
    QCOMPARE(field->text(), QStringLiteral("Eaves"));
    // Focus reaches the field through the event loop, so it is polled.
    QTRY_VERIFY(field->hasFocus());
    // A click on the detail being renamed does not arm anything (there is no canvas to
    // arm on, but neither is the field closed).
    shown.click(shown.rowNamed(QStringLiteral("Eaves")));
    QCOMPARE(shown.view()->renameField(), field);

    // Escape leaves the file as it was.
    const QDateTime before = QFileInfo(eaves).lastModified();
    QTest::keyClicks(field, QStringLiteral("Gutter"));
    QTest::keyClick(field, Qt::Key_Escape);
    // Escape ends renaming in the controller at once, while removing the field is polled.
    QVERIFY(!controller.renamingEntryID());
    QTRY_VERIFY(!shown.view()->renameField());
    QCOMPARE(library.filesIn(library.inbox()), 2);
    QVERIFY(QFileInfo::exists(eaves));
    QCOMPARE(QFileInfo(eaves).lastModified(), before);

    // Return renames it, once.
    controller.setRenamingEntryID(eaves);
    field = shown.view()->renameField();
    QVERIFY(field);
    // Selecting all makes the typed text replace the old name.
    field->selectAll();
    // The padded input still yields a row named "Gutter", so surrounding spaces are dropped.
    QTest::keyClicks(field, QStringLiteral("  Gutter "));
    QTest::keyClick(field, Qt::Key_Return);
    QVERIFY(!controller.renamingEntryID());
    QVERIFY(panelScanLanded(controller));
    // Still two files: the rename replaced the file rather than adding a copy.
    QCOMPARE(library.filesIn(library.inbox()), 2);
    QVERIFY(shown.rows().contains(QStringLiteral("Gutter")));
    QVERIFY(!shown.rows().contains(QStringLiteral("Eaves")));
}

void TestDetailLibraryPanel::foldersAndCardsAreSharedAndKept()
{
    PanelLibrary library;
    const QString b = library.folder(QStringLiteral("B"));
    library.add(panelDetail(QStringLiteral("Haunch")), b);
    DetailLibraryController& controller = library.start();
    // Both panels share one controller, which holds the folder state and the renaming state.
    ShownPanel first(controller);
    ShownPanel second(controller);

    // A click on B's header in one window closes it in both.
    first.click(first.rowNamed(QStringLiteral("B")));
    QVERIFY(!first.rows().contains(QStringLiteral("Haunch")));
    QVERIFY(!second.rows().contains(QStringLiteral("Haunch")));
    // A collapsed header still reports its detail count.
    QCOMPARE(second.model()->index(second.rowNamed(QStringLiteral("B"))).data(DetailLibraryModel::DetailCountRole),
             QVariant(1));

    // Cards in one window are cards in every window.
    QTest::mouseClick(first.panel->viewToggle()->gridButton(), Qt::LeftButton);
    QVERIFY(second.panel->viewToggle()->isGrid());
    QVERIFY(second.view()->delegate()->showsGrid);
    // A second click reopens B, and the second window shows Haunch again.
    first.click(first.rowNamed(QStringLiteral("B")));
    QVERIFY(second.rows().contains(QStringLiteral("Haunch")));
    Screenshots::save(&first.window, QStringLiteral("detail-panel-cards.png"));
    // B is closed once more so the restart below can check that the closed state was kept.
    first.click(first.rowNamed(QStringLiteral("B")));

    // After a restart: B still closed, cards still shown.
    first.panel->deleteLater();
    second.panel->deleteLater();
    settle();
    // Points AppSettings at the test's store file. start() below then builds a new controller over
    // the same library.settings, where B's closed state was written.
    AppSettings::instance().useStore(m_settings->path());
    library.start();
    ShownPanel again(*library.controller);
    // Just two rows: Haunch is hidden in the closed B, and one detail means no hint.
    QCOMPARE(again.rows(), (QStringList{"Inbox", "B"}));
    QVERIFY(again.panel->viewToggle()->isGrid());
    QVERIFY(again.view()->delegate()->showsGrid);
}

void TestDetailLibraryPanel::theArmedDetailIsHighlightedInItsOwnWindowOnly()
{
    PanelLibrary library;
    library.add(panelDetail(QStringLiteral("Eaves")));
    library.add(panelDetail(QStringLiteral("Ridge")));
    DetailLibraryController& controller = library.start();
    CanvasPane paneA(CanvasPane::drawing(1));
    CanvasPane paneB(CanvasPane::drawing(1));
    ShownPanel first(controller);
    ShownPanel second(controller);
    // Each panel arms details on its own canvas.
    first.panel->setCanvas(paneA.canvas.get());
    second.panel->setCanvas(paneB.canvas.get());

    const int eaves = first.rowNamed(QStringLiteral("Eaves"));
    first.click(eaves);
    QVERIFY(paneA.canvas->armedDetail());
    QCOMPARE(paneA.canvas->armedDetail()->name, QStringLiteral("Eaves"));
    // Arming in the first window must leave the second window's canvas untouched.
    QVERIFY(!paneB.canvas->armedStamp());
    settle();

    // The row's ground: the accent in the first window, nothing in the second.
    const auto ground = [](const ShownPanel& shown, int row) {
        const QRect rect = shown.view()->detailRect(row);
        return shown.view()->viewport()->grab().toImage().pixelColor(rect.left() + 2, rect.center().y());
    };
    const QColor armed = ground(first, eaves);
    const QColor plain = ground(second, eaves);
    // On failure the message prints both colours.
    QVERIFY2(armed != plain, qPrintable(armed.name() + " " + plain.name()));
    // Ridge in the first window matches the second window's plain colour, so only the armed row is
    // highlighted.
    QCOMPARE(ground(first, first.rowNamed(QStringLiteral("Ridge"))), plain);
    Screenshots::save(&first.window, QStringLiteral("detail-panel-rows.png"));

    // Arming something else on the first canvas moves the highlight away.
    paneA.canvas->disarmStamp();
    settle();
    QCOMPARE(ground(first, eaves), plain);
}

// The library scanned anew while the button is down on a detail (another detail now lies at
// its row): the release arms nothing.
void TestDetailLibraryPanel::aRescanDuringAPressForgetsThePressedRow()
{
    PanelLibrary library;
    library.add(panelDetail(QStringLiteral("Eaves")));
    library.add(panelDetail(QStringLiteral("Ridge")));
    DetailLibraryController& controller = library.start();
    CanvasPane pane(CanvasPane::drawing(1));
    ShownPanel shown(controller);
    shown.panel->setCanvas(pane.canvas.get());
    // Rows start as Inbox 0, Eaves 1, Ridge 2. Adding Apron makes them Inbox 0, Apron 1, Eaves 2,
    // Ridge 3, so Eaves moves to Ridge's old row.
    const int ridge = shown.rowNamed(QStringLiteral("Ridge"));
    const QPoint at = shown.centreOf(ridge);
    QTest::mousePress(shown.view()->viewport(), Qt::LeftButton, {}, at);
    library.add(panelDetail(QStringLiteral("Apron")));
    library.rescan();
    settle();
    QCOMPARE(shown.rowNamed(QStringLiteral("Eaves")), ridge);
    // Released at the same point. Arming whatever lies under the cursor now would arm Eaves.
    QTest::mouseRelease(shown.view()->viewport(), Qt::LeftButton, {}, at);
    settle();
    QVERIFY(!pane.canvas->armedDetail());
}

void TestDetailLibraryPanel::everythingIsReadable()
{
    PanelLibrary library;
    DetailRecord tagged = panelDetail(QStringLiteral("Eaves"));
    // Two tags, read back below joined with a middle dot.
    tagged.tags = {QStringLiteral("steel"), QStringLiteral("beam")};
    library.add(tagged);
    DetailRecord sourced = panelDetail(QStringLiteral("Ridge"));
    sourced.sourceDocumentName = QStringLiteral("Plan.pdf");
    library.add(sourced);
    library.add(panelDetail(QStringLiteral("Verge")));
    ShownPanel shown(library.start());

    // Every control a screen reader meets has a name.
    QStringList unnamed;
    for (QWidget* widget : shown.panel->findChildren<QWidget*>()) {
        // Only visible buttons are checked; other widgets are skipped.
        if (!widget->isVisible() || !qobject_cast<QAbstractButton*>(widget))
            continue;
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget);
        // A missing interface or an empty name records the widget's class name for the failure
        // message.
        if (!face || face->text(QAccessible::Name).isEmpty())
            unnamed.append(widget->metaObject()->className());
    }
    QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(", ")));
    QCOMPARE(QAccessible::queryAccessibleInterface(shown.panel->searchField()->lineEdit())->text(QAccessible::Name),
             QStringLiteral("Search details"));

    // The list's items read as their rows do: the folder with its count, each detail with
    // its subtitle (its tags, else where it came from, else "Detail").
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(shown.view());
    QVERIFY(list);
    QStringList read;
    for (int i = 0; i < list->childCount(); ++i) {
        const QString text = list->child(i)->text(QAccessible::Name);
        // Items with no name are left out, so only the named rows are compared.
        if (!text.isEmpty())
            read.append(text);
    }
    // Verge has no tags and no source, so its subtitle falls back to "Detail".
    QCOMPARE(read, (QStringList{"Inbox, 3 details", "Eaves, steel \u00b7 beam", "Ridge, Plan.pdf", "Verge, Detail"}));
}

QTEST_MAIN(TestDetailLibraryPanel)
#include "TestDetailLibraryPanel.moc"
