/*
 * Turns a small subset of SVG into SymbolGeometry. parse finds each <path element by text search,
 * and parseAttributes collects its double-quoted attributes. makePath maps those to drawing flags,
 * and parsePathData turns d into move, line, arc and close segments. Anything outside the subset,
 * such as other commands, elliptical or rotated arcs, or bad numbers, throws ParseError, which
 * ends the whole document. number is the single gate for every numeric token.
 */
#include "SVGSymbolParser.h"

#include <QRegularExpression>

#include <charconv>
#include <cmath>
#include <optional>

std::optional<double> SVGSymbolParser::number(const QString& token)
{
    const QByteArray text = token.toLatin1();
    // An empty token is not a number.
    if (text.isEmpty() || token.size() != text.size())
        return std::nullopt;
    const char* begin = text.constData();
    const char* end = begin + text.size();
    // from_chars takes no leading "+", which the standard conversion does.
    if (*begin == '+') {
        ++begin;
        // "+-3" is refused here, since from_chars alone would accept the "-3" left after the plus.
        if (begin == end || *begin == '-')
            return std::nullopt;
    }
    double value = 0;
    const auto [stop, error] = std::from_chars(begin, end, value);
    // The whole token must be consumed, so "1.5px" fails; a value out of range or not finite fails
    // too.
    if (error != std::errc() || stop != end || !std::isfinite(value))
        return std::nullopt;
    return value;
}

QList<SymbolSegment> SVGSymbolParser::parsePathData(const QString& d)
{
    QStringList tokens;
    // Only spaces, commas and newlines separate tokens, so each command letter must stand alone.
    // "M 0 0" reads, while "M0" is one token that is not a number.
    for (const QString& piece : d.split(QRegularExpression(QStringLiteral("[ ,\n]")), Qt::SkipEmptyParts))
        tokens.append(piece);

    QList<SymbolSegment> segments;
    qsizetype index = 0;
    QChar command;
    double currentX = 0;
    double currentY = 0;
    double startX = 0;
    double startY = 0;

    // read takes one number and advances. At the end of the tokens, or on a non-number, it throws,
    // naming the token's index.
    const auto read = [&]() -> double {
        if (index < tokens.size()) {
            if (const std::optional<double> value = number(tokens[index])) {
                ++index;
                return *value;
            }
        }
        throw ParseError(QStringLiteral("expected a number at token ") + QString::number(index) +
                         QStringLiteral(" of ") + d);
    };

    while (index < tokens.size()) {
        const QString& token = tokens[index];
        if (token.size() == 1 && token[0].isLetter()) {
            const QChar letter = token[0];
            // Only absolute upper-case commands are accepted; lower-case letters reach this test
            // and are rejected.
            if (letter != u'M' && letter != u'L' && letter != u'A' && letter != u'Z')
                throw ParseError(QStringLiteral("unsupported path command ") + letter);
            ++index;
            if (letter == u'Z') {
                segments.append(SymbolSegment::close());
                currentX = startX;
                currentY = startY;
                // After Z a number needs a fresh command letter.
                command = QChar();
            } else {
                command = letter;
            }
            continue;
        }
        if (command.isNull())
            throw ParseError(QStringLiteral("number before any command in ") + d);
        if (command == u'M') {
            const double x = read();
            const double y = read();
            segments.append(SymbolSegment::move(x, y));
            startX = currentX = x;
            startY = currentY = y;
            // As in SVG, further coordinate pairs after a move are lines.
            command = u'L';
        } else if (command == u'L') {
            const double x = read();
            const double y = read();
            segments.append(SymbolSegment::line(x, y));
            currentX = x;
            currentY = y;
        } else {
            const double rx = read();
            const double ry = read();
            const double turn = read();
            const double largeArc = read();
            const double sweep = read();
            const double x = read();
            const double y = read();
            // A radius counts by its size, as in SVG.
            if (std::abs(std::abs(rx) - std::abs(ry)) >= 0.0001 || turn != 0)
                throw ParseError(QStringLiteral("elliptical or rotated arcs are unsupported"));
            // (hx, hy) is half the chord and d2 its squared length. An arc whose ends lie closer
            // than 1e-6 adds no segment, but it still moves the current point.
            const double hx = (currentX - x) / 2;
            const double hy = (currentY - y) / 2;
            const double d2 = hx * hx + hy * hy;
            if (d2 > 1e-12) {
                const double radius = std::abs(rx);
                if (radius == 0) {
                    // No radius draws the chord, as SVG does.
                    segments.append(SymbolSegment::line(x, y));
                } else {
                    // A radius too short for the chord is raised to half the chord, giving a half
                    // circle centred on the chord's midpoint.
                    const double r = radius * radius >= d2 ? radius : std::sqrt(d2);
                    const double h2 = std::max(0.0, r * r - d2);
                    // k scales the half chord, turned a quarter, to reach the centre, and the
                    // flags choose which of the two centres. For (0,0) to (10,0) with r² 50, h2 is
                    // 25. With flags 0 and 1, k is 1, so the centre is (5,5).
                    double k = std::sqrt(h2 / d2);
                    if ((largeArc != 0) == (sweep != 0))
                        k = -k;
                    const double mx = (currentX + x) / 2 + k * hy;
                    const double my = (currentY + y) / 2 - k * hx;
                    segments.append(SymbolSegment::arc(mx, my, r, std::atan2(currentY - my, currentX - mx),
                                                       std::atan2(y - my, x - mx), sweep != 0));
                }
            }
            currentX = x;
            currentY = y;
        }
    }
    return segments;
}

QHash<QString, QString> SVGSymbolParser::parseAttributes(const QString& text)
{
    // Only double-quoted values with names made of letters and hyphens are read. A repeated name
    // keeps its last value.
    static const QRegularExpression attribute(QStringLiteral("([A-Za-z-]+)=\"([^\"]*)\""));
    QHash<QString, QString> attributes;
    auto it = attribute.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        attributes.insert(match.captured(1), match.captured(2));
    }
    return attributes;
}

SymbolPath SVGSymbolParser::makePath(const QHash<QString, QString>& attributes)
{
    const auto d = attributes.constFind(QStringLiteral("d"));
    if (d == attributes.constEnd())
        throw ParseError(QStringLiteral("<path> without d"));
    SymbolPath path;
    const auto stroke = attributes.constFind(QStringLiteral("stroke"));
    // A stroke width is set only for a stroke other than "none". Without one, inkBounds adds no
    // stroke margin for that path.
    const bool stroked = stroke != attributes.constEnd() && *stroke != QLatin1String("none");
    const auto dashes = attributes.constFind(QStringLiteral("stroke-dasharray"));
    if (dashes != attributes.constEnd()) {
        static const QRegularExpression separators(QStringLiteral("[ ,]"));
        // Dash entries that are not numbers are dropped; the rest keep their order.
        for (const QString& piece : dashes->split(separators, Qt::SkipEmptyParts)) {
            if (const std::optional<double> value = number(piece))
                path.dashPattern.append(*value);
        }
    }
    path.segments = parsePathData(*d);
    const auto fill = attributes.constFind(QStringLiteral("fill"));
    // A missing fill counts as filled.
    path.isFilled = fill == attributes.constEnd() || *fill != QLatin1String("none");
    path.usesEvenOddFill = attributes.value(QStringLiteral("fill-rule")) == QLatin1String("evenodd");
    if (stroked) {
        const QString width = attributes.value(QStringLiteral("stroke-width"), QStringLiteral("1"));
        // An unreadable stroke-width falls back to 1.
        path.strokeWidth = number(width).value_or(1);
    }
    path.hasRoundCaps = attributes.value(QStringLiteral("stroke-linecap")) == QLatin1String("round");
    path.hasRoundJoins = attributes.value(QStringLiteral("stroke-linejoin")) == QLatin1String("round");
    return path;
}

SymbolGeometry SVGSymbolParser::parse(const QString& svg)
{
    SymbolGeometry geometry;
    qsizetype from = 0;
    while (true) {
        const qsizetype open = svg.indexOf(QLatin1String("<path"), from);
        if (open < 0) {
            // A document without any <path> is rejected, so every geometry returned has at least
            // one path.
            if (geometry.paths.isEmpty())
                throw ParseError(QStringLiteral("no <path> elements"));
            return geometry;
        }
        const qsizetype attributesStart = open + 5;
        // The attributes run to the next '>', whatever it sits in.
        const qsizetype close = svg.indexOf(u'>', attributesStart);
        if (close < 0)
            throw ParseError(QStringLiteral("unterminated <path> element"));
        geometry.paths.append(makePath(parseAttributes(svg.mid(attributesStart, close - attributesStart))));
        from = close + 1;
    }
}
