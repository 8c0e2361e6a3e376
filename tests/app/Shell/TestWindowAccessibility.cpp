// A drawing window as a screen reader meets it: every control reachable through the
// accessibility tree has a name, with a markup of each kind of properties row selected and
// the side panels and the status bar showing; so has the Drawings window's, its filter typed.
#include "ShellTestSupport.h"
#include "TestMarkups.h"

#include "Canvas/CanvasController.h"
#include "Canvas/MarkupOverlayView.h"
#include "Panels/RightPanel.h"
#include "Panels/SheetListView.h"
#include "Panels/SheetSidebar.h"
#include "Panels/SheetSidebarModel.h"
#include "Shell/DocumentWindowView.h"
#include "Shell/SplitController.h"
#include "Shell/StatusBarView.h"
#include "Shell/ToolbarView.h"
#include "Widgets/FilterField.h"

#include "MarkupModel/TableGrid.h"
#include "Measurement/PageCalibration.h"
#include "Measurement/PageMetadata.h"
#include "Persistence/MarkupCollection.h"
#include "SnipEngine/SnipEngine.h"
#include "SnipEngine/SnipGeometry.h"
#include "Symbols/SteelProfiles.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QMenu>
#include <QScopeGuard>
#include <QWindow>

#include <functional>

namespace {

// The roles of the controls a user operates: each must say what it is by its name.
bool isControl(QAccessible::Role role)
{
    // Only these roles are checked for a name. Labels, panes and other roles that a user does not
    // operate are passed over.
    switch (role) {
    case QAccessible::Button:
    case QAccessible::CheckBox:
    case QAccessible::RadioButton:
    case QAccessible::ComboBox:
    case QAccessible::PageTab:
    case QAccessible::MenuItem:
    case QAccessible::ButtonMenu:
    case QAccessible::ButtonDropDown:
    case QAccessible::ButtonDropGrid:
    case QAccessible::EditableText:
        return true;
    default:
        return false;
    }
}

// Builds a one-line locator for a nameless control: its role in hex, its class and object name,
// its tool tip if it has one, and its holders. A face with no object is described through its
// accessible parent, recursively.
QString describe(QAccessibleInterface* face)
{
    QObject* object = face->object();
    QString text = QStringLiteral("role 0x%1").arg(int(face->role()), 0, 16);
    if (!object)
        return text + QStringLiteral(" (no object), in ") + (face->parent() ? describe(face->parent()) : QString());
    text +=
        QStringLiteral(" %1 \"%2\"").arg(QString::fromLatin1(object->metaObject()->className()), object->objectName());
    if (auto* widget = qobject_cast<QWidget*>(object); widget && !widget->toolTip().isEmpty())
        text += QStringLiteral(" tooltip \"%1\"").arg(widget->toolTip());
    // The nearest holders, enough to find the control in the code.
    QStringList chain;
    // The chain stops after four holders, innermost first, each written as its class, or
    // class#name when it has a name, and joined with " < ".
    for (QObject* up = object->parent(); up && chain.size() < 4; up = up->parent()) {
        chain.append(up->objectName().isEmpty()
                         ? QString::fromLatin1(up->metaObject()->className())
                         : QString::fromLatin1(up->metaObject()->className()) + QLatin1Char('#') + up->objectName());
    }
    return text + QStringLiteral(" in ") + chain.join(QStringLiteral(" < "));
}

// The names of the shown controls under face, and those without one. Hidden parts (a
// closed menu, a page of a stack not on top) are not read out and are left alone.
void walk(QAccessibleInterface* face, QStringList& names, QStringList& nameless, int depth = 0)
{
    // An invisible face is skipped together with everything under it. The depth cap of 60 bounds
    // the recursion.
    if (!face || !face->isValid() || depth > 60 || face->state().invisible)
        return;
    if (isControl(face->role())) {
        // The name is trimmed, so a name of spaces alone counts as missing.
        const QString name = face->text(QAccessible::Name).trimmed();
        if (name.isEmpty())
            nameless.append(describe(face));
        else
            names.append(name);
    }
    for (int i = 0; i < face->childCount(); ++i)
        walk(face->child(i), names, nameless, depth + 1);
}

// Wraps the case's function so a data row can carry a lambda. Q_DECLARE_METATYPE below lets
// addColumn and QFETCH handle it.
struct Selection
{
    // Adds the markups of the case to the drawing and returns those to select.
    std::function<QList<QUuid>(MarkupCollection&)> add;
};

// Adds one markup as an undoable step and returns its id in a list, so several calls join with +.
QList<QUuid> addOne(MarkupCollection& collection, const Markup& markup)
{
    collection.add(markup, QStringLiteral("Add markup"));
    return {markup.id};
}

// A steel profile markup on page 0, sized from its section outline's envelope.
Markup profile()
{
    // This is the same factor everyTestHasAName calibrates page 0 with, so dividing the envelope's
    // millimetres by it gives page points.
    const double mmPerPoint = PageCalibration::paperMMPerPoint * 20;
    const QString designation = QStringLiteral("310UB40.4");
    // The section is dereferenced at once, so the designation must be one the profile table knows.
    const QSizeF envelope = SteelProfiles::envelope(SteelProfiles::section(designation)->outline) / mmPerPoint;
    Markup markup =
        makeMarkup(MarkupKind::steelProfile, {{300, 200}, {300 + envelope.width(), 200 + envelope.height()}});
    markup.profileDesignation = designation;
    return markup;
}

} // namespace

// Registers Selection so QTest can carry it as a data column.
Q_DECLARE_METATYPE(Selection)

class TestWindowAccessibility : public QObject
{
    Q_OBJECT

    std::unique_ptr<ShellEnvironment> m_env;

private slots:
    // Both side panels are shown, so their controls are in the tree for the walk. Snapping is
    // turned off.
    void initTestCase()
    {
        m_env = std::make_unique<ShellEnvironment>();
        AppSettings::instance().setValue(DocumentWindowView::showSheetSidebarKey, true);
        AppSettings::instance().setValue(DocumentWindowView::showLibraryPanelKey, true);
        AppSettings::instance().setValue(AppSettings::snapToLineworkKey, false);
    }
    void cleanupTestCase() { m_env.reset(); }
    // Removing the tab key lets every row start on the panel's default tab.
    void cleanup()
    {
        ShellEnvironment::clear();
        AppSettings::instance().remove(RightPanel::tabKey);
    }

    // Each row's lambda adds its markups to the collection and returns the ids to select. The bool
    // column asks for a second pane.
    void everyControlHasAName_data()
    {
        QTest::addColumn<Selection>("selection");
        QTest::addColumn<bool>("split");
        QTest::newRow("text") << Selection{[](MarkupCollection& c) {
            return addOne(c, textMarkup(0, PageRect{100, 100, 140, 40}, QStringLiteral("Fire door FD30")));
        }} << false;
        QTest::newRow("callout") << Selection{[](MarkupCollection& c) {
            return addOne(c, textMarkup(0, PageRect{100, 100, 140, 40}, QStringLiteral("Lintel"), MarkupKind::callout));
        }} << false;
        QTest::newRow("shape") << Selection{[](MarkupCollection& c) {
            return addOne(c, rectangleMarkup(0, 100, 100, 120, 70));
        }} << false;
        QTest::newRow("line") << Selection{[](MarkupCollection& c) {
            return addOne(c, makeMarkup(MarkupKind::line, {{150, 200}, {400, 260}}));
        }} << false;
        QTest::newRow("measurement") << Selection{[](MarkupCollection& c) {
            Markup m = makeMarkup(MarkupKind::measurement, {{150, 200}, {400, 200}});
            m.measurement = MeasurementInfo::make(MeasurementType::length, 35.3, MeasurementUnit::metres);
            return addOne(c, m);
        }} << false;
        QTest::newRow("table") << Selection{[](MarkupCollection& c) {
            Markup table;
            table.kind = MarkupKind::table;
            table.points = {{100, 300}, {280, 240}};
            table.fontSize = 9;
            table.table = TableGrid::uniform(3, 3, 1);
            return addOne(c, table);
        }} << false;
        QTest::newRow("triangle") << Selection{[](MarkupCollection& c) {
            Markup m = makeMarkup(MarkupKind::triangle, {{100, 100}, {300, 300}, {100, 300}});
            m.triangle = Markup::triangleInitialSpec(*m.trianglePageSides(), PageCalibration::paperMMPerPoint * 10);
            return addOne(c, m);
        }} << false;
        QTest::newRow("snip") << Selection{[](MarkupCollection& c) {
            const PageRect cut{100, 100, 120, 80};
            const std::optional<QByteArray> data = SnipEngine::extract(c.document().page(0), cut);
            // If extraction fails, the row returns no ids, and the test's check for a selection
            // then fails.
            if (!data)
                return QList<QUuid>{};
            return addOne(c, SnipGeometry::snip(*data, 0, cut, {300, 200}, 0, 0, 0, MarkupStyle{}, 1, std::nullopt,
                                                std::nullopt));
        }} << false;
        QTest::newRow("section") << Selection{[](MarkupCollection& c) { return addOne(c, profile()); }} << false;
        QTest::newRow("rebar") << Selection{[](MarkupCollection& c) {
            Markup m = makeMarkup(MarkupKind::rebar, {{100, 100}, {400, 250}});
            m.rebarShape = QStringLiteral("L");
            return addOne(c, m);
        }} << false;
        QTest::newRow("two markups") << Selection{[](MarkupCollection& c) {
            return addOne(c, rectangleMarkup(0, 100, 100)) + addOne(c, rectangleMarkup(0, 300, 100));
        }} << false;
        // Grouped by the canvas below, as Ctrl G groups a selection.
        QTest::newRow("group") << Selection{[](MarkupCollection& c) {
            // The trailing null id marks this row as one to group. It is no markup's id, and the
            // test removes it before selecting.
            return addOne(c, rectangleMarkup(0, 100, 100)) + addOne(c, rectangleMarkup(0, 300, 100)) +
                   QList<QUuid>{QUuid()};
        }} << false;
        // Two panes: the status bar shows the second pane's switches.
        QTest::newRow("shape, two panes")
            << Selection{[](MarkupCollection& c) { return addOne(c, rectangleMarkup(0, 100, 100, 120, 70)); }} << true;
    }

    // For each kind of selection, every control the window shows under each right panel tab must
    // carry an accessible name.
    void everyControlHasAName()
    {
        QFETCH(Selection, selection);
        QFETCH(bool, split);
        AmbrelithDocument* document = m_env->openNew(QStringLiteral("Plan.pdf"), 2);
        QVERIFY(document);
        DrawingWindow* window = DrawingWindow::windowOf(document);
        // A fixed, large size gives every row the same layout.
        window->resize(1500, 950);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        if (split) {
            document->split()->openSplit(SplitOrientation::sideBySide);
            ShellEnvironment::settle();
            QVERIFY(document->split()->isSplit());
        }
        CanvasController* canvas = document->split()->focused();
        PageMetadata metadata;
        // Page 0 is calibrated before any markup is added, using the same factor profile() divides
        // by.
        metadata.calibrations = {PageCalibration{PageCalibration::paperMMPerPoint * 20}};
        canvas->collection().setMetadata(metadata, 0, QStringLiteral("Calibrate page"));
        QList<QUuid> selected = selection.add(canvas->collection());
        QVERIFY(!selected.isEmpty());
        // A null last id asks for grouping. It is removed before selecting, and the real ids are
        // then grouped as Ctrl G would group them.
        const bool grouping = selected.last().isNull();
        if (grouping)
            selected.removeLast();
        canvas->select(QSet<QUuid>(selected.begin(), selected.end()));
        if (grouping) {
            canvas->groupSelectedMarkups();
            QVERIFY(canvas->selectionGroupID());
        }
        ShellEnvironment::settle();
        QVERIFY(!canvas->selectedIDs().isEmpty());

        DocumentWindowView* view = document->window();
        // The tab is switched through its setting, as the panel reads it. Each part is checked to
        // be visible first, so a pass cannot come from the walk skipping hidden parts.
        for (const RightPanel::Tab tab :
             {RightPanel::Tab::library, RightPanel::Tab::details, RightPanel::Tab::markups}) {
            AppSettings::instance().setValue(RightPanel::tabKey, RightPanel::rawValue(tab));
            ShellEnvironment::settle();
            QVERIFY(view->sheetSidebar()->isVisible());
            QVERIFY(view->rightPanel()->isVisible());
            QVERIFY(view->rightPanel()->tabContent(tab)->isVisible());
            QVERIFY(view->statusBar()->isVisible());

            QStringList names;
            QStringList nameless;
            walk(QAccessible::queryAccessibleInterface(window), names, nameless);
            // Whatever else the window shows on its own: floating bars, pop-ups.
            for (QWidget* top : QApplication::topLevelWidgets()) {
                // Only separate windows that belong to this one are walked: those whose parent is
                // the window, or whose native window has it as its transient parent. Other
                // documents' windows are left out.
                if (top != window && top->isVisible() && top->window() == top &&
                    (top->parentWidget() == window ||
                     (top->windowHandle() && top->windowHandle()->transientParent() == window->windowHandle())))
                    walk(QAccessible::queryAccessibleInterface(top), names, nameless);
            }
            // A control reached twice is reported once.
            nameless.removeDuplicates();
            // Each on a line of its own: a failure message is cut short.
            for (const QString& control : std::as_const(nameless))
                qWarning().noquote() << "Without a name:" << control;
            QVERIFY2(nameless.isEmpty(), qPrintable(QStringLiteral("%1 controls without a name, %2 tab:\n")
                                                        .arg(nameless.size())
                                                        .arg(RightPanel::rawValue(tab)) +
                                                    nameless.join(QLatin1Char('\n'))));
            // The walk reached the tool bar, the sheet sidebar, the properties bar and the
            // status bar.
            for (const char* expected : {"Open…", "Select", "Hide sheets", "Move", "Snap off"})
                QVERIFY2(names.contains(QString::fromUtf8(expected)), expected);
        }
    }

    // The Drawings window with a filter typed into it, which brings up the filter's clear
    // button: that button is read by its name like every other control.
    void theDrawingsWindowWithAFilterHasNames()
    {
        // The filter's clear button appears only after text is typed, so "plan" is typed first to
        // bring it up.
        RecentDrawingsWindow& drawings = RecentDrawingsWindow::shared();
        drawings.show();
        QWidget* window = drawings.window();
        QVERIFY(window);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        FilterField* filter = drawings.view()->filterField();
        QTest::keyClicks(filter->lineEdit(), QStringLiteral("plan"));
        ShellEnvironment::settle();
        QVERIFY(filter->clearButton()->isVisible());

        QStringList names;
        QStringList nameless;
        walk(QAccessible::queryAccessibleInterface(window), names, nameless);
        QVERIFY2(nameless.isEmpty(), qPrintable(nameless.join(QLatin1Char('\n'))));
        QVERIFY2(names.contains(QStringLiteral("Clear the filter")), qPrintable(names.join(QStringLiteral(", "))));
    }

    // A context menu opened as a user opens it, with a right click, is a pop-up of the
    // application that reads out every item by its text. (Qt lists no pop-up among the
    // application's own children: a screen reader meets an open menu through its focus
    // events, whose items lead up through the menu to the application.)
    void contextMenusReadTheirItems_data()
    {
        // onSidebar chooses where the right click lands. anItem is one entry that the menu shown
        // there must hold.
        QTest::addColumn<bool>("onSidebar");
        QTest::addColumn<QString>("anItem");
        QTest::newRow("a sheet in the sidebar") << true << "Rename sheet";
        QTest::newRow("a markup on the sheet") << false << "Paint format";
    }

    void contextMenusReadTheirItems()
    {
        QFETCH(bool, onSidebar);
        QFETCH(QString, anItem);
        // The selected rectangle gives the canvas's context menu a markup to act on.
        AmbrelithDocument* document = m_env->openNew(QStringLiteral("Plan.pdf"), 2);
        QVERIFY(document);
        DrawingWindow* window = DrawingWindow::windowOf(document);
        window->resize(1500, 950);
        window->show();
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window));
        CanvasController* canvas = document->split()->focused();
        const Markup rectangle = rectangleMarkup(0, 100, 100, 120, 70);
        canvas->collection().add(rectangle, QStringLiteral("Add markup"));
        canvas->select({rectangle.id});
        ShellEnvironment::settle();

        QPoint at;
        if (onSidebar) {
            SheetListView* list = document->window()->sheetSidebar()->list();
            // The right click lands at the centre of the first sheet's cell in the sidebar, mapped
            // into window coordinates.
            const QRect cell = list->visualRect(list->model()->index(0, 0));
            QVERIFY(cell.isValid());
            at = list->viewport()->mapTo(window, cell.center());
        } else {
            // On the rectangle's left edge.
            const std::optional<QPointF> edge = canvas->overlayPoint({100, 135}, 0);
            QVERIFY(edge);
            at = canvas->overlay()->mapTo(window, edge->toPoint());
        }
        // The click is sent to the native window, the same path real input takes, so the menu
        // opens as it would for a user.
        QTest::mouseClick(window->windowHandle(), Qt::RightButton, {}, at);
        QMenu* menu = nullptr;
        // The menu appears only after events are processed, so the check polls. The scope guard
        // closes it on every way out, failed checks included.
        QTRY_VERIFY((menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())));
        const auto closeMenu = qScopeGuard([menu] { menu->close(); });
        QVERIFY(menu->isVisible());
        // The window manager and a screen reader tie the pop-up to the drawing's window.
        QVERIFY(menu->windowHandle());
        QCOMPARE(menu->windowHandle()->transientParent(), window->windowHandle());

        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(menu);
        QVERIFY(face);
        QCOMPARE(face->role(), QAccessible::PopupMenu);
        QVERIFY(!face->state().invisible);
        QVERIFY(face->parent());
        // The menu's accessible parent is the application object itself.
        QCOMPARE(face->parent()->role(), QAccessible::Application);
        QCOMPARE(face->parent()->object(), qApp);
        QStringList read;
        QStringList shown;
        // Separators are skipped, and '&' mnemonic marks are stripped, so the shown texts match
        // what a screen reader reads.
        for (QAction* action : menu->actions()) {
            if (!action->isSeparator())
                shown.append(QString(action->text()).remove(u'&'));
        }
        QVERIFY2(shown.contains(anItem), qPrintable(shown.join(QStringLiteral(", "))));
        // Every accessible child must lead back to the menu, and each item must read out, in
        // order, the same text the menu shows.
        for (int i = 0; i < face->childCount(); ++i) {
            QAccessibleInterface* item = face->child(i);
            QVERIFY(item);
            QCOMPARE(item->parent()->object(), menu);
            if (item->role() == QAccessible::Separator)
                continue;
            QCOMPARE(item->role(), QAccessible::MenuItem);
            read.append(item->text(QAccessible::Name));
        }
        QCOMPARE(read, shown);
    }

    // A symbol button is named by the words of its help, and the name follows the help as
    // a click changes what the button would do.
    void theNamesFollowWhatTheButtonsDo()
    {
        // A toggle's accessible name must change with its help text as it flips.
        AmbrelithDocument* document = m_env->openNew(QStringLiteral("Plan.pdf"), 2);
        QVERIFY(document);
        DrawingWindow* window = DrawingWindow::windowOf(document);
        window->resize(1500, 950);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        ToolbarView* toolbar = document->window()->toolbar();
        const auto name = [](QWidget* widget) {
            return QAccessible::queryAccessibleInterface(widget)->text(QAccessible::Name);
        };
        QCOMPARE(name(toolbar->openButton()), QStringLiteral("Open…"));
        QCOMPARE(name(toolbar->toolButton(ToolKind::measurePath)), QStringLiteral("Measure path"));
        QCOMPARE(name(toolbar->detailLibraryButton()), QStringLiteral("Detail library"));

        QCOMPARE(name(toolbar->sidebarToggle()), QStringLiteral("Hide sheets"));
        // The first click hides the sidebar. The second click restores it, so the setting is as
        // before for later tests.
        QTest::mouseClick(toolbar->sidebarToggle(), Qt::LeftButton);
        ShellEnvironment::settle();
        QVERIFY(!document->window()->sheetSidebar()->isVisible());
        QCOMPARE(name(toolbar->sidebarToggle()), QStringLiteral("Show sheets"));
        QTest::mouseClick(toolbar->sidebarToggle(), Qt::LeftButton);
        ShellEnvironment::settle();
        QCOMPARE(name(toolbar->sidebarToggle()), QStringLiteral("Hide sheets"));

        QCOMPARE(name(toolbar->rightPanelToggle()), QStringLiteral("Hide the right panel"));
        QTest::mouseClick(toolbar->rightPanelToggle(), Qt::LeftButton);
        ShellEnvironment::settle();
        QCOMPARE(name(toolbar->rightPanelToggle()), QStringLiteral("Show the tool library and markups list"));
        // The second click shows the right panel again, so later tests find it open.
        QTest::mouseClick(toolbar->rightPanelToggle(), Qt::LeftButton);
        ShellEnvironment::settle();
    }
};

QTEST_MAIN(TestWindowAccessibility)
#include "TestWindowAccessibility.moc"
