#pragma once

#include "ToolSet.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QUuid>

#include <optional>

// The user's tool sets in panel order, and which of them is active.
struct ToolLibrary
{
    qint64 schemaVersion = 1;
    QList<ToolSet> sets;
    std::optional<QUuid> activeSetID;

    // One empty set "General", active.
    static ToolLibrary makeDefault();
    // The set activeSetID names; the first set when it names none; nothing without sets.
    std::optional<ToolSet> activeSet() const;

    // The record's object form; fromJson throws JsonError and does not migrate.
    QJsonObject toJson() const;
    static ToolLibrary fromJson(const QJsonValue& value, const QString& path = QString());

    bool operator==(const ToolLibrary&) const = default;
};

size_t qHash(const ToolLibrary& library, size_t seed = 0) noexcept;
