#pragma once

#include <QList>
#include <QRectF>
#include <QString>

// One place where a search text occurs on a sheet: its page, one box per text line it
// covers (in the page's PDF user space) and the words around it, ready to show.
struct TextSearchMatch
{
    int pageIndex = 0;
    QList<QRectF> lineBoxes;
    // The match with up to 18 characters either side, white space collapsed to single spaces.
    QString context;

    bool operator==(const TextSearchMatch&) const = default;
};
