#pragma once

#include <QStyledItemDelegate>

// Draws one row of the search's results list: the sheet's title in a narrow column, the
// words around the match on one line cut at its end, and the current match's row on a
// rounded lighter ground.
class SearchResultDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    static constexpr int rowHeight = 22;
    static constexpr int titleWidth = 62;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};
