#pragma once

#include "MarkupModel/MarkupKind.h"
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

#include <optional>

// What the tool bar and the tools know of each tool kind: the one-letter key that picks it
// (lower case), its title, the name of its symbol and the kind of markup it draws.
class ToolKindInfo
{
public:
    static QChar shortcutKey(ToolKind kind);
    static QString displayName(ToolKind kind);
    static QString symbolName(ToolKind kind);
    // Absent only for select.
    static std::optional<MarkupKind> markupKind(ToolKind kind);
    // The first tool kind, in tool-bar order, that draws a markup kind: measurement gives
    // measureLength, snip gives snip; symbols, rebar, group frames and sections none.
    static std::optional<ToolKind> tool(MarkupKind kind);
};
