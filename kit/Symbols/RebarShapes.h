#pragma once

#include <QList>
#include <QMap>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QString>

#include <optional>

// The catalogue of reinforcing-bar bending shapes, by shape code ("S", "L", "SH" …): each
// shape's editable dimensions with their defaults, and the drawing of a bar for given
// dimension values, in millimetres, x right, y up, with one label per dimension. Pure
// functions over a constant table; any thread may call them.
class RebarShapes
{
public:
    RebarShapes() = delete;

    // The largest length a dimension takes: a mesh of this size still has a bounded number of
    // bars and every label a finite integer form.
    static constexpr double maximumLength = 100000;

    // One editable dimension: its key in rebarDims ("A", "theta"), the name shown ("θ"),
    // whether it is an angle (degrees) or a length (mm), and its default value.
    struct Dimension
    {
        QString key;
        QString display;
        bool isAngle = false;
        double defaultValue = 0;

        bool operator==(const Dimension&) const = default;
    };

    struct Shape
    {
        QString code;
        QString name;
        QList<Dimension> dimensions; // in display order

        bool operator==(const Shape&) const = default;
    };

    // A dimension label of a drawn bar: its text, the point of the leg it measures and the
    // unit direction it is pushed away in (millimetres, like the path).
    struct Label
    {
        QString text;
        QPointF anchor;
        QPointF away;

        bool operator==(const Label&) const = default;
    };

    // A bar drawn for given dimensions: its centre line and its labels.
    struct Drawing
    {
        QPainterPath path;
        QList<Label> labels;

        // The path's tight bounds (arcs by their true extent), grown to at least one unit
        // each way: a flat box by max(1 % of its width, 0.5) above and below, then a thin one
        // by max(1 % of its height, 0.5) on either side. Labels do not count.
        QRectF inkBox() const;
    };

    // Every shape, in catalogue order.
    static const QList<Shape>& all();
    // The first shape whose code equals code exactly; nothing otherwise.
    static std::optional<Shape> shape(const QString& code);
    // Each dimension's key with its default value; empty for an unknown code.
    static QMap<QString, double> defaultDimensions(const QString& code);
    // The values the drawing uses: for each of the shape's dimensions the stored value, else
    // the default, clamped; other keys dropped. Empty for an unknown code.
    static QMap<QString, double> resolvedDimensions(const QString& code,
                                                    const std::optional<QMap<QString, double>>& dims);
    // A length held between 10 and maximumLength, an angle between 5 and 85; what is not a
    // number becomes the lower bound.
    static double clamped(double value, bool isAngle);
    // A value as written on the drawing: to the nearest 0.1 (halves away from zero), whole
    // numbers without a decimal ("1000", "0"), others with one ("12.3"); "°" after an angle.
    // Never in the user's locale.
    static QString labelText(double value, bool isAngle);
    // The bar of shape code for the given dimension values; nothing for an unknown code.
    static std::optional<Drawing> drawing(const QString& code, const std::optional<QMap<QString, double>>& dims);
};
