/*
 * Paints each results row by hand from the model's title, context and current-match roles, and
 * gives every row the same height so the list can use uniform item sizes.
 */
#include "SearchResultDelegate.h"

#include "SearchResultsModel.h"

#include <QFontDatabase>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

void SearchResultDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // Inset by 2 and 1 so neighbouring rounded grounds don't touch.
    const QRectF row = QRectF(option.rect).adjusted(2, 1, -2, -1);
    // The current match wins over hover; other rows get no ground.
    if (index.data(SearchResultsModel::isCurrentRole).toBool()) {
        QPainterPath ground;
        ground.addRoundedRect(row, 4, 4);
        painter->fillPath(ground, QColor::fromRgbF(0.28f, 0.28f, 0.28f, 1));
    } else if (option.state & QStyle::State_MouseOver) {
        QPainterPath ground;
        ground.addRoundedRect(row, 4, 4);
        painter->fillPath(ground, QColor::fromRgbF(1, 1, 1, 0.06f));
    }
    QFont small = option.font;
    // Two points under the view's font, at least 7, and the fixed-width title font takes the same
    // size.
    small.setPointSizeF(std::max(7.0, small.pointSizeF() - 2));
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPointSizeF(small.pointSizeF());
    const QRectF text = row.adjusted(6, 0, -6, 0);
    const QRectF titleBox(text.left(), text.top(), titleWidth, text.height());
    painter->setFont(mono);
    painter->setPen(QColor::fromRgbF(1, 1, 1, 0.55f));
    const QString title = index.data(SearchResultsModel::sheetTitleRole).toString();
    painter->drawText(titleBox, Qt::AlignLeft | Qt::AlignVCenter,
                      QFontMetrics(mono).elidedText(title, Qt::ElideRight, titleWidth));
    // The context starts 6 past the title column and takes what is left, never negative: a
    // 314-wide text area leaves 314 − 62 − 6 = 246.
    const QRectF contextBox(titleBox.right() + 6, text.top(), std::max(0.0, text.right() - titleBox.right() - 6),
                            text.height());
    painter->setFont(small);
    painter->setPen(Qt::white);
    const QString context = index.data(SearchResultsModel::contextRole).toString();
    painter->drawText(contextBox, Qt::AlignLeft | Qt::AlignVCenter,
                      QFontMetrics(small).elidedText(context, Qt::ElideRight, int(contextBox.width())));
    // Restores the pen, font and hints so they don't carry over into the next row.
    painter->restore();
}

QSize SearchResultDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    (void)index;
    // Width follows the view, and the height is always rowHeight, which SearchBar::listHeight
    // counts on.
    return QSize(option.rect.width(), rowHeight);
}
