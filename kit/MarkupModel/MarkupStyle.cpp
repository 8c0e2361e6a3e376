/*
 * Converts a markup's style to and from JSON, hashes it, and turns its text settings into a
 * TextFace. toJson, fromJson and qHash each cover the same eighteen fields in the same order. A
 * field added to the style has to be added to all three, or it will not round-trip or will not
 * affect the hash.
 */
#include "MarkupStyle.h"

#include "Hasher.h"
#include "JsonObjectReader.h"
#include "JsonObjectWriter.h"

QJsonObject MarkupStyle::toJson() const
{
    // Each field is stored under a key equal to its member name.
    return JsonObjectWriter()
        .set(QStringLiteral("color"), color)
        .set(QStringLiteral("lineWidth"), lineWidth)
        .set(QStringLiteral("opacity"), opacity)
        .set(QStringLiteral("linePattern"), linePattern)
        .set(QStringLiteral("fill"), fill)
        .set(QStringLiteral("hatch"), hatch)
        .set(QStringLiteral("startEnding"), startEnding)
        .set(QStringLiteral("endEnding"), endEnding)
        .set(QStringLiteral("borderColor"), borderColor)
        .set(QStringLiteral("fontName"), fontName)
        .set(QStringLiteral("textBold"), textBold)
        .set(QStringLiteral("textItalic"), textItalic)
        .set(QStringLiteral("textUnderline"), textUnderline)
        .set(QStringLiteral("textColor"), textColor)
        .set(QStringLiteral("corner"), corner)
        .set(QStringLiteral("textAlignment"), textAlignment)
        .set(QStringLiteral("lineText"), lineText)
        .set(QStringLiteral("cloudArc"), cloudArc)
        .object();
}

MarkupStyle MarkupStyle::fromJson(const QJsonValue& value, const QString& path)
{
    // The path is handed to the reader along with the value.
    const JsonObjectReader reader(value, path);
    MarkupStyle style;
    // Only color, lineWidth and opacity are read as required; the other fifteen fields are
    // optional.
    style.color = reader.required<MarkupColor>(QStringLiteral("color"));
    style.lineWidth = reader.required<double>(QStringLiteral("lineWidth"));
    style.opacity = reader.required<double>(QStringLiteral("opacity"));
    style.linePattern = reader.optional<LinePattern>(QStringLiteral("linePattern"));
    style.fill = reader.optional<MarkupColor>(QStringLiteral("fill"));
    style.hatch = reader.optional<Hatch>(QStringLiteral("hatch"));
    style.startEnding = reader.optional<LineEnding>(QStringLiteral("startEnding"));
    style.endEnding = reader.optional<LineEnding>(QStringLiteral("endEnding"));
    style.borderColor = reader.optional<MarkupColor>(QStringLiteral("borderColor"));
    style.fontName = reader.optional<QString>(QStringLiteral("fontName"));
    style.textBold = reader.optional<bool>(QStringLiteral("textBold"));
    style.textItalic = reader.optional<bool>(QStringLiteral("textItalic"));
    style.textUnderline = reader.optional<bool>(QStringLiteral("textUnderline"));
    style.textColor = reader.optional<MarkupColor>(QStringLiteral("textColor"));
    style.corner = reader.optional<CornerStyle>(QStringLiteral("corner"));
    style.textAlignment = reader.optional<MarkupTextAlignment>(QStringLiteral("textAlignment"));
    style.lineText = reader.optional<LineText>(QStringLiteral("lineText"));
    style.cloudArc = reader.optional<double>(QStringLiteral("cloudArc"));
    return style;
}

// Hashes exactly the fields that toJson writes, starting from the given seed.
size_t qHash(const MarkupStyle& style, size_t seed) noexcept
{
    return Hasher(seed)
        .add(style.color)
        .add(style.lineWidth)
        .add(style.opacity)
        .add(style.linePattern)
        .add(style.fill)
        .add(style.hatch)
        .add(style.startEnding)
        .add(style.endEnding)
        .add(style.borderColor)
        .add(style.fontName)
        .add(style.textBold)
        .add(style.textItalic)
        .add(style.textUnderline)
        .add(style.textColor)
        .add(style.corner)
        .add(style.textAlignment)
        .add(style.lineText)
        .add(style.cloudArc)
        .value();
}

MarkupStyle::operator TextFace() const
{
    TextFace face;
    // The font name is copied as it is, including when it is unset.
    face.fontName = fontName;
    // Unset bold, italic and underline all read as off.
    face.bold = textBold.value_or(false);
    face.italic = textItalic.value_or(false);
    face.underline = textUnderline.value_or(false);
    // Without an alignment the face keeps the alignment a default TextFace has.
    if (textAlignment) {
        switch (*textAlignment) {
        case MarkupTextAlignment::left: face.alignment = TextFace::Alignment::left; break;
        case MarkupTextAlignment::center: face.alignment = TextFace::Alignment::center; break;
        case MarkupTextAlignment::right: face.alignment = TextFace::Alignment::right; break;
        }
    }
    return face;
}
