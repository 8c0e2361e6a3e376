// The library panel used as a user uses it: markups saved from the canvas's context menu,
// tools clicked, renamed through their menus, filtered, dragged into a new order, sets made
// and renamed in the header. The panel works on the program's one library, in a clean
// profile of the test's own.
#include "CanvasPane.h"
#include "OverlayInput.h"
#include "TestSettingsStore.h"
#include "TextCutCases.h"

#include "Foundation/AppSettings.h"
#include "Library/LibraryController.h"
#include "Library/LibraryDelegate.h"
#include "Library/LibraryListView.h"
#include "Library/LibraryModel.h"
#include "Library/LibraryPanel.h"
#include "Sections/ProfilePickerSession.h"
#include "Tools/SelectTool.h"
#include "Widgets/BarPopUp.h"
#include "Widgets/FilterField.h"
#include "Widgets/PullDownMenu.h"

#include "Persistence/UndoManager.h"
#include "ToolLibrary/BuiltinToolSets.h"

#include <QAccessible>
#include <QApplication>
#include <QDrag>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QContextMenuEvent>
#include <QMimeData>
#include <QTest>

#include <memory>

namespace {

// Every panel and every test works on this single shared controller, which is why init() resets it
// before each test.
LibraryController& library()
{
    return LibraryController::shared();
}

// Members are built in declaration order: the undo manager before the canvas that uses it, then
// the panel on the shared library. They are destroyed in reverse, so the panel goes before the
// canvas it was given.
struct PanelPane
{
    UndoManager undo;
    CanvasPane pane{CanvasPane::drawing(3, &undo)};
    LibraryPanel panel{library()};

    PanelPane()
    {
        // Scale factor set to 1 before the panel is tied to the canvas and shown at 260 by 700.
        pane.view->setScaleFactor(1);
        panel.setCanvas(pane.canvas.get());
        panel.resize(260, 700);
        panel.show();
        // If the panel never appears on screen, a failure is recorded and construction still
        // carries on.
        if (!QTest::qWaitForWindowExposed(&panel))
            QTest::qFail("the panel was not exposed", __FILE__, __LINE__);
        CanvasPane::settle();
    }
    CanvasController& canvas() { return *pane.canvas; }
    LibraryModel& model() { return *panel.model(); }
    LibraryListView& view() { return *panel.view(); }

    // The first row of a tool named so: in a set section unless in results or Recent.
    int rowOf(const QString& name, bool editable = true)
    {
        for (int i = 0; i < model().rowCount(); ++i) {
            const LibraryModel::Row& row = model().row(i);
            if (row.kind == LibraryModel::RowKind::tool && row.tool.name == name &&
                (!editable || row.isEditableListing()))
                return i;
        }
        return -1;
    }
    QRect rectOf(int row)
    {
        // Laid out now, not on the next turn of the event loop.
        view().doItemsLayout();
        return view().visualRect(model().index(row));
    }
    // An open tool menu is closed first, and the row is scrolled into view so that its centre lies
    // inside the viewport.
    void click(int row)
    {
        if (view().lastToolMenu())
            view().lastToolMenu()->close();
        view().scrollTo(model().index(row));
        QTest::mouseClick(view().viewport(), Qt::LeftButton, Qt::NoModifier, rectOf(row).center());
    }
    QMenu* toolMenu(const QString& name)
    {
        // A menu still open would take the click.
        if (view().lastToolMenu())
            view().lastToolMenu()->close();
        const int row = rowOf(name);
        view().scrollTo(model().index(row));
        // Where the "…" button sits depends on whether the model is laid out as a list or as a
        // grid.
        const QRect button = LibraryDelegate::menuButtonRect(rectOf(row), model().showsGrid());
        QTest::mouseClick(view().viewport(), Qt::LeftButton, Qt::NoModifier, button.center());
        // Null if the click opened no menu.
        return view().lastToolMenu();
    }
    // Returns the first action whose text matches exactly, or null; callers that call trigger() on
    // the result straight away depend on the action existing.
    static QAction* action(QMenu* menu, const QString& title)
    {
        for (QAction* item : menu->actions()) {
            if (item->text() == title)
                return item;
        }
        return nullptr;
    }
    void chooseSetAction(const QString& title)
    {
        // A copy: the action rebuilds the menu's items.
        const QList<PullDownMenu::Item> items = panel.setActions()->items();
        for (const PullDownMenu::Item& item : items) {
            if (item.title == title) {
                item.action();
                return;
            }
        }
        // Fails the test when the menu has no item with that title.
        QFAIL(qPrintable("no set action " + title));
    }
    // Header titles in row order; while the filter is showing results this list is empty.
    QStringList headers()
    {
        QStringList titles;
        for (int i = 0; i < model().rowCount(); ++i) {
            if (model().row(i).kind == LibraryModel::RowKind::header)
                titles.append(model().row(i).title);
        }
        return titles;
    }
    // Counts tool rows only, so headers, hints and the end zone are left out.
    int toolRows()
    {
        int count = 0;
        for (int i = 0; i < model().rowCount(); ++i)
            count += model().row(i).kind == LibraryModel::RowKind::tool;
        return count;
    }
};

// A stamp-mode tool made of the one given markup.
SavedTool toolNamed(const QString& name, const Markup& markup = CanvasPane::rectangle(0, 0, 0, 60, 80))
{
    return SavedTool::capturing(name, ToolPlacementMode::stamp, {markup}, 0);
}

// The whole library file as text, or an empty string when it cannot be read.
QString libraryFile()
{
    QFile file(library().store().fileURL());
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace

// The settings store lives for the whole run, so any setting a test changes, such as the grid
// layout, has to be put back by that test.
class TestLibraryPanel : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestSettingsStore> m_settings;

private slots:
    void initTestCase() { m_settings = std::make_unique<TestSettingsStore>(); }
    void init()
    {
        // Closes any rename left open, restores the default library and opens every section, so
        // each test starts with all rows listed.
        library().setRenamingToolID(std::nullopt);
        library().replaceLibrary(ToolLibrary::makeDefault());
        library().setAllSections(true);
    }

    // A rectangle and a text saved as one tool through the canvas's context menu: the tool
    // "Symbol" in "General" with its name open; typing a name and Return keeps it.
    void savingFromTheCanvas()
    {
        PanelPane p;
        // A text markup and a rectangle are added to the canvas, both selected, and right-clicked
        // at a point that goes through the overlay's coordinate mapping.
        Markup text = CanvasPane::rectangle(0, 120, 20, 80, 30);
        text.kind = MarkupKind::text;
        text.text = QStringLiteral("Door 01");
        const Markup box = CanvasPane::rectangle(0, 20, 20, 60, 40);
        p.pane.collection->add(box, QStringLiteral("Add"));
        p.pane.collection->add(text, QStringLiteral("Add"));
        p.canvas().select({box.id, text.id});
        CanvasPane::settle();
        const QPointF at = p.pane.overlayPointOf({20, 40}, 0);
        OverlayInput::send(p.pane.overlay, QEvent::MouseButtonPress, at, Qt::RightButton, Qt::RightButton, {});
        OverlayInput::send(p.pane.overlay, QEvent::MouseButtonRelease, at, Qt::RightButton, Qt::NoButton, {});
        // The context menu is the one the select tool built in response to that right-click.
        QMenu* menu = static_cast<SelectTool*>(p.canvas().tool(ToolKind::select))->contextMenu();
        QVERIFY(menu);
        QAction* add = PanelPane::action(menu, QStringLiteral("Add to library as one tool"));
        QVERIFY(add && add->isEnabled());
        add->trigger();
        menu->close();

        // The tool goes into the default library's General set, is named "Symbol", and its name
        // field opens at once.
        QCOMPARE(library().activeSet()->name, QStringLiteral("General"));
        QCOMPARE(library().activeSet()->tools.size(), 1);
        QCOMPARE(library().activeSet()->tools.first().name, QStringLiteral("Symbol"));
        QLineEdit* field = p.view().nameField();
        QVERIFY(field && field->isVisible());
        QCOMPARE(field->text(), QStringLiteral("Symbol"));
        field->clear();
        QTest::keyClicks(field, QStringLiteral("Door tag"));
        // Return commits the typed name, closes the field and writes the name to the library file.
        QTest::keyClick(field, Qt::Key_Return);
        QVERIFY(!p.view().nameField());
        QCOMPARE(library().activeSet()->tools.first().name, QStringLiteral("Door tag"));
        QVERIFY(libraryFile().contains(QStringLiteral("Door tag")));
        // The first tool in its section gets number key 1.
        QCOMPARE(p.model().row(p.rowOf(QStringLiteral("Door tag"))).numberKey, 1);
    }

    void aSavedTextIsNamedByItsBeginning_data()
    {
        TextCutCases::addColumns();
        // Rows come from TextCutCases; the count 24 is passed to it as is.
        TextCutCases::addRows(24);
    }

    // A text saved from the canvas's context menu is named by its beginning, cut between
    // characters.
    void aSavedTextIsNamedByItsBeginning()
    {
        QFETCH(QString, text);
        QFETCH(int, kept);
        PanelPane p;
        Markup note = CanvasPane::rectangle(0, 20, 20, 120, 30);
        note.kind = MarkupKind::text;
        note.text = text;
        p.pane.collection->add(note, QStringLiteral("Add"));
        p.canvas().select({note.id});
        CanvasPane::settle();
        const QPointF at = p.pane.overlayPointOf({40, 35}, 0);
        OverlayInput::send(p.pane.overlay, QEvent::MouseButtonPress, at, Qt::RightButton, Qt::RightButton, {});
        OverlayInput::send(p.pane.overlay, QEvent::MouseButtonRelease, at, Qt::RightButton, Qt::NoButton, {});
        QMenu* menu = static_cast<SelectTool*>(p.canvas().tool(ToolKind::select))->contextMenu();
        QVERIFY(menu);
        QAction* add = PanelPane::action(menu, QStringLiteral("Add to library"));
        QVERIFY(add && add->isEnabled());
        add->trigger();
        menu->close();
        // The name is the first `kept` characters of the text, and the open name field shows the
        // same string.
        QCOMPARE(library().activeSet()->tools.last().name, text.left(kept));
        QVERIFY(p.view().nameField());
        QCOMPARE(p.view().nameField()->text(), text.left(kept));
    }

    // "Rename" on B while A's name is open gives A what was typed for A, and opens B with
    // B's own name; Escape keeps the name.
    void eachNameFieldCommitsToItsOwnTool()
    {
        PanelPane p;
        ToolSet set;
        set.name = QStringLiteral("Mine");
        set.tools = {toolNamed(QStringLiteral("A")), toolNamed(QStringLiteral("B"))};
        library().replaceLibrary(ToolLibrary{1, {set}, set.id});

        // Opens A's rename through the "Rename" action in its "…" menu.
        PanelPane::action(p.toolMenu(QStringLiteral("A")), QStringLiteral("Rename"))->trigger();
        QLineEdit* field = p.view().nameField();
        QVERIFY(field);
        QCOMPARE(field->text(), QStringLiteral("A"));
        // Selecting all first means the typed text replaces A rather than being added to it.
        field->selectAll();
        QTest::keyClicks(field, QStringLiteral("Typed for A"));
        // Opening B's rename commits A's pending text to A before a field opens for B.
        PanelPane::action(p.toolMenu(QStringLiteral("B")), QStringLiteral("Rename"))->trigger();
        QCOMPARE(library().activeSet()->tools[0].name, QStringLiteral("Typed for A"));
        QCOMPARE(library().activeSet()->tools[1].name, QStringLiteral("B"));
        QVERIFY(p.view().nameField());
        QCOMPARE(p.view().nameField()->text(), QStringLiteral("B"));
        // The open field belongs to B's id, so what is typed next can only go to B.
        QCOMPARE(p.view().nameFieldToolID(), set.tools[1].id);

        QTest::keyClicks(p.view().nameField(), QStringLiteral("zzz"));
        // Escape throws away the typed "zzz", closes the field and clears the controller's
        // renaming id; B's name stays as it was.
        QTest::keyClick(p.view().nameField(), Qt::Key_Escape);
        QVERIFY(!p.view().nameField());
        QVERIFY(!library().renamingToolID());
        QCOMPARE(library().activeSet()->tools[1].name, QStringLiteral("B"));
    }

    // A click arms a stamp (and it stays highlighted), a style tool takes up the drawing
    // tool, a section-picker tool opens the picker; built-in tools have no menu.
    void clickingTools()
    {
        PanelPane p;
        Markup red = CanvasPane::rectangle(0, 0, 0, 60, 40);
        // Red, 3 wide and dashed, so that taking up the style can be checked property by property.
        red.style.color = MarkupColor{1, 0, 0, 1};
        red.style.lineWidth = 3;
        red.style.linePattern = LinePattern::dashed;
        ToolSet set;
        set.name = QStringLiteral("Mine");
        set.tools = {toolNamed(QStringLiteral("Red box"), red), toolNamed(QStringLiteral("Door"))};
        library().replaceLibrary(ToolLibrary{1, {set}, set.id});

        // A plain click on a stamp tool arms it on the canvas under the tool's own id.
        p.click(p.rowOf(QStringLiteral("Door")));
        QCOMPARE(p.canvas().armedStamp()->id, set.tools[1].id);

        QMenu* menu = p.toolMenu(QStringLiteral("Red box"));
        // A new tool starts in stamp mode, and its menu offers no text prompt because its only
        // markup is a rectangle.
        QAction* style = PanelPane::action(menu, QStringLiteral("Style mode \u2014 draw fresh with its style"));
        QVERIFY(style && !style->isChecked());
        QVERIFY(PanelPane::action(menu, QStringLiteral("Stamp mode \u2014 place the saved markup"))->isChecked());
        QVERIFY(!PanelPane::action(menu, QStringLiteral("Ask for text when placed")));
        // In style mode the row's tooltip reads as drawing with the tool's style, followed by its
        // key number in brackets.
        style->trigger();
        const int row = p.rowOf(QStringLiteral("Red box"));
        QCOMPARE(p.model().data(p.model().index(row), Qt::ToolTipRole).toString(),
                 QStringLiteral("Draw with Red box\u2019s style (1)"));
        // Clicking a style tool switches to the rectangle drawing tool with a transient style
        // carrying the saved colour and line pattern, and arms no stamp.
        p.click(row);
        QCOMPARE(p.canvas().activeToolKind(), ToolKind::rectangle);
        QVERIFY(!p.canvas().armedStamp());
        QCOMPARE(p.canvas().transientStyle()->style.color, red.style.color);
        QCOMPARE(p.canvas().transientStyle()->style.linePattern, red.style.linePattern);

        // The built-in sets: no tool menu; the first steel family opens its picker.
        library().setAllSections(false);
        library().setSection(LibraryController::sectionKey(BuiltinToolSets::steelProfilesSetID()), true);
        int picker = -1;
        for (int i = 0; i < p.model().rowCount(); ++i) {
            const LibraryModel::Row& r = p.model().row(i);
            // Rows that select the steel set are built-in tools, and none of them draws a "…" menu
            // button.
            if (r.kind == LibraryModel::RowKind::tool && r.selectsSet == BuiltinToolSets::steelProfilesSetID()) {
                QVERIFY(!p.view().delegate()->hasMenuButton(p.model().index(i)));
                if (picker < 0)
                    picker = i;
            }
        }
        QVERIFY(picker >= 0);
        // Clicking the first such row starts a profile-picker session and makes the steel set
        // active, without arming a stamp.
        p.click(picker);
        QVERIFY(p.canvas().session<ProfilePickerSession>());
        QCOMPARE(library().activeSet()->id, BuiltinToolSets::steelProfilesSetID());
        QVERIFY(!p.canvas().armedStamp());
        // Its digits now: the set's first nine tools in its own section.
        QCOMPARE(p.model().row(picker).numberKey, 1);
        // The picker session is ended so it does not carry over into the next test.
        p.canvas().endSession<ProfilePickerSession>();
    }

    // Rows and cards take their previews from the controller's caches: a second frame
    // draws none.
    void aRedrawDrawsNoPreview()
    {
        PanelPane p;
        ToolSet set;
        set.name = QStringLiteral("Mine");
        set.tools = {toolNamed(QStringLiteral("A")), toolNamed(QStringLiteral("B"))};
        library().replaceLibrary(ToolLibrary{1, {set}, set.id});
        // Checked in both list and grid layouts; setting the stored grid value is enough to switch
        // the model.
        for (const bool grid : {false, true}) {
            AppSettings::instance().setValue(LibraryPanel::gridKey, grid);
            QCOMPARE(p.model().showsGrid(), grid);
            // repaint() paints synchronously, so the counter has moved by the time it is read; a
            // second repaint must not move it again.
            p.view().viewport()->repaint();
            const qint64 drawn = library().previewsDrawn();
            QVERIFY(drawn > 0);
            p.view().viewport()->repaint();
            QCOMPARE(library().previewsDrawn(), drawn);
        }
        // The grid value is put back to the list layout because the settings store outlives this
        // test.
        AppSettings::instance().setValue(LibraryPanel::gridKey, false);
    }

    // A screen reader finds every control by name and reads each row's text.
    void readableByAScreenReader()
    {
        PanelPane p;
        ToolSet set;
        set.name = QStringLiteral("Mine");
        set.tools = {toolNamed(QStringLiteral("Door"))};
        library().replaceLibrary(ToolLibrary{1, {set}, set.id});
        // Each control must have a non-empty accessible name; on failure the control's class name
        // is reported.
        for (QWidget* control : QList<QWidget*>{p.panel.setPopUp(), p.panel.setActions(), &p.view(),
                                                p.panel.filter()->lineEdit(), p.panel.filter()->clearButton()})
            QVERIFY2(!control->accessibleName().isEmpty(), control->metaObject()->className());
        QAccessibleInterface* list = QAccessible::queryAccessibleInterface(&p.view());
        QVERIFY(list);
        QStringList texts;
        for (int i = 0; i < list->childCount(); ++i)
            texts.append(list->child(i)->text(QAccessible::Name));
        // A tool row reads as name, mode and key number; a header reads as the set name and its
        // count.
        QVERIFY2(texts.contains(QStringLiteral("Door, Stamp, key 1")), qPrintable(texts.join(" | ")));
        QVERIFY(texts.contains(QStringLiteral("Mine, 1")));

        // The tool's menu, drawn as "…" in its row, opens from the keyboard on the current
        // row; a header row opens none.
        const int door = p.rowOf(QStringLiteral("Door"));
        p.view().setFocus();
        p.view().setCurrentIndex(p.model().index(door));
        // The Menu key arrives from the window system as a keyboard menu request to the
        // focused widget (the offscreen platform makes none of its own).
        const auto menuKey = [&p] {
            const QPoint at(10, 10);
            QContextMenuEvent request(QContextMenuEvent::Keyboard, at, p.view().mapToGlobal(at));
            QCoreApplication::sendEvent(&p.view(), &request);
        };
        menuKey();
        QVERIFY(p.view().lastToolMenu());
        // QTRY_VERIFY is used because the menu only becomes visible after events have been
        // processed.
        QTRY_VERIFY(p.view().lastToolMenu()->isVisible());
        QCOMPARE(p.view().lastToolMenu()->accessibleName(), QStringLiteral("Tool actions"));
        QVERIFY(PanelPane::action(p.view().lastToolMenu(), QStringLiteral("Delete")));
        p.view().lastToolMenu()->close();
        // Once closed, the view no longer reports a last tool menu.
        QTRY_VERIFY(!p.view().lastToolMenu());
        for (int i = 0; i < p.model().rowCount(); ++i)
            if (p.model().row(i).kind == LibraryModel::RowKind::header) {
                // With a header as the current row, the menu key opens nothing.
                p.view().setCurrentIndex(p.model().index(i));
                break;
            }
        menuKey();
        QVERIFY(!p.view().lastToolMenu());
    }

    void filtering()
    {
        PanelPane p;
        ToolSet set;
        set.name = QStringLiteral("Mine");
        Markup tag = CanvasPane::rectangle(0, 0, 0, 60, 20);
        tag.kind = MarkupKind::text;
        tag.text = QStringLiteral("door 7");
        set.tools = {toolNamed(QStringLiteral("Front door")), toolNamed(QStringLiteral("Tag"), tag),
                     toolNamed(QStringLiteral("Wall"))};
        library().replaceLibrary(ToolLibrary{1, {set}, set.id});
        QLineEdit* filter = p.panel.filter()->lineEdit();
        // The uppercase query matches "Front door" by its name and "Tag" by its text "door 7";
        // results have no headers and give each match its set name as a subtitle.
        QTest::keyClicks(filter, QStringLiteral("DOOR"));
        QVERIFY(p.model().showsResults());
        QVERIFY(p.headers().isEmpty());
        QCOMPARE(p.model().row(0).tool.name, QStringLiteral("Front door"));
        QCOMPARE(p.model().row(1).tool.name, QStringLiteral("Tag"));
        QCOMPARE(*p.model().row(0).subtitle, QStringLiteral("Mine"));
        // A built-in match: clicking it makes its set active.
        int builtin = -1;
        for (int i = 0; i < p.model().rowCount(); ++i) {
            if (p.model().row(i).builtin) {
                builtin = i;
                break;
            }
        }
        // Built-in matches are listed after both of the user's matches, so the first one is past
        // index 1.
        QVERIFY(builtin > 1);
        const QUuid builtinSet = *p.model().row(builtin).selectsSet;
        for (const ToolSet& builtinSetListed : library().builtinSets()) {
            if (builtinSetListed.id == builtinSet)
                QCOMPARE(*p.model().row(builtin).subtitle, builtinSetListed.name);
        }
        // Clicking a built-in match makes its set active; any stamp the click armed is then
        // disarmed.
        p.click(builtin);
        QCOMPARE(library().activeSet()->id, builtinSet);
        p.canvas().disarmStamp();

        filter->clear();
        // With no match, the single row quotes the query exactly as typed, spaces included.
        QTest::keyClicks(filter, QStringLiteral(" zz "));
        QCOMPARE(p.model().rowCount(), 1);
        QCOMPARE(p.model().data(p.model().index(0)).toString(), QStringLiteral("No tools match \u201c zz \u201d."));
        // Escape clears the filter, and the sectioned listing with its headers comes back.
        QTest::keyClick(filter, Qt::Key_Escape);
        QVERIFY(filter->text().isEmpty());
        QVERIFY(p.headers().contains(QStringLiteral("Mine")));
    }

    void sets()
    {
        PanelPane p;
        // "New set" creates the set at once and opens its name field; Escape keeps the default
        // name "New set".
        p.chooseSetAction(QStringLiteral("New set"));
        QLineEdit* field = p.panel.setNameField();
        QVERIFY(field);
        QCOMPARE(field->text(), QStringLiteral("New set"));
        QTest::keyClick(field, Qt::Key_Escape);
        QVERIFY(!p.panel.setNameField());
        QCOMPARE(library().activeSet()->name, QStringLiteral("New set"));

        p.chooseSetAction(QStringLiteral("Rename set"));
        field = p.panel.setNameField();
        // Selecting all before typing replaces the old name; Return commits it, and the set pop-up
        // shows the new title.
        field->selectAll();
        QTest::keyClicks(field, QStringLiteral("Steel"));
        QTest::keyClick(field, Qt::Key_Return);
        QCOMPARE(library().activeSet()->name, QStringLiteral("Steel"));
        QCOMPARE(p.panel.setPopUp()->shownTitle(), QStringLiteral("Steel"));

        // Even with a built-in set active, the actions menu still starts with "New set".
        library().selectSet(BuiltinToolSets::architecturalSetID());
        QCOMPARE(p.panel.setActions()->items().first().title, QStringLiteral("New set"));

        // Collapsed, every section shows its header alone; the empty hint stays.
        p.chooseSetAction(QStringLiteral("Collapse all sections"));
        QCOMPARE(p.toolRows(), 0);
        // Recent has a header only when it holds tools, so the expected count depends on what is
        // already in Recent.
        const qsizetype recent = library().recentTools().isEmpty() ? 0 : 1;
        QCOMPARE(p.headers().size(), recent + library().userSets().size() + library().builtinSets().size());
    }

    void reordering_data()
    {
        QTest::addColumn<QString>("dragged");
        QTest::addColumn<QString>("onto");
        QTest::addColumn<QStringList>("expected");
        // An empty "onto" means the drop lands on the end zone, which puts the tool last; B
        // dropped on C lands in the gap right after itself, so the order is unchanged.
        QTest::newRow("A on C") << "A"
                                << "C" << QStringList{"B", "A", "C", "D"};
        QTest::newRow("D on B") << "D"
                                << "B" << QStringList{"A", "D", "B", "C"};
        QTest::newRow("B on the end zone") << "B"
                                           << "" << QStringList{"A", "C", "D", "B"};
        QTest::newRow("B on C") << "B"
                                << "C" << QStringList{"A", "B", "C", "D"};
    }

    // A press on a row moved beyond the drag distance drags the tool; the drop lands it in
    // the gap before the row it ends on, or at the end of the set.
    void reordering()
    {
        QFETCH(QString, dragged);
        QFETCH(QString, onto);
        QFETCH(QStringList, expected);
        PanelPane p;
        ToolSet set;
        set.name = QStringLiteral("Mine");
        for (const char* name : {"A", "B", "C", "D"})
            set.tools.append(toolNamed(QString::fromLatin1(name)));
        library().replaceLibrary(ToolLibrary{1, {set}, set.id});

        bool lineShown = false;
        // The real drag loop is replaced: the drag enters, moves over and drops on the target row,
        // or on the end zone when no row name is given, then reports a move.
        p.view().runDrag = [&](QDrag* drag) {
            int target = onto.isEmpty() ? -1 : p.rowOf(onto);
            for (int i = 0; target < 0 && i < p.model().rowCount(); ++i) {
                if (p.model().row(i).kind == LibraryModel::RowKind::endZone)
                    target = i;
            }
            const QPointF at = p.rectOf(target).center();
            QDragEnterEvent enter(at.toPoint(), Qt::MoveAction, drag->mimeData(), Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(p.view().viewport(), &enter);
            QDragMoveEvent move(at.toPoint(), Qt::MoveAction, drag->mimeData(), Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(p.view().viewport(), &move);
            // Whether an insertion line is shown is recorded between the move and the drop, while
            // the target is still set.
            lineShown = p.view().dropTarget().has_value();
            QDropEvent drop(at, Qt::MoveAction, drag->mimeData(), Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(p.view().viewport(), &drop);
            return Qt::MoveAction;
        };
        const QPoint from = p.rectOf(p.rowOf(dragged)).center();
        // Press, a 20-pixel move down with the button held, then release: the move starts the
        // drag, and the release arrives after it has finished.
        OverlayInput::send(p.view().viewport(), QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton, {});
        OverlayInput::send(p.view().viewport(), QEvent::MouseMove, from + QPoint(0, 20), Qt::NoButton, Qt::LeftButton,
                           {});
        OverlayInput::send(p.view().viewport(), QEvent::MouseButtonRelease, from + QPoint(0, 20), Qt::LeftButton,
                           Qt::NoButton, {});
        QVERIFY(lineShown);
        QStringList names;
        const ToolSet active = *library().activeSet();
        for (const SavedTool& tool : active.tools)
            names.append(tool.name);
        QCOMPARE(names, expected);
        // The drag is over: no tool was armed by the press.
        QVERIFY(!p.canvas().armedStamp());
        QVERIFY(!p.model().draggingToolID());
    }

    void aRebuildDuringAPressForgetsThePressedRow_data()
    {
        // 0 adds a tool before the pressed one, 1 folds every section, 2 marks a tool as used.
        QTest::addColumn<int>("change");
        QTest::addColumn<bool>("drags"); // the pointer then moves past the drag distance
        for (const bool drags : {false, true}) {
            QTest::addRow("a tool added before it, %s", drags ? "moved" : "released") << 0 << drags;
            QTest::addRow("every section folded under the last row, %s", drags ? "moved" : "released") << 1 << drags;
            QTest::addRow("a tool used, %s", drags ? "moved" : "released") << 2 << drags;
        }
    }

    // The column is listed anew while the button is down on a tool (the library changed, a
    // tool was used, the sections were folded): the press is forgotten, so the release
    // arms nothing and a move drags nothing, whatever row now lies under the pointer.
    void aRebuildDuringAPressForgetsThePressedRow()
    {
        QFETCH(int, change);
        QFETCH(bool, drags);
        PanelPane p;
        ToolSet set;
        set.name = QStringLiteral("Mine");
        for (const char* name : {"A", "B", "C", "D"})
            set.tools.append(toolNamed(QString::fromLatin1(name)));
        library().replaceLibrary(ToolLibrary{1, {set}, set.id});
        bool dragged = false;
        // Records whether any drag began; no drop is made.
        p.view().runDrag = [&](QDrag*) {
            dragged = true;
            return Qt::IgnoreAction;
        };
        QWidget* viewport = p.view().viewport();
        // Folding the sections leaves fewer rows than the column's last one had.
        const int pressed = change == 1 ? p.model().rowCount() - 1 : p.rowOf(QStringLiteral("D"));
        QCOMPARE(p.model().row(pressed).kind, LibraryModel::RowKind::tool);
        p.view().scrollTo(p.model().index(pressed));
        const QPoint at = p.rectOf(pressed).center();
        // The button goes down first and the library changes while it is held, so the listing is
        // rebuilt mid-press.
        OverlayInput::press(viewport, at);
        if (change == 0) {
            ToolSet more = set;
            more.tools.prepend(toolNamed(QStringLiteral("New")));
            // Adding "New" at the front shifts D down a row, so a different tool now lies under
            // the pointer.
            library().replaceLibrary(ToolLibrary{1, {more}, more.id});
        } else if (change == 1) {
            library().setAllSections(false);
        } else {
            // Marking a tool as used changes what Recent lists, which is enough to rebuild the
            // rows.
            library().noteUsed(set.tools[0]);
        }
        CanvasPane::settle();
        // Moving three times the drag distance is well past the threshold, so a drag would start
        // if the press were still remembered.
        const QPoint to = drags ? at + QPoint(0, 3 * QApplication::startDragDistance()) : at;
        if (drags)
            OverlayInput::dragTo(viewport, to);
        OverlayInput::release(viewport, to);
        CanvasPane::settle();
        QVERIFY(!dragged);
        QVERIFY(!p.canvas().armedStamp());
        QVERIFY(!p.model().draggingToolID());
    }

    // A drag that ends outside every row leaves no end zone and no insertion line behind.
    void aDragEndingOutsideIsOver()
    {
        PanelPane p;
        ToolSet set;
        set.name = QStringLiteral("Mine");
        set.tools = {toolNamed(QStringLiteral("A")), toolNamed(QStringLiteral("B"))};
        library().replaceLibrary(ToolLibrary{1, {set}, set.id});
        bool zoneShown = false;
        // Records whether an end zone row appears while the drag runs, then ignores the drop, as
        // if it ended outside every row.
        p.view().runDrag = [&](QDrag*) {
            for (int i = 0; i < p.model().rowCount(); ++i)
                zoneShown |= p.model().row(i).kind == LibraryModel::RowKind::endZone;
            return Qt::IgnoreAction;
        };
        const QPoint from = p.rectOf(p.rowOf(QStringLiteral("A"))).center();
        OverlayInput::send(p.view().viewport(), QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton, {});
        // A 30-pixel sideways move with the button held starts the drag; no release is sent
        // because runDrag has already returned.
        OverlayInput::send(p.view().viewport(), QEvent::MouseMove, from + QPoint(30, 0), Qt::NoButton, Qt::LeftButton,
                           {});
        QVERIFY(zoneShown);
        // Once the drag is over, no tool is marked as dragged, no end zone row remains and no drop
        // target is set.
        QVERIFY(!p.model().draggingToolID());
        for (int i = 0; i < p.model().rowCount(); ++i)
            QVERIFY(p.model().row(i).kind != LibraryModel::RowKind::endZone);
        QVERIFY(!p.view().dropTarget());
    }
};

QTEST_MAIN(TestLibraryPanel)
#include "TestLibraryPanel.moc"
