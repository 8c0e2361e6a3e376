// Other programs' annotations and links: finding them under the pointer, turning one into
// a markup, following a link, and drawing the ones the canvas shows itself.
#include "CanvasController.h"

#include "MarkupOverlayView.h"
#include "SheetView/DrawingView.h"

#include "Pdf/PdfError.h"
#include "Pdf/PdfPage.h"
#include "Persistence/MarkupCarrier.h"
#include "Rendering/MarkupRenderer.h"
#include "Rendering/OversizedPlaceholder.h"

#include <QDesktopServices>
#include <QPainter>
#include <QUrl>

#include <algorithm>
#include <cmath>

namespace {

// A stored markup too large to draw: a plain outline of its rectangle, and its kind and why
// in the rectangle's top left corner (view space moved by offset to the overlay).
void drawOversizedPlaceholders(const QList<MarkupCollection::OversizedMarkup>& oversized, const QTransform& pageToView,
                               const QRectF& shown, const QPointF& offset, QPainter& painter)
{
    painter.save();
    painter.translate(offset);
    painter.setClipRect(shown);
    const QRectF reach = shown.adjusted(-4, -4, 4, 4);
    for (const MarkupCollection::OversizedMarkup& markup : oversized) {
        const QRectF box = pageToView.mapRect(markup.rect).normalized();
        if (!box.intersects(reach) || !std::isfinite(box.width()) || !std::isfinite(box.height()))
            continue;
        // Only the part near the view is drawn: the rectangle may be far larger.
        const QRectF drawn = box.intersected(reach);
        painter.setPen(QPen(OversizedPlaceholder::color(), 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(box.intersected(reach.adjusted(-2, -2, 2, 2)));
        const QString label = OversizedPlaceholder::label(markup.kind, markup.excess);
        painter.setPen(OversizedPlaceholder::color());
        painter.drawText(drawn.adjusted(4, 2, -4, -2), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, label);
    }
    painter.restore();
}

bool isLink(const PdfObject& annotation)
{
    return annotation.name("Subtype") == QByteArray("Link");
}

// The annotation's rectangle grown by tolerance on every side contains point.
bool annotationHits(const PdfObject& annotation, const PagePoint& point, double tolerance)
{
    const std::optional<QRectF> rect = annotation.rect("Rect");
    if (!rect)
        return false;
    const QRectF grown = rect->normalized().adjusted(-tolerance, -tolerance, tolerance, tolerance);
    return point.x >= grown.left() && point.x <= grown.right() && point.y >= grown.top() && point.y <= grown.bottom();
}

// A named destination: looked up in the catalogue's /Dests dictionary, then in the /Dests
// name tree of /Names (sorted names, /Kids with /Limits).
PdfObject lookUpNameTree(const PdfObject& node, const QByteArray& name, int depth)
{
    if (node.isNull() || depth > 32)
        return {};
    const PdfObject names = node.get("Names");
    for (int i = 0; i + 1 < names.size(); i += 2) {
        const PdfObject key = names.at(i);
        const QByteArray text = key.toTextString().value_or(QString()).toUtf8();
        if (text == name)
            return names.at(i + 1);
    }
    const PdfObject kids = node.get("Kids");
    for (int i = 0; i < kids.size(); ++i) {
        const PdfObject kid = kids.at(i);
        const PdfObject limits = kid.get("Limits");
        if (limits.size() == 2) {
            const QByteArray low = limits.at(0).toTextString().value_or(QString()).toUtf8();
            const QByteArray high = limits.at(1).toTextString().value_or(QString()).toUtf8();
            if (name < low || name > high)
                continue;
        }
        const PdfObject found = lookUpNameTree(kid, name, depth + 1);
        if (!found.isNull())
            return found;
    }
    return {};
}

// An explicit destination array ([page /XYZ left top zoom] and the like) for a
// destination as found in a link: an array, a name or a string naming one, or a
// dictionary holding it under /D.
PdfObject explicitDestination(const PdfDocument& document, const PdfObject& destination)
{
    if (destination.isNull())
        return {};
    if (destination.isArray())
        return destination;
    if (destination.isDict())
        return explicitDestination(document, destination.get("D"));
    QByteArray name;
    if (destination.isName())
        name = destination.toName().value_or(QByteArray());
    else if (destination.isString())
        name = destination.toTextString().value_or(QString()).toUtf8();
    if (name.isEmpty())
        return {};
    const PdfObject catalog = document.catalog();
    const PdfObject dests = catalog.get("Dests");
    if (dests.isDict()) {
        const PdfObject found = dests.get(name.constData());
        if (!found.isNull())
            return explicitDestination(document, found);
    }
    const PdfObject found = lookUpNameTree(catalog.get("Names").get("Dests"), name, 0);
    if (found.isNull() || found.isName() || found.isString())
        return {}; // a name naming a name is not followed
    return explicitDestination(document, found);
}

} // namespace

std::optional<PdfObject> CanvasController::foreignAnnotation(const PagePoint& point) const
{
    const std::optional<int> page = currentPageIndex();
    if (!page)
        return std::nullopt;
    const double tolerance = std::max(2.0, pageDistance(6));
    const QList<PdfObject> annotations = m_collection->foreignAnnotations(*page);
    for (auto it = annotations.crbegin(); it != annotations.crend(); ++it) {
        if (isLink(*it))
            continue;
        if (annotationHits(*it, point, tolerance))
            return *it;
    }
    return std::nullopt;
}

std::optional<PdfObject> CanvasController::linkAnnotation(const PagePoint& point) const
{
    const std::optional<int> page = currentPageIndex();
    if (!page)
        return std::nullopt;
    const double tolerance = std::max(2.0, pageDistance(6));
    try {
        for (const PdfObject& annotation : m_pdfView->document().page(*page).annotations()) {
            if (isLink(annotation) && annotationHits(annotation, point, tolerance))
                return annotation;
        }
    } catch (const PdfError&) {
    }
    return std::nullopt;
}

void CanvasController::convertForeignAnnotation(const PdfObject& annotation)
{
    const std::optional<int> page = currentPageIndex();
    if (!page)
        return;
    // An annotation the collection cannot convert leaves everything, the selection too, as it was.
    if (const std::optional<Markup> markup =
            m_collection->convertForeignAnnotation(annotation, *page, QStringLiteral("Make markup editable")))
        select({markup->id});
}

bool CanvasController::followLink(const PdfObject& annotation)
{
    if (!m_pdfView || m_pdfView->document().isNull())
        return false;
    const PdfDocument document = m_pdfView->document();
    const PdfObject action = annotation.get("A");
    const std::optional<QByteArray> actionType = action.name("S");
    const PdfObject destination =
        explicitDestination(document, actionType == QByteArray("GoTo") ? action.get("D") : annotation.get("Dest"));
    if (!destination.isNull() && destination.size() > 0 && destination.at(0).isDict()) {
        const PdfObject pageObject = destination.at(0);
        int index = -1;
        try {
            const int count = document.pageCount();
            for (int i = 0; i < count && index < 0; ++i) {
                if (document.page(i).object().sameAs(pageObject))
                    index = i;
            }
        } catch (const PdfError&) {
            index = -1;
        }
        if (index < 0 || index >= m_pdfView->pageCount())
            return false;
        // Only /XYZ names a point (left, top); absent or null coordinates give none.
        std::optional<QPointF> point;
        if (destination.at(1).toName() == QByteArray("XYZ")) {
            const std::optional<double> left = destination.at(2).toNumber();
            const std::optional<double> top = destination.at(3).toNumber();
            if (left && top && std::abs(*left) < 1e10 && std::abs(*top) < 1e10)
                point = QPointF(*left, *top);
        }
        m_pdfView->followLink(index, point);
        return true;
    }
    if (actionType == QByteArray("URI")) {
        const QString uri = action.textString("URI").value_or(QString());
        const QUrl url(uri);
        const QString scheme = url.scheme().toLower();
        if (url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https"))) {
            QDesktopServices::openUrl(url);
            return true;
        }
    }
    return false;
}

void CanvasController::drawForeignAnnotations(int pageIndex, QPainter& painter) const
{
    if (!m_pdfView || !m_overlay || pageIndex < 0 || pageIndex >= m_pdfView->pageCount())
        return;
    const QList<PdfObject> annotations = m_collection->canvasDrawnForeignAnnotations(pageIndex);
    const QList<MarkupCollection::OversizedMarkup> oversized = m_collection->oversizedMarkups(pageIndex);
    if (annotations.isEmpty() && oversized.isEmpty())
        return;
    const QRectF shown = m_pdfView->pageRectInView(pageIndex).intersected(QRectF(m_pdfView->viewport()->rect()));
    const QPointF offset = overlayPointFromView(QPointF(0, 0));
    if (!annotations.isEmpty())
        drawAnnotations(annotations, pageIndex, painter, shown, offset);
    if (!oversized.isEmpty())
        drawOversizedPlaceholders(oversized, m_pdfView->pageToView(pageIndex), shown, offset, painter);
}

void CanvasController::drawSheetAnnotations(int pageIndex, QPainter& painter, const QRectF& viewRect) const
{
    if (!m_pdfView || pageIndex < 0 || pageIndex >= m_pdfView->pageCount())
        return;
    QList<PdfObject> highlights;
    for (const PdfObject& annotation : m_collection->foreignAnnotations(pageIndex)) {
        if (MarkupCollection::blendsWithPageBeneath(annotation) && m_collection->shouldDisplay(annotation))
            highlights.append(annotation);
    }
    const QRectF shown = m_pdfView->pageRectInView(pageIndex).intersected(viewRect);
    if (!highlights.isEmpty()) {
        painter.save();
        painter.setCompositionMode(QPainter::CompositionMode_Multiply);
        drawAnnotations(highlights, pageIndex, painter, shown, QPointF(0, 0));
        painter.restore();
    }
    // The program's own text highlights lie on the page too, beneath every other markup;
    // the renderer multiplies them with the page.
    if (shown.isEmpty())
        return;
    const int rotation = pageRotation(pageIndex);
    followSheetTextHighlightsDocument();
    auto found = m_sheetTextHighlights.constFind(pageIndex);
    if (found == m_sheetTextHighlights.cend()) {
        // Only the highlights are copied, not every markup of the sheet.
        QList<Markup> highlights;
        for (const MarkupCarrier* carrier : m_collection->markupAnnotationsInDrawOrder(pageIndex)) {
            if (carrier->storedMarkup().kind == MarkupKind::textHighlight)
                highlights.append(carrier->storedMarkup());
        }
        found = m_sheetTextHighlights.insert(pageIndex, highlights);
    }
    if (found->isEmpty())
        return;
    // The renderer keeps each markup's state to itself: clip and place once for them all.
    painter.save();
    painter.setClipRect(shown);
    painter.setTransform(m_pdfView->pageToView(pageIndex), true);
    for (const Markup& markup : *found) {
        if (!m_suppressedMarkupIDs.contains(markup.id))
            MarkupRenderer::draw(painter, markup, rotation);
    }
    painter.restore();
}

void CanvasController::followSheetTextHighlightsDocument() const
{
    if (m_pdfView && m_sheetTextHighlightsDocument != m_pdfView->document()) {
        m_sheetTextHighlights.clear();
        m_sheetTextHighlightsDocument = m_pdfView->document();
    }
}

void CanvasController::keepSheetTextHighlights(int pageIndex, QList<Markup> highlights) const
{
    followSheetTextHighlightsDocument();
    m_sheetTextHighlights.insert(pageIndex, std::move(highlights));
}

void CanvasController::drawAnnotations(const QList<PdfObject>& annotations, int pageIndex, QPainter& painter,
                                       const QRectF& shown, const QPointF& offset) const
{
    if (shown.isEmpty())
        return;
    // The part of the page in view, in the rendered page's pixels at the view's scale.
    const QRectF pageInView = m_pdfView->pageRectInView(pageIndex);
    const QRect clip = shown.translated(-pageInView.topLeft()).toAlignedRect();
    try {
        const QImage image =
            m_pdfView->document().page(pageIndex).renderAnnotations(annotations, m_pdfView->scaleFactor(), clip);
        if (!image.isNull())
            painter.drawImage(pageInView.topLeft() + QPointF(clip.topLeft()) + offset, image);
    } catch (const PdfError&) {
    }
}
