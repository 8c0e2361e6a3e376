/*
 * Shows the filtered details as a wrapping grid of cards, in a QListView over the place column of
 * DetailBrowserEntries. CardDelegate sizes and paints each card from its row's entry, and makes
 * the editor for the card being renamed or having its info edited. Which card that is lives in the
 * library controller, and syncEditors opens or closes a persistent editor whenever that state or
 * the row list changes. relayout fits the card width to the viewport. viewportEvent turns left
 * clicks into placing a detail or opening its action menu, and hovering into tooltips.
 */
#include "DetailBrowserGrid.h"

#include "DetailCard.h"
#include "DetailInfoEditor.h"

#include "Widgets/PanelSectionHeader.h"
#include "Widgets/PanelSymbols.h"
#include "Widgets/UtilityWindowStyle.h"

#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QToolTip>

namespace {

constexpr int cardGap = 7; // half the gap between cards
// Height in pixels of one line of the name; a long name takes two.
constexpr int nameLine = 14;
// Height in pixels of each smaller line under the name: the organising, folder, origin and tags
// lines.
constexpr int smallLine = 12;

class CardDelegate : public QStyledItemDelegate
{
public:
    CardDelegate(DetailBrowserGrid& grid, DetailBrowserEntries& entries)
        : QStyledItemDelegate(&grid), m_grid(grid), m_entries(entries)
    {
    }

    // The preview is 72 percent of the card width, so a 200-pixel card gets a 144-pixel preview.
    // menuButtonRect repeats this ratio, so the two must change together.
    int previewHeight() const { return int(m_grid.cardWidth() * 0.72); }

    bool isRenaming(const DetailLibraryStore::Entry& entry) const
    {
        // Info editing takes precedence: a card marked for both counts only as editing info, so
        // only one kind of editor is ever made for it.
        return !isEditingInfo(entry) && m_entries.controller().renamingEntryID() == entry.fileURL;
    }
    bool isEditingInfo(const DetailLibraryStore::Entry& entry) const
    {
        return m_entries.controller().editingInfoEntryID() == entry.fileURL;
    }

    int linesHeight(const DetailLibraryStore::Entry& entry) const
    {
        const DetailRecord& record = entry.record;
        const QFontMetrics name(UtilityWindowStyle::font(11, QFont::Medium));
        // The height estimate decides between one and two name lines before paint runs. On a
        // 180-pixel card a name wider than 156 pixels takes two lines, so the height starts at 2 ×
        // 14 + 12 = 40 before the optional lines.
        const int nameLines = name.horizontalAdvance(record.name) > m_grid.cardWidth() - 24 ? 2 : 1;
        int height = nameLines * nameLine + smallLine; // the name and the folder label
        if (DetailCard::organisingLine(record))
            height += smallLine;
        if (DetailCard::originLine(record))
            height += smallLine;
        if (!record.tags.isEmpty())
            height += smallLine;
        return height;
    }

    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const override
    {
        const DetailLibraryStore::Entry* entry = m_entries.entry(index.row());
        if (!entry)
            return {};
        int lower = linesHeight(*entry);
        // While the card holds an editor, the lower part is sized for the editor instead of the
        // text lines. The info editor gets 5 × 24 + 4 × 3 = 132 pixels, and the name field gets
        // 24.
        if (isEditingInfo(*entry))
            lower = 5 * 24 + 4 * 3;
        else if (isRenaming(*entry))
            lower = 24;
        // A card is its preview, a 5-pixel gap, then the lower part. Heights differ from card to
        // card, which is why uniform item sizes are off in the constructor.
        return QSize(m_grid.cardWidth(), previewHeight() + 5 + lower);
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const DetailLibraryStore::Entry* entry = m_entries.entry(index.row());
        if (!entry)
            return;
        const DetailRecord& record = entry->record;
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        const QRect card = option.rect;
        const QRect previewBox(card.left(), card.top(), card.width(), previewHeight());
        QPainterPath rounded;
        rounded.addRoundedRect(previewBox, 4, 4);
        // A paint never waits for a preview: grey until the drawn one lands.
        const QImage preview = m_entries.controller().browserPreviewIfReady(record, m_grid.thumbSize());
        if (preview.isNull()) {
            painter->fillPath(rounded, UtilityWindowStyle::grey(0.32));
        } else {
            painter->fillPath(rounded, Qt::white);
            // Clipping keeps the image inside the rounded corners; it is switched off again before
            // the text below is drawn.
            painter->setClipPath(rounded);
            // The image's size in device-independent pixels is scaled to fit the box, keeping its
            // aspect, then centred. A 400×200 image at ratio 2 counts as 200×100. In a 180×130 box
            // it becomes 180×90, with 20 pixels above and below.
            const QSize size =
                (preview.size() / preview.devicePixelRatio()).scaled(previewBox.size(), Qt::KeepAspectRatio);
            const QRect target(previewBox.center() - QPoint(size.width() / 2, size.height() / 2), size);
            painter->setRenderHint(QPainter::SmoothPixmapTransform);
            painter->drawImage(target, preview);
            painter->setClipping(false);
        }
        // With an editor open over the card's lower part, only the preview is painted, so no text
        // is drawn under the editor.
        if (isEditingInfo(*entry) || isRenaming(*entry)) {
            painter->restore();
            return;
        }
        // The text area leaves 22 pixels on the right for the menu button, and starts 6 pixels
        // below the preview.
        QRect lines(card.left(), previewBox.bottom() + 6, card.width() - 22, card.bottom() - previewBox.bottom() - 5);
        int y = lines.top();
        // Draws one elided line at y and moves y down by its height. This way each optional line
        // stacks directly under the previous one, and only when it is present.
        const auto draw = [&](const QString& text, const QFont& font, const QColor& colour, int height,
                              Qt::TextElideMode elide) {
            painter->setFont(font);
            painter->setPen(colour);
            painter->drawText(QRect(lines.left(), y, lines.width(), height), Qt::AlignLeft | Qt::AlignVCenter,
                              painter->fontMetrics().elidedText(text, elide, lines.width()));
            y += height;
        };
        // The name, on two lines when it needs them.
        const QFont nameFont = UtilityWindowStyle::font(11, QFont::Medium);
        painter->setFont(nameFont);
        painter->setPen(UtilityWindowStyle::grey(0.92));
        // Measured with the painter's metrics for the name font just set; lines.width() is the
        // card width less 22.
        const int nameLines = painter->fontMetrics().horizontalAdvance(record.name) > lines.width() ? 2 : 1;
        const QRect nameRect(lines.left(), y, lines.width(), nameLines * nameLine);
        QString name = record.name;
        if (nameLines == 2) {
            QTextOption wrap;
            wrap.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
            // The name is elided to two line widths less 8 pixels of slack, then wrapped into the
            // two-line rectangle. An overlong name thus ends in an ellipsis on its second line.
            const QString elided =
                painter->fontMetrics().elidedText(record.name, Qt::ElideRight, lines.width() * 2 - 8);
            painter->drawText(nameRect, elided, wrap);
        } else {
            painter->drawText(nameRect, Qt::AlignLeft | Qt::AlignVCenter, name);
        }
        y += nameLines * nameLine;
        if (const std::optional<QString> organising = DetailCard::organisingLine(record))
            draw(*organising, UtilityWindowStyle::font(9), UtilityWindowStyle::grey(0.75), smallLine, Qt::ElideRight);
        // The folder label, after a small folder symbol.
        PanelSymbols::paint(*painter, PanelSymbols::Symbol::folder, QRectF(lines.left(), y + 2, 9, 9),
                            UtilityWindowStyle::secondaryText());
        painter->setFont(UtilityWindowStyle::font(9));
        painter->setPen(UtilityWindowStyle::secondaryText());
        // The label starts 12 pixels in, past the 9-pixel symbol and a 3-pixel gap.
        painter->drawText(QRect(lines.left() + 12, y, lines.width() - 12, smallLine), Qt::AlignLeft | Qt::AlignVCenter,
                          DetailCard::folderLabel(*entry, m_entries.controller().store().rootDirectory()));
        y += smallLine;
        if (const std::optional<QString> origin = DetailCard::originLine(record))
            draw(*origin, UtilityWindowStyle::font(9), UtilityWindowStyle::secondaryText(), smallLine, Qt::ElideMiddle);
        if (!record.tags.isEmpty())
            draw(DetailCard::tagsLine(record), UtilityWindowStyle::font(9), PanelSectionHeader::tint(), smallLine,
                 Qt::ElideRight);
        // The ellipsis is drawn in the same rectangle that viewportEvent hit-tests, so what shows
        // is what is clickable.
        PanelSymbols::paint(*painter, PanelSymbols::Symbol::ellipsis, DetailBrowserGrid::menuButtonRect(card),
                            UtilityWindowStyle::grey(0.85));
        painter->restore();
    }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const override
    {
        const DetailLibraryStore::Entry* entry = m_entries.entry(index.row());
        if (!entry)
            return nullptr;
        DetailLibraryController& controller = m_entries.controller();
        if (isEditingInfo(*entry)) {
            // The info editor works on drafts of the record, offered the controller's known
            // companies, types and tags. Its signal connections use the editor as context, so they
            // end when it is destroyed.
            auto* editor = new DetailInfoEditor(DetailInfoDrafts::of(entry->record), controller.allCompanies(),
                                                controller.allDetailTypes(), controller.allTags(),
                                                DetailCard::stampLine(entry->record), parent);
            // The entry is copied into the lambda because the pointer from entry() is only valid
            // until the next reset, which may come before the user commits.
            const DetailLibraryStore::Entry detail = *entry;
            connect(editor, &DetailInfoEditor::committed, editor,
                    [&controller, detail](const DetailInfoDrafts& drafts) {
                        // Committing applies the drafts to the record through the controller, then
                        // clears the info-editing ID.
                        controller.updateInfo(detail, [drafts](DetailRecord& record) { drafts.applyTo(record); });
                        controller.setEditingInfoEntryID(std::nullopt);
                    });
            connect(editor, &DetailInfoEditor::cancelled, editor,
                    [&controller] { controller.setEditingInfoEntryID(std::nullopt); });
            return editor;
        }
        // Any other card asked for an editor is being renamed, so it gets a plain name field.
        // Return and Escape on it are handled in closeEditor.
        auto* field = new QLineEdit(entry->record.name, parent);
        field->setPlaceholderText(QStringLiteral("Detail name"));
        field->setAccessibleName(QStringLiteral("Detail name"));
        field->setFont(UtilityWindowStyle::font(11));
        return field;
    }

    // Both are empty: editors take their data when made and write back through the controller,
    // never through the model.
    void setEditorData(QWidget*, const QModelIndex&) const override {}
    void setModelData(QWidget*, QAbstractItemModel*, const QModelIndex&) const override {}

    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option, const QModelIndex&) const override
    {
        const QRect card = option.rect;
        // The editor covers the card below the preview and its 5-pixel gap, down to the card's
        // bottom.
        editor->setGeometry(QRect(card.left(), card.top() + previewHeight() + 5, card.width(),
                                  card.bottom() - card.top() - previewHeight() - 4));
    }

private:
    DetailBrowserGrid& m_grid;
    DetailBrowserEntries& m_entries;
};

} // namespace

DetailBrowserGrid::DetailBrowserGrid(DetailBrowserEntries& entries, Place place, MenuItems menuItems, QWidget* parent)
    : QListView(parent), m_entries(entries), m_place(std::move(place)), m_menuItems(std::move(menuItems))
{
    setAccessibleName(QStringLiteral("Details"));
    // A wrapping left-to-right list lays the cards out as a grid, and Adjust lays them out again
    // on resize.
    setViewMode(QListView::ListMode);
    setFlow(QListView::LeftToRight);
    setWrapping(true);
    setResizeMode(QListView::Adjust);
    setUniformItemSizes(false);
    setSpacing(cardGap);
    setViewportMargins(cardGap, cardGap, cardGap, cardGap);
    // No selection and no edit triggers: clicks are handled in viewportEvent, and editors open
    // only through syncEditors.
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setFrameShape(QFrame::NoFrame);
    setMouseTracking(true);
    setModel(&entries);
    // The grid reads the place column, the one whose non-text roles the entries model forwards to
    // the library model.
    setModelColumn(DetailBrowserEntries::PlaceColumn);
    setItemDelegate(new CardDelegate(*this, entries));
    // The editor is checked again whenever the row list is rebuilt or the controller's renaming or
    // info-editing entry changes, because the wanted card or its row may have moved.
    connect(&entries, &QAbstractItemModel::modelReset, this, &DetailBrowserGrid::syncEditors);
    DetailLibraryController& controller = entries.controller();
    connect(&controller, &DetailLibraryController::renamingEntryIDChanged, this, &DetailBrowserGrid::syncEditors);
    connect(&controller, &DetailLibraryController::editingInfoEntryIDChanged, this, &DetailBrowserGrid::syncEditors);
    // Sets a first card width before the first layout.
    relayout();
}

void DetailBrowserGrid::setThumbSize(double size)
{
    m_thumbSize = size;
    relayout();
}

QRect DetailBrowserGrid::menuButtonRect(const QRect& card)
{
    // Repeats CardDelegate's 0.72 preview ratio. On a card from x 0 to 179 with top 0, the preview
    // is 129 high and the 18×14 button spans x 162 to 179, y 135 to 148.
    const int previewHeight = int(card.width() * 0.72);
    return QRect(card.right() - 17, card.top() + previewHeight + 6, 18, 14);
}

QLineEdit* DetailBrowserGrid::renameField() const
{
    // Null when no editor is open or when the open one is the info editor.
    return m_editorIndex.isValid() ? qobject_cast<QLineEdit*>(indexWidget(m_editorIndex)) : nullptr;
}

DetailInfoEditor* DetailBrowserGrid::infoEditor() const
{
    return m_editorIndex.isValid() ? qobject_cast<DetailInfoEditor*>(indexWidget(m_editorIndex)) : nullptr;
}

void DetailBrowserGrid::resizeEvent(QResizeEvent* event)
{
    QListView::resizeEvent(event);
    // After the base class handles the resize, the viewport has its new width, which relayout
    // reads.
    relayout();
}

void DetailBrowserGrid::relayout()
{
    // As many columns as cards at least thumbSize wide fit; the cards share what is left, up to
    // 1.4 × thumbSize each.
    const int inner = viewport()->width() - 1;
    // With a 701-pixel viewport and thumbSize 150: inner is 700, columns is int(700 / 164) = 4,
    // and width is max(40, min(210, 175 − 14)) = 161.
    const int columns = std::max(1, int(inner / (m_thumbSize + 2 * cardGap)));
    const int width = std::max(40, std::min(int(m_thumbSize * 1.4), inner / columns - 2 * cardGap));
    // An unchanged width needs no new layout, except while the viewport still has no width.
    if (width == m_cardWidth && viewport()->width() > 0)
        return;
    m_cardWidth = width;
    // The list view caches item sizes from sizeHint; a delayed layout makes it ask again with the
    // new card width.
    scheduleDelayedItemsLayout();
    viewport()->update();
}

void DetailBrowserGrid::syncEditors()
{
    const DetailLibraryController& controller = m_entries.controller();
    const bool info = controller.editingInfoEntryID().has_value();
    // Info editing takes precedence over renaming, as in CardDelegate.
    const std::optional<QString> path = info ? controller.editingInfoEntryID() : controller.renamingEntryID();
    // A file not among the shown rows, because it is filtered out or gone, gives no wanted index.
    // Any open editor is then closed.
    const int row = path ? m_entries.rowOfFile(*path) : -1;
    const QModelIndex wanted = row >= 0 ? m_entries.index(row, DetailBrowserEntries::PlaceColumn) : QModelIndex();
    // The open editor stays while it is still the one wanted, so typing is never lost.
    QWidget* open = m_editorIndex.isValid() ? indexWidget(m_editorIndex) : nullptr;
    // The kind check matters: when the same card switches from renaming to info editing, its name
    // field must be replaced by the info editor.
    if (open && wanted == QModelIndex(m_editorIndex) && (info ? infoEditor() != nullptr : renameField() != nullptr))
        return;
    if (m_editorIndex.isValid())
        closePersistentEditor(m_editorIndex);
    // Kept as a persistent index so it follows its row through row moves; it turns invalid when
    // the row goes away or the model resets.
    m_editorIndex = QPersistentModelIndex(wanted);
    if (wanted.isValid()) {
        openPersistentEditor(wanted);
        // The name field starts with all its text selected, so typing replaces the old name.
        if (QLineEdit* field = renameField()) {
            field->selectAll();
            field->setFocus();
        } else if (DetailInfoEditor* editor = infoEditor()) {
            editor->nameField()->setFocus();
        }
        scrollTo(wanted);
    }
    // A card's height depends on whether it holds an editor, so the items are laid out again.
    scheduleDelayedItemsLayout();
}

void DetailBrowserGrid::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint)
{
    // Only the name field is handled here; the info editor, or a field whose card has gone, goes
    // to the base class.
    auto* field = qobject_cast<QLineEdit*>(editor);
    const DetailLibraryStore::Entry* entry = m_entries.entry(m_editorIndex.row());
    if (!field || !entry || !m_editorIndex.isValid()) {
        QListView::closeEditor(editor, hint);
        return;
    }
    // For the name field the base class is never called, so the field stays open until syncEditors
    // closes it after the renaming ID changes.
    DetailLibraryController& controller = m_entries.controller();
    // Losing the focus leaves the field as it is; Return renames, Escape only ends renaming.
    if (hint == QAbstractItemDelegate::SubmitModelCache) {
        const DetailLibraryStore::Entry detail = *entry;
        const QString name = field->text();
        // The entry is copied first, since the pointer from entry() is only valid until the next
        // reset.
        controller.rename(detail, name);
        controller.setRenamingEntryID(std::nullopt);
    } else if (hint == QAbstractItemDelegate::RevertModelCache) {
        controller.setRenamingEntryID(std::nullopt);
    }
}

bool DetailBrowserGrid::viewportEvent(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        // A card tells what a click does and when the detail was filed and last changed; its
        // menu button, its own name.
        auto* help = static_cast<QHelpEvent*>(event);
        const QModelIndex index = indexAt(help->pos());
        const DetailLibraryStore::Entry* entry = index.isValid() ? m_entries.entry(index.row()) : nullptr;
        if (!entry) {
            QToolTip::hideText();
            // Over empty space, any tooltip showing is hidden and the event is still consumed.
            event->ignore();
            return true;
        }
        const QString text = menuButtonRect(visualRect(index)).contains(help->pos())
                                 ? QStringLiteral("Detail actions")
                                 : QStringLiteral("Place ") + entry->record.name +
                                       QStringLiteral(" on the active drawing \u00B7 ") +
                                       DetailCard::stampLine(entry->record);
        QToolTip::showText(help->globalPos(), text, viewport());
        return true;
    }
    // Presses open the menu and releases place the detail, so a click on the menu button never
    // also places it.
    if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        const QModelIndex index = indexAt(mouse->position().toPoint());
        const DetailLibraryStore::Entry* entry = index.isValid() ? m_entries.entry(index.row()) : nullptr;
        if (entry && mouse->button() == Qt::LeftButton) {
            const QRect card = visualRect(index);
            const DetailLibraryController& controller = m_entries.controller();
            // A card with an open editor is left to the list view, so clicks reach the editor's
            // fields.
            const bool editing =
                controller.renamingEntryID() == entry->fileURL || controller.editingInfoEntryID() == entry->fileURL;
            if (event->type() == QEvent::MouseButtonPress && !editing &&
                menuButtonRect(card).contains(mouse->position().toPoint())) {
                auto* menu = new QMenu(this);
                // The menu deletes itself when closed, so popup can return at once while the menu
                // stays open.
                menu->setAttribute(Qt::WA_DeleteOnClose);
                menu->setAccessibleName(QStringLiteral("Detail actions"));
                // The actions are built for this entry each time the menu opens.
                PullDownMenu::fill(menu, m_menuItems(*entry));
                menu->popup(viewport()->mapToGlobal(menuButtonRect(card).bottomLeft()));
                return true;
            }
            if (event->type() == QEvent::MouseButtonRelease && !editing &&
                !menuButtonRect(card).contains(mouse->position().toPoint())) {
                // m_place gets its own copy of the record, independent of how long the entry
                // pointer stays valid.
                const DetailRecord record = entry->record;
                m_place(record);
                return true;
            }
            // Other left-button events on a card not being edited are consumed, including the
            // press before a placing release, so the list view's own mouse handling does not run.
            if (!editing)
                return true;
        }
    }
    // Other buttons, clicks outside any card and clicks on a card being edited go to the list
    // view.
    return QListView::viewportEvent(event);
}
