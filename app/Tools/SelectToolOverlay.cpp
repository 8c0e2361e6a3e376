// What the selection tool draws over the sheet (dragged markups, the leader or note about
// to be placed, the handle aim, the marquee), how it follows the hovering pointer, and
// its double click.
#include "SelectTool.h"

#include "HandleAimSession.h"

#include "Canvas/CanvasController.h"
#include "SheetView/DrawingView.h"

#include <QPainter>

#include <cmath>

namespace {

QColor grey(double white, double alpha)
{
    return QColor::fromRgbF(float(white), float(white), float(white), float(alpha));
}

} // namespace

void SelectTool::drawOverlay(QPainter& painter)
{
    CanvasController* canvas = this->canvas();
    if (m_drag && m_drag->moved) {
        for (const Markup& markup : std::as_const(m_drag->currents))
            canvas->drawGhost(markup, painter);
    }

    if (m_pendingLeaderCalloutID && m_pendingLeaderHover) {
        const std::optional<Markup> markup = canvas->collection().markup(*m_pendingLeaderCalloutID);
        if (markup && markup->points.size() >= 2) {
            std::optional<Markup> ghost;
            const PagePoint& at = *m_pendingLeaderHover;
            if (m_pendingLeaderKind == LeaderKind::cloudNote && markup->kind == MarkupKind::cloud &&
                !markup->cloudHasNote()) {
                ghost = markup->addingCloudNote(at, markup->fontSize.value_or(Markup::defaultCalloutFontSize),
                                                std::nullopt);
            } else if (m_pendingLeaderKind == LeaderKind::head &&
                       (markup->kind == MarkupKind::callout || markup->cloudHasNote())) {
                ghost = CanvasController::appendingLeader(at, *markup);
                // Only the box and the new leader: the existing leaders are not repeated.
                const qsizetype t = ghost->textBoxIndex();
                if (ghost->points.size() >= t + 4) {
                    QList<PagePoint> points = ghost->points.mid(0, t + 2);
                    points << ghost->points[ghost->points.size() - 2] << ghost->points.last();
                    ghost->points = points;
                }
            }
            if (ghost) {
                ghost->text.reset();
                ghost->style.fill.reset();
                ghost->style.borderColor.reset();
                ghost->number.reset();
                canvas->drawGhost(*ghost, painter);
            }
        }
    }

    if (const HandleAimSession* aim = canvas->session<HandleAimSession>()) {
        if (const std::optional<Markup> markup = canvas->collection().markup(aim->markupID)) {
            canvas->drawAimMark(aim->anchor, painter);
            if (!aimCursor) {
                canvas->drawGhost(*markup, painter);
            } else {
                canvas->drawGhost(handleEditedInPageSpace(*markup, aim->handleID, *aimCursor, false, false), painter);
                canvas->drawAimDisplacement(aim->anchor, *aimCursor, painter);
            }
        }
    }

    if (m_marqueeStart && m_marqueeCurrent) {
        const std::optional<int> page = canvas->currentPageIndex();
        const PagePoint a = *m_marqueeStart, b = *m_marqueeCurrent;
        const PageRect rect{std::min(a.x, b.x), std::min(a.y, b.y), std::abs(a.x - b.x), std::abs(a.y - b.y)};
        if (const std::optional<QRectF> shown = page ? canvas->overlayRect(rect, *page) : std::nullopt) {
            const QRectF r = shown->normalized();
            painter.save();
            painter.fillRect(r, grey(0.5, 0.08));
            if (r.width() > 0.5 || r.height() > 0.5) {
                QPen pen(grey(0.15, 0.8), 1);
                pen.setDashPattern({4, 3});
                painter.setPen(pen);
                painter.setBrush(Qt::NoBrush);
                painter.drawRect(r);
            }
            painter.restore();
        }
    }
}

void SelectTool::mouseMoved(const PagePoint& point, const PointerEvent&)
{
    CanvasController* canvas = this->canvas();
    if (canvas->session<HandleAimSession>()) {
        aimCursor = point;
        canvas->refreshChrome();
        return;
    }
    if (m_pendingLeaderCalloutID) {
        m_pendingLeaderHover = point;
        setCursor(Qt::CrossCursor);
        canvas->refreshChrome();
        return;
    }
    if (m_drag || m_panLastLocation || m_marqueeStart)
        return;
    // A markup lying over a link wins.
    const bool overLink = canvas->linkAnnotation(point).has_value() && canvas->hits(point).isEmpty();
    if (overLink) {
        m_isOverLink = true;
        setCursor(Qt::PointingHandCursor);
    } else if (m_isOverLink) {
        m_isOverLink = false;
        setCursor(Qt::ArrowCursor);
    }
}

void SelectTool::doubleClick(const PagePoint& point, const PointerEvent&)
{
    CanvasController* canvas = this->canvas();
    if (const HandleAimSession* aim = canvas->session<HandleAimSession>()) {
        if (distance(point, aim->anchor) > viewDistance(6)) {
            commitAim(point);
            return;
        }
        canvas->endSession<HandleAimSession>();
    }
    const QList<Markup> hits = canvas->hits(point);

    // A table's cell under the click takes the typing.
    for (const Markup& m : hits) {
        if (m.kind != MarkupKind::table || m.isPinned())
            continue;
        if (const std::optional<TableCellRef> cell = m.tableCell(m.modelPoint(point), pageRotationOf(m))) {
            canvas->beginCellEdit(m.id, *cell);
            return;
        }
        break;
    }
    // A text, a callout, or a cloud's note box (with 6 view points around it) is edited in place.
    for (const Markup& m : hits) {
        if (m.isPinned())
            continue;
        const double reach = viewDistance(6);
        const bool onNote = m.kind == MarkupKind::cloud && m.cloudHasNote() &&
                            m.textBox()
                                .qRectF()
                                .normalized()
                                .adjusted(-reach, -reach, reach, reach)
                                .contains(m.modelPoint(point).qPointF());
        if (m.kind == MarkupKind::text || m.kind == MarkupKind::callout || onNote) {
            canvas->beginEditingText(m.id);
            return;
        }
    }

    // Nodes of the single selected markup: one under the click goes, an edge gets one; only
    // on the sheet the markup lies on, where its handles show.
    if (const std::optional<Markup> selected = canvas->selectedMarkup();
        selected && !selected->isPinned() && canvas->currentPageIndex() == CanvasController::sheetIndex(*selected)) {
        if (isNodeEditable(*selected)) {
            if (const std::optional<int> node = handle(*selected, point)) {
                removeNode(*node, *selected);
                return;
            }
            if (const std::optional<qsizetype> index = edgeInsertionIndex(*selected, point)) {
                const PagePoint inserted = selected->modelPoint(point);
                canvas->collection().update(selected->insertingNode(inserted, *index), *selected,
                                            QStringLiteral("Insert node"));
                canvas->refreshChrome();
                return;
            }
        }
        if (selected->kind == MarkupKind::measurement && selected->measurement &&
            selected->measurement->type == MeasurementType::count) {
            if (const std::optional<int> symbol = handle(*selected, point)) {
                removeNode(*symbol, *selected);
                return;
            }
        }
    }

    // A member of a group not being edited enters its group (refused with a pinned member).
    if (!hits.isEmpty()) {
        const Markup& top = hits.first();
        if (top.groupID && top.groupID != canvas->editingGroupID() && !top.isPinned()) {
            canvas->beginEditingGroup(*top.groupID);
            if (canvas->editingGroupID() == top.groupID)
                return;
        }
    }

    if (!hits.isEmpty())
        canvas->select({hits.first().id});
}
