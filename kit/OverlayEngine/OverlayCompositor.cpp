/*
 * Draws a list of PDF pages as one colour composite, each page's linework tinted by a screen fill
 * and multiplied onto the layers below. drawComposite picks the vector path for a PdfPaintDevice:
 * each layer goes in its own transparency group with blend modes. Any other device takes the
 * raster path: renderLayer renders every page over the same device pixels, and compose tints and
 * multiplies those renders. makePDF opens a one-page document in the base sheet's exported size,
 * maps it to raw space and can show the comparison only inside a region. Any extra drawing then
 * goes on top before the document is serialized.
 */
#include "OverlayCompositor.h"

#include "MarkupModel/PageSpace.h"
#include "Pdf/PdfDocument.h"
#include "Pdf/PdfError.h"
#include "Pdf/PdfPaintDevice.h"

#include <QFileInfo>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

double unit(double value, double fallback)
{
    return std::isfinite(value) ? std::clamp(value, 0.0, 1.0) : fallback;
}

// The layer's colour opaque; a component that is not a number counts as black.
QColor screenColor(const MarkupColor& color)
{
    return QColor::fromRgbF(float(unit(color.red, 0)), float(unit(color.green, 0)), float(unit(color.blue, 0)), 1.0f);
}

// Each layer starts from white inside its own group, so the screen fill tints only that layer's
// page. A white pixel screened with any colour stays white. Black linework screened with red
// (0.85, 0.1, 0.1) becomes that red. A null page therefore leaves an all-white group, and
// multiplying white changes nothing below.
void drawVector(const QList<OverlayCompositor::Layer>& layers, const QRectF& rect, QPainter& painter)
{
    // The white ground is what the first layer is multiplied onto.
    painter.fillRect(rect, Qt::white);
    for (const OverlayCompositor::Layer& layer : layers) {
        painter.save();
        PdfPaintDevice::beginTransparencyGroup(painter);
        painter.fillRect(rect, Qt::white);
        if (!layer.page.isNull()) {
            painter.save();
            // Combined with the painter's transform, so the layer's raw space goes through the
            // base sheet's raw space to the device.
            painter.setTransform(layer.transform, true);
            PdfPaintDevice::drawPage(painter, layer.page);
            painter.restore();
        }
        painter.setCompositionMode(QPainter::CompositionMode_Screen);
        painter.fillRect(rect, screenColor(layer.color));
        // The group is laid onto what lies below multiplied, at the layer's opacity.
        painter.setCompositionMode(QPainter::CompositionMode_Multiply);
        painter.setOpacity(unit(layer.opacity, 1));
        PdfPaintDevice::endTransparencyGroup(painter);
        painter.restore();
    }
}

// The device's pixels, where they are known.
std::optional<QRect> devicePixels(const QPaintDevice* device)
{
    // Only an image reports its pixel bounds here; on any other device the clip alone limits the
    // area.
    if (const auto* image = dynamic_cast<const QImage*>(device))
        return image->rect();
    return std::nullopt;
}

// The area rendered is the clip's bounding box in device pixels, widened to whole pixels.
// drawComposite has already intersected that clip with rect. Every layer is rendered over this
// same rectangle, so all renders have one size, as compose requires.
void drawRaster(const QList<OverlayCompositor::Layer>& layers, const QRectF& rect, QPainter& painter)
{
    // Straight to device pixels, a high-density device's pixel ratio included.
    const QTransform toPixels = painter.deviceTransform();
    // Only the device pixels the clip (now within rect) leaves are rendered.
    QRect pixels = toPixels.mapRect(painter.clipBoundingRect()).toAlignedRect();
    if (const std::optional<QRect> bounds = devicePixels(painter.device()))
        pixels &= *bounds;
    if (pixels.isEmpty())
        return;
    QList<OverlayCompositor::Render> renders;
    for (const OverlayCompositor::Layer& layer : layers) {
        // layer.transform * toPixels maps the layer's raw space into base raw space and then into
        // device pixels.
        QImage image = OverlayCompositor::renderLayer(layer.page, layer.transform * toPixels, pixels);
        if (image.isNull())
            continue;
        renders.append({std::move(image), layer.color, layer.opacity});
    }
    // The white ground is painted even if composing fails, so the area never shows what lay
    // beneath.
    painter.fillRect(rect, Qt::white);
    const QImage composite = OverlayCompositor::compose(renders);
    if (composite.isNull())
        return;
    painter.save();
    // One image pixel on one device pixel.
    painter.resetTransform();
    // After the reset, deviceTransform still holds the device's pixel ratio; its inverse cancels
    // that ratio. With a ratio of 2 the world transform becomes a scale of 0.5, so one image pixel
    // lands on one device pixel.
    painter.setWorldTransform(painter.deviceTransform().inverted());
    painter.drawImage(pixels.topLeft(), composite);
    painter.restore();
}

} // namespace

void OverlayCompositor::drawComposite(const QList<Layer>& layers, const QRectF& rect, QPainter& painter)
{
    // Normalizing accepts a rectangle given with negative sides; the negated comparisons also
    // reject NaN sizes.
    const QRectF area = rect.normalized();
    if (layers.isEmpty() || !painter.isActive() || !(area.width() > 0) || !(area.height() > 0))
        return;
    painter.save();
    // IntersectClip keeps the caller's clip, which drawRaster uses to limit the pixels it renders.
    painter.setClipRect(area, Qt::IntersectClip);
    // The caller's composition mode, opacity and pen are reset so they cannot alter the blending.
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.setOpacity(1);
    painter.setPen(Qt::NoPen);
    if (dynamic_cast<PdfPaintDevice*>(painter.device()))
        drawVector(layers, area, painter);
    else
        drawRaster(layers, area, painter);
    painter.restore();
}

std::optional<QByteArray> OverlayCompositor::makePDF(const QList<Layer>& layers, const QRectF& baseMediaBox,
                                                     int baseRotation, const std::optional<PageRect>& region,
                                                     const std::function<void(QPainter&)>& extraDrawing)
{
    if (layers.isEmpty())
        return std::nullopt;
    // Brings any rotation into 0 to 359: -90 becomes 270 and 450 becomes 90.
    const int rotation = ((baseRotation % 360) + 360) % 360;
    try {
        const PdfDocument document = PdfDocument::create();
        const std::unique_ptr<PdfPaintDevice> device =
            PdfPaintDevice::forNewPage(document, PageSpace::exportedSize(rotation, baseMediaBox));
        QPainter painter;
        if (!painter.begin(device.get()))
            return std::nullopt;
        painter.setTransform(PageSpace::rawToExportTransform(rotation, baseMediaBox));
        QRectF compositeRect = baseMediaBox;
        if (region) {
            // The sheet itself around the region, as it is.
            painter.fillRect(baseMediaBox, Qt::white);
            painter.save();
            painter.setClipRect(baseMediaBox, Qt::IntersectClip);
            painter.setTransform(layers.first().transform, true);
            PdfPaintDevice::drawPage(painter, layers.first().page);
            painter.restore();
            compositeRect = region->qRectF();
        }
        drawComposite(layers, compositeRect, painter);
        if (extraDrawing) {
            painter.save();
            extraDrawing(painter);
            painter.restore();
        }
        if (!painter.end())
            return std::nullopt;
        return document.toBytes({.garbage = 3, .compress = true});
    } catch (const PdfError&) {
        return std::nullopt;
    }
}

QImage OverlayCompositor::renderLayer(const PdfPage& page, const QTransform& layerToPixels, const QRect& pixels)
{
    if (pixels.isEmpty())
        return {};
    // The image starts white, so any part outside the page or its crop box stays paper white.
    QImage image(pixels.size(), QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return {};
    image.fill(Qt::white);
    // A missing page or a failed render still yields a white image, not null, so the layer keeps
    // its slot and composes as blank.
    if (page.isNull())
        return image;
    QImage rendered;
    try {
        rendered = page.renderTransparent(layerToPixels, pixels);
    } catch (const PdfError&) {
        return image;
    }
    if (!rendered.isNull()) {
        QPainter painter(&image);
        const QTransform toImage = QTransform::fromTranslate(-pixels.left(), -pixels.top());
        // As on the PDF device, a page shows only within its crop box.
        painter.setTransform(layerToPixels * toImage);
        painter.setClipRect(page.cropBox());
        painter.resetTransform();
        painter.drawImage(0, 0, rendered);
    }
    return image;
}

QImage OverlayCompositor::compose(const QList<Render>& renders)
{
    if (renders.isEmpty())
        return {};
    // The first render fixes the size; a later render of another size returns null, even after
    // earlier renders were drawn.
    const QSize size = renders.first().image.size();
    QImage composite(size, QImage::Format_ARGB32_Premultiplied);
    if (composite.isNull())
        return {};
    composite.fill(Qt::white);
    QPainter painter(&composite);
    for (const Render& render : renders) {
        if (render.image.size() != size)
            return {};
        // Painting on the converted image leaves the kept render untouched, so it can be coloured
        // again later.
        QImage coloured = render.image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        {
            // This painter is scoped so it ends before coloured is drawn onto the composite.
            QPainter colouring(&coloured);
            colouring.setCompositionMode(QPainter::CompositionMode_Screen);
            colouring.fillRect(coloured.rect(), screenColor(render.color));
        }
        painter.setCompositionMode(QPainter::CompositionMode_Multiply);
        painter.setOpacity(unit(render.opacity, 1));
        painter.drawImage(0, 0, coloured);
    }
    return composite;
}

QString OverlayCompositor::exportFileName(const QString& drawingPath, int basePageIndex)
{
    // completeBaseName drops only the last suffix. "plan.v2.pdf" with basePageIndex 0 gives
    // "plan.v2 overlay sheet 1.pdf".
    QString name = drawingPath.isEmpty() ? QString() : QFileInfo(drawingPath).completeBaseName();
    if (name.isEmpty())
        name = QStringLiteral("Drawing");
    return name + QStringLiteral(" overlay sheet ") + QString::number(basePageIndex + 1) + QStringLiteral(".pdf");
}
