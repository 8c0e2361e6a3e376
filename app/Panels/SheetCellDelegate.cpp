/*
 * Paints the sidebar's sheet cells in one of two layouts, chosen on each call by the view's
 * showsList flag: a list row with number, name and menu symbol, or a grid cell with a thumbnail
 * above its name. parts() turns a cell rectangle into the rectangles of its pieces and is used by
 * both paint and updateEditorGeometry, so the rename field lands exactly over the painted name.
 * sizeHint derives the cell height from the viewport width with the same constants. Thumbnails
 * come from the model; a missing one is filled grey and requested through requestThumbnail, while
 * present ones are scaled through a cache. A committed rename goes to onRenameCommitted, not to
 * the model.
 */
#include "SheetCellDelegate.h"

#include "SheetListModel.h"
#include "SheetListView.h"

#include "Widgets/PaneContainerView.h"
#include "Widgets/PanelSectionHeader.h"
#include "Widgets/SymbolImages.h"
#include "Widgets/UtilityWindowStyle.h"

#include <QLineEdit>
#include <QPainter>

namespace {

// Width over height of the grid's thumbnail box: a box 100 pixels wide gets 100 / (596 / 421),
// about 70.6 pixels, of height.
constexpr double kThumbnailAspect = 596.0 / 421.0;
constexpr int kListRowHeight = 20;
constexpr int kNameHeight = 18;
// Side of the square menu button in both layouts; the ellipsis icon is rendered at this size too.
constexpr int kMenuButtonSide = 16;
// The scaled thumbnails kept, in KiB: a few screens of cells.
constexpr int kFittedCacheKb = 16 * 1024;

} // namespace

// The cache's cost limit is in KiB, the same unit fitted() charges per entry, so all kept scaled
// images together stay near 16 MiB.
SheetCellDelegate::SheetCellDelegate(SheetListView* view)
    : QStyledItemDelegate(view), m_view(view), m_fitted(kFittedCacheKb)
{
}

// The key is the source image alone, so a cell shown at a new size replaces the kept copy rather
// than adding a second one.
QImage SheetCellDelegate::fitted(const QImage& thumbnail, const QSize& size) const
{
    // A hit needs both the source key and the exact size; a resized cell misses and rescales.
    if (Fitted* kept = m_fitted.object(thumbnail.cacheKey()); kept && kept->size == size)
        return kept->image;
    const QImage image = thumbnail.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // The cache owns the new entry and may drop older ones to stay under its limit. Cost is the
    // size in KiB, at least 1: a 200 × 141 ARGB32 image is 112,800 bytes, cost 110.
    m_fitted.insert(thumbnail.cacheKey(), new Fitted{size, image}, std::max<qsizetype>(1, image.sizeInBytes() / 1024));
    return image;
}

SheetCellDelegate::Parts SheetCellDelegate::parts(const QRect& cell, bool showsList)
{
    Parts result;
    const QRectF box = QRectF(cell).adjusted(3, 2, -3, -2);
    if (showsList) {
        // List: the button is centred vertically at the right edge; the name starts 24 in, clear
        // of the 20-pixel number column paint draws, and stops 2 short of the button.
        result.menuButton = QRectF(box.right() - kMenuButtonSide, box.center().y() - kMenuButtonSide / 2.0,
                                   kMenuButtonSide, kMenuButtonSide);
        result.name = QRectF(box.left() + 24, box.top(), result.menuButton.left() - box.left() - 26, box.height());
        return result;
    }
    const double width = box.width();
    // Grid: the thumbnail spans the inset width. A 120-wide cell gives a 114-wide box and an
    // 80.5-high thumbnail; the 18-high name row starts 2 below it, with the button centred in that
    // row.
    result.thumbnail = QRectF(box.left(), box.top(), width, width / kThumbnailAspect);
    const double nameTop = result.thumbnail.bottom() + 2;
    result.menuButton = QRectF(box.right() - kMenuButtonSide, nameTop + (kNameHeight - kMenuButtonSide) / 2.0,
                               kMenuButtonSide, kMenuButtonSide);
    result.name = QRectF(box.left() + 2, nameTop, result.menuButton.left() - box.left() - 4, kNameHeight);
    return result;
}

QSize SheetCellDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const
{
    // Spacing is taken off both sides and the width never drops below 40.
    const int width = std::max(40, m_view->viewport()->width() - 2 * m_view->spacing());
    if (m_view->showsList())
        return QSize(width, kListRowHeight);
    // The 6 is the horizontal inset parts() removes, so this thumbnail height equals the painted
    // one. Viewport 200 with spacing 4: width 192, thumbnail 186 / 1.4157 ≈ 131.4, height
    // ceil(131.4 + 26) = 158.
    const double thumbnail = (width - 6) / kThumbnailAspect;
    Q_UNUSED(option);
    return QSize(width, int(std::ceil(thumbnail + kNameHeight + 8)));
}

void SheetCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const bool list = m_view->showsList();
    const bool current = index.data(SheetListModel::currentRole).toBool();
    const bool selected = index.data(SheetListModel::selectedRole).toBool();
    const int pageIndex = index.data(SheetListModel::pageIndexRole).toInt();
    const QString name = index.data(Qt::DisplayRole).toString();
    const QColor tint = PanelSectionHeader::tint();
    const QColor accent = PaneContainerView::accentColor();
    const Parts cell = parts(option.rect, list);

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    if (m_view->draggingIndex() && selected)
        painter->setOpacity(0.4);

    // The background and its border: current over selected.
    const QRectF back = QRectF(option.rect).adjusted(0.5, 0.5, -0.5, -0.5);
    // back is inset half a pixel so a one-pixel border falls on pixel centres under antialiasing.
    const double radius = list ? 3 : 4;
    if (current || selected) {
        // Current wins over selected: tint at 22% alpha with a tint border (1.5 wide in the grid);
        // selected alone gets a grey fill with an accent border at 80%.
        QColor fill = current ? tint : UtilityWindowStyle::grey(0.3);
        if (current)
            fill.setAlphaF(0.22);
        QColor border = current ? tint : accent;
        if (!current)
            border.setAlphaF(0.8);
        painter->setBrush(fill);
        painter->setPen(QPen(border, current && !list ? 1.5 : 1));
        painter->drawRoundedRect(back, radius, radius);
    }
    if (current && !list) {
        // The marker of the sheet on screen, at the cell's leading edge.
        painter->setPen(Qt::NoPen);
        painter->setBrush(tint);
        // Left edge at option.rect.left() - 6, so the 4-wide bar is drawn outside the cell's own
        // rectangle, inset 2 at top and bottom.
        painter->drawRoundedRect(QRectF(option.rect.left() - 7 + 1, option.rect.top() + 2, 4, option.rect.height() - 4),
                                 2, 2);
    }

    if (list) {
        painter->setFont(UtilityWindowStyle::monospaceFont(9));
        painter->setPen(UtilityWindowStyle::grey(current ? 0.85 : 0.5));
        // Numbers are 1-based: pageIndex 0 shows "1", right-aligned in the first 20 pixels.
        painter->drawText(QRectF(option.rect.left(), option.rect.top(), 20, option.rect.height()),
                          Qt::AlignRight | Qt::AlignVCenter, QString::number(pageIndex + 1));
        painter->setFont(UtilityWindowStyle::monospaceFont(11, current ? QFont::Bold : QFont::Normal));
        painter->setPen(current ? QColor(Qt::white) : UtilityWindowStyle::grey(0.78));
        // List names are elided in the middle, grid names at the end.
        painter->drawText(cell.name, Qt::AlignLeft | Qt::AlignVCenter,
                          painter->fontMetrics().elidedText(name, Qt::ElideMiddle, int(cell.name.width())));
    } else {
        const QImage image = index.data(SheetListModel::thumbnailRole).value<QImage>();
        QRectF frame = cell.thumbnail;
        if (image.isNull()) {
            painter->fillRect(frame, UtilityWindowStyle::grey(0.28));
            // This runs on every paint of the cell until the model has an image, so the request
            // can be made repeatedly; with no hook set the placeholder just stays.
            if (requestThumbnail)
                requestThumbnail(pageIndex);
        } else {
            // Whole pixels, so that the kept image is copied, not scaled, on every frame.
            const QSize size = QSizeF(image.size()).scaled(frame.size(), Qt::KeepAspectRatio).toSize();
            // Rounding the corner and the size keeps the image on whole pixels; frame is then
            // narrowed to the image so the border hugs it instead of the full box.
            const QPointF centre = frame.center();
            const QPoint corner(qRound(centre.x() - size.width() / 2.0), qRound(centre.y() - size.height() / 2.0));
            frame = QRectF(corner, size);
            // A zero-sized box skips the image, but the border and name below are still drawn.
            if (!size.isEmpty())
                painter->drawImage(corner, fitted(image, size));
        }
        painter->setBrush(Qt::NoBrush);
        // The stroke is inset by half its width so it stays inside frame: 3 pixels in the tint for
        // the current sheet, 0.5 grey otherwise.
        const double width = current ? 3 : 0.5;
        painter->setPen(QPen(current ? tint : UtilityWindowStyle::grey(0.32), width));
        painter->drawRect(frame.adjusted(width / 2, width / 2, -width / 2, -width / 2));
        painter->setFont(UtilityWindowStyle::monospaceFont(10, current ? QFont::Bold : QFont::Normal));
        painter->setPen(current ? QColor(Qt::white) : UtilityWindowStyle::grey(0.7));
        painter->drawText(cell.name, Qt::AlignLeft | Qt::AlignVCenter,
                          painter->fontMetrics().elidedText(name, Qt::ElideRight, int(cell.name.width())));
    }
    // Built on the first paint and kept; the member is mutable because paint is const.
    if (m_menuSymbol.isNull())
        m_menuSymbol = SymbolImages::icon(QStringLiteral("ellipsis.circle"), kMenuButtonSide, UtilityWindowStyle::grey(0.7));
    m_menuSymbol.paint(painter, cell.menuButton.toRect());
    painter->restore();
}

QWidget* SheetCellDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const
{
    auto* field = new QLineEdit(parent);
    field->setObjectName(QStringLiteral("sheetRenameField"));
    field->setAccessibleName(tr("Sheet name"));
    field->setPlaceholderText(tr("Sheet name"));
    field->setFont(UtilityWindowStyle::monospaceFont(10));
    return field;
}

void SheetCellDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    if (auto* field = qobject_cast<QLineEdit*>(editor)) {
        // Only an unmodified field is refilled, so a model update while editing does not overwrite
        // what was typed. The text comes from labelRole, not the displayed name.
        if (!field->isModified())
            field->setText(index.data(SheetListModel::labelRole).toString());
    }
}

void SheetCellDelegate::setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex&) const
{
    // Model and index are ignored: the text goes only to the handler, and with none set the commit
    // does nothing.
    if (auto* field = qobject_cast<QLineEdit*>(editor); field && onRenameCommitted)
        onRenameCommitted(field->text());
}

void SheetCellDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                             const QModelIndex&) const
{
    const QRectF name = parts(option.rect, m_view->showsList()).name;
    // Grown 2 pixels sideways and 1 vertically around the name rectangle to make room for the
    // field's frame.
    editor->setGeometry(name.toRect().adjusted(-2, -1, 2, 1));
}
