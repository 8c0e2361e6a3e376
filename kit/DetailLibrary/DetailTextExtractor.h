#pragma once

#include "MarkupModel/Markup.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

// The search text of a detail, worked out once when the detail is made: the text layer of
// its snipped PDF content, typed markup text and table cells, as tidy lines (single spaces,
// no blank lines), with any extra text of the capture merged in without repeating lines.
class DetailTextExtractor
{
public:
    DetailTextExtractor() = delete;

    // The text of a group of markups, in order; empty when they carry none.
    static QString text(const QList<Markup>& markups);
    // The text of a snip's one-page PDF (its first page); absent when the bytes are no PDF,
    // have no page, or hold no text.
    static std::optional<QString> text(const QByteArray& snipPayload);
    // base extended by the lines of additional it lacks (exact comparison); base unchanged
    // when nothing is left to add.
    static QString merge(const QString& base, const std::optional<QString>& additional);
    // Lines split at any line break (runs count as one), spaces and tabs inside a line
    // collapsed to one space and trimmed at both ends, empty lines dropped, joined by "\n".
    // Other white space (a no-break space) is text and stays.
    static QString normalize(const QString& text);
    // The lines of a text split at any line break, empty pieces dropped.
    static QStringList lines(const QString& text);
};
