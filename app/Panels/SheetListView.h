#pragma once

#include <QListView>

#include <functional>
#include <optional>

// The sidebar's list of sheets, as a grid of thumbnails or one-line rows (the delegate
// paints either). Besides the plain click of the view it reports a double click on a
// sheet's name and a press on its menu button, and it moves sheets by dragging: a drag
// carries this list's own type and key, so drags from anywhere else are refused; while it
// is over the list a line shows where the sheets would land. The drag ends (nothing
// dimmed, no line) whether it was dropped here, elsewhere or cancelled.
class SheetListView : public QListView
{
    Q_OBJECT

public:
    static inline const QString mimeType = QStringLiteral("application/x-ambrelith-sheets");

    explicit SheetListView(QWidget* parent = nullptr);

    void setShowsList(bool showsList);
    bool showsList() const { return m_showsList; }
    // Whether dragging is offered now (not while the list is filtered).
    void setDraggable(bool draggable) { m_draggable = draggable; }

    std::optional<int> draggingIndex() const { return m_draggingIndex; }
    std::optional<int> dropTarget() const { return m_dropTarget; }
    // The drop position for a point of the viewport: before the sheet under it (its upper
    // half) or after it, or after the last sheet below them all.
    int dropPositionAt(const QPoint& point) const;

    std::function<void(int pageIndex)> onNameDoubleClicked;
    std::function<void(int pageIndex, const QPoint& globalPosition)> onMenuButton;
    std::function<void(int pageIndex)> onBeginDrag;
    std::function<void(int position)> onDrop;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void startDrag(Qt::DropActions supportedActions) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    bool acceptsDrag(const QMimeData* mime) const;
    int pageIndexOf(const QModelIndex& index) const;

    bool m_showsList = false;
    bool m_draggable = true;
    QByteArray m_key;
    QModelIndex m_pressed;
    // Where the left button went down on a sheet, while it is held: moving it far enough
    // from there drags.
    std::optional<QPoint> m_dragFrom;
    std::optional<int> m_draggingIndex;
    std::optional<int> m_dropTarget;
};
