#pragma once

#include <QString>

// Fixed-point number texts that never follow the locale: a full stop as the decimal
// separator, no digit grouping, rounded as printf's "%.Nf" rounds.
class DecimalFormat
{
public:
    // The most decimals any text is given. A stored precision is read from files and may
    // hold anything, so it is clamped into 0…maxDecimals rather than trusted.
    static constexpr qint64 maxDecimals = 15;

    // value with the given decimals (clamped into 0…maxDecimals). NaN and the
    // infinities come out as "nan", "inf" and "-inf".
    static QString fixed(double value, qint64 decimals);
};
