#pragma once

#include <QStringView>

#include <optional>

// The one reader of typed and stored decimal numbers: an optional sign, digits with an
// optional full stop, and an optional exponent ("e" or "E", an optional sign, digits).
// Nothing else is taken: no spaces, no decimal comma, no grouping, no hexadecimal, no
// words for infinity or NaN, and no value that overflows to infinity. Each grammar
// rewrites its own text (a comma to a full stop, trimmed pieces) before it asks.
class DecimalReader
{
public:
    static std::optional<double> read(QStringView text);
};
