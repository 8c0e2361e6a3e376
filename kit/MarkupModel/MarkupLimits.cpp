/*
 * Scans a stored markup's JSON text byte by byte, without parsing it, to find the first limit it
 * exceeds and to read its top-level kind. Both scanners skip whole strings by stepping over
 * backslash escapes, and they track nesting only by counting brackets. Text that is not JSON
 * therefore yields a count or nothing rather than an error. excess keeps running totals and
 * returns as soon as one passes its maximum. storedKind returns at the first "kind" key found at
 * depth one.
 */
#include "MarkupLimits.h"

#include <QLocale>

namespace {

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool startsNumber(char c)
{
    return c == '-' || (c >= '0' && c <= '9');
}

QString counted(qsizetype count, const char* what)
{
    // The English locale groups digits with commas whatever the system locale, so a report reads
    // like "2,500,000 points".
    return QStringLiteral("%1 %2").arg(QLocale(QLocale::English).toString(count), QLatin1String(what));
}

} // namespace

std::optional<QString> MarkupLimits::excess(const QByteArray& json)
{
    const char* s = json.constData();
    const qsizetype n = json.size();
    qsizetype numbers = 0;
    qsizetype values = 0;
    int depth = 0;
    // Whether the string just read is the key "snipData", whose value is a payload.
    bool payloadKey = false;
    // True only while the next token is the value of a "snipData" key; that one string is then
    // exempt from the text length limit.
    bool payloadNext = false;
    for (qsizetype i = 0; i < n; ++i) {
        const char c = s[i];
        if (isSpace(c) || c == ',' || c == ':')
            continue;
        if (c == '"') {
            const qsizetype start = i + 1;
            qsizetype j = start;
            while (j < n && s[j] != '"')
                j += s[j] == '\\' ? 2 : 1;
            const qsizetype length = j - start;
            // A key is followed by a colon.
            qsizetype k = j + 1;
            while (k < n && isSpace(s[k]))
                ++k;
            // A string is taken as a key only when a colon follows it, blanks aside; any other
            // string counts as a value.
            const bool key = k < n && s[k] == ':';
            if (key) {
                payloadKey = length == 8 && qstrncmp(s + start, "snipData", 8) == 0;
            } else {
                ++values;
                if (length > maximumTextLength && !payloadNext)
                    return counted(length, "characters of text");
            }
            // This is set only right after the key "snipData" is read. The value string that
            // follows clears it again, because that string is not a key.
            payloadNext = key && payloadKey;
            i = j;
            continue;
        }
        // Any token other than a string clears the flag, so an object or number given for
        // "snipData" uses up the exemption.
        payloadNext = false;
        if (c == '[' || c == '{') {
            ++values;
            if (++depth > maximumDepth)
                return QStringLiteral("lists nested %1 deep").arg(depth);
            continue;
        }
        if (c == ']' || c == '}') {
            --depth;
            continue;
        }
        // A number or a literal: step over it.
        if (startsNumber(c))
            ++numbers;
        ++values;
        // Moves i to the last byte of the token, and the loop's ++i then steps past it. For
        // "true," i stops on the 'e'.
        while (i + 1 < n && !isSpace(s[i + 1]) && s[i + 1] != ',' && s[i + 1] != ']' && s[i + 1] != '}')
            ++i;
        if (numbers > maximumNumbers)
            return counted(numbers / 2, "points");
        if (values > maximumValues)
            return counted(values, "values");
    }
    return std::nullopt;
}

QString MarkupLimits::storedKind(const QByteArray& json)
{
    // The top level's "kind": the first such key at depth one.
    const char* s = json.constData();
    const qsizetype n = json.size();
    int depth = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const char c = s[i];
        // Brackets inside strings never reach this point, because strings are skipped whole.
        if (c == '[' || c == '{') {
            ++depth;
        } else if (c == ']' || c == '}') {
            --depth;
        } else if (c == '"') {
            const qsizetype start = i + 1;
            qsizetype j = start;
            while (j < n && s[j] != '"')
                j += s[j] == '\\' ? 2 : 1;
            if (depth == 1 && j - start == 4 && qstrncmp(s + start, "kind", 4) == 0) {
                qsizetype k = j + 1;
                // Skips the blanks and the colon between the key and its value.
                while (k < n && (isSpace(s[k]) || s[k] == ':'))
                    ++k;
                if (k < n && s[k] == '"') {
                    qsizetype e = k + 1;
                    // The search for the closing quote stops after 63 bytes. A kind name of 64
                    // bytes or more therefore gives an empty result.
                    while (e < n && s[e] != '"' && e - k < 64)
                        ++e;
                    if (e < n && s[e] == '"')
                        return QString::fromLatin1(s + k + 1, e - k - 1);
                }
                // A top-level "kind" whose value is not a string also gives empty, and no later
                // key is looked at.
                return {};
            }
            i = j;
        }
    }
    return {};
}
