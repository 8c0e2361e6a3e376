#pragma once

#include <QStyledItemDelegate>

// Paints the rows of the companies, types and tags list: header bands, the empty note, and
// each value as a text field with its count and a "…" button for its actions. Only the row
// being renamed gets a real editor, a line edit over the field; Return or the focus leaving
// commits it, Escape drops it.
class DetailFieldsDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Where the parts of a value row lie within the row's rect.
    static QRect fieldRect(const QRect& row);
    static QRect countRect(const QRect& row);
    static QRect menuRect(const QRect& row);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override;
};
