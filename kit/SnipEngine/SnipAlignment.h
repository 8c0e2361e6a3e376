#pragma once

#include "MarkupModel/Markup.h"
#include "MarkupModel/PagePoint.h"
#include "MarkupModel/PageRect.h"

#include <QList>

#include <optional>

class VectorSnapIndex;

// Three-point scale: a snip's box scaled per axis and moved so that spots picked on the snip
// meet the same spots picked on the drawing beneath. The box stays upright; a snip turned
// off the drawing by other than quarter turns cannot be fitted, and the fit reports by how
// much it would have to turn.
class SnipAlignment
{
public:
    SnipAlignment() = delete;

    // A fit whose relative residual is at most this counts as faithful.
    static constexpr double faithfulResidual = 0.05;

    // One spot named twice, both in the page space of the snip's sheet.
    struct Pair
    {
        PagePoint onSnip;
        PagePoint onSheet;
        bool operator==(const Pair&) const = default;
    };

    struct Fit
    {
        double scaleX = 1;       // across
        double scaleY = 1;       // down
        double translationX = 0; // page points, added after scaling
        double translationY = 0;
        // The turn (counter-clockwise) that would still bring the fitted points onto the
        // sheet's about their centre: what the per-axis fit leaves over.
        double rotationDegrees = 0;
        // The largest distance between a fitted snip point and its sheet point, and that over
        // the root-mean-square spread of the sheet points.
        double residual = 0;
        double relativeResidual = 0;

        double meanScale() const { return (scaleX + scaleY) / 2; }
        // |scaleX − scaleY| over the mean scale; 0 for a mean not above 0.
        double stretch() const;
        bool isFaithful() const { return relativeResidual <= faithfulResidual; }
        PageRect apply(const PageRect& rect) const;
        bool operator==(const Fit&) const = default;
    };

    struct Aligned
    {
        Markup markup;
        Fit fit;
    };

    // A fit after quarterTurns (0 to 3) extra counter-clockwise quarter turns of the snip.
    struct Candidate
    {
        int quarterTurns = 0;
        Markup markup;
        Fit fit;
    };

    // Least squares on each axis; absent for fewer than two pairs, snip points that do not
    // spread along both axes (each by at least 5 % of their overall spread), or a factor
    // that is not between 0.001 and 1000 (a mirrored match is refused).
    static std::optional<Fit> fit(const QList<Pair>& pairs);

    // The snip turned by extraQuarterTurns (negative counts wrap) and fitted to the pairs;
    // absent when it is no snip with two points, there are fewer than two pairs, the payload
    // cannot be read for a turn, no fit exists, or the new box is 0.5 points or less a side.
    static std::optional<Aligned> snipAligned(const Markup& markup, const QList<Pair>& pairs, int extraQuarterTurns);
    // The fits for 0, 1, 2 and 3 extra turns that exist, best (lowest relative residual)
    // first; of equal residuals the smaller turn first.
    static QList<Candidate> snipAlignmentCandidates(const Markup& markup, const QList<Pair>& pairs);

    // The point of the snip's drawn linework nearest to near within the radius (page points
    // of the snip's sheet), from the index of the snip's payload page; absent when none is in
    // reach. Only points the snip shows count: inside the payload's media box and, for a
    // polygon cut, inside the polygon (a payload carries its whole source page's content,
    // clipped).
    static std::optional<PagePoint> snipSnapPoint(const Markup& markup, const PagePoint& near, double within,
                                                  const VectorSnapIndex& index);
};
