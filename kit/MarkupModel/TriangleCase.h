#pragma once

#include "TriangleValue.h"

#include <QList>
#include <QMap>
#include <QString>

#include <cstddef>
#include <optional>

// One way of solving a triangle: the three values the user gives, and the values that
// choosing the case imposes (a right angle at C). Never stored; a triangle record keeps
// only the keys (TriangleSpec::given).
struct TriangleCase
{
    QList<TriangleValue> keys;         // the three given values, in menu order
    QString name;                      // "Three sides"
    QMap<TriangleValue, double> fixed; // imposed on choosing the case; empty for most

    // The keys' letters run together: "abc".
    QString id() const;
    // The name and the keys' letters: "Three sides (a, b, c)".
    QString menuTitle() const;

    // The eight cases in menu order, built once.
    static const QList<TriangleCase>& all();
    // The first case, "Three sides".
    static const TriangleCase& defaultCase();
    // The case whose keys are exactly the given values, in any order; nothing when no
    // case has them (the caller then falls back to defaultCase()).
    static std::optional<TriangleCase> matching(const QList<TriangleValue>& given);

    bool operator==(const TriangleCase&) const = default;
};

size_t qHash(const TriangleCase& triangleCase, size_t seed = 0) noexcept;
