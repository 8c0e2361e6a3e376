#include "TableGrid.h"

#include "Hasher.h"
#include "JsonObjectReader.h"
#include "JsonObjectWriter.h"

QJsonObject TableGrid::toJson() const
{
    return JsonObjectWriter()
        .set(QStringLiteral("columns"), columns)
        .set(QStringLiteral("rows"), rows)
        .set(QStringLiteral("cells"), cells)
        .set(QStringLiteral("headerRows"), headerRows)
        .object();
}

TableGrid TableGrid::fromJson(const QJsonValue& value, const QString& path)
{
    const JsonObjectReader reader(value, path);
    return {reader.required<QList<double>>(QStringLiteral("columns")),
            reader.required<QList<double>>(QStringLiteral("rows")),
            reader.required<QList<TableCell>>(QStringLiteral("cells")),
            reader.optional<qint64>(QStringLiteral("headerRows"))};
}

size_t qHash(const TableGrid& grid, size_t seed) noexcept
{
    return Hasher(seed).add(grid.columns).add(grid.rows).add(grid.cells).add(grid.headerRows).value();
}
