#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// What decoding one stored markup may allocate, far above any drawing a person makes: a
// record beyond it is not decoded (the parsed form of a record takes several times its own
// size), and stays in the drawing as it is. Checked on the record's JSON text in one pass
// that allocates nothing.
class MarkupLimits
{
public:
    MarkupLimits() = delete;

    // Points of one markup (a hand's pen stroke holds a few thousand).
    static constexpr qsizetype maximumPoints = 2'000'000;
    // Numbers in one record: the points' coordinates and a margin for everything else.
    static constexpr qsizetype maximumNumbers = 2 * maximumPoints + 100'000;
    // Values of any sort in one record (numbers, strings, lists, objects, …): a point is an
    // object of two numbers.
    static constexpr qsizetype maximumValues = 3 * maximumPoints + 1'000'000;
    // Characters of one text (escapes counted as written). Snip payloads ("snipData") are
    // bounded by the storage's limit on a record instead.
    static constexpr qsizetype maximumTextLength = 8 * 1024 * 1024;
    // Lists and objects inside one another.
    static constexpr int maximumDepth = 64;

    // Why the record exceeds the limits ("2,500,000 points", …); nothing when it is within
    // them (or is no JSON at all: that is for the decoder to find).
    static std::optional<QString> excess(const QByteArray& json);
    // The kind the record names at its top level ("pen", "cloud", …), read without decoding;
    // empty when it names none.
    static QString storedKind(const QByteArray& json);
};
