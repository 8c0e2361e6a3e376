#pragma once

#include "DetailLibraryModel.h"

#include "Widgets/PullDownMenu.h"

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>

class CanvasController;
class DetailPanelModel;
class DetailPanelView;
class FilterField;
class PanelViewToggle;
class QLabel;
class QMenu;
class QToolButton;

// The detail library on the right-hand panel's Details tab: the number of details with the
// window button and the library's actions, the search field with the list/thumbnails switch,
// and the folder tree (the Inbox first) or the search results. A click on a detail arms it on
// the window's canvas for placing at true scale; the armed detail is highlighted in this
// window's panel only. Whether cards show is one setting for every window.
class DetailLibraryPanel : public QWidget
{
    Q_OBJECT

public:
    static inline const QString gridKey = QStringLiteral("detailPanelGrid");

    explicit DetailLibraryPanel(DetailLibraryController& library, QWidget* parent = nullptr);

    CanvasController* canvas() const;
    void setCanvas(CanvasController* canvas);

    DetailLibraryController& library() const { return m_library; }
    DetailLibraryModel* libraryModel() const { return m_libraryModel; }
    DetailPanelModel* model() const { return m_model; }
    DetailPanelView* view() const { return m_view; }
    QLabel* countLabel() const { return m_count; }
    QToolButton* windowButton() const { return m_windowButton; }
    PullDownMenu* libraryActions() const { return m_actions; }
    FilterField* searchField() const { return m_search; }
    PanelViewToggle* viewToggle() const { return m_toggle; }

    // "1 detail", else the count and " details".
    static QString countText(int count);
    QList<PullDownMenu::Item> libraryActionItems() const;
    QList<PullDownMenu::Item> folderActionItems(const DetailLibraryModel::Folder& folder, bool isInbox) const;
    QList<PullDownMenu::Item> detailMenuItems(const DetailLibraryModel::Entry& entry) const;

    // What a click on a detail does: nothing while its name is open, else it is armed on the
    // window's canvas.
    void activateRow(int row);
    // The menu a folder's or detail's "…" opened last (tests read it).
    QMenu* lastMenu() const { return m_lastMenu; }

    // Shows files in the desktop's file manager; FileManager::reveal unless set.
    std::function<void(const QStringList& paths)> reveal;

private:
    void refresh();
    void applyGrid();
    void openMenu(int row, const QPoint& globalPosition);
    // Tells the user, on this window, why a deletion did not happen.
    void alertRefusal(const QString& sentence);

    DetailLibraryController& m_library;
    QPointer<CanvasController> m_canvas;
    DetailLibraryModel* m_libraryModel;
    DetailPanelModel* m_model;
    DetailPanelView* m_view;
    QLabel* m_count;
    QToolButton* m_windowButton;
    PullDownMenu* m_actions;
    FilterField* m_search;
    PanelViewToggle* m_toggle;
    QPointer<QMenu> m_lastMenu;
};
