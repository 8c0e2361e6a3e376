/*
 * Drags one corner of a snip's box to crop it, and previews the result live on the overlay.
 * mouseDown picks the corner within cornerReach of the click; a click that reaches no corner ends
 * the crop session. mouseDragged builds a box from the opposite corner to the pointer and lets
 * SnipGeometry::snipCropped derive the matching source rectangle on the source page. While
 * dragging, it hides the original markup. drawOverlay renders the source page through the cropped
 * snip's content transform, with the page pictures cached in m_sourcePicture and m_sheetPicture.
 * mouseUp cuts a new payload with SnipEngine and writes the cropped markup to the collection as
 * "Crop snip".
 */
#include "SnipCropTool.h"

#include "SnipCapture.h"
#include "SnipCropSession.h"

#include "Canvas/CanvasController.h"

#include "Pdf/PdfDocument.h"
#include "Pdf/PdfError.h"
#include "Pdf/PdfPage.h"
#include "Pdf/PdfPaintDevice.h"
#include "Persistence/MarkupCollection.h"
#include "Rendering/MarkupRenderer.h"
#include "SnipEngine/SnipEngine.h"
#include "SnipEngine/SnipGeometry.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <array>
#include <cmath>

namespace {

std::array<PagePoint, 4> cornersOf(const PageRect& r)
{
    // The corners run in order around the box, so corner i and corner (i + 2) % 4 are always
    // diagonal opposites.
    return {PagePoint{r.x, r.y}, PagePoint{r.x + r.width, r.y}, PagePoint{r.x + r.width, r.y + r.height},
            PagePoint{r.x, r.y + r.height}};
}

PdfPage pageOf(const PdfDocument& document, qint64 index)
{
    // A null page stands for a missing document, an out-of-range index or a read error, so callers
    // need only check isNull().
    if (document.isNull() || index < 0 || index >= document.pageCount())
        return {};
    try {
        return document.page(int(index));
    } catch (const PdfError&) {
        return {};
    }
}

} // namespace

std::optional<Markup> SnipCropTool::markup() const
{
    const SnipCropSession* session = canvas()->session<SnipCropSession>();
    // Without a crop session there is no snip. The result is also absent once the snip has been
    // removed from the collection.
    if (!session)
        return std::nullopt;
    return canvas()->collection().markup(session->snipID());
}

void SnipCropTool::endCrop()
{
    if (SnipCropSession* session = canvas()->session<SnipCropSession>())
        canvas()->endSession(session);
}

void SnipCropTool::forgetPictures()
{
    m_sourcePicture.reset();
    m_sheetPicture.reset();
}

void SnipCropTool::drawPage(QPainter& painter, const PdfPage& page, std::optional<PagePicture>& picture)
{
    // Only on a raster target, and not beyond a picture this size.
    constexpr double pixelLimit = 40'000'000;
    const QPaintDevice* device = painter.device();
    const QTransform userToDevice = painter.combinedTransform();
    // PDF output, an inactive painter and a transform that cannot be inverted all use the vector
    // path instead of a raster picture.
    if (page.isNull() || !painter.isActive() || !device || dynamic_cast<const PdfPaintDevice*>(device) ||
        !userToDevice.isInvertible()) {
        MarkupRenderer::drawPdfPage(painter, page);
        return;
    }
    const QRectF crop = page.cropBox();
    const QRect pixels = userToDevice.map(QPolygonF(crop))
                             .boundingRect()
                             .intersected(QRectF(0, 0, device->width(), device->height()))
                             .toAlignedRect();
    if (pixels.isEmpty())
        return;
    // Above 40 million pixels the page is drawn as vectors. A 612×792 box at scale 4 is 2448×3168,
    // about 7.8 million pixels, so it is rendered as a picture. At scale 10 it is 6120×7920, about
    // 48.5 million, so it is drawn as vectors.
    if (double(pixels.width()) * pixels.height() > pixelLimit) {
        MarkupRenderer::drawPdfPage(painter, page);
        return;
    }
    // The transform is built anew each frame from the box and its source region; a picture
    // within a thousandth of a pixel of it is the same picture.
    const auto samePlace = [&](const QTransform& kept) {
        const QPolygonF now = userToDevice.map(QPolygonF(crop));
        const QPolygonF then = kept.map(QPolygonF(crop));
        for (qsizetype i = 0; i < now.size(); ++i) {
            if (std::abs(now[i].x() - then[i].x()) > 1e-3 || std::abs(now[i].y() - then[i].y()) > 1e-3)
                return false;
        }
        return true;
    };
    // The cached picture is rendered again when the page changes, the pixel rectangle changes, or
    // any mapped corner moves by more than 0.001 px.
    if (!picture || !(picture->page == page) || picture->pixels != pixels || !samePlace(picture->userToDevice))
        picture = PagePicture{page, userToDevice, pixels, page.renderTransparent(userToDevice, pixels)};
    if (picture->image.isNull())
        return;
    painter.save();
    // The page shows only within its crop box.
    QPainterPath cropPath;
    cropPath.addRect(crop);
    // The clip is set before the transform is reset, so it stays in page space around the crop
    // box.
    painter.setClipPath(cropPath, Qt::IntersectClip);
    painter.setWorldTransform(QTransform());
    painter.setViewTransformEnabled(false);
    // Identity world and view transforms make the picture land pixel for pixel at its device
    // rectangle.
    painter.drawImage(pixels.topLeft(), picture->image);
    painter.restore();
}

void SnipCropTool::mouseDown(const PagePoint& point, const PointerEvent&)
{
    // Each press drops the cached pictures, so a new drag renders fresh ones.
    forgetPictures();
    const std::optional<Markup> snip = markup();
    if (!snip) {
        endCrop();
        return;
    }
    const PageRect bounds = snip->geometryBounds();
    const std::array<PagePoint, 4> corners = cornersOf(bounds);
    std::optional<int> nearest;
    double best = 0;
    for (int i = 0; i < 4; ++i) {
        const double d = point.distance(corners[size_t(i)]);
        // The nearest corner within reach wins. On a tie the strict < keeps the corner with the
        // lower index.
        if (SnipCapture::within(*canvas(), d, cornerReach) && (!nearest || d < best)) {
            nearest = i;
            best = d;
        }
    }
    if (!nearest) {
        endCrop();
        return;
    }
    // A snip without a recorded source rectangle uses its own bounds as the source.
    m_drag = Drag{*snip, *nearest, bounds, snip->snipSourceRect.value_or(bounds)};
}

void SnipCropTool::mouseDragged(const PagePoint& point, const PointerEvent&)
{
    if (!m_drag || !m_drag->original.snipSourcePageIndex)
        return;
    const PdfPage source = pageOf(SnipCapture::document(*canvas()), *m_drag->original.snipSourcePageIndex);
    if (source.isNull())
        return;
    // The anchor comes from the original bounds, not the last preview box, so each move computes
    // the crop from the start of the drag.
    const PagePoint anchor = cornersOf(m_drag->original.geometryBounds())[size_t((m_drag->corner + 2) % 4)];
    // The pointer must be more than 1 page point from the anchor on both axes, which keeps the box
    // from collapsing to a line.
    if (!(std::abs(point.x - anchor.x) > 1 && std::abs(point.y - anchor.y) > 1))
        return;
    const std::optional<SnipGeometry::Crop> crop = SnipGeometry::snipCropped(
        m_drag->original, PageRect::fromCorners(anchor, point), PageRect::fromQRectF(source.mediaBox()));
    // When snipCropped gives nothing, the previous box and source rectangle stay in place.
    if (!crop)
        return;
    m_drag->box = crop->box;
    m_drag->sourceRect = crop->sourceRect;
    // The original is hidden so that only the live preview shows where it was.
    canvas()->suppressMarkups({m_drag->original.id});
}

void SnipCropTool::mouseUp(const PagePoint&, const PointerEvent&)
{
    if (!m_drag)
        return;
    const Drag drag = *m_drag;
    // The drag is copied and cleared first, so the overlay returns to the resting frame whatever
    // path this method takes.
    m_drag.reset();
    forgetPictures();
    canvas()->suppressMarkups({});
    // An unchanged box, or a snip without a source page, ends the drag with no edit.
    if (drag.box == drag.original.geometryBounds() || !drag.original.snipSourcePageIndex) {
        canvas()->refreshChrome();
        return;
    }
    const PdfPage source = pageOf(SnipCapture::document(*canvas()), *drag.original.snipSourcePageIndex);
    if (source.isNull()) {
        canvas()->refreshChrome();
        return;
    }
    // A failed extraction leaves the collection untouched.
    if (const std::optional<QByteArray> data = SnipEngine::extract(source, drag.sourceRect)) {
        const Markup cropped = SnipGeometry::applyingSnipCrop(drag.original, drag.box, drag.sourceRect, *data);
        // The original is passed alongside the cropped markup, and the change is labelled "Crop
        // snip".
        canvas()->collection().update(cropped, drag.original, QStringLiteral("Crop snip"));
    }
    canvas()->refreshChrome();
}

std::optional<PageRect> SnipCropTool::previewBox() const
{
    if (!m_drag)
        return std::nullopt;
    return m_drag->box;
}

void SnipCropTool::drawOverlay(QPainter& painter)
{
    const std::optional<Markup> snip = markup();
    if (!snip)
        return;
    const int page = int(snip->pageIndex);
    const PageRect box = m_drag ? m_drag->box : snip->geometryBounds();
    const std::optional<QRectF> frame = canvas()->overlayRect(box, page);
    if (!frame)
        return;

    // While a corner moves, the sheet's present content shows through the new box, also
    // where the snip showed nothing before.
    if (m_drag && m_drag->original.snipSourcePageIndex) {
        const PdfDocument document = SnipCapture::document(*canvas());
        const PdfPage source = pageOf(document, *m_drag->original.snipSourcePageIndex);
        const PdfPage sheet = pageOf(document, page);
        // The preview uses the original payload. Only the new box and source rectangle feed the
        // content transform.
        const Markup cropped = SnipGeometry::applyingSnipCrop(m_drag->original, m_drag->box, m_drag->sourceRect,
                                                              m_drag->original.snipData.value_or(QByteArray()));
        const std::optional<QTransform> content = SnipGeometry::snipContentTransform(cropped);
        if (!source.isNull() && !sheet.isNull() && content) {
            painter.save();
            painter.setTransform(canvas()->pageToOverlayTransform(page), true);
            painter.setClipRect(m_drag->box.qRectF(), Qt::IntersectClip);
            painter.setOpacity(m_drag->original.style.opacity);
            // When the background is removed, the current sheet is painted first and the source is
            // multiplied over it, so white in the source lets the sheet show through.
            if (m_drag->original.snipRemovesBackground.value_or(false)) {
                drawPage(painter, sheet, m_sheetPicture);
                painter.setCompositionMode(QPainter::CompositionMode_Multiply);
            }
            // Source coordinates are shifted so that the source rectangle's origin comes first.
            // The content transform then places the result on the page, and the page-to-overlay
            // transform set above maps it to the overlay.
            painter.setTransform(QTransform::fromTranslate(-m_drag->sourceRect.x, -m_drag->sourceRect.y) * *content,
                                 true);
            drawPage(painter, source, m_sourcePicture);
            painter.restore();
        }
    }

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    // A white 3 px line under the dashed ink keeps the frame visible on dark content.
    painter.setPen(QPen(QColor::fromRgbF(1, 1, 1, 0.85f), 3));
    painter.drawRect(*frame);
    QPen dashed(SnipCapture::ink(1), 1.5);
    // Dash lengths are measured in pen widths. Dividing by 1.5 gives 6-unit dashes and 4-unit
    // gaps.
    dashed.setDashPattern({6 / 1.5, 4 / 1.5});
    painter.setPen(dashed);
    painter.drawRect(*frame);
    painter.setPen(QPen(SnipCapture::ink(1), 1.5));
    painter.setBrush(Qt::white);
    const QRectF r = frame->normalized();
    // 8×8 handles are centred on each corner of the normalised frame.
    for (const QPointF& corner : {r.topLeft(), r.topRight(), r.bottomRight(), r.bottomLeft()})
        painter.drawRect(QRectF(corner - QPointF(4, 4), QSizeF(8, 8)));
    painter.restore();
}

QRectF SnipCropTool::previewBounds() const
{
    const std::optional<Markup> snip = markup();
    if (!snip)
        return QRectF();
    QRectF bounds;
    // The union covers both the original box and the current one, so the area the frame leaves
    // behind is repainted too.
    for (const PageRect& box : {snip->geometryBounds(), m_drag ? m_drag->box : snip->geometryBounds()}) {
        if (const std::optional<QRectF> rect = canvas()->overlayRect(box, int(snip->pageIndex)))
            bounds = bounds.united(rect->normalized());
    }
    // 6 units leave room for the handles' half-size of 4 and their pen.
    return bounds.adjusted(-6, -6, 6, 6);
}

void SnipCropTool::cancel()
{
    // Suppression is lifted only when a drag set it.
    if (m_drag)
        canvas()->suppressMarkups({});
    m_drag.reset();
    forgetPictures();
    canvas()->refreshChrome();
}
