// Solved triangles with their side, slope and angle labels, and tables with merged cells,
// a tinted header band and cell text upright for the display.
#include "MarkupRenderer.h"

#include "LabelLine.h"
#include "MarkupModel/TableLayout.h"
#include "PainterHelpers.h"
#include "RasterStroker.h"
#include "TextLayout/MarkupText.h"

#include <QPainter>
#include <QPen>

#include <algorithm>
#include <array>
#include <cmath>

namespace {

double vectorLength(QPointF v)
{
    return std::hypot(v.x(), v.y());
}

// The 1e-9 floor turns a zero vector into zero instead of NaN.
QPointF unit(QPointF v)
{
    return v / std::max(vectorLength(v), 1e-9);
}

// A label of the triangle: on a white backing, upright for the display, pushed from its
// anchor along direction until it clears it.
void drawTriangleLabel(QPainter& painter, const QString& text, QPointF anchor, QPointF direction, double extra,
                       double fontSize, double clearance, const QColor& color, int pageRotation)
{
    if (text.isEmpty())
        return;
    const LabelLine line = LabelLine::make(text, fontSize);
    // extra is added on top of the clearing offset; angle values use it to start beyond their arc.
    const double offset = extra + MarkupRenderer::outwardLabelOffset(line, direction, clearance, pageRotation);
    painter.save();
    painter.translate(anchor + direction * offset);
    painter.rotate(pageRotation);
    MarkupRenderer::drawBackedLabel(painter, line, QPointF(0, 0), color, 0.2 * fontSize);
    painter.restore();
}

} // namespace

// The outline is filled and stroked first; the labels and angle marks that follow draw only when
// the markup has triangle values.
void MarkupRenderer::drawTriangle(QPainter& painter, const Markup& markup, const QColor& color, int pageRotation)
{
    if (markup.points.size() < 3)
        return;
    const std::array<QPointF, 3> p{markup.points[0].qPointF(), markup.points[1].qPointF(), markup.points[2].qPointF()};
    QPainterPath outline(p[0]);
    outline.lineTo(p[1]);
    outline.lineTo(p[2]);
    outline.closeSubpath();
    fillOrHatch(painter, outline, markup.style, pageRotation);
    RasterStroker::stroke(painter, outline, painter.pen());

    const QMap<TriangleValue, double> values = markup.triangleValues();
    if (values.isEmpty())
        return;

    painter.save();
    PainterHelpers::clearDash(painter);
    const double f = markup.fontSize.value_or(Markup::defaultLabelFontSize);
    // Labels keep clear of the outline by half the line width, half a font size and 1.
    const double clearance = markup.style.lineWidth / 2 + 0.45 * f + 1;
    const QPointF centroid = (p[0] + p[1] + p[2]) / 3;
    const TriangleLabels labels = markup.triangleSpec().labels;

    // Sides: a = P1P2, b = P2P0, c = P0P1, each labelled outside the triangle.
    const std::array<TriangleValue, 3> sides{TriangleValue::sideA, TriangleValue::sideB, TriangleValue::sideC};
    // Side i is opposite vertex i and is labelled at its midpoint, pushed away from the centroid.
    const std::array<QPointF, 3> midpoints{(p[1] + p[2]) / 2, (p[2] + p[0]) / 2, (p[0] + p[1]) / 2};
    if (labels.sides) {
        for (int i = 0; i < 3; ++i) {
            const QPointF m = midpoints[i];
            drawTriangleLabel(painter, markup.triangleValueText(sides[i], true), m, unit(m - centroid), 0, f, clearance,
                              color, pageRotation);
        }
    }

    // The slope of the longest side, inside the triangle beside it.
    const std::optional<QString> slope = markup.triangleSlopeText(pageRotation);
    const auto pageSides = markup.trianglePageSides();
    if (slope && !slope->isEmpty() && pageSides) {
        const double a = pageSides->a, b = pageSides->b, c = pageSides->c;
        // Index 0, 1 or 2 matches the midpoints' a, b, c order; on a tie a wins over b and b over
        // c.
        const int longest = (a >= b && a >= c) ? 0 : (b >= c ? 1 : 2);
        const QPointF m = midpoints[longest];
        drawTriangleLabel(painter, *slope, m, unit(centroid - m), 0, f, clearance, color, pageRotation);
    }

    // Angles: a square mark at a right angle, else an arc over the inside angle and its value.
    if (labels.angles) {
        QPen pen = painter.pen();
        pen.setColor(color);
        painter.setPen(pen);
        const std::array<TriangleValue, 3> angles{TriangleValue::angleA, TriangleValue::angleB, TriangleValue::angleC};
        for (int i = 0; i < 3; ++i) {
            const auto value = values.constFind(angles[i]);
            if (value == values.cend())
                continue;
            const QPointF v = p[i];
            const QPointF e1 = p[(i + 1) % 3] - v;
            const QPointF e2 = p[(i + 2) % 3] - v;
            // Edges of 20 and 50 with f = 10 give rho = min(6, 13) = 6; a rho of 0.5 or less draws
            // no mark.
            const double rho = std::min(0.3 * std::min(vectorLength(e1), vectorLength(e2)), 1.3 * f);
            if (!(rho > 0.5))
                continue;
            const QPointF u1 = e1 / std::max(vectorLength(e1), 1e-9);
            const QPointF u2 = e2 / std::max(vectorLength(e2), 1e-9);
            const QPointF m = u1 + u2;
            // Within 0.05° of 90 the mark is a square: with perpendicular unit edges, 0.8·rho·(u1
            // + u2) is its far corner.
            if (std::abs(*value - 90) < 0.05) {
                QPainterPath mark(v + 0.8 * rho * u1);
                mark.lineTo(v + 0.8 * rho * m);
                mark.lineTo(v + 0.8 * rho * u2);
                RasterStroker::stroke(painter, mark, painter.pen());
                continue;
            }
            // The sign of the cross product gives the turn from u1 to u2, so the arc sweeps the
            // inside angle rather than the outside one; the value is pushed out along the
            // bisector, past the arc by rho.
            const bool clockwise = u1.x() * u2.y() - u1.y() * u2.x() <= 0;
            QPainterPath arc;
            PainterHelpers::addArc(arc, v, rho, std::atan2(u1.y(), u1.x()), std::atan2(u2.y(), u2.x()), clockwise);
            RasterStroker::stroke(painter, arc, painter.pen());
            drawTriangleLabel(painter, markup.triangleValueText(angles[i], true), v, unit(m), rho, f, clearance, color,
                              pageRotation);
        }
    }
    painter.restore();
}

void MarkupRenderer::drawTable(QPainter& painter, const Markup& markup, const QColor& color, int pageRotation)
{
    if (markup.points.size() < 2)
        return;
    // A box of 0.5 or less on either side draws nothing.
    const QRectF box = markup.textBox().qRectF();
    if (!(box.width() > 0.5) || !(box.height() > 0.5))
        return;

    QPainterPath boxPath;
    boxPath.addRect(box);
    fillOrHatch(painter, boxPath, markup.style, pageRotation);

    const TableGrid grid = markup.tableGrid();
    const TableCoverage coverage = grid.coverage();
    const TableLayout layout = markup.tableLayout(pageRotation);
    const double w = layout.displaySize.width();
    const double h = layout.displaySize.height();
    const qint64 columns = layout.columnCount();
    const qint64 rows = layout.rowCount();
    // Every slot must have an anchor entry, since anchorOf indexes rows × columns of them.
    if (columns < 1 || rows < 1 || coverage.anchorIndex.size() < columns * rows)
        return;
    // Table coordinates (u right, v down from the display top-left) in the centred, y-up
    // frame the table is drawn in.
    auto at = [&](double u, double v) { return QPointF(u - w / 2, h / 2 - v); };

    painter.save();
    painter.translate(box.center());
    painter.rotate(pageRotation);

    // Header rows are clamped to the row count; the tint at 0.14 alpha covers the top edge down to
    // the edge below the last header row.
    const qint64 headerRows = std::clamp<qint64>(grid.headerRows.value_or(0), 0, rows);
    if (headerRows > 0) {
        QColor tint = color;
        tint.setAlphaF(0.14);
        painter.fillRect(QRectF(at(layout.columnEdges.first(), layout.rowEdges[headerRows]),
                                at(layout.columnEdges.last(), layout.rowEdges.first()))
                             .normalized(),
                         tint);
    }

    QPen pen = painter.pen();
    pen.setColor(color);
    pen.setWidthF(markup.style.lineWidth);
    pen.setCapStyle(Qt::FlatCap);
    painter.setPen(pen);
    // Inner grid lines, left out between the slots of one merged cell.
    auto anchorOf = [&](qint64 row, qint64 column) { return coverage.anchorIndex[row * columns + column]; };
    QPainterPath lines;
    for (qint64 c = 1; c < columns; ++c) {
        for (qint64 i = 0; i < rows; ++i) {
            if (anchorOf(i, c - 1) == anchorOf(i, c))
                continue;
            lines.moveTo(at(layout.columnEdges[c], layout.rowEdges[i]));
            lines.lineTo(at(layout.columnEdges[c], layout.rowEdges[i + 1]));
        }
    }
    for (qint64 i = 1; i < rows; ++i) {
        for (qint64 c = 0; c < columns; ++c) {
            if (anchorOf(i - 1, c) == anchorOf(i, c))
                continue;
            lines.moveTo(at(layout.columnEdges[c], layout.rowEdges[i]));
            lines.lineTo(at(layout.columnEdges[c + 1], layout.rowEdges[i]));
        }
    }
    if (!lines.isEmpty())
        RasterStroker::stroke(painter, lines, painter.pen());
    // The outer border is always drawn in full.
    QPainterPath outer;
    outer.addRect(QRectF(-w / 2, -h / 2, w, h));
    RasterStroker::stroke(painter, outer, painter.pen());

    // The cap and dash changes come after the grid is stroked, so grid lines keep flat caps and
    // the pen's own dash.
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
    PainterHelpers::clearDash(painter);
    const double fontSize = markup.fontSize.value_or(Markup::defaultCalloutFontSize);
    const QColor textColor = markup.style.textColor ? markup.style.textColor->qColor() : color;
    const double margin = textBoxMargin;
    // A cell's text stays within its cell: the cells away from what can show are left out,
    // so a table of thousands of cells costs each band the cells it shows.
    const QRectF visible = PainterHelpers::visibleRect(painter);
    // The visible window is widened by the font size; a non-finite size widens it by 0, and a
    // visible rect that is invalid or infinite turns culling off so every cell is tried.
    const double reach = std::isfinite(fontSize) ? std::abs(fontSize) : 0.0;
    const bool windowed = visible.isValid() && std::isfinite(visible.width()) && std::isfinite(visible.height());
    const QRectF window = visible.adjusted(-reach, -reach, reach, reach);
    for (const TableCoverage::Anchor& anchor : coverage.anchors) {
        const QRectF cellRect = layout.drawRect(anchor.row, anchor.column, anchor.rowSpan, anchor.columnSpan);
        if (windowed && !window.intersects(cellRect))
            continue;
        const TableCell cell = grid.cell(anchor.row, anchor.column);
        if (!cell.hasText())
            continue;
        // Cells no more than 8 wide or 2 high draw no text.
        if (!(cellRect.width() > 8) || !(cellRect.height() > 2))
            continue;
        QRectF frame = cellRect.adjusted(margin, margin, -margin, -margin);
        // When the margins leave less than one font size of height, the vertical margins are
        // dropped and the width is kept at 1 or more.
        if (frame.height() < fontSize)
            frame = QRectF(cellRect.x() + margin, cellRect.y(), std::max(cellRect.width() - 2 * margin, 1.0),
                           cellRect.height());
        const MarkupText text = MarkupText::attributedText(*cell.text, fontSize, textColor,
                                                           markup.tableCellStyle(grid, anchor.row, anchor.column));
        drawTextFrame(painter, text, frame);
    }
    painter.restore();
}
