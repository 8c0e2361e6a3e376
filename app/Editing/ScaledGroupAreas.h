#pragma once

#include "MarkupModel/Markup.h"
#include "MarkupModel/PagePoint.h"

#include <QHash>
#include <QList>
#include <QRectF>
#include <QUuid>

#include <optional>

// The scaled groups of one sheet and the areas they cover, for finding the scale that
// governs a point while many markups land on the sheet one after another: the area of a
// group is the combined bounds of all its markups on the sheet (its frame included), and
// its scale that of the first of them met that carries one. A point inside several takes
// the smallest; of equal areas, the group met first. A scale that is not a finite number
// above 0 counts as none.
class ScaledGroupAreas
{
public:
    ScaledGroupAreas() = default;
    // The sheet's markups, in the order they are met.
    explicit ScaledGroupAreas(const QList<Markup>& markups);

    // A markup that now lies on the sheet too.
    void include(const Markup& markup);
    // The scale of the innermost scaled group whose area holds the point (edges included).
    std::optional<double> scaleAt(const PagePoint& point) const;

private:
    struct Group
    {
        QRectF bounds;
        bool hasBounds = false;
        std::optional<double> scale;
        int scaledOrder = -1; // when its first scale was met
    };
    QHash<QUuid, Group> m_groups;
    QList<QUuid> m_scaled; // in the order their scales were met
};
