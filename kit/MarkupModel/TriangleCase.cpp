/*
 * Holds the fixed table of triangle-solving cases and derives labels, lookups and hashes from it.
 * all() builds the list once. defaultCase takes its first entry, and matching compares a set of
 * given values with each case's keys, ignoring order. id and menuTitle both render the keys
 * through display(), run together or comma-separated.
 */
#include "TriangleCase.h"

#include "Hasher.h"

#include <QStringList>

#include <algorithm>

QString TriangleCase::id() const
{
    QString letters;
    for (TriangleValue key : keys)
        letters += display(key);
    return letters;
}

QString TriangleCase::menuTitle() const
{
    QStringList letters;
    for (TriangleValue key : keys)
        letters.append(display(key));
    return name + QStringLiteral(" (") + letters.join(QStringLiteral(", ")) + QLatin1Char(')');
}

const QList<TriangleCase>& TriangleCase::all()
{
    using V = TriangleValue;
    // A function-local static is initialised exactly once, also under concurrent first use.
    static const QList<TriangleCase> cases{
        {{V::sideA, V::sideB, V::sideC}, QStringLiteral("Three sides"), {}},
        {{V::sideB, V::sideC, V::angleA}, QStringLiteral("Two sides + included angle"), {}},
        {{V::angleB, V::sideA, V::angleC}, QStringLiteral("Two angles + included side"), {}},
        {{V::angleA, V::angleB, V::sideA}, QStringLiteral("Two angles + a side"), {}},
        {{V::sideA, V::sideB, V::angleA}, QStringLiteral("Two sides + opposite angle"), {}},
        {{V::sideA, V::sideB, V::angleC}, QStringLiteral("Right angle: two legs"), {{V::angleC, 90}}},
        {{V::sideB, V::angleA, V::angleC}, QStringLiteral("Right angle: leg + angle"), {{V::angleC, 90}}},
        {{V::sideC, V::angleA, V::angleC}, QStringLiteral("Right angle: hypotenuse + angle"), {{V::angleC, 90}}},
    };
    // Returns a reference to the static list, so references held by callers, such as the one from
    // defaultCase, stay valid.
    return cases;
}

const TriangleCase& TriangleCase::defaultCase()
{
    return all().first();
}

std::optional<TriangleCase> TriangleCase::matching(const QList<TriangleValue>& given)
{
    QList<TriangleValue> wanted = given;
    // Sorting both lists makes the order irrelevant but keeps repeats, so a list naming one value
    // twice matches no case, since every case has three distinct keys.
    std::sort(wanted.begin(), wanted.end());
    for (const TriangleCase& candidate : all()) {
        QList<TriangleValue> keys = candidate.keys;
        std::sort(keys.begin(), keys.end());
        if (keys == wanted)
            return candidate;
    }
    return std::nullopt;
}

size_t qHash(const TriangleCase& triangleCase, size_t seed) noexcept
{
    // Hashes the same three fields that the defaulted operator== compares, so equal cases hash
    // alike.
    return Hasher(seed).add(triangleCase.keys).add(triangleCase.name).add(triangleCase.fixed).value();
}
