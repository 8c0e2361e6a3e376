#include "AnnotationJson.h"

#include <QString>

std::optional<QByteArray> AnnotationJson::read(const PdfObject& annotation, const char* key)
{
    const PdfObject value = annotation.get(key);
    if (!value.isString() || value.stringLength() > maximumLength)
        return std::nullopt;
    const std::optional<QString> text = value.toTextString();
    if (!text)
        return std::nullopt;
    return text->toUtf8();
}

void AnnotationJson::write(PdfObject& annotation, const char* key, const QByteArray& json)
{
    annotation.putString(key, escapedToAscii(json));
}

QByteArray AnnotationJson::escapedToAscii(const QByteArray& json)
{
    bool plain = true;
    for (const char c : json) {
        if (static_cast<unsigned char>(c) >= 0x7f) {
            plain = false;
            break;
        }
    }
    if (plain)
        return json;

    static const char hex[] = "0123456789abcdef";
    const QString text = QString::fromUtf8(json);
    QByteArray out;
    out.reserve(json.size() + json.size() / 2);
    for (const QChar c : text) {
        const char16_t unit = c.unicode();
        if (unit < 0x7f) {
            out.append(char(unit));
            continue;
        }
        out.append("\\u");
        out.append(hex[(unit >> 12) & 0xf]);
        out.append(hex[(unit >> 8) & 0xf]);
        out.append(hex[(unit >> 4) & 0xf]);
        out.append(hex[unit & 0xf]);
    }
    return out;
}
