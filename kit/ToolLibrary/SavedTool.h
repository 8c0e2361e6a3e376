#pragma once

#include "MarkupModel/Markup.h"
#include "MarkupModel/PageRect.h"
#include "ToolPlacementMode.h"

#include <QList>
#include <QString>
#include <QUuid>

// One tool of the tool library: markups to place again (a stamp) or a look to draw with.
struct SavedTool
{
    QUuid id = QUuid::createUuid();
    QString name;
    ToolPlacementMode mode = ToolPlacementMode::stamp;
    QList<Markup> markups;

    // The union of the page-space bounds of the markups (each one's geometry bounds turned
    // by its rotation); the zero rectangle for none.
    static PageRect combinedBounds(const QList<Markup>& markups);

    bool operator==(const SavedTool&) const = default;
};
