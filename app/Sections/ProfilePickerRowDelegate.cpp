/*
 * Paints each list row by hand: a rounded grey ground when the hover callback names this row's
 * designation, then the size right-aligned in the secondary colour, then the title in white,
 * elided to fit whatever width the size leaves free. The size hint gives every row one fixed
 * height and the view's width.
 */
#include "ProfilePickerRowDelegate.h"

#include "Widgets/UtilityWindowStyle.h"

#include <QPainter>
#include <QPainterPath>

ProfilePickerRowDelegate::ProfilePickerRowDelegate(std::function<std::optional<QString>()> hovered, QObject* parent)
    : QStyledItemDelegate(parent), m_hovered(std::move(hovered))
{
}

void ProfilePickerRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                     const QModelIndex& index) const
{
    // Dropping the rect's bottom point leaves a one-point gap between neighbouring rows.
    const QRectF row = QRectF(option.rect).adjusted(0, 0, 0, -1);
    const QString designation = index.data(designationRole).toString();
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // The callback is asked afresh at each paint, so the highlight shows whatever the session
    // holds when the row is repainted.
    if (m_hovered && m_hovered() == designation) {
        QPainterPath ground;
        ground.addRoundedRect(row, 4, 4);
        painter->fillPath(ground, UtilityWindowStyle::grey(0.28));
    }
    const QRectF text = row.adjusted(6, 3, -6, -3);
    const QString size = index.data(sizeRole).toString();
    QFont sizeFont = UtilityWindowStyle::font(11);
    painter->setFont(sizeFont);
    painter->setPen(UtilityWindowStyle::secondaryText());
    painter->drawText(text, Qt::AlignRight | Qt::AlignVCenter, size);
    const double sizeWidth = QFontMetricsF(sizeFont).horizontalAdvance(size);
    painter->setFont(UtilityWindowStyle::font(12, QFont::Medium));
    painter->setPen(Qt::white);
    // The title stops 8 points short of the measured size, so a size 60 points wide ends the title
    // 68 points before the text's right edge.
    const QRectF title = text.adjusted(0, 0, -(sizeWidth + 8), 0);
    painter->drawText(title, Qt::AlignLeft | Qt::AlignVCenter,
                      QFontMetricsF(painter->font())
                          .elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight, title.width()));
    painter->restore();
}

QSize ProfilePickerRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    (void)index;
    // When the option carries no width yet, rows are reported 238 wide.
    return QSize(option.rect.width() > 0 ? option.rect.width() : 238, 22);
}
