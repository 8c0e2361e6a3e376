/*
 * Places a table markup by press, drag and release or by click, move, click, with the same click
 * threshold as the shape tool. table() builds a complete markup from the anchor and the pointer
 * each time, with the transient or default style and font size. mouseDown, follow and commit all
 * go through it, so the draft is replaced on every move. commit adds the table and then opens its
 * first cell for typing.
 */
#include "TableTool.h"

#include "Canvas/CanvasController.h"
#include "Canvas/ToolRegistry.h"
#include "ShapeTool.h"
#include "SheetView/DrawingView.h"
#include "Canvas/ToolDefaults.h"

#include "Pdf/PdfError.h"
#include "Pdf/PdfPage.h"

#include <QUuid>

#include <algorithm>
#include <cmath>

namespace {

// Whether the sheet shows upright or upside down (not turned a quarter).
bool showsUpright(const CanvasController& canvas, int pageIndex)
{
    // A missing view, a null document, an index out of range or a page read error all count as
    // upright.
    const DrawingView* view = canvas.pdfView();
    if (!view || view->document().isNull() || pageIndex < 0 || pageIndex >= view->pageCount())
        return true;
    try {
        // The double modulo maps negative rotations into 0 to 359, so -90 becomes 270; 90 and 270
        // are quarter turns.
        const int rotation = ((view->document().page(pageIndex).rotation() % 360) + 360) % 360;
        return rotation % 180 == 0;
    } catch (const PdfError&) {
        return true;
    }
}

} // namespace

Markup TableTool::table(const PagePoint& start, const PagePoint& end, int pageIndex) const
{
    const CanvasController& canvas = *this->canvas();
    const bool upright = showsUpright(canvas, pageIndex);
    const auto& transient = canvas.transientStyle();
    const bool armed = transient && transient->tool == ToolKind::table;
    const MarkupStyle style = armed ? transient->style : ToolDefaults::style(ToolKind::table);
    const double fontSize =
        armed && transient->fontSize ? *transient->fontSize : ToolDefaults::fontSize(ToolKind::table);
    const double rowHeight = TableGrid::singleLineRowHeight(fontSize);

    const double dx = std::abs(end.x - start.x), dy = std::abs(end.y - start.y);
    // On a quarter-turned sheet the page's x extent runs down the sheet as shown, so the down and
    // across extents swap.
    const double down = upright ? dy : dx, across = upright ? dx : dy;
    // The row count is the down extent over the row height, rounded and clamped to 1..maximumRows:
    // 50 over 14 is 3.57, which gives 4. A zero row height or an infinite extent gives 1.
    const double rawRows = rowHeight > 0 && std::isfinite(down) ? std::round(down / rowHeight) : 1;
    const int rows = int(std::clamp(rawRows, 1.0, double(maximumRows)));
    // The width is at least minimumWidth, and the height is exactly rows × rowHeight, so the box
    // snaps to whole rows instead of following the pointer.
    const double width = across > minimumWidth ? across : minimumWidth;
    const double height = rows * rowHeight;

    const double signX = end.x < start.x ? -1 : 1, signY = end.y < start.y ? -1 : 1;
    // The corner keeps the drag's direction on each axis; on a quarter-turned sheet the height is
    // laid along x and the width along y.
    const PagePoint corner = upright ? PagePoint{start.x + signX * width, start.y + signY * height}
                                     : PagePoint{start.x + signX * height, start.y + signY * width};

    Markup markup;
    // Each call makes a new id, so each move gives the draft a new one; beginCellEdit gets the id
    // of the markup that is committed.
    markup.id = QUuid::createUuid();
    markup.pageIndex = pageIndex;
    markup.kind = MarkupKind::table;
    markup.points = {start, corner};
    markup.style = style;
    markup.fontSize = fontSize;
    markup.table =
        TableGrid::uniform(columns, rows, ToolDefaults::tableHasHeaderRow() ? std::optional<qint64>(1) : std::nullopt);
    return markup;
}

bool TableTool::withinClickThreshold(const PagePoint& a, const PagePoint& b) const
{
    const DrawingView* view = canvas()->pdfView();
    const double threshold = view ? ShapeTool::clickThreshold(view->scaleFactor()) : 3;
    // The same threshold as ShapeTool, with 3 page points when there is no view.
    return std::hypot(a.x - b.x, a.y - b.y) <= threshold;
}

void TableTool::mouseDown(const PagePoint& point, const PointerEvent&)
{
    if (m_awaitingSecondPoint) {
        commit(point);
        return;
    }
    const std::optional<int> page = canvas()->currentPageIndex();
    if (!page)
        return;
    m_anchor = point;
    m_draft = table(point, point, *page);
}

void TableTool::follow(const PagePoint& point)
{
    if (!m_anchor || !m_draft)
        return;
    m_draft = table(*m_anchor, point, CanvasController::sheetIndex(*m_draft));
    canvas()->refreshChrome();
}

void TableTool::mouseDragged(const PagePoint& point, const PointerEvent&)
{
    if (!m_awaitingSecondPoint)
        follow(point);
}

void TableTool::mouseMoved(const PagePoint& point, const PointerEvent&)
{
    if (m_awaitingSecondPoint)
        follow(point);
}

void TableTool::mouseUp(const PagePoint& point, const PointerEvent&)
{
    if (!m_draft || !m_anchor)
        return;
    // A first release near the anchor switches to click mode; any other release commits, and
    // commit repeats the threshold check.
    if (!m_awaitingSecondPoint && withinClickThreshold(point, *m_anchor)) {
        m_awaitingSecondPoint = true;
        return;
    }
    commit(point);
}

void TableTool::doubleClick(const PagePoint& point, const PointerEvent&)
{
    if (m_awaitingSecondPoint)
        commit(point);
}

void TableTool::commit(const PagePoint& point)
{
    if (!m_anchor || !m_draft)
        return;
    if (withinClickThreshold(point, *m_anchor)) {
        m_awaitingSecondPoint = true;
        return;
    }
    // The table is rebuilt from the final point rather than copied from the draft, so it matches
    // that point exactly.
    const Markup markup = table(*m_anchor, point, CanvasController::sheetIndex(*m_draft));
    m_draft.reset();
    m_anchor.reset();
    m_awaitingSecondPoint = false;
    CanvasController* canvas = this->canvas();
    canvas->addMarkup(markup, QStringLiteral("Add table"));
    // The first cell takes the typing straight away.
    canvas->beginCellEdit(markup.id, TableCellRef{0, 0});
    canvas->refreshChrome();
}

void TableTool::drawOverlay(QPainter& painter)
{
    if (m_draft)
        canvas()->drawGhost(*m_draft, painter);
}

void TableTool::cancel()
{
    m_draft.reset();
    m_anchor.reset();
    m_awaitingSecondPoint = false;
    canvas()->refreshChrome();
}

// Enters the tool in the tool registry as the library loads; the canvas makes it from there.
namespace {
[[maybe_unused]] const bool tableToolRegistered = ToolRegistry::registerTool<TableTool>({ToolKind::table});
} // namespace
