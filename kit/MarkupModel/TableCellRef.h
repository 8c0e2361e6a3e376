#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <cstddef>

// The position of one slot of a table grid, 0-based: rows from the top, columns from the
// left, as the page is displayed.
struct TableCellRef
{
    qint64 row = 0;
    qint64 column = 0;

    // JSON: {"row", "column"}, both required.
    QJsonObject toJson() const;
    static TableCellRef fromJson(const QJsonValue& value, const QString& path = QString());

    bool operator==(const TableCellRef&) const = default;
};

size_t qHash(const TableCellRef& ref, size_t seed = 0) noexcept;
