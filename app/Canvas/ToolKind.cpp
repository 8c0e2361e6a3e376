#include "ToolKind.h"

#include <QCoreApplication>

QChar ToolKindInfo::shortcutKey(ToolKind kind)
{
    static constexpr char keys[] = "vtcphylarongidbswmkeq";
    const auto index = static_cast<std::size_t>(kind);
    return index < sizeof(keys) - 1 ? QChar(keys[index]) : QChar();
}

QString ToolKindInfo::displayName(ToolKind kind)
{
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
