#pragma once

// The one markup factory of the tests: plain markups of a kind over points, rectangles and
// text boxes on a page. Tests set whatever else a case needs on the value they get.

#include "MarkupModel/Markup.h"
#include "MarkupModel/PageRect.h"

#include <QList>
#include <QString>

#include <algorithm>

inline Markup makeMarkup(MarkupKind kind, const QList<PagePoint>& points, int page = 0)
{
    Markup markup;
    markup.kind = kind;
    markup.pageIndex = page;
    markup.points = points;
    return markup;
}

// A rectangle from (x, y), w wide and h high, in page points.
inline Markup rectangleMarkup(int page, double x, double y, double w = 50, double h = 30)
{
    return makeMarkup(MarkupKind::rectangle, {{x, y}, {x + w, y + h}}, page);
}

// A text box (or a callout's or another text kind's box) holding text.
inline Markup textMarkup(int page, const PageRect& box, const QString& text, MarkupKind kind = MarkupKind::text)
{
    Markup markup = makeMarkup(kind, {{box.x, box.y}, {box.x + box.width, box.y + box.height}}, page);
    markup.text = text;
    return markup;
}

// Markups in the order of their ids, to compare sets whose order does not matter.
inline QList<Markup> sortedById(QList<Markup> markups)
{
    std::sort(markups.begin(), markups.end(), [](const Markup& a, const Markup& b) { return a.id < b.id; });
    return markups;
}
