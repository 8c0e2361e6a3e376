/*
 * Converts a cell position to and from a JSON object with row and column keys, and hashes row then
 * column.
 */
#include "TableCellRef.h"

#include "Hasher.h"
#include "JsonObjectReader.h"
#include "JsonObjectWriter.h"

QJsonObject TableCellRef::toJson() const
{
    return JsonObjectWriter().set(QStringLiteral("row"), row).set(QStringLiteral("column"), column).object();
}

TableCellRef TableCellRef::fromJson(const QJsonValue& value, const QString& path)
{
    const JsonObjectReader reader(value, path);
    // Row is read first, matching the field order of the braced list.
    return {reader.required<qint64>(QStringLiteral("row")), reader.required<qint64>(QStringLiteral("column"))};
}

size_t qHash(const TableCellRef& ref, size_t seed) noexcept
{
    return Hasher(seed).add(ref.row).add(ref.column).value();
}
