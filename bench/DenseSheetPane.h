#pragma once

// One pane over the densest shared sheet with 1,000 small markups (rectangles, lines and
// ellipses spread over it), fitted in a 1600 × 1000 view: the ground of the pointer
// benchmarks of the tools.

#include "BenchPane.h"

#include "Pdf/PdfPage.h"

#include <cmath>
#include <vector>

struct DenseSheetPane : BenchPane
{
    QList<QUuid> ids;
    // The part of the sheet in view, overlay coordinates.
    QRectF page;

    DenseSheetPane()
        : BenchPane(QStringLiteral(AMBRELITH_TESTDATA "/drawings/schematic_A10-MICRO_RevB_A2_notext_dense.pdf"))
    {
        view.fitPage();
        const QRectF box = collection->document().page(0).mediaBox();
        for (int i = 0; i < 1000; ++i) {
            Markup markup;
            markup.kind = i % 3 == 0 ? MarkupKind::rectangle : (i % 3 == 1 ? MarkupKind::line : MarkupKind::ellipse);
            const double x = box.left() + box.width() * ((i * 37) % 100) / 100.0 + (i % 7);
            const double y = box.top() + box.height() * ((i * 61) % 100) / 100.0 + (i % 11);
            markup.points = {{x, y}, {x + 40, y + 25}};
            collection->add(markup, QStringLiteral("Add"));
            ids.append(markup.id);
        }
        page = pageInView();
    }

    // A wavy path across the sheet for pointer moves.
    std::vector<QPointF> path() const
    {
        std::vector<QPointF> points;
        for (int i = 0; i < 4000; ++i) {
            const double t = i / 4000.0;
            points.emplace_back(page.left() + page.width() * t,
                                page.top() + page.height() * (0.5 + 0.45 * std::sin(t * 40)));
        }
        return points;
    }
};
