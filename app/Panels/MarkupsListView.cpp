/*
 * Shows the markups model either as a plain list or as wrapping cards, and paints a pinned copy of
 * the top section's header over the viewport. pinnedHeaderRow finds the topmost visible row and
 * asks the model for that row's header. It then places a band at y 0, or higher once the next
 * header reaches it. paintEvent draws that band after the normal painting, so it covers the rows
 * beneath. setShowsCards keeps the delegate, flow, wrapping and spacing in step with m_cards,
 * which pinnedHeaderRow also reads to choose where it probes.
 */
#include "MarkupsListView.h"

#include "MarkupsListDelegate.h"
#include "MarkupsListModel.h"
#include "Widgets/PanelSectionHeader.h"
#include "Widgets/UtilityWindowStyle.h"

#include <QPainter>

MarkupsListView::MarkupsListView(QWidget* parent) : QListView(parent)
{
    // Markups are neither selected nor edited in place, and mouse tracking gives rows their hover
    // state without a pressed button.
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setResizeMode(QListView::Adjust);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::NoFrame);
    setMouseTracking(true);
    setUniformItemSizes(false);
    setShowsCards(false);
}

MarkupsListModel* MarkupsListView::listModel() const
{
    return qobject_cast<MarkupsListModel*>(model());
}

void MarkupsListView::setShowsCards(bool cards)
{
    m_cards = cards;
    if (auto* delegate = qobject_cast<MarkupsListDelegate*>(itemDelegate()))
        delegate->setShowsCards(cards);
    setFlow(cards ? QListView::LeftToRight : QListView::TopToBottom);
    setWrapping(cards);
    setSpacing(cards ? MarkupsListDelegate::kCardSpacing : 0);
    // Cards and rows differ in size, so the layout is redone.
    scheduleDelayedItemsLayout();
}

QRect MarkupsListView::rectOf(const QUuid& id) const
{
    MarkupsListModel* markups = listModel();
    return markups ? visualRect(markups->indexOf(id)) : QRect();
}

int MarkupsListView::pinnedHeaderRow(QRect* band) const
{
    MarkupsListModel* markups = listModel();
    if (!markups || markups->rowCount() == 0)
        return -1;
    QModelIndex top;
    // Probes down the left edge every 3 pixels (y = 0, 3, …, 39). In card mode the probe sits just
    // past the first card's spacing, because a point in the gap between items hits no index.
    for (int y = 0; y < 40 && !top.isValid(); y += 3)
        top = indexAt(QPoint(m_cards ? MarkupsListDelegate::kCardSpacing + 2 : 2, y));
    if (!top.isValid())
        top = indexAt(QPoint(viewport()->width() / 2, 0));
    if (!top.isValid())
        return -1;
    const int header = markups->headerRowOf(top.row());
    if (header < 0)
        return -1;
    const QRect own = visualRect(markups->index(header));
    // A header that is shown in its own place needs no pin.
    if (own.top() >= 0)
        return -1;
    const int height = PanelSectionHeader::bandHeight();
    int y = 0;
    // The next section's header pushes the pinned one up.
    for (int row = top.row() + 1; row < markups->rowCount(); ++row) {
        const QRect next = visualRect(markups->index(row));
        // A row whose top lies below the band's height cannot reach the band, so the scan stops
        // there.
        if (next.top() >= height)
            break;
        if (markups->headerRowOf(row) == row) {
            // Lifts the band by the overlap: a next header at top 10 with a band 20 tall gives y =
            // -10, so the pin is half out of view.
            y = next.top() - height;
            break;
        }
    }
    if (band)
        *band = QRect(own.left(), y, own.width(), height);
    return header;
}

void MarkupsListView::paintEvent(QPaintEvent* event)
{
    QListView::paintEvent(event);
    QRect band;
    const int header = pinnedHeaderRow(&band);
    if (header < 0)
        return;
    const QModelIndex index = listModel()->index(header);
    QPainter painter(viewport());
    // Rows scrolling under the pinned header stay hidden behind it.
    painter.fillRect(QRect(0, band.top(), viewport()->width(), band.height()), UtilityWindowStyle::grey(0.18));
    PanelSectionHeader::paint(painter, band, index.data().toString(),
                              index.data(MarkupsListModel::SectionCountRole).toInt());
}
