#pragma once

#include <QString>

#include <optional>

// Simple lists in the plain text of text markups: lines that begin with a bullet ("• ") or
// with a number and ". ". The text editor continues a list after Return, the list commands
// switch bullets or numbering on and off, and the text layout indents wrapped list items
// under their text.
class TextList
{
public:
    // U+2022 and a space.
    static const QString bulletPrefix;

    // The line's list prefix: the bullet, or the number characters at the very start (any
    // script's digits, fractions, numeral letters) followed by ". "; nothing otherwise.
    // Leading white space is not skipped.
    static std::optional<QString> prefix(const QString& ofLine);
    // Bullets on every non-blank line, or, when every non-blank line already has one, none;
    // numbers are replaced by bullets.
    static QString toggledBullets(const QString& text);
    // Numbers 1, 2, … on the non-blank lines, or, when every non-blank line is numbered,
    // none; bullets are replaced by numbers.
    static QString toggledNumbering(const QString& text);
    // The prefix for the line after afterLine when Return is pressed in it: "• " after a
    // bulleted item, the next number after a numbered one; nothing after a line without a
    // prefix or an empty item. A number that is not ASCII digits or does not fit counts as
    // 0, so the next line is numbered 1.
    static std::optional<QString> continuationPrefix(const QString& afterLine);
};
