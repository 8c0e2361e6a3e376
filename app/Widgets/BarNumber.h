#pragma once

#include <QString>

#include <optional>

// The one reader of numbers typed into the properties bar's fields. The whole text must be
// a finite number in the C locale's syntax: an optional sign, digits with at most one
// decimal point, an optional exponent. Nothing is trimmed, and
// "inf", "nan" and hexadecimal are not numbers; a decimal comma is not read either. Each
// field rewrites its text first (a comma to a point, a unit stripped) where it allows that.
class BarNumber
{
public:
    static std::optional<double> read(const QString& text);
};
