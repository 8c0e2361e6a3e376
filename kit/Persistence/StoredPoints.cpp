#include "StoredPoints.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string_view>

namespace {

// A cursor over the record's text.
struct Text
{
    const char* at;
    const char* end;

    bool done() const { return at >= end; }
    char peek() const { return at < end ? *at : '\0'; }
    void skipSpace()
    {
        while (at < end && (*at == ' ' || *at == '\t' || *at == '\n' || *at == '\r'))
            ++at;
    }
    bool take(char c)
    {
        skipSpace();
        if (peek() != c)
            return false;
        ++at;
        return true;
    }
};

// A string's contents without its quotes (the cursor on the opening quote); false at an
// escape when escapes are refused, or at the text's end.
bool readString(Text& text, const char*& from, const char*& to, bool escapes)
{
    if (text.peek() != '"')
        return false;
    ++text.at;
    from = text.at;
    while (!text.done()) {
        const char c = *text.at;
        if (c == '"') {
            to = text.at++;
            return true;
        }
        if (c == '\\') {
            if (!escapes)
                return false;
            text.at += 2;
            continue;
        }
        ++text.at;
    }
    return false;
}

// Past one value of any sort, unchecked (the parser of the rest checks it): strings with
// their escapes, lists and objects to their matching end, anything else to the next
// delimiter.
bool skipValue(Text& text)
{
    text.skipSpace();
    int depth = 0;
    do {
        if (text.done())
            return false;
        const char c = *text.at;
        if (c == '"') {
            const char *from, *to;
            if (!readString(text, from, to, true))
                return false;
        } else if (c == '[' || c == '{') {
            ++depth;
            ++text.at;
        } else if (c == ']' || c == '}') {
            if (depth == 0)
                return false;
            --depth;
            ++text.at;
        } else if (depth == 0) {
            if (c == ',')
                return false;
            while (!text.done() && !std::strchr(",]} \t\n\r", *text.at))
                ++text.at;
        } else {
            ++text.at;
        }
    } while (depth > 0);
    return true;
}

// A JSON number, as the JSON parser reads it: a whole number that fits 64 bits as that
// integer, anything else as the nearest double; nothing when it is no number, not finite,
// or a zero written negative.
std::optional<double> readNumber(Text& text)
{
    text.skipSpace();
    const char* start = text.at;
    const char* p = start;
    if (p < text.end && *p == '-')
        ++p;
    if (p >= text.end || *p < '0' || *p > '9')
        return std::nullopt;
    if (*p == '0')
        ++p;
    else
        while (p < text.end && *p >= '0' && *p <= '9')
            ++p;
    bool whole = true;
    if (p < text.end && *p == '.') {
        whole = false;
        ++p;
        if (p >= text.end || *p < '0' || *p > '9')
            return std::nullopt;
        while (p < text.end && *p >= '0' && *p <= '9')
            ++p;
    }
    const char* mantissaEnd = p;
    if (p < text.end && (*p == 'e' || *p == 'E')) {
        whole = false;
        ++p;
        if (p < text.end && (*p == '+' || *p == '-'))
            ++p;
        if (p >= text.end || *p < '0' || *p > '9')
            return std::nullopt;
        while (p < text.end && *p >= '0' && *p <= '9')
            ++p;
    }
    text.at = p;
    // A zero written negative is left to the JSON parser, which has its own reading of it.
    if (*start == '-' && std::all_of(start + 1, mantissaEnd, [](char c) { return c == '0' || c == '.'; }))
        return std::nullopt;
    if (whole) {
        long long integer = 0;
        const auto [end, error] = std::from_chars(start, p, integer);
        if (error == std::errc() && end == p)
            return double(integer);
    }
    double value = 0;
    const auto [end, error] = std::from_chars(start, p, value);
    if (error != std::errc() || end != p || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// {"x": number, "y": number}, each key once, no other.
std::optional<PagePoint> readPoint(Text& text)
{
    if (!text.take('{'))
        return std::nullopt;
    PagePoint point;
    bool hasX = false, hasY = false;
    for (int member = 0; member < 2; ++member) {
        if (member > 0 && !text.take(','))
            return std::nullopt;
        text.skipSpace();
        const char *from, *to;
        if (!readString(text, from, to, false) || to - from != 1 || !text.take(':'))
            return std::nullopt;
        const std::optional<double> value = readNumber(text);
        if (!value)
            return std::nullopt;
        if (*from == 'x' && !hasX) {
            point.x = *value;
            hasX = true;
        } else if (*from == 'y' && !hasY) {
            point.y = *value;
            hasY = true;
        } else {
            return std::nullopt;
        }
    }
    if (!text.take('}'))
        return std::nullopt;
    return point;
}

std::optional<QList<PagePoint>> readPoints(Text& text)
{
    if (!text.take('['))
        return std::nullopt;
    // Reserved once: a list in the plain form holds no "]" before its end, and one "{" per point.
    const char* close = static_cast<const char*>(std::memchr(text.at, ']', std::size_t(text.end - text.at)));
    if (!close)
        return std::nullopt;
    QList<PagePoint> points;
    points.reserve(std::count(text.at, close, '{'));
    if (text.take(']'))
        return points;
    for (;;) {
        const std::optional<PagePoint> point = readPoint(text);
        if (!point)
            return std::nullopt;
        points.append(*point);
        if (text.take(']'))
            return points;
        if (!text.take(','))
            return std::nullopt;
    }
}

} // namespace

std::optional<StoredPoints::Split> StoredPoints::split(const QByteArray& json)
{
    Text text{json.constData(), json.constData() + json.size()};
    if (!text.take('{'))
        return std::nullopt;
    std::optional<Split> result;
    qsizetype valueStart = -1, valueEnd = -1;
    if (text.take('}'))
        return std::nullopt;
    for (;;) {
        text.skipSpace();
        const char *from, *to;
        if (!readString(text, from, to, true) || !text.take(':'))
            return std::nullopt;
        const std::string_view key(from, std::size_t(to - from));
        if (key.find('\\') != std::string_view::npos)
            return std::nullopt; // an escaped key might spell "points"
        if (key == "points") {
            if (result)
                return std::nullopt;
            text.skipSpace();
            valueStart = text.at - json.constData();
            std::optional<QList<PagePoint>> points = readPoints(text);
            if (!points)
                return std::nullopt;
            valueEnd = text.at - json.constData();
            result.emplace();
            result->points = std::move(*points);
        } else if (!skipValue(text)) {
            return std::nullopt;
        }
        if (text.take('}'))
            break;
        if (!text.take(','))
            return std::nullopt;
    }
    text.skipSpace();
    if (!result || !text.done())
        return std::nullopt;
    result->rest.reserve(json.size() - (valueEnd - valueStart) + 2);
    result->rest.append(json.constData(), valueStart)
        .append("[]")
        .append(json.constData() + valueEnd, json.size() - valueEnd);
    return result;
}
