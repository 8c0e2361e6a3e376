#pragma once

#include "SavedTool.h"

#include <QList>
#include <QString>
#include <QUuid>

// A named, ordered set of library tools.
struct ToolSet
{
    QUuid id = QUuid::createUuid();
    QString name;
    QList<SavedTool> tools;

    bool operator==(const ToolSet&) const = default;
};
