#pragma once

#include "MarkupStyle.h"
#include "PageRect.h"

#include <QList>
#include <QString>

#include <optional>

struct Markup;

// Highlighted text of a sheet turned into a textHighlight markup: character boxes of one
// line are joined into runs, and the runs of all lines become the markup's points, two
// corners per run (Markup::textHighlightRects reads them back).
class TextHighlightGeometry
{
public:
    // The largest gap between neighbouring character boxes of one run, as a multiple of the
    // line's thickness.
    static constexpr double runGapRatio = 1.0;

    // The runs of one line's character boxes. Boxes with a zero or non-finite side are
    // dropped, negative sides normalised. The reading direction is the longer side of the
    // boxes' union (the page rotation decides for a nearly square union); boxes closer than
    // the line's thickness along it join.
    static QList<PageRect> runRects(const QList<PageRect>& forCharacterRects, int pageRotation);
    // A new textHighlight markup over the runs with positive sides, the text trimmed (empty
    // means none); nothing when no run is left.
    static std::optional<Markup> markup(const QList<PageRect>& forRunRects, qint64 pageIndex, const MarkupStyle& style,
                                        const std::optional<QString>& text);
};
