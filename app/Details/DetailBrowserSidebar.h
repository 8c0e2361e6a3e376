#pragma once

#include "DetailBrowserSidebarModel.h"

#include "Widgets/PullDownMenu.h"

#include <QListView>

#include <functional>
#include <optional>

// The folder column of the detail library window: "All details" and the library's folders
// with the number of details in and below each, indented by depth, painted. A click on a row
// chooses it; its chevron expands or collapses it (the library keeps that), its "…" opens the
// folder's menu.
class DetailBrowserSidebar : public QListView
{
    Q_OBJECT

public:
    using MenuItems = std::function<QList<PullDownMenu::Item>(const DetailLibraryStore::Folder&, bool isInbox)>;

    DetailBrowserSidebar(DetailBrowserSidebarModel& rows, MenuItems menuItems, QWidget* parent = nullptr);

    const std::optional<QString>& chosenKey() const { return m_chosen; }
    void setChosenKey(const std::optional<QString>& key);

    static QColor accent();
    // Where a row's chevron and "…" lie.
    static QRect chevronRect(const QRect& row, int depth);
    static QRect menuButtonRect(const QRect& row);

signals:
    void chosen(const std::optional<QString>& key);

protected:
    bool viewportEvent(QEvent* event) override;

private:
    DetailBrowserSidebarModel& m_rows;
    MenuItems m_menuItems;
    std::optional<QString> m_chosen;
};
