/*
 * Keeps the recent snips newest first and trims them to capacity. Remembering a snip also marks an
 * internal copy on SystemImagePasteboard. It builds the menu text and thumbnails from the payload
 * through SnipEngine::page, and turns outside image bytes into an entry through
 * SnipEngine::wrapImage. To place an entry, comesFrom decides whether its links to the source
 * sheet still hold, and placedMarkup builds the markup with SnipGeometry::snip and then drops
 * those links when they do not.
 */
#include "SnipMemory.h"

#include "SnipEngine.h"
#include "SnipGeometry.h"
#include "SystemImagePasteboard.h"

#include "MarkupModel/PageSpace.h"

#include <QCoreApplication>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

QString millimetres(double points)
{
    // One point is 25.4 / 72 mm and the fraction is cut off: 100 points is 35.28 mm, shown as 35.
    return QString::number(qint64(std::trunc(points * 25.4 / 72.0)));
}

QString sizeText(const QSizeF& size)
{
    return millimetres(size.width()) + QStringLiteral(" × ") + millimetres(size.height()) + QStringLiteral(" mm");
}

} // namespace

std::optional<SnipEntry> SnipMemory::latest() const
{
    if (m_entries.isEmpty())
        return std::nullopt;
    return m_entries.front();
}

void SnipMemory::remember(const SnipEntry& entry)
{
    m_entries.prepend(entry);
    // Trimming from the back drops the oldest entries, since new ones go in front.
    while (m_entries.size() > capacity)
        m_entries.removeLast();
    // The copy is recorded after the list changes, on every call.
    SystemImagePasteboard::recordInternalCopy();
}

std::optional<SnipEntry> SnipMemory::entry(const QUuid& id) const
{
    // The search runs newest first, so a repeated id would yield the newest entry.
    for (const SnipEntry& e : m_entries) {
        if (e.id == id)
            return e;
    }
    return std::nullopt;
}

void SnipMemory::clear()
{
    m_entries.clear();
}

QString SnipMemory::label(qint64 pageIndex, const QSizeF& sizeInPoints)
{
    // Sheets are numbered from 1 in the text, so page index 2 reads "Sheet 3".
    return QCoreApplication::translate("SnipMemory", "Sheet %1").arg(pageIndex + 1) + QStringLiteral(" · ") +
           sizeText(sizeInPoints);
}

QString SnipMemory::imageLabel(const QSizeF& sizeInPoints)
{
    return QCoreApplication::translate("SnipMemory", "Image") + QStringLiteral(" · ") + sizeText(sizeInPoints);
}

QImage SnipMemory::preview(const QByteArray& data, int sourceRotation)
{
    const PdfPage page = SnipEngine::page(data);
    if (page.isNull())
        return {};
    const QRectF media = page.mediaBox();
    if (!(media.width() > 0) || !(media.height() > 0))
        return {};
    // Negative rotations work here too: -90 / 90 is -1, and -1 % 2 is non-zero, so the sides count
    // as swapped.
    const bool odd = (sourceRotation / 90) % 2 != 0;
    const double shownWidth = odd ? media.height() : media.width();
    const double shownHeight = odd ? media.width() : media.height();
    // The factor fits the shown page into 72 × 48 points. A 200 × 100 page gives min(0.36, 0.48) =
    // 0.36, that is 72 × 36 points or 144 × 72 pixels.
    const double s = std::min(72.0 / shownWidth, 48.0 / shownHeight);
    // A very thin page is rejected. A 1000 × 1 page scales its height to 0.072 of a point, so no
    // thumbnail is made.
    if (!(shownWidth * s >= 1) || !(shownHeight * s >= 1))
        return {};
    const int width = int(2 * shownWidth * s);
    const int height = int(2 * shownHeight * s);
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return {};
    image.fill(Qt::white);
    // Page space to the turned display space (y up), scaled, then to the image's rows.
    const QTransform toPixels = PageSpace::rawToDisplayTransform(sourceRotation, media) *
                                QTransform::fromScale(2 * s, -2 * s) * QTransform::fromTranslate(0, height);
    // The page is drawn on a transparent layer and then laid over the white fill.
    const QImage ink = page.renderTransparent(toPixels, image.rect());
    QPainter painter(&image);
    if (!ink.isNull())
        painter.drawImage(0, 0, ink);
    QPen frame(QColor::fromRgbF(0.5, 0.5, 0.5, 0.6));
    frame.setWidthF(2);
    painter.setPen(frame);
    painter.setBrush(Qt::NoBrush);
    // The rectangle is inset by one pixel so the 2-pixel pen stays inside the image.
    painter.drawRect(QRectF(1, 1, width - 2, height - 2));
    painter.end();
    // A device pixel ratio of 2 makes the logical size equal the point size computed above.
    image.setDevicePixelRatio(2);
    return image;
}

std::optional<SnipEntry> SnipMemory::imageEntry(const QByteArray& imageBytes, const std::optional<QRectF>& pageMediaBox,
                                                QString* error)
{
    const std::optional<SnipEngine::WrappedImage> wrapped = SnipEngine::wrapImage(imageBytes, error);
    if (!wrapped)
        return std::nullopt;
    QSizeF size = wrapped->pointSize;
    if (pageMediaBox) {
        // For an A4 page of 595 × 842 and an image of 1000 × 500 points, the factor is 0.6 × 595 /
        // 1000 = 0.357. Smaller images keep their size because of the min with 1.
        const double shorter = std::min(pageMediaBox->width(), pageMediaBox->height());
        const double longer = std::max(size.width(), size.height());
        if (longer > 0)
            size *= std::min(1.0, 0.6 * shorter / longer);
    }
    SnipEntry entry;
    entry.data = wrapped->data;
    entry.sourceRect = PageRect{0, 0, size.width(), size.height()};
    entry.sourceRotation = 0;
    entry.isImportedImage = true;
    entry.label = imageLabel(size);
    entry.preview = preview(entry.data, 0);
    return entry;
}

bool SnipMemory::comesFrom(const SnipEntry& entry, const PlacementTarget& target)
{
    // The id and the generation must both be present and equal. An entry from imageEntry sets
    // neither, so an imported image never counts as from the drawing.
    return entry.sourceCollectionID && *entry.sourceCollectionID == target.drawingID && entry.sourcePageGeneration &&
           *entry.sourcePageGeneration == target.pageGeneration;
}

double SnipMemory::pasteScale(const SnipEntry& entry, const PagePoint& anchor, const PagePoint& end,
                              double clickTolerance)
{
    const double d = anchor.distance(end);
    if (d <= clickTolerance)
        return 1;
    // The scale is the drag over half the diagonal. A 60 × 80 source has h = 50, so a drag of 25
    // gives 0.5, and a drag of 1 gives 0.02, which is raised to 0.05.
    const double h = 0.5 * std::hypot(entry.sourceRect.width, entry.sourceRect.height);
    return std::max(h > 1 ? d / h : d, 0.05);
}

Markup SnipMemory::placedMarkup(const SnipEntry& entry, const PagePoint& anchor, double scale,
                                const PlacementTarget& target)
{
    const bool sameDrawing = comesFrom(entry, target);
    // The entry's own calibration wins. The target's calibration of the source sheet is asked only
    // for the same drawing, and only when the function is set.
    std::optional<double> mmPerPoint = entry.sourceMMPerPoint;
    if (!mmPerPoint && sameDrawing && entry.sourcePageIndex && target.calibration)
        mmPerPoint = target.calibration(*entry.sourcePageIndex);
    Markup markup = SnipGeometry::snip(entry.data, entry.sourcePageIndex, entry.sourceRect, anchor, target.pageIndex,
                                       entry.sourceRotation, target.pageRotation, target.style, scale, mmPerPoint,
                                       entry.sourcePolygon);
    if (entry.isImportedImage)
        markup.label = QCoreApplication::translate("SnipMemory", "Image");
    else
        markup.snipRemovesBackground = true;
    // The source page index, rectangle and polygon name sheets of another drawing, or an older
    // page structure, so they are dropped. The millimetres per point found above stay.
    if (!sameDrawing) {
        markup.snipSourcePageIndex.reset();
        markup.snipSourceRect.reset();
        markup.snipSourcePolygon.reset();
    }
    return markup;
}

QString SnipMemory::placementActionName(const SnipEntry& entry)
{
    return entry.isImportedImage ? QCoreApplication::translate("SnipMemory", "Paste image")
                                 : QCoreApplication::translate("SnipMemory", "Paste snip");
}
