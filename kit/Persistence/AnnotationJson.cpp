#include "AnnotationJson.h"

#include <QString>

std::optional<QByteArray> AnnotationJson::read(const PdfObject& annotation, const char* key)
{
    const PdfObject value = annotation.get(key);
    // The length is checked on the stored string before anything is decoded, so an oversized entry
    // costs no conversion.
    if (!value.isString() || value.stringLength() > maximumLength)
        return std::nullopt;
    // What this program writes: printable ASCII, the same bytes in every text encoding.
    std::optional<QByteArray> bytes = value.toBytes();
    if (bytes && isPlainAscii(*bytes))
        return bytes;
    // Anything that is not plain ASCII is decoded as a PDF text string and re-encoded as UTF-8; if
    // decoding fails, nothing is returned.
    const std::optional<QString> text = value.toTextString();
    if (!text)
        return std::nullopt;
    return text->toUtf8();
}

AnnotationJson::TooLong::TooLong(qsizetype length) : std::runtime_error("record too long to store"), m_length(length)
{
}

QString AnnotationJson::TooLong::description(const QString& what) const
{
    // Rounds up to whole megabytes: exactly 64 × 2^20 bytes shows as 64, and one byte more shows
    // as 65.
    const auto megabytes = [](qsizetype bytes) { return QString::number((bytes + (1 << 20) - 1) >> 20); };
    return QStringLiteral("%1 is too large to keep in the drawing (%2 MB; at most %3 MB).")
        .arg(what, megabytes(m_length), megabytes(maximumLength));
}

void AnnotationJson::write(PdfObject& annotation, const char* key, const QByteArray& json)
{
    // What is written must read back: the reader refuses anything longer.
    if (json.size() > maximumLength)
        throw TooLong(json.size());
    // The first check avoids escaping a record that is already too long; the second catches a
    // record that only goes over the limit once escaped.
    const QByteArray stored = escapedToAscii(json);
    if (stored.size() > maximumLength)
        throw TooLong(stored.size());
    annotation.putString(key, stored);
}

bool AnnotationJson::isPlainAscii(const QByteArray& json)
{
    for (const char c : json) {
        const auto byte = static_cast<unsigned char>(c);
        // Control characters and DEL fail this test, as does every byte from 0x80 up.
        if (byte < 0x20 || byte >= 0x7f)
            return false;
    }
    return true;
}

QByteArray AnnotationJson::escapedToAscii(const QByteArray& json)
{
    if (isPlainAscii(json))
        return json;

    static const char hex[] = "0123456789abcdef";
    const QString text = QString::fromUtf8(json);
    QByteArray out;
    // The reservation is a guess of one and a half times the input; append grows past it as
    // needed.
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
