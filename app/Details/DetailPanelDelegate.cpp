/*
 * Sizes and paints the panel view's rows according to the kind DetailPanelModel gives them: folder
 * bands, hint or no-match text, and details drawn as list rows or, when showsGrid is set, as
 * cards. sizeHint and paint share the same static geometry helpers, so a row's size and its
 * drawing agree. Previews are only asked for when already drawn; one that is not ready yet shows
 * as a grey placeholder. The armed highlight comes from the armedDetailID callback. The rename
 * state comes from the controller, and a row being renamed paints only its background and preview.
 */
#include "DetailPanelDelegate.h"

#include "DetailPanelModel.h"

#include "Widgets/PaneContainerView.h"
#include "Widgets/PanelSectionHeader.h"
#include "Widgets/SymbolImages.h"
#include "Widgets/UtilityWindowStyle.h"

#include <QAbstractItemView>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

// A 32-point-tall preview plus the 3-point inner inset above and below.
constexpr int kPanelRowHeight = 32 + 6;
constexpr int kPanelRowGap = 2;
constexpr int kPanelMenuSide = 16;
constexpr int kPanelCardNameHeight = 12;
constexpr int kPanelCardSubtitleHeight = 11;
// A thumbnail's height is (card width - 6) × 0.72, where 6 is the 3-point inset on each side.
constexpr double kPanelThumbnailRatio = 0.72;

QColor panelAccentAt(double opacity)
{
    QColor colour = PaneContainerView::accentColor();
    colour.setAlphaF(float(opacity));
    return colour;
}

void fillPanelRounded(QPainter& painter, const QRectF& rect, double radius, const QColor& colour)
{
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    painter.fillPath(path, colour);
}

int panelThumbnailHeight(int cardWidth)
{
    // For example, a 106-wide card gives round(100 × 0.72) = 72.
    return int(std::round((cardWidth - 6) * kPanelThumbnailRatio));
}

} // namespace

DetailPanelDelegate::DetailPanelDelegate(DetailPanelModel* model, QObject* parent)
    : QStyledItemDelegate(parent), m_model(model)
{
}

// The column count is how many minimum-width cards, each with spacing, fit after the leading
// spacing. The leftover width is then shared among them. For example, if the minimum were 100 and
// the spacing 8, a 330 viewport gives 322 / 108 = 2 columns, each (330 - 24 - 2) / 2 = 152 wide.
int DetailPanelDelegate::cardWidth(int viewportWidth)
{
    const int columns = std::max(1, (viewportWidth - kCardSpacing) / (kMinimumCardWidth + kCardSpacing));
    // Two points of slack: the view wraps a row that would end on the viewport's last pixel.
    return std::max(kMinimumCardWidth, (viewportWidth - kCardSpacing * (columns + 1) - 2) / columns);
}

// Uses the view's viewport width, which cards must fit, rather than option.rect, which for a card
// is the card itself. option.rect is used only when there is no item view.
int DetailPanelDelegate::viewportWidth(const QStyleOptionViewItem& option)
{
    if (const auto* view = qobject_cast<const QAbstractItemView*>(option.widget))
        return view->viewport()->width();
    return option.rect.width();
}

// A card fills its whole item. A list row is inset by the padding plus one indent per depth on the
// left and by the padding on the right, and gives up the bottom gap that separates rows.
QRect DetailPanelDelegate::detailRect(const QRect& itemRect, int depth, bool card)
{
    if (card)
        return itemRect;
    return itemRect.adjusted(kListPadding + depth * kIndent, 0, -kListPadding, -kPanelRowGap);
}

QRect DetailPanelDelegate::folderMenuRect(const QRect& itemRect, int depth)
{
    // The button is centred on the header band, which starts after the depth's top padding. The +1
    // places it flush against the padding because QRect's right edge is inclusive.
    const int centre = itemRect.top() + folderTopPadding(depth) + PanelSectionHeader::bandHeight() / 2;
    return QRect(itemRect.right() - kListPadding - kPanelMenuSide + 1, centre - kPanelMenuSide / 2, kPanelMenuSide,
                 kPanelMenuSide);
}

QRect DetailPanelDelegate::menuButtonRect(const QRect& rect, bool card)
{
    // On a card the button sits in the bottom-right corner, 3 points in.
    if (card)
        return QRect(rect.right() - 3 - kPanelMenuSide + 1, rect.bottom() - 3 - kPanelMenuSide + 1, kPanelMenuSide,
                     kPanelMenuSide);
    // In a list row it is 4 points from the right and centred vertically.
    return QRect(rect.right() - 4 - kPanelMenuSide + 1, rect.center().y() - kPanelMenuSide / 2, kPanelMenuSide,
                 kPanelMenuSide);
}

QRect DetailPanelDelegate::nameRect(const QRect& rect, bool card)
{
    if (card) {
        // On a card the name starts below the thumbnail and its 3-point margins, and is at least
        // 20 tall.
        const int top = rect.top() + 3 + panelThumbnailHeight(rect.width()) + 3;
        return QRect(rect.left() + 3, top, rect.width() - 6, std::max(20, rect.bottom() - 3 - top + 1));
    }
    // In a list row the name starts after a 4-point inset, the 48-wide preview and a 6-point gap,
    // in a 20-tall band centred vertically.
    const int left = rect.left() + 4 + 48 + 6;
    return QRect(left, rect.center().y() - 10, rect.right() - 4 - left + 1, 20);
}

bool DetailPanelDelegate::isRenaming(int row) const
{
    const DetailLibraryModel::Entry* detail = m_model->entry(row);
    // Compares the detail's file path with the controller's renaming entry. Non-detail rows, or no
    // rename in progress, give false.
    const std::optional<QString>& renaming = m_model->controller().renamingEntryID();
    return detail && renaming && *renaming == detail->fileURL;
}

bool DetailPanelDelegate::isArmed(int row) const
{
    const DetailLibraryModel::Entry* detail = m_model->entry(row);
    // False when the callback is unset or reports nothing armed; otherwise the record ids are
    // compared.
    return detail && armedDetailID && armedDetailID() == detail->record.id;
}

QSize DetailPanelDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const int width = viewportWidth(option);
    // In grid mode, full-width rows such as folders and hints are narrowed by the spacing on both
    // sides.
    const int full = showsGrid ? width - 2 * kCardSpacing : width;
    const DetailPanelModel::Row& row = m_model->row(index.row());
    switch (row.kind) {
    case DetailPanelModel::RowKind::folder:
        return QSize(full, folderTopPadding(row.depth) + PanelSectionHeader::bandHeight() + 2);
    case DetailPanelModel::RowKind::hint:
    case DetailPanelModel::RowKind::noMatch: {
        const QFontMetrics metrics(UtilityWindowStyle::font(10));
        const QRect text =
            metrics.boundingRect(QRect(0, 0, std::max(40, full - 24), 10000), Qt::TextWordWrap, row.text);
        return QSize(full, text.height() + 24);
    }
    case DetailPanelModel::RowKind::detail:
        break;
    }
    if (showsGrid) {
        const int card = cardWidth(width);
        // Height is 3, the thumbnail, 3, then the larger of the 16-point menu and the 23-point
        // name-plus-subtitle, then 3. For example, a 106-wide card is 3 + 72 + 3 + 23 + 3 = 104
        // tall.
        return QSize(card, 3 + panelThumbnailHeight(card) + 3 +
                               std::max(kPanelMenuSide, kPanelCardNameHeight + kPanelCardSubtitleHeight) + 3);
    }
    // A list row is 38 plus the 2-point gap, so 40.
    return QSize(width, kPanelRowHeight + kPanelRowGap);
}

void DetailPanelDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const DetailPanelModel::Row& row = m_model->row(index.row());
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    switch (row.kind) {
    case DetailPanelModel::RowKind::folder: {
        // The band is indented by depth and starts after the top padding. It stops short of the
        // menu button, and 2 points above the bottom, matching the +2 in sizeHint.
        const QRect band = option.rect.adjusted(row.depth * kIndent, folderTopPadding(row.depth),
                                                -(kListPadding + kPanelMenuSide + 2), -2);
        PanelSectionHeader::paint(*painter, band, row.source.data(Qt::DisplayRole).toString(),
                                  row.source.data(DetailLibraryModel::DetailCountRole).toInt(),
                                  row.source.data(DetailLibraryModel::ExpandedRole).toBool());
        SymbolImages::paint(*painter, QStringLiteral("ellipsis"),
                            folderMenuRect(option.rect, row.depth).adjusted(2, 2, -2, -2),
                            UtilityWindowStyle::grey(0.78));
        break;
    }
    case DetailPanelModel::RowKind::hint:
    case DetailPanelModel::RowKind::noMatch:
        painter->setFont(UtilityWindowStyle::font(10));
        painter->setPen(UtilityWindowStyle::secondaryText());
        painter->drawText(option.rect.adjusted(12, 12, -12, -12), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                          row.text);
        break;
    case DetailPanelModel::RowKind::detail:
        // A card paints over its whole item; a list row paints inside detailRect's indented area.
        if (showsGrid)
            paintCard(*painter, option.rect, index.row());
        else
            paintRow(*painter, detailRect(option.rect, row.depth, false), index.row());
        break;
    }
    painter->restore();
}

void DetailPanelDelegate::paintRow(QPainter& painter, const QRect& rect, int row) const
{
    const DetailLibraryModel::Entry* detail = m_model->entry(row);
    if (!detail)
        return;
    if (isArmed(row))
        fillPanelRounded(painter, rect, 5, panelAccentAt(0.35));

    const QRect inner = rect.adjusted(4, 3, -4, -3);
    const QRectF previewRect(inner.left(), inner.center().y() - 16 + 0.5, 48, 32);
    // Returns a null image when the preview is not drawn yet, and the grey placeholder stands in
    // until it lands. Painting never waits for it.
    const QImage preview = m_model->controller().previewIfReady(detail->record);
    if (preview.isNull()) {
        fillPanelRounded(painter, previewRect, 3, UtilityWindowStyle::grey(0.3));
    } else {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(previewRect, preview);
    }
    if (isRenaming(row))
        return; // the rename field lies over this part

    const QRect button = menuButtonRect(rect, false);
    SymbolImages::paint(painter, QStringLiteral("ellipsis"), button.adjusted(2, 2, -2, -2),
                        UtilityWindowStyle::grey(0.78));
    const QRect name = nameRect(rect, false);
    // The text runs from the name's left edge to 4 points before the menu button. The name takes
    // 14 points just above the centre, the subtitle 12 points just below, and both are elided to
    // that width.
    const int right = button.left() - 4;
    const QRect text(name.left(), inner.top(), right - name.left() + 1, inner.height());
    painter.setFont(UtilityWindowStyle::font(10));
    painter.setPen(UtilityWindowStyle::grey(0.92));
    const QFontMetrics nameMetrics(painter.font());
    painter.drawText(QRect(text.left(), text.center().y() - 13, text.width(), 14), Qt::AlignLeft | Qt::AlignVCenter,
                     nameMetrics.elidedText(detail->record.name, Qt::ElideRight, text.width()));
    painter.setFont(UtilityWindowStyle::font(9));
    painter.setPen(UtilityWindowStyle::secondaryText());
    const QFontMetrics subMetrics(painter.font());
    painter.drawText(QRect(text.left(), text.center().y() + 1, text.width(), 12), Qt::AlignLeft | Qt::AlignVCenter,
                     subMetrics.elidedText(m_model->subtitle(row), Qt::ElideRight, text.width()));
}

void DetailPanelDelegate::paintCard(QPainter& painter, const QRect& rect, int row) const
{
    const DetailLibraryModel::Entry* detail = m_model->entry(row);
    if (!detail)
        return;
    // An armed card fills with the accent colour, any other card with grey.
    fillPanelRounded(painter, rect, 4, isArmed(row) ? panelAccentAt(0.35) : UtilityWindowStyle::grey(0.22));

    const QRectF frame(rect.left() + 3, rect.top() + 3, rect.width() - 6, panelThumbnailHeight(rect.width()));
    {
        QPainterPath clip;
        clip.addRoundedRect(frame, 3, 3);
        painter.save();
        painter.setClipPath(clip);
        // The preview is clipped to the rounded frame. A ready one is laid on white, scaled to fit
        // with its aspect kept, and centred. For example, a 200×100 preview in a 100×72 frame
        // draws at 100×50, with 11 points above and below.
        const QImage preview = m_model->controller().browserPreviewIfReady(detail->record, kCardPreviewRequest);
        if (preview.isNull()) {
            painter.fillRect(frame, UtilityWindowStyle::grey(0.3));
        } else {
            painter.fillRect(frame, Qt::white);
            const QSizeF size = preview.deviceIndependentSize().scaled(frame.size(), Qt::KeepAspectRatio);
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            painter.drawImage(QRectF(frame.center() - QPointF(size.width() / 2, size.height() / 2), size), preview);
        }
        painter.restore();
    }
    // While the name is being edited, the name, subtitle and menu button are not drawn.
    if (isRenaming(row))
        return;

    const QRect line = nameRect(rect, true);
    const QRect button = menuButtonRect(rect, true);
    SymbolImages::paint(painter, QStringLiteral("ellipsis"), button.adjusted(2, 2, -2, -2),
                        UtilityWindowStyle::grey(0.78));
    // The text ends 3 points before the menu button.
    const int width = button.left() - 3 - line.left();
    painter.setFont(UtilityWindowStyle::font(9, QFont::Medium));
    painter.setPen(UtilityWindowStyle::grey(0.92));
    const QFontMetrics nameMetrics(painter.font());
    painter.drawText(QRect(line.left(), line.top(), width, kPanelCardNameHeight), Qt::AlignLeft | Qt::AlignVCenter,
                     nameMetrics.elidedText(detail->record.name, Qt::ElideRight, width));
    painter.setFont(UtilityWindowStyle::font(8));
    painter.setPen(UtilityWindowStyle::secondaryText());
    const QFontMetrics subMetrics(painter.font());
    // The subtitle sits right under the 12-point name in an 11-point band; the two make the 23
    // points that sizeHint allows for.
    painter.drawText(QRect(line.left(), line.top() + kPanelCardNameHeight, width, kPanelCardSubtitleHeight),
                     Qt::AlignLeft | Qt::AlignVCenter,
                     subMetrics.elidedText(m_model->subtitle(row), Qt::ElideRight, width));
}
