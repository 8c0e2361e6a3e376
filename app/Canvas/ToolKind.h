#pragma once

#include "MarkupModel/StoredEnum.h"

#include <QChar>
#include <QString>

// The tools the user picks, in tool-bar order. Stored (remembered tool styles) under the
// case name.
enum class ToolKind {
    select,
    text,
    callout,
    pen,
    highlighter,
    textHighlight,
    line,
    arrow,
    rectangle,
    ellipse,
    polyline,
    polygon,
    triangle,
    cloud,
    table,
    snip,
    snipPolygon,
    measureLength,
    measurePath,
    measureArea,
    count,
};

template <> struct StoredEnumNames<ToolKind>
{
    static constexpr std::array<const char*, 21> names{
        "select", "text",      "callout",     "pen",           "highlighter", "textHighlight", "line",
        "arrow",  "rectangle", "ellipse",     "polyline",      "polygon",     "triangle",      "cloud",
        "table",  "snip",      "snipPolygon", "measureLength", "measurePath", "measureArea",   "count",
    };
};

// The one-letter key that picks a tool kind (lower case) and its title.
class ToolKindInfo
{
public:
    static QChar shortcutKey(ToolKind kind);
    static QString displayName(ToolKind kind);
};
