#pragma once

#include <QString>
#include <QUuid>

#include <optional>

// One detail of the detail library. Only its identity and name so far; the captured
// drawing and its scale come with the detail library itself.
struct DetailRecord
{
    QUuid id = QUuid::createUuid();
    QString name;
    std::optional<double> mmPerPoint;

    bool operator==(const DetailRecord&) const = default;
};
