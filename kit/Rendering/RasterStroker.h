#pragma once

class QPainter;
class QPainterPath;
class QPen;

// Wide solid strokes with round joins and caps, outlined here for Qt's raster engine.
//
// Qt's stroker offsets curves by curves of its own, which stray: a wide ellipse comes out up
// to half a pixel thin, a ring smaller than the pen is wide keeps a hole a PDF reader does
// not show, and the round joins and caps are bezier arcs worked through in general code.
// Here the path is flattened in device pixels and outlined with straight edges: each side
// of the stroke offset by half the width, an arc stepped round the outside of every turn
// and round each end, the inside of a turn passing through the turning point. As a sum of
// edges that outline is exactly the rectangles of the pieces, the sectors round the outer
// corners and the end caps, all turning one way, so the non-zero rule fills exactly their
// union, however short the pieces and tight the turns. No edge strays more than a tenth of
// a pixel from the true outline.
//
// Any other target (a PDF appearance keeps its stroke operators), pen (dashed, other joins or
// caps, one device pixel wide or less, which Qt draws as a hairline), a transform that is not
// a uniform scale and turn, or a path with a lone point is stroked by Qt as before.
class RasterStroker
{
public:
    RasterStroker() = delete;

    // Device pixels the outline may stray from the true one.
    static constexpr double tolerance = 0.1;

    // Strokes path with pen through painter (its transform, clip, opacity and composition).
    static void stroke(QPainter& painter, const QPainterPath& path, const QPen& pen);
    // Strokes path with pen and fills regions (the non-zero rule) in the pen's colour as one
    // shape: where they overlap a translucent pen is not laid on twice.
    static void strokeAndFill(QPainter& painter, const QPainterPath& path, const QPainterPath& regions,
                              const QPen& pen);
    // The outline stroke() fills for a pen of halfWidth, path and pen in one space, the outline
    // straying at most maxError from the true one; empty when the path has a subpath this
    // cannot outline (a lone point) or a point that is not finite.
    static QPainterPath outline(const QPainterPath& path, double halfWidth, double maxError = tolerance);
};
