#include "PdfNumber.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

namespace {

constexpr std::array<double, 7> powersOfTen = {1, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6};
// Below this the product value × 10^decimals is within 2.3e-7 of its exact value, far
// from the margin kept around halves.
constexpr double largestScaled = 1e9;
constexpr double halfMargin = 1e-6;

void appendExact(QByteArray& out, double value, int decimals)
{
    QByteArray text = QByteArray::number(value, 'f', decimals);
    if (text.contains('.')) {
        while (text.endsWith('0'))
            text.chop(1);
        if (text.endsWith('.'))
            text.chop(1);
    }
    if (text == "-0")
        text = "0";
    out += text;
}

} // namespace

void appendPdfNumber(QByteArray& out, double value, int decimals)
{
    if (!std::isfinite(value))
        value = 0;
    decimals = std::clamp(decimals, 0, int(powersOfTen.size()) - 1);
    const double scaled = value * powersOfTen[std::size_t(decimals)];
    const double rounded = std::round(scaled);
    if (!(std::abs(scaled) < largestScaled) || std::abs(std::abs(scaled - rounded) - 0.5) < halfMargin) {
        appendExact(out, value, decimals);
        return;
    }
    auto units = static_cast<std::int64_t>(std::abs(rounded));
    if (units == 0) {
        out += '0';
        return;
    }
    // Digits from the right: the decimals that are not trailing zeros, then the whole part.
    char buffer[24];
    char* end = buffer + sizeof buffer;
    char* digit = end;
    int places = decimals;
    while (places > 0 && units % 10 == 0) {
        units /= 10;
        --places;
    }
    for (; places > 0; --places) {
        *--digit = char('0' + units % 10);
        units /= 10;
    }
    if (digit != end)
        *--digit = '.';
    do {
        *--digit = char('0' + units % 10);
        units /= 10;
    } while (units > 0);
    if (rounded < 0)
        *--digit = '-';
    out.append(digit, end - digit);
}
