#pragma once

#include "Widgets/PullDownMenu.h"

#include <QPointer>
#include <QUuid>
#include <QWidget>

#include <memory>
#include <optional>

class BarPopUp;
class CanvasController;
class CellContextMenu;
class CollectionChangeFeed;
class FilterField;
class MarkupActionsCluster;
class MarkupsListDelegate;
class MarkupsListModel;
class MarkupsListView;
class PanelViewToggle;
class QHBoxLayout;
class QLabel;
class QTimer;
struct Markup;

// The "List" tab of the right-hand panel: every markup of the focused pane's drawing,
// narrowed by a filter, sorted by sheet, type or text (the setting "markupListSort"), as
// rows or cards (the setting "markupListGrid"). A click goes to a markup and makes it the
// anchor; Shift-click selects the listed range from the anchor, Ctrl-click adds or drops a
// markup (with its group); a double click names it. Changes go through the canvas only.
class MarkupsListPanel : public QWidget
{
    Q_OBJECT

public:
    static inline const QString sortKey = QStringLiteral("markupListSort");
    static inline const QString gridKey = QStringLiteral("markupListGrid");

    explicit MarkupsListPanel(QWidget* parent = nullptr);
    ~MarkupsListPanel() override;

    CanvasController* canvas() const { return m_canvas; }
    void setCanvas(CanvasController* canvas);

    MarkupsListView* listView() const { return m_view; }
    MarkupsListModel* listModel() const { return m_model; }
    FilterField* filterField() const { return m_filter; }
    BarPopUp* sortPopUp() const { return m_sort; }
    PanelViewToggle* viewToggle() const { return m_toggle; }
    CellContextMenu* contextMenu() const { return m_contextMenu; }
    QLabel* countLabel() const { return m_count; }
    QLabel* selectedCountLabel() const { return m_selectedCount; }
    // "No markups yet" or "Nothing matches" while nothing is listed; hidden otherwise.
    QLabel* emptyLabel() const { return m_empty; }
    // The action bar's row, where the markup actions sit.
    QHBoxLayout* actionBar() const { return m_actionBar; }
    MarkupActionsCluster* actions() const { return m_actions; }

    std::optional<QUuid> anchorID() const { return m_anchorID; }
    // Opens the label field of a listed markup that is not pinned.
    void startNaming(const QUuid& id);
    // Brings the list up to date with the drawing now (it otherwise follows on the next
    // turn of the event loop).
    void refreshNow();
    // The list as it is first shown: the filter empty, no anchor. (A label field open when
    // its tab was left lost the keyboard then, which stored what it held and closed it.)
    void startAfresh();

private:
    void goTo(const QUuid& id);
    void handleRowClick(const QUuid& id, Qt::KeyboardModifiers modifiers);
    void scheduleRefresh(bool reload = false);
    void applySettings();
    void showCounts();

    QPointer<CanvasController> m_canvas;
    std::shared_ptr<CollectionChangeFeed> m_feed;
    QList<QMetaObject::Connection> m_connections;
    MarkupsListModel* m_model;
    MarkupsListDelegate* m_delegate;
    MarkupsListView* m_view;
    CellContextMenu* m_contextMenu;
    FilterField* m_filter;
    BarPopUp* m_sort;
    PanelViewToggle* m_toggle;
    QLabel* m_count;
    QLabel* m_selectedCount;
    QLabel* m_empty;
    QHBoxLayout* m_actionBar;
    MarkupActionsCluster* m_actions;
    QTimer* m_refresh;
    bool m_reloadPending = false;
    // The drawing changed (not only the selection): the model looks again.
    bool m_modelPending = false;
    std::optional<QUuid> m_anchorID;
};
