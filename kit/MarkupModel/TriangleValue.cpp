/*
 * Helpers over the six TriangleValue letters: they pair each side with its opposite angle, tell
 * angles from sides, show the stored letter, and list the sides and angles in a, b, c order.
 */
#include "TriangleValue.h"

TriangleValue opposite(TriangleValue value)
{
    switch (value) {
    case TriangleValue::sideA: return TriangleValue::angleA;
    case TriangleValue::sideB: return TriangleValue::angleB;
    case TriangleValue::sideC: return TriangleValue::angleC;
    case TriangleValue::angleA: return TriangleValue::sideA;
    case TriangleValue::angleB: return TriangleValue::sideB;
    case TriangleValue::angleC: return TriangleValue::sideC;
    }
    // Reached only for a value outside the six enumerators, which is returned unchanged.
    return value;
}

bool isAngle(TriangleValue value)
{
    return value == TriangleValue::angleA || value == TriangleValue::angleB || value == TriangleValue::angleC;
}

QString display(TriangleValue value)
{
    return storedName(value);
}

QList<TriangleValue> triangleSides()
{
    return {TriangleValue::sideA, TriangleValue::sideB, TriangleValue::sideC};
}

QList<TriangleValue> triangleAngles()
{
    return {TriangleValue::angleA, TriangleValue::angleB, TriangleValue::angleC};
}
