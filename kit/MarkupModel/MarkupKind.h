#pragma once

#include "StoredEnum.h"

// What a markup is. Stored under the markup's key "kind" as the case name.
enum class MarkupKind {
    text,         // a text box
    pen,          // a freehand pen stroke
    highlighter,  // a freehand highlighter stroke
    line,         // a straight line
    arrow,        // a line with an arrowhead
    rectangle,
    ellipse,
    polyline,     // an open chain of straight segments
    polygon,      // a closed chain of straight segments
    callout,      // a text box with leaders
    measurement,  // a length, path, area or count measurement, or a legend
    snip,         // an image cut from a sheet, or pasted
    symbol,       // a built-in symbol drawing, placed by name
    rebar,        // a rebar bending shape
    table,
    cloud,        // a revision cloud, with an optional note
    triangle,     // a solved right-angle triangle
    groupFrame,   // the frame of a group: border, background, the group's name and scale
    steelProfile, // a steel or timber section drawn at true size
    textHighlight, // a highlight over text of the sheet
};

template <>
struct StoredEnumNames<MarkupKind>
{
    static constexpr std::array<const char*, 20> names{
        "text",     "pen",        "highlighter", "line",       "arrow",
        "rectangle", "ellipse",   "polyline",    "polygon",    "callout",
        "measurement", "snip",    "symbol",      "rebar",      "table",
        "cloud",    "triangle",   "groupFrame",  "steelProfile", "textHighlight",
    };
};
