#pragma once

#include <QListView>
#include <QUuid>

class MarkupsListModel;

// The scrolling list of the markups list: rows under one another, or cards in as many
// columns of at least 88 points as the width takes, 6 apart; headers run across the whole
// width. The header of the section at the top stays pinned over the list while its
// section scrolls under it, and is pushed up by the next one.
class MarkupsListView : public QListView
{
    Q_OBJECT

public:
    explicit MarkupsListView(QWidget* parent = nullptr);

    MarkupsListModel* listModel() const;
    void setShowsCards(bool cards);
    bool showsCards() const { return m_cards; }
    // Where a markup's row or card lies in the viewport; empty when it is not listed.
    QRect rectOf(const QUuid& id) const;
    // The row whose header is pinned over the top, and where; -1 when none is.
    int pinnedHeaderRow(QRect* band = nullptr) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_cards = false;
};
