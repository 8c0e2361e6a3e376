/*
 * Reads and writes the tools' default styles in the application settings. One JSON object under
 * toolStyleDefaultsKey holds a member per tool kind, keyed by the kind's stored name, each with a
 * style and an optional fontSize. stored() reads one member and rejects it whole if any part
 * fails. style() and fontSize() fall back to builtIn() when no usable member exists. setDefault()
 * rewrites only its own kind's member, while the count and table defaults live under keys of their
 * own.
 */
#include "ToolDefaults.h"

#include "Foundation/AppSettings.h"

#include "MarkupModel/JsonError.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

namespace {

// Text highlights and highlighter strokes share one default.
ToolKind entryKind(ToolKind kind)
{
    // Every read and write goes through this, so setting either kind's default changes the other's
    // as well.
    return kind == ToolKind::textHighlight ? ToolKind::highlighter : kind;
}

// The whole stored object; empty when absent or not a JSON object.
QJsonObject storedObject()
{
    const QVariant value = AppSettings::instance().value(ToolDefaults::toolStyleDefaultsKey);
    QByteArray bytes;
    // setDefault writes a string, but a byte array is read too. Any other stored type, or no value
    // at all, counts as no stored defaults.
    if (value.typeId() == QMetaType::QString)
        bytes = value.toString().toUtf8();
    else if (value.typeId() == QMetaType::QByteArray)
        bytes = value.toByteArray();
    else
        return {};
    // Malformed bytes give a null document, which is not an object, so they read as an empty
    // object.
    const QJsonDocument document = QJsonDocument::fromJson(bytes);
    return document.isObject() ? document.object() : QJsonObject();
}

MarkupColor red()
{
    return {0.85, 0.1, 0.1, 1};
}

MarkupColor ink()
{
    return {0.12, 0.12, 0.12, 1};
}

} // namespace

ToolDefaults::Entry ToolDefaults::builtIn(ToolKind kind)
{
    // The base every kind starts from: red, width 1.5, full opacity, and no font size. Each case
    // below changes only what differs from it.
    Entry entry;
    entry.style.color = red();
    entry.style.lineWidth = 1.5;
    entry.style.opacity = 1;
    // entryKind sends textHighlight into the highlighter case.
    switch (entryKind(kind)) {
    case ToolKind::text:
        entry.style.lineWidth = 1;
        entry.fontSize = 12;
        break;
    case ToolKind::callout:
        entry.style.lineWidth = 1;
        entry.style.fill = MarkupColor{1, 1, 1, 0.92};
        entry.style.borderColor = red();
        entry.style.textColor = ink();
        entry.fontSize = 12;
        break;
    case ToolKind::highlighter:
        entry.style.color = {1, 0.8, 0, 1};
        entry.style.lineWidth = 10;
        entry.style.opacity = 0.4;
        break;
    case ToolKind::arrow:
        entry.style.endEnding = LineEnding{LineEndingShape::closedArrow, 9};
        break;
    case ToolKind::triangle:
        entry.fontSize = 10;
        break;
    case ToolKind::cloud:
        entry.style.textColor = ink();
        entry.style.cloudArc = 12;
        entry.fontSize = 12;
        break;
    case ToolKind::table:
        entry.style.color = ink();
        entry.style.lineWidth = 0.75;
        entry.style.fill = MarkupColor{1, 1, 1, 0.94};
        entry.fontSize = 9;
        break;
    case ToolKind::measureLength:
    case ToolKind::measurePath:
    case ToolKind::count:
        entry.style.color = {0, 0.55, 0.24, 1};
        entry.style.lineWidth = 1;
        entry.fontSize = 10;
        break;
    // Kinds such as select, pen, line and rectangle keep the base with no font size. For them,
    // fontSize() returns its fallback of 12.
    default:
        break;
    }
    return entry;
}

std::optional<ToolDefaults::Entry> ToolDefaults::stored(ToolKind kind)
{
    // An absent member, or one that is not an object, gives no stored entry.
    const QJsonValue member = storedObject().value(storedName(entryKind(kind)));
    if (!member.isObject())
        return std::nullopt;
    const QJsonObject object = member.toObject();
    Entry entry;
    try {
        // If the style cannot be read, the whole entry is dropped. The caller then uses the
        // built-in style rather than a partial mix.
        entry.style = MarkupStyle::fromJson(object.value(QStringLiteral("style")), QStringLiteral("style"));
    } catch (const JsonError&) {
        return std::nullopt;
    }
    const QJsonValue size = object.value(QStringLiteral("fontSize"));
    // fontSize may be missing or null, which leaves it absent. Any other non-number rejects the
    // whole entry: with "fontSize":"12", even a readable style is ignored and style() falls back
    // to the built-in one.
    if (size.isDouble() && std::isfinite(size.toDouble()))
        entry.fontSize = size.toDouble();
    else if (!size.isUndefined() && !size.isNull())
        return std::nullopt;
    return entry;
}

MarkupStyle ToolDefaults::style(ToolKind kind)
{
    // A stored style replaces the built-in one whole; no member is merged from builtIn.
    if (const std::optional<Entry> entry = stored(kind))
        return entry->style;
    return builtIn(kind).style;
}

double ToolDefaults::fontSize(ToolKind kind)
{
    // The test is whether a font size is present, not its value, so a stored 0 is returned. A
    // stored pen entry without a font size falls to builtIn(pen), which has none, so the result is
    // 12.
    if (const std::optional<Entry> entry = stored(kind); entry && entry->fontSize)
        return *entry->fontSize;
    return builtIn(kind).fontSize.value_or(12);
}

void ToolDefaults::setDefault(const MarkupStyle& style, std::optional<double> fontSize, ToolKind kind)
{
    QJsonObject member;
    try {
        member.insert(QStringLiteral("style"), style.toJson());
    } catch (const JsonError&) {
        // Nothing is written when either the style or the font size cannot be stored.
        return; // a style without a JSON form leaves the stored defaults as they are
    }
    if (fontSize) {
        // A non-finite size also leaves the settings untouched.
        if (!std::isfinite(*fontSize))
            return;
        member.insert(QStringLiteral("fontSize"), *fontSize);
    }
    // This read-modify-write keeps every other kind's member, unreadable ones included. If the
    // stored value is not a JSON object, it is replaced by an object holding only this member.
    QJsonObject all = storedObject();
    all.insert(storedName(entryKind(kind)), member);
    // It is written as a compact UTF-8 string, which storedObject reads back through its string
    // branch.
    AppSettings::instance().setValue(toolStyleDefaultsKey,
                                     QString::fromUtf8(QJsonDocument(all).toJson(QJsonDocument::Compact)));
}

CountSymbol ToolDefaults::countSymbol()
{
    const QVariant value = AppSettings::instance().value(countSymbolDefaultKey);
    // A value that is not a string, or a name enumFromStoredName does not know, gives the cross.
    if (value.typeId() != QMetaType::QString)
        return CountSymbol::cross;
    return enumFromStoredName<CountSymbol>(value.toString()).value_or(CountSymbol::cross);
}

std::optional<double> ToolDefaults::countSymbolSizePoints()
{
    const double size = AppSettings::instance().number(countSymbolSizeDefaultKey);
    // Any value not above zero counts as no stored size.
    return size > 0 ? std::optional<double>(size) : std::nullopt;
}

void ToolDefaults::setCountDefaults(CountSymbol symbol, double sizePoints)
{
    // The symbol is stored by its stored name, which countSymbol() parses back.
    AppSettings::instance().setValue(countSymbolDefaultKey, storedName(symbol));
    AppSettings::instance().setValue(countSymbolSizeDefaultKey, sizePoints);
}

bool ToolDefaults::tableHasHeaderRow()
{
    const QVariant value = AppSettings::instance().value(tableHasHeaderRowDefaultKey);
    // A missing value, or one that is not a boolean, means a header row.
    return value.typeId() == QMetaType::Bool ? value.toBool() : true;
}
