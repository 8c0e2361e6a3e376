// The detail library window as a user works it: cards and table rows over a small library in a
// temporary folder, edited, moved, deleted and placed with the mouse and the keyboard.
#include "CanvasPane.h"
#include "OverlayInput.h"
#include "TestSettingsStore.h"

#include "Details/DetailBrowserGrid.h"
#include "Details/DetailBrowserSidebar.h"
#include "Details/DetailBrowserTable.h"
#include "Details/DetailBrowserWindow.h"
#include "Details/DetailCard.h"
#include "Details/DetailInfoEditor.h"
#include "Widgets/BarPopUp.h"
#include "Widgets/ComboField.h"
#include "Widgets/FilterField.h"
#include "Widgets/PanelSectionHeader.h"
#include "Widgets/PanelViewToggle.h"
#include "Widgets/SymbolButton.h"

#include "Persistence/UndoManager.h"

#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSlider>
#include <QTemporaryDir>
#include <QToolTip>
#include <QTest>

namespace {

// In-memory settings for a library: a key that was never set reads as an invalid QVariant, and the
// map is public so that tests can look at it.
class BrowserSettings : public DetailLibrarySettings
{
public:
    QVariant value(const QString& key) const override { return values.value(key); }
    void setValue(const QString& key, const QVariant& value) override { values.insert(key, value); }
    QVariantMap values;
};

// Each detail gets one line markup from (0, 0) to (40, 20), so it has something to draw;
// capturedAt is the added date that the "added" and "modified" sorts use.
DetailRecord detail(const QString& name, double capturedAt)
{
    DetailRecord record;
    record.name = name;
    record.capturedAt = capturedAt;
    Markup line;
    line.kind = MarkupKind::line;
    line.points = {PagePoint{0, 0}, PagePoint{40, 20}};
    record.markups = {line};
    return record;
}

bool libraryLanded(DetailLibraryController& controller)
{
    // The spy is created inside the call, so only a rootChanged emitted while it waits counts, for
    // up to ten seconds.
    QSignalSpy spy(&controller, &DetailLibraryController::rootChanged);
    return spy.wait(10000);
}

// A library of four details: two in the Inbox, one in Beams, one in the library folder itself.
struct Library
{
    QTemporaryDir dir;
    BrowserSettings settings;
    std::unique_ptr<DetailLibraryStore> store;
    std::unique_ptr<DetailLibraryController> controller;
    QUuid eaves, ridge, haunch, loose;

    explicit Library(bool refusingTrash = false)
    {
        // The store is built over the temporary folder; ensureLayout creates the standard folders,
        // including the Inbox that the details go into by default.
        store = std::make_unique<DetailLibraryStore>(dir.path());
        store->ensureLayout();
        const QString beams = store->createFolder(QStringLiteral("Beams"), store->rootDirectory());
        // The data is chosen for the sort cases: Eaves (Acme, Gutter, steel, added 100), Ridge
        // (added 200), Haunch (Bolt Co, roof, added 300, modified 400), Loose (added 50, modified
        // 500).
        DetailRecord e = detail(QStringLiteral("Eaves"), 100);
        e.company = QStringLiteral("Acme");
        e.detailType = QStringLiteral("Gutter");
        e.tags = {QStringLiteral("steel")};
        e.sourceDocumentName = QStringLiteral("Plan.pdf");
        e.sourceSheetLabel = QStringLiteral("S-201");
        DetailRecord r = detail(QStringLiteral("Ridge"), 200);
        DetailRecord h = detail(QStringLiteral("Haunch"), 300);
        h.company = QStringLiteral("Bolt Co");
        h.tags = {QStringLiteral("roof")};
        h.modifiedAt = 400;
        DetailRecord l = detail(QStringLiteral("Loose"), 50);
        l.modifiedAt = 500;
        // The ids are taken before the records are added, so each test can find its detail again
        // whatever order the browser shows.
        eaves = e.id;
        ridge = r.id;
        haunch = h.id;
        loose = l.id;
        // Without a folder a detail goes to the Inbox; Haunch goes to Beams and Loose to the
        // library folder itself.
        store->add(e);
        store->add(r);
        store->add(h, beams);
        store->add(l, store->rootDirectory());
        // With a refusing trash every delete fails, so the window's error alert can be tested
        // without touching the real Trash.
        if (refusingTrash)
            store->setTrashFunction([](const QString&) { return false; });
        // The controller is built last, so its first scan already sees all four details.
        controller = std::make_unique<DetailLibraryController>(settings, *store);
    }

    // The record as the disk holds it now.
    std::optional<DetailLibraryStore::Entry> onDisk(const QUuid& id) const
    {
        // Rescans the disk instead of reading the controller's published tree, so it shows what
        // has really been written; it returns nullopt when no file has the id, as after a delete.
        for (const DetailLibraryStore::Entry& entry : store->scan().root.allDetails()) {
            if (entry.record.id == id)
                return entry;
        }
        return std::nullopt;
    }
};

// The names in the model's current row order, after its sorting and filtering.
QStringList shownNames(const DetailBrowserEntries& entries)
{
    QStringList names;
    for (int row = 0; row < entries.rowCount(); ++row)
        names.append(entries.entry(row)->record.name);
    return names;
}

// Returns -1 when the detail is not shown; model index(-1, …) then gives an invalid index.
int rowOf(const DetailBrowserEntries& entries, const QUuid& id)
{
    for (int row = 0; row < entries.rowCount(); ++row) {
        if (entries.entry(row)->record.id == id)
            return row;
    }
    return -1;
}

QMenu* openMenu()
{
    QMenu* menu = nullptr;
    // Polls for up to two seconds until the active popup is a QMenu; the assignment inside the
    // lambda keeps the menu that was found.
    if (!QTest::qWaitFor([&] { return (menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) != nullptr; },
                         2000))
        return nullptr;
    return menu;
}

// Picks an item of the open menu with the keyboard: down to it, then Return (or Right into a
// submenu).
bool pick(QMenu* menu, const QString& title, Qt::Key key = Qt::Key_Return)
{
    // Titles must match exactly, including the leading spaces of nested folder targets and the
    // ellipsis; returns false when there is no such item, so that callers can QVERIFY it.
    for (QAction* action : menu->actions()) {
        if (action->text() == title) {
            menu->setActiveAction(action);
            QTest::keyClick(menu, key);
            return true;
        }
    }
    return false;
}

// Waits until the library's published tree shows the detail as the test expects.
bool publishes(DetailLibraryController& controller, const QUuid& id,
               const std::function<bool(const DetailRecord&)>& expected)
{
    // Polls for up to qWaitFor's default of five seconds; a record that is found but does not
    // match yet keeps it waiting, since publishing comes after the write.
    return QTest::qWaitFor([&] {
        if (!controller.root())
            return false;
        for (const DetailLibraryStore::Entry& entry : controller.root()->allDetails()) {
            if (entry.record.id == id)
                return expected(entry.record);
        }
        return false;
    });
}

struct Window
{
    // The library must outlive the window, whose browser is built over the library's controller.
    Library& library;
    DetailBrowserWindow window;

    explicit Window(Library& lib, bool grid = true) : library(lib), window(*lib.controller)
    {
        // Wide enough for the table's two free columns to hold a word.
        window.resize(1300, 640);
        window.show();
        window.activateWindow();
        // Activation matters because the editing tests read QApplication::focusWidget after a
        // click.
        if (!QTest::qWaitForWindowActive(&window))
            QTest::qFail("the window was not activated", __FILE__, __LINE__);
        // The view is chosen by clicking its toggle button, the way a user would, and not by a
        // setter.
        QTest::mouseClick(grid ? window.viewToggle()->gridButton() : window.viewToggle()->listButton(), Qt::LeftButton);
    }
    DetailBrowserEntries& entries() { return window.entries(); }
    DetailBrowserTable& table() { return *window.table(); }
    DetailBrowserGrid& grid() { return *window.grid(); }
    // The centre of a cell in viewport coordinates, which is what mouse clicks on the table's
    // viewport expect.
    QPoint cell(const QUuid& id, int column)
    {
        return table().visualRect(entries().index(rowOf(entries(), id), column)).center();
    }
    void clickCell(const QUuid& id, int column)
    {
        QTest::mouseClick(table().viewport(), Qt::LeftButton, {}, cell(id, column));
    }
    QRect card(const QUuid& id) { return grid().visualRect(entries().index(rowOf(entries(), id), 0)); }
    void openCardMenu(const QUuid& id)
    {
        // Scrolls the card into view first, so the rectangle used for the click is on screen;
        // menuButtonRect finds the menu button within the card's rectangle.
        grid().scrollTo(entries().index(rowOf(entries(), id), 0));
        QTest::mouseClick(grid().viewport(), Qt::LeftButton, {}, DetailBrowserGrid::menuButtonRect(card(id)).center());
    }
};

} // namespace

class TestDetailBrowserWindow : public QObject
{
    Q_OBJECT

    QTemporaryDir m_data;
    std::unique_ptr<TestSettingsStore> m_settings;

private slots:
    void initTestCase()
    {
        // The freedesktop Trash lives under $XDG_DATA_HOME, so deletes land in this temporary
        // folder, where the card menu test reads Trash/files and Trash/info.
        qputenv("XDG_DATA_HOME", m_data.path().toLocal8Bit());
        // A fixed UK English locale keeps the date texts and the sort order the same on every
        // machine.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
        m_settings = std::make_unique<TestSettingsStore>();
    }
    // Each test starts from the default sort unless it stores its own.
    void init() { AppSettings::instance().remove(DetailBrowserSort::settingsKey); }
    void cleanup()
    {
        // A menu left open by a failed test would grab the next test's input, so it is closed
        // here.
        if (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
    }

    void tableRowsWriteAtTheirCommitPoints();
    void cardMenuMovesAndDeletes();
    void aRefusedTrashIsTold();
    void placingArmsTheFrontDrawing();
    void cardsRenameAndEditInfo();
    void sorting_data();
    void sorting();
    void searchFiltersAndFolderCombine_data();
    void searchFiltersAndFolderCombine();
    void cardLines_data();
    void cardLines();
    void tagsText_data();
    void tagsText();
    void moveTargets_data();
    void moveTargets();
    void oneWindowForEveryShow();
    void theTableKeepsItsFreeColumnsReadable();
    void aCardTellsWhatAClickDoesAndItsDates();
    void everythingIsReadable();
};

void TestDetailBrowserWindow::tableRowsWriteAtTheirCommitPoints()
{
    Library lib;
    QVERIFY(libraryLanded(*lib.controller));
    Window w(lib, false);
    // The window opened in list view: no grid, and the thumbnail size slider is hidden.
    QVERIFY(!w.window.showsGrid());
    QVERIFY(!w.window.thumbSlider()->isVisible());

    // A never-modified detail shows a dash for its last change.
    QCOMPARE(w.entries().index(rowOf(w.entries(), lib.ridge), DetailBrowserEntries::ModifiedColumn).data().toString(),
             QStringLiteral("\u2014"));

    // "Ac" in Company completes to the library's "Acme"; Tab writes it, once.
    w.clickCell(lib.ridge, DetailBrowserEntries::CompanyColumn);
    // The Company cell's editor is a ComboField installed as the cell's index widget; focus may
    // land on the combo itself or on its line edit.
    auto* combo = qobject_cast<ComboField*>(
        w.table().indexWidget(w.entries().index(rowOf(w.entries(), lib.ridge), DetailBrowserEntries::CompanyColumn)));
    QVERIFY(combo);
    QVERIFY2(QApplication::focusWidget() == combo || QApplication::focusWidget() == combo->lineEdit(),
             QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "none");
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Ac"));
    // Typing "Ac" completes to the library's "Acme", but nothing is written while the editor keeps
    // focus.
    QCOMPARE(combo->text(), QStringLiteral("Acme"));
    QVERIFY(!lib.onDisk(lib.ridge)->record.modifiedAt);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    // Processing events lets the focus change from Tab commit the edit, which also stamps
    // modifiedAt.
    QCoreApplication::processEvents();
    const DetailRecord afterTab = lib.onDisk(lib.ridge)->record;
    QCOMPARE(afterTab.company, std::optional<QString>(QStringLiteral("Acme")));
    QVERIFY(afterTab.modifiedAt);
    QVERIFY(publishes(*lib.controller, lib.ridge, [&](const DetailRecord& r) { return r == afterTab; }));
    // Leaving the next box untouched writes nothing more.
    w.clickCell(lib.eaves, DetailBrowserEntries::FolderColumn);
    QCoreApplication::processEvents();
    // Had the untouched cell written again, modifiedAt would differ, so an equal record shows
    // there was no second write.
    QCOMPARE(lib.onDisk(lib.ridge)->record, afterTab);

    // Name, then straight to Tags: nothing is written until the focus leaves both.
    w.clickCell(lib.ridge, DetailBrowserEntries::NameColumn);
    auto* name = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    QVERIFY(name);
    QCOMPARE(name->text(), QStringLiteral("Ridge"));
    // Selecting all first makes the typed text replace the name instead of adding to it.
    name->selectAll();
    QTest::keyClicks(name, QStringLiteral("Ridge cap"));
    w.clickCell(lib.ridge, DetailBrowserEntries::TagsColumn);
    QCoreApplication::processEvents();
    // Moving between cells of the same row does not commit, so the record on disk is still the one
    // from the Tab.
    QCOMPARE(lib.onDisk(lib.ridge)->record, afterTab);
    auto* tags = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    QVERIFY(tags && tags != name);
    QTest::keyClicks(tags, QStringLiteral("roof"));
    // Clicking the search field takes focus out of the row, which writes the name and the tags
    // together.
    QTest::mouseClick(w.window.searchField()->lineEdit(), Qt::LeftButton);
    QCoreApplication::processEvents();
    DetailRecord both = lib.onDisk(lib.ridge)->record;
    QCOMPARE(both.name, QStringLiteral("Ridge cap"));
    QCOMPARE(both.tags, QStringList{QStringLiteral("roof")});
    // The timestamps may be equal when both writes fall in the same clock tick, hence
    // greater-or-equal.
    QVERIFY(*both.modifiedAt >= *afterTab.modifiedAt);
    QVERIFY(publishes(*lib.controller, lib.ridge, [&](const DetailRecord& r) { return r == both; }));

    // Escape in Name drops the row's edits: the cell shows the name again, nothing is written.
    w.clickCell(lib.ridge, DetailBrowserEntries::NameColumn);
    name = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    QVERIFY(name);
    QTest::keyClicks(name, QStringLiteral(" zzz"));
    // Escape drops the row's pending edits; the click on the search field that follows then has
    // nothing to commit.
    QTest::keyClick(name, Qt::Key_Escape);
    QCoreApplication::processEvents();
    QCOMPARE(w.table().cellText(w.entries().index(rowOf(w.entries(), lib.ridge), DetailBrowserEntries::NameColumn)),
             QStringLiteral("Ridge cap"));
    QTest::mouseClick(w.window.searchField()->lineEdit(), Qt::LeftButton);
    QCoreApplication::processEvents();
    QCOMPARE(lib.onDisk(lib.ridge)->record, both);

    // The tag picker offers the library's other tags and writes the chosen one at once.
    const QRect tagsCell =
        w.table().visualRect(w.entries().index(rowOf(w.entries(), lib.ridge), DetailBrowserEntries::TagsColumn));
    // tagPickerRect places the picker's button inside the Tags cell's rectangle.
    QTest::mouseClick(w.table().viewport(), Qt::LeftButton, {}, DetailBrowserTable::tagPickerRect(tagsCell).center());
    QMenu* menu = openMenu();
    QVERIFY(menu);
    QStringList offered;
    for (QAction* action : menu->actions())
        offered.append(action->text());
    // Ridge already has "roof", and the library's other tags are "steel" (Eaves) and "roof"
    // (Haunch), so only "steel" is offered.
    QCOMPARE(offered, QStringList{QStringLiteral("steel")});
    QVERIFY(pick(menu, QStringLiteral("steel")));
    QCoreApplication::processEvents();
    // The chosen tag is written at once and goes after the tags the detail already has.
    QCOMPARE(lib.onDisk(lib.ridge)->record.tags, (QStringList{QStringLiteral("roof"), QStringLiteral("steel")}));
}

void TestDetailBrowserWindow::cardMenuMovesAndDeletes()
{
    Library lib;
    QVERIFY(libraryLanded(*lib.controller));
    Window w(lib);
    DetailBrowserSidebarModel& rows = *qobject_cast<DetailBrowserSidebarModel*>(w.window.sidebar()->model());
    // Reads the detail count of the sidebar row with the given key, such as "/Inbox".
    const auto countOf = [&](const QString& key) {
        return rows.index(rows.rowOfKey(key), 0).data(DetailLibraryModel::DetailCountRole).toInt();
    };
    QCOMPARE(countOf(QStringLiteral("/Inbox")), 2);
    QCOMPARE(countOf(QStringLiteral("/Beams")), 1);

    w.openCardMenu(lib.eaves);
    QMenu* menu = openMenu();
    QVERIFY(menu);
    QStringList titles;
    for (QAction* action : menu->actions())
        titles.append(action->text());
    // The card menu's items, in this order.
    QCOMPARE(titles, (QStringList{"Edit info…", "Rename", "Move to", "Show in File Manager", "Delete"}));
    // Right opens the "Move to" submenu; the next wait looks for a popup other than the card menu.
    QVERIFY(pick(menu, QStringLiteral("Move to"), Qt::Key_Right));
    QMenu* targets = nullptr;
    QVERIFY(QTest::qWaitFor([&] {
        targets = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        return targets && targets != menu;
    }));
    QStringList offered;
    for (QAction* action : targets->actions())
        offered.append(action->text());
    // The detail's own folder (Inbox) is left out; nested folders are indented by three spaces
    // under "Library".
    QCOMPARE(offered, (QStringList{"Library", "   Beams"}));
    QVERIFY(pick(targets, QStringLiteral("   Beams")));
    QVERIFY(libraryLanded(*lib.controller));
    const std::optional<DetailLibraryStore::Entry> moved = lib.onDisk(lib.eaves);
    QVERIFY(moved);
    QCOMPARE(QFileInfo(moved->fileURL).dir().dirName(), QStringLiteral("Beams"));
    QCOMPARE(countOf(QStringLiteral("/Inbox")), 1);
    QCOMPARE(countOf(QStringLiteral("/Beams")), 2);

    // Delete sends the file to the Trash, which remembers where it lay.
    w.openCardMenu(lib.eaves);
    menu = openMenu();
    QVERIFY(menu);
    QVERIFY(pick(menu, QStringLiteral("Delete")));
    QVERIFY(libraryLanded(*lib.controller));
    QVERIFY(!lib.onDisk(lib.eaves));
    const QString fileName = QFileInfo(moved->fileURL).fileName();
    // The deleted file keeps its name in Trash/files, next to a .trashinfo file in Trash/info.
    QVERIFY(QFileInfo::exists(QDir(m_data.path()).filePath(QStringLiteral("Trash/files/") + fileName)));
    QFile info(QDir(m_data.path()).filePath(QStringLiteral("Trash/info/") + fileName + QStringLiteral(".trashinfo")));
    QVERIFY(info.open(QIODevice::ReadOnly));
    const QString trashInfo = QString::fromUtf8(info.readAll());
    // Path= may hold the original path percent-encoded or as it is, so either form is accepted.
    QVERIFY2(trashInfo.contains(QStringLiteral("Path=") + QUrl::toPercentEncoding(moved->fileURL, "/")) ||
                 trashInfo.contains(QStringLiteral("Path=") + moved->fileURL),
             qPrintable(trashInfo));
    QCOMPARE(countOf(QStringLiteral("/Beams")), 1);
    // Row 0 is the all-details row: four details less the deleted one leaves three.
    QCOMPARE(rows.index(0, 0).data(DetailLibraryModel::DetailCountRole).toInt(), 3);
}

void TestDetailBrowserWindow::aRefusedTrashIsTold()
{
    Library lib(true);
    QVERIFY(libraryLanded(*lib.controller));
    Window w(lib);
    w.openCardMenu(lib.ridge);
    QMenu* menu = openMenu();
    QVERIFY(menu);
    QVERIFY(pick(menu, QStringLiteral("Delete")));
    QMessageBox* alert = nullptr;
    QVERIFY(QTest::qWaitFor([&] { return (alert = w.window.findChild<QMessageBox*>()) && alert->isVisible(); }));
    const QString ridgeFile = QFileInfo(lib.onDisk(lib.ridge)->fileURL).fileName();
    // The alert names the file between curly quotes.
    QCOMPARE(alert->text(), QStringLiteral("\u201C") + ridgeFile +
                                QStringLiteral("\u201D could not be moved to the Trash, so it was not deleted."));
    QTest::keyClick(alert, Qt::Key_Return);
    QVERIFY(QTest::qWaitFor([&] { return !w.window.findChild<QMessageBox*>(); }));
    // The refused delete leaves the detail on disk.
    QVERIFY(lib.onDisk(lib.ridge));

    // The same for a folder deleted from the sidebar.
    DetailBrowserSidebar& sidebar = *w.window.sidebar();
    auto& rows = *qobject_cast<DetailBrowserSidebarModel*>(sidebar.model());
    // A folder's menu opens from the menu button inside its sidebar row.
    const QRect beams = sidebar.visualRect(rows.index(rows.rowOfKey(QStringLiteral("/Beams")), 0));
    QTest::mouseClick(sidebar.viewport(), Qt::LeftButton, {}, DetailBrowserSidebar::menuButtonRect(beams).center());
    menu = openMenu();
    QVERIFY(menu);
    QVERIFY(pick(menu, QStringLiteral("Delete folder")));
    QVERIFY(QTest::qWaitFor([&] { return (alert = w.window.findChild<QMessageBox*>()) && alert->isVisible(); }));
    QCOMPARE(alert->text(),
             QStringLiteral("\u201CBeams\u201D could not be moved to the Trash, so it was not deleted."));
    alert->close();
    // The refused folder delete leaves Beams in place.
    QVERIFY(QFileInfo(QDir(lib.store->rootDirectory()).filePath(QStringLiteral("Beams"))).isDir());
}

void TestDetailBrowserWindow::placingArmsTheFrontDrawing()
{
    Library lib;
    // A detail snipped from a sheet at 1:50, 100 points wide.
    Markup drawn = CanvasPane::rectangle(0, 0, 0, 100, 40);
    // At 1:50 a sheet point (25.4/72 ≈ 0.353 mm) stands for about 17.64 mm, so the 100-point-wide
    // rectangle is about 1764 mm wide in reality.
    drawn.snipSourceMMPerPoint = 50 * 25.4 / 72;
    const DetailRecord snipped = DetailRecord::capturing(QStringLiteral("Snipped"), {drawn}, 0, std::nullopt,
                                                         std::nullopt, std::nullopt, 600, {});
    lib.store->add(snipped);
    // The controller was built before this detail was added, so it has to rescan to see it.
    lib.controller->reload();
    QVERIFY(libraryLanded(*lib.controller));
    Window w(lib);

    // No drawing in front: nothing happens, the window stays.
    CanvasController::activeCanvas = nullptr;
    QTest::mouseClick(w.grid().viewport(), Qt::LeftButton, {}, w.card(snipped.id).topLeft() + QPoint(20, 20));
    QVERIFY(w.window.isVisible());

    UndoManager undo;
    CanvasPane pane(CanvasPane::drawing(1, &undo));
    pane.view->setScaleFactor(1);
    PageMetadata metadata;
    // The drawing is calibrated at 100 × 25.4/72 ≈ 35.28 mm per point (1:100), so the 1764 mm
    // detail should come out 1764 / 35.28 = 50 points wide.
    metadata.calibrations = {PageCalibration{100 * 25.4 / 72}};
    pane.collection->setMetadata(metadata, 0, QStringLiteral("Calibrate page"));
    undo.closeGroup();
    CanvasController* canvas = pane.canvas.get();
    // activeCanvas is a global callback, so it is set back to nullptr at the end of the test to
    // keep other tests from seeing this canvas.
    CanvasController::activeCanvas = [canvas] { return canvas; };
    w.window.show();
    QTest::mouseClick(w.grid().viewport(), Qt::LeftButton, {}, w.card(snipped.id).topLeft() + QPoint(20, 20));
    // Placing hides the library window and arms the detail as a stamp on the front drawing.
    QVERIFY(!w.window.isVisible());
    QVERIFY(canvas->armedStamp());
    QCOMPARE(canvas->armedStamp()->id, snipped.id);
    // One click on the overlay at page point (200, 200) of page 0 places the stamp and leaves it
    // selected.
    OverlayInput::click(pane.overlay, pane.overlayPointOf({200, 200}, 0));
    const QList<Markup> placed = canvas->selectedMarkups();
    QCOMPARE(placed.size(), 1);
    const double width = SavedTool::combinedBounds(placed).width;
    // 0.5 % of 50 points allows 0.25 points of rounding in the scale conversion.
    QVERIFY2(qAbs(width - 50.0) <= 50.0 * 0.005, qPrintable(QString::number(width)));
    CanvasController::activeCanvas = nullptr;
}

void TestDetailBrowserWindow::cardsRenameAndEditInfo()
{
    Library lib;
    QVERIFY(libraryLanded(*lib.controller));
    Window w(lib);

    // Rename: the field opens focused with the name; a click on the card does not place it.
    w.openCardMenu(lib.ridge);
    QMenu* menu = openMenu();
    QVERIFY(menu);
    QVERIFY(pick(menu, QStringLiteral("Rename")));
    QVERIFY(QTest::qWaitFor([&] { return w.grid().renameField() != nullptr; }));
    QLineEdit* field = w.grid().renameField();
    QCOMPARE(field->text(), QStringLiteral("Ridge"));
    // The typed text replaces the whole name, so the field opens with the name selected.
    QTest::keyClicks(field, QStringLiteral("Ridge tile"));
    QTest::keyClick(field, Qt::Key_Return);
    // Return commits the rename and clears the controller's renaming state once the write is done.
    QTRY_VERIFY(!lib.controller->renamingEntryID());
    QVERIFY(libraryLanded(*lib.controller));
    QCOMPARE(lib.onDisk(lib.ridge)->record.name, QStringLiteral("Ridge tile"));

    // Edit info: the tags picker only adds to the text; Done writes, once.
    w.openCardMenu(lib.ridge);
    menu = openMenu();
    QVERIFY(menu);
    QVERIFY(pick(menu, QStringLiteral("Edit info…")));
    QVERIFY(QTest::qWaitFor([&] { return w.grid().infoEditor() != nullptr; }));
    DetailInfoEditor* editor = w.grid().infoEditor();
    QCOMPARE(editor->nameField()->text(), QStringLiteral("Ridge tile"));
    editor->companyBox()->setFocus();
    editor->companyBox()->lineEdit()->selectAll();
    // A company of only spaces is trimmed to nothing, so the detail ends up with no company at
    // all.
    QTest::keyClicks(editor->companyBox()->lineEdit(), QStringLiteral("  "));
    editor->tagsField()->setFocus();
    QTest::keyClicks(editor->tagsField(), QStringLiteral("a, ,b , a"));
    QTest::mouseClick(editor->doneButton(), Qt::LeftButton);
    // Done writes and closes the editor at once; the rescan comes after.
    QVERIFY(!lib.controller->editingInfoEntryID());
    QVERIFY(libraryLanded(*lib.controller));
    const DetailRecord edited = lib.onDisk(lib.ridge)->record;
    // Tags keep the order they were typed in, are trimmed, drop empty pieces and keep repeats.
    QCOMPARE(edited.tags, (QStringList{"a", "b", "a"}));
    QVERIFY(!edited.company);
    QVERIFY(edited.modifiedAt);

    // Escape closes the editor and writes nothing.
    lib.controller->setEditingInfoEntryID(lib.onDisk(lib.ridge)->fileURL);
    QVERIFY(QTest::qWaitFor([&] { return w.grid().infoEditor() != nullptr; }));
    editor = w.grid().infoEditor();
    QTest::keyClicks(editor->nameField(), QStringLiteral("xx"));
    QTest::keyClick(editor->nameField(), Qt::Key_Escape);
    QVERIFY(!lib.controller->editingInfoEntryID());
    // After Escape the record on disk equals the one from Done, so nothing was written.
    QCOMPARE(lib.onDisk(lib.ridge)->record, edited);
}

void TestDetailBrowserWindow::sorting_data()
{
    // stored is the sort setting's saved value, order is the four library details in the expected
    // order before Zed is placed, and shown is the sort pop-up's title.
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QStringList>("order");
    QTest::addColumn<QString>("shown");
    QTest::newRow("name") << "name" << QStringList{"Eaves", "Haunch", "Loose", "Ridge"} << "Sort by name";
    // A saved value the browser does not know falls back to sorting by name.
    QTest::newRow("unknown sorts by name")
        << "bogus" << QStringList{"Eaves", "Haunch", "Loose", "Ridge"} << "Sort by name";
    // Eaves (Acme) comes before Haunch (Bolt Co); Loose and Ridge have no company, so they go
    // last, by name.
    QTest::newRow("company, none last") << "company" << QStringList{"Eaves", "Haunch", "Loose", "Ridge"}
                                        << "Sort by company";
    QTest::newRow("type, none last") << "type" << QStringList{"Eaves", "Haunch", "Loose", "Ridge"} << "Sort by type";
    // Newest first by capturedAt: Haunch 300, Ridge 200, Eaves 100, Loose 50.
    QTest::newRow("added") << "added" << QStringList{"Haunch", "Ridge", "Eaves", "Loose"}
                           << "Sort by added, newest first";
    // Loose (modified 500) and Haunch (modified 400) come first; Ridge and Eaves were never
    // modified, so their added dates 200 and 100 are used.
    QTest::newRow("modified, else added")
        << "modified" << QStringList{"Loose", "Haunch", "Ridge", "Eaves"} << "Sort by modified, newest first";
}

void TestDetailBrowserWindow::sorting()
{
    QFETCH(QString, stored);
    QFETCH(QStringList, order);
    QFETCH(QString, shown);
    Library lib;
    // Names that would sort the other way round than the companies do.
    const DetailLibraryStore::Folder inbox = [&] {
        libraryLanded(*lib.controller);
        return *lib.controller->folder(QStringLiteral("/Inbox"));
    }();
    // Zed is last by name and oldest (added 10), but its company "Able" and type "Beam" come
    // before every other, so it leads those two sorts.
    DetailRecord zed = detail(QStringLiteral("Zed"), 10);
    zed.company = QStringLiteral("Able");
    zed.detailType = QStringLiteral("Beam");
    lib.store->add(zed);
    lib.controller->reload();
    QVERIFY(libraryLanded(*lib.controller));
    AppSettings::instance().setValue(DetailBrowserSort::settingsKey, stored);
    Window w(lib, false);
    QStringList expected = order;
    if (stored == "company" || stored == "type")
        expected.prepend(QStringLiteral("Zed"));
    else if (stored == "added" || stored == "modified")
        expected.append(QStringLiteral("Zed"));
    else
        expected.append(QStringLiteral("Zed"));
    // Zed's "Beam" sorts before Eaves's "Gutter"; the three details without a type follow by name.
    if (stored == "type") // only Eaves and Zed carry a type
        expected = QStringList{"Zed", "Eaves", "Haunch", "Loose", "Ridge"};
    QCOMPARE(shownNames(w.entries()), expected);
    QCOMPARE(w.window.sortPopUp()->shownTitle(), shown);
    const DetailBrowserSort::Case sort = DetailBrowserSort::resolved(stored);
    // Only the header of the column matching the current sort is drawn in the tint colour.
    for (int column = 0; column < DetailBrowserEntries::ColumnCount; ++column) {
        const bool current = DetailBrowserEntries::sortOfColumn(column) == sort;
        QCOMPARE(w.entries().headerData(column, Qt::Horizontal, Qt::ForegroundRole).value<QColor>() ==
                     PanelSectionHeader::tint(),
                 current);
    }
    // A click on another sortable header sorts by it and is kept.
    QHeaderView* header = w.table().horizontalHeader();
    // The click lands 10 pixels into the Added header section, halfway down the header.
    QTest::mouseClick(
        header->viewport(), Qt::LeftButton, {},
        QPoint(header->sectionViewportPosition(DetailBrowserEntries::AddedColumn) + 10, header->height() / 2));
    QCOMPARE(w.entries().sort(), DetailBrowserSort::added);
    // The new sort is saved under the same key that the next window reads.
    QCOMPARE(AppSettings::instance().value(DetailBrowserSort::settingsKey).toString(), QStringLiteral("added"));
}

void TestDetailBrowserWindow::searchFiltersAndFolderCombine_data()
{
    // The empty column is the expected text of the empty label; it is only checked in rows that
    // show no details.
    QTest::addColumn<QString>("folder"); // "*" for all details
    QTest::addColumn<QString>("query");
    QTest::addColumn<QString>("company");
    QTest::addColumn<QString>("tag");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QString>("empty");
    // The text for a library with nothing filed; it applies only while no detail is shown, nothing
    // is searched and no filter or folder is chosen.
    const QString nothing = QStringLiteral("Nothing filed yet. Snip a region and click \u201CFile as detail\u201D, or "
                                           "right-click any markup and choose \u201CSend to detail library\u201D.");
    QTest::newRow("everything") << "*"
                                << ""
                                << ""
                                << "" << QStringList{"Eaves", "Haunch", "Loose", "Ridge"} << nothing;
    QTest::newRow("a folder") << "/Inbox"
                              << ""
                              << ""
                              << "" << QStringList{"Eaves", "Ridge"} << "";
    QTest::newRow("spaces are no search") << "*"
                                          << "   "
                                          << ""
                                          << "" << QStringList{"Eaves", "Haunch", "Loose", "Ridge"} << nothing;
    // Every word has to match some field, regardless of case: "gutter" matches Eaves's type and
    // "steel" its tag.
    QTest::newRow("search") << "*"
                            << "gutter steel"
                            << ""
                            << "" << QStringList{"Eaves"} << "";
    QTest::newRow("search in another folder") << "/Beams"
                                              << "steel"
                                              << ""
                                              << "" << QStringList{} << "No details match \u201Csteel\u201D here.";
    // The no-match message quotes the search text exactly as typed, leading space included.
    QTest::newRow("no match keeps the spaces") << "*"
                                               << " x"
                                               << ""
                                               << "" << QStringList{} << "No details match \u201C x\u201D here.";
    QTest::newRow("company hides those without") << "*"
                                                 << ""
                                                 << "Bolt Co"
                                                 << "" << QStringList{"Haunch"} << "";
    // With no search text, an empty result in a folder says the folder is empty rather than that
    // nothing matches.
    QTest::newRow("company and folder") << "/Inbox"
                                        << ""
                                        << "Bolt Co"
                                        << "" << QStringList{} << "This folder is empty.";
    QTest::newRow("tag") << "*"
                         << ""
                         << ""
                         << "roof" << QStringList{"Haunch"} << "";
    // Haunch matches the search but lacks the "steel" tag; with a search active, the no-match
    // message is shown.
    QTest::newRow("tag and search") << "*"
                                    << "haunch"
                                    << ""
                                    << "steel" << QStringList{} << "No details match \u201Chaunch\u201D here.";
    // A folder key with no sidebar row shows nothing and says the folder is empty.
    QTest::newRow("a folder gone") << "/Gone"
                                   << ""
                                   << ""
                                   << "" << QStringList{} << "This folder is empty.";
}

void TestDetailBrowserWindow::searchFiltersAndFolderCombine()
{
    QFETCH(QString, folder);
    QFETCH(QString, query);
    QFETCH(QString, company);
    QFETCH(QString, tag);
    QFETCH(QStringList, shown);
    QFETCH(QString, empty);
    Library lib;
    QVERIFY(libraryLanded(*lib.controller));
    Window w(lib);
    if (folder != "*") {
        auto& rows = *qobject_cast<DetailBrowserSidebarModel*>(w.window.sidebar()->model());
        const int row = rows.rowOfKey(folder);
        if (row >= 0)
            QTest::mouseClick(w.window.sidebar()->viewport(), Qt::LeftButton, {},
                              w.window.sidebar()->visualRect(rows.index(row, 0)).center() - QPoint(30, 0));
        else
            w.entries().setFolderKey(folder); // as when the chosen folder was deleted
        QCOMPARE(w.entries().folderKey(), std::optional<QString>(folder));
    }
    QTest::keyClicks(w.window.searchField()->lineEdit(), query);
    // Chooses the pop-up item with the given title; if no item has that title, nothing changes.
    const auto choose = [](BarPopUp* popUp, const QString& title) {
        for (int i = 0; i < popUp->items().size(); ++i) {
            if (popUp->items().at(i).title == title)
                popUp->choose(i);
        }
    };
    if (!company.isEmpty())
        choose(w.window.companyPopUp(), company);
    if (!tag.isEmpty())
        choose(w.window.tagPopUp(), tag);
    QCOMPARE(shownNames(w.entries()), shown);
    // The clear button only appears while a company or tag filter is active; the search text does
    // not count as a filter.
    QCOMPARE(w.window.clearFiltersButton()->isVisible(), !company.isEmpty() || !tag.isEmpty());
    if (shown.isEmpty()) {
        QVERIFY(w.window.emptyLabel()->isVisible());
        QCOMPARE(w.window.emptyLabel()->text(), empty);
    } else {
        QVERIFY(!w.window.emptyLabel()->isVisible());
    }
    // "Clear filters" clears all three, leaving search and folder.
    if (w.window.clearFiltersButton()->isVisible()) {
        QTest::mouseClick(w.window.clearFiltersButton(), Qt::LeftButton);
        QVERIFY(!w.entries().hasFilter());
        QVERIFY(!w.window.clearFiltersButton()->isVisible());
        QCOMPARE(w.window.companyPopUp()->shownTitle(), QStringLiteral("All companies"));
    }
}

void TestDetailBrowserWindow::cardLines_data()
{
    // "-" means the field is absent; the last two columns are the card's organising and origin
    // lines.
    QTest::addColumn<QString>("company");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("document");
    QTest::addColumn<QString>("sheet");
    QTest::addColumn<QString>("organising");
    QTest::addColumn<QString>("origin");
    // "-" for absent.
    QTest::newRow("nothing") << "-"
                             << "-"
                             << "-"
                             << "-"
                             << "-"
                             << "-";
    // Empty company and type strings count as absent, so there is no organising line.
    QTest::newRow("empty values count as none") << ""
                                                << ""
                                                << "-"
                                                << "-"
                                                << "-"
                                                << "-";
    QTest::newRow("only a type") << "-"
                                 << "Beam"
                                 << "-"
                                 << "-"
                                 << "Beam"
                                 << "-";
    QTest::newRow("both") << "Acme"
                          << "Beam"
                          << "Plan.pdf"
                          << "S-201"
                          << "Acme · Beam"
                          << "from Plan.pdf · S-201";
    // An empty document name still gives an origin line, which leaves two spaces between "from"
    // and the dot.
    QTest::newRow("an empty name still counts") << "-"
                                                << "-"
                                                << ""
                                                << "S-1"
                                                << "-"
                                                << "from  · S-1";
    QTest::newRow("only a document") << "-"
                                     << "-"
                                     << "Plan.pdf"
                                     << "-"
                                     << "-"
                                     << "from Plan.pdf";
}

void TestDetailBrowserWindow::cardLines()
{
    QFETCH(QString, company);
    QFETCH(QString, type);
    QFETCH(QString, document);
    QFETCH(QString, sheet);
    QFETCH(QString, organising);
    QFETCH(QString, origin);
    // Turns the table's "-" into nullopt and any other text, even empty, into a value.
    const auto value = [](const QString& text) { return text == "-" ? std::nullopt : std::optional<QString>(text); };
    DetailRecord record = detail(QStringLiteral("X"), 100);
    record.company = value(company);
    record.detailType = value(type);
    record.sourceDocumentName = value(document);
    record.sourceSheetLabel = value(sheet);
    QCOMPARE(DetailCard::organisingLine(record), value(organising));
    QCOMPARE(DetailCard::originLine(record), value(origin));

    // The stamp line: one date, and a second once modified.
    QVERIFY(DetailCard::stampLine(record).startsWith(QStringLiteral("added ")));
    QVERIFY(!DetailCard::stampLine(record).contains(QStringLiteral("modified")));
    record.modifiedAt = 100000;
    QVERIFY(DetailCard::stampLine(record).contains(QStringLiteral(" · modified ")));

    // The folder label names the innermost folder, or the library itself.
    const DetailLibraryStore::Entry atRoot{record, QStringLiteral("/lib/X.ambrelithdetail"), QString()};
    const DetailLibraryStore::Entry nested{record, QStringLiteral("/lib/Beams/Steel/X.ambrelithdetail"), QString()};
    // A file directly in the library folder is labelled "Library"; a nested one is labelled with
    // its innermost folder, so "Steel" and not "Beams".
    QCOMPARE(DetailCard::folderLabel(atRoot, QStringLiteral("/lib")), QStringLiteral("Library"));
    QCOMPARE(DetailCard::folderLabel(nested, QStringLiteral("/lib")), QStringLiteral("Steel"));
}

void TestDetailBrowserWindow::tagsText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("tags");
    QTest::newRow("typed order, trimmed, repeats kept") << "a, ,b , a" << QStringList{"a", "b", "a"};
    QTest::newRow("tabs and empty pieces") << "\tx\t,,y" << QStringList{"x", "y"};
    QTest::newRow("nothing") << " , " << QStringList{};
}

void TestDetailBrowserWindow::tagsText()
{
    QFETCH(QString, text);
    QFETCH(QStringList, tags);
    QCOMPARE(DetailInfoDrafts::parsedTags(text), tags);
    DetailRecord record = detail(QStringLiteral("Old"), 1);
    record.company = QStringLiteral("Acme");
    // Going by the checks below: a blank name leaves the old name, a blank company clears it, and
    // the type is trimmed.
    DetailInfoDrafts{QStringLiteral("  "), QStringLiteral(" "), QStringLiteral("Beam "), text}.applyTo(record);
    QCOMPARE(record.tags, tags);
    QCOMPARE(record.name, QStringLiteral("Old"));
    QVERIFY(!record.company);
    QCOMPARE(record.detailType, std::optional<QString>(QStringLiteral("Beam")));
}

void TestDetailBrowserWindow::moveTargets_data()
{
    // "only root" is a library whose one folder is its own; "only inbox" is a new library with
    // only its Inbox; "full" is the four-detail library.
    QTest::addColumn<QString>("layout"); // "only root", "only inbox", "full"
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("targets"); // empty: no "Move to"
    // With no other folder to move to, the menu has no "Move to" at all.
    QTest::newRow("in the only folder") << "only root"
                                        << "Alone" << QStringList{};
    QTest::newRow("in the Inbox of a new library") << "only inbox"
                                                   << "Alone" << QStringList{"Library"};
    QTest::newRow("in the Inbox") << "full"
                                  << "Ridge" << QStringList{"Library", "   Beams"};
    // A detail in the library folder itself can go to either subfolder, but not to "Library",
    // where it already is.
    QTest::newRow("at the root") << "full"
                                 << "Loose" << QStringList{"   Inbox", "   Beams"};
    QTest::newRow("in Beams") << "full"
                              << "Haunch" << QStringList{"Library", "   Inbox"};
}

void TestDetailBrowserWindow::moveTargets()
{
    QFETCH(QString, layout);
    QFETCH(QString, name);
    QFETCH(QStringList, targets);
    QTemporaryDir dir;
    std::unique_ptr<Library> full;
    std::unique_ptr<DetailLibraryStore> store;
    BrowserSettings settings;
    std::unique_ptr<DetailLibraryController> own;
    DetailLibraryController* controller = nullptr;
    if (layout == "full") {
        full = std::make_unique<Library>();
        controller = full->controller.get();
    } else {
        store = std::make_unique<DetailLibraryStore>(dir.path());
        const bool atRoot = layout == "only root";
        // An empty folder path puts the detail in the Inbox; the root directory puts it in the
        // library folder itself.
        store->add(detail(name, 1), atRoot ? store->rootDirectory() : QString());
        // A library of one folder: its own, holding the detail.
        DetailLibraryController::ScanFunction scan = [atRoot](const DetailLibraryStore& s) {
            DetailLibraryStore::ScanResult result = s.scan();
            if (atRoot)
                result.root.subfolders.clear();
            return std::optional<DetailLibraryStore::ScanResult>(result);
        };
        own = std::make_unique<DetailLibraryController>(settings, *store, scan);
        controller = own.get();
    }
    QVERIFY(libraryLanded(*controller));
    DetailBrowserWindow window(*controller);
    const DetailBrowserEntries& entries = window.entries();
    const DetailLibraryStore::Entry* entry = nullptr;
    for (int row = 0; row < entries.rowCount(); ++row) {
        if (entries.entry(row)->record.name == name)
            entry = entries.entry(row);
    }
    QVERIFY(entry);
    // The items are read straight from fileMenuItems, without opening a menu; this list has no
    // rename or info items.
    const QList<PullDownMenu::Item> items = window.fileMenuItems(*entry);
    QStringList titles;
    for (const PullDownMenu::Item& item : items)
        titles.append(item.title);
    if (targets.isEmpty()) {
        QCOMPARE(titles, (QStringList{"Show in File Manager", "Delete"}));
        return;
    }
    QCOMPARE(titles, (QStringList{"Move to", "Show in File Manager", "Delete"}));
    QStringList offered;
    // "Move to" is the first item, so the targets come from its submenu.
    for (const PullDownMenu::Item& item : *items.first().submenu)
        offered.append(item.title);
    QCOMPARE(offered, targets);
}

void TestDetailBrowserWindow::oneWindowForEveryShow()
{
    QTemporaryDir dir;
    // The shared window reads its library folder from the app settings.
    AppSettings::instance().setValue(DetailLibraryController::libraryFolderKey, dir.path());
    const auto windows = [] {
        int count = 0;
        for (QWidget* widget : QApplication::topLevelWidgets())
            count += qobject_cast<DetailBrowserWindow*>(widget) && widget->isVisible() ? 1 : 0;
        return count;
    };
    DetailBrowserWindow::shared().show();
    // The text set here shows that the second show reuses the same window and does not build a new
    // one.
    DetailBrowserWindow::shared().searchField()->setText(QStringLiteral("kept"));
    DetailBrowserWindow::shared().show();
    QCOMPARE(windows(), 1);
    QCOMPARE(DetailBrowserWindow::shared().windowTitle(), QStringLiteral("Detail library"));
    // The shared window opens at 920 × 560 and cannot be made smaller than 640 × 400.
    QCOMPARE(DetailBrowserWindow::shared().size(), QSize(920, 560));
    QCOMPARE(DetailBrowserWindow::shared().minimumSize(), QSize(640, 400));
    // Closing only hides it; the next show brings back the same window as it was left.
    DetailBrowserWindow::shared().close();
    QCOMPARE(windows(), 0);
    DetailBrowserWindow::shared().show();
    QCOMPARE(windows(), 1);
    QCOMPARE(DetailBrowserWindow::shared().searchField()->text(), QStringLiteral("kept"));
    DetailBrowserWindow::shared().close();
}

// At the window's own size the fixed columns leave little: name and tags keep a readable
// width and the table scrolls sideways; in a wide window they share what is free, no scroll.
void TestDetailBrowserWindow::theTableKeepsItsFreeColumnsReadable()
{
    Library lib;
    QVERIFY(libraryLanded(*lib.controller));
    Window w(lib, false);
    QHeaderView* header = w.table().horizontalHeader();
    // At the window's default width the Name and Tags columns keep at least 150 and 90 pixels, so
    // the table scrolls sideways.
    w.window.resize(920, 560);
    QTRY_VERIFY(header->sectionSize(DetailBrowserEntries::NameColumn) >= 150);
    QVERIFY(header->sectionSize(DetailBrowserEntries::TagsColumn) >= 90);
    QTRY_VERIFY(w.table().horizontalScrollBar()->maximum() > 0);
    w.window.resize(1600, 640);
    QTRY_COMPARE(w.table().horizontalScrollBar()->maximum(), 0);
    // In the wide window the header fills exactly the viewport's width, so there is nothing to
    // scroll.
    QTRY_COMPARE(header->length(), w.table().viewport()->width());
    QVERIFY(header->sectionSize(DetailBrowserEntries::NameColumn) > 150);
}

void TestDetailBrowserWindow::aCardTellsWhatAClickDoesAndItsDates()
{
    Library lib;
    QVERIFY(libraryLanded(*lib.controller));
    Window w(lib);
    const QRect card = w.card(lib.ridge);
    QVERIFY(card.isValid());
    const auto tipAt = [&](const QPoint& at) {
        // Sends the viewport the ToolTip help event a hover would send, then reads the tooltip
        // only if one is showing.
        QHelpEvent help(QEvent::ToolTip, at, w.grid().viewport()->mapToGlobal(at));
        QApplication::sendEvent(w.grid().viewport(), &help);
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    };
    const QString tip = tipAt(card.center());
    // The card's tooltip tells what a click does, with the detail's name and its added date after
    // a middle dot.
    QVERIFY2(tip.startsWith(QStringLiteral("Place Ridge on the active drawing \u00B7 added ")), qPrintable(tip));
    QCOMPARE(tipAt(DetailBrowserGrid::menuButtonRect(card).center()), QStringLiteral("Detail actions"));
    // Hides the tooltip so that it does not carry over into the next test.
    QToolTip::hideText();
}

namespace {

// Every node of the accessibility tree under iface, with its role and name.
void walk(QAccessibleInterface* iface, const std::function<void(QAccessibleInterface*)>& visit, int depth = 0)
{
    // Depth is capped at 12 so a cyclic or very deep tree cannot recurse without end.
    if (!iface || depth > 12)
        return;
    visit(iface);
    for (int i = 0; i < iface->childCount(); ++i)
        walk(iface->child(i), visit, depth + 1);
}

} // namespace

void TestDetailBrowserWindow::everythingIsReadable()
{
    Library lib;
    QVERIFY(libraryLanded(*lib.controller));
    // Both views are built over the same library, one after the other.
    for (const bool grid : {true, false}) {
        Window w(lib, grid);
        QStringList texts;
        QStringList nameless;
        walk(QAccessible::queryAccessibleInterface(&w.window), [&](QAccessibleInterface* node) {
            // A widget hidden within the window is not recorded, but walk still goes into its
            // children, and each of them is checked for itself.
            if (node->object() && qobject_cast<QWidget*>(node->object()) &&
                !static_cast<QWidget*>(node->object())->isVisibleTo(&w.window))
                return;
            const QString name = node->text(QAccessible::Name);
            texts.append(name);
            const QAccessible::Role role = node->role();
            // Buttons, sliders and editable text without a name are collected with their role
            // number and class, so a failure says which one.
            if ((role == QAccessible::Button || role == QAccessible::PushButton || role == QAccessible::ButtonMenu ||
                 role == QAccessible::Slider || role == QAccessible::EditableText) &&
                name.isEmpty())
                nameless.append(QString::number(role) + QStringLiteral(" ") +
                                (node->object() ? node->object()->metaObject()->className() : ""));
        });
        QVERIFY2(nameless.isEmpty(), qPrintable(nameless.join(", ")));
        const QString all = texts.join(u'\n');
        // Each sidebar row's name includes its detail count, with the singular "detail" for one.
        for (const char* expected : {"All details, 4 details", "Beams, 1 detail", "Search details", "List view",
                                     "Thumbnail view", "Sort the details", "Clear filters"}) {
            // "Clear filters" is hidden while no filter is set, so it is skipped here.
            if (QString::fromUtf8(expected) == QStringLiteral("Clear filters"))
                continue; // hidden without a filter
            QVERIFY2(all.contains(QString::fromUtf8(expected)),
                     qPrintable(QString::fromUtf8(expected) + QStringLiteral(" in ") + all));
        }
        if (grid) {
            // In the grid a card's name is built from its name, organising line, folder, origin
            // line and tags.
            QVERIFY2(all.contains(QStringLiteral("Eaves, Acme · Gutter, in Inbox, from Plan.pdf · S-201, tags steel")),
                     qPrintable(all));
        } else {
            for (const char* cell : {"Ridge", "Acme", "Gutter", "steel", "Library", "Detail actions"})
                QVERIFY2(all.contains(QString::fromUtf8(cell)), cell);
        }
    }
}

QTEST_MAIN(TestDetailBrowserWindow)
#include "TestDetailBrowserWindow.moc"
