// The selection tool's context menus: chosen for what lies under a right click (several
// markups, one markup, a pinned one, or the empty sheet of a group being edited), built
// anew each time, each item forwarding to the canvas or editing the clicked markup as one
// named step.
#include "SelectTool.h"

#include "HandleAimSession.h"

#include "MoveCopySession.h"

#include "Canvas/CanvasController.h"
#include "Canvas/MarkupOverlayView.h"
#include "SheetView/DrawingView.h"

#include "MarkupModel/TableGrid.h"

#include <QMenu>

namespace {

// Adds one action to the menu with the given enabled state. Passing the menu as the connection's
// context object ties the callback's lifetime to the menu, so it is dropped when the menu is
// deleted.
QAction* addItem(QMenu* menu, const QString& title, const std::function<void()>& action, bool enabled = true)
{
    QAction* item = menu->addAction(title);
    item->setEnabled(enabled);
    QObject::connect(item, &QAction::triggered, menu, action);
    return item;
}

// A markup counts only when it has a measurement whose type is count; a markup without a
// measurement is never one.
bool isCount(const Markup& markup)
{
    return markup.measurement && markup.measurement->type == MeasurementType::count;
}

} // namespace

// A function-local static list that every SelectTool shares. showMarkupMenu runs each entry with
// the menu, the canvas and the clicked markup, after the kind-specific items and before the common
// ones.
QList<SelectTool::MarkupMenuItems>& SelectTool::markupMenuItems()
{
    static QList<MarkupMenuItems> items;
    return items;
}

// The cases are tried in order: a click on any markup of a multi-selection, then a click on the
// one selected markup, then a fresh hit test. The first case that matches shows its menu and
// returns.
void SelectTool::rightMouseDown(const PagePoint& point, const PointerEvent& event)
{
    CanvasController* canvas = this->canvas();
    // An aiming session still in progress is ended first, so the menu does not compete with it.
    canvas->endSession<HandleAimSession>();
    // Every right click builds its menu anew; an earlier one still open goes.
    delete m_contextMenu.data();
    // A markup within viewDistance(6) of the click counts as hit.
    const double tolerance = viewDistance(6);
    // Only the markups of the sheet clicked on count; the selection may hold others.
    const QList<Markup> selectedHere = canvas->selectedMarkupsOnCurrentSheet();
    // With two or more selected markups on this sheet, clicking any one of them keeps the whole
    // selection. A click that misses all of them falls through to the cases below.
    if (selectedHere.size() > 1) {
        for (const Markup& markup : selectedHere) {
            if (markup.hitTest(point, tolerance)) {
                showMultiSelectionMenu(event);
                return;
            }
        }
    }
    // The selection is kept without reselecting only when exactly one markup is selected on this
    // sheet and the click hits it.
    if (const std::optional<Markup> single = canvas->selectedMarkup();
        single && selectedHere.size() == 1 && single->hitTest(point, tolerance)) {
        showMarkupMenu(*single, point, event);
        return;
    }
    // Otherwise the click reselects: a miss clears the selection. A menu then appears only while a
    // group is being edited, and it offers a way out of that mode.
    const QList<Markup> hits = canvas->hits(point);
    if (hits.isEmpty()) {
        canvas->select({});
        if (canvas->editingGroupID()) {
            QMenu* menu = newContextMenu();
            addItem(menu, QObject::tr("Finish editing group"), [canvas] { canvas->endEditingGroup(); });
            showContextMenu(event);
        }
        return;
    }
    // The first hit is widened to its whole group. A selection of more than one markup gets the
    // multi menu; a lone markup gets the markup menu for that hit.
    const QSet<QUuid> group = canvas->groupSelection(hits.first());
    canvas->select(group);
    if (group.size() > 1)
        showMultiSelectionMenu(event);
    else
        showMarkupMenu(hits.first(), point, event);
}

// Replaces any earlier menu with a fresh one parented to the overlay. WA_DeleteOnClose frees it
// once it closes, and m_contextMenu keeps it for showContextMenu and for the next right click.
QMenu* SelectTool::newContextMenu()
{
    delete m_contextMenu.data();
    MarkupOverlayView* overlay = canvas()->overlay();
    auto* menu = new QMenu(overlay);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    m_contextMenu = menu;
    return menu;
}

// Pops up the current menu at the click. If there is no overlay or no current menu, nothing is
// shown.
void SelectTool::showContextMenu(const PointerEvent& event)
{
    MarkupOverlayView* overlay = canvas()->overlay();
    if (!overlay || !m_contextMenu)
        return;
    // event.windowPoint is in window coordinates, so it is mapped into the overlay and then to
    // screen coordinates, which popup needs.
    const QPoint at = overlay->mapFrom(overlay->window(), event.windowPoint.toPoint());
    // Shown without waiting: the choice arrives as an action.
    m_contextMenu->popup(overlay->mapToGlobal(at));
}

// A pinned markup or selection gets only this one item; every other command stays hidden until it
// is unpinned.
void SelectTool::showUnpinMenu(const PointerEvent& event)
{
    CanvasController* canvas = this->canvas();
    QMenu* menu = newContextMenu();
    addItem(menu, QObject::tr("Unpin"), [canvas] { canvas->setSelectionPinned(false); });
    showContextMenu(event);
}

void SelectTool::showMultiSelectionMenu(const PointerEvent& event)
{
    CanvasController* canvas = this->canvas();
    // One pinned markup anywhere in the selection is enough to reduce the menu to Unpin.
    if (canvas->selectionContainsPinned()) {
        showUnpinMenu(event);
        return;
    }
    // The count is read while the menu is built, so the title reads, say, "Delete 3 markups" for
    // three selected IDs.
    const qsizetype count = canvas->selectedIDs().size();
    QMenu* menu = newContextMenu();
    addRotateItems(menu);
    addArrangeItems(menu);
    addCreateSimilarItem(menu);
    addGroupingItems(menu);
    // Edit group is offered only when the whole selection resolves to a single group ID.
    if (const std::optional<QUuid> group = canvas->selectionGroupID()) {
        const QUuid id = *group;
        addItem(menu, QObject::tr("Edit group"), [canvas, id] { canvas->beginEditingGroup(id); });
    }
    addItem(menu, QObject::tr("Add to library as one tool"), [canvas] { canvas->addSelectionToLibrary(); });
    addItem(menu, QObject::tr("Send to detail library as one detail"),
            [canvas] { canvas->sendSelectionToDetailLibrary(); });
    addItem(menu, QObject::tr("Pin"), [canvas] { canvas->setSelectionPinned(true); });
    addItem(menu, QObject::tr("Delete %1 markups").arg(count), [canvas] { canvas->deleteSelection(); });
    showContextMenu(event);
}

// Items are chosen from the markup as it was clicked. Each editing action reads
// canvas->selectedMarkup() again when it is chosen and rechecks kind, pin state and indices before
// it changes anything.
void SelectTool::showMarkupMenu(const Markup& markup, const PagePoint& point, const PointerEvent& event)
{
    if (markup.isPinned()) {
        showUnpinMenu(event);
        return;
    }
    CanvasController* canvas = this->canvas();
    QMenu* menu = newContextMenu();
    const QUuid id = markup.id;
    // A cloud with a note is treated like a text holder: it offers Edit text, Remove note and
    // leader items, but not Add note.
    const bool noted = markup.kind == MarkupKind::cloud && markup.cloudHasNote();
    if (markup.kind == MarkupKind::table)
        addTableItems(menu, markup, point);
    if (markup.kind == MarkupKind::text || markup.kind == MarkupKind::callout || noted)
        addItem(menu, QObject::tr("Edit text"), [canvas, id] { canvas->beginEditingText(id); });
    if (markup.kind == MarkupKind::cloud && !noted)
        addItem(menu, QObject::tr("Add note"), [canvas] { canvas->beginAddCloudNote(); });
    if (noted) {
        addItem(menu, QObject::tr("Remove note"), [canvas] {
            const std::optional<Markup> cloud = canvas->selectedMarkup();
            if (!cloud || cloud->isPinned() || cloud->kind != MarkupKind::cloud || !cloud->cloudHasNote())
                return;
            // The new and old markup go to the collection together under one name, so removing the
            // note is a single named step.
            canvas->collection().update(cloud->removingCloudNote(), *cloud, QStringLiteral("Remove note"));
            canvas->refreshChrome();
        });
    }
    if (markup.kind == MarkupKind::callout || noted) {
        addItem(menu, QObject::tr("Add leader"), [this, canvas] {
            const std::optional<Markup> selected = canvas->selectedMarkup();
            if (selected && (selected->kind == MarkupKind::callout || selected->cloudHasNote()))
                armLeaderPlacement(selected->id);
        });
        // Handle tags at or above firstLeader belong to leaders; the value differs for a callout
        // and for a noted cloud.
        const int firstLeader = markup.kind == MarkupKind::callout ? 4 : 1004;
        // Delete leader needs at least two heads, so one always remains, and the click must be
        // near a leader handle.
        if (markup.calloutHeads().size() >= 2) {
            if (const std::optional<int> near = handle(markup, point); near && *near >= firstLeader) {
                const int tag = *near;
                addItem(menu, QObject::tr("Delete leader"), [canvas, tag, firstLeader] {
                    const std::optional<Markup> selected = canvas->selectedMarkup();
                    if (!selected || selected->isPinned() || selected->calloutHeads().size() < 2)
                        return;
                    // Each leader uses two tags and two points, starting two points after the text
                    // box. For example, with a callout, tag 7 and textBoxIndex 2: (7-4)/2=1, so
                    // head=2+2+2=6, and points 6 and 7 are removed.
                    const qsizetype head = selected->textBoxIndex() + 2 + 2 * ((tag - firstLeader) / 2);
                    if (head + 1 >= selected->points.size())
                        return;
                    Markup changed = *selected;
                    changed.points.remove(head, 2);
                    canvas->collection().update(changed, *selected, QStringLiteral("Delete leader"));
                    canvas->refreshChrome();
                });
            }
        }
    }
    // The title reflects the clicked markup: "Remove number" if it is numbered, otherwise the
    // kind-specific title. The action toggles according to the markup's state when chosen.
    if (markup.kind == MarkupKind::callout || markup.kind == MarkupKind::cloud) {
        const QString title = markup.number                        ? QObject::tr("Remove number")
                              : markup.kind == MarkupKind::callout ? QObject::tr("Number callout")
                                                                   : QObject::tr("Number cloud");
        addItem(menu, title, [canvas] {
            const std::optional<Markup> selected = canvas->selectedMarkup();
            if (!selected || selected->isPinned() ||
                (selected->kind != MarkupKind::callout && selected->kind != MarkupKind::cloud))
                return;
            Markup changed = *selected;
            QString name;
            if (selected->number) {
                changed.number.reset();
                name = QStringLiteral("Remove number");
            } else {
                // The new number is the next free one for the sheet that holds the markup.
                changed.number = canvas->nextCalloutNumber(CanvasController::sheetIndex(*selected));
                name = selected->kind == MarkupKind::callout ? QStringLiteral("Number callout")
                                                             : QStringLiteral("Number cloud");
            }
            canvas->collection().update(changed, *selected, name);
            canvas->refreshChrome();
        });
    }
    // Near a handle the menu offers Delete node for that handle. Away from handles it offers Add
    // node, but only when edgeInsertionIndex finds an edge at the click.
    if (isNodeEditable(markup)) {
        const std::optional<int> near = handle(markup, point);
        if (!near) {
            if (const std::optional<qsizetype> index = edgeInsertionIndex(markup, point)) {
                const qsizetype at = *index;
                // The click is turned into the markup's model coordinates now, so the node lands
                // where the user clicked, not where the pointer is later.
                const PagePoint inserted = markup.modelPoint(point);
                addItem(menu, QObject::tr("Add node"), [canvas, at, inserted] {
                    const std::optional<Markup> selected = canvas->selectedMarkup();
                    // An index equal to the point count is allowed and appends; anything beyond it
                    // is refused.
                    if (!selected || selected->isPinned() || at > selected->points.size())
                        return;
                    canvas->collection().update(selected->insertingNode(inserted, at), *selected,
                                                QStringLiteral("Add node"));
                    canvas->refreshChrome();
                });
            }
        } else {
            const int node = *near;
            addItem(menu, QObject::tr("Delete node"), [this, canvas, node] {
                if (const std::optional<Markup> selected = canvas->selectedMarkup())
                    removeNode(node, *selected);
            });
        }
    }
    // For a count markup each point is a symbol, so Add symbol appends the clicked point as a new
    // one.
    if (isCount(markup)) {
        const PagePoint added = markup.modelPoint(point);
        addItem(menu, QObject::tr("Add symbol here"), [canvas, added] {
            const std::optional<Markup> selected = canvas->selectedMarkup();
            if (!selected || selected->isPinned() || !isCount(*selected))
                return;
            Markup changed = *selected;
            changed.points.append(added);
            canvas->collection().update(changed, *selected, QStringLiteral("Add symbol"));
            canvas->refreshChrome();
        });
        // Delete symbol is offered only when more than one symbol exists, so the last symbol
        // cannot be removed here. Removal goes through removeNode with the handle index.
        if (markup.points.size() > 1) {
            if (const std::optional<int> near = handle(markup, point)) {
                const int symbol = *near;
                addItem(menu, QObject::tr("Delete symbol"), [this, canvas, symbol] {
                    if (const std::optional<Markup> selected = canvas->selectedMarkup())
                        removeNode(symbol, *selected);
                });
            }
        }
    }
    // Registered entries add their items here, between the kind-specific items and the common
    // tail.
    for (const MarkupMenuItems& items : markupMenuItems())
        items(*menu, *canvas, markup);
    addRotateItems(menu);
    addArrangeItems(menu);
    addCreateSimilarItem(menu);
    addGroupingItems(menu);
    addItem(menu, QObject::tr("Paint format"), [canvas] { canvas->armFormatPainter(); });
    addItem(menu, QObject::tr("Add to library"), [canvas] { canvas->addSelectionToLibrary(); });
    addItem(menu, QObject::tr("Send to detail library"), [canvas] { canvas->sendSelectionToDetailLibrary(); });
    addItem(menu, QObject::tr("Pin"), [canvas] { canvas->setSelectionPinned(true); });
    // Finish editing group appears only while a group is being edited.
    if (canvas->editingGroupID())
        addItem(menu, QObject::tr("Finish editing group"), [canvas] { canvas->endEditingGroup(); });
    addItem(menu, QObject::tr("Delete"), [canvas] { canvas->deleteSelection(); });
    showContextMenu(event);
}

// Finds the cell under the click; if there is none, no table items are added. A click outside the
// table's picked range replaces it with that single cell. The enabled states below are read after
// that change, so they match the range the commands will act on.
void SelectTool::addTableItems(QMenu* menu, const Markup& table, const PagePoint& point)
{
    CanvasController* canvas = this->canvas();
    const std::optional<TableCellRef> cell = table.tableCell(table.modelPoint(point), pageRotationOf(table));
    if (!cell)
        return;
    const std::optional<TableSelection>& picked = canvas->tableSelection();
    // For example, with a range of row 1 to 2, column 1 to 2 picked, a click in row 2, column 2
    // keeps the range. A click in row 4 picks only that cell.
    const bool insidePicked = picked && picked->markupID == table.id && picked->range.contains(*cell);
    if (!insidePicked)
        canvas->setTableSelection(TableSelection{table.id, TableCellRange{*cell, *cell}});
    const QUuid id = table.id;
    const TableCellRef target = *cell;
    addItem(menu, QObject::tr("Edit cell"), [canvas, id, target] {
        const std::optional<Markup> selected = canvas->selectedMarkup();
        if (selected && selected->id == id && selected->kind == MarkupKind::table)
            canvas->beginCellEdit(id, target);
    });
    QMenu* sub = menu->addMenu(QObject::tr("Table"));
    // Each command acts on the table's picked cells (set above); its own answer enables it.
    const auto command = [&](const QString& title, bool enabled, void (CanvasController::*act)()) {
        addItem(
            sub, title, [canvas, act] { (canvas->*act)(); }, enabled);
    };
    addItem(
        sub, QObject::tr("Insert row above"), [canvas] { canvas->insertTableRow(false); }, canvas->canInsertTableRow());
    addItem(
        sub, QObject::tr("Insert row below"), [canvas] { canvas->insertTableRow(true); }, canvas->canInsertTableRow());
    addItem(
        sub, QObject::tr("Insert column left"), [canvas] { canvas->insertTableColumn(false); },
        canvas->canInsertTableColumn());
    addItem(
        sub, QObject::tr("Insert column right"), [canvas] { canvas->insertTableColumn(true); },
        canvas->canInsertTableColumn());
    sub->addSeparator();
    command(QObject::tr("Delete row"), canvas->canRemoveTableRows(), &CanvasController::removeTableRows);
    command(QObject::tr("Delete column"), canvas->canRemoveTableColumns(), &CanvasController::removeTableColumns);
    sub->addSeparator();
    command(QObject::tr("Merge cells"), canvas->canMergeTableCells(), &CanvasController::mergeTableCells);
    command(QObject::tr("Split cell"), canvas->canSplitTableCell(), &CanvasController::splitTableCell);
    sub->addSeparator();
    command(QObject::tr("Distribute rows evenly"), canvas->canDistributeTable(),
            &CanvasController::distributeTableRows);
    command(QObject::tr("Distribute columns evenly"), canvas->canDistributeTable(),
            &CanvasController::distributeTableColumns);
    command(QObject::tr("Fit rows to text"), canvas->canFitTableToText(), &CanvasController::fitTableRowsToText);
    command(QObject::tr("Fit table to text"), canvas->canFitTableToText(), &CanvasController::fitTableToText);
    sub->addSeparator();
    // The item toggles: a table with resolved header rows offers removal and passes false,
    // otherwise it passes true.
    const bool header = table.tableGrid().resolvedHeaderRows() > 0;
    addItem(
        sub, header ? QObject::tr("Remove header row") : QObject::tr("Header row"),
        [canvas, header] { canvas->setTableHeaderRow(!header); }, canvas->canSetTableHeaderRow());
}

void SelectTool::addRotateItems(QMenu* menu)
{
    CanvasController* canvas = this->canvas();
    // The quarter turns of the Edit menu and the bar: text boxes refit, instance copies
    // turned whole turn their placement.
    addItem(menu, QObject::tr("Rotate 90° clockwise"), [canvas] { canvas->rotateSelectionQuarterTurn(true); });
    addItem(menu, QObject::tr("Rotate 90° anticlockwise"), [canvas] { canvas->rotateSelectionQuarterTurn(false); });
}

void SelectTool::addArrangeItems(QMenu* menu)
{
    CanvasController* canvas = this->canvas();
    using Change = MarkupCollection::StackingChange;
    QMenu* arrange = menu->addMenu(QObject::tr("Arrange"));
    // The four restacking steps, each enabled by canRestackSelection for that step.
    const QList<std::pair<QString, Change>> changes{{QObject::tr("Bring to front"), Change::toFront},
                                                    {QObject::tr("Bring forward"), Change::forward},
                                                    {QObject::tr("Send backward"), Change::backward},
                                                    {QObject::tr("Send to back"), Change::toBack}};
    for (const auto& [title, change] : changes) {
        // The change is copied to a plain variable so the lambda can capture it by value;
        // structured bindings cannot be captured before C++20.
        const Change c = change;
        addItem(
            arrange, title, [canvas, c] { canvas->restackSelection(c); }, canvas->canRestackSelection(c));
    }
}

void SelectTool::addCreateSimilarItem(QMenu* menu)
{
    CanvasController* canvas = this->canvas();
    addItem(
        menu, QObject::tr("Create similar"), [canvas] { canvas->createSimilarToSelection(); },
        canvas->canCreateSimilarToSelection());
}

// Group and Ungroup appear only when allowed. The two copy items always appear but are disabled
// when MoveCopySession::canBegin refuses that mode.
void SelectTool::addGroupingItems(QMenu* menu)
{
    CanvasController* canvas = this->canvas();
    if (canvas->canGroupSelection())
        addItem(menu, QObject::tr("Group"), [canvas] { canvas->groupSelectedMarkups(); });
    // Choosing this item starts a MoveCopySession in copyInstance mode.
    addItem(
        menu, QObject::tr("Copy as instance"),
        [canvas] { MoveCopySession::begin(*canvas, MoveCopySession::Mode::copyInstance); },
        MoveCopySession::canBegin(*canvas, MoveCopySession::Mode::copyInstance));
    addItem(
        menu, QObject::tr("Copy independent"),
        [canvas] { MoveCopySession::begin(*canvas, MoveCopySession::Mode::copy); },
        MoveCopySession::canBegin(*canvas, MoveCopySession::Mode::copy));
    if (canvas->canUngroupSelection())
        addItem(menu, QObject::tr("Ungroup"), [canvas] { canvas->ungroupSelectedMarkups(); });
}
