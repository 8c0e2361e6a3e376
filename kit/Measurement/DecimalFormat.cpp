/*
 * Formats a double as fixed-point text with std::to_chars, which ignores the locale, after
 * clamping the number of decimals into 0…maxDecimals.
 */
#include "DecimalFormat.h"

#include <algorithm>
#include <charconv>

QString DecimalFormat::fixed(double value, qint64 decimals)
{
    const int places = static_cast<int>(std::clamp<qint64>(decimals, 0, maxDecimals));
    // The largest double has 309 digits before the point.
    char buffer[400];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, places);
    // A conversion error returns an empty string instead of a partial text.
    if (result.ec != std::errc())
        return QString();
    return QString::fromLatin1(buffer, result.ptr - buffer);
}
