#pragma once

#include "StoredEnum.h"

#include <QList>
#include <QString>

// The six values of a triangle, stored as one letter. Side x lies opposite angle X.
enum class TriangleValue {
    sideA,  // "a": side from B to C
    sideB,  // "b": side from C to A
    sideC,  // "c": side from A to B
    angleA, // "A": interior angle at A, degrees
    angleB, // "B"
    angleC, // "C"
};

template <>
struct StoredEnumNames<TriangleValue>
{
    static constexpr std::array<const char*, 6> names{"a", "b", "c", "A", "B", "C"};
};

// The side opposite an angle, and the angle opposite a side.
TriangleValue opposite(TriangleValue value);
bool isAngle(TriangleValue value);
// The value's letter, as stored.
QString display(TriangleValue value);

// [sideA, sideB, sideC] and [angleA, angleB, angleC].
QList<TriangleValue> triangleSides();
QList<TriangleValue> triangleAngles();
