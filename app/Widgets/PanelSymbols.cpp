/*
 * Builds each panel symbol as a filled area: unitShape draws strokes and solids in the unit
 * square, enlarges them to a square of kGrid units and combines them with path union and
 * subtraction. named turns a dotted symbol name into a Symbol. paint fits a symbol's shape into
 * the largest square centred in a box and fills it in one colour, and icon renders that drawing
 * into 1× and 2× pixmaps. The weight argument scales every stroke width derived from line, so one
 * symbol can be drawn thinner or bolder.
 */
#include "PanelSymbols.h"

#include <QFont>
#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <QPixmap>

#include <algorithm>
#include <cmath>

namespace {

// Returns the outline of a pen of the given width traced along the path, as a fillable area, so
// strokes can be united with or subtracted from solid shapes. Joins are always round, while the
// cap is chosen by the caller.
QPainterPath stroked(const QPainterPath& path, double width, Qt::PenCapStyle cap = Qt::RoundCap)
{
    QPainterPathStroker stroker;
    stroker.setWidth(width);
    stroker.setCapStyle(cap);
    stroker.setJoinStyle(Qt::RoundJoin);
    return stroker.createStroke(path);
}

QPainterPath pinOutline()
{
    // An upright push pin: cap, tapering body, collar and needle.
    QPainterPath pin;
    // Coordinates are in the unit square with y growing downward: the cap spans 0.34 to 0.66 at
    // the top, and the body widens to a collar at y 0.60, where the needle of both pin symbols
    // starts.
    pin.moveTo(0.34, 0.08);
    pin.lineTo(0.66, 0.08);
    pin.lineTo(0.62, 0.18);
    pin.lineTo(0.66, 0.50);
    pin.lineTo(0.80, 0.60);
    pin.lineTo(0.20, 0.60);
    pin.lineTo(0.34, 0.50);
    pin.lineTo(0.38, 0.18);
    pin.closeSubpath();
    return pin;
}

QPainterPath folderOutline()
{
    // A folder with its tab on the upper left.
    QPainterPath folder;
    // This closed outline is shared by folder and folderBadgePlus; the tab slopes from x 0.38 to
    // 0.46 before the body's top edge at y 0.34.
    folder.moveTo(0.06, 0.24);
    folder.lineTo(0.38, 0.24);
    folder.lineTo(0.46, 0.34);
    folder.lineTo(0.94, 0.34);
    folder.lineTo(0.94, 0.84);
    folder.lineTo(0.06, 0.84);
    folder.closeSubpath();
    return folder;
}

// The symbol in a square of kGrid units, as an area to fill. Paths are built in the unit
// square and enlarged before they are stroked or combined, because path combination flattens
// curves at the path's own scale.
constexpr double kGrid = 100;

QPainterPath up(const QPainterPath& unitPath)
{
    // Maps a unit-square path to grid units, so (0.5, 0.5) becomes (50, 50); solids go through
    // here so that they meet strokes at the same scale.
    return QTransform::fromScale(kGrid, kGrid).map(unitPath);
}

QPainterPath strokedUnit(const QPainterPath& unitPath, double unitWidth, Qt::PenCapStyle cap = Qt::RoundCap)
{
    // The path is enlarged first and stroked second, so the width scales with it: a unit width of
    // 0.11 becomes an 11-unit pen.
    return stroked(up(unitPath), unitWidth * kGrid, cap);
}

QPainterPath unitShape(PanelSymbols::Symbol symbol, double weight)
{
    using Symbol = PanelSymbols::Symbol;
    // Base stroke width in unit-square terms, which each case scales. Example: the section
    // header's chevron uses weight 1.3 and factor 1.4, giving 0.11 × 1.3 × 1.4 ≈ 0.200 units, or
    // 20 grid units, about 1.6 pixels once paint maps the 100-unit square onto an 8-pixel box.
    const double line = 0.11 * weight;
    QPainterPath shape;
    // Each case leaves one path in grid units in shape; a Symbol with no case here leaves shape
    // empty, which paints nothing.
    switch (symbol) {
    case Symbol::magnifyingGlass: {
        QPainterPath ring;
        ring.addEllipse(QPointF(0.42, 0.42), 0.29, 0.29);
        QPainterPath handle;
        handle.moveTo(0.64, 0.64);
        handle.lineTo(0.90, 0.90);
        // The handle's pen is 1.35 times the ring's, and its round cap at (0.64, 0.64) falls
        // within the ring's stroke, so the union is one piece.
        shape = strokedUnit(ring, line).united(strokedUnit(handle, line * 1.35));
        break;
    }
    case Symbol::xmark: {
        QPainterPath x;
        x.moveTo(0.2, 0.2);
        x.lineTo(0.8, 0.8);
        x.moveTo(0.8, 0.2);
        x.lineTo(0.2, 0.8);
        shape = strokedUnit(x, line * 1.3);
        break;
    }
    case Symbol::xmarkCircleFill: {
        QPainterPath disc;
        disc.addEllipse(QPointF(0.5, 0.5), 0.48, 0.48);
        QPainterPath x;
        x.moveTo(0.34, 0.34);
        x.lineTo(0.66, 0.66);
        x.moveTo(0.66, 0.34);
        x.lineTo(0.34, 0.66);
        // The cross is subtracted from the solid disc, leaving a see-through cross in the filled
        // circle.
        shape = up(disc).subtracted(strokedUnit(x, line * 1.1));
        break;
    }
    case Symbol::pin: {
        QPainterPath needle;
        needle.moveTo(0.5, 0.60);
        needle.lineTo(0.5, 0.94);
        // Outline and needle are stroked at the same width and joined; the needle starts on the
        // collar line at y 0.60.
        shape = strokedUnit(pinOutline(), line * 1.1).united(strokedUnit(needle, line * 1.1));
        break;
    }
    case Symbol::pinFill: {
        QPainterPath needle;
        needle.moveTo(0.5, 0.60);
        needle.lineTo(0.5, 0.94);
        // The solid outline is united with its own stroke so the filled pin reaches the same
        // rounded outer edge as the outline-only pin.
        shape = up(pinOutline()).united(strokedUnit(pinOutline(), line * 0.9)).united(strokedUnit(needle, line * 0.9));
        break;
    }
    case Symbol::chevronRight: {
        QPainterPath chevron;
        // The chevron spans x 0.34 to 0.68, close to the square's centre, so rotating it about its
        // box centre, as the section header does, keeps it in place.
        chevron.moveTo(0.34, 0.14);
        chevron.lineTo(0.68, 0.5);
        chevron.lineTo(0.34, 0.86);
        shape = strokedUnit(chevron, line * 1.4);
        break;
    }
    case Symbol::gearshape: {
        QPainterPath body;
        body.addEllipse(QPointF(0.5, 0.5), 0.30, 0.30);
        QPainterPath gear = up(body);
        for (int i = 0; i < 6; ++i) {
            // Six teeth sit at 60° steps from the x axis. Each is a flat-capped stroke running
            // from radius 0.26, inside the body, out to 0.47. Its fixed 0.17 width does not follow
            // weight.
            const double a = i * M_PI / 3;
            QPainterPath tooth;
            tooth.moveTo(0.5 + 0.26 * std::cos(a), 0.5 + 0.26 * std::sin(a));
            tooth.lineTo(0.5 + 0.47 * std::cos(a), 0.5 + 0.47 * std::sin(a));
            gear = gear.united(strokedUnit(tooth, 0.17, Qt::FlatCap));
        }
        QPainterPath hole;
        hole.addEllipse(QPointF(0.5, 0.5), 0.15, 0.15);
        // Subtracting the 0.15-radius hole cuts through the body alone, since the teeth start
        // outside it at 0.26, leaving the gear as a ring.
        shape = gear.subtracted(up(hole));
        break;
    }
    case Symbol::eye: {
        QPainterPath lid;
        lid.moveTo(0.06, 0.5);
        // Two quadratic curves share the end points (0.06, 0.5) and (0.94, 0.5) and bulge up then
        // down, closing the almond of the eye.
        lid.quadTo(0.5, 0.06, 0.94, 0.5);
        lid.quadTo(0.5, 0.94, 0.06, 0.5);
        QPainterPath pupil;
        pupil.addEllipse(QPointF(0.5, 0.5), 0.14, 0.14);
        shape = strokedUnit(lid, line).united(up(pupil));
        break;
    }
    case Symbol::pencilAndRuler: {
        QPainterPath ruler;
        ruler.addRect(QRectF(0.08, 0.62, 0.84, 0.26));
        QPainterPath ticks;
        // Three ticks hang from the ruler's top edge at y 0.62 down to 0.74; flat caps keep their
        // ends where they are drawn.
        for (double x : {0.28, 0.46, 0.64}) {
            ticks.moveTo(x, 0.62);
            ticks.lineTo(x, 0.74);
        }
        QPainterPath pencil;
        pencil.moveTo(0.20, 0.50);
        pencil.lineTo(0.26, 0.36);
        pencil.lineTo(0.60, 0.06);
        pencil.lineTo(0.70, 0.16);
        pencil.lineTo(0.36, 0.46);
        pencil.closeSubpath();
        shape = strokedUnit(ruler, line * 0.8, Qt::SquareCap)
                    .united(strokedUnit(ticks, line * 0.7, Qt::FlatCap))
                    .united(strokedUnit(pencil, line * 0.8));
        break;
    }
    case Symbol::booksVertical: {
        QPainterPath books;
        books.addRect(QRectF(0.10, 0.18, 0.20, 0.70));
        books.addRect(QRectF(0.30, 0.10, 0.22, 0.78));
        QPainterPath leaning;
        leaning.addRect(QRectF(0.0, 0.0, 0.20, 0.74));
        QTransform t;
        // The transform moves the leaning book's top left corner to (0.62, 0.16) and turns it 14°
        // about that corner. Its foot swings right, so the book leans left toward the upright
        // pair.
        t.translate(0.62, 0.16);
        t.rotate(-14);
        books.addPath(t.map(leaning));
        QPainterPath shelf;
        shelf.moveTo(0.06, 0.90);
        shelf.lineTo(0.96, 0.90);
        shape = strokedUnit(books, line * 0.8).united(strokedUnit(shelf, line * 0.8));
        break;
    }
    case Symbol::exclamationmarkTriangleFill: {
        QPainterPath triangle;
        triangle.moveTo(0.5, 0.08);
        triangle.lineTo(0.95, 0.88);
        triangle.lineTo(0.05, 0.88);
        triangle.closeSubpath();
        QPainterPath mark;
        mark.moveTo(0.5, 0.36);
        mark.lineTo(0.5, 0.60);
        QPainterPath dot;
        dot.addEllipse(QPointF(0.5, 0.74), 0.055, 0.055);
        // Filling the triangle and uniting its stroke gives a solid with rounded corners; the mark
        // and the dot are then subtracted as holes.
        shape = up(triangle)
                    .united(strokedUnit(triangle, line * 0.9))
                    .subtracted(strokedUnit(mark, line * 1.0))
                    .subtracted(up(dot));
        break;
    }
    case Symbol::dotScope: {
        QPainterPath ring;
        ring.addEllipse(QPointF(0.5, 0.5), 0.30, 0.30);
        QPainterPath ticks;
        // Each tick ends at 0.2 or 0.8, on the ring's centre line at radius 0.30, so the ticks and
        // the ring join.
        ticks.moveTo(0.5, 0.04);
        ticks.lineTo(0.5, 0.2);
        ticks.moveTo(0.5, 0.8);
        ticks.lineTo(0.5, 0.96);
        ticks.moveTo(0.04, 0.5);
        ticks.lineTo(0.2, 0.5);
        ticks.moveTo(0.8, 0.5);
        ticks.lineTo(0.96, 0.5);
        QPainterPath dot;
        dot.addEllipse(QPointF(0.5, 0.5), 0.1, 0.1);
        shape = strokedUnit(ring, line).united(strokedUnit(ticks, line)).united(up(dot));
        break;
    }
    case Symbol::angle: {
        QPainterPath legs;
        legs.moveTo(0.9, 0.86);
        legs.lineTo(0.1, 0.86);
        legs.lineTo(0.62, 0.14);
        QPainterPath arc;
        // The arc's rectangle is centred on the corner (0.1, 0.86) with radius 0.38. It sweeps 54°
        // counter-clockwise from the bottom leg, about the slope of the leg to (0.62, 0.14), so it
        // spans the angle between the legs.
        arc.arcMoveTo(QRectF(-0.28, 0.48, 0.76, 0.76), 0);
        arc.arcTo(QRectF(-0.28, 0.48, 0.76, 0.76), 0, 54);
        shape = strokedUnit(legs, line).united(strokedUnit(arc, line * 0.8));
        break;
    }
    case Symbol::plusMagnifyingGlass: {
        QPainterPath ring;
        ring.addEllipse(QPointF(0.42, 0.42), 0.29, 0.29);
        QPainterPath handle;
        handle.moveTo(0.64, 0.64);
        handle.lineTo(0.90, 0.90);
        QPainterPath plus;
        // The plus is centred on the ring's centre (0.42, 0.42) and reaches 0.13 either way.
        plus.moveTo(0.42, 0.29);
        plus.lineTo(0.42, 0.55);
        plus.moveTo(0.29, 0.42);
        plus.lineTo(0.55, 0.42);
        shape = strokedUnit(ring, line).united(strokedUnit(handle, line * 1.35)).united(strokedUnit(plus, line * 0.9));
        break;
    }
    case Symbol::arrowUpArrowDown: {
        QPainterPath arrows;
        // Each arrow is a shaft plus a two-segment head at one end; the left arrow points up and
        // the right arrow points down.
        arrows.moveTo(0.32, 0.88);
        arrows.lineTo(0.32, 0.12);
        arrows.moveTo(0.14, 0.30);
        arrows.lineTo(0.32, 0.12);
        arrows.lineTo(0.50, 0.30);
        arrows.moveTo(0.68, 0.12);
        arrows.lineTo(0.68, 0.88);
        arrows.moveTo(0.50, 0.70);
        arrows.lineTo(0.68, 0.88);
        arrows.lineTo(0.86, 0.70);
        shape = strokedUnit(arrows, line);
        break;
    }
    case Symbol::rectangle: {
        QPainterPath frame;
        frame.addRoundedRect(QRectF(0.08, 0.2, 0.84, 0.6), 0.08, 0.08);
        shape = strokedUnit(frame, line);
        break;
    }
    case Symbol::rectangleStack: {
        QPainterPath frame;
        frame.addRoundedRect(QRectF(0.08, 0.34, 0.84, 0.56), 0.08, 0.08);
        QPainterPath behind;
        // Two lines above the frame, each shorter the higher it sits, stand for the rectangles
        // stacked behind.
        behind.moveTo(0.16, 0.22);
        behind.lineTo(0.84, 0.22);
        behind.moveTo(0.24, 0.10);
        behind.lineTo(0.76, 0.10);
        shape = strokedUnit(frame, line).united(strokedUnit(behind, line * 0.9));
        break;
    }
    case Symbol::rectangleSplit2x1:
    case Symbol::rectangleSplit1x2: {
        QPainterPath frame;
        frame.addRoundedRect(QRectF(0.08, 0.14, 0.84, 0.72), 0.08, 0.08);
        QPainterPath divider;
        // 2x1 splits left and right with a vertical divider; 1x2 splits top and bottom with a
        // horizontal one.
        if (symbol == Symbol::rectangleSplit2x1) {
            divider.moveTo(0.5, 0.14);
            divider.lineTo(0.5, 0.86);
        } else {
            divider.moveTo(0.08, 0.5);
            divider.lineTo(0.92, 0.5);
        }
        shape = strokedUnit(frame, line).united(strokedUnit(divider, line));
        break;
    }
    case Symbol::chevronDown: {
        QPainterPath chevron;
        chevron.moveTo(0.14, 0.34);
        chevron.lineTo(0.5, 0.68);
        chevron.lineTo(0.86, 0.34);
        shape = strokedUnit(chevron, line * 1.4);
        break;
    }
    case Symbol::trayAndArrowDown: {
        QPainterPath tray;
        tray.moveTo(0.08, 0.56);
        tray.lineTo(0.08, 0.90);
        tray.lineTo(0.92, 0.90);
        tray.lineTo(0.92, 0.56);
        QPainterPath arrow;
        arrow.moveTo(0.5, 0.06);
        // The tray is open at the top, and the arrow's tip at y 0.66 dips below the tray's rim at
        // 0.56.
        arrow.lineTo(0.5, 0.66);
        arrow.moveTo(0.30, 0.46);
        arrow.lineTo(0.5, 0.66);
        arrow.lineTo(0.70, 0.46);
        shape = strokedUnit(tray, line).united(strokedUnit(arrow, line));
        break;
    }
    case Symbol::docOnClipboard: {
        QPainterPath board;
        board.addRoundedRect(QRectF(0.14, 0.12, 0.72, 0.82), 0.08, 0.08);
        QPainterPath clip;
        clip.addRoundedRect(QRectF(0.34, 0.04, 0.32, 0.16), 0.05, 0.05);
        QPainterPath lines;
        for (double y : {0.44, 0.60, 0.76}) {
            lines.moveTo(0.3, y);
            lines.lineTo(0.7, y);
        }
        // The clip is a filled solid over the board's top edge at y 0.12; the three text lines use
        // a thinner pen.
        shape = strokedUnit(board, line).united(up(clip)).united(strokedUnit(lines, line * 0.7));
        break;
    }
    case Symbol::keyboard: {
        QPainterPath body;
        body.addRoundedRect(QRectF(0.04, 0.22, 0.92, 0.56), 0.08, 0.08);
        QPainterPath keys;
        for (double y : {0.36, 0.50}) {
            // Two rows of small square keys start at x 0.16 and step by 0.14 while x stays below
            // 0.86, and a wider bar beneath them is the space key. Keys are filled, not stroked.
            for (double x = 0.16; x < 0.86; x += 0.14)
                keys.addRect(QRectF(x, y, 0.07, 0.07));
        }
        keys.addRect(QRectF(0.28, 0.64, 0.44, 0.06));
        shape = strokedUnit(body, line * 0.8).united(up(keys));
        break;
    }
    case Symbol::trash: {
        QPainterPath can;
        can.moveTo(0.22, 0.26);
        can.lineTo(0.28, 0.92);
        can.lineTo(0.72, 0.92);
        can.lineTo(0.78, 0.26);
        QPainterPath lid;
        lid.moveTo(0.10, 0.22);
        lid.lineTo(0.90, 0.22);
        // The lid path holds both the lid line and the handle above it as separate subpaths.
        lid.moveTo(0.38, 0.22);
        lid.lineTo(0.40, 0.08);
        lid.lineTo(0.60, 0.08);
        lid.lineTo(0.62, 0.22);
        QPainterPath ribs;
        for (double x : {0.40, 0.60}) {
            ribs.moveTo(x, 0.38);
            ribs.lineTo(x, 0.78);
        }
        shape = strokedUnit(can, line).united(strokedUnit(lid, line)).united(strokedUnit(ribs, line * 0.7));
        break;
    }
    case Symbol::paintbrush: {
        QPainterPath handle;
        handle.moveTo(0.88, 0.10);
        handle.lineTo(0.46, 0.56);
        QPainterPath tip;
        tip.moveTo(0.44, 0.50);
        // The tip is a filled teardrop of two cubic curves from (0.44, 0.50) down to (0.12, 0.90)
        // and back, which the handle stroke meets near (0.46, 0.56).
        tip.cubicTo(0.22, 0.50, 0.26, 0.72, 0.12, 0.90);
        tip.cubicTo(0.36, 0.90, 0.54, 0.80, 0.52, 0.60);
        tip.closeSubpath();
        shape = strokedUnit(handle, line * 1.2).united(up(tip));
        break;
    }
    case Symbol::circle:
    case Symbol::circleFill: {
        QPainterPath ring;
        ring.addEllipse(QRectF(0.12, 0.12, 0.76, 0.76));
        // Both symbols use the same ring of radius 0.38; circle strokes it and circleFill fills
        // it.
        shape = symbol == Symbol::circle ? strokedUnit(ring, line) : up(ring);
        break;
    }
    case Symbol::checkmark: {
        QPainterPath tick;
        tick.moveTo(0.14, 0.54);
        tick.lineTo(0.40, 0.80);
        tick.lineTo(0.88, 0.22);
        shape = strokedUnit(tick, line * 1.3);
        break;
    }
    case Symbol::textBubble: {
        QPainterPath bubble;
        bubble.moveTo(0.08, 0.16);
        bubble.lineTo(0.92, 0.16);
        bubble.lineTo(0.92, 0.66);
        bubble.lineTo(0.46, 0.66);
        bubble.lineTo(0.26, 0.86);
        bubble.lineTo(0.26, 0.66);
        bubble.lineTo(0.08, 0.66);
        bubble.closeSubpath();
        QPainterPath lines;
        lines.moveTo(0.26, 0.34);
        lines.lineTo(0.74, 0.34);
        lines.moveTo(0.26, 0.48);
        lines.lineTo(0.58, 0.48);
        shape = strokedUnit(bubble, line).united(strokedUnit(lines, line * 0.8));
        break;
    }
    case Symbol::bold:
    case Symbol::italic:
    case Symbol::underline: {
        // A letter set in a plain sans face, scaled to stand 0.7 high in the square.
        QFont face(QStringLiteral("Liberation Sans"));
        face.setPixelSize(100);
        face.setBold(symbol == Symbol::bold);
        face.setItalic(symbol == Symbol::italic);
        QPainterPath letter;
        // addText puts the baseline at y 0, so the glyph lies mostly above it; its measured bounds
        // drive the fit below.
        letter.addText(0, 0, face, QString(QChar(symbol == Symbol::bold ? 'B' : symbol == Symbol::italic ? 'I' : 'U')));
        const QRectF bounds = letter.boundingRect();
        // The glyph is scaled to 72 grid units of height, or 58 for the underlined U to leave room
        // for its rule; the max with 1 avoids dividing by zero for an empty glyph. Example: a
        // glyph 70 units tall scales by 72 / 70 ≈ 1.03.
        const double scale = (symbol == Symbol::underline ? 0.58 : 0.72) * kGrid / std::max(1.0, bounds.height());
        QTransform place;
        // The transforms apply last-added first: the glyph's centre moves to the origin, is
        // scaled, then moves to (50, 50), or to (50, 42) for U so that it clears the rule at y
        // 0.88.
        place.translate(kGrid / 2, (symbol == Symbol::underline ? 0.42 : 0.5) * kGrid);
        place.scale(scale, scale);
        place.translate(-bounds.center().x(), -bounds.center().y());
        shape = place.map(letter);
        if (symbol == Symbol::underline) {
            QPainterPath rule;
            rule.moveTo(0.22, 0.88);
            rule.lineTo(0.78, 0.88);
            shape = shape.united(strokedUnit(rule, line * 0.8));
        }
        shape.setFillRule(Qt::WindingFill);
        break;
    }
    case Symbol::listBullet:
    case Symbol::listNumber: {
        QPainterPath lines;
        QPainterPath marks;
        // Three rows sit at y 0.22, 0.5 and 0.78. Bullets are filled dots at x 0.14, while numbers
        // are short vertical strokes at x 0.16 spanning 0.2 in height.
        for (double y : {0.22, 0.5, 0.78}) {
            lines.moveTo(0.38, y);
            lines.lineTo(0.92, y);
            if (symbol == Symbol::listBullet) {
                marks.addEllipse(QPointF(0.14, y), 0.07, 0.07);
            } else {
                marks.moveTo(0.16, y - 0.1);
                marks.lineTo(0.16, y + 0.1);
            }
        }
        shape = strokedUnit(lines, line)
                    .united(symbol == Symbol::listBullet ? up(marks) : strokedUnit(marks, line * 0.8));
        break;
    }
    case Symbol::textAlignLeft:
    case Symbol::textAlignCenter:
    case Symbol::textAlignRight: {
        QPainterPath lines;
        // Four lines at y 0.16, 0.38, 0.60 and 0.82 alternate long and short. Left lines start at
        // 0.08, right ones end at 0.92, and centred ones start at 0.5 − w/2, for example 0.22 for
        // a 0.56 line.
        const double widths[] = {0.84, 0.56, 0.84, 0.56};
        for (int i = 0; i < 4; ++i) {
            const double y = 0.16 + i * 0.22;
            const double w = widths[i];
            const double x = symbol == Symbol::textAlignLeft     ? 0.08
                             : symbol == Symbol::textAlignCenter ? 0.5 - w / 2
                                                                 : 0.92 - w;
            lines.moveTo(x, y);
            lines.lineTo(x + w, y);
        }
        shape = strokedUnit(lines, line);
        break;
    }
    case Symbol::folder:
    case Symbol::folderBadgePlus: {
        QPainterPath folder = folderOutline();
        shape = strokedUnit(folder, line);
        if (symbol == Symbol::folderBadgePlus) {
            // The badge sits on the lower right corner, cut clear of the folder's lines.
            QPainterPath badge;
            badge.addEllipse(QPointF(0.74, 0.72), 0.24, 0.24);
            QPainterPath cross;
            cross.moveTo(0.74, 0.60);
            cross.lineTo(0.74, 0.84);
            cross.moveTo(0.62, 0.72);
            cross.lineTo(0.86, 0.72);
            // The cut disc has radius 0.24 and the cross arms reach 0.12 from its centre, leaving
            // 0.12 of clearance between each arm's tip and the folder's lines.
            shape = shape.subtracted(up(badge)).united(strokedUnit(cross, line));
        }
        break;
    }
    case Symbol::tray: {
        QPainterPath tray;
        tray.moveTo(0.08, 0.56);
        tray.lineTo(0.22, 0.16);
        tray.lineTo(0.78, 0.16);
        tray.lineTo(0.92, 0.56);
        tray.lineTo(0.92, 0.86);
        tray.lineTo(0.08, 0.86);
        tray.closeSubpath();
        QPainterPath lip;
        // The lip retraces the tray's side edges at y 0.56 and dips to 0.66 between x 0.40 and
        // 0.60, marking the tray's opening.
        lip.moveTo(0.08, 0.56);
        lip.lineTo(0.34, 0.56);
        lip.lineTo(0.40, 0.66);
        lip.lineTo(0.60, 0.66);
        lip.lineTo(0.66, 0.56);
        lip.lineTo(0.92, 0.56);
        shape = strokedUnit(tray, line).united(strokedUnit(lip, line * 0.9));
        break;
    }
    case Symbol::tag: {
        QPainterPath tag;
        tag.moveTo(0.10, 0.14);
        tag.lineTo(0.48, 0.14);
        tag.lineTo(0.90, 0.56);
        tag.lineTo(0.56, 0.90);
        tag.lineTo(0.14, 0.48);
        tag.closeSubpath();
        QPainterPath hole;
        hole.addEllipse(QPointF(0.30, 0.32), 0.06, 0.06);
        // The hole is a filled dot near the tag's square corner, not a cut-out.
        shape = strokedUnit(tag, line).united(up(hole));
        break;
    }
    case Symbol::pencil:
    case Symbol::squareAndPencil: {
        QPainterPath pencil;
        pencil.moveTo(0.16, 0.84);
        pencil.lineTo(0.20, 0.64);
        pencil.lineTo(0.70, 0.14);
        pencil.lineTo(0.86, 0.30);
        pencil.lineTo(0.36, 0.80);
        pencil.closeSubpath();
        // pencil stops here; squareAndPencil goes on to draw the sheet and a smaller copy of the
        // same pencil.
        if (symbol == Symbol::pencil) {
            shape = strokedUnit(pencil, line);
            break;
        }
        QPainterPath sheet;
        // The sheet is an open path that leaves the top right corner open, from x 0.52 along the
        // top to y 0.48 down the right side, where the pencil lies.
        sheet.moveTo(0.52, 0.16);
        sheet.lineTo(0.10, 0.16);
        sheet.lineTo(0.10, 0.90);
        sheet.lineTo(0.84, 0.90);
        sheet.lineTo(0.84, 0.48);
        // The transform maps (x, y) to (0.30 + 0.7x, 0.02 + 0.7y), so the pencil's tip at (0.16,
        // 0.84) lands at about (0.41, 0.61), inside the sheet.
        QTransform smaller;
        smaller.translate(0.30, 0.02);
        smaller.scale(0.7, 0.7);
        shape = strokedUnit(sheet, line).united(strokedUnit(smaller.map(pencil), line));
        break;
    }
    case Symbol::plus: {
        QPainterPath cross;
        cross.moveTo(0.5, 0.14);
        cross.lineTo(0.5, 0.86);
        cross.moveTo(0.14, 0.5);
        cross.lineTo(0.86, 0.5);
        shape = strokedUnit(cross, line * 1.2);
        break;
    }
    case Symbol::ellipsis:
    case Symbol::ellipsisCircle: {
        const bool ringed = symbol == Symbol::ellipsisCircle;
        QPainterPath dots;
        // Ringed dots sit 0.20 apart with radius 0.06 so that they fit inside the 0.42-radius
        // ring; plain dots spread 0.32 apart with radius 0.085.
        for (double x : {0.5 - (ringed ? 0.20 : 0.32), 0.5, 0.5 + (ringed ? 0.20 : 0.32)})
            dots.addEllipse(QPointF(x, 0.5), ringed ? 0.06 : 0.085, ringed ? 0.06 : 0.085);
        shape = up(dots);
        if (ringed) {
            QPainterPath ring;
            ring.addEllipse(QPointF(0.5, 0.5), 0.42, 0.42);
            shape = shape.united(strokedUnit(ring, line * 0.9));
        }
        break;
    }
    case Symbol::arrowClockwise: {
        QPainterPath arc;
        // Angles count counter-clockwise from three o'clock, so the arc starts at 70° and sweeps
        // 300° round to 10°, leaving a 60° gap at the upper right. Its start, near (0.62, 0.16),
        // is where the head's point at (0.68, 0.16) sits.
        arc.arcMoveTo(QRectF(0.14, 0.14, 0.72, 0.72), 70);
        arc.arcTo(QRectF(0.14, 0.14, 0.72, 0.72), 70, 300);
        QPainterPath head;
        head.moveTo(0.52, 0.04);
        head.lineTo(0.68, 0.16);
        head.lineTo(0.54, 0.30);
        shape = strokedUnit(arc, line).united(strokedUnit(head, line));
        break;
    }
    case Symbol::arrowTriangleMerge: {
        QPainterPath paths;
        paths.moveTo(0.16, 0.90);
        paths.lineTo(0.16, 0.70);
        // Both branches rise from the bottom corners and curve inward to meet at (0.5, 0.40),
        // where a separate subpath carries the stem up to the head at y 0.10.
        paths.quadTo(0.16, 0.46, 0.5, 0.40);
        paths.moveTo(0.84, 0.90);
        paths.lineTo(0.84, 0.70);
        paths.quadTo(0.84, 0.46, 0.5, 0.40);
        paths.moveTo(0.5, 0.40);
        paths.lineTo(0.5, 0.10);
        QPainterPath head;
        head.moveTo(0.32, 0.28);
        head.lineTo(0.5, 0.10);
        head.lineTo(0.68, 0.28);
        shape = strokedUnit(paths, line).united(strokedUnit(head, line));
        break;
    }
    case Symbol::arrowUpLeftAndArrowDownRight: {
        QPainterPath arrows;
        // Each arrow is a diagonal shaft plus an L-shaped head at its outer corner, (0.14, 0.14)
        // or (0.86, 0.86).
        arrows.moveTo(0.14, 0.14);
        arrows.lineTo(0.42, 0.42);
        arrows.moveTo(0.14, 0.40);
        arrows.lineTo(0.14, 0.14);
        arrows.lineTo(0.40, 0.14);
        arrows.moveTo(0.86, 0.86);
        arrows.lineTo(0.58, 0.58);
        arrows.moveTo(0.86, 0.60);
        arrows.lineTo(0.86, 0.86);
        arrows.lineTo(0.60, 0.86);
        shape = strokedUnit(arrows, line * 1.1);
        break;
    }
    case Symbol::exclamationmarkTriangle: {
        QPainterPath triangle;
        triangle.moveTo(0.5, 0.08);
        triangle.lineTo(0.95, 0.88);
        triangle.lineTo(0.05, 0.88);
        triangle.closeSubpath();
        QPainterPath mark;
        mark.moveTo(0.5, 0.38);
        mark.lineTo(0.5, 0.60);
        QPainterPath dot;
        dot.addEllipse(QPointF(0.5, 0.74), 0.055, 0.055);
        // Unlike the filled variant, the mark and dot are added rather than subtracted, and the
        // mark starts a little lower, at y 0.38.
        shape = strokedUnit(triangle, line * 0.9).united(strokedUnit(mark, line)).united(up(dot));
        break;
    }
    case Symbol::square: {
        QPainterPath frame;
        frame.addRoundedRect(QRectF(0.12, 0.12, 0.76, 0.76), 0.1, 0.1);
        shape = strokedUnit(frame, line);
        break;
    }
    case Symbol::squareGrid2x2:
    case Symbol::squareGrid3x3: {
        const int count = symbol == Symbol::squareGrid2x2 ? 2 : 3;
        const double gap = count == 2 ? 0.12 : 0.08;
        // The cells share 0.84 of width minus the gaps: 2×2 gives (0.84 − 0.12) / 2 = 0.36 per
        // cell, and 3×3 gives (0.84 − 0.16) / 3 ≈ 0.227.
        const double cell = (0.84 - gap * (count - 1)) / count;
        QPainterPath cells;
        for (int row = 0; row < count; ++row)
            for (int column = 0; column < count; ++column)
                cells.addRoundedRect(QRectF(0.08 + column * (cell + gap), 0.08 + row * (cell + gap), cell, cell),
                                     0.04, 0.04);
        // 2×2 cells are outlined, while the smaller 3×3 cells are filled.
        shape = count == 2 ? strokedUnit(cells, line * 0.9) : up(cells);
        break;
    }
    }
    return shape;
}

} // namespace

std::optional<PanelSymbols::Symbol> PanelSymbols::named(const QString& name)
{
    // The table is built once, on the first call; matching is exact and case-sensitive, and an
    // unknown name yields nullopt.
    static const QHash<QString, Symbol> names{
        {QStringLiteral("magnifyingglass"), Symbol::magnifyingGlass},
        {QStringLiteral("xmark"), Symbol::xmark},
        {QStringLiteral("xmark.circle.fill"), Symbol::xmarkCircleFill},
        {QStringLiteral("pin"), Symbol::pin},
        {QStringLiteral("pin.fill"), Symbol::pinFill},
        {QStringLiteral("chevron.right"), Symbol::chevronRight},
        {QStringLiteral("gearshape"), Symbol::gearshape},
        {QStringLiteral("eye"), Symbol::eye},
        {QStringLiteral("pencil.and.ruler"), Symbol::pencilAndRuler},
        {QStringLiteral("books.vertical"), Symbol::booksVertical},
        {QStringLiteral("exclamationmark.triangle.fill"), Symbol::exclamationmarkTriangleFill},
        {QStringLiteral("dot.scope"), Symbol::dotScope},
        {QStringLiteral("angle"), Symbol::angle},
        {QStringLiteral("plus.magnifyingglass"), Symbol::plusMagnifyingGlass},
        {QStringLiteral("arrow.up.arrow.down"), Symbol::arrowUpArrowDown},
        {QStringLiteral("rectangle"), Symbol::rectangle},
        {QStringLiteral("rectangle.stack"), Symbol::rectangleStack},
        {QStringLiteral("rectangle.split.2x1"), Symbol::rectangleSplit2x1},
        {QStringLiteral("rectangle.split.1x2"), Symbol::rectangleSplit1x2},
        {QStringLiteral("chevron.down"), Symbol::chevronDown},
        {QStringLiteral("tray.and.arrow.down"), Symbol::trayAndArrowDown},
        {QStringLiteral("doc.on.clipboard"), Symbol::docOnClipboard},
        {QStringLiteral("keyboard"), Symbol::keyboard},
        {QStringLiteral("trash"), Symbol::trash},
        {QStringLiteral("paintbrush"), Symbol::paintbrush},
        {QStringLiteral("circle"), Symbol::circle},
        {QStringLiteral("circle.fill"), Symbol::circleFill},
        {QStringLiteral("checkmark"), Symbol::checkmark},
        {QStringLiteral("text.bubble"), Symbol::textBubble},
        {QStringLiteral("bold"), Symbol::bold},
        {QStringLiteral("italic"), Symbol::italic},
        {QStringLiteral("underline"), Symbol::underline},
        {QStringLiteral("list.bullet"), Symbol::listBullet},
        {QStringLiteral("list.number"), Symbol::listNumber},
        {QStringLiteral("text.alignleft"), Symbol::textAlignLeft},
        {QStringLiteral("text.aligncenter"), Symbol::textAlignCenter},
        {QStringLiteral("text.alignright"), Symbol::textAlignRight},
        {QStringLiteral("folder"), Symbol::folder},
        {QStringLiteral("folder.badge.plus"), Symbol::folderBadgePlus},
        {QStringLiteral("tray"), Symbol::tray},
        {QStringLiteral("tag"), Symbol::tag},
        {QStringLiteral("pencil"), Symbol::pencil},
        {QStringLiteral("square.and.pencil"), Symbol::squareAndPencil},
        {QStringLiteral("plus"), Symbol::plus},
        {QStringLiteral("ellipsis"), Symbol::ellipsis},
        {QStringLiteral("ellipsis.circle"), Symbol::ellipsisCircle},
        {QStringLiteral("arrow.clockwise"), Symbol::arrowClockwise},
        {QStringLiteral("arrow.triangle.merge"), Symbol::arrowTriangleMerge},
        {QStringLiteral("arrow.up.left.and.arrow.down.right"), Symbol::arrowUpLeftAndArrowDownRight},
        {QStringLiteral("exclamationmark.triangle"), Symbol::exclamationmarkTriangle},
        {QStringLiteral("square"), Symbol::square},
        {QStringLiteral("square.grid.2x2"), Symbol::squareGrid2x2},
        {QStringLiteral("square.grid.3x3"), Symbol::squareGrid3x3},
    };
    const auto found = names.constFind(name);
    if (found == names.constEnd())
        return std::nullopt;
    return *found;
}

void PanelSymbols::paint(QPainter& painter, Symbol symbol, const QRectF& box, const QColor& colour, double weight)
{
    // The square is fitted to the shorter side and centred, so a box that is not square leaves
    // margins. Example: a 20 × 12 box gives side 12, a square starting 4 in from the left and a
    // scale of 0.12 from grid units.
    const double side = std::min(box.width(), box.height());
    const QRectF square(box.center().x() - side / 2, box.center().y() - side / 2, side, side);
    QTransform toBox;
    toBox.translate(square.left(), square.top());
    toBox.scale(side / kGrid, side / kGrid);
    // The caller's own transform, such as the header's chevron rotation, still applies on top of
    // toBox; save and restore keep the pen, brush and antialiasing from carrying over to the
    // caller.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    // Each shape keeps its own fill rule: strokes overlap themselves and need the winding
    // rule, while cut-outs made by path subtraction need the odd-even rule.
    painter.drawPath(toBox.map(unitShape(symbol, weight)));
    painter.restore();
}

QIcon PanelSymbols::icon(Symbol symbol, int size, const QColor& colour, double weight)
{
    QIcon icon;
    // Renders at 1× and 2× pixel density: for size 16 the pixmaps are 16 and 32 pixels, and the
    // device pixel ratio lets paint use the same 16-unit box in both.
    for (int scale : {1, 2}) {
        QPixmap pixmap(size * scale, size * scale);
        pixmap.setDevicePixelRatio(scale);
        // The pixmap is filled transparent first because a new pixmap's contents are undefined.
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        paint(painter, symbol, QRectF(0, 0, size, size), colour, weight);
        // Painting ends before the pixmap is handed to the icon.
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}
