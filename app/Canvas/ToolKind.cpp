/*
 * Maps each ToolKind to its shortcut letter, its translated display name, its symbol name and the
 * markup kind it draws, and maps a markup kind back to a tool. The three tables are indexed by the
 * kind's underlying value, so their order must follow ToolKind's. A value past a table's end gives
 * an empty answer.
 */
#include "ToolKind.h"

#include <QCoreApplication>

#include <iterator>

QChar ToolKindInfo::shortcutKey(ToolKind kind)
{
    // keys[i] is the shortcut of the kind whose value is i. sizeof counts the terminating null,
    // hence the minus one.
    static constexpr char keys[] = "vtcphylarongidbswmkeq";
    const auto index = static_cast<std::size_t>(kind);
    // A null QChar means the kind has no shortcut.
    return index < sizeof(keys) - 1 ? QChar(keys[index]) : QChar();
}

QString ToolKindInfo::displayName(ToolKind kind)
{
    // These are translation source strings under the context "ToolKind". When no translation is
    // installed, translate returns them unchanged.
    static const char* const names[] = {
        "Select", "Text",      "Callout",      "Pen",      "Highlighter",  "Text highlight", "Line",
        "Arrow",  "Rectangle", "Ellipse",      "Polyline", "Polygon",      "Triangle",       "Cloud",
        "Table",  "Snip",      "Polygon snip", "Measure",  "Measure path", "Measure area",   "Count",
    };
    const auto index = static_cast<std::size_t>(kind);
    if (index >= std::size(names))
        return QString();
    return QCoreApplication::translate("ToolKind", names[index]);
}

QString ToolKindInfo::symbolName(ToolKind kind)
{
    static const char* const names[] = {
        "cursorarrow",
        "character.textbox",
        "text.bubble",
        "scribble.variable",
        "highlighter",
        "character.cursor.ibeam",
        "line.diagonal",
        "arrow.up.right",
        "rectangle",
        "circle",
        "point.topleft.down.to.point.bottomright.curvepath",
        "pentagon",
        "triangle",
        "cloud",
        "tablecells",
        "viewfinder",
        "lasso",
        "ruler",
        "lines.measurement.horizontal",
        "square.dashed.inset.filled",
        "number.circle",
    };
    const auto index = static_cast<std::size_t>(kind);
    // A kind past the table gets an empty name.
    return index < std::size(names) ? QString::fromLatin1(names[index]) : QString();
}

std::optional<MarkupKind> ToolKindInfo::markupKind(ToolKind kind)
{
    // The switch has no default, so a kind added to ToolKind without a case here reaches the final
    // return and gets no markup kind.
    switch (kind) {
    case ToolKind::select:
        return std::nullopt;
    case ToolKind::text:
        return MarkupKind::text;
    case ToolKind::callout:
        return MarkupKind::callout;
    case ToolKind::pen:
        return MarkupKind::pen;
    case ToolKind::highlighter:
        return MarkupKind::highlighter;
    case ToolKind::textHighlight:
        return MarkupKind::textHighlight;
    case ToolKind::line:
        return MarkupKind::line;
    case ToolKind::arrow:
        return MarkupKind::arrow;
    case ToolKind::rectangle:
        return MarkupKind::rectangle;
    case ToolKind::ellipse:
        return MarkupKind::ellipse;
    case ToolKind::polyline:
        return MarkupKind::polyline;
    case ToolKind::polygon:
        return MarkupKind::polygon;
    case ToolKind::triangle:
        return MarkupKind::triangle;
    case ToolKind::cloud:
        return MarkupKind::cloud;
    case ToolKind::table:
        return MarkupKind::table;
    case ToolKind::snip:
    case ToolKind::snipPolygon:
        return MarkupKind::snip;
    case ToolKind::measureLength:
    case ToolKind::measurePath:
    case ToolKind::measureArea:
    case ToolKind::count:
        return MarkupKind::measurement;
    }
    // Reached only for a value that matches no case above.
    return std::nullopt;
}

std::optional<ToolKind> ToolKindInfo::tool(MarkupKind kind)
{
    // Several tool kinds share a markup kind: snip and snipPolygon, and the four measuring tools.
    // The answer is whichever of them allCases yields first. Select maps to no markup kind, so no
    // markup kind ever returns it.
    for (const ToolKind candidate : allCases<ToolKind>()) {
        if (markupKind(candidate) == kind)
            return candidate;
    }
    return std::nullopt;
}
