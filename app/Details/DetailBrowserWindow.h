#pragma once

#include "DetailBrowserEntries.h"
#include "DetailBrowserSidebarModel.h"

#include "Widgets/PullDownMenu.h"

#include <QWidget>

#include <functional>
#include <memory>

class BarPopUp;
class DetailBrowserGrid;
class DetailBrowserSidebar;
class DetailBrowserTable;
class FilterField;
class PanelViewToggle;
class QLabel;
class QPushButton;
class QSlider;
class QStackedWidget;

// The detail library window: every filed detail, narrowed by folder, search words, company,
// type and tag, sorted, as cards or as table rows, with their names and fields edited in
// place, moved, deleted, and placed on the drawing in front. One window for the program's
// run, made on first show and only hidden when closed, always dark. Thumbnail size, order and
// the cards-or-table choice are kept in the settings; search, folder and filters last as long
// as the window.
class DetailBrowserWindow : public QWidget
{
    Q_OBJECT

public:
    static inline const QString thumbSizeKey = QStringLiteral("detailBrowserThumbSize");
    static inline const QString gridKey = QStringLiteral("detailBrowserGrid");

    // The program's window, over the application's library.
    static DetailBrowserWindow& shared();
    explicit DetailBrowserWindow(DetailLibraryController& controller, QWidget* parent = nullptr);
    ~DetailBrowserWindow() override;

    // Brings the window up and to the front.
    void show();

    // Places a detail on the front drawing's canvas and closes the window; nothing happens
    // without a drawing.
    void place(const DetailRecord& record);
    // "Move to" (when another folder exists), "Show in File Manager", "Delete".
    QList<PullDownMenu::Item> fileMenuItems(const DetailLibraryStore::Entry& entry);
    // "Edit info…", "Rename", then the file menu.
    QList<PullDownMenu::Item> cardMenuItems(const DetailLibraryStore::Entry& entry);
    QList<PullDownMenu::Item> folderMenuItems(const DetailLibraryStore::Folder& folder, bool isInbox);

    DetailBrowserEntries& entries() const { return *m_entries; }
    DetailLibraryModel& library() const { return *m_library; }
    FilterField* searchField() const { return m_search; }
    PanelViewToggle* viewToggle() const { return m_toggle; }
    QSlider* thumbSlider() const { return m_slider; }
    BarPopUp* sortPopUp() const { return m_sortPopUp; }
    BarPopUp* companyPopUp() const { return m_companyPopUp; }
    BarPopUp* typePopUp() const { return m_typePopUp; }
    BarPopUp* tagPopUp() const { return m_tagPopUp; }
    QPushButton* clearFiltersButton() const { return m_clearFilters; }
    DetailBrowserSidebar* sidebar() const { return m_sidebar; }
    DetailBrowserGrid* grid() const { return m_grid; }
    DetailBrowserTable* table() const { return m_table; }
    QLabel* emptyLabel() const { return m_empty; }
    bool showsGrid() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void setShowsGrid(bool grid);
    void setSort(DetailBrowserSort::Case sort);
    void refreshBars();
    void refreshEmpty();
    void tellRefusal(const std::optional<QString>& refusal);

    DetailLibraryController& m_controller;
    std::unique_ptr<DetailLibraryModel> m_library;
    std::unique_ptr<DetailBrowserEntries> m_entries;
    std::unique_ptr<DetailBrowserSidebarModel> m_sidebarRows;
    FilterField* m_search = nullptr;
    PanelViewToggle* m_toggle = nullptr;
    QWidget* m_thumbControl = nullptr;
    QSlider* m_slider = nullptr;
    BarPopUp* m_sortPopUp = nullptr;
    BarPopUp* m_companyPopUp = nullptr;
    BarPopUp* m_typePopUp = nullptr;
    BarPopUp* m_tagPopUp = nullptr;
    QPushButton* m_clearFilters = nullptr;
    DetailBrowserSidebar* m_sidebar = nullptr;
    QStackedWidget* m_content = nullptr;
    DetailBrowserGrid* m_grid = nullptr;
    DetailBrowserTable* m_table = nullptr;
    QLabel* m_empty = nullptr;
};
