#pragma once

#include "DetailBrowserEntries.h"

#include "Widgets/PullDownMenu.h"

#include <QListView>

#include <functional>

class DetailInfoEditor;
class QLineEdit;

// The cards of the detail library window: as many columns as cards of the chosen width fit,
// each card its preview (grey until it is drawn) and its lines, painted. A click places the
// detail, the "…" opens its menu. The card being renamed, or whose information is being
// edited, has its editor in place of its lines.
class DetailBrowserGrid : public QListView
{
    Q_OBJECT

public:
    using Place = std::function<void(const DetailRecord&)>;
    using MenuItems = std::function<QList<PullDownMenu::Item>(const DetailLibraryStore::Entry&)>;

    DetailBrowserGrid(DetailBrowserEntries& entries, Place place, MenuItems menuItems, QWidget* parent = nullptr);

    double thumbSize() const { return m_thumbSize; }
    void setThumbSize(double size);
    // The width of every card as the view now lays them out.
    int cardWidth() const { return m_cardWidth; }
    // The "…" button of a card, in the card's rectangle.
    static QRect menuButtonRect(const QRect& card);

    // The open rename field or information editor; null when none.
    QLineEdit* renameField() const;
    DetailInfoEditor* infoEditor() const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;

private:
    void relayout();
    void syncEditors();

    DetailBrowserEntries& m_entries;
    Place m_place;
    MenuItems m_menuItems;
    double m_thumbSize = 168;
    int m_cardWidth = 168;
    QPersistentModelIndex m_editorIndex;
};
