// The drawing view's navigation: fitting, going to a sheet, links, the page display
// setting and the view history.
#include "DrawingView.h"

#include "Foundation/AppSettings.h"
#include "SheetViewClient.h"

#include <QScrollBar>
#include <QStyle>
#include <QTimer>

#include <algorithm>

namespace {

// The viewport a content size leaves in the largest viewport, once the scroll bars it
// needs are shown.
QSizeF viewportFor(const QSizeF& content, const QSizeF& largest, double barExtent, bool vertical, bool horizontal)
{
    // Decides each bar in three steps, since one bar can force the other: vertical against the
    // full height, horizontal against the width that the vertical bar leaves, then vertical once
    // more against the height the horizontal bar leaves. For example, with largest 1000x800, bar
    // 15 and content 1010x790, there is no vertical bar at first, a horizontal bar is needed, and
    // the recheck finds 790 > 785.5, so the result is 985x785.
    bool needsV = vertical && content.height() > largest.height() + 0.5;
    bool needsH = horizontal && content.width() > largest.width() - (needsV ? barExtent : 0) + 0.5;
    if (needsH && !needsV)
        needsV = vertical && content.height() > largest.height() - barExtent + 0.5;
    return QSizeF(largest.width() - (needsV ? barExtent : 0), largest.height() - (needsH ? barExtent : 0));
}

} // namespace

// Leaves m_userOwnsView as it is, so each caller decides whether the fit counts as the user's.
void DrawingView::fitPage()
{
    if (m_currentPage < 0)
        return;
    const QSizeF page = m_pages[m_currentPage].size;
    if (!(page.width() > 0 && page.height() > 0))
        return;
    // Fit to the viewport the fitted page will leave: scroll bars that are shown now may
    // go away once it fits.
    const QSizeF largest = maximumViewportSize();
    const double bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    const bool vertical = verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff;
    const bool horizontal = horizontalScrollBarPolicy() != Qt::ScrollBarAlwaysOff;
    auto fit = [&](const QSizeF& view) { return std::min(view.width() / page.width(), view.height() / page.height()); };
    // Two passes: fit to the largest viewport, then fit again to what the bars leave once the
    // content has that scale. In continuous mode the whole document's height, not the page's,
    // decides the vertical bar.
    double scale = fit(largest);
    const QSizeF document = m_displayMode == DisplayMode::singlePage ? page : m_documentSize;
    scale = fit(viewportFor(document * scale, largest, bar, vertical, horizontal));
    // Also rejects NaN from a degenerate viewport.
    if (!(scale > 0))
        return;
    setScaleFactor(scale);
    scrollBy(pageRectInView(m_currentPage).center() - viewMiddle(), PageTracking::keep);
}

void DrawingView::fitWidth()
{
    // Set before the early return, so even a call that does nothing claims the view.
    m_userOwnsView = true;
    if (m_currentPage < 0)
        return;
    const QSizeF page = m_pages[m_currentPage].size;
    if (!(page.width() > 0))
        return;
    const QSizeF largest = maximumViewportSize();
    const double bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    const bool vertical = verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff;
    double scale = largest.width() / page.width();
    const QSizeF document = m_displayMode == DisplayMode::singlePage ? page : m_documentSize;
    // The horizontal bar is left out of the check; only the vertical bar can narrow the fitted
    // width.
    scale = viewportFor(document * scale, largest, bar, vertical, false).width() / page.width();
    setScaleFactor(scale);
    // The top edge of the sheet meets the top edge of the view.
    scrollBy(QPointF(0, pageRectInView(m_currentPage).top()), PageTracking::keep);
}

void DrawingView::centre(int pageIndex, const QPointF& pagePoint)
{
    scrollBy(convertToView(pagePoint, pageIndex) - viewMiddle(), PageTracking::keep);
}

// Centres a page point now when the page is current, and once more on the next turn of
// the event loop (after layouts that the move may cause), when that page is still current.
void DrawingView::centreNowAndLater(int pageIndex, const QPointF& pagePoint)
{
    if (m_currentPage == pageIndex)
        centre(pageIndex, pagePoint);
    // The lambda captures the page and point by value, and with this as context the timer is
    // dropped if the view is destroyed first.
    QTimer::singleShot(0, this, [this, pageIndex, pagePoint] {
        if (m_currentPage == pageIndex)
            centre(pageIndex, pagePoint);
    });
}

void DrawingView::goToSheet(int pageIndex)
{
    // Claims the view even when the request is rejected below.
    m_userOwnsView = true;
    if (m_document.isNull() || m_currentPage < 0 || pageIndex < 0 || pageIndex >= pageCount()
        || pageIndex == m_currentPage)
        return;
    // The view left behind is recorded before anything moves, so previousView can come back to it.
    recordViewForHistory();
    // The page point under the middle and the scale are read before goToPage. The scale is set
    // again after it, so the new sheet shows at the old zoom, centred on the same spot.
    const QPointF point = convertToPage(viewMiddle(), m_currentPage);
    const double scale = m_scale;
    goToPage(pageIndex);
    setScaleFactor(scale);
    centreNowAndLater(pageIndex, point);
}

void DrawingView::showPageRect(int pageIndex, const QRectF& pageRect)
{
    if (m_document.isNull() || pageIndex < 0 || pageIndex >= pageCount())
        return;
    m_userOwnsView = true;
    // Unlike followLink, this records no history. On the same page, a rect already wholly in view
    // moves nothing.
    if (pageIndex != m_currentPage) {
        const double scale = m_scale;
        goToPage(pageIndex);
        setScaleFactor(scale);
    } else if (QRectF(viewport()->rect()).contains(pageToView(pageIndex).mapRect(pageRect))) {
        return;
    }
    centreNowAndLater(pageIndex, pageRect.center());
}

void DrawingView::followLink(int pageIndex, std::optional<QPointF> destination)
{
    if (m_document.isNull() || pageIndex < 0 || pageIndex >= pageCount())
        return;
    recordViewForHistory();
    m_userOwnsView = true;
    if (pageIndex != m_currentPage)
        goToPage(pageIndex);
    // Without a destination the whole page is fitted, now and again after the event loop turns,
    // while that page is still current.
    if (!destination) {
        fitPage();
        QTimer::singleShot(0, this, [this, pageIndex] {
            if (m_currentPage == pageIndex)
                fitPage();
        });
        return;
    }
    centreNowAndLater(pageIndex, *destination);
}

void DrawingView::applyPageDisplay(bool preservingView)
{
    const bool continuous = AppSettings::instance().pageDisplay() == AppSettings::PageDisplay::continuous;
    // Updated even when the mode is unchanged and the method returns early.
    m_pageBreaks = continuous;
    const DisplayMode mode = continuous ? DisplayMode::singlePageContinuous : DisplayMode::singlePage;
    if (mode == m_displayMode)
        return;
    // Keeps the page, its scale and the point at the middle across the mode switch.
    if (preservingView && m_currentPage >= 0) {
        const int page = m_currentPage;
        const QPointF point = convertToPage(viewMiddle(), page);
        const double scale = m_scale;
        setDisplayMode(mode);
        goToPage(page);
        setScaleFactor(scale);
        centreNowAndLater(page, point);
        return;
    }
    setDisplayMode(mode);
}

// --- History -----------------------------------------------------------------------------------

std::optional<DrawingView::ViewSnapshot> DrawingView::currentViewSnapshot() const
{
    if (m_document.isNull() || m_currentPage < 0)
        return std::nullopt;
    return ViewSnapshot{m_currentPage, m_scale, convertToPage(viewMiddle(), m_currentPage)};
}

void DrawingView::recordViewForHistory()
{
    const std::optional<ViewSnapshot> snapshot = currentViewSnapshot();
    if (!snapshot)
        return;
    // Any newly recorded view discards the forward history.
    m_forwardHistory.clear();
    // A view that isSameView finds equal to the last entry is not stored twice. At maxHistory
    // entries the oldest is dropped first.
    if (m_backHistory.isEmpty() || !m_backHistory.last().isSameView(*snapshot)) {
        if (m_backHistory.size() >= maxHistory)
            m_backHistory.removeFirst();
        m_backHistory.append(*snapshot);
    }
    announceHistoryChange();
}

void DrawingView::previousView()
{
    if (m_backHistory.isEmpty())
        return;
    const ViewSnapshot entry = m_backHistory.takeLast();
    // The view being left goes on the opposite stack, so nextView and previousView undo each
    // other. Nothing is pushed when there is no current view.
    if (const auto now = currentViewSnapshot())
        m_forwardHistory.append(*now);
    applySnapshot(entry);
    announceHistoryChange();
}

void DrawingView::nextView()
{
    if (m_forwardHistory.isEmpty())
        return;
    const ViewSnapshot entry = m_forwardHistory.takeLast();
    if (const auto now = currentViewSnapshot())
        m_backHistory.append(*now);
    applySnapshot(entry);
    announceHistoryChange();
}

void DrawingView::applySnapshot(const ViewSnapshot& snapshot)
{
    if (m_document.isNull() || pageCount() < 1)
        return;
    // Clamped into range, e.g. index 7 with 5 pages shows page 4. The scale is clamped to the
    // allowed range too.
    const int page = std::clamp(snapshot.pageIndex, 0, pageCount() - 1);
    m_userOwnsView = true;
    if (page != m_currentPage)
        goToPage(page);
    setScaleFactor(std::clamp(snapshot.scale, minScaleFactor(), maxScaleFactor()));
    centreNowAndLater(page, snapshot.anchor);
}

void DrawingView::announceHistoryChange()
{
    // Reached after every change to the two stacks: recording, previousView and nextView.
    if (m_client)
        m_client->viewWillChange();
}
