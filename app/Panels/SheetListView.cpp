/*
 * A list view of sheets that turns mouse input into callbacks: a press on a cell's menu button
 * goes to onMenuButton, a double click on its name to onNameDoubleClicked, and a left-button move
 * past the start distance begins a move drag. The drag carries m_key under mimeType, and
 * acceptsDrag takes only a running drag of this view with that key. While it moves over the list,
 * m_dropTarget holds the insertion position and paintEvent draws a line there; a drop reports the
 * position through onDrop.
 */
#include "SheetListView.h"

#include "SheetCellDelegate.h"
#include "SheetListModel.h"

#include "Widgets/PaneContainerView.h"

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QUuid>

SheetListView::SheetListView(QWidget* parent)
    : QListView(parent), m_key(QUuid::createUuid().toByteArray(QUuid::WithoutBraces))
{
    // The view's own editing, selection and drop indicator are off: the callbacks and the model
    // carry those, and paintEvent draws its own drop line.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::NoSelection);
    setDragEnabled(true);
    setAcceptDrops(true);
    setDropIndicatorShown(false);
    setDragDropMode(QAbstractItemView::DragDrop);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setUniformItemSizes(true);
    setShowsList(false);
}

void SheetListView::setShowsList(bool showsList)
{
    m_showsList = showsList;
    // One pixel between rows, five between thumbnails; layout and repaint follow because spacing
    // moves every cell, and paintEvent reads it for the line.
    setSpacing(showsList ? 1 : 5);
    doItemsLayout();
    viewport()->update();
}

int SheetListView::pageIndexOf(const QModelIndex& index) const
{
    return index.isValid() ? index.data(SheetListModel::pageIndexRole).toInt() : -1;
}

void SheetListView::mousePressEvent(QMouseEvent* event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    // Kept for every press, even off a cell or with another button; mouseMoveEvent and startDrag
    // read it.
    m_pressed = index;
    // A menu-button press is consumed before the base view sees it, so it neither starts a drag
    // nor counts as a click.
    if (event->button() == Qt::LeftButton && index.isValid() &&
        SheetCellDelegate::parts(visualRect(index), m_showsList).menuButton.contains(event->position())) {
        if (onMenuButton)
            onMenuButton(pageIndexOf(index), event->globalPosition().toPoint());
        event->accept();
        return;
    }
    // Reset first so a right click or a press off the cells leaves no start point from an earlier
    // press.
    m_dragFrom.reset();
    if (event->button() == Qt::LeftButton && index.isValid())
        m_dragFrom = event->position().toPoint();
    QListView::mousePressEvent(event);
}

void SheetListView::mouseMoveEvent(QMouseEvent* event)
{
    // The view's own drag starts only from items selected in its selection model, which
    // this list leaves empty (the sidebar model holds the selection): it starts here.
    if (m_dragFrom && (event->buttons() & Qt::LeftButton) && m_pressed.isValid() &&
        (event->position().toPoint() - *m_dragFrom).manhattanLength() >= QApplication::startDragDistance()) {
        // Cleared before the flag check so one press tries at most one drag; with a start distance
        // of 10, moving from (0,0) to (6,5) gives a length of 11 and starts it.
        m_dragFrom.reset();
        // Items without the drag flag fall through to the base handling.
        if (m_pressed.flags() & Qt::ItemIsDragEnabled) {
            event->accept();
            startDrag(Qt::MoveAction);
            return;
        }
    }
    QListView::mouseMoveEvent(event);
}

void SheetListView::mouseReleaseEvent(QMouseEvent* event)
{
    m_dragFrom.reset();
    QListView::mouseReleaseEvent(event);
}

void SheetListView::mouseDoubleClickEvent(QMouseEvent* event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    if (event->button() == Qt::LeftButton && index.isValid() &&
        SheetCellDelegate::parts(visualRect(index), m_showsList).name.contains(event->position())) {
        if (onNameDoubleClicked)
            onNameDoubleClicked(pageIndexOf(index));
        event->accept();
        return;
    }
    QListView::mouseDoubleClickEvent(event);
}

void SheetListView::startDrag(Qt::DropActions)
{
    // Nothing starts while dragging is off or when the press was not on a sheet.
    if (!m_draggable || !m_pressed.isValid())
        return;
    const int pageIndex = pageIndexOf(m_pressed);
    if (onBeginDrag)
        onBeginDrag(pageIndex);
    // Set before exec, whose nested event loop delivers this view's drag events, and acceptsDrag
    // requires it.
    m_draggingIndex = pageIndex;
    viewport()->update();
    auto* mime = new QMimeData;
    mime->setData(mimeType, m_key);
    auto* drag = new QDrag(this);
    drag->setMimeData(mime);
    // Blocks until the drop or cancel; the drag owns the mime data.
    drag->exec(Qt::MoveAction);
    // Dropped here, elsewhere or cancelled: the drag is over either way.
    m_draggingIndex.reset();
    m_dropTarget.reset();
    viewport()->update();
}

bool SheetListView::acceptsDrag(const QMimeData* mime) const
{
    // Also checks m_draggable, so turning dragging off during a drag makes the list refuse it.
    return m_draggable && m_draggingIndex && mime && mime->data(mimeType) == m_key;
}

int SheetListView::dropPositionAt(const QPoint& point) const
{
    const QModelIndex index = indexAt(point);
    if (index.isValid()) {
        const int page = pageIndexOf(index);
        // The position is in page indices read from pageIndexRole; for a cell spanning 20 to 60 on
        // page 4, y 30 gives 4 and y 50 gives 5.
        return point.y() < visualRect(index).center().y() ? page : page + 1;
    }
    const int rows = model() ? model()->rowCount() : 0;
    // Above the first cell, as in the top spacing, means position 0; any other empty space gives
    // the row count.
    if (rows > 0 && point.y() < visualRect(model()->index(0, 0)).top())
        return 0;
    return rows;
}

void SheetListView::dragEnterEvent(QDragEnterEvent* event)
{
    if (!acceptsDrag(event->mimeData())) {
        event->ignore();
        return;
    }
    // Accepting on enter is needed for move and drop events to follow.
    event->acceptProposedAction();
}

void SheetListView::dragMoveEvent(QDragMoveEvent* event)
{
    if (!acceptsDrag(event->mimeData())) {
        event->ignore();
        return;
    }
    m_dropTarget = dropPositionAt(event->position().toPoint());
    event->acceptProposedAction();
    viewport()->update();
}

void SheetListView::dragLeaveEvent(QDragLeaveEvent* event)
{
    // Only the line goes; the drag still runs and may come back over the list.
    m_dropTarget.reset();
    viewport()->update();
    event->accept();
}

void SheetListView::dropEvent(QDropEvent* event)
{
    if (!acceptsDrag(event->mimeData())) {
        event->ignore();
        return;
    }
    const int position = dropPositionAt(event->position().toPoint());
    // The drag state is cleared before onDrop runs, so the view is out of it whatever the callback
    // does.
    m_draggingIndex.reset();
    m_dropTarget.reset();
    event->acceptProposedAction();
    if (onDrop)
        onDrop(position);
    viewport()->update();
}

void SheetListView::paintEvent(QPaintEvent* event)
{
    QListView::paintEvent(event);
    if (!m_dropTarget || !model())
        return;
    const int rows = model()->rowCount();
    if (rows == 0)
        return;
    // The line lies in the gap above the sheet it stands before, or below the last one.
    double y;
    // The position is used as a row here; with spacing 5 and row 2's top at 130 the line sits at
    // 125, and a position equal to the row count puts it 5 below the last cell. List mode uses 1.
    if (*m_dropTarget < rows)
        y = visualRect(model()->index(*m_dropTarget, 0)).top() - (m_showsList ? 1 : spacing());
    else
        y = visualRect(model()->index(rows - 1, 0)).bottom() + (m_showsList ? 1 : spacing());
    QPainter painter(viewport());
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(PaneContainerView::accentColor());
    // Drawn 1 pixel in from each edge: a 7-pixel dot at both ends joined by a 3-pixel bar.
    const double left = 1;
    const double right = viewport()->width() - 1;
    painter.drawEllipse(QRectF(left, y - 3.5, 7, 7));
    painter.drawEllipse(QRectF(right - 7, y - 3.5, 7, 7));
    painter.drawRoundedRect(QRectF(left + 7, y - 1.5, right - left - 14, 3), 1.5, 1.5);
}
