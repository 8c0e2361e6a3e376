#include "MarkupRenderer.h"

#include <QPainter>

void MarkupRenderer::drawLine(QPainter&, const Markup&, int) {}
void MarkupRenderer::drawPolyline(QPainter&, const Markup&, const QList<QPointF>&, const std::optional<LineTextRun>&) {}
void MarkupRenderer::drawEnding(QPainter&, const LineEnding&, QPointF, QPointF) {}
bool MarkupRenderer::isClosedEnding(LineEndingShape shape)
{
    return shape == LineEndingShape::closedArrow || shape == LineEndingShape::reverseClosedArrow;
}
QPainterPath MarkupRenderer::corneredPath(const QList<QPointF>&, bool, const CornerStyle&) { return {}; }
std::optional<MarkupRenderer::LineTextRun> MarkupRenderer::lineTextRun(const Markup&, int) { return std::nullopt; }
QList<MarkupRenderer::LineTextSlot> MarkupRenderer::lineTextSlots(const QList<QPointF>&, const LineTextRun&, double) { return {}; }
void MarkupRenderer::strokeWithLineText(QPainter&, const QPainterPath&, const QList<QPointF>&, const LineTextRun&) {}
