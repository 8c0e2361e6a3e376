// Text boxes, callout leaders and number badges, and revision clouds with their notes.
#include "MarkupRenderer.h"

#include "ArrowheadRuns.h"
#include "LabelLine.h"
#include "LeaderIndex.h"
#include "LineIndex.h"
#include "MarkupModel/CloudGeometry.h"
#include "OutlineEnvelope.h"
#include "PainterHelpers.h"
#include "PointReduction.h"
#include "RasterStroker.h"
#include "TextLayout/MarkupText.h"
#include "TextLayout/MarkupTextBlock.h"
#include "VisibleDashes.h"

#include <QHash>
#include <QPainter>
#include <QPen>
#include <QPolygonF>
#include <QSet>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <optional>
#include <utility>
#include <vector>

namespace {

// A line that ends a hair below the frame still counts as fitting: the fitted box heights
// are whole points and the layout's are not.
constexpr double lineFitTolerance = 0.01;

// The band of a text's lines (points below the top of frame, as drawTextLayout sets them) that
// can show on the painter's device, grown by a margin for glyphs that reach beyond their line;
// everything when the painter tells no visible area.
std::pair<double, double> visibleLines(QPainter& painter, const QRectF& frame, double margin)
{
    constexpr double everything = std::numeric_limits<double>::infinity();
    painter.save();
    painter.translate(frame.left(), frame.bottom());
    PainterHelpers::flipForText(painter);
    const QRectF visible = PainterHelpers::visibleRect(painter);
    painter.restore();
    if (!visible.isValid() || !std::isfinite(visible.top()) || !std::isfinite(visible.bottom()))
        return {-everything, everything};
    return {visible.top() - margin, visible.bottom() + margin};
}

// Draws laid-out text from the top of frame (y-up coordinates: its top edge is
// frame.bottom()), leaving out every line from the first that does not fit whole, and the
// lines wholly outside [top, bottom] (points below the frame's top).
void drawTextLayout(QPainter& painter, const MarkupTextLayout& layout, const QColor& color, const QRectF& frame,
                    double top = -std::numeric_limits<double>::infinity(),
                    double bottom = std::numeric_limits<double>::infinity())
{
    const double k = layout.scale();
    if (!(k > 0) || !std::isfinite(k) || !(frame.height() > 0))
        return;
    painter.save();
    // The frame's top-left corner in a local y-down space, so the glyphs stand upright.
    painter.translate(frame.left(), frame.bottom());
    PainterHelpers::flipForText(painter);
    painter.scale(k, k);
    painter.setPen(QPen(color));
    painter.setBrush(Qt::NoBrush);
    const double limit = (frame.height() + lineFitTolerance) / k;
    const double from = top / k, to = bottom / k;
    for (const auto& paragraph : layout.paragraphs()) {
        for (int i = 0; i < paragraph->lineCount(); ++i) {
            const QTextLine line = paragraph->lineAt(i);
            if (line.y() + line.ascent() + line.descent() > limit || line.y() > to) {
                painter.restore();
                return;
            }
            if (line.y() + line.ascent() + line.descent() + line.leading() >= from)
                line.draw(&painter, QPointF(0, 0));
        }
    }
    painter.restore();
}

// The text set by block drawn from the top of frame as drawTextLayout draws it, its lines laid
// out only as far as they can show.
void drawTextBlock(QPainter& painter, const MarkupTextBlock& block, double fontSize, const QColor& color,
                   const QRectF& frame)
{
    if (!(frame.height() > 0))
        return;
    // Glyphs reach above and below their lines by a fraction of the font size at most.
    const auto [top, bottom] = visibleLines(painter, frame, std::isfinite(fontSize) ? std::abs(fontSize) : 0.0);
    if (bottom < 0 || top > frame.height() + lineFitTolerance)
        return;
    drawTextLayout(painter, block.lines(top, bottom), color, frame, top, bottom);
}

QColor textColorOf(const Markup& markup, const QColor& markupColor)
{
    return markup.style.textColor ? markup.style.textColor->qColor() : markupColor;
}

bool hasText(const Markup& markup)
{
    return markup.text && !markup.text->isEmpty();
}

// The text of a text box upright for the display, inset by the margin when the wrapped
// text fits the box with it, else over the whole box.
void drawBoxText(QPainter& painter, const Markup& markup, const QColor& color, int pageRotation)
{
    const QRectF box = markup.textBox().qRectF();
    const QSizeF display = MarkupRenderer::displaySize(box, pageRotation);
    const double w = display.width();
    const double h = display.height();
    const double fontSize = markup.fontSize.value_or(Markup::defaultCalloutFontSize);

    const std::optional<TextFace> face = markup.style;
    const QColor textColor = textColorOf(markup, color);
    painter.save();
    painter.translate(box.center());
    painter.rotate(pageRotation);
    const QRectF frame(-w / 2, -h / 2, w, h);
    const double margin = MarkupRenderer::textBoxMargin;
    bool drawn = false;
    if (w > 10) {
        // Measured at the inset width: when the text fits the box with its margins, that
        // very layout is drawn inset.
        const auto inset = MarkupTextBlock::of(*markup.text, fontSize, face, w - 2 * margin, h - 2 * margin);
        if (std::ceil(inset->size().height() + 2) + 2 * margin <= h + 0.5) {
            drawTextBlock(painter, *inset, fontSize, textColor, frame.adjusted(margin, margin, -margin, -margin));
            drawn = true;
        }
    }
    if (!drawn && w > 0 && h > 0)
        drawTextBlock(painter, *MarkupTextBlock::of(*markup.text, fontSize, face, w, h), fontSize, textColor, frame);
    painter.restore();
}

// The length of d: the plain root, at a fraction of std::hypot's cost, unless the square
// overflows (a leader is walked for every tile it may reach).
double spanOf(QPointF d)
{
    const double root = std::sqrt(d.x() * d.x() + d.y() * d.y());
    return std::isfinite(root) ? root : std::hypot(d.x(), d.y());
}

// Leaders of one callout beyond which they are drawn as described at drawManyLeaders: each
// stroked by itself, many would each cost a fill of their own however much they overlap.
constexpr qsizetype manyLeaders = 64;

// The part of a → b inside rect (Liang–Barsky); false when none.
bool cutLeaderTo(QPointF& a, QPointF& b, const QRectF& rect)
{
    // A leader whose ends or run are beyond doubles (a record no program draws) is not cut.
    const QPointF d = b - a;
    if (!std::isfinite(a.x()) || !std::isfinite(a.y()) || !std::isfinite(d.x()) || !std::isfinite(d.y()))
        return false;
    double t0 = 0, t1 = 1;
    if (!PointReduction::clipSegment(a, b, rect, t0, t1))
        return false;
    const QPointF from = a;
    if (t1 < 1)
        b = from + t1 * d;
    if (t0 > 0)
        a = from + t0 * d;
    return true;
}

// The device cell of a point: a square of side cell. Points of the window fit 32 bits; one
// far beyond it (an uncut dashed leader's end) takes the outermost cell.
quint64 leaderCellOf(QPointF p, double cell)
{
    constexpr double reach = 2.0e9;
    const auto x = static_cast<qint32>(std::clamp(std::floor(p.x() / cell), -reach, reach));
    const auto y = static_cast<qint32>(std::clamp(std::floor(p.y() / cell), -reach, reach));
    return (quint64(quint32(x)) << 32) | quint32(y);
}

// Leaders of a callout or a cloud's note as stored, in device-independent points.
template <typename Visit> void forEachLeader(const Markup& markup, Visit&& visit)
{
    markup.forEachLeader([&](const PagePoint& tail, const PagePoint& elbow, const PagePoint& head) {
        return visit(tail.qPointF(), elbow.qPointF(), head.qPointF());
    });
}

qsizetype leaderCountOf(const Markup& markup)
{
    if (!markup.carriesLeaders())
        return 0;
    return std::max<qsizetype>(0, (markup.points.size() - markup.textBoxIndex() - 2) / 2);
}

// A leader's shaft from the elbow: the head less the closed ending's length; false when the
// ending covers the whole shaft (or there is none). d is the unit direction towards the head.
bool leaderShaft(QPointF elbow, QPointF head, bool closed, double endingSize, QPointF& end, QPointF& d)
{
    if (elbow == head)
        return false;
    const QPointF delta = head - elbow;
    const double length = spanOf(delta);
    if (!(length > 0))
        return false;
    d = delta / length;
    end = head - (closed ? endingSize : 0) * d;
    return true;
}

// Leaders cut to the window and met by one start, gathered into fans (see drawManyLeaders).
class LeaderFans
{
public:
    // Lines starting within tolerance / 2 of each other and turned from one another by no more
    // than moves a point of the window by tolerance / 2 are one line, the longest. Taken in
    // turn round their start, a line within tolerance / 2 of the last one kept is left out;
    // one within the tolerance of it (see addTo) joins its fan. The pen, at least a device
    // pixel wide, covers the inside of a fan whole, and the fan's outline, stroked, passes
    // beyond the lines' own strokes by at most the tolerance.
    LeaderFans(const QRectF& window, double tolerance, double width)
        : m_window(window), m_tolerance(tolerance), m_half(std::max(width / 2, 0.5))
    {
    }

    // The line a → b (device) as cut to the window, cutA → cutB.
    void add(QPointF a, QPointF cutA, QPointF cutB)
    {
        const quint64 cell = leaderCellOf(a, m_tolerance / 2 / std::numbers::sqrt2);
        auto found = m_fanOf.constFind(cell);
        if (found == m_fanOf.cend()) {
            double reach = 0;
            for (const QPointF& corner :
                 {m_window.topLeft(), m_window.topRight(), m_window.bottomLeft(), m_window.bottomRight()})
                reach = std::max(reach, std::hypot(corner.x() - a.x(), corner.y() - a.y()));
            m_fans.push_back(Fan{a, m_tolerance / 2 / std::max(reach, 1.0), {}});
            found = m_fanOf.insert(cell, m_fans.size() - 1);
        }
        Fan& fan = m_fans[*found];
        const QPointF d = cutB - fan.centre;
        const double reach = spanOf(d);
        const double near = spanOf(cutA - fan.centre);
        const auto key = qint64(std::floor(std::atan2(d.y(), d.x()) / fan.step));
        auto line = fan.lines.find(key);
        if (line == fan.lines.end()) {
            fan.lines.insert(key, Line{cutA, cutB, near, reach});
            return;
        }
        if (near < line->near) {
            line->a = cutA;
            line->near = near;
        }
        if (reach > line->reach) {
            line->b = cutB;
            line->reach = reach;
        }
    }

    // Each fan of one line as that line, of more as its outline (stroked) and its inside
    // (filled), in the space back maps to.
    void addTo(QPainterPath& lines, QPainterPath& regions, const QTransform& back) const
    {
        for (const Fan& fan : m_fans) {
            QList<qint64> keys = fan.lines.keys();
            std::sort(keys.begin(), keys.end());
            QList<QPointF> starts, ends;
            const auto finish = [&] {
                if (starts.size() == 1) {
                    lines.moveTo(back.map(starts.front()));
                    lines.lineTo(back.map(ends.front()));
                } else if (starts.size() > 1) {
                    QPolygonF outline;
                    for (const QPointF& p : PointReduction::reduced(starts, m_tolerance / 2))
                        outline.append(back.map(p));
                    const QList<QPointF> far = PointReduction::reduced(ends, m_tolerance / 2);
                    for (auto p = far.crbegin(); p != far.crend(); ++p)
                        outline.append(back.map(*p));
                    outline.append(outline.front());
                    lines.addPolygon(outline);
                    regions.addPolygon(outline);
                }
                starts.clear();
                ends.clear();
            };
            for (const qint64 key : keys) {
                const Line& line = fan.lines[key];
                if (!starts.isEmpty()) {
                    const QPointF a = starts.back(), b = ends.back();
                    // Within a fraction of the tolerance of the last line kept: its stroke
                    // covers this one's.
                    if (toSegment(line.a, a, b) <= m_tolerance / 2 && toSegment(line.b, a, b) <= m_tolerance / 2)
                        continue;
                    if (!joins(a, b, line.a, line.b))
                        finish();
                }
                starts.append(line.a);
                ends.append(line.b);
            }
            finish();
        }
    }

private:
    struct Line
    {
        QPointF a, b;       // cut ends, device
        double near, reach; // their distances from the fan's centre
    };
    struct Fan
    {
        QPointF centre;
        double step; // radians of one direction
        QHash<qint64, Line> lines;
    };

    // Whether the line p → q joins the fan whose last line is a → b. Their quadrilateral split
    // in two triangles, each of whose corners lie within half the pen of one of the two lines:
    // the pen covers it. The outline's edge a → p (and b → q) passes beyond the pen's caps at
    // its ends by at most the tolerance, or lies within it of one of the lines.
    bool joins(QPointF a, QPointF b, QPointF p, QPointF q) const
    {
        const bool covered = (toSegment(a, p, q) <= m_half && toSegment(q, a, b) <= m_half) ||
                             (toSegment(p, a, b) <= m_half && toSegment(b, p, q) <= m_half);
        const auto edge = [&](QPointF from, QPointF to) {
            const QPointF d = to - from;
            const double bulge = std::sqrt(QPointF::dotProduct(d, d) / 4 + m_half * m_half) - m_half;
            return bulge <= m_tolerance || toSegment(to, a, b) <= m_tolerance || toSegment(from, p, q) <= m_tolerance;
        };
        return covered && edge(a, p) && edge(b, q);
    }

    // The distance from p to the segment a → b.
    static double toSegment(QPointF p, QPointF a, QPointF b)
    {
        const QPointF d = b - a;
        const double squared = QPointF::dotProduct(d, d);
        const double t = squared > 0 ? std::clamp(QPointF::dotProduct(p - a, d) / squared, 0.0, 1.0) : 0.0;
        const QPointF off = p - (a + t * d);
        return std::hypot(off.x(), off.y());
    }

    QRectF m_window;
    double m_tolerance;
    double m_half; // half the pen's width, device pixels
    std::vector<Fan> m_fans;
    QHash<quint64, std::size_t> m_fanOf;
};

// Very many leaders (a callout someone sends with a hundred thousand of them): drawing costs
// what can show, not what is stored. Each line is taken to the device and cut to the visible
// area. Solid lines from one start (within the tolerance) in directions the window cannot
// tell apart are one line, the longest; neighbours among those whose ends lie closer than
// the pen is wide make a fan, whose inside the pen covers whole: it is filled and its outline
// stroked, so a fan of ten thousand lines costs what its outline costs. A dashed line is
// drawn whole (its dashes run on from its start), left out only where its two ends fall in
// the cells (squares a fraction of a pixel wide) of a line drawn already. The endings: only
// those of heads in the visible area, one per cell and direction; closed arrowheads each
// once, runs of neighbours filled as one polygon (ArrowheadRuns). The lines are stroked as
// one path and the endings filled as one. False when the painter offers no window (the
// caller then draws every leader).
bool drawManyLeaders(QPainter& painter, const Markup& markup, const LineEnding& ending, bool closed)
{
    const double endingSize = std::isfinite(ending.size) ? std::max(ending.size, 0.0) : 0.0;
    const std::optional<PointReduction::Window> w =
        PointReduction::window(painter, painter.pen().widthF() + endingSize);
    if (!w)
        return false;
    const QTransform& toDevice = w->toDevice;
    const QTransform back = toDevice.inverted();
    const QRectF& rect = w->deviceRect;
    // A dash runs on from the leader's start: a dashed leader is drawn whole or not at all.
    const bool cuts = painter.pen().style() == Qt::SolidLine;
    // Fans are filled in the pen's colour: a pen of another brush draws each line.
    const bool fans = cuts && painter.pen().brush().style() == Qt::SolidPattern;
    // Two points in one cell lie within the tolerance of each other.
    const double cell = w->deviceTolerance / std::numbers::sqrt2;
    const QPen& pen = painter.pen();
    LeaderFans fanned(rect, w->deviceTolerance,
                      pen.isCosmetic() ? pen.widthF() : pen.widthF() * std::sqrt(std::abs(toDevice.determinant())));
    QSet<std::pair<quint64, quint64>> drawnLines;
    QPainterPath lines;
    const auto addLine = [&](QPointF from, QPointF to) {
        QPointF a = toDevice.map(from);
        QPointF b = toDevice.map(to);
        QPointF cutA = a, cutB = b;
        if (!cutLeaderTo(cutA, cutB, rect))
            return;
        if (fans) {
            fanned.add(a, cutA, cutB);
            return;
        }
        if (cuts) {
            a = cutA;
            b = cutB;
        }
        quint64 ka = leaderCellOf(a, cell);
        quint64 kb = leaderCellOf(b, cell);
        if (kb < ka)
            std::swap(ka, kb);
        const qsizetype before = drawnLines.size();
        drawnLines.insert({ka, kb});
        if (drawnLines.size() == before)
            return;
        lines.moveTo(cuts ? back.map(a) : from);
        lines.lineTo(cuts ? back.map(b) : to);
    };
    // An ending's corners move by its device size times the turn between two directions of
    // one cell: half the tolerance for the turn, half for the place.
    const double deviceSize = endingSize * std::sqrt(std::abs(toDevice.determinant()));
    const double turnCell = deviceSize > 0 ? w->deviceTolerance / 2 / deviceSize : 1.0;
    const double headCell = cell / 2;
    QSet<std::pair<quint64, qint64>> drawnEndings;
    // Closed arrowheads are filled as runs of neighbours (see ArrowheadRuns).
    std::optional<ArrowheadRuns> runs;
    QSet<std::pair<std::pair<double, double>, std::pair<double, double>>> drawnArrowheads;
    if (closed && endingSize > 0)
        runs.emplace(ending, w->unit);
    QPainterPath fills;
    QPainterPath strokes;
    const auto visit = [&](const LeaderIndex::Leader& leader) {
        // A tail → elbow the last leader drew already adds nothing.
        if (leader.tail != leader.elbow && !leader.sameTail)
            addLine(leader.tail, leader.elbow);
        if (!(leader.length > 0))
            return;
        const QPointF& head = leader.head;
        const QPointF& d = leader.direction;
        if (!(closed && endingSize >= leader.length))
            addLine(leader.elbow, head - (closed ? endingSize : 0) * d);
        const QPointF at = toDevice.map(head);
        if (!rect.contains(at))
            return;
        if (runs) {
            // An arrowhead stored again adds nothing (and filled twice, its edges would darken).
            const qsizetype before = drawnArrowheads.size();
            drawnArrowheads.insert({{head.x(), head.y()}, {d.x(), d.y()}});
            if (drawnArrowheads.size() != before)
                runs->add(head, d);
            return;
        }
        const QPointF turned = toDevice.map(head + d) - at;
        const double angle = std::atan2(turned.y(), turned.x());
        const std::pair<quint64, qint64> key{leaderCellOf(at, headCell), qint64(std::floor(angle / turnCell))};
        const qsizetype before = drawnEndings.size();
        drawnEndings.insert(key);
        if (drawnEndings.size() != before)
            MarkupRenderer::addEnding(fills, strokes, ending, head, d);
    };
    // Very many leaders are indexed once: only those of chunks that may reach the window are
    // walked, in their stored order (the others would be cut away whole).
    if (const std::shared_ptr<const LeaderIndex> index = LeaderIndex::of(markup)) {
        index->forEachNear(toDevice, rect, visit);
    } else {
        forEachLeader(markup, [&](QPointF tail, QPointF elbow, QPointF head) {
            visit(LeaderIndex::leaderOf(tail, elbow, head));
            return true;
        });
    }
    if (runs)
        fills.addPath(runs->path());
    QPainterPath regions;
    regions.setFillRule(Qt::WindingFill);
    fanned.addTo(lines, regions, back);
    if (!lines.isEmpty() || !regions.isEmpty())
        RasterStroker::strokeAndFill(painter, lines, regions, painter.pen());
    if (fills.isEmpty() && strokes.isEmpty())
        return true;
    painter.save();
    PainterHelpers::clearDash(painter);
    if (!fills.isEmpty()) {
        fills.setFillRule(Qt::WindingFill);
        painter.fillPath(fills, painter.brush());
    }
    if (!strokes.isEmpty())
        RasterStroker::stroke(painter, strokes, painter.pen());
    painter.restore();
    return true;
}

// Leaders of a callout or a cloud's note: tail to elbow, then elbow to head with the end
// ending (the shaft stops short of a closed head).
void drawLeaders(QPainter& painter, const Markup& markup)
{
    const LineEnding ending = markup.resolvedEndEnding();
    const bool closed = MarkupRenderer::isClosedEnding(ending.shape);
    if (leaderCountOf(markup) > manyLeaders && drawManyLeaders(painter, markup, ending, closed))
        return;
    const auto strokeLine = [&](QPointF a, QPointF b) {
        QPainterPath path(a);
        path.lineTo(b);
        RasterStroker::stroke(painter, path, painter.pen());
    };
    forEachLeader(markup, [&](QPointF tail, QPointF elbow, QPointF head) {
        if (tail != elbow)
            strokeLine(tail, elbow);
        QPointF end, d;
        if (!leaderShaft(elbow, head, closed, ending.size, end, d))
            return true;
        if (!(closed && ending.size >= std::hypot(head.x() - elbow.x(), head.y() - elbow.y())))
            strokeLine(elbow, end);
        MarkupRenderer::drawEnding(painter, ending, head, d);
        return true;
    });
}

// Arcs laid out per device pixel of the window at most: a scallop shows as an arc only with
// pixels of its own, and more than one per 8 x 8 pixels crowd each other out.
constexpr double arcsPerPixel = 1.0 / 64;

// The subpaths of bulges (each a scallop closed along its chord) higher on the device than
// height, by the farthest of their points from their start.
QPainterPath bulgesAbove(const QPainterPath& bulges, const QTransform& toDevice, double height)
{
    QPainterPath kept;
    const int count = bulges.elementCount();
    for (int i = 0; i < count;) {
        int next = i + 1;
        const QPointF start = toDevice.map(QPointF(bulges.elementAt(i)));
        double farthest = 0;
        for (; next < count && !bulges.elementAt(next).isMoveTo(); ++next) {
            const QPointF d = toDevice.map(QPointF(bulges.elementAt(next))) - start;
            farthest = std::max(farthest, std::hypot(d.x(), d.y()));
        }
        if (CloudGeometry::bulgeRatio * farthest > height) {
            QPainterPath one;
            for (int j = i; j < next; ++j) {
                const QPainterPath::Element e = bulges.elementAt(j);
                if (e.isMoveTo())
                    one.moveTo(e);
                else if (e.isLineTo())
                    one.lineTo(e);
                else if (e.isCurveTo() && j + 2 < next) {
                    one.cubicTo(e, bulges.elementAt(j + 1), bulges.elementAt(j + 2));
                    j += 2;
                }
            }
            kept.addPath(one);
        }
        i = next;
    }
    return kept;
}

// A cloud of very many vertices (traced round a detailed outline, or sent by someone else):
// drawing costs what can show. The edges whose vertices are away from the window are not
// walked (the outline's index finds the rest); the straight parts of the rest are cut to the
// window and reduced to the device like any long line; a bounded number of the scallops that
// reach the window are laid out as arcs. The region is the vertices' polygon cut to the
// window with the bulges of those arcs added, its pattern anchored to the whole cloud. A
// dashed one lays out its dashes near the window only (VisibleDashes), where the length of
// the whole outline up to them puts them in the pattern.
void drawManyVertexCloud(QPainter& painter, const Markup& markup, const QList<PagePoint>& outline, int pageRotation)
{
    const double arc = markup.cloudArcSize();
    const MarkupStyle& style = markup.style;
    const std::shared_ptr<const LineIndex> index = LineIndex::of(outline, true);
    const QRectF vertexBounds = index ? index->bounds() : LineIndex::boundsOf(outline);
    const double reach = CloudGeometry::bulgeRatio *
                         CloudGeometry::longestChord(arc, std::hypot(vertexBounds.width(), vertexBounds.height()));
    const auto kept = [&](std::size_t what, auto make) {
        using Value = decltype(make());
        if (!index)
            return make();
        return *index->kept<Value>(qHashMulti(0, what, arc), make);
    };
    // The pattern's anchor and the side the scallops bulge to: the whole cloud's, worked out
    // once for the stored outline.
    const auto anchor = [&] {
        return style.fill && style.hatch ? kept(1, [&] { return CloudGeometry::bounds(outline, arc); }) : QRectF();
    };
    const bool clockwise = kept(2, [&] { return CloudGeometry::runsClockwise(outline); });
    const QPen pen = painter.pen();
    const std::optional<PointReduction::Window> w = PointReduction::window(painter, pen.widthF() / 2 + reach);
    if (!w) {
        // Without a window nothing can show but what Qt makes of the whole outline, its arcs
        // bounded in number.
        const QRectF everywhere(-1e300, -1e300, 2e300, 2e300);
        const QPainterPath path = CloudGeometry::visiblePath(outline, arc, everywhere, w ? w->unit : 0.0);
        MarkupRenderer::fillOrHatch(painter, path, style, pageRotation, anchor());
        RasterStroker::stroke(painter, path, pen);
        return;
    }
    QList<std::pair<qsizetype, qsizetype>> edges{{0, outline.size()}};
    if (index && index->finite())
        edges = index->whole().segmentsNear(w->rect);
    const double area = w->deviceRect.width() * w->deviceRect.height();
    const auto maxArcs = qint64(std::clamp(area * arcsPerPixel, 256.0, double(CloudGeometry::maxArcs)));
    const bool dashed = pen.style() != Qt::SolidLine;
    // Teeth of the outline crowded closer than gap (device pixels, every other point) are
    // drawn as the band they sweep (OutlineEnvelope). The band lies within gap / 2 of the
    // teeth, inside the pen's reach, and the stroke of the chain of their tips reaches beyond
    // the discs round the tips by gap² / 8 halfWidth at most: within the tolerance.
    const double deviceHalfWidth = pen.widthF() / 2 * std::sqrt(std::abs(w->toDevice.determinant()));
    const double gap = std::isfinite(deviceHalfWidth)
                           ? std::min(std::sqrt(8 * deviceHalfWidth * w->deviceTolerance), deviceHalfWidth)
                           : 0.0;
    // An opaque solid stroke covers what it is drawn over: the fill under its bands does not
    // show.
    const bool strokeCovers = !dashed && pen.color().alpha() == 255 && painter.opacity() >= 1 &&
                              painter.compositionMode() == QPainter::CompositionMode_SourceOver;
    // The edges of crowded teeth are drawn straight: their scallops lie inside the band (and
    // so do their bulges, which leave the fill under it as it is only under that stroke).
    const auto crowded = [&] {
        QList<std::pair<qsizetype, qsizetype>> straight;
        if (dashed || !(gap > 0) || (style.fill && !strokeCovers))
            return straight;
        const qsizetype n = outline.size();
        for (const auto& [from, to] : edges) {
            QList<QPointF> device;
            device.reserve(to - from + 1);
            for (qsizetype i = from; i <= to; ++i)
                device.append(w->toDevice.map(outline[i % n].qPointF()));
            for (const auto& [first, last] : OutlineEnvelope::crowdedRuns(device, gap))
                straight.append({from + first, from + last});
        }
        return straight;
    };
    const CloudGeometry::Parts parts =
        !dashed || style.fill
            ? CloudGeometry::visibleParts(outline, edges, arc, w->rect, w->unit, maxArcs, clockwise, crowded())
            : CloudGeometry::Parts{};

    const QTransform back = w->toDevice.inverted();
    if (style.fill) {
        QPainterPath region = PointReduction::region(painter, outline, pen.widthF() / 2 + reach);
        // Under the stroke, the region's teeth can be their envelope and the bulges no higher
        // than half the pen's width left out: what changes lies under the stroke.
        if (strokeCovers) {
            QPainterPath enveloped;
            for (const QPolygonF& polygon : region.toSubpathPolygons(w->toDevice)) {
                const OutlineEnvelope::Collapsed collapsed =
                    OutlineEnvelope::collapsed(polygon, gap, w->deviceTolerance);
                enveloped.addPolygon(back.map(QPolygonF(collapsed.line)));
                enveloped.closeSubpath();
            }
            region = enveloped;
            region.addPath(bulgesAbove(parts.bulges, w->toDevice, deviceHalfWidth / 2));
        } else {
            region.addPath(parts.bulges);
        }
        MarkupRenderer::fillOrHatch(painter, region, style, pageRotation, anchor());
    }
    if (dashed) {
        // A dash runs on from the outline's start: each piece near the window takes up the
        // pattern where its length along the whole outline puts it (worked out once).
        const auto lengths = kept(3, [&] { return CloudGeometry::outlineLengths(outline, arc); });
        VisibleDashes dashes(pen, *w);
        for (const CloudGeometry::Piece& piece :
             CloudGeometry::visiblePieces(outline, edges, arc, w->rect, w->unit, maxArcs, clockwise, lengths)) {
            if (piece.isArc)
                dashes.arc(piece.centre, piece.radius, piece.start, piece.sweep, piece.along,
                           piece.along + piece.length);
            else
                dashes.line(piece.from, piece.to, piece.along, piece.along + piece.length);
        }
        QPen solid = pen;
        solid.setStyle(Qt::SolidLine);
        RasterStroker::stroke(painter, dashes.path(), solid);
        return;
    }
    QPainterPath path = parts.arcs;
    QPainterPath bands;
    bands.setFillRule(Qt::WindingFill);
    for (const QList<QPointF>& run : parts.straight) {
        QList<QPointF> device;
        device.reserve(run.size());
        for (const QPointF& p : run)
            device.append(w->toDevice.map(p));
        for (const QList<QPointF>& piece : PointReduction::clipped(device, false, w->deviceRect)) {
            const OutlineEnvelope::Collapsed collapsed =
                OutlineEnvelope::collapsed(PointReduction::reduced(piece, w->deviceTolerance), gap, w->deviceTolerance);
            for (const QList<QPointF>& apart : collapsed.apart)
                path.addPolygon(back.map(QPolygonF(apart)));
            for (const QList<QPointF>& band : collapsed.bands) {
                QPainterPath polygon;
                polygon.addPolygon(back.map(QPolygonF(band)));
                polygon.closeSubpath();
                path.addPath(polygon);
                bands.addPath(polygon);
            }
        }
    }
    // The bands stroked round and filled in the pen's colour: so the stroke of their teeth
    // covers them.
    RasterStroker::strokeAndFill(painter, path, bands, pen);
}

} // namespace

void MarkupRenderer::drawTextFrame(QPainter& painter, const MarkupText& text, const QRectF& frame)
{
    if (!(frame.width() > 0) || !(frame.height() > 0))
        return;
    const auto [top, bottom] = visibleLines(painter, frame, std::abs(text.fontSize));
    if (bottom < 0 || top > frame.height() + lineFitTolerance)
        return;
    drawTextLayout(painter, text.layout(frame.width(), frame.height()), text.color.value_or(painter.pen().color()),
                   frame, top, bottom);
}

void MarkupRenderer::drawText(QPainter& painter, const Markup& markup, const QColor& color, int pageRotation,
                              bool paintsBox)
{
    if (markup.points.size() < 2 || !hasText(markup))
        return;
    const QRectF box = markup.textBox().qRectF();
    if (!(box.width() > 0) || !(box.height() > 0))
        return;

    if (paintsBox) {
        QPainterPath path;
        path.addRect(box);
        fillOrHatch(painter, path, markup.style, pageRotation);
        if (markup.style.borderColor) {
            painter.save();
            QPen pen = painter.pen();
            pen.setColor(markup.style.borderColor->qColor());
            RasterStroker::stroke(painter, path, pen);
            painter.restore();
        }
    }
    drawBoxText(painter, markup, color, pageRotation);
}

void MarkupRenderer::drawCalloutLeaders(QPainter& painter, const Markup& markup)
{
    drawLeaders(painter, markup);
}

void MarkupRenderer::drawCalloutNumber(QPainter& painter, const Markup& markup, int pageRotation)
{
    if (!markup.number || markup.points.size() < 2)
        return;
    const bool outlineOnly = markup.kind == MarkupKind::cloud && !markup.cloudHasNote();
    const QRectF box = (outlineOnly ? markup.cloudOutlineBounds() : markup.textBox()).qRectF();
    if (!(box.width() > 0) && !(box.height() > 0))
        return;

    const double fontSize = markup.fontSize.value_or(Markup::defaultCalloutFontSize);
    const double radius = std::max(0.7 * fontSize, 7.0);
    const QPointF center = displayTopLeft(box, pageRotation);
    const QColor ink = markup.style.color.qColor();

    painter.save();
    PainterHelpers::clearDash(painter);
    QPainterPath circle;
    circle.addEllipse(center, radius, radius);
    painter.fillPath(circle, Qt::white);
    QPen pen = painter.pen();
    pen.setColor(ink);
    RasterStroker::stroke(painter, circle, pen);

    // The number centred on its glyphs' box, upright for the display.
    const LabelLine label =
        LabelLine::make(QString::number(*markup.number), 1.1 * radius, QStringLiteral("Helvetica-Bold"));
    painter.translate(center);
    painter.rotate(pageRotation);
    label.draw(painter, -label.glyphBounds().center(), ink);
    painter.restore();
}

void MarkupRenderer::drawCloud(QPainter& painter, const Markup& markup, const QColor& color, int pageRotation)
{
    const QList<PagePoint> outline = markup.cloudOutline();
    if (outline.size() >= PointReduction::minimumPoints) {
        drawManyVertexCloud(painter, markup, outline, pageRotation);
    } else if (outline.size() >= 2) {
        // Only the scallops that can show are laid out as arcs, and those too small for the
        // device to show their bulge are their chords: a cloud round a huge area costs
        // what shows of it. A dash runs on from the outline's start, so a dashed cloud is
        // drawn whole (its scallops are bounded in number still).
        const double arc = markup.cloudArcSize();
        const std::optional<PointReduction::Window> window =
            painter.pen().style() == Qt::SolidLine
                ? PointReduction::window(painter, painter.pen().widthF() / 2 + CloudGeometry::bulgeRatio * arc)
                : std::nullopt;
        if (window) {
            const QPainterPath path = CloudGeometry::visiblePath(outline, arc, window->rect, window->unit);
            fillOrHatch(painter, path, markup.style, pageRotation, CloudGeometry::bounds(outline, arc));
            RasterStroker::stroke(painter, path, painter.pen());
        } else {
            const QPainterPath path = markup.cloudPath();
            fillOrHatch(painter, path, markup.style, pageRotation);
            RasterStroker::stroke(painter, path, painter.pen());
        }
    }

    if (markup.cloudHasNote()) {
        drawLeaders(painter, markup);
        const QRectF box = markup.textBox().qRectF();
        if (box.width() > 0 && box.height() > 0 && hasText(markup)) {
            // The note is always on white: the cloud's fill and hatch belong to its outline.
            painter.save();
            painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
            PainterHelpers::clearDash(painter);
            QPainterPath path;
            path.addRect(box);
            painter.fillPath(path, QColor::fromRgbF(1, 1, 1, 0.92));
            if (markup.style.borderColor) {
                QPen pen = painter.pen();
                pen.setColor(markup.style.borderColor->qColor());
                RasterStroker::stroke(painter, path, pen);
            }
            painter.restore();
        }
        if (markup.points.size() >= 2 && hasText(markup) && box.width() > 0 && box.height() > 0)
            drawBoxText(painter, markup, color, pageRotation);
    }

    drawCalloutNumber(painter, markup, pageRotation);
}
