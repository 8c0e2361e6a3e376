/*
 * Returns each pattern's dash array in line-width units; dashed on a 2-point line is 8 on, 6 off.
 * A value outside the four cases gets an empty list.
 */
#include "LinePattern.h"

QList<double> unitLengths(LinePattern pattern)
{
    switch (pattern) {
    case LinePattern::dashed: return {4, 3};
    case LinePattern::dotted: return {0.01, 2.5};
    case LinePattern::dashDot: return {6, 2.5, 0.01, 2.5};
    case LinePattern::longDash: return {9, 4};
    }
    return {};
}
