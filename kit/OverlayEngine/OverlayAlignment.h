#pragma once

#include "MarkupModel/PagePoint.h"

#include <QList>
#include <QTransform>

#include <optional>

// The transform that lays an overlaid sheet onto the base sheet, from matched points. All
// points are raw page space of the base sheet (points, y up, unrotated).
class OverlayAlignment
{
public:
    OverlayAlignment() = delete;

    // One feature seen twice: where the overlaid sheet shows it now and where the base
    // sheet has it.
    struct Pair
    {
        PagePoint moving;
        PagePoint fixed;

        bool operator==(const Pair&) const = default;
    };

    // The transform carrying every moving point exactly onto its fixed point: two pairs
    // give a similarity (shift, turn, one scale), three a general affine transform (which
    // may also stretch and shear). None for any other count, and none when either the
    // moving or the fixed points are degenerate (two that coincide, three on one line):
    // such a fit would collapse the sheet onto a point or a line that no later alignment
    // could undo.
    static std::optional<QTransform> transform(const QList<Pair>& pairs);
};
