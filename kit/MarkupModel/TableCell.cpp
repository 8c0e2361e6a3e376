/*
 * Writes a table cell's five optional fields to a JSON object, reads them back, and hashes those
 * fields in declaration order.
 */
#include "TableCell.h"

#include "Hasher.h"
#include "JsonObjectReader.h"
#include "JsonObjectWriter.h"

QJsonObject TableCell::toJson() const
{
    return JsonObjectWriter()
        .set(QStringLiteral("text"), text)
        .set(QStringLiteral("alignment"), alignment)
        .set(QStringLiteral("bold"), bold)
        .set(QStringLiteral("columnSpan"), columnSpan)
        .set(QStringLiteral("rowSpan"), rowSpan)
        .object();
}

TableCell TableCell::fromJson(const QJsonValue& value, const QString& path)
{
    const JsonObjectReader reader(value, path);
    // The braced list fills fields in declaration order, so the keys must stay in the order text,
    // alignment, bold, columnSpan, rowSpan. Spans are kept exactly as read, 0 and negatives
    // included; resolvedColumnSpan and TableGrid::normalized treat such values as 1 or absent.
    return {reader.optional<QString>(QStringLiteral("text")),
            reader.optional<MarkupTextAlignment>(QStringLiteral("alignment")),
            reader.optional<bool>(QStringLiteral("bold")), reader.optional<qint64>(QStringLiteral("columnSpan")),
            reader.optional<qint64>(QStringLiteral("rowSpan"))};
}

size_t qHash(const TableCell& cell, size_t seed) noexcept
{
    return Hasher(seed)
        .add(cell.text)
        .add(cell.alignment)
        .add(cell.bold)
        .add(cell.columnSpan)
        .add(cell.rowSpan)
        .value();
}
