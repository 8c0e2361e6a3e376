#pragma once

#include <QPointer>
#include <QWidget>

class CanvasController;
class PanelActionButton;
class PullDownMenu;
class QTimer;

// Four controls that act on the selected markups of a pane, on any sheet: duplicate, move
// to another sheet, copy to another sheet, delete. Move and delete refuse a selection that
// holds a pinned markup and say so. Sized for the tool bar or for the markups list; it
// follows the pane's changes on the next turn of the event loop.
class MarkupActionsCluster : public QWidget
{
    Q_OBJECT

public:
    MarkupActionsCluster(bool toolbarSized, QWidget* parent = nullptr);

    CanvasController* canvas() const { return m_canvas; }
    void setCanvas(CanvasController* canvas);

    PanelActionButton* duplicateButton() const { return m_duplicate; }
    PullDownMenu* moveMenu() const { return m_move; }
    PullDownMenu* copyMenu() const { return m_copy; }
    PanelActionButton* deleteButton() const { return m_delete; }

    // Shows the pane's selection as it is now.
    void refresh();

private:
    bool m_toolbarSized;
    QPointer<CanvasController> m_canvas;
    QMetaObject::Connection m_changes;
    PanelActionButton* m_duplicate;
    PullDownMenu* m_move;
    PullDownMenu* m_copy;
    PanelActionButton* m_delete;
    QTimer* m_later;
};
