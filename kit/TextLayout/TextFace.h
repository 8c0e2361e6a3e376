#pragma once

#include <QString>

#include <optional>

// What a text is set in apart from its size and colour: the font by name with its
// emphasis, and how its lines align. Text layout knows nothing of markups; a markup's
// style converts to a face.
struct TextFace
{
    enum class Alignment { left, center, right };

    std::optional<QString> fontName; // absent: Helvetica
    bool bold = false;
    bool italic = false;
    bool underline = false;
    std::optional<Alignment> alignment; // absent: left

    bool operator==(const TextFace&) const = default;
};
