/*
 * Writes LineText as a JSON object of text, spacing and size, reads it back with all three keys
 * required, and hashes them in that order.
 */
#include "LineText.h"

#include "Hasher.h"
#include "JsonObjectReader.h"
#include "JsonObjectWriter.h"

QJsonObject LineText::toJson() const
{
    return JsonObjectWriter()
        .set(QStringLiteral("text"), text)
        .set(QStringLiteral("spacing"), spacing)
        .set(QStringLiteral("size"), size)
        .object();
}

LineText LineText::fromJson(const QJsonValue& value, const QString& path)
{
    const JsonObjectReader reader(value, path);
    // Text is required but may be empty or only spaces; isEmpty is a separate check, so such text
    // still round-trips unchanged.
    return {reader.required<QString>(QStringLiteral("text")), reader.required<double>(QStringLiteral("spacing")),
            reader.required<double>(QStringLiteral("size"))};
}

size_t qHash(const LineText& lineText, size_t seed) noexcept
{
    return Hasher(seed).add(lineText.text).add(lineText.spacing).add(lineText.size).value();
}
