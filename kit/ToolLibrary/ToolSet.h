#pragma once

#include "SavedTool.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QUuid>

// A named, ordered set of library tools.
struct ToolSet
{
    QUuid id = QUuid::createUuid();
    QString name;
    QList<SavedTool> tools;

    // The record's object form; fromJson throws JsonError and does not migrate the markups.
    QJsonObject toJson() const;
    static ToolSet fromJson(const QJsonValue& value, const QString& path = QString());

    bool operator==(const ToolSet&) const = default;
};

size_t qHash(const ToolSet& set, size_t seed = 0) noexcept;
