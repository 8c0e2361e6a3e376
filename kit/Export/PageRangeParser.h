#pragma once

#include <QList>
#include <QString>

#include <optional>

// Sheet-range text as the user types it ("1-3, 5, 8-"): comma-separated items n, a-b, a-
// and -b with 1-based sheet numbers, read into ascending, duplicate-free 0-based indices,
// and written back from indices. The reading is strict: one bad item rejects the whole
// text, so that a caller never acts on part of what was meant. Pure; any thread.
class PageRangeParser
{
public:
    PageRangeParser() = delete;

    // The 0-based indices the text names, ascending and each once, never empty; none when
    // the text is rejected. Spaces, tabs and other horizontal white space may stand around
    // items and dashes; a line break anywhere spoils the item that holds it. A number is a
    // run of ASCII digits, optionally after a plus sign, that fits 64 bits. Every text is
    // rejected when pageCount is below 1.
    static std::optional<QList<int>> parse(const QString& text, int pageCount);

    // Indices back to range text: duplicates dropped, runs of consecutive indices written
    // "first-last", single ones as their sheet number, joined by ", " ("1-3, 5, 8-9").
    // Negative indices name no sheet and are left out; no indices give the empty string.
    static QString rangeString(const QList<int>& indices);
};
