/*
 * Paints the folder column and turns left presses on its rows into actions. The delegate draws
 * each row from the sidebar model's roles: a selection fill, a chevron for folders with
 * subfolders, a symbol, the elided name, the detail count and, on folder rows, a "…" button. The
 * view hit-tests presses against the same static chevronRect and menuButtonRect the delegate draws
 * with, so drawn and clickable areas stay in step. The highlighted row comes from the sidebar's
 * chosen key, not from the view's selection model, and setChosenKey repaints the viewport.
 */
#include "DetailBrowserSidebar.h"

#include "Widgets/PanelSymbols.h"
#include "Widgets/UtilityWindowStyle.h"

#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyledItemDelegate>

namespace {

// Draws one sidebar row; it reads the chosen key from the sidebar it is parented to.
class FolderRowDelegate : public QStyledItemDelegate
{
public:
    explicit FolderRowDelegate(DetailBrowserSidebar& sidebar) : QStyledItemDelegate(&sidebar), m_sidebar(sidebar) {}

    // Every row is a fixed 22 px high, whatever its text or depth.
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override { return QSize(190, 22); }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        // Leaves a 1 px gap under each row so the rounded fills of neighbouring rows never touch.
        const QRect row = option.rect.adjusted(0, 0, 0, -1);
        // Row 0 is "All details" and has no key, so it is highlighted exactly when the chosen key
        // is also none (nullopt == nullopt).
        const bool isAll = index.row() == 0;
        const std::optional<QString> key =
            isAll ? std::nullopt : std::optional<QString>(index.data(DetailBrowserSidebarModel::KeyRole).toString());
        const bool selected = key == m_sidebar.chosenKey();
        if (selected) {
            QColor fill = DetailBrowserSidebar::accent();
            fill.setAlphaF(0.55);
            QPainterPath path;
            path.addRoundedRect(row, 5, 5);
            painter->fillPath(path, fill);
        }
        // Depth moves the chevron, and everything placed after it, 14 px right per level.
        const int depth = index.data(DetailLibraryModel::DepthRole).toInt();
        const QRect chevron = DetailBrowserSidebar::chevronRect(row, depth);
        if (index.data(DetailBrowserSidebarModel::HasChildrenRole).toBool()) {
            const bool expanded = index.data(DetailLibraryModel::ExpandedRole).toBool();
            PanelSymbols::paint(*painter,
                                expanded ? PanelSymbols::Symbol::chevronDown : PanelSymbols::Symbol::chevronRight,
                                QRectF(chevron).adjusted(2, 2, -2, -2), UtilityWindowStyle::secondaryText(), 1.3);
        }
        // "All details" gets the grid symbol, an inbox folder the tray, every other folder the
        // folder symbol.
        const PanelSymbols::Symbol symbol = isAll ? PanelSymbols::Symbol::squareGrid2x2
                                            : index.data(DetailLibraryModel::IsInboxRole).toBool()
                                                ? PanelSymbols::Symbol::tray
                                                : PanelSymbols::Symbol::folder;
        // A 13 px square, 4 px right of the chevron and centred on the row.
        const QRectF symbolBox(chevron.right() + 4, row.center().y() - 6, 13, 13);
        PanelSymbols::paint(*painter, symbol, symbolBox, selected ? QColor(Qt::white) : UtilityWindowStyle::grey(0.62));
        const bool menu = !isAll;
        // The count is right-aligned to this edge: 4 px left of the "…" button on folder rows, 4
        // px inside the row's right edge on "All details", which has no menu.
        const int right = menu ? DetailBrowserSidebar::menuButtonRect(row).left() - 4 : row.right() - 4;
        QFont countFont = UtilityWindowStyle::monospaceFont(9);
        const QString count = QString::number(index.data(DetailLibraryModel::DetailCountRole).toInt());
        // Measured with the count font before the painter switches to it, so the name can be
        // fitted against the count's width.
        const int countWidth = QFontMetrics(countFont).horizontalAdvance(count);
        painter->setFont(countFont);
        QColor countInk = selected ? QColor(255, 255, 255, 204) : UtilityWindowStyle::secondaryText();
        painter->setPen(countInk);
        painter->drawText(QRect(right - countWidth, row.top(), countWidth, row.height()), Qt::AlignVCenter, count);
        painter->setFont(UtilityWindowStyle::font(11));
        painter->setPen(selected ? QColor(Qt::white) : UtilityWindowStyle::grey(0.85));
        // The name runs from 5 px past the symbol to 6 px before the count and is cut with an
        // ellipsis when longer.
        const QRect nameRect(int(symbolBox.right()) + 5, row.top(), right - countWidth - 6 - int(symbolBox.right()) - 5,
                             row.height());
        painter->drawText(nameRect, Qt::AlignLeft | Qt::AlignVCenter,
                          painter->fontMetrics().elidedText(index.data().toString(), Qt::ElideRight, nameRect.width()));
        if (menu)
            PanelSymbols::paint(*painter, PanelSymbols::Symbol::ellipsis, DetailBrowserSidebar::menuButtonRect(row),
                                selected ? QColor(Qt::white) : UtilityWindowStyle::grey(0.7));
        painter->restore();
    }

private:
    DetailBrowserSidebar& m_sidebar;
};

} // namespace

// Rows are never edited in place; presses are handled in viewportEvent, and a model reset repaints
// the viewport so the highlight is redrawn against the new rows.
DetailBrowserSidebar::DetailBrowserSidebar(DetailBrowserSidebarModel& rows, MenuItems menuItems, QWidget* parent)
    : QListView(parent), m_rows(rows), m_menuItems(std::move(menuItems))
{
    setAccessibleName(QStringLiteral("Folders"));
    setModel(&rows);
    setItemDelegate(new FolderRowDelegate(*this));
    setSpacing(0);
    setViewportMargins(6, 6, 6, 6);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    connect(&rows, &QAbstractItemModel::modelReset, viewport(), qOverload<>(&QWidget::update));
}

// The selection colour; rows fill with it at 55% opacity.
QColor DetailBrowserSidebar::accent()
{
    return QColor::fromRgbF(0.32f, 0.45f, 0.58f);
}

// Only stores the key and repaints; it does not emit chosen, so setting it from code raises no
// signal.
void DetailBrowserSidebar::setChosenKey(const std::optional<QString>& key)
{
    m_chosen = key;
    viewport()->update();
}

// A 12 px square centred on the row; for depth 1 in a row starting at x 0 it starts at x 20.
QRect DetailBrowserSidebar::chevronRect(const QRect& row, int depth)
{
    return QRect(row.left() + depth * 14 + 6, row.center().y() - 6, 12, 12);
}

// A 16×14 box whose right edge lies 4 px inside the row's right edge.
QRect DetailBrowserSidebar::menuButtonRect(const QRect& row)
{
    return QRect(row.right() - 20, row.center().y() - 7, 16, 14);
}

// A left press on a row is consumed here and returns true, so the base view never gets that press;
// other buttons, presses outside any row and all other events go to QListView.
bool DetailBrowserSidebar::viewportEvent(QEvent* event)
{
    if (event->type() == QEvent::MouseButtonPress) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        const QPoint at = mouse->position().toPoint();
        const QModelIndex index = indexAt(at);
        if (index.isValid() && mouse->button() == Qt::LeftButton) {
            const QRect row = visualRect(index);
            // Null for row 0, so "All details" skips both the chevron and the menu checks below.
            const DetailLibraryStore::Folder* folder = m_rows.folder(index.row());
            const int depth = index.data(DetailLibraryModel::DepthRole).toInt();
            // The chevron's hit area is widened 2 px on each side and 4 px above and below, 16×20
            // in all.
            if (folder && index.data(DetailBrowserSidebarModel::HasChildrenRole).toBool() &&
                chevronRect(row, depth).adjusted(-2, -4, 2, 4).contains(at)) {
                DetailLibraryController& controller = m_rows.library().controller();
                const DetailLibraryStore::Folder copy = *folder;
                // Toggles the stored state; the rows shown change only when the sidebar model
                // rebuilds on a library reset or an ExpandedRole change.
                controller.setFolderExpanded(copy, !controller.isFolderExpanded(copy));
                return true;
            }
            if (folder && menuButtonRect(row).contains(at)) {
                // The menu is parented to the sidebar and deletes itself once closed; its items
                // come from the callback, given the folder and whether it is the inbox, and it
                // opens under the button's left corner.
                auto* menu = new QMenu(this);
                menu->setAttribute(Qt::WA_DeleteOnClose);
                menu->setAccessibleName(QStringLiteral("Folder actions"));
                PullDownMenu::fill(menu, m_menuItems(*folder, index.data(DetailLibraryModel::IsInboxRole).toBool()));
                menu->popup(viewport()->mapToGlobal(menuButtonRect(row).bottomLeft()));
                return true;
            }
            // Any other press on a row chooses it; row 0 yields no key, meaning all details. The
            // key is stored and the row made current before chosen is emitted.
            const std::optional<QString> key = m_rows.keyOfRow(index.row());
            setChosenKey(key);
            setCurrentIndex(index);
            emit chosen(key);
            return true;
        }
    }
    return QListView::viewportEvent(event);
}
