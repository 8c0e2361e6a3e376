/*
 * Shows the detail library as an editable table in which a delegate paints every cell and builds
 * one editor for the cell being edited, while the table keeps at most one open row whose drafts
 * hold the unsaved name, company, type and tags. Editors read and write those drafts through
 * draftText and setDraftText. rowFor opens the row on the first write, and commitOpenRow writes it
 * at the commit points chosen by closeEditor, comboCommitted, the tag picker and
 * afterTextEditorClosed. Around a model reset, the text being typed is moved into the drafts, and
 * resync puts the open row and its editor back. Left clicks on the place, menu and tag picker
 * areas are handled before the view's own editing sees them.
 */
#include "DetailBrowserTable.h"

#include "Widgets/ComboField.h"
#include "Widgets/PanelSymbols.h"
#include "Widgets/UtilityWindowStyle.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QTimer>

#include <algorithm>

namespace {

// Height each row asks for. The vertical header adds one pixel for the line that paint leaves
// unfilled at the top of every row.
constexpr int kRowHeight = 28;
// Dynamic property set on every editor to hold its entry's file path. closeEditor and
// editingTextOf use it to find the row again, even after the list has been rebuilt.
const char* pathProperty = "detailFilePath";

// Name and tags are edited in a plain line edit, and the way that editor closes decides when the
// row is written.
bool isTextColumn(int column)
{
    return column == DetailBrowserEntries::NameColumn || column == DetailBrowserEntries::TagsColumn;
}

bool isComboColumn(int column)
{
    // Company and type are edited in a ComboField, and its own committed signal writes the row.
    return column == DetailBrowserEntries::CompanyColumn || column == DetailBrowserEntries::TypeColumn;
}

// Paints the rows and makes the editor of the one cell being edited.
class RowDelegate : public QStyledItemDelegate
{
public:
    // Parented to the table, so it is deleted with it.
    RowDelegate(DetailBrowserTable& table, DetailBrowserEntries& entries)
        : QStyledItemDelegate(&table), m_table(table), m_entries(entries)
    {
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        // The top pixel is left unpainted, which gives the separator line between rows.
        const QRect row = option.rect.adjusted(0, 1, 0, 0);
        painter->fillRect(row, UtilityWindowStyle::grey(0.21));
        const QRect cell = row.adjusted(3, 2, -3, -2);
        const int column = index.column();
        // Goes through cellText, so the open row shows its unsaved drafts rather than the stored
        // values.
        const QString text = m_table.cellText(index);
        if (column == DetailBrowserEntries::PlaceColumn) {
            const QImage preview = index.data(Qt::DecorationRole).value<QImage>();
            const QRect box = cell.adjusted(2, 0, -2, 0);
            if (preview.isNull()) {
                painter->fillRect(box, UtilityWindowStyle::grey(0.32));
            } else {
                // Fits the preview inside the box keeping its proportions, then centres it. For
                // example, a 100×50 image in a 46×24 box is drawn at 46×23.
                const QSize size = preview.size().scaled(box.size(), Qt::KeepAspectRatio);
                const QRect target(box.center() - QPoint(size.width() / 2, size.height() / 2), size);
                painter->setRenderHint(QPainter::SmoothPixmapTransform);
                painter->drawImage(target, preview);
            }
        } else if (isTextColumn(column) || isComboColumn(column)) {
            QPainterPath field;
            QRect fieldRect = cell;
            // Tags stop short of the picker's plus symbol, matching the editor's rectangle in
            // updateEditorGeometry.
            if (column == DetailBrowserEntries::TagsColumn)
                fieldRect.setRight(DetailBrowserTable::tagPickerRect(option.rect).left() - 2);
            field.addRoundedRect(fieldRect, 3, 3);
            painter->fillPath(field, UtilityWindowStyle::grey(0.17));
            painter->setFont(UtilityWindowStyle::font(10));
            painter->setPen(text.isEmpty() ? UtilityWindowStyle::secondaryText() : UtilityWindowStyle::grey(0.9));
            // An empty field shows its placeholder in the secondary colour, so painted cells look
            // like idle line edits.
            const QString shown = text.isEmpty() ? placeholder(column) : text;
            painter->drawText(fieldRect.adjusted(4, 0, -4, 0), Qt::AlignLeft | Qt::AlignVCenter,
                              painter->fontMetrics().elidedText(shown, Qt::ElideRight, fieldRect.width() - 8));
            if (column == DetailBrowserEntries::TagsColumn) {
                // The plus is drawn at 30% opacity when tagCandidates finds no known tag left to
                // add to this row's text.
                const bool any = !DetailInfoDrafts::tagCandidates(m_entries.controller().allTags(), text).isEmpty();
                QColor ink = UtilityWindowStyle::grey(0.85);
                ink.setAlphaF(any ? 1.0 : 0.3);
                PanelSymbols::paint(*painter, PanelSymbols::Symbol::plus,
                                    DetailBrowserTable::tagPickerRect(option.rect).adjusted(2, 2, -2, -2), ink);
            }
        } else if (column == DetailBrowserEntries::MenuColumn) {
            PanelSymbols::paint(*painter, PanelSymbols::Symbol::ellipsis, QRectF(cell).adjusted(3, 2, -3, -2),
                                UtilityWindowStyle::grey(0.85));
        } else {
            // Added and modified dates use a monospaced font so their digits line up down the
            // column.
            const bool date =
                column == DetailBrowserEntries::AddedColumn || column == DetailBrowserEntries::ModifiedColumn;
            painter->setFont(date ? UtilityWindowStyle::monospaceFont(9) : UtilityWindowStyle::font(9));
            painter->setPen(UtilityWindowStyle::secondaryText());
            painter->drawText(cell, Qt::AlignLeft | Qt::AlignVCenter,
                              painter->fontMetrics().elidedText(text, Qt::ElideRight, cell.width()));
        }
        painter->restore();
    }

    // Every row reports the same height. The width is ignored because the header sets the column
    // widths.
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override { return QSize(40, kRowHeight); }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const override
    {
        // No editor when the row has no entry behind it.
        const DetailLibraryStore::Entry* entry = m_entries.entry(index.row());
        if (!entry)
            return nullptr;
        QWidget* editor = nullptr;
        if (isComboColumn(index.column())) {
            auto* combo = new ComboField(placeholder(index.column()), parent);
            combo->setItems(index.column() == DetailBrowserEntries::CompanyColumn
                                ? m_entries.controller().allCompanies()
                                : m_entries.controller().allDetailTypes());
            // The handler captures the path and column rather than the index, because a rescan can
            // move the row before the box commits. The QPointer makes a late commit do nothing
            // once the table is gone.
            const QString path = entry->fileURL;
            const int column = index.column();
            QPointer<DetailBrowserTable> table(&m_table);
            connect(combo, &ComboField::committed, combo, [table, path, column](const QString& text) {
                if (table)
                    table->comboCommitted(path, column, text);
            });
            editor = combo;
        } else {
            auto* field = new QLineEdit(parent);
            field->setFrame(false);
            field->setPlaceholderText(placeholder(index.column()));
            field->setAccessibleName(placeholder(index.column()));
            editor = field;
        }
        editor->setFont(UtilityWindowStyle::font(10));
        // Set on both kinds of editor. closeEditor reads it to decide which row the closing editor
        // belonged to.
        editor->setProperty(pathProperty, entry->fileURL);
        return editor;
    }

    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        // Editors start from the draft text, which equals the stored value unless this row is open
        // with changes.
        if (auto* combo = qobject_cast<ComboField*>(editor))
            combo->setText(m_table.draftText(index));
        else if (auto* field = qobject_cast<QLineEdit*>(editor))
            field->setText(m_table.draftText(index));
    }

    void setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex& index) const override
    {
        // Nothing is written to the model. The text only goes into the row's drafts, and writing
        // waits for a commit point.
        if (auto* combo = qobject_cast<ComboField*>(editor))
            m_table.setDraftText(index, combo->text());
        else if (auto* field = qobject_cast<QLineEdit*>(editor))
            m_table.setDraftText(index, field->text());
    }

    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override
    {
        // The editor is inset to sit over the rounded field that paint draws.
        QRect rect = option.rect.adjusted(3, 3, -3, -2);
        if (index.column() == DetailBrowserEntries::TagsColumn)
            rect.setRight(DetailBrowserTable::tagPickerRect(option.rect).left() - 2);
        editor->setGeometry(rect);
    }

protected:
    // Returning false passes Escape on to the box itself, instead of letting the base filter close
    // the editor with a revert hint.
    bool eventFilter(QObject* object, QEvent* event) override
    {
        // The company and type boxes restore their own text on Escape, and end editing.
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape &&
            qobject_cast<ComboField*>(object))
            return false;
        return QStyledItemDelegate::eventFilter(object, event);
    }

private:
    // Returns an empty string for columns without an editable field.
    static QString placeholder(int column)
    {
        switch (column) {
        case DetailBrowserEntries::NameColumn:
            return QStringLiteral("Name");
        case DetailBrowserEntries::CompanyColumn:
            return QStringLiteral("Company");
        case DetailBrowserEntries::TypeColumn:
            return QStringLiteral("Type");
        case DetailBrowserEntries::TagsColumn:
            return QStringLiteral("Tags, comma separated");
        default:
            return QString();
        }
    }

    DetailBrowserTable& m_table;
    DetailBrowserEntries& m_entries;
};

} // namespace

DetailBrowserTable::DetailBrowserTable(DetailBrowserEntries& entries, Place place, MenuItems menuItems, QWidget* parent)
    : QTableView(parent), m_entries(entries), m_place(std::move(place)), m_menuItems(std::move(menuItems))
{
    setAccessibleName(QStringLiteral("Details"));
    setModel(&entries);
    setItemDelegate(new RowDelegate(*this, entries));
    setShowGrid(false);
    setWordWrap(false);
    // With no selection, the current index only marks where the editor is.
    setSelectionMode(QAbstractItemView::NoSelection);
    // CurrentChanged and AnyKeyPressed make moving into a cell or typing in it open its editor
    // straight away.
    setEditTriggers(QAbstractItemView::CurrentChanged | QAbstractItemView::SelectedClicked |
                    QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::AnyKeyPressed);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setFrameShape(QFrame::NoFrame);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // One pixel more than the delegate's height, for the separator line left unpainted in paint.
    verticalHeader()->setDefaultSectionSize(kRowHeight + 1);
    QHeaderView* header = horizontalHeader();
    header->setSectionsClickable(true);
    header->setHighlightSections(false);
    header->setMinimumSectionSize(20);
    // Every column but name and tags gets a fixed width here, and shareFreeWidth gives those two
    // whatever remains.
    const QList<std::pair<int, int>> widths{
        {DetailBrowserEntries::PlaceColumn, 56},  {DetailBrowserEntries::CompanyColumn, 116},
        {DetailBrowserEntries::TypeColumn, 106},  {DetailBrowserEntries::FolderColumn, 90},
        {DetailBrowserEntries::AddedColumn, 116}, {DetailBrowserEntries::ModifiedColumn, 116},
        {DetailBrowserEntries::MenuColumn, 32}};
    for (const auto& [column, width] : widths) {
        header->setSectionResizeMode(column, QHeaderView::Fixed);
        header->resizeSection(column, width);
    }
    // Fixed as well, so their widths come only from shareFreeWidth and cannot be dragged.
    header->setSectionResizeMode(DetailBrowserEntries::NameColumn, QHeaderView::Fixed);
    header->setSectionResizeMode(DetailBrowserEntries::TagsColumn, QHeaderView::Fixed);
    shareFreeWidth();
    connect(&entries, &QAbstractItemModel::modelAboutToBeReset, this, [this] {
        // A rescan must not take away what is being typed: the text goes into the row's
        // drafts, and the editor comes back in the same cell once the new list is in.
        m_reopen.reset();
        // There is nothing to keep unless an editor is open and a row is open.
        if (state() != QAbstractItemView::EditingState || !m_open)
            return;
        const QModelIndex current = currentIndex();
        if (QWidget* editor = indexWidget(current); editor && current.isValid()) {
            // commitData runs setModelData, which moves the editor's text into the drafts. The
            // column is remembered so resync can reopen the editor there.
            commitData(editor);
            m_reopen = current.column();
        }
    });
    // After the reset, resync finds the open row again and restores or reloads its drafts.
    connect(&entries, &QAbstractItemModel::modelReset, this, &DetailBrowserTable::resync);
}

QRect DetailBrowserTable::tagPickerRect(const QRect& cell)
{
    // A 16×16 square, vertically centred, ending four pixels inside the cell's right edge. For a
    // cell spanning x=300..399, it covers x=380..395.
    return QRect(cell.right() - 19, cell.center().y() - 8, 16, 16);
}

QString DetailBrowserTable::cellText(const QModelIndex& index) const
{
    const DetailLibraryStore::Entry* entry = m_entries.entry(index.row());
    // Only the text and combo columns of the open row show drafts. Every other cell shows the
    // model's display text.
    if (entry && m_open && m_open->entry().record.id == entry->record.id &&
        (isTextColumn(index.column()) || isComboColumn(index.column())))
        return draftText(index);
    return index.data().toString();
}

QString DetailBrowserTable::draftText(const QModelIndex& index) const
{
    const DetailLibraryStore::Entry* entry = m_entries.entry(index.row());
    if (!entry)
        return QString();
    // Rows other than the open one get drafts built fresh from their stored record, so reading
    // never opens a row.
    const DetailInfoDrafts drafts = m_open && m_open->entry().record.id == entry->record.id
                                        ? m_open->drafts()
                                        : DetailInfoDrafts::of(entry->record);
    switch (index.column()) {
    case DetailBrowserEntries::NameColumn:
        return drafts.name;
    case DetailBrowserEntries::CompanyColumn:
        return drafts.company;
    case DetailBrowserEntries::TypeColumn:
        return drafts.type;
    case DetailBrowserEntries::TagsColumn:
        return drafts.tags;
    default:
        return QString();
    }
}

DetailListRow& DetailBrowserTable::rowFor(const QModelIndex& index)
{
    const DetailLibraryStore::Entry* entry = m_entries.entry(index.row());
    Q_ASSERT(entry);
    // Opening a different row replaces the open one, dropping any of its drafts not yet committed.
    if (!m_open || m_open->entry().record.id != entry->record.id)
        m_open.emplace(m_entries.controller(), *entry);
    return *m_open;
}

void DetailBrowserTable::setDraftText(const QModelIndex& index, const QString& text)
{
    if (!m_entries.entry(index.row()))
        return;
    DetailInfoDrafts& drafts = rowFor(index).drafts();
    switch (index.column()) {
    case DetailBrowserEntries::NameColumn:
        drafts.name = text;
        break;
    case DetailBrowserEntries::CompanyColumn:
        drafts.company = text;
        break;
    case DetailBrowserEntries::TypeColumn:
        drafts.type = text;
        break;
    case DetailBrowserEntries::TagsColumn:
        drafts.tags = text;
        break;
    default:
        break;
    }
    // Repaints just this cell so the new draft shows at once.
    viewport()->update(visualRect(index));
}

void DetailBrowserTable::comboCommitted(const QString& filePath, int column, const QString& text)
{
    // Looked up by path because the row may have moved since the box was created. A file that is
    // no longer listed is ignored.
    const int row = m_entries.rowOfFile(filePath);
    if (row < 0)
        return;
    setDraftText(m_entries.index(row, column), text);
    // A settled company or type writes the row at once.
    commitOpenRow();
}

void DetailBrowserTable::commitOpenRow()
{
    if (m_open)
        m_open->commit();
}

bool DetailBrowserTable::editingTextOf(const QString& filePath) const
{
    if (state() != QAbstractItemView::EditingState)
        return false;
    const QModelIndex current = currentIndex();
    QWidget* editor = indexWidget(current);
    // Counts only name and tags editors, and only those whose path property matches the given
    // file.
    return editor && isTextColumn(current.column()) && editor->property(pathProperty).toString() == filePath;
}

void DetailBrowserTable::resizeEvent(QResizeEvent* event)
{
    QTableView::resizeEvent(event);
    shareFreeWidth();
}

void DetailBrowserTable::shareFreeWidth()
{
    constexpr int minimumName = 150;
    constexpr int minimumTags = 90;
    QHeaderView* header = horizontalHeader();
    int fixed = 0;
    for (int column = 0; column < header->count(); ++column) {
        if (column != DetailBrowserEntries::NameColumn && column != DetailBrowserEntries::TagsColumn)
            fixed += header->sectionSize(column);
    }
    // For example, a 1000 px viewport whose other columns take 632 px leaves 368. Name gets
    // max(150, 220) = 220 and tags get max(90, 148) = 148. When little width is free, the minimums
    // win, the columns overflow and the horizontal scroll bar appears.
    const int free = std::max(0, viewport()->width() - fixed);
    const int name = std::max(minimumName, free * 3 / 5);
    header->resizeSection(DetailBrowserEntries::NameColumn, name);
    header->resizeSection(DetailBrowserEntries::TagsColumn, std::max(minimumTags, free - name));
}

void DetailBrowserTable::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint)
{
    // The path and the editor's kind are read before the editor is handed to the base class.
    const QString path = editor->property(pathProperty).toString();
    const QModelIndex index = m_entries.index(m_entries.rowOfFile(path), currentIndex().column());
    // Line edits are only made for name and tags. Every other editor is a ComboField.
    const bool text = qobject_cast<QLineEdit*>(editor) != nullptr;
    QTableView::closeEditor(editor, hint);
    if (!text) {
        // A box settled its value: the row is written (nothing when nothing changed).
        commitOpenRow();
        return;
    }
    if (hint == QAbstractItemDelegate::RevertModelCache) {
        // Escape drops every edit of the row not yet written.
        if (m_open)
            m_open->loadDrafts();
        viewport()->update();
        return;
    }
    // Return in a name or tags field writes the row right away.
    if (hint == QAbstractItemDelegate::SubmitModelCache) {
        commitOpenRow();
        return;
    }
    Q_UNUSED(index);
    // The focus left the field: unless it went to the row's other text field, the row is
    // written once the new focus has settled.
    QPointer<DetailBrowserTable> self(this);
    // Deferred to a later turn of the event loop, so that any editor opened by the focus move, or
    // the tag picker, already exists when afterTextEditorClosed checks. The path, not the index,
    // survives a reset in between.
    QTimer::singleShot(0, this, [self, path] {
        if (self)
            self->afterTextEditorClosed(path);
    });
}

void DetailBrowserTable::afterTextEditorClosed(const QString& filePath)
{
    // Skips the write while the same row's name or tags field is being edited, or while the tag
    // picker is open. The picker calls back here when it hides.
    if (editingTextOf(filePath) || m_tagMenu)
        return;
    // Writes only if the open row still belongs to this file.
    if (m_open && m_open->entry().fileURL == filePath)
        commitOpenRow();
}

void DetailBrowserTable::resync()
{
    // Finds the open row again by record id, since a rescan can reorder the entries.
    if (!m_open)
        return;
    const QUuid id = m_open->entry().record.id;
    int row = -1;
    for (int r = 0; r < m_entries.rowCount(); ++r) {
        if (m_entries.entry(r)->record.id == id) {
            row = r;
            break;
        }
    }
    if (row < 0) {
        // The detail is no longer listed, so its drafts are dropped.
        m_open.reset();
        return;
    }
    m_open->setEntry(*m_entries.entry(row));
    // When an editor is to reappear, the drafts are kept as they are, so the typed text comes back
    // with it. Otherwise, at the end, they are reloaded from the refreshed record.
    if (m_reopen) {
        const QModelIndex index = m_entries.index(row, *m_reopen);
        m_reopen.reset();
        setCurrentIndex(index);
        // edit opens the editor, whose setEditorData reads the kept drafts. Focus is given
        // explicitly so typing can continue.
        edit(index);
        if (QWidget* editor = indexWidget(index))
            editor->setFocus();
        return;
    }
    m_open->loadDrafts();
}

void DetailBrowserTable::openTagPicker(const QModelIndex& index)
{
    const DetailLibraryStore::Entry* entry = m_entries.entry(index.row());
    if (!entry)
        return;
    // The tags being typed belong to the row before the picker adds to them.
    if (state() == QAbstractItemView::EditingState) {
        if (QWidget* editor = indexWidget(currentIndex())) {
            commitData(editor);
            // The base class's closeEditor is called with NoHint, bypassing this class's override,
            // so nothing is committed or reverted at this point.
            QTableView::closeEditor(editor, QAbstractItemDelegate::NoHint);
        }
    }
    const QString path = entry->fileURL;
    // Candidates are worked out from the draft tags, so tags typed but not yet written are not
    // offered again.
    const QString tags = draftText(m_entries.index(index.row(), DetailBrowserEntries::TagsColumn));
    const QStringList candidates = DetailInfoDrafts::tagCandidates(m_entries.controller().allTags(), tags);
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setAccessibleName(QStringLiteral("Add an existing tag"));
    for (const QString& tag : candidates) {
        // Each choice finds the row again by path, appends the tag to the current draft with
        // addingTag, and writes the row.
        menu->addAction(tag, this, [this, path, tag] {
            const int row = m_entries.rowOfFile(path);
            if (row < 0)
                return;
            const QModelIndex tagsIndex = m_entries.index(row, DetailBrowserEntries::TagsColumn);
            setDraftText(tagsIndex, DetailInfoDrafts::addingTag(draftText(tagsIndex), tag));
            commitOpenRow();
        });
    }
    // While this is set, afterTextEditorClosed leaves the row unwritten.
    m_tagMenu = menu;
    QPointer<DetailBrowserTable> self(this);
    connect(menu, &QMenu::aboutToHide, this, [self, path] {
        // Cleared on a later turn of the event loop, after the menu has finished handling its own
        // events. The row then gets the same commit check as a closed text field.
        QTimer::singleShot(0, self, [self, path] {
            if (!self)
                return;
            self->m_tagMenu = nullptr;
            self->afterTextEditorClosed(path);
        });
    });
    const QRect cell = visualRect(m_entries.index(index.row(), DetailBrowserEntries::TagsColumn));
    menu->popup(viewport()->mapToGlobal(tagPickerRect(cell).bottomLeft()));
}

bool DetailBrowserTable::viewportEvent(QEvent* event)
{
    // Left clicks on the place column, the menu column or the tag picker consume all three mouse
    // event kinds. The view therefore never opens an editor or moves the current index for them.
    // Other buttons and cells fall through to the view.
    if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease ||
        event->type() == QEvent::MouseButtonDblClick) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        const QModelIndex index = indexAt(mouse->position().toPoint());
        const DetailLibraryStore::Entry* entry = index.isValid() ? m_entries.entry(index.row()) : nullptr;
        if (entry && mouse->button() == Qt::LeftButton) {
            const int column = index.column();
            const bool picker = column == DetailBrowserEntries::TagsColumn &&
                                tagPickerRect(visualRect(index)).contains(mouse->position().toPoint());
            if (column == DetailBrowserEntries::PlaceColumn || column == DetailBrowserEntries::MenuColumn || picker) {
                // Menus open on press.
                if (event->type() == QEvent::MouseButtonPress) {
                    if (picker) {
                        openTagPicker(index);
                    } else if (column == DetailBrowserEntries::MenuColumn) {
                        auto* menu = new QMenu(this);
                        menu->setAttribute(Qt::WA_DeleteOnClose);
                        PullDownMenu::fill(menu, m_menuItems(*entry));
                        menu->popup(viewport()->mapToGlobal(visualRect(index).bottomLeft()));
                    }
                } else if (event->type() == QEvent::MouseButtonRelease && column == DetailBrowserEntries::PlaceColumn) {
                    const DetailRecord record = entry->record;
                    m_place(record);
                }
                return true;
            }
        }
    }
    return QTableView::viewportEvent(event);
}
