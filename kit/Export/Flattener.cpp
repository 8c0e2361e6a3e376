/*
 * Burns sheets of the open drawing into a new PDF and writes it, or draws single sheets for
 * printing. sheet() gathers a page's markups, placeholders for oversized markups and watermark
 * from the MarkupCollection. flatten() makes one new page per sheet, paints it with drawSheet()
 * and turns failures into ExportError. exportFlattened() first refuses to overwrite the drawing's
 * own file, then saves through MarkupStore. drawSheet() tries vector drawing through
 * PdfPaintDevice and falls back to a raster render in drawRendered() when that reports failure.
 */
#include "Flattener.h"

#include "MarkupModel/PageSpace.h"
#include "Pdf/PdfError.h"
#include "Pdf/PdfPaintDevice.h"
#include "Persistence/MarkupCollection.h"
#include "Persistence/MarkupStore.h"
#include "Rendering/MarkupRenderer.h"
#include "Rendering/OversizedPlaceholder.h"
#include "Rendering/WatermarkRenderer.h"

#include <QCoreApplication>
#include <QFile>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QThread>

#include <algorithm>
#include <filesystem>
#include <memory>

namespace {

void assertMainThread()
{
    // The check passes when no application object exists, so code running without a
    // QCoreApplication is not stopped by it.
    Q_ASSERT_X(!QCoreApplication::instance() || QThread::currentThread() == QCoreApplication::instance()->thread(),
               "Flattener", "the open document is read on the main thread only");
}

// On a raster device: draws what render makes of the device pixels that box (user space)
// can cover and show, clipped to box.
template <typename Render> void drawRendered(QPainter& painter, const QRectF& box, Render&& render)
{
    const QPaintDevice* device = painter.device();
    const QTransform userToDevice = painter.combinedTransform();
    if (!userToDevice.isInvertible())
        return;
    // The box's device bounds, trimmed to the device and any clip, decide which pixels are
    // rendered; a 612×792 box under a 2× scale with no offset on a 600×600 device renders only
    // 600×600 pixels.
    QRectF shown = userToDevice.map(QPolygonF(box)).boundingRect();
    shown = shown.intersected(QRectF(0, 0, device->width(), device->height()));
    if (painter.hasClipping())
        shown = shown.intersected(userToDevice.mapRect(painter.clipBoundingRect()));
    // toAlignedRect rounds outward, so pixels the box covers only in part are rendered too.
    const QRect pixels = shown.toAlignedRect();
    if (pixels.isEmpty())
        return;
    const QImage image = render(userToDevice, pixels);
    if (image.isNull())
        return;
    painter.save();
    QPainterPath clip;
    clip.addRect(box);
    // The clip is set while the user transform is still active, so it trims to box even after the
    // transforms are dropped below to draw the image in device pixels.
    painter.setClipPath(clip, Qt::IntersectClip);
    painter.setWorldTransform(QTransform());
    painter.setViewTransformEnabled(false);
    painter.drawImage(pixels.topLeft(), image);
    painter.restore();
}

} // namespace

// m_what is filled at construction so that what() returns a pointer that lives as long as the
// exception.
Flattener::ExportError::ExportError(Kind kind) : m_kind(kind), m_what(description().toUtf8())
{
}

QString Flattener::ExportError::description() const
{
    switch (m_kind) {
    case Kind::unreadableSource:
        return QStringLiteral("The drawing's pages could not be read for export.");
    case Kind::noPages:
        return QStringLiteral("There are no sheets to export.");
    case Kind::contextFailed:
        return QStringLiteral("The exported PDF could not be created.");
    case Kind::replacesDrawing:
        return QStringLiteral("The export would replace the drawing itself. Choose another name.");
    }
    return QString();
}

Flattener::Sheet Flattener::sheet(const MarkupCollection& collection, int pageIndex, bool withMarkups,
                                  bool withWatermark)
{
    assertMainThread();
    Sheet sheet;
    sheet.pageIndex = pageIndex;
    // An index without a page still records that index, so flatten() later rejects the sheet as
    // unreadableSource instead of skipping it.
    if (pageIndex < 0 || pageIndex >= collection.document().pageCount())
        return sheet;
    if (withMarkups) {
        sheet.markups = collection.markupsInDrawOrder(pageIndex);
        for (const MarkupCollection::OversizedMarkup& oversized : collection.oversizedMarkups(pageIndex))
            sheet.placeholders.append({oversized.rect, OversizedPlaceholder::label(oversized.kind, oversized.excess)});
    }
    if (withWatermark)
        sheet.watermark = collection.watermark(pageIndex);
    return sheet;
}

void Flattener::drawSheet(QPainter& painter, const Sheet& sheet, const PdfPage& page,
                          const QList<PdfObject>& foreignAnnotations)
{
    if (page.isNull() || !painter.isActive())
        return;
    const QRectF media = page.mediaBox();
    const int rotation = page.rotation();
    painter.save();
    // The page transform is combined with the caller's transform rather than replacing it, so any
    // transform the caller set stays in effect.
    painter.setTransform(PageSpace::rawToExportTransform(rotation, media), true);

    // When drawPage reports failure, the page is rendered instead as a transparent image over the
    // media box.
    if (!PdfPaintDevice::drawPage(painter, page, PdfPaintDevice::PageFraming::mediaBox)) {
        drawRendered(painter, media, [&](const QTransform& userToDevice, const QRect& pixels) {
            return page.renderTransparent(userToDevice, pixels);
        });
    }

    for (const PdfObject& annotation : foreignAnnotations) {
        // Each annotation gets its own save and restore, so a Multiply mode set for one does not
        // carry over to the next.
        painter.save();
        // Highlights multiply with the page beneath, as the sheet view shows them.
        if (MarkupCollection::blendsWithPageBeneath(annotation))
            painter.setCompositionMode(QPainter::CompositionMode_Multiply);
        if (!PdfPaintDevice::drawAnnotation(painter, page, annotation)) {
            drawRendered(painter, media, [&](const QTransform& userToDevice, const QRect& pixels) {
                return page.renderAnnotationsTransparent({annotation}, userToDevice, pixels);
            });
        }
        painter.restore();
    }

    for (const Placeholder& placeholder : sheet.placeholders)
        OversizedPlaceholder::draw(painter, placeholder.rect, placeholder.label, rotation);
    if (sheet.watermark)
        WatermarkRenderer::draw(painter, *sheet.watermark, rotation, media);
    for (const Markup& markup : sheet.markups)
        MarkupRenderer::draw(painter, markup, rotation, page, false);
    painter.restore();
}

PdfDocument Flattener::flatten(const PdfDocument& source, const QList<Sheet>& sheets,
                               const std::function<QList<PdfObject>(int)>& foreignAnnotations)
{
    // Empty sheets are checked first, so an empty list reports noPages even when the source is
    // null.
    if (sheets.isEmpty())
        throw ExportError(ExportError::Kind::noPages);
    if (source.isNull())
        throw ExportError(ExportError::Kind::unreadableSource);
    PdfDocument output;
    try {
        // A PdfError from creating the document is turned into contextFailed.
        output = PdfDocument::create();
    } catch (const PdfError&) {
        throw ExportError(ExportError::Kind::contextFailed);
    }
    const int pageCount = source.pageCount();
    for (const Sheet& sheet : sheets) {
        if (sheet.pageIndex < 0 || sheet.pageIndex >= pageCount)
            throw ExportError(ExportError::Kind::unreadableSource);
        PdfPage page;
        try {
            page = source.page(sheet.pageIndex);
        } catch (const PdfError&) {
            throw ExportError(ExportError::Kind::unreadableSource);
        }
        const QSizeF size = PageSpace::exportedSize(page.rotation(), page.mediaBox());
        // Written as a negated comparison so that a NaN size is rejected as well as a zero or
        // negative one.
        if (!(size.width() > 0) || !(size.height() > 0))
            throw ExportError(ExportError::Kind::unreadableSource);
        std::unique_ptr<PdfPaintDevice> device;
        try {
            device = PdfPaintDevice::forNewPage(output, size);
        } catch (const PdfError&) {
            throw ExportError(ExportError::Kind::contextFailed);
        }
        // Upright by construction: the page carries no rotation of its own.
        device->object().remove("Rotate");
        // An empty std::function gives no foreign annotations instead of being called.
        const QList<PdfObject> foreign = foreignAnnotations ? foreignAnnotations(sheet.pageIndex) : QList<PdfObject>();
        QPainter painter;
        if (!painter.begin(device.get()))
            throw ExportError(ExportError::Kind::contextFailed);
        drawSheet(painter, sheet, page, foreign);
        if (!painter.end())
            throw ExportError(ExportError::Kind::contextFailed);
    }
    return output;
}

PdfDocument Flattener::flatten(const MarkupCollection& collection, const QList<int>& pageIndices)
{
    assertMainThread();
    QList<Sheet> sheets;
    sheets.reserve(pageIndices.size());
    // Each index becomes a sheet with its markups and watermark (sheet()'s defaults); an index
    // given twice gives two pages.
    for (const int index : pageIndices)
        sheets.append(sheet(collection, index));
    return flatten(collection.document(), sheets,
                   [&collection](int index) { return foreignAnnotations(collection, index); });
}

QList<PdfObject> Flattener::foreignAnnotations(const MarkupCollection& collection, int pageIndex)
{
    QList<PdfObject> annotations = collection.foreignAnnotations(pageIndex);
    const QList<MarkupCollection::OversizedMarkup> oversized = collection.oversizedMarkups(pageIndex);
    if (!oversized.isEmpty()) {
        // Oversized markups are matched by object identity through sameAs and taken out, so each
        // one shows only as its placeholder.
        annotations.removeIf([&oversized](const PdfObject& annotation) {
            return std::any_of(oversized.cbegin(), oversized.cend(),
                               [&annotation](const auto& markup) { return markup.annotation.sameAs(annotation); });
        });
    }
    return annotations;
}

bool Flattener::replacesDrawing(const PdfDocument& document, const QString& destination)
{
    if (document.isNull() || document.path().isEmpty() || destination.isEmpty())
        return false;
    // The error_code overload does not throw: any error, such as a missing destination, counts as
    // a different file.
    std::error_code error;
    const bool same =
        std::filesystem::equivalent(std::filesystem::path(QFile::encodeName(document.path()).toStdString()),
                                    std::filesystem::path(QFile::encodeName(destination).toStdString()), error);
    return !error && same;
}

void Flattener::exportFlattened(const MarkupCollection& collection, const QList<int>& pageIndices,
                                const QString& destination)
{
    // Checked before flattening, so a refused export renders nothing and never writes over the
    // drawing.
    if (replacesDrawing(collection.document(), destination))
        throw ExportError(ExportError::Kind::replacesDrawing);
    const PdfDocument output = flatten(collection, pageIndices);
    MarkupStore::save(output, destination);
}
