#pragma once

#include <QCache>
#include <QIcon>
#include <QImage>
#include <QStyledItemDelegate>

class SheetListView;

// Paints one sheet of the sidebar: in the grid its thumbnail (or a placeholder, asking the
// model for the image) above its name and menu button; in the list its number, name and
// menu button. The sheet on screen is marked in the header tint, selected sheets in the
// accent; while sheets are dragged the selected ones are dimmed. Its editor is the sheet's
// rename field.
class SheetCellDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit SheetCellDelegate(SheetListView* view);

    // The parts of a cell.
    struct Parts
    {
        QRectF thumbnail; // empty in the list
        QRectF name;
        QRectF menuButton;
    };
    static Parts parts(const QRect& cell, bool showsList);

    std::function<void(int pageIndex)> requestThumbnail;
    // The rename field's text when it is committed.
    std::function<void(const QString& text)> onRenameCommitted;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override;

private:
    // A thumbnail at the size a cell shows it.
    struct Fitted
    {
        QSize size;
        QImage image;
    };
    QImage fitted(const QImage& thumbnail, const QSize& size) const;

    SheetListView* m_view;
    // Scrolling paints the same few cells over and over: their menu symbol is drawn once,
    // and each thumbnail scaled once to its cell (by the image's cache key), not per frame.
    mutable QIcon m_menuSymbol;
    mutable QCache<qint64, Fitted> m_fitted;
};
