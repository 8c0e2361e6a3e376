#pragma once

#include <QList>
#include <QMap>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <optional>

// The catalogue of rebar bending shapes, by shape code.
class RebarShapes
{
public:
    // One bending shape: its code ("21"), its name and the keys of its dimensions.
    struct Shape
    {
        QString code;
        QString name;
        QStringList dimensions;

        bool operator==(const Shape&) const = default;
    };

    // A dimension label of a drawn bar: its text, the point it belongs to and the direction
    // it is pushed away in (millimetres, like the path).
    struct Label
    {
        QString text;
        QPointF anchor;
        QPointF away;

        bool operator==(const Label&) const = default;
    };

    // A bar drawn for given dimensions: its centre line in millimetres and its labels.
    struct Drawing
    {
        QPainterPath path;
        QList<Label> labels;

        // The bounds of the bar path, grown about their centre to at least 1 mm each way,
        // so that a straight bar still has an extent to fit.
        QRectF inkBox() const;
    };

    // Every shape, in catalogue order.
    static const QList<Shape>& all();
    // The shape whose code equals code; nothing when the catalogue has none.
    static std::optional<Shape> shape(const QString& code);
    // The bar of shape code with the given dimension overrides (mm, or degrees; absent
    // means the catalogue's defaults); nothing for a code that is not in the catalogue.
    static std::optional<Drawing> drawing(const QString& code, const std::optional<QMap<QString, double>>& dims);
};
