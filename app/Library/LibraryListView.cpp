/*
 * Shows the library model in a QListView, as a list or as a wrapping grid, and turns mouse and
 * drag input into controller calls. A left press on a tool records its row. The release emits
 * toolClicked when it lands on that same row, while a move past the drag distance starts a drag
 * instead. During a drag the model holds the dragged tool's id, and spotAt maps the pointer to a
 * gap of the same user set for the drop line and moveTool. Renaming follows the controller's
 * renaming id: a line edit over the row's name commits on Return or focus loss and closes on
 * Escape.
 */
#include "LibraryListView.h"

#include "LibraryController.h"
#include "LibraryDelegate.h"
#include "LibraryModel.h"

#include "Canvas/ToolKind.h"
#include "Widgets/PaneContainerView.h"

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

LibraryListView::LibraryListView(LibraryModel* model, QWidget* parent)
    : QListView(parent), m_model(model), m_delegate(new LibraryDelegate(model, this))
{
    setModel(model);
    setItemDelegate(m_delegate);
    // No selection, focus or editing: the mouse handlers below read the clicks, and the name field
    // is a separate widget.
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setFocusPolicy(Qt::NoFocus);
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Rows differ in height, and Adjust lays them out again when the view resizes.
    setResizeMode(QListView::Adjust);
    setUniformItemSizes(false);
    // The view's own drag and drop moves rows of a model; this one moves tools of a set.
    setDragDropMode(QAbstractItemView::NoDragDrop);
    // After the mode, which turns drops off.
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    setSpacing(0);
    viewport()->setAutoFillBackground(false);
    setStyleSheet(QStringLiteral("QListView { background: transparent; border: none; }"));

    // The rows listed anew while the button is down: the pressed row may be gone or another
    // tool now, so the press is forgotten (the release arms nothing, a move drags nothing).
    connect(model, &QAbstractItemModel::modelAboutToBeReset, this, [this] { m_pressedRow = -1; });
    // A reset lists the rows anew, so the field's row may have moved or gone.
    connect(model, &QAbstractItemModel::modelReset, this, &LibraryListView::syncNameField);
    // The delegate leaves out the name being typed, so the rows repaint as well.
    connect(&model->library(), &LibraryController::renamingToolIDChanged, this, [this] {
        syncNameField();
        viewport()->update();
    });
}

void LibraryListView::setShowsGrid(bool grid)
{
    // The model's flag tells the delegate which shape to size and paint. The layout is redone so
    // the new size hints apply, and the name field moves to the new name rect.
    m_model->setShowsGrid(grid);
    setFlow(grid ? QListView::LeftToRight : QListView::TopToBottom);
    setWrapping(grid);
    setSpacing(grid ? LibraryDelegate::kCardSpacing : 0);
    doItemsLayout();
    placeNameField();
}

QList<PullDownMenu::Item> LibraryListView::toolMenuItems(LibraryController& library, const SavedTool& tool)
{
    QList<PullDownMenu::Item> items;
    const QUuid id = tool.id;
    LibraryController* controller = &library;
    // Each action holds the controller and the tool's id, not the tool, so it acts on the tool as
    // it stands when chosen.
    auto item = [](const QString& title, bool checked, std::function<void()> action) {
        PullDownMenu::Item made;
        made.title = title;
        made.checked = checked;
        made.action = std::move(action);
        return made;
    };
    items.append(item(tr("Rename"), false, [controller, id] { controller->setRenamingToolID(id); }));
    // The mode choice appears only when ToolKindInfo knows the first markup's kind as a tool; the
    // checked entry is the current mode.
    if (!tool.markups.isEmpty() && ToolKindInfo::tool(tool.markups.first().kind)) {
        items.append(item(tr("Stamp mode \u2014 place the saved markup"), tool.mode == ToolPlacementMode::stamp,
                          [controller, id] { controller->setMode(ToolPlacementMode::stamp, id); }));
        items.append(item(tr("Style mode \u2014 draw fresh with its style"), tool.mode == ToolPlacementMode::style,
                          [controller, id] { controller->setMode(ToolPlacementMode::style, id); }));
    }
    // Checked when the tool already has a markup to prompt for.
    if (LibraryController::canPrompt(tool))
        items.append(item(tr("Ask for text when placed"), tool.promptMarkupID.has_value(),
                          [controller, id] { controller->togglePrompt(id); }));
    items.append(item(tr("Delete"), false, [controller, id] { controller->deleteTool(id); }));
    return items;
}

// --- Clicks and drags --------------------------------------------------------------------------

void LibraryListView::mousePressEvent(QMouseEvent* event)
{
    // Every press starts clean, so a press off a tool or with another button leaves nothing for a
    // move or release to act on.
    m_pressedRow = -1;
    m_dragStarted = false;
    if (event->button() != Qt::LeftButton)
        return;
    const QModelIndex index = indexAt(event->position().toPoint());
    if (!index.isValid())
        return;
    const LibraryModel::Row& row = m_model->row(index.row());
    if (row.kind == LibraryModel::RowKind::header) {
        LibraryController& library = m_model->library();
        // Passing the current collapsed state as "expanded" toggles the section.
        library.setSection(row.sectionKey, library.isCollapsed(row.sectionKey));
        return;
    }
    if (row.kind != LibraryModel::RowKind::tool)
        return;
    const QRect button = LibraryDelegate::menuButtonRect(visualRect(index), m_model->showsGrid());
    const bool renaming = row.isEditableListing() && m_model->library().renamingToolID() == row.tool.id;
    // While renaming, the field covers the name line and the delegate paints no button, so the
    // press falls through.
    if (!renaming && m_delegate->hasMenuButton(index) && button.contains(event->position().toPoint())) {
        openToolMenu(index.row(), button);
        return;
    }
    // Not acted on yet: a release on the same row makes it a click, and a long enough move makes
    // it a drag.
    m_pressedRow = index.row();
    m_pressPosition = event->position().toPoint();
}

void LibraryListView::contextMenuEvent(QContextMenuEvent* event)
{
    // A right click, or the Menu key on the current row, opens the tool's menu as its "…"
    // does: the way to the menu for the keyboard and a screen reader, which find no button.
    const QModelIndex index =
        event->reason() == QContextMenuEvent::Mouse ? indexAt(event->pos()) : currentIndex();
    // Rows without a menu button get no menu; ignoring the event leaves it to the parent.
    if (!index.isValid() || m_model->row(index.row()).kind != LibraryModel::RowKind::tool ||
        !m_delegate->hasMenuButton(index)) {
        event->ignore();
        return;
    }
    event->accept();
    openToolMenu(index.row(), LibraryDelegate::menuButtonRect(visualRect(index), m_model->showsGrid()));
}

void LibraryListView::mouseDoubleClickEvent(QMouseEvent* event)
{
    // Two quick clicks are two clicks: a header opens and closes again.
    mousePressEvent(event);
}

void LibraryListView::mouseMoveEvent(QMouseEvent* event)
{
    if (m_pressedRow < 0 || m_dragStarted || !(event->buttons() & Qt::LeftButton))
        return;
    // Moves shorter than the platform's drag distance, in Manhattan length, stay a click.
    if ((event->position().toPoint() - m_pressPosition).manhattanLength() < QApplication::startDragDistance())
        return;
    const LibraryModel::Row& row = m_model->row(m_pressedRow);
    const bool renaming = m_model->library().renamingToolID() == row.tool.id;
    // Only tools listed with a set to drag within can move, and not the one whose name is being
    // typed.
    if (row.kind != LibraryModel::RowKind::tool || !row.dragSetID || renaming)
        return;
    m_dragStarted = true;
    startDrag(m_pressedRow);
}

void LibraryListView::mouseReleaseEvent(QMouseEvent* event)
{
    const int pressed = m_pressedRow;
    m_pressedRow = -1;
    if (pressed < 0 || m_dragStarted || event->button() != Qt::LeftButton)
        return;
    const QModelIndex index = indexAt(event->position().toPoint());
    if (index.row() == pressed)
        emit toolClicked(pressed);
}

void LibraryListView::startDrag(int rowIndex)
{
    // Taken as a copy, since setting the dragging id below changes the model's rows.
    const LibraryModel::Row row = m_model->row(rowIndex);
    m_pressedRow = -1;
    m_model->setDraggingToolID(row.tool.id);
    // The end zone is there before the first drag event asks where the pointer is.
    doItemsLayout();
    auto* drag = new QDrag(this);
    auto* data = new QMimeData;
    // The tool's id in upper case without braces; dragEnterEvent only checks that some text is
    // present.
    data->setText(row.tool.id.toString(QUuid::WithoutBraces).toUpper());
    drag->setMimeData(data);
    const QImage preview = m_model->library().preview(row.tool, devicePixelRatioF());
    drag->setPixmap(QPixmap::fromImage(preview));
    // When runDrag is set it runs the drag instead of exec; the cleanup below runs once either
    // returns.
    if (runDrag)
        runDrag(drag);
    else
        drag->exec(Qt::MoveAction);
    drag->deleteLater();
    // Whether it ended on a row, outside the panel or was cancelled: the drag is over.
    setDropTarget(std::nullopt);
    m_model->setDraggingToolID(std::nullopt);
    m_dragStarted = false;
}

std::optional<LibraryListView::DropSpot> LibraryListView::spotAt(const QPoint& position) const
{
    // Drops exist only for this view's own drags: without a dragged tool there is no spot.
    const std::optional<QUuid> dragging = m_model->draggingToolID();
    if (!dragging)
        return std::nullopt;
    const QModelIndex index = indexAt(position);
    if (!index.isValid())
        return std::nullopt;
    const LibraryModel::Row& row = m_model->row(index.row());
    // Headers and hints carry no set, so they are never drop targets.
    if (!row.dragSetID)
        return std::nullopt;
    // Only a tool of the same set lands here.
    for (const ToolSet& set : m_model->library().userSets()) {
        if (set.id != *row.dragSetID)
            continue;
        const bool ownTool = std::any_of(set.tools.begin(), set.tools.end(),
                                         [&](const SavedTool& tool) { return tool.id == *dragging; });
        // The spot is the set plus the row's gap, the index counted before the move that moveTool
        // expects.
        if (ownTool)
            return DropSpot{set.id, row.gap};
    }
    return std::nullopt;
}

void LibraryListView::setDropTarget(const std::optional<DropSpot>& spot)
{
    // Repaints only on a change, since drag moves arrive at every pointer step.
    if (spot == m_dropTarget)
        return;
    m_dropTarget = spot;
    viewport()->update();
}

void LibraryListView::dragEnterEvent(QDragEnterEvent* event)
{
    // Drags that this view did not start leave no dragging id in the model, so they are refused.
    if (!event->mimeData()->hasText() || !m_model->draggingToolID()) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::MoveAction);
    event->accept();
    setDropTarget(spotAt(event->position().toPoint()));
}

void LibraryListView::dragMoveEvent(QDragMoveEvent* event)
{
    const std::optional<DropSpot> spot = spotAt(event->position().toPoint());
    setDropTarget(spot);
    if (spot) {
        event->setDropAction(Qt::MoveAction);
        event->accept();
    } else {
        // Ignored, so the cursor shows no drop over a header or over a row of another set.
        event->ignore();
    }
}

void LibraryListView::dragLeaveEvent(QDragLeaveEvent* event)
{
    setDropTarget(std::nullopt);
    event->accept();
}

void LibraryListView::dropEvent(QDropEvent* event)
{
    const std::optional<DropSpot> spot = spotAt(event->position().toPoint());
    const std::optional<QUuid> dragging = m_model->draggingToolID();
    // The drag state is cleared before moveTool, so whatever the library change redraws shows no
    // end zone or drop line.
    setDropTarget(std::nullopt);
    m_model->setDraggingToolID(std::nullopt);
    if (spot && dragging)
        m_model->library().moveTool(*dragging, spot->index, spot->setID);
    // Accepted even with no spot, so the drag ends as a move that did nothing.
    event->setDropAction(Qt::MoveAction);
    event->accept();
}

// --- Painting ----------------------------------------------------------------------------------

void LibraryListView::paintEvent(QPaintEvent* event)
{
    QListView::paintEvent(event);
    if (!m_dropTarget)
        return;
    // Finds the first tool or end-zone row whose set and gap match the target. It draws a 2-point
    // accent line across that row's top edge, reaching one point into the row above and inset like
    // the rows.
    for (int i = 0; i < m_model->rowCount(); ++i) {
        const LibraryModel::Row& row = m_model->row(i);
        if (row.dragSetID != m_dropTarget->setID || row.gap != m_dropTarget->index ||
            (row.kind != LibraryModel::RowKind::tool && row.kind != LibraryModel::RowKind::endZone))
            continue;
        const QRect rect = visualRect(m_model->index(i));
        QPainter painter(viewport());
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF line(rect.left() + LibraryDelegate::kListPadding + 2, rect.top() - 1,
                          rect.width() - 2 * LibraryDelegate::kListPadding - 4, 2);
        QPainterPath path;
        path.addRoundedRect(line, 1, 1);
        painter.fillPath(path, PaneContainerView::accentColor());
        break;
    }
}

void LibraryListView::resizeEvent(QResizeEvent* event)
{
    QListView::resizeEvent(event);
    // Card widths follow the column's width.
    if (m_model->showsGrid())
        doItemsLayout();
    // The field is a viewport child placed by hand, so it has to follow the row's new rect.
    placeNameField();
}

void LibraryListView::scrollContentsBy(int dx, int dy)
{
    QListView::scrollContentsBy(dx, dy);
    // Placed again from the row's rect after every scroll.
    placeNameField();
}

// --- The tool menu -----------------------------------------------------------------------------

void LibraryListView::openToolMenu(int rowIndex, const QRect& button)
{
    const SavedTool tool = m_model->row(rowIndex).tool;
    auto* menu = new QMenu(this);
    // The menu deletes itself on close. popup returns at once, and m_lastMenu keeps the newest
    // menu.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setAccessibleName(tr("Tool actions"));
    PullDownMenu::fill(menu, toolMenuItems(m_model->library(), tool));
    m_lastMenu = menu;
    menu->popup(viewport()->mapToGlobal(button.bottomLeft()));
}

// --- The name field ----------------------------------------------------------------------------

void LibraryListView::syncNameField()
{
    const std::optional<QUuid> wanted = m_model->library().renamingToolID();
    // The tool differs when another tool's name opens or when renaming ended elsewhere.
    if (m_nameField && m_nameFieldToolID != wanted) {
        // Another tool's name opens (or the rename ended elsewhere): what was typed belongs
        // to the tool the field was made for.
        commitNameField();
    }
    if (!wanted)
        return;
    const int rowIndex = m_model->editableRowOf(*wanted);
    // A field is made only when none exists and the tool has an editable row; a field already open
    // for this tool is just moved.
    if (!m_nameField && rowIndex >= 0) {
        auto* field = new QLineEdit(viewport());
        field->setPlaceholderText(tr("Tool name"));
        field->setAccessibleName(tr("Tool name"));
        field->setText(m_model->row(rowIndex).tool.name);
        field->selectAll();
        // The filter catches Escape and focus loss, and Return commits through the signal.
        field->installEventFilter(this);
        connect(field, &QLineEdit::returnPressed, this, &LibraryListView::commitNameField);
        m_nameField = field;
        m_nameFieldToolID = wanted;
        placeNameField();
        field->show();
        field->setFocus(Qt::OtherFocusReason);
        return;
    }
    placeNameField();
}

void LibraryListView::placeNameField()
{
    if (!m_nameField || !m_nameFieldToolID)
        return;
    const int rowIndex = m_model->editableRowOf(*m_nameFieldToolID);
    // When the tool has no editable row, the field hides but keeps its text and tool; it shows
    // again with focus once the row returns.
    if (rowIndex < 0) {
        m_nameField->hide();
        return;
    }
    const QRect name = LibraryDelegate::nameRect(visualRect(m_model->index(rowIndex)), m_model->showsGrid());
    m_nameField->setGeometry(name.left(), name.center().y() - 10, name.width(), 20);
    if (!m_nameField->isVisible()) {
        m_nameField->show();
        m_nameField->setFocus(Qt::OtherFocusReason);
    }
}

void LibraryListView::closeNameField()
{
    // The members are cleared first, and the filter and connections are removed before the hide.
    // That way the focus loss the hide may cause, or any call back into this view, finds no field
    // to commit.
    QLineEdit* field = m_nameField;
    m_nameField = nullptr;
    m_nameFieldToolID.reset();
    if (!field)
        return;
    field->removeEventFilter(this);
    field->disconnect(this);
    field->hide();
    field->deleteLater();
}

void LibraryListView::commitNameField()
{
    if (!m_nameField || !m_nameFieldToolID)
        return;
    // The id and text are read before the field closes.
    const QUuid id = *m_nameFieldToolID;
    const QString draft = m_nameField->text();
    closeNameField();
    LibraryController& library = m_model->library();
    // Renaming ends only while it still names this tool; when syncNameField commits because
    // another tool's name opened, that rename stays open.
    if (library.renamingToolID() == id)
        library.setRenamingToolID(std::nullopt);
    // Called last, after the field is gone, so the library change it sets off finds nothing left
    // to commit.
    library.renameTool(id, draft);
}

bool LibraryListView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_nameField) {
        // Escape drops what was typed: the field closes and the tool keeps its name.
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            const std::optional<QUuid> id = m_nameFieldToolID;
            closeNameField();
            if (m_model->library().renamingToolID() == id)
                m_model->library().setRenamingToolID(std::nullopt);
            // Consumed, so the key does not reach the field.
            return true;
        }
        // The visibility check keeps the focus loss of a field hidden by placeNameField from
        // committing.
        if (event->type() == QEvent::FocusOut && m_nameField->isVisible()) {
            // A click elsewhere keeps what was typed, as Return does; a menu opening over the
            // field or the window losing its turn does not end the typing.
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
            if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason)
                commitNameField();
        }
    }
    return QListView::eventFilter(watched, event);
}
