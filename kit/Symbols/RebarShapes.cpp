#include "RebarShapes.h"

#include <algorithm>

const QList<RebarShapes::Shape>& RebarShapes::all()
{
    // The bending shapes are not bundled yet: every code is unknown.
    static const QList<Shape> table;
    return table;
}

std::optional<RebarShapes::Shape> RebarShapes::shape(const QString& code)
{
    for (const Shape& s : all()) {
        if (s.code == code)
            return s;
    }
    return std::nullopt;
}

std::optional<RebarShapes::Drawing> RebarShapes::drawing(const QString& code,
                                                         const std::optional<QMap<QString, double>>& dims)
{
    Q_UNUSED(dims);
    // Without a shape there is nothing to draw; the shapes' drawings come with the catalogue.
    if (!shape(code))
        return std::nullopt;
    return std::nullopt;
}

QRectF RebarShapes::Drawing::inkBox() const
{
    const QRectF bounds = path.boundingRect();
    const double width = std::max(bounds.width(), 1.0);
    const double height = std::max(bounds.height(), 1.0);
    return QRectF(bounds.center().x() - width / 2, bounds.center().y() - height / 2, width, height);
}
