#pragma once

#include "Widgets/PullDownMenu.h"

#include <QListView>
#include <QPointer>
#include <QUuid>

#include <functional>
#include <optional>

class LibraryController;
class LibraryDelegate;
class LibraryModel;
class QDrag;
class QLineEdit;
struct SavedTool;

// The library panel's scrolling column. A click on a header opens or closes its section, on
// a tool runs the panel's handler, on a tool's "…" opens its menu. A press on a user set's
// row moved beyond the drag distance drags the tool (its id as text) to a new place in its
// own set; the insertion line shows where it would land. The name field of the tool being
// renamed lies over that tool's name and commits to that tool alone.
class LibraryListView : public QListView
{
    Q_OBJECT

public:
    // A gap in a user set's list, counted before the move.
    struct DropSpot
    {
        QUuid setID;
        int index = 0;
        bool operator==(const DropSpot&) const = default;
    };

    LibraryListView(LibraryModel* model, QWidget* parent = nullptr);

    LibraryModel* libraryModel() const { return m_model; }
    LibraryDelegate* delegate() const { return m_delegate; }
    void setShowsGrid(bool grid);

    // The tool menu: "Rename", the two modes for a tool a drawing tool can draw, "Ask for
    // text when placed" when the tool has a text to ask for, "Delete".
    static QList<PullDownMenu::Item> toolMenuItems(LibraryController& library, const SavedTool& tool);

    std::optional<DropSpot> dropTarget() const { return m_dropTarget; }
    // The open name field and the tool it was made for.
    QLineEdit* nameField() const { return m_nameField; }
    std::optional<QUuid> nameFieldToolID() const { return m_nameFieldToolID; }
    // The menu a click on a tool's "…" opened last (tests read it).
    QMenu* lastToolMenu() const { return m_lastMenu; }

    // Runs a started drag; the platform's QDrag::exec unless set (tests set their own).
    std::function<Qt::DropAction(QDrag* drag)> runDrag;

signals:
    void toolClicked(int row);

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void startDrag(int row);
    std::optional<DropSpot> spotAt(const QPoint& position) const;
    void setDropTarget(const std::optional<DropSpot>& spot);
    void openToolMenu(int row, const QRect& button);
    // Opens, moves or closes the name field as the controller's renamingToolID says.
    void syncNameField();
    void placeNameField();
    void commitNameField();
    void closeNameField();

    LibraryModel* m_model;
    LibraryDelegate* m_delegate;
    int m_pressedRow = -1;
    QPoint m_pressPosition;
    bool m_dragStarted = false;
    std::optional<DropSpot> m_dropTarget;
    QPointer<QLineEdit> m_nameField;
    std::optional<QUuid> m_nameFieldToolID;
    QPointer<QMenu> m_lastMenu;
};
