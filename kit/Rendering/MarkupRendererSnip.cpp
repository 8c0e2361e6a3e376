// Snips: a one-page PDF stretched into the markup's box, turned and mirrored, optionally
// with its white ground removed or its linework tinted, both composited against the sheet
// underneath; and the hook that draws a PDF page on any target.
#include "MarkupRenderer.h"

#include "PainterHelpers.h"
#include "Pdf/PdfPaintDevice.h"
#include "RasterStroker.h"
#include "SnipEngine/SnipEngine.h"
#include "SnipEngine/SnipGeometry.h"

#include <QImage>
#include <QPainter>
#include <QPolygonF>

#include <cmath>
#include <cstdio>

namespace {

// Caps the masked composite at 16 million device pixels: a 4000 × 4000 box is allowed, a 4001 ×
// 4000 box falls back to the vector path.
constexpr double maskedPixelLimit = 16'000'000;

// Returns a copy with full alpha, so screening with a tint affects the snip at full strength.
QColor opaque(const QColor& color)
{
    QColor c = color;
    c.setAlphaF(1);
    return c;
}

// Draws page under transform (page user space to the painter's current space).
void drawPageUnder(QPainter& painter, const PdfPage& page, const QTransform& transform)
{
    painter.save();
    // combine = true puts the placement on top of the painter's current transform rather than
    // replacing it.
    painter.setTransform(transform, true);
    MarkupRenderer::drawPdfPage(painter, page);
    painter.restore();
}

void fillBox(QPainter& painter, const QRectF& box, const QColor& color)
{
    QPainterPath path;
    path.addRect(box);
    painter.fillPath(path, color);
}

QString describe(const QTransform& t)
{
    // Lists the six matrix components for the debug log line.
    return QStringLiteral("[%1 %2 %3 %4 %5 %6]")
        .arg(t.m11())
        .arg(t.m12())
        .arg(t.m21())
        .arg(t.m22())
        .arg(t.dx())
        .arg(t.dy());
}

} // namespace

bool MarkupRenderer::logsSnipCompositing()
{
    // The variable is read once per process; setting or clearing it later has no effect.
    static const bool on = qEnvironmentVariableIsSet("AMBRELITH_SNIP_DEBUG");
    return on;
}

bool MarkupRenderer::usesMaskedSnipCompositing()
{
    static const bool on = qEnvironmentVariableIsSet("AMBRELITH_SNIP_MASKED");
    return on;
}

bool MarkupRenderer::drawPdfPage(QPainter& painter, const PdfPage& page)
{
    if (page.isNull() || !painter.isActive())
        return false;
    // A PDF target draws the page as vectors; the raster code below runs only when that returns
    // false.
    if (PdfPaintDevice::drawPage(painter, page))
        return true;

    // Raster target: MuPDF renders just the device pixels the page can cover and show.
    const QPaintDevice* device = painter.device();
    const QTransform userToDevice = painter.combinedTransform();
    if (!userToDevice.isInvertible())
        return false;
    const QRectF crop = page.cropBox();
    // The visible pixels are the crop box's device bounding box, cut to the device and to any
    // clip, so a page zoomed far beyond the window renders only its shown part.
    QRectF shown = userToDevice.map(QPolygonF(crop)).boundingRect();
    shown = shown.intersected(QRectF(0, 0, device->width(), device->height()));
    if (painter.hasClipping())
        shown = shown.intersected(userToDevice.mapRect(painter.clipBoundingRect()));
    const QRect pixels = shown.toAlignedRect();
    // Nothing visible still counts as drawn, so callers do not treat an off-screen page as a
    // failure.
    if (pixels.isEmpty())
        return true; // nothing of it can show
    const QImage image = page.renderTransparent(userToDevice, pixels);
    if (image.isNull())
        return false;
    painter.save();
    // The page shows only within its crop box, as on a PDF target.
    QPainterPath cropPath;
    cropPath.addRect(crop);
    // The clip is set while the user transform is still active so it follows the crop box; only
    // then are the world and view transforms dropped so image pixels land one to one at
    // pixels.topLeft().
    painter.setClipPath(cropPath, Qt::IntersectClip);
    painter.setWorldTransform(QTransform());
    painter.setViewTransformEnabled(false);
    painter.drawImage(pixels.topLeft(), image);
    painter.restore();
    return true;
}

bool MarkupRenderer::drawMaskedSnipComposite(QPainter& painter, const Markup& markup, const PdfPage& page,
                                             const PdfPage& backdrop, const std::optional<QColor>& tint,
                                             const QRectF& box, const QTransform& placement)
{
    Q_UNUSED(markup);
    // Device pixels only mean something on a raster target; a PDF keeps the vector path.
    if (dynamic_cast<const PdfPaintDevice*>(painter.device()))
        return false;
    const QTransform c = painter.combinedTransform();
    const QRectF d = c.mapRect(box);
    // The left and top are rounded, the right and bottom ceiled: a left of 10.4 and right of 20.2
    // give px 10 and w 21 − 10 = 11.
    const int px = int(std::lround(d.left()));
    const int py = int(std::lround(d.top()));
    const double w = std::ceil(d.right()) - px;
    const double h = std::ceil(d.bottom()) - py;
    if (w < 1 || h < 1 || w * h > maskedPixelLimit)
        return false;
    if (logsSnipCompositing()) {
        std::printf("SNIPDEBUG px=%dx%d ctm=%s\n", int(w), int(h), qPrintable(describe(c)));
        std::fflush(stdout);
    }
    const QSize size{int(w), int(h)};
    // Shifts device space so the box's rounded top-left becomes pixel (0, 0) in both images.
    const QTransform toPixels = c * QTransform::fromTranslate(-px, -py);
    const QColor white(255, 255, 255);

    // A: the snip on white, to find its inked pixels.
    QImage a(size, QImage::Format_ARGB32_Premultiplied);
    // B: the composite itself.
    QImage b(size, QImage::Format_ARGB32_Premultiplied);
    if (a.isNull() || b.isNull())
        return false;
    a.fill(Qt::transparent);
    b.fill(Qt::transparent);
    {
        // Each painter lives in its own block so it finishes before the scanlines are read or the
        // image is drawn.
        QPainter pa(&a);
        pa.setRenderHint(QPainter::Antialiasing);
        pa.setTransform(toPixels);
        fillBox(pa, box, white);
        drawPageUnder(pa, page, placement);
    }
    {
        QPainter pb(&b);
        pb.setRenderHint(QPainter::Antialiasing);
        pb.setTransform(toPixels);
        // Multiplying the snip over the backdrop leaves the sheet unchanged where the snip is
        // white and darkens it where the snip has ink.
        if (!tint) {
            drawPdfPage(pb, backdrop);
            pb.setCompositionMode(QPainter::CompositionMode_Multiply);
            drawPageUnder(pb, page, placement);
        } else {
            fillBox(pb, box, white);
            drawPageUnder(pb, page, placement);
            pb.setCompositionMode(QPainter::CompositionMode_Screen);
            fillBox(pb, box, opaque(*tint));
            pb.setCompositionMode(QPainter::CompositionMode_Multiply);
            drawPdfPage(pb, backdrop);
        }
    }
    // Mask: B shows where A has ink (any channel below 255), the target elsewhere.
    for (int y = 0; y < size.height(); ++y) {
        const QRgb* inA = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        QRgb* inB = reinterpret_cast<QRgb*>(b.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            const QRgb p = inA[x];
            const int least = std::min({qRed(p), qGreen(p), qBlue(p)});
            // A pixel that is pure white in A has no ink, so B is made fully transparent there and
            // the target shows through.
            if (least >= 255)
                inB[x] = 0;
        }
    }
    painter.save();
    // B was rendered in device pixels, so it is drawn with identity transforms at px, py.
    painter.setWorldTransform(QTransform());
    painter.setViewTransformEnabled(false);
    painter.drawImage(QPoint(px, py), b);
    painter.restore();
    return true;
}

void MarkupRenderer::drawSnip(QPainter& painter, const Markup& markup, const PdfPage& backdrop, bool safeForAppearance)
{
    // Needs both corners and snip data; without them nothing is drawn, not even the border.
    if (markup.points.size() < 2 || !markup.snipData)
        return;
    const PdfPage page = SnipEngine::page(*markup.snipData);
    if (page.isNull())
        return;
    const QRectF box = PageRect::fromCorners(markup.points[0], markup.points[1]).qRectF();
    const QRectF media = page.mediaBox();
    // Written as a negated conjunction so NaN sizes are rejected as well as zero or negative ones.
    if (!(box.width() > 0 && box.height() > 0 && media.width() > 0 && media.height() > 0))
        return;
    const QTransform placement =
        SnipGeometry::boxTransform(media, box, markup.symbolTurns.value_or(0), markup.symbolFlipped.value_or(false));
    const std::optional<QColor> tint =
        markup.snipTint ? std::optional<QColor>(opaque(markup.snipTint->qColor())) : std::nullopt;
    // Compositing against the sheet is needed for background removal or a tint.
    const bool composite = markup.snipRemovesBackground.value_or(false) || tint.has_value();
    const QColor white(255, 255, 255);

    auto drawSnipPage = [&] { drawPageUnder(painter, page, placement); };
    // The backdrop lines up with the real sheet while the snip and its clip are turned.
    auto drawSheet = [&] {
        // When the markup is rotated the painter is in its turned frame, so the inverse rotation
        // lines the backdrop up with the real sheet again.
        if (markup.isRotated())
            drawPageUnder(painter, backdrop, markup.rotationTransform().inverted());
        else
            drawPdfPage(painter, backdrop);
    };

    painter.save();
    QPainterPath clip;
    clip.addRect(box);
    // The clip keeps the snip and any redrawn backdrop inside the box.
    painter.setClipPath(clip, Qt::IntersectClip);

    bool drawn = false;
    if (!safeForAppearance) {
        // The masked path runs only when its environment variable is set, a backdrop exists and
        // the markup is unrotated; otherwise, or if it declines, the vector branches below run.
        if (composite && !backdrop.isNull() && usesMaskedSnipCompositing() && !markup.isRotated())
            drawn = drawMaskedSnipComposite(painter, markup, page, backdrop, tint, box, placement);
        if (!drawn) {
            if (tint) {
                fillBox(painter, box, white);
                drawSnipPage();
                painter.setCompositionMode(QPainter::CompositionMode_Screen);
                fillBox(painter, box, *tint);
                if (!backdrop.isNull()) {
                    painter.setCompositionMode(QPainter::CompositionMode_Multiply);
                    drawSheet();
                }
            } else if (composite) {
                if (!backdrop.isNull())
                    drawSheet();
                painter.setCompositionMode(QPainter::CompositionMode_Multiply);
                drawSnipPage();
            } else {
                drawSnipPage();
            }
        }
    } else {
        // An annotation's appearance is drawn over the page by other readers: no backdrop,
        // no multiply; a removed background is not applied.
        painter.setOpacity(1);
        if (tint) {
            fillBox(painter, box, white);
            drawSnipPage();
            painter.setCompositionMode(QPainter::CompositionMode_Screen);
            fillBox(painter, box, *tint);
        } else {
            drawSnipPage();
        }
    }

    if (markup.style.borderColor) {
        // The border goes back to normal compositing so it is not screened or multiplied into the
        // snip; a negative line width is clamped to 0.
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        QPen pen = painter.pen();
        pen.setColor(markup.style.borderColor->qColor());
        pen.setWidthF(std::max(markup.style.lineWidth, 0.0));
        painter.setPen(pen);
        QPainterPath border;
        border.addRect(box);
        RasterStroker::stroke(painter, border, pen);
    }
    // Restoring also undoes the clip, composition mode, opacity and pen set above.
    painter.restore();
}
