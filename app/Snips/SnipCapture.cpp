/*
 * Static helpers that the snip capture tools and image drops share, all reading the pane through
 * the CanvasController they are given. A capture runs through cut and then conclude. cut reads the
 * page from the pane's document, asks SnipEngine for the payload and fills a SnipEntry with the
 * sheet's provenance, calibration and text. conclude puts the entry in the shared SnipClipboard
 * and offers the capture bar. A dropped image takes a shorter path: SnipMemory builds an entry
 * from the bytes, and target() supplies the page, rotation, style and calibration for the markup
 * that placeDroppedImage adds.
 */
#include "SnipCapture.h"

#include "Canvas/CanvasController.h"
#include "Canvas/DrawingDialogs.h"
#include "Canvas/ToolDefaults.h"
#include "Editing/SnipClipboard.h"
#include "SheetView/DrawingView.h"

#include "Navigation/SheetIndexer.h"
#include "Pdf/PdfDocument.h"
#include "Pdf/PdfError.h"
#include "Pdf/PdfPage.h"
#include "Persistence/MarkupCollection.h"
#include "SnipEngine/SnipEngine.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMessageBox>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

QColor SnipCapture::ink(double alpha)
{
    // A fixed slate blue; only the alpha varies between callers.
    return QColor::fromRgbF(0.32f, 0.45f, 0.58f, float(alpha));
}

double SnipCapture::pagePoints(const CanvasController& canvas, double viewPoints)
{
    const DrawingView* view = canvas.pdfView();
    // Without a view there is no scale, so the value passes through unchanged.
    if (!view)
        return viewPoints;
    // Divides by the view's scale. At scale 2, 10 view points are 5 page points. A scale of zero
    // or below counts as 0.0001, so 10 view points become 100000 page points instead of a division
    // by zero.
    return viewPoints / std::max(view->scaleFactor(), 0.0001);
}

PdfDocument SnipCapture::document(const CanvasController& canvas)
{
    const DrawingView* view = canvas.pdfView();
    return view ? view->document() : PdfDocument();
}

bool SnipCapture::within(const CanvasController& canvas, double distance, double viewPoints)
{
    const double limit = pagePoints(canvas, viewPoints);
    // The slack grows with the limit: a limit of 5 allows 5 + 5e-9, and a limit below 1 allows
    // 1e-9.
    return distance <= limit + 1e-9 * std::max(1.0, limit);
}

std::optional<QString> SnipCapture::regionText(const PdfPage& page, const PageRect& rect)
{
    if (page.isNull())
        return std::nullopt;
    const QRectF region = rect.qRectF();
    QStringList lines;
    QString line;
    // -1 marks that no character has been taken yet, so the first character starts a line without
    // flushing an empty one.
    int lineIndex = -1;
    try {
        // A character counts when the middle of its box lies in the region, so that a word
        // cut through its middle keeps the letters the picture shows.
        for (const PdfTextChar& c : page.textChars()) {
            if (!region.contains(c.box.center()))
                continue;
            if (lineIndex >= 0 && c.line != lineIndex) {
                lines.append(line.simplified());
                line.clear();
            }
            lineIndex = c.line;
            line.append(QString::fromUcs4(&c.character, 1));
        }
    } catch (const PdfError&) {
        // A read error in the middle of the scan gives no text at all, not the lines gathered so
        // far.
        return std::nullopt;
    }
    // The last line is flushed here. simplified() collapses inner runs of whitespace and trims the
    // ends. Lines left empty are then dropped, so a region holding only spaces yields no text.
    lines.append(line.simplified());
    lines.removeAll(QString());
    if (lines.isEmpty())
        return std::nullopt;
    return lines.join(u'\n');
}

std::optional<SnipEntry> SnipCapture::cut(const CanvasController& canvas, int pageIndex, const PageRect& rect,
                                          const std::optional<QList<PagePoint>>& polygon, QString* error)
{
    const PdfDocument document = SnipCapture::document(canvas);
    // A missing document or an out-of-range page gives no entry and leaves error untouched.
    if (document.isNull() || pageIndex < 0 || pageIndex >= document.pageCount())
        return std::nullopt;
    PdfPage page;
    try {
        page = document.page(pageIndex);
    } catch (const PdfError&) {
        return std::nullopt;
    }
    if (page.isNull())
        return std::nullopt;
    const std::optional<QByteArray> data =
        polygon ? SnipEngine::extract(page, *polygon, error) : SnipEngine::extract(page, rect, error);
    // error is filled only by SnipEngine, so a failure before this point leaves it as the caller
    // passed it.
    if (!data)
        return std::nullopt;

    const MarkupCollection& collection = canvas.collection();
    SnipEntry entry;
    entry.data = *data;
    entry.sourceRect = rect;
    entry.sourceRotation = page.rotation();
    entry.sourcePageIndex = pageIndex;
    entry.sourceCollectionID = collection.drawingID();
    entry.sourcePageGeneration = collection.pageStructureGeneration();
    // The scale is recorded only when the source page has a calibration; otherwise
    // sourceMMPerPoint keeps its default.
    if (const std::optional<PageCalibration> calibration = collection.calibration(pageIndex))
        entry.sourceMMPerPoint = calibration->mmPerPoint;
    entry.sourcePolygon = polygon;
    entry.label = SnipMemory::label(pageIndex, QSizeF(rect.width, rect.height));
    entry.preview = SnipMemory::preview(entry.data, entry.sourceRotation);
    entry.sourceText = regionText(page, rect);
    // A document without a file path leaves sourceDocumentName unset.
    if (const QString path = document.path(); !path.isEmpty())
        entry.sourceDocumentName = QFileInfo(path).fileName();
    entry.sourceSheetLabel = SheetIndexer::cheapSheetTitle(document, pageIndex);
    return entry;
}

void SnipCapture::conclude(CanvasController& canvas, const SnipEntry& entry, int pageIndex, const PagePoint& at)
{
    // The entry is remembered first, so it stays pasteable even when the offer below is not shown.
    SnipClipboard::shared().remember(entry);
    canvas.setActiveToolKind(ToolKind::select);
    // The offer appears only when the page point maps into the overlay, which overlayPoint reports
    // by returning a value.
    if (const std::optional<QPointF> point = canvas.overlayPoint(at, pageIndex))
        canvas.showSnipCaptureOffer({entry, *point, pageIndex});
}

SnipMemory::PlacementTarget SnipCapture::target(const CanvasController& canvas, int pageIndex)
{
    const MarkupCollection& collection = canvas.collection();
    SnipMemory::PlacementTarget target;
    target.drawingID = collection.drawingID();
    target.pageGeneration = collection.pageStructureGeneration();
    target.pageIndex = pageIndex;
    target.pageRotation = canvas.pageRotation(pageIndex);
    const auto& transient = canvas.transientStyle();
    // A transient style counts only when it belongs to the snip tool; any other tool's transient
    // style falls back to the snip defaults.
    target.style =
        transient && transient->tool == ToolKind::snip ? transient->style : ToolDefaults::style(ToolKind::snip);
    // The lambda captures the collection by reference, so the target must be used while the
    // canvas's collection still exists.
    target.calibration = [&collection](qint64 index) -> std::optional<double> {
        if (const std::optional<PageCalibration> calibration = collection.calibration(int(index)))
            return calibration->mmPerPoint;
        return std::nullopt;
    };
    return target;
}

bool SnipCapture::placeDroppedImage(CanvasController& canvas, const QByteArray& bytes, const QPointF& overlayPoint)
{
    const std::optional<int> pageIndex = canvas.currentPageIndex();
    const PdfDocument document = SnipCapture::document(canvas);
    // No current page, no document or a page beyond the last one refuses the drop without any
    // message.
    if (!pageIndex || document.isNull() || *pageIndex >= document.pageCount())
        return false;
    std::optional<QRectF> mediaBox;
    try {
        // A page read error leaves mediaBox absent. imageEntry then gets no sheet box and the drop
        // still goes ahead.
        mediaBox = document.page(*pageIndex).mediaBox();
    } catch (const PdfError&) {
    }
    QString error;
    const std::optional<SnipEntry> entry = SnipMemory::imageEntry(bytes, mediaBox, &error);
    if (!entry) {
        reportImageError(canvas, error);
        return false;
    }
    const std::optional<PagePoint> at = canvas.pagePoint(overlayPoint);
    // An overlay point that maps to no page point refuses the drop. By then the entry has not been
    // remembered.
    if (!at)
        return false;
    // The entry enters the snip memory before the markup is added, so the image can be pasted
    // again later.
    SnipClipboard::shared().remember(*entry);
    const Markup markup = SnipMemory::placedMarkup(*entry, *at, 1, target(canvas, *pageIndex));
    canvas.addMarkup(markup, QCoreApplication::translate("SnipCapture", "Insert image"));
    return true;
}

void SnipCapture::reportImageError(const CanvasController& canvas, const QString& error)
{
    // Bytes that are simply no image say nothing; a kind without a reader here, or an image
    // too large to keep, is worth a word.
    const bool actionable = error == SnipEngine::tooLargeMessage() || error.contains(QStringLiteral("HEIC")) ||
                            error.contains(QStringLiteral("HEIF"));
    // Only a too-large image or an error mentioning HEIC or HEIF is shown. Any other error is
    // dropped silently.
    if (!actionable)
        return;
    // Without a view the alert has no parent window.
    QWidget* window = canvas.pdfView() ? canvas.pdfView()->window() : nullptr;
    auto* alert = new QMessageBox(QMessageBox::Warning, QCoreApplication::translate("SnipCapture", "Image not added"),
                                  error, QMessageBox::Ok, window);
    alert->setObjectName(QStringLiteral("snipImageAlert"));
    DrawingDialogs::tie(alert, canvas.collection());
    alert->setAttribute(Qt::WA_DeleteOnClose);
    // open() shows the alert without blocking. WA_DeleteOnClose frees it once it is dismissed.
    alert->open();
}

void SnipCapture::drawOutline(QPainter& painter, const CanvasController& canvas, int pageIndex,
                              const QList<PagePoint>& points, bool closed)
{
    QPolygonF polygon;
    for (const PagePoint& point : points) {
        const std::optional<QPointF> at = canvas.overlayPoint(point, pageIndex);
        // A single point that does not map to the overlay cancels the whole outline, rather than
        // drawing part of it.
        if (!at)
            return;
        polygon.append(*at);
    }
    // One point or none draws nothing: a line needs two points.
    if (polygon.size() < 2)
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // Only a closed shape with at least three points gets the 0.08 fill. WindingFill also fills
    // the overlapping parts of a self-crossing outline.
    if (closed && polygon.size() > 2) {
        QPainterPath fill;
        fill.setFillRule(Qt::WindingFill);
        fill.addPolygon(polygon);
        fill.closeSubpath();
        painter.fillPath(fill, ink(0.08));
    }
    QPen pen(ink(1), 1);
    // The dash pattern is in pen widths; with a 1-unit pen that means 5-unit dashes and 3-unit
    // gaps.
    pen.setDashPattern({5, 3});
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    if (closed)
        painter.drawPolygon(polygon);
    else
        painter.drawPolyline(polygon);
    // save() and restore() return the painter's pen, brush and render hints to the caller as they
    // were.
    painter.restore();
}
