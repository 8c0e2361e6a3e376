#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <cstddef>

// One sheet scale: how many real-world millimetres one unit of the page's user space (a
// page point, unless the page sets /UserUnit) stands for. A drawing at 1:n is
// n × paperMMPerPoint × the page's user unit.
struct PageCalibration
{
    double mmPerPoint = 0;

    // Millimetres of paper in one point (25.4 / 72): the calibration of a drawing at 1:1.
    static constexpr double paperMMPerPoint = 25.4 / 72;

    // The n of a 1:n drawing scale, on a page whose user space unit is userUnit points.
    double impliedScaleRatio(double userUnit = 1) const { return mmPerPoint / (paperMMPerPoint * userUnit); }
    // "1:100" when the ratio lies within 0.2 % of a whole number of at least 1, else the
    // ratio with one decimal ("1:33.3"). Never follows the locale, never fails.
    QString scaleLabel(double userUnit = 1) const;

    // JSON: {"mmPerPoint": number}, required.
    QJsonObject toJson() const;
    static PageCalibration fromJson(const QJsonValue& value, const QString& path = QString());

    bool operator==(const PageCalibration&) const = default;
};

size_t qHash(const PageCalibration& calibration, size_t seed = 0) noexcept;
