// The drawing view's document, layout, transform and painting. Navigation lives in
// DrawingViewNavigation.cpp, wheel, pointer and keys in DrawingViewInput.cpp.
#include "DrawingView.h"

#include "Foundation/AppSettings.h"
#include "SheetViewClient.h"
#include "TileRenderer.h"

#include "Pdf/PdfError.h"
#include "Pdf/PdfPage.h"

#include <QApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollBar>
#include <QStyle>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// The size a page gets when its boxes cannot be read: the PDF default, US Letter.
const QSizeF fallbackPageSize(612, 792);

// Rejects NaN, infinite, zero and negative sizes, any of which would break the layout sums and the
// scale arithmetic.
bool usable(const QSizeF& size)
{
    return std::isfinite(size.width()) && std::isfinite(size.height()) && size.width() > 0 && size.height() > 0;
}

// Squared distance from p to the nearest point of rect, 0 when p lies inside or on its edge. Each
// axis takes the larger overshoot on either side, or 0: with rect x from 0 to 100, p.x 130 gives
// dx 30 and p.x 50 gives 0. Callers only compare results, so no square root is taken.
double squaredDistance(const QRectF& rect, const QPointF& p)
{
    const double dx = std::max({rect.left() - p.x(), 0.0, p.x() - rect.right()});
    const double dy = std::max({rect.top() - p.y(), 0.0, p.y() - rect.bottom()});
    return dx * dx + dy * dy;
}

} // namespace

// The tolerances keep floating point drift from turning one view into two different ones.
bool DrawingView::ViewSnapshot::isSameView(const ViewSnapshot& other) const
{
    return pageIndex == other.pageIndex && std::abs(scale - other.scale) < 0.0001 &&
           std::hypot(anchor.x() - other.anchor.x(), anchor.y() - other.anchor.y()) < 1;
}

DrawingView::DrawingView(QWidget* parent) : QAbstractScrollArea(parent), m_tiles(new TileRenderer(this))
{
    setFocusPolicy(Qt::StrongFocus);
    setFrameShape(QFrame::NoFrame);
    // paintEvent fills every dirty rectangle itself, so Qt need not erase the viewport before each
    // paint.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    viewport()->setAutoFillBackground(false);
    horizontalScrollBar()->setSingleStep(20);
    verticalScrollBar()->setSingleStep(20);
    // Each batch of delivered tiles repaints the viewport; paintEvent then draws whatever the
    // renderer has.
    connect(m_tiles, &TileRenderer::tilesArrived, viewport(), qOverload<>(&QWidget::update));
    // Every change of the settings re-applies the page display; it costs one comparison
    // when the display mode did not change.
    connect(&AppSettings::instance(), &AppSettings::changed, this, [this] { applyPageDisplay(true); });
}

DrawingView::~DrawingView()
{
    removeWheelMonitor();
}

SheetViewClient* DrawingView::client() const
{
    return m_client;
}

void DrawingView::setClient(SheetViewClient* client)
{
    m_client = client;
}

int DrawingView::pendingTileCount() const
{
    return m_tiles->pendingCount();
}

// --- Document and layout -------------------------------------------------------------------

void DrawingView::readPages()
{
    m_pages.clear();
    // A null document reads as zero pages, leaving the list empty.
    const int count = m_document.isNull() ? 0 : m_document.pageCount();
    m_pages.reserve(count);
    for (int i = 0; i < count; ++i) {
        PageGeometry page;
        try {
            // A page that throws keeps a default, identity userToDisplay along with the fallback
            // size; documentRect is left for layoutDocument to fill.
            const PdfPage p = m_document.page(i);
            page.size = p.displaySize();
            page.userToDisplay = p.userToDisplay();
        } catch (const PdfError&) {
            page.size = fallbackPageSize;
        }
        // Catches sizes that were read without error but are still unusable.
        if (!usable(page.size))
            page.size = fallbackPageSize;
        m_pages.append(page);
    }
}

void DrawingView::reloadPages()
{
    // The pages are read before the renderer is given the document and before the layout, which
    // uses the new sizes.
    readPages();
    // Tiles and display lists are kept by page index: they are made afresh.
    m_tiles->setDocument(m_document);
    // A current page past the new end becomes -1, which emits currentPageChanged(-1).
    if (m_currentPage >= pageCount())
        setCurrentPage(-1);
    layoutDocument();
    // Re-applying the old scroll clamps it into the new content size.
    setScroll(m_scroll, PageTracking::keep);
    emit pagesReloaded();
}

void DrawingView::configure(const PdfDocument& document)
{
    m_document = document;
    readPages();
    m_tiles->setDocument(document);

    // Page breaks, the gap between pages, are on only in continuous display.
    const bool continuous = AppSettings::instance().pageDisplay() == AppSettings::PageDisplay::continuous;
    m_pageBreaks = continuous;
    m_displayMode = continuous ? DisplayMode::singlePageContinuous : DisplayMode::singlePage;

    QPalette palette = viewport()->palette();
    // This Window colour is the backdrop that paintEvent fills around the pages.
    palette.setColor(QPalette::Window, QColor::fromRgbF(0.22f, 0.22f, 0.22f));
    viewport()->setPalette(palette);

    // Clearing this makes layoutView fit the first page once the viewport has a width.
    m_userOwnsView = false;
    const int previous = m_currentPage;
    // Set directly rather than through setCurrentPage, because layoutDocument in single-page mode
    // reads the current page's size; the signal is sent afterwards, only on a change.
    m_currentPage = m_pages.isEmpty() ? -1 : 0;
    layoutDocument();
    // A document smaller than the viewport comes out centred, with negative scroll.
    m_scroll = constrained(QPointF(0, 0));
    if (m_currentPage != previous)
        emit currentPageChanged(m_currentPage);
    layoutView();
}

void DrawingView::layoutDocument()
{
    if (m_displayMode == DisplayMode::singlePageContinuous) {
        // Pages are centred across the widest page and stacked with the gap. Two Letter pages with
        // gap 8 sit at y 0 and 800; the trailing gap is taken off, giving a height of 1592.
        const double gap = m_pageBreaks ? pageGap : 0;
        double width = 0;
        for (const PageGeometry& page : m_pages)
            width = std::max(width, page.size.width());
        double y = 0;
        for (PageGeometry& page : m_pages) {
            page.documentRect = QRectF(QPointF((width - page.size.width()) / 2, y), page.size);
            y += page.size.height() + gap;
        }
        m_documentSize = m_pages.isEmpty() ? QSizeF() : QSizeF(width, y - gap);
    } else {
        // One page at a time: every page sits at the document's origin, the current one is shown.
        for (PageGeometry& page : m_pages)
            page.documentRect = QRectF(QPointF(0, 0), page.size);
        // With no current page the document is empty.
        m_documentSize = m_currentPage >= 0 ? m_pages[m_currentPage].size : QSizeF();
    }
}

QSizeF DrawingView::contentSize() const
{
    return m_documentSize * m_scale;
}

// Keeps the scroll position inside the document; a document smaller than the viewport
// is centred in it.
QPointF DrawingView::constrained(const QPointF& scroll) const
{
    const QSizeF content = contentSize();
    const QSizeF view = viewport()->size();
    // When the content fits, the scroll is negative half the slack: content 400 in a view of 600
    // gives -100, putting the document at view x 100. Otherwise it is clamped to 0 through c - v.
    auto axis = [](double s, double c, double v) {
        if (c <= v)
            return (c - v) / 2;
        return std::clamp(s, 0.0, c - v);
    };
    return QPointF(axis(scroll.x(), content.width(), view.width()), axis(scroll.y(), content.height(), view.height()));
}

void DrawingView::setScroll(const QPointF& scroll, PageTracking tracking)
{
    m_scroll = constrained(scroll);
    afterViewChange(tracking);
}

void DrawingView::scrollBy(const QPointF& viewDelta, PageTracking tracking)
{
    // A zero delta sends no signal and causes no repaint.
    if (viewDelta.isNull())
        return;
    setScroll(m_scroll + viewDelta, tracking);
}

void DrawingView::scrollContent(const QPointF& viewDelta)
{
    scrollBy(viewDelta, PageTracking::followMiddle);
}

void DrawingView::afterViewChange(PageTracking tracking)
{
    // In continuous display followMiddle always retracks the current page; keep retracks only when
    // the current page has left the view entirely.
    if (m_displayMode == DisplayMode::singlePageContinuous && m_currentPage >= 0) {
        const bool currentShown = pageRectInView(m_currentPage).intersects(QRectF(viewport()->rect()));
        if (tracking == PageTracking::followMiddle || !currentShown)
            setCurrentPage(pageUnderMiddle());
    }
    syncScrollBars();
    viewport()->update();
    emit viewChanged();
}

void DrawingView::syncScrollBars()
{
    // setValue below calls scrollContentsBy; the flag makes that return, so the fractional
    // m_scroll is not replaced by the bars' rounded values.
    m_syncingScrollBars = true;
    const QSizeF content = contentSize();
    const QSizeF view = viewport()->size();
    auto sync = [](QScrollBar* bar, double scroll, double c, double v) {
        // ceil(x - 0.5) rounds the slack to the nearest whole point: 100.4 gives 100, 100.6 gives
        // 101. A centred document has no range.
        const int maximum = c > v ? std::max(0, int(std::ceil(c - v - 0.5))) : 0;
        bar->setRange(0, maximum);
        bar->setPageStep(std::max(1, int(v)));
        // Negative, centring scroll shows as 0 on the bar.
        bar->setValue(std::clamp(int(std::lround(scroll)), 0, maximum));
    };
    sync(horizontalScrollBar(), m_scroll.x(), content.width(), view.width());
    sync(verticalScrollBar(), m_scroll.y(), content.height(), view.height());
    m_syncingScrollBars = false;
}

void DrawingView::scrollContentsBy(int, int)
{
    if (m_syncingScrollBars)
        return;
    // A scroll bar was moved by the user (dragging, clicking, the wheel in scroll mode).
    QPointF scroll = m_scroll;
    // Only an axis whose bar differs from the rounded scroll is taken, so the other axis keeps its
    // fractional value.
    if (horizontalScrollBar()->value() != std::lround(m_scroll.x()))
        scroll.setX(horizontalScrollBar()->value());
    if (verticalScrollBar()->value() != std::lround(m_scroll.y()))
        scroll.setY(verticalScrollBar()->value());
    setScroll(scroll, PageTracking::followMiddle);
}

void DrawingView::resizeEvent(QResizeEvent* event)
{
    // Keep the document point in the middle of the view where it was.
    const QSize old = event->oldSize();
    // The first resize has no valid old size. Otherwise, with an old width of 800 and scroll.x
    // 100, the middle is 500; at a new width of 600 the scroll becomes 200.
    if (old.isValid()) {
        const QPointF middle = m_scroll + QPointF(old.width() / 2.0, old.height() / 2.0);
        m_scroll = middle - viewMiddle();
    }
    m_scroll = constrained(m_scroll);
    layoutView();
}

void DrawingView::layoutView()
{
    afterViewChange(PageTracking::keep);
    // Fitting waits until the viewport is wider than 1 pixel, as it is before layout, and a
    // document is shown; it stops once the user owns the view.
    if (!m_userOwnsView && viewport()->width() > 1 && !m_document.isNull())
        fitPage();
}

void DrawingView::setDisplayMode(DisplayMode mode)
{
    if (mode == m_displayMode)
        return;
    m_displayMode = mode;
    layoutDocument();
    // Going to the current page places it in the new layout; without one, the old scroll is
    // clamped again.
    if (m_currentPage >= 0)
        goToPage(m_currentPage);
    else
        setScroll(m_scroll, PageTracking::keep);
}

void DrawingView::setCurrentPage(int pageIndex)
{
    if (pageIndex == m_currentPage)
        return;
    m_currentPage = pageIndex;
    emit currentPageChanged(pageIndex);
}

void DrawingView::goToPage(int pageIndex)
{
    if (pageIndex < 0 || pageIndex >= pageCount())
        return;
    const QSizeF view = viewport()->size();
    if (m_displayMode == DisplayMode::singlePage) {
        // The document here is just the current page, so it is laid out again, and the view goes
        // to its top while keeping x.
        setCurrentPage(pageIndex);
        layoutDocument();
        setScroll(QPointF(m_scroll.x(), 0), PageTracking::keep);
        return;
    }
    const QRectF rect(m_pages[pageIndex].documentRect.topLeft() * m_scale, m_pages[pageIndex].size * m_scale);
    // A page that fits the view's height is centred vertically; a taller one shows its top at the
    // top of the view.
    const double y = rect.height() <= view.height() ? rect.center().y() - view.height() / 2 : rect.top();
    setCurrentPage(pageIndex);
    setScroll(QPointF(m_scroll.x(), y), PageTracking::keep);
}

void DrawingView::setScaleFactor(double scale)
{
    // NaN and infinite scales are ignored; after clamping, an unchanged scale does nothing.
    if (!std::isfinite(scale))
        return;
    scale = std::clamp(scale, minScaleFactor(), maxScaleFactor());
    if (scale == m_scale)
        return;
    // The document point under the middle, at the old scale, is kept there: with scroll 0, a
    // middle of 300 and scale 1, the point is 300; at scale 2 the scroll becomes 600 - 300 = 300.
    const QPointF middle = (m_scroll + viewMiddle()) / m_scale;
    m_scale = scale;
    setScroll(middle * scale - viewMiddle(), PageTracking::keep);
    emit scaleChanged(scale);
}

int DrawingView::pageUnderMiddle() const
{
    if (m_pages.isEmpty())
        return -1;
    const QPointF point = (m_scroll + viewMiddle()) / m_scale;
    int best = 0;
    double bestDistance = std::numeric_limits<double>::infinity();
    // Points in a gap go to the closer page; on a tie the strict comparison keeps the lower index.
    for (int i = 0; i < m_pages.size(); ++i) {
        const double d = squaredDistance(m_pages[i].documentRect, point);
        if (d < bestDistance) {
            best = i;
            bestDistance = d;
        }
    }
    return best;
}

QPointF DrawingView::viewMiddle() const
{
    return QPointF(viewport()->width() / 2.0, viewport()->height() / 2.0);
}

// --- The one transform source -----------------------------------------------------------------

QPointF DrawingView::pageOrigin(int pageIndex) const
{
    const QPointF p = m_pages[pageIndex].documentRect.topLeft() * m_scale - m_scroll;
    // Aligned to device pixels, so that tiles land on whole pixels and everything drawn over
    // them (which uses this same origin) lines up with them.
    const qreal dpr = viewport()->devicePixelRatioF();
    // Snapping to device pixels: at ratio 2, x 10.3 becomes round(20.6) / 2 = 10.5.
    return QPointF(std::round(p.x() * dpr) / dpr, std::round(p.y() * dpr) / dpr);
}

QTransform DrawingView::pageToView(int pageIndex) const
{
    if (pageIndex < 0 || pageIndex >= pageCount())
        return QTransform();
    const QPointF origin = pageOrigin(pageIndex);
    // QTransform products apply left to right: page space to the top-left box in points first,
    // then the scale, then the move to the snapped origin.
    return m_pages[pageIndex].userToDisplay * QTransform::fromScale(m_scale, m_scale) *
           QTransform::fromTranslate(origin.x(), origin.y());
}

QPointF DrawingView::convertToView(const QPointF& pagePoint, int pageIndex) const
{
    return pageToView(pageIndex).map(pagePoint);
}

QPointF DrawingView::convertToPage(const QPointF& viewPoint, int pageIndex) const
{
    return pageToView(pageIndex).inverted().map(viewPoint);
}

QRectF DrawingView::pageRectInView(int pageIndex) const
{
    if (pageIndex < 0 || pageIndex >= pageCount())
        return QRectF();
    // It uses the same snapped origin as the tiles, so hit tests match what is drawn.
    return QRectF(pageOrigin(pageIndex), m_pages[pageIndex].size * m_scale);
}

QSizeF DrawingView::pageSize(int pageIndex) const
{
    if (pageIndex < 0 || pageIndex >= pageCount())
        return QSizeF();
    return m_pages[pageIndex].size;
}

bool DrawingView::shows(int pageIndex) const
{
    // In single-page mode every page lies at the origin, so only the current one may take part in
    // hit tests and painting.
    return m_displayMode == DisplayMode::singlePageContinuous || pageIndex == m_currentPage;
}

int DrawingView::pageAt(const QPointF& viewPoint, bool nearest) const
{
    int best = -1;
    double bestDistance = std::numeric_limits<double>::infinity();
    for (int i = 0; i < pageCount(); ++i) {
        if (!shows(i))
            continue;
        const double d = squaredDistance(pageRectInView(i), viewPoint);
        // A page that contains the point wins at once; if none does, -1 is returned unless nearest
        // is asked for.
        if (d == 0)
            return i;
        if (d < bestDistance) {
            best = i;
            bestDistance = d;
        }
    }
    return nearest ? best : -1;
}

QList<int> DrawingView::visiblePages() const
{
    QList<int> result;
    const QRectF view(viewport()->rect());
    for (int i = 0; i < pageCount(); ++i) {
        if (shows(i) && pageRectInView(i).intersects(view))
            result.append(i);
    }
    return result;
}

// --- Painting ----------------------------------------------------------------------------------

void DrawingView::paintEvent(QPaintEvent* event)
{
    QPainter painter(viewport());
    const QRectF dirty(event->rect());
    // The whole dirty area is filled first, since the opaque paint attribute leaves the viewport
    // unerased.
    painter.fillRect(dirty, viewport()->palette().color(QPalette::Window));
    const qreal dpr = viewport()->devicePixelRatioF();
    // The markups' new tiles are drawn on workers while the sheet's are asked for here.
    if (m_client)
        m_client->startMarkupTiles();
    // The part of each visible page the paint reaches.
    QList<std::pair<int, QRectF>> shown;
    for (int i : visiblePages()) {
        const QRectF page = pageRectInView(i).intersected(dirty);
        if (!page.isEmpty()) {
            shown.append({i, page});
            // White under the tiles keeps the parts not yet rendered looking like blank paper.
            painter.fillRect(page, Qt::white);
        }
    }
    const auto paintSheets = [&] {
        for (const auto& [i, page] : std::as_const(shown))
            m_tiles->paintPage(painter, i, pageOrigin(i), m_scale, dpr, page);
    };
    paintSheets();
    // The overlay's paint, in this same pass, shows no markup tile before it is whole. It is
    // waited for here instead, so that the sheet's tiles finished meanwhile show in this pass
    // rather than in a repaint of the whole picture after it.
    if (m_client && m_client->finishMarkupTiles(event->region()) && m_tiles->takeFinished())
        paintSheets();
    // Other programs' highlights lie on the page beneath the markups.
    if (m_client) {
        // Annotations go down over the sheets before the highlights, and both before anything the
        // client draws above.
        for (const auto& [i, page] : std::as_const(shown))
            m_client->drawSheetAnnotations(i, painter, page);
        for (const auto& [i, page] : std::as_const(shown))
            paintHighlights(painter, i, page);
    }
}

void DrawingView::paintHighlights(QPainter& painter, int pageIndex, const QRectF& viewRect)
{
    const QList<SheetHighlight> highlights = m_client->sheetHighlights(pageIndex);
    if (highlights.isEmpty())
        return;
    const QTransform toView = pageToView(pageIndex);
    bool invertible = false;
    // The painted view rectangle is mapped into page space so that highlights outside it are
    // skipped; a transform that cannot be inverted gives up.
    const QRectF reach = toView.inverted(&invertible).mapRect(viewRect);
    if (!invertible)
        return;
    painter.save();
    painter.setClipRect(viewRect);
    // Combined with the painter's transform, so the highlight boxes are given in page space.
    painter.setTransform(toView, true);
    painter.setPen(Qt::NoPen);
    // Multiplied, so the words under a tint stay as dark as they are.
    painter.setCompositionMode(QPainter::CompositionMode_Multiply);
    for (const SheetHighlight& highlight : highlights) {
        if (highlight.box.intersects(reach))
            painter.fillRect(highlight.box, highlight.color);
    }
    painter.restore();
}
