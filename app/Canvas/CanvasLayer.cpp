// The committed markups drawn through the layer of tiles: what the layer is given to draw,
// and what it must be told besides the collection's changes.
#include "CanvasController.h"

#include "CanvasMarkupLayer.h"
#include "MarkupOverlayView.h"
#include "SheetView/DrawingView.h"
#include "PaneTextEdit.h"

#include "Pdf/PdfError.h"
#include "Pdf/PdfPage.h"
#include "Persistence/MarkupCarrier.h"
#include "Rendering/MarkupRenderer.h"

#include <QPainter>

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

bool holdsSnip(const QList<CanvasMarkupLayer::SharedMarkup>& markups)
{
    return std::any_of(markups.cbegin(), markups.cend(),
                       [](const CanvasMarkupLayer::SharedMarkup& m) { return m->kind == MarkupKind::snip; });
}

} // namespace

// Read once per process and cached in a function-local static: unset or any value other than
// exactly "0" leaves it on, so "1" or "" gives true and only "0" gives false.
bool CanvasController::markupLayerSwitch()
{
    static const bool on = [] {
        const char* value = std::getenv("AMBRELITH_MARKUP_LAYER");
        return !(value && std::strcmp(value, "0") == 0);
    }();
    return on;
}

CanvasMarkupLayer& CanvasController::markupLayer()
{
    if (!m_markupLayer) {
        m_markupLayer = std::make_shared<CanvasMarkupLayer>();
        m_markupLayer->onRefreshWanted = [this] {
            if (m_overlay)
                m_overlay->update();
        };
    }
    return *m_markupLayer;
}

void CanvasController::setUsesMarkupLayer(bool on)
{
    m_usesMarkupLayer = on;
    if (m_overlay)
        m_overlay->update();
}

// Brings the set the layer last left out in line with the suppressed set. Only ids in exactly one
// of the two sets changed state, so each is invalidated at its render bounds. Ids in both, and ids
// whose markup is gone from the collection, are skipped, and then the sets are made equal.
void CanvasController::followLeftOutMarkups()
{
    if (m_markupLayerLeavesOut == m_suppressedMarkupIDs)
        return;
    // A markup left out or shown again changes what its place shows.
    for (const QSet<QUuid>* ids : {&m_markupLayerLeavesOut, &m_suppressedMarkupIDs}) {
        for (const QUuid& id : *ids) {
            if (m_markupLayerLeavesOut.contains(id) && m_suppressedMarkupIDs.contains(id))
                continue;
            if (const std::optional<Markup> markup = m_collection->markup(id))
                markupLayer().invalidate(sheetIndex(*markup), markup->renderBounds().qRectF());
        }
    }
    m_markupLayerLeavesOut = m_suppressedMarkupIDs;
}

// Returns the per-markup draw function the tiles use. Non-snip markups go straight to the
// renderer. Snips are drawn here on the calling thread with the page as backdrop into pictures
// cached per page, and the returned function only blits them, so workers never touch the document.
std::function<void(QPainter&, const Markup&)>
CanvasController::layerDrawer(int pageIndex, int rotation, const QList<CanvasMarkupLayer::SharedMarkup>& markups,
                              const QTransform& pageToDevice, const QRect& area)
{
    const auto plain = [rotation](QPainter& target, const Markup& markup) {
        MarkupRenderer::draw(target, markup, rotation);
    };
    if (!holdsSnip(markups)) {
        // No snip on the page, so its kept pictures are dropped.
        m_layerSnipPictures.remove(pageIndex);
        return plain;
    }
    // A page that fails to load leaves a default-constructed backdrop, and the snips are still
    // drawn.
    PdfPage backdrop;
    try {
        backdrop = m_pdfView->document().page(pageIndex);
    } catch (const PdfError&) {
    }
    // Taking the old pictures out means a snip no longer on the page is not carried over.
    const QHash<QUuid, LayerSnipPicture> kept = m_layerSnipPictures.take(pageIndex);
    QHash<QUuid, LayerSnipPicture>& pictures = m_layerSnipPictures[pageIndex];
    for (const CanvasMarkupLayer::SharedMarkup& shared : markups) {
        const Markup& markup = *shared;
        if (markup.kind != MarkupKind::snip)
            continue;
        // Only the part of the snip's pixel reach inside the requested area is pictured. With
        // reach (100,100,400,300) and area (0,0,256,256), needed is (100,100,156,156).
        const QRect reach = CanvasMarkupLayer::pixelReach(pageToDevice.mapRect(markup.renderBounds().qRectF()));
        const QRect needed = reach & area;
        const auto found = kept.constFind(markup.id);
        // Reused only when the markup, the transform and enough area are unchanged; otherwise it
        // is drawn again.
        if (found != kept.cend() && found->markup == markup && found->pageToDevice == pageToDevice &&
            found->area.contains(needed)) {
            pictures.insert(markup.id, *found);
            continue;
        }
        // An empty needed rect keeps a null image, which the returned function then skips.
        LayerSnipPicture picture{markup, pageToDevice, needed, QImage()};
        if (!needed.isEmpty()) {
            picture.image = QImage(needed.size(), QImage::Format_ARGB32_Premultiplied);
            if (!picture.image.isNull()) {
                picture.image.fill(Qt::transparent);
                QPainter painter(&picture.image);
                painter.setRenderHint(QPainter::Antialiasing);
                // Shifts device pixels so needed's top-left lands at the image origin. With needed
                // at (300,200), device point (300,200) becomes (0,0).
                painter.setTransform(pageToDevice * QTransform::fromTranslate(-needed.left(), -needed.top()));
                MarkupRenderer::draw(painter, markup, rotation, backdrop, false);
                ++m_layerSnipPicturesDrawn;
            }
        }
        pictures.insert(markup.id, picture);
    }
    // The workers get their own copy of the pictures (images are shared, read only).
    auto placed = std::make_shared<const QHash<QUuid, LayerSnipPicture>>(pictures);
    return [plain, placed](QPainter& target, const Markup& markup) {
        if (markup.kind != MarkupKind::snip) {
            plain(target, markup);
            return;
        }
        const auto found = placed->constFind(markup.id);
        if (found == placed->cend() || found->image.isNull())
            return;
        // The target's pixels lie whole pixels away from the page's at the picture's scale.
        const QTransform toTarget = QTransform::fromTranslate(found->area.left(), found->area.top()) *
                                    found->pageToDevice.inverted() * target.transform();
        target.setTransform(QTransform::fromTranslate(std::round(toTarget.dx()), std::round(toTarget.dy())));
        target.drawImage(QPoint(0, 0), found->image);
    };
}

bool CanvasController::drawThroughMarkupLayer(int pageIndex, QPainter& painter)
{
    return throughMarkupLayer(pageIndex, LayerStep::paint, m_exposed, &painter);
}

// Asks every page on screen for tiles covering the whole overlay, without painting.
void CanvasController::startMarkupTiles()
{
    if (!m_usesMarkupLayer || !m_pdfView || !m_overlay)
        return;
    for (int pageIndex : pagesOnScreen())
        throughMarkupLayer(pageIndex, LayerStep::start, QRegion(m_overlay->rect()));
}

bool CanvasController::finishMarkupTiles(const QRegion& region)
{
    if (!m_usesMarkupLayer || !m_pdfView || !m_overlay || !m_overlay->isVisible() || region.isEmpty())
        return false;
    // The region is in view coordinates. Translating by the view origin's overlay position and
    // clipping to the overlay gives the overlay area to wait for.
    const QRegion exposed = region.translated(overlayPointFromView(QPointF(0, 0)).toPoint()) & m_overlay->rect();
    bool waited = false;
    for (int pageIndex : pagesOnScreen())
        waited = throughMarkupLayer(pageIndex, LayerStep::finish, exposed) || waited;
    return waited;
}

bool CanvasController::throughMarkupLayer(int pageIndex, LayerStep step, const QRegion& exposed, QPainter* painter)
{
    // False means the layer did not handle the page: out-of-range index, missing view or overlay,
    // a page that fails to load, or snips with the snip cache off.
    if (!m_usesMarkupLayer || !m_pdfView || !m_overlay || pageIndex < 0 || pageIndex >= m_pdfView->pageCount())
        return false;
    const PdfDocument document = m_pdfView->document();
    PdfPage page;
    try {
        page = document.page(pageIndex);
    } catch (const PdfError&) {
        return false;
    }
    CanvasMarkupLayer& layer = markupLayer();
    // A new document clears the layer's pages and tiles, and the snip pictures go with them.
    if (layer.followDocument(document))
        m_layerSnipPictures.clear();
    followLeftOutMarkups();
    // Only called by the layer when its copy of the page is stale. It also hands the page's text
    // highlights to the sheet view as a side effect.
    const auto content = [this, pageIndex] {
        // The markups in draw order, shared with their carriers, read straight into a list
        // of the right size.
        const QList<MarkupCarrier*> carriers = m_collection->markupAnnotationsInDrawOrder(pageIndex);
        CanvasMarkupLayer::Content shown;
        shown.markups.reserve(carriers.size());
        shown.bounds.reserve(carriers.size());
        // The sheet view draws text highlights (kept for it from this same read); markups
        // under edit are drawn live.
        QList<Markup> highlights;
        for (const MarkupCarrier* carrier : carriers) {
            const Markup& markup = carrier->storedMarkup();
            if (markup.kind == MarkupKind::textHighlight) {
                highlights.append(markup);
            } else if (!m_suppressedMarkupIDs.contains(markup.id)) {
                shown.markups.append(carrier->sharedMarkup());
                shown.bounds.append(carrier->renderBounds());
            }
        }
        keepSheetTextHighlights(pageIndex, std::move(highlights));
        return shown;
    };
    const QList<CanvasMarkupLayer::SharedMarkup>& shown = layer.markups(pageIndex, content);
    // With the snip cache switched off every snip is drawn directly, and so is its sheet.
    if (!usesSnipRenderCache() && holdsSnip(shown))
        return false;

    const int rotation = page.rotation();
    CanvasMarkupLayer::PageView view;
    view.pageToOverlay = pageToOverlayTransform(pageIndex);
    const QRectF inView = m_pdfView->pageRectInView(pageIndex);
    view.origin = overlayPointFromView(inView.topLeft());
    view.sizeInView = inView.size();
    view.scale = m_pdfView->scaleFactor();
    view.dpr = m_overlay->devicePixelRatioF();
    const auto makeDrawer = [this, pageIndex, rotation](const QList<CanvasMarkupLayer::SharedMarkup>& markups,
                                                        const QTransform& pageToDevice, const QRect& area) {
        return layerDrawer(pageIndex, rotation, markups, pageToDevice, area);
    };
    // Start always reports true. Finish reports whether any wanted tile was waited for. Paint
    // falls through.
    switch (step) {
    case LayerStep::start:
        layer.startTiles(pageIndex, view, exposed, content, makeDrawer);
        return true;
    case LayerStep::finish:
        return layer.finishTiles(pageIndex, view, exposed, content);
    case LayerStep::paint:
        break;
    }
    if (!painter)
        return false;
    layer.paintPage(*painter, pageIndex, view, exposed, content, makeDrawer);

    // While its text is edited in place, a callout's or cloud's frame and leaders stay
    // drawn from the editor's draft; the editor shows the text.
    if (m_textSession) {
        for (const QUuid& id : std::as_const(m_suppressedMarkupIDs)) {
            const std::optional<Markup> stored = m_collection->markup(id);
            if (!stored || sheetIndex(*stored) != pageIndex ||
                (stored->kind != MarkupKind::callout && stored->kind != MarkupKind::cloud))
                continue;
            Markup draft = m_textSession->draft().id == stored->id ? m_textSession->draft() : *stored;
            draft.text.reset();
            painter->save();
            // Combined with the painter's current transform, so page coordinates land in the
            // overlay.
            painter->setTransform(view.pageToOverlay, true);
            MarkupRenderer::draw(*painter, draft, rotation, page, false);
            painter->restore();
        }
    }
    return true;
}
