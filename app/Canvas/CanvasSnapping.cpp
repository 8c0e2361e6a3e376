// Snapping pointer points to the sheet's linework and to markups, and straightening them.
#include "CanvasController.h"

#include "Foundation/AppSettings.h"
#include "MarkupOverlayView.h"
#include "SheetView/DrawingView.h"

#include "MarkupModel/AngleConstraint.h"
#include "Pdf/PdfContext.h"
#include "Pdf/PdfDocument.h"
#include "Pdf/PdfError.h"
#include "Pdf/PdfPage.h"
#include "Snapping/MarkupSnapPoints.h"
#include "Snapping/VectorSnapIndex.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThreadPool>

#include <cmath>
#include <numbers>

namespace {

// The page object number that identifies a sheet whatever its place; 0 without one.
int pageObjectNumber(const PdfDocument& document, int pageIndex)
{
    try {
        return document.page(pageIndex).object().objectNumber();
    } catch (const PdfError&) {
        return 0;
    }
}

} // namespace

bool CanvasController::angleLockIsOn()
{
    return AppSettings::instance().angleLock();
}

bool CanvasController::snapsToLinework()
{
    return AppSettings::instance().snapToLinework();
}

QList<double> CanvasController::angleStepChoices()
{
    return {90, 45, 30, 22.5, 15, 10, 5};
}

QString CanvasController::stepLabel(double degrees)
{
    if (std::isfinite(degrees) && degrees == std::trunc(degrees) && std::abs(degrees) < 1e15)
        return QString::number(qint64(degrees)) + QStringLiteral("°");
    return QString::asprintf("%.1f°", degrees);
}

// Alt turns off both snapping and straightening: the raw point comes back and the marker target is
// cleared. Otherwise a linework or markup target wins, and only when there is none does the point
// go through straightening. The target from before the call is kept so the overlay is repainted
// only when the target changes.
PagePoint CanvasController::applyingSnap(const PagePoint& point, const PointerEvent& event)
{
    const std::optional<PagePoint> before = m_currentSnapTarget;
    PagePoint result = point;
    if (event.modifiers.testFlag(Qt::AltModifier)) {
        m_currentSnapTarget.reset();
    } else {
        std::optional<PagePoint> target;
        if (snapsToLinework() && activeTool()->wantsLineworkSnapping() && currentPageIndex()) {
            // The radius is set in view points and goes through pageDistance before
            // sheetSnapTarget compares it with page coordinates.
            const double viewRadius = AppSettings::instance().snapDistanceViewPoints();
            // Markups whose ids are in m_suppressedMarkupIDs offer no snap points.
            target = sheetSnapTarget(point, pageDistance(viewRadius), m_suppressedMarkupIDs);
        }
        m_currentSnapTarget = target;
        result = target ? *target : straighteningDisplacement(point, event);
    }
    // Only the marker's old and new places are repainted.
    if (before != m_currentSnapTarget && m_overlay) {
        // The old marker's painted rect is always repainted. The new target's marker rect is added
        // only when there is a target.
        QList<QRectF> rects{m_paintedSnapMarker};
        if (m_currentSnapTarget)
            rects.append(snapMarkerRect(*m_currentSnapTarget));
        repaintOverlayRects(rects);
    }
    return result;
}

// The page's linework index is searched first, then each markup in draw order. Distances are
// compared squared, with no square roots. The search starts at radius squared, so nothing beyond
// the radius is taken. Example: a radius of 6 starts bestDistance at 36.
std::optional<PagePoint> CanvasController::sheetSnapTarget(const PagePoint& near, double radius,
                                                           const QSet<QUuid>& excluding)
{
    const std::optional<int> page = currentPageIndex();
    // Without a current page or an open document there is nothing to snap to.
    if (!page || !m_pdfView || m_pdfView->document().isNull())
        return std::nullopt;
    std::optional<PagePoint> best;
    double bestDistance = radius * radius;
    if (const std::shared_ptr<const VectorSnapIndex> index = snapIndex(*page)) {
        if (const std::optional<QPointF> hit = index->nearestPoint(near.qPointF(), radius)) {
            best = PagePoint::fromQPointF(*hit);
            // A linework hit lowers the bar that every markup point must then meet.
            bestDistance = std::pow(hit->x() - near.x, 2) + std::pow(hit->y() - near.y, 2);
        }
    }
    // Draw order puts markups drawn on top later in the walk. Together with the <= test below,
    // that makes the topmost one win a tie.
    for (const MarkupCarrier* carrier : m_collection->markupAnnotationsInDrawOrder(*page)) {
        // A markup whose drawing does not come within reach holds no point in reach: a stored
        // line of a million points is passed over unless the pointer is near it.
        const QRectF reach = carrier->renderBounds().adjusted(-radius, -radius, radius, radius);
        if (!reach.contains(near.qPointF()))
            continue;
        const Markup& markup = carrier->storedMarkup();
        if (excluding.contains(markup.id))
            continue;
        // Within the best distance so far: a later markup at the same distance wins.
        const double within = std::nextafter(std::sqrt(bestDistance), HUGE_VAL);
        if (const std::optional<PagePoint> hit = MarkupSnapPoints::nearest(markup, near, within)) {
            const double d = std::pow(hit->x - near.x, 2) + std::pow(hit->y - near.y, 2);
            // <= rather than <: a markup point as near as the linework hit, or as an earlier
            // markup's point, replaces it.
            if (d <= bestDistance) {
                best = hit;
                bestDistance = d;
            }
        }
    }
    return best;
}

// The anchor comes from the first session that offers one; without one the point is unchanged.
// When the angle lock and Shift differ (lock on without Shift, or Shift with the lock off), the
// point is held to the configured angle step. Shift with the lock on releases the lock. With both
// off, linework snapping turns on a gentle pull toward the nearest eighth turn.
PagePoint CanvasController::straighteningDisplacement(const PagePoint& point, const PointerEvent& event) const
{
    std::optional<PagePoint> anchor;
    for (const std::unique_ptr<PaneSession>& session : m_sessions) {
        // The assignment inside the condition stops the loop at the first session that yields an
        // anchor.
        if ((anchor = session->straighteningAnchor()))
            break;
    }
    if (!anchor)
        return point;
    const bool locked = angleLockIsOn();
    const bool shift = event.modifiers.testFlag(Qt::ShiftModifier);
    if (locked != shift)
        return AngleConstraint::constrain(point, *anchor, AppSettings::instance().angleLockStepDegrees());
    if (!snapsToLinework() || shift)
        return point;
    const double dx = point.x - anchor->x, dy = point.y - anchor->y;
    // A point on the anchor has no direction to straighten.
    if (dx == 0 && dy == 0)
        return point;
    constexpr double eighth = std::numbers::pi / 4;
    const double angle = std::atan2(dy, dx);
    // Example: an angle of 0.80 rad divided by an eighth (about 0.785) gives 1.02, which rounds to
    // 1, so nearest is one eighth turn. The gap of about 0.015 is under the threshold, so the
    // point moves onto that ray.
    const double nearest = std::round(angle / eighth) * eighth;
    // Angles farther than the threshold from every eighth-turn ray are left as drawn.
    if (std::abs(angle - nearest) > 0.0872664626)
        return point;
    const double r = std::hypot(dx, dy);
    // The distance r from the anchor is kept and only the direction changes.
    return PagePoint{anchor->x + r * std::cos(nearest), anchor->y + r * std::sin(nearest)};
}

// --- Linework indexes ----------------------------------------------------------------------

void CanvasController::followSnapDocument()
{
    // When the shown document differs from the one the indexes were built for, the cached indexes
    // and the in-flight keys are dropped. The epoch is bumped so that worker results for the old
    // document are thrown away when they arrive.
    const PdfDocument shown = m_pdfView ? m_pdfView->document() : PdfDocument();
    if (shown == m_snapDocument)
        return;
    m_snapDocument = shown;
    m_pageSnapIndexes.clear();
    m_snapIndexesInFlight.clear();
    ++m_snapEpoch;
}

// Being const, this does not call followSnapDocument. It answers false while the shown document
// differs from m_snapDocument, instead of reading keys that belong to the old document.
bool CanvasController::hasSnapIndex(int pageIndex) const
{
    if (!m_pdfView || m_pdfView->document().isNull() || m_pdfView->document() != m_snapDocument)
        return false;
    return m_pageSnapIndexes.contains(pageObjectNumber(m_pdfView->document(), pageIndex));
}

// Indexes are keyed by page object number, not by page index, so an index stays with its sheet
// when pages are reordered. A cache miss builds the index synchronously on this thread.
std::shared_ptr<const VectorSnapIndex> CanvasController::snapIndex(int pageIndex)
{
    if (!m_pdfView || m_pdfView->document().isNull() || pageIndex < 0 || pageIndex >= m_pdfView->pageCount())
        return nullptr;
    followSnapDocument();
    const int key = pageObjectNumber(m_pdfView->document(), pageIndex);
    // 0 means the page's object number could not be read, and such a page gets no index.
    if (key == 0)
        return nullptr;
    if (const auto found = m_pageSnapIndexes.constFind(key); found != m_pageSnapIndexes.cend())
        return *found;
    return buildSnapIndex(pageIndex, key);
}

// Builds on the calling thread and caches the result under the object number. A page that fails to
// read gets an empty index, which is cached too, so it is not read again on every pointer move.
std::shared_ptr<const VectorSnapIndex> CanvasController::buildSnapIndex(int pageIndex, int objectNumber)
{
    // Read from the live page itself: whatever happened to the page order, the index
    // describes this sheet's own linework.
    std::shared_ptr<const VectorSnapIndex> index;
    try {
        index = std::make_shared<const VectorSnapIndex>(m_pdfView->document().page(pageIndex));
    } catch (const PdfError&) {
        index = std::make_shared<const VectorSnapIndex>();
    }
    m_pageSnapIndexes.insert(objectNumber, index);
    // Counts synchronous builds separately from the worker builds counted in prepareSnapIndex.
    ++m_snapIndexesBuiltSynchronously;
    return index;
}

// Starts a background build of a page's index unless one is cached or already in flight. The
// worker gets a cloned context and a byte snapshot. Its result is posted back to the main thread,
// where the maps are updated.
void CanvasController::prepareSnapIndex(int pageIndex)
{
    if (!m_pdfView || m_pdfView->document().isNull() || pageIndex < 0 || pageIndex >= m_pdfView->pageCount())
        return;
    followSnapDocument();
    const PdfDocument document = m_pdfView->document();
    const int key = pageObjectNumber(document, pageIndex);
    if (key == 0 || m_pageSnapIndexes.contains(key) || m_snapIndexesInFlight.contains(key))
        return;
    // The worker never touches the open document: it reads the document's content
    // snapshot. Never the file the drawing came from: after Save As or a change on disk
    // that file may hold other linework.
    QByteArray bytes;
    try {
        bytes = document.contentSnapshot();
    } catch (const PdfError&) {
        return; // the pointer's first need builds it on the spot
    }
    // The key is marked before the worker starts, so a second call for the same page starts no
    // second build.
    m_snapIndexesInFlight.insert(key);
    // Each worker gets its own clone of the main context, owned by the shared_ptr the lambda
    // captures.
    std::shared_ptr<PdfContext> context(PdfContext::main().clone());
    // The QPointer, the weak alive flag and the epoch are captured so that the queued callback can
    // tell whether the controller and the document it was built for still exist.
    QPointer<CanvasController> self(this);
    const std::weak_ptr<bool> alive = m_alive;
    const int epoch = m_snapEpoch;
    QThreadPool::globalInstance()->start([context, bytes, pageIndex, key, self, alive, epoch]() mutable {
        auto index = std::make_shared<const VectorSnapIndex>(*context, bytes, pageIndex);
        // The cloned context is released on the worker before the result is posted.
        context.reset();
        // Queued on the application object, the callback runs on the main thread, which is where
        // the controller's maps are read and written.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, alive, key, index, epoch]() {
                // A result is dropped if the controller is gone or the document changed since the
                // build began; followSnapDocument has already cleared the in-flight keys in that
                // case.
                if (alive.expired() || !self || self->m_snapEpoch != epoch)
                    return;
                self->m_snapIndexesInFlight.remove(key);
                // A build on the spot may have come first; the two describe the same sheet.
                if (!self->m_pageSnapIndexes.contains(key)) {
                    self->m_pageSnapIndexes.insert(key, index);
                    ++self->m_snapIndexesBuiltOnWorkers;
                }
            },
            Qt::QueuedConnection);
    });
}
