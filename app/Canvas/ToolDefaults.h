#pragma once

#include "ToolKind.h"

#include "MarkupModel/MarkupStyle.h"
#include "Measurement/CountSymbol.h"

#include <QString>

#include <optional>

// The style each tool starts a new markup with: a built-in style per tool kind, overridden
// by what the user stored as the tool's default, and three small defaults (count symbol,
// count symbol size, table header row). Nothing is kept in memory: every call reads or
// writes the settings, so a default set in one window holds for the next markup drawn in
// any window. Text highlights share the highlighter's entry.
class ToolDefaults
{
public:
    static inline const QString toolStyleDefaultsKey = QStringLiteral("toolStyleDefaults");
    static inline const QString countSymbolDefaultKey = QStringLiteral("countSymbolDefault");
    static inline const QString countSymbolSizeDefaultKey = QStringLiteral("countSymbolSizeDefault");
    static inline const QString tableHasHeaderRowDefaultKey = QStringLiteral("tableHasHeaderRowDefault");

    static MarkupStyle style(ToolKind kind);
    // The stored font size; else the built-in one; else 12.
    static double fontSize(ToolKind kind);
    // Stores a style and font size as the kind's default. Every other stored member stays as
    // it is, one that cannot be read included.
    static void setDefault(const MarkupStyle& style, std::optional<double> fontSize, ToolKind kind);

    static CountSymbol countSymbol();
    // The count symbol's size in page points; absent when none was stored.
    static std::optional<double> countSymbolSizePoints();
    static void setCountDefaults(CountSymbol symbol, double sizePoints);

    static bool tableHasHeaderRow();

    // The tool's style and font size as shipped.
    struct Entry
    {
        MarkupStyle style;
        std::optional<double> fontSize;
        bool operator==(const Entry&) const = default;
    };
    static Entry builtIn(ToolKind kind);
    // The stored entry of a kind, when it is there and reads.
    static std::optional<Entry> stored(ToolKind kind);
};
