#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <cstddef>

// Words repeated along a line.
struct LineText
{
    QString text;
    double spacing = 0; // along the line between repeats, page points
    double size = 0;    // font size, points

    // True when the text is empty once white space and line breaks are trimmed.
    bool isEmpty() const { return text.trimmed().isEmpty(); }

    // JSON: {"text", "spacing", "size"}, all required.
    QJsonObject toJson() const;
    static LineText fromJson(const QJsonValue& value, const QString& path = QString());

    bool operator==(const LineText&) const = default;
};

size_t qHash(const LineText& lineText, size_t seed = 0) noexcept;
