#include "BarNumber.h"

#include <charconv>
#include <cmath>

std::optional<double> BarNumber::read(const QString& text)
{
    // Only ASCII can spell a number; anything else (and an empty text) is refused at once.
    if (text.isEmpty())
        return std::nullopt;
    for (const QChar c : text) {
        if (c.unicode() > 0x7f)
            return std::nullopt;
    }
    const QByteArray bytes = text.toLatin1();
    const char* begin = bytes.constData();
    const char* end = begin + bytes.size();
    // from_chars takes "inf", "nan" and "infinity" as numbers; only digits, a point, a sign
    // and an exponent may appear, and the text must start with a digit, a point or a minus.
    for (const char* p = begin; p != end; ++p) {
        const char c = *p;
        if (!((c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E'))
            return std::nullopt;
    }
    if (*begin == '+')
        return std::nullopt;
    double value = 0;
    const auto [stop, error] = std::from_chars(begin, end, value, std::chars_format::general);
    if (error != std::errc() || stop != end || !std::isfinite(value))
        return std::nullopt;
    return value;
}
