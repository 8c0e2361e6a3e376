/*
 * Turns a press and drag, or a double click, over a page's own text into one text highlight
 * markup. mouseDown reads the current page's text layer and rotation through readCurrentPage and
 * keeps them only when the press lands on text. mouseDragged then selects from the anchor to the
 * pointer, and updateDraft rebuilds the draft that drawOverlay shows as a ghost. mouseUp or
 * doubleClick hands the draft to the canvas and clear drops the shared state, so a drag yields a
 * markup only after a mouseDown that succeeded.
 */
#include "TextHighlightTool.h"

#include "Canvas/CanvasController.h"
#include "Canvas/ToolRegistry.h"
#include "SheetView/DrawingView.h"
#include "Canvas/ToolDefaults.h"

#include "MarkupModel/TextHighlightGeometry.h"
#include "Pdf/PdfError.h"

#include <algorithm>

bool TextHighlightTool::isOnText(const PdfTextLayer& text, const PagePoint& point) const
{
    const DrawingView* view = canvas()->pdfView();
    // The 8 view point tolerance in page units: at a view scale of 2, t is 4. The max keeps a zero
    // scale from dividing by zero, and without a view t stays 8.
    const double t = view ? 8 / std::max(view->scaleFactor(), 0.0001) : 8;
    const QPointF p = point.qPointF();
    // Tries the point itself, then the same point shifted right, left, down and up by t; the first
    // hit is enough.
    for (const QPointF& offset : {QPointF(0, 0), QPointF(t, 0), QPointF(-t, 0), QPointF(0, t), QPointF(0, -t)}) {
        const int index = text.characterIndexAt(p + offset);
        // A negative or out-of-range index counts as a miss.
        if (index >= 0 && index < text.characterCount())
            return true;
    }
    return false;
}

bool TextHighlightTool::readCurrentPage(int& pageIndex)
{
    const DrawingView* view = canvas()->pdfView();
    const std::optional<int> page = canvas()->currentPageIndex();
    // Without a view, a current page or a loaded document, pageIndex is left untouched.
    if (!view || !page || view->document().isNull())
        return false;
    try {
        const PdfPage pdfPage = view->document().page(*page);
        m_text = PdfTextLayer(pdfPage);
        // Kept for updateDraft, which lays the highlight runs out along the page's rotation.
        m_pageRotation = pdfPage.rotation();
    } catch (const PdfError&) {
        return false;
    }
    // pageIndex is written even when the text layer turns out null; the result is then false.
    pageIndex = *page;
    return !m_text.isNull();
}

void TextHighlightTool::mouseDown(const PagePoint& point, const PointerEvent&)
{
    int page = 0;
    if (!readCurrentPage(page) || !isOnText(m_text, point)) {
        // Dropping the text makes later drag events return early until a press lands on text.
        m_text = PdfTextLayer();
        return;
    }
    m_anchor = point;
    m_pageIndex = page;
    // A new press drops the previous draft and selection, so the first drag always rebuilds.
    m_draft.reset();
    m_draftSelection = {};
    canvas()->refreshChrome();
}

void TextHighlightTool::mouseDragged(const PagePoint& point, const PointerEvent&)
{
    if (!m_anchor || !m_pageIndex || m_text.isNull())
        return;
    // The drag stays on the sheet where it began.
    updateDraft(m_text.select(m_anchor->qPointF(), point.qPointF()), *m_pageIndex);
    canvas()->refreshChrome();
}

void TextHighlightTool::mouseUp(const PagePoint&, const PointerEvent&)
{
    // Copied first because clear resets m_draft.
    const std::optional<Markup> draft = m_draft;
    clear();
    if (draft)
        canvas()->addMarkup(*draft, QStringLiteral("Highlight text"));
}

void TextHighlightTool::doubleClick(const PagePoint& point, const PointerEvent&)
{
    int page = 0;
    if (!readCurrentPage(page) || !isOnText(m_text, point)) {
        clear();
        return;
    }
    // A double click needs no anchor; the word under the point is the selection.
    updateDraft(m_text.wordAt(point.qPointF()), page);
    const std::optional<Markup> draft = m_draft;
    clear();
    if (draft)
        canvas()->addMarkup(*draft, QStringLiteral("Highlight text"));
}

void TextHighlightTool::updateDraft(const PdfTextLayer::Selection& selection, int pageIndex)
{
    if (selection.isEmpty()) {
        m_draft.reset();
        m_draftSelection = {};
        return;
    }
    // A drag event that yields the same selection as the current draft skips the rebuild.
    if (m_draft && selection == m_draftSelection)
        return;
    m_draftSelection = selection;
    QList<PageRect> runs;
    // Each selected line's character boxes become that line's highlight runs, turned with the page
    // rotation.
    for (const QList<QRectF>& line : selection.lines) {
        QList<PageRect> boxes;
        for (const QRectF& box : line)
            boxes.append(PageRect::fromQRectF(box));
        runs.append(TextHighlightGeometry::runRects(boxes, m_pageRotation));
    }
    const auto& transient = canvas()->transientStyle();
    // The one-off style counts only when it was armed for the text highlight tool.
    const MarkupStyle style = transient && transient->tool == ToolKind::textHighlight
                                  ? transient->style
                                  : ToolDefaults::style(ToolKind::textHighlight);
    std::optional<QString> text;
    // An empty selection text leaves the markup with no text at all, not an empty string.
    if (!selection.text.isEmpty())
        text = selection.text;
    m_draft = TextHighlightGeometry::markup(runs, pageIndex, style, text);
}

void TextHighlightTool::drawOverlay(QPainter& painter)
{
    if (m_draft)
        canvas()->drawGhost(*m_draft, painter);
}

void TextHighlightTool::clear()
{
    m_anchor.reset();
    m_pageIndex.reset();
    m_draft.reset();
    m_draftSelection = {};
    m_text = PdfTextLayer();
    // Refreshes so the ghost of a dropped draft disappears.
    canvas()->refreshChrome();
}

// Enters the tool in the tool registry as the library loads; the canvas makes it from there.
namespace {
[[maybe_unused]] const bool textHighlightToolRegistered =
    ToolRegistry::registerTool<TextHighlightTool>({ToolKind::textHighlight});
} // namespace
