#pragma once

#include "Canvas/ToolKind.h"
#include "Widgets/PullDownMenu.h"

#include <QColor>
#include <QPointer>
#include <QWidget>

#include <map>

class CanvasController;
class DeferredCall;
class MarkupActionsCluster;
class QToolButton;
class SidewaysScrollArea;
class SymbolButton;
class UndoRedoCluster;

// The bar across the top of a drawing window, in two rows that scroll sideways without
// scroll bars. The app row holds the document commands, the view history, undo and redo
// with their history menus and the shortcuts and settings windows, with the right-panel
// switch outside the scrolling part; the tool row holds one button per tool, then cut,
// copy, paste and the actions on the selected markups. It acts on the focused pane's
// canvas. Commands whose features are not in the program yet show disabled.
class ToolbarView : public QWidget
{
    Q_OBJECT

public:
    // The program's one accent colour.
    static QColor accent();

    explicit ToolbarView(QWidget* parent = nullptr);

    CanvasController* canvas() const { return m_canvas; }
    void setCanvas(CanvasController* canvas);
    // Whether the window's drawing has unsaved changes: Save is enabled only then.
    void setDocumentEdited(bool edited);

    QToolButton* sidebarToggle() const;
    PullDownMenu* newDrawingMenu() const { return m_newDrawing; }
    QToolButton* openButton() const;
    QToolButton* saveButton() const;
    QToolButton* saveAsButton() const;
    QToolButton* exportButton() const;
    QToolButton* recentButton() const;
    QToolButton* detailLibraryButton() const;
    QToolButton* overlayButton() const;
    QToolButton* previousViewButton() const;
    QToolButton* nextViewButton() const;
    QToolButton* undoButton() const;
    QToolButton* redoButton() const;
    UndoRedoCluster* undoRedoCluster() const { return m_undoRedo; }
    QToolButton* shortcutsButton() const;
    QToolButton* settingsButton() const;
    QToolButton* rightPanelToggle() const;
    QToolButton* toolButton(ToolKind kind) const;
    // The tool buttons in bar order.
    QList<QToolButton*> toolButtons() const;
    QToolButton* cutButton() const;
    QToolButton* copyButton() const;
    PullDownMenu* pasteMenu() const { return m_paste; }
    // Duplicate, move, copy and delete of the focused pane's selected markups.
    MarkupActionsCluster* markupActions() const;
    SidewaysScrollArea* appRow() const { return m_appRow; }
    SidewaysScrollArea* toolRow() const { return m_toolRow; }

    // The tool kinds in bar order: select, then callout before text, the drawing tools,
    // the measuring tools and the snip tools.
    static QList<ToolKind> toolOrder();
    // The rows of the new-drawing menu: landscape sizes under a header, a separator, and a
    // Portrait submenu with the edges swapped. A row calls the new-drawing hook.
    static QList<PullDownMenu::Item> newSheetItems();

    // Brings the buttons' states and help texts in line now.
    void refresh();

private:
    SymbolButton* makeButton(const QString& symbol, const QString& help, int width = 34);
    // The paste pull-down's rows: Paste, then the remembered snips to place again.
    QList<PullDownMenu::Item> pasteItems() const;
    void scheduleRefresh();

    QPointer<CanvasController> m_canvas;
    QList<QMetaObject::Connection> m_canvasConnections;
    bool m_edited = false;
    DeferredCall* m_refresh;
    SidewaysScrollArea* m_appRow;
    SidewaysScrollArea* m_toolRow;
    SymbolButton* m_sidebar;
    PullDownMenu* m_newDrawing;
    SymbolButton* m_open;
    SymbolButton* m_save;
    SymbolButton* m_saveAs;
    SymbolButton* m_export;
    SymbolButton* m_recent;
    SymbolButton* m_detailLibrary;
    SymbolButton* m_overlay;
    // The overlay switch's tool tip while no comparison is open, made once.
    QString m_overlayHelp;
    SymbolButton* m_previous;
    SymbolButton* m_next;
    UndoRedoCluster* m_undoRedo;
    SymbolButton* m_shortcuts;
    SymbolButton* m_settings;
    SymbolButton* m_rightPanel;
    std::map<ToolKind, SymbolButton*> m_tools;
    SymbolButton* m_cut;
    SymbolButton* m_copy;
    PullDownMenu* m_paste;
    MarkupActionsCluster* m_markupActions;
};
