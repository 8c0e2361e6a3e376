#pragma once

#include "Pdf/PdfPage.h"
#include "SheetView/ViewerStatus.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class CanvasController;
class PanelActionButton;
class PullDownMenu;
class QLabel;
class QLineEdit;
class QMenu;
class SheetCellDelegate;
class SheetCommands;
class SheetListModel;
class SheetListView;
class SheetSidebarModel;

// The column of sheets on the leading side of a drawing window, for the focused pane's
// drawing: the action bar, the search row and the sheets as a thumbnail grid or one-line
// rows, the sheet on screen marked. A click shows a sheet and selects it, Shift-click
// selects a range, Ctrl-click adds or removes one; a double click on a name renames the
// sheet in place; right click or the Menu key opens the sheet menu; dragging moves the
// selected sheets. Its width is the user setting "sheetSidebarWidth" (110 to 420 points,
// the grip on its trailing edge), grid or rows the setting "sheetSidebarShowsList".
class SheetSidebar : public QWidget
{
    Q_OBJECT

public:
    static inline const QString widthKey = QStringLiteral("sheetSidebarWidth");
    static inline const QString showsListKey = QStringLiteral("sheetSidebarShowsList");
    static constexpr double kDefaultWidth = 168;
    static constexpr double kMinimumWidth = 110;
    static constexpr double kMaximumWidth = 420;

    explicit SheetSidebar(QWidget* parent = nullptr);
    ~SheetSidebar() override;

    void setModel(SheetSidebarModel* model);
    void setStatus(ViewerStatus* status);
    // The focused pane's canvas, whose drawing the commands change.
    void setCanvas(CanvasController* canvas);
    void setJump(std::function<void(int pageIndex)> jump) { m_jump = std::move(jump); }

    SheetSidebarModel* model() const { return m_model; }
    ViewerStatus* status() const { return m_status; }
    SheetListView* list() const { return m_list; }
    SheetListModel* listModel() const { return m_listModel; }
    QLineEdit* searchField() const { return m_search; }
    PanelActionButton* presentationToggle() const { return m_toggle; }
    // The action bar's controls, in order (the add pull-down is addButton()).
    QList<PanelActionButton*> actionButtons() const { return m_barButtons; }
    PullDownMenu* addButton() const { return m_add; }
    QLabel* selectionCount() const { return m_count; }
    // "No sheets match", shown in place of the sheets while a query keeps none.
    QLabel* noMatchLabel() const { return m_noMatch; }
    // The sheet menu shown last while it is open.
    QMenu* openMenu() const;

    // Shows a sheet as a plain click on it does.
    void activate(int pageIndex);
    // Selection by click on a page index with the click's modifiers.
    void handleClick(int pageIndex, Qt::KeyboardModifiers modifiers);
    void beginRename(int pageIndex);
    // Stores the name being edited on the sheet it was begun for, wherever it now lies.
    void commitRename(const QString& text);
    void beginDrag(int pageIndex);
    void dropSheets(int position);
    // The sheets the action bar acts on: the selection, else the sheet on screen.
    QList<int> actionTargets() const;

private:
    void applyWidth();
    void applyPresentation();
    void markCurrent(bool scroll);
    void refreshBar();
    void returnPressed();
    void showNoMatch();
    int currentIndex() const;

    QPointer<SheetSidebarModel> m_model;
    QPointer<ViewerStatus> m_status;
    QPointer<CanvasController> m_canvas;
    std::function<void(int)> m_jump;
    std::unique_ptr<SheetCommands> m_commands;
    SheetListModel* m_listModel;
    SheetListView* m_list;
    SheetCellDelegate* m_delegate;
    QLineEdit* m_search;
    PanelActionButton* m_toggle;
    QList<PanelActionButton*> m_barButtons;
    PullDownMenu* m_add;
    QLabel* m_count;
    QLabel* m_noMatch;
    QPointer<QMenu> m_menu;
    class CellContextMenu* m_contextMenu;
    // The sheet whose name is being edited, by its page object.
    std::optional<PdfPage> m_renaming;
    int m_renamingAt = -1;
    QMetaObject::Connection m_modelConnection;
    QMetaObject::Connection m_statusConnection;
};
