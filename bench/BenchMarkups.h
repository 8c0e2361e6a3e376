#pragma once

// The markups of the large benchmark drawings: 100 per sheet in a 10 × 10 grid over an A1
// sheet, cycling through rectangles, ellipses, lines, arrows, polylines and text boxes.

#include "MarkupModel/Markup.h"

inline Markup benchMarkupAt(int page, int k)
{
    static const MarkupKind kinds[] = {MarkupKind::rectangle, MarkupKind::ellipse,  MarkupKind::line,
                                       MarkupKind::arrow,     MarkupKind::polyline, MarkupKind::text};
    Markup m;
    m.pageIndex = page;
    m.kind = kinds[k % 6];
    const double x = 40 + (k % 10) * 220;
    const double y = 40 + (k / 10) * 160;
    m.points = {{x, y}, {x + 120, y + 40}, {x + 180, y + 100}};
    if (m.kind != MarkupKind::polyline)
        m.points.removeLast();
    if (m.kind == MarkupKind::text)
        m.text = QStringLiteral("Note %1").arg(k);
    m.style.color = MarkupColor{0.8, 0.1, 0.1, 1};
    m.style.lineWidth = 2;
    return m;
}
