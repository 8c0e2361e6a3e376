#pragma once

#include "DetailBrowserEntries.h"
#include "DetailListRow.h"

#include "Widgets/PullDownMenu.h"

#include <QTableView>

#include <functional>
#include <optional>

class QMenu;

// The table of the detail library window: one row per detail, painted, with an editor only
// in the cell being edited. A row's edits are written together at its commit points: Return,
// the focus leaving the name or tags field for anything but the other of the two, a company or
// type settled in its box, and a tag chosen in the row's tag picker. Escape in the name or tags
// field drops every edit of the row not yet written. The first column places the detail, the
// last opens its menu; the header's sortable titles choose the order.
class DetailBrowserTable : public QTableView
{
    Q_OBJECT

public:
    using Place = std::function<void(const DetailRecord&)>;
    using MenuItems = std::function<QList<PullDownMenu::Item>(const DetailLibraryStore::Entry&)>;

    DetailBrowserTable(DetailBrowserEntries& entries, Place place, MenuItems menuItems, QWidget* parent = nullptr);

    // The text a cell shows: the row's edit while it has one, else the detail's.
    QString cellText(const QModelIndex& index) const;
    // The tag picker's area of a tags cell, and the row's drafts being edited (if any).
    static QRect tagPickerRect(const QRect& cell);
    const std::optional<DetailListRow>& openRow() const { return m_open; }
    // The tag picker's menu while it is open.
    QMenu* tagMenu() const { return m_tagMenu; }

    // For the delegate: the editor of a cell reads and writes the row's texts.
    QString draftText(const QModelIndex& index) const;
    void setDraftText(const QModelIndex& index, const QString& text);
    void comboCommitted(const QString& filePath, int column, const QString& text);

protected:
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
    bool viewportEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // Name and tags share the width the fixed columns leave, each kept readable: in a narrow
    // window the table scrolls sideways rather than squeeze them to nothing.
    void shareFreeWidth();
    DetailListRow& rowFor(const QModelIndex& index);
    void commitOpenRow();
    void afterTextEditorClosed(const QString& filePath);
    void openTagPicker(const QModelIndex& index);
    void resync();
    // Whether an editor is open in the name or tags cell of the row of a file.
    bool editingTextOf(const QString& filePath) const;

    DetailBrowserEntries& m_entries;
    Place m_place;
    MenuItems m_menuItems;
    std::optional<DetailListRow> m_open;
    QMenu* m_tagMenu = nullptr;
    // The column whose editor a rescan closed, to open again.
    std::optional<int> m_reopen;
};
