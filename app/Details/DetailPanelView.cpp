/*
 * Turns mouse and keyboard input on the panel's list into signals and folder toggles, and keeps
 * the rename field. A press on a detail's body only records m_pressedRow, and the release emits
 * detailClicked only over that same row; headers and "…" buttons act on the press itself. The
 * rename field follows the controller's renamingEntryID. syncRenameField creates or drops the
 * field, and placeRenameField moves it over the row's name rectangle after each reset, layout
 * change, resize, scroll and show. Return and Escape close the field and clear the controller's
 * ID.
 */
#include "DetailPanelView.h"

#include "DetailPanelDelegate.h"
#include "DetailPanelModel.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>

DetailPanelView::DetailPanelView(DetailPanelModel* model, QWidget* parent)
    : QListView(parent), m_model(model), m_delegate(new DetailPanelDelegate(model, this))
{
    setModel(model);
    setItemDelegate(m_delegate);
    // Without selection, editing or focus, the view only draws and reports rows; the overrides
    // below do all the click handling.
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setFocusPolicy(Qt::NoFocus);
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Rows are laid out again on resize, and items differ in size because headers, details and
    // hint rows have different heights.
    setResizeMode(QListView::Adjust);
    setUniformItemSizes(false);
    setSpacing(0);
    setMouseTracking(true);
    // The viewport and the list are transparent, so whatever lies behind the panel shows through.
    viewport()->setAutoFillBackground(false);
    setStyleSheet(QStringLiteral("QListView { background: transparent; border: none; }"));

    // A rescan landing while the button is down lists the rows anew: another detail may lie
    // at the pressed row, so the press is forgotten.
    connect(model, &QAbstractItemModel::modelAboutToBeReset, this, [this] { m_pressedRow = -1; });
    // After a reset the detail being renamed may now be shown or hidden. Syncing here also creates
    // the field once a rescan first lists that detail.
    connect(model, &QAbstractItemModel::modelReset, this, &DetailPanelView::syncRenameField);
    connect(&model->controller(), &DetailLibraryController::renamingEntryIDChanged, this, [this] {
        syncRenameField();
        viewport()->update();
    });
}

// In grid mode items flow left to right and wrap with card spacing; in list mode they run top to
// bottom with no spacing. doItemsLayout lays them out at once, so the field is placed against the
// new rectangles.
void DetailPanelView::setShowsGrid(bool grid)
{
    m_delegate->showsGrid = grid;
    setFlow(grid ? QListView::LeftToRight : QListView::TopToBottom);
    setWrapping(grid);
    setSpacing(grid ? DetailPanelDelegate::kCardSpacing : 0);
    doItemsLayout();
    placeRenameField();
}

QRect DetailPanelView::detailRect(int row) const
{
    // Headers, hints and the no-match line use the whole item rectangle; only details are inset by
    // the delegate, which also indents rows by depth.
    const QRect item = visualRect(m_model->index(row));
    if (m_model->row(row).kind != DetailPanelModel::RowKind::detail)
        return item;
    return DetailPanelDelegate::detailRect(item, m_model->row(row).depth, m_delegate->showsGrid);
}

QRect DetailPanelView::menuButtonRect(int row) const
{
    const DetailPanelModel::Row& shown = m_model->row(row);
    if (shown.kind == DetailPanelModel::RowKind::folder)
        return DetailPanelDelegate::folderMenuRect(visualRect(m_model->index(row)), shown.depth);
    return DetailPanelDelegate::menuButtonRect(detailRect(row), m_delegate->showsGrid);
}

// --- Clicks ------------------------------------------------------------------------------------

void DetailPanelView::mousePressEvent(QMouseEvent* event)
{
    // Every press forgets the pending one first, so a right-button press, or a press that acts at
    // once, cannot be completed later by a release.
    m_pressedRow = -1;
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint at = event->position().toPoint();
    const QModelIndex index = indexAt(at);
    if (!index.isValid())
        return;
    const DetailPanelModel::Row& shown = m_model->row(index.row());
    if (shown.kind == DetailPanelModel::RowKind::folder) {
        // The folder's "…" opens its menu below the button; a press anywhere else on the header
        // toggles the folder at once, without waiting for the release.
        const QRect button = menuButtonRect(index.row());
        if (button.contains(at)) {
            emit menuRequested(index.row(), viewport()->mapToGlobal(button.bottomLeft()));
            return;
        }
        if (const DetailLibraryModel::Folder* folder = m_model->folder(index.row())) {
            DetailLibraryController& library = m_model->controller();
            library.setFolderExpanded(*folder, !library.isFolderExpanded(*folder));
        }
        return;
    }
    // Presses in a row's indent margin, or on the hint and no-match lines, do nothing.
    if (shown.kind != DetailPanelModel::RowKind::detail || !detailRect(index.row()).contains(at))
        return;
    const DetailLibraryModel::Entry* detail = m_model->entry(index.row());
    const bool renaming = detail && m_model->controller().renamingEntryID() == detail->fileURL;
    const QRect button = menuButtonRect(index.row());
    // While the detail is being renamed, its "…" area opens no menu; the press counts as a press
    // on the body instead.
    if (!renaming && button.contains(at)) {
        emit menuRequested(index.row(), viewport()->mapToGlobal(button.bottomLeft()));
        return;
    }
    m_pressedRow = index.row();
}

void DetailPanelView::mouseReleaseEvent(QMouseEvent* event)
{
    // The pending press is taken and cleared. A release off the row, or outside its rectangle,
    // cancels the click.
    const int pressed = m_pressedRow;
    m_pressedRow = -1;
    if (pressed < 0 || event->button() != Qt::LeftButton)
        return;
    const QPoint at = event->position().toPoint();
    if (indexAt(at).row() == pressed && detailRect(pressed).contains(at))
        emit detailClicked(pressed);
}

// Qt sends press, release, double-click, release. Routing the double-click through mousePressEvent
// sets m_pressedRow again, so the second release also emits detailClicked.
void DetailPanelView::mouseDoubleClickEvent(QMouseEvent* event)
{
    // Two quick clicks are two clicks: a header opens and closes again, a detail is armed.
    mousePressEvent(event);
}

void DetailPanelView::contextMenuEvent(QContextMenuEvent* event)
{
    // A right click, or the Menu key on the current row, opens the menu its "…" opens: the
    // way to it for the keyboard and a screen reader, which find no button.
    const QModelIndex index = event->reason() == QContextMenuEvent::Mouse ? indexAt(event->pos()) : currentIndex();
    // Only details and folders have a menu. For any other row the event is ignored so that it can
    // go on to the parent widget.
    if (!index.isValid() || (m_model->row(index.row()).kind != DetailPanelModel::RowKind::detail &&
                             m_model->row(index.row()).kind != DetailPanelModel::RowKind::folder)) {
        event->ignore();
        return;
    }
    event->accept();
    // A mouse click puts the menu at the cursor; the Menu key puts it under the row's "…" button,
    // as a click on that button would.
    emit menuRequested(index.row(), event->reason() == QContextMenuEvent::Mouse
                                        ? event->globalPos()
                                        : viewport()->mapToGlobal(menuButtonRect(index.row()).bottomLeft()));
}

void DetailPanelView::resizeEvent(QResizeEvent* event)
{
    // In the grid, a card's width depends on the viewport's width, so the items must be laid out
    // again.
    QListView::resizeEvent(event);
    // Card widths follow the column's width.
    if (m_delegate->showsGrid)
        doItemsLayout();
    placeRenameField();
}

void DetailPanelView::scrollContentsBy(int dx, int dy)
{
    // The field's place is recomputed from the row's visual rectangle, so it matches the row after
    // the scroll.
    QListView::scrollContentsBy(dx, dy);
    placeRenameField();
}

void DetailPanelView::showEvent(QShowEvent* event)
{
    QListView::showEvent(event);
    // While the view is hidden, placeRenameField holds back focus; placing the field on show gives
    // it the pending focus.
    placeRenameField();
}

// --- The rename field --------------------------------------------------------------------------

void DetailPanelView::syncRenameField()
{
    const std::optional<QString> wanted = m_model->controller().renamingEntryID();
    // A different ID, including none, replaces the open field and drops the text typed into it.
    if (m_renameField && m_renamePath != wanted) {
        // Another detail's name opens, or the renaming ended elsewhere: what was typed is
        // dropped.
        closeRenameField();
    }
    if (!wanted)
        return;
    const int row = m_model->rowOfDetail(*wanted);
    // A field is created only once the detail has a row; until then a later reset calls this
    // again. The current name is filled in and selected, so typing replaces it.
    if (!m_renameField && row >= 0) {
        auto* field = new QLineEdit(viewport());
        field->setPlaceholderText(tr("Detail name"));
        field->setAccessibleName(tr("Detail name"));
        field->setAttribute(Qt::WA_MacSmallSize);
        field->setText(m_model->entry(row)->record.name);
        field->selectAll();
        // The filter catches Return and Escape; see eventFilter.
        field->installEventFilter(this);
        m_renameField = field;
        m_renamePath = wanted;
        // Focus waits for placeRenameField, because the view may not be visible yet.
        m_renameNeedsFocus = true;
    }
    placeRenameField();
}

void DetailPanelView::placeRenameField()
{
    if (!m_renameField || !m_renamePath)
        return;
    const int row = m_model->rowOfDetail(*m_renamePath);
    if (row < 0) {
        // Not shown (a search hides it, or its folder is closed): it waits.
        m_renameField->hide();
        return;
    }
    const QRect name = DetailPanelDelegate::nameRect(detailRect(row), m_delegate->showsGrid);
    // The field is 20 pixels tall and centred on the name: a name rectangle centred at y 40 gives
    // a field from 30 to 50.
    m_renameField->setGeometry(name.left(), name.center().y() - 10, name.width(), 20);
    m_renameField->show();
    // Focus is given once, so moving the field later does not take focus back from elsewhere.
    if (m_renameNeedsFocus && isVisible()) {
        m_renameNeedsFocus = false;
        m_renameField->setFocus(Qt::OtherFocusReason);
    }
}

void DetailPanelView::closeRenameField()
{
    // The members are cleared before the field goes, so a nested call sees no field. deleteLater
    // is used because this can run inside the field's own key handling.
    QLineEdit* field = m_renameField;
    m_renameField = nullptr;
    m_renamePath.reset();
    if (!field)
        return;
    field->removeEventFilter(this);
    field->hide();
    field->deleteLater();
}

void DetailPanelView::commitRenameField()
{
    if (!m_renameField || !m_renamePath)
        return;
    // The path, the text and a copy of the entry are taken before closing, which clears
    // m_renamePath; the entry is copied by value.
    const QString path = *m_renamePath;
    const QString draft = m_renameField->text();
    const int row = m_model->rowOfDetail(path);
    const std::optional<DetailLibraryModel::Entry> detail =
        row >= 0 ? std::optional<DetailLibraryModel::Entry>(*m_model->entry(row)) : std::nullopt;
    closeRenameField();
    DetailLibraryController& library = m_model->controller();
    // The controller's ID is cleared only if it still names this file. If the detail is no longer
    // shown, nothing is renamed and the text is dropped.
    if (library.renamingEntryID() == path)
        library.setRenamingEntryID(std::nullopt);
    if (detail)
        library.rename(*detail, draft);
}

bool DetailPanelView::eventFilter(QObject* watched, QEvent* event)
{
    // Only key presses sent to the field are caught. Returning true keeps Return and Escape from
    // reaching the line edit.
    if (watched == m_renameField && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            commitRenameField();
            return true;
        }
        if (key == Qt::Key_Escape) {
            // The path is copied first, because closeRenameField resets m_renamePath.
            const std::optional<QString> path = m_renamePath;
            closeRenameField();
            if (m_model->controller().renamingEntryID() == path)
                m_model->controller().setRenamingEntryID(std::nullopt);
            return true;
        }
    }
    return QListView::eventFilter(watched, event);
}
