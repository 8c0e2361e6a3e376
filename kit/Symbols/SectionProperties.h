#pragma once

#include "SteelProfiles.h"

#include <QPolygonF>

// The geometric properties of a steel section, computed from its filleted outline (the
// drawn one, its arcs finely flattened): area, centroid and second moments by polygon
// integration, elastic moduli over the extreme fibres, plastic moduli about the equal-area
// axes, radii of gyration. Angles are taken about their principal axes (x major). The
// torsion constant uses the thin-walled sums with the fillet-junction terms of El Darwish
// and Johnston; the warping constant the thin-walled formulas of doubly symmetric I-sections
// and of channels. Every value is in the unit the catalogue lists it in, rounded to three
// significant figures.
struct SectionProperties
{
    double ag = 0;           // mm²
    double pB = 0;           // mm, back of the level leg of an angle to the centroid
    double xL = 0;           // mm, back of a channel's web to the centroid
    double ix = 0, iy = 0;   // ×10⁶ mm⁴
    double zx = 0, zy = 0;   // ×10³ mm³
    double zyL = 0, zyR = 0; // ×10³ mm³, a channel's two sides
    double sx = 0, sy = 0;   // ×10³ mm³
    double rx = 0, ry = 0;   // mm
    double j = 0;            // ×10³ mm⁴
    double iw = 0;           // ×10⁹ mm⁶
    double tanAlpha = 0;     // an angle's major axis against its level leg

    // Properties of a steel outline (I-section, tapered I-section, channel or angle); all
    // zero for anything else.
    static SectionProperties of(const SteelProfiles::Outline& outline);
    // The outline as a closed polygon, anticlockwise, arcs flattened to within a few microns.
    static QPolygonF flattened(const SteelProfiles::Outline& outline);
};
