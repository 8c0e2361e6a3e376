#pragma once

// Stored markups no person draws but a drawing someone sends may hold: absurd sizes, point
// counts, repetitions and coordinates. Each must open, draw, be measured and be saved back in
// bounded time and memory. Shared by the tests and the benchmarks.

#include "MarkupModel/Markup.h"

#include <QList>
#include <QRectF>
#include <QString>
#include <QUuid>

#include <cmath>
#include <numbers>

struct PathologicalMarkup
{
    QString name;
    Markup markup;
};

namespace pathological {

inline Markup base(MarkupKind kind, int pageIndex)
{
    Markup m;
    m.id = QUuid::createUuid();
    m.pageIndex = pageIndex;
    m.kind = kind;
    m.style.color = MarkupColor{0.8, 0.1, 0.1, 1};
    m.style.lineWidth = 2;
    return m;
}

// A square of the given side round the sheet's centre.
inline QList<PagePoint> square(const QRectF& sheet, double side)
{
    const QPointF c = sheet.center();
    const double h = side / 2;
    return {{c.x() - h, c.y() - h}, {c.x() + h, c.y() - h}, {c.x() + h, c.y() + h}, {c.x() - h, c.y() + h}};
}

// A hand's scribble over the sheet: a slowly widening spiral wound many times, sampled
// count times, with a digitiser's jitter.
inline QList<PagePoint> scribble(const QRectF& sheet, qsizetype count)
{
    QList<PagePoint> points;
    points.reserve(count);
    const QPointF c = sheet.center();
    const double reach = 0.45 * std::min(sheet.width(), sheet.height());
    for (qsizetype i = 0; i < count; ++i) {
        const double t = double(i) / double(count);
        const double angle = 2 * std::numbers::pi * 400 * t;
        const double r = reach * (0.05 + 0.95 * t);
        const double jitter = 0.02 * std::sin(double(i) * 12.9898);
        points.append({c.x() + (r + jitter) * std::cos(angle), c.y() + (r + jitter) * std::sin(angle)});
    }
    return points;
}

// A star of count vertices round the sheet's centre: every other vertex drawn in.
inline QList<PagePoint> star(const QRectF& sheet, qsizetype count)
{
    QList<PagePoint> points;
    points.reserve(count);
    const QPointF c = sheet.center();
    const double reach = 0.45 * std::min(sheet.width(), sheet.height());
    for (qsizetype i = 0; i < count; ++i) {
        const double angle = 2 * std::numbers::pi * double(i) / double(count);
        const double r = reach * (i % 2 ? 0.9 : 1.0);
        points.append({c.x() + r * std::cos(angle), c.y() + r * std::sin(angle)});
    }
    return points;
}

// A ring of count vertices round the sheet's centre, gently waved: a traced outline.
inline QList<PagePoint> wavyRing(const QRectF& sheet, qsizetype count)
{
    QList<PagePoint> points;
    points.reserve(count);
    const QPointF c = sheet.center();
    const double reach = 0.4 * std::min(sheet.width(), sheet.height());
    for (qsizetype i = 0; i < count; ++i) {
        const double angle = 2 * std::numbers::pi * double(i) / double(count);
        const double r = reach * (1 + 0.03 * std::sin(80 * angle));
        points.append({c.x() + r * std::cos(angle), c.y() + r * std::sin(angle)});
    }
    return points;
}

} // namespace pathological

// The table: each a markup on pageIndex of a sheet of the given size (page space).
inline QList<PathologicalMarkup> pathologicalMarkups(const QRectF& sheet, int pageIndex = 0)
{
    using namespace pathological;
    QList<PathologicalMarkup> table;

    Markup cloud = base(MarkupKind::cloud, pageIndex);
    cloud.points = square(sheet, 1e7);
    table.append({QStringLiteral("cloud round a 10^7 square"), cloud});

    Markup pen = base(MarkupKind::pen, pageIndex);
    pen.points = scribble(sheet, 1'000'000);
    table.append({QStringLiteral("pen stroke of 10^6 points"), pen});

    Markup polygon = base(MarkupKind::polygon, pageIndex);
    polygon.points = wavyRing(sheet, 1'000'000);
    polygon.style.fill = MarkupColor{0.2, 0.4, 0.9, 1};
    polygon.style.hatch = Hatch{HatchKind::cross, 6, std::nullopt};
    table.append({QStringLiteral("hatched polygon of 10^6 points"), polygon});

    Markup polyline = base(MarkupKind::polyline, pageIndex);
    polyline.points = scribble(sheet, 1'000'000);
    polyline.style.lineText = LineText{QStringLiteral("GAS"), 40, 6};
    table.append({QStringLiteral("polyline of 10^6 points with line text"), polyline});

    Markup manyArcs = base(MarkupKind::cloud, pageIndex);
    manyArcs.points = star(sheet, 100'000);
    manyArcs.style.cloudArc = 0.5;
    table.append({QStringLiteral("cloud of 10^5 vertices and tiny arcs"), manyArcs});

    Markup hugeArcs = base(MarkupKind::cloud, pageIndex);
    hugeArcs.points = square(sheet, 1e7);
    hugeArcs.style.cloudArc = 1e-3;
    hugeArcs.style.fill = MarkupColor{0.9, 0.9, 0.2, 1};
    hugeArcs.style.hatch = Hatch{HatchKind::diagonal, 4, std::nullopt};
    table.append({QStringLiteral("hatched cloud round a 10^7 square, smallest arcs"), hugeArcs});

    Markup word = base(MarkupKind::text, pageIndex);
    word.points = {{sheet.left() + 100, sheet.top() + 100}, {sheet.left() + 300, sheet.top() + 160}};
    word.text = QString(2'000'000, QLatin1Char('W'));
    word.fontSize = 12;
    table.append({QStringLiteral("a 2,000,000-character word"), word});

    Markup dotted = base(MarkupKind::ellipse, pageIndex);
    const QPointF c = sheet.center();
    dotted.points = {{c.x() - 5e7, c.y() - 5e7}, {c.x() + 5e7, c.y() + 5e7}};
    dotted.style.linePattern = LinePattern::dotted;
    table.append({QStringLiteral("dotted ellipse 10^8 wide"), dotted});

    Markup far = base(MarkupKind::rectangle, pageIndex);
    far.points = {{-1e300, -1e300}, {1e300, 1e300}};
    table.append({QStringLiteral("rectangle at 10^300"), far});

    Markup callout = base(MarkupKind::callout, pageIndex);
    callout.points = {{c.x() - 50, c.y() - 20}, {c.x() + 50, c.y() + 20}};
    for (const PagePoint& head : star(sheet, 100'000)) {
        callout.points.append(head);
        callout.points.append({c.x(), c.y() + 30});
    }
    callout.text = QStringLiteral("many leaders");
    callout.fontSize = 10;
    table.append({QStringLiteral("callout of 10^5 leaders"), callout});

    // Labels that fit its edges: a hundred thousand of them, piled on one another.
    Markup labelled = base(MarkupKind::polyline, pageIndex);
    labelled.points = star(sheet, 100'000);
    labelled.style.lineText = LineText{QStringLiteral("WATER"), 30, 6};
    table.append({QStringLiteral("polyline of 10^5 long edges with line text"), labelled});

    Markup filledArcs = base(MarkupKind::cloud, pageIndex);
    filledArcs.points = star(sheet, 100'000);
    filledArcs.style.cloudArc = 0.5;
    filledArcs.style.fill = MarkupColor{0.2, 0.7, 0.3, 1};
    filledArcs.style.hatch = Hatch{HatchKind::cross, 5, std::nullopt};
    table.append({QStringLiteral("hatched cloud of 10^5 vertices and tiny arcs"), filledArcs});

    Markup dashedArcs = base(MarkupKind::cloud, pageIndex);
    dashedArcs.points = wavyRing(sheet, 100'000);
    dashedArcs.style.linePattern = LinePattern::dashed;
    table.append({QStringLiteral("dashed cloud of 10^5 vertices"), dashedArcs});

    Markup lines = base(MarkupKind::text, pageIndex);
    lines.points = {{sheet.left() + 100, sheet.top() + 300}, {sheet.left() + 400, sheet.top() + 600}};
    lines.text = QStringLiteral("line\n").repeated(200'000);
    lines.fontSize = 10;
    table.append({QStringLiteral("text of 200,000 lines"), lines});

    // The same text in a box tall enough for all of it, its middle across the sheet.
    Markup tall = lines;
    tall.id = QUuid::createUuid();
    tall.points = {{sheet.left() + 100, c.y() - 1.2e6}, {sheet.left() + 400, c.y() + 1.2e6}};
    table.append({QStringLiteral("text of 200,000 lines in a box that holds them"), tall});

    // A table of as many cells as a table may have, each with two lines of text.
    Markup cells = base(MarkupKind::table, pageIndex);
    cells.points = {{sheet.left() + 50, sheet.top() + 50}, {sheet.right() - 50, sheet.bottom() - 50}};
    TableGrid grid = TableGrid::uniform(100, 100, 1);
    for (qsizetype i = 0; i < grid.cells.size(); ++i)
        grid.cells[i].text = QStringLiteral("Cell %1\nsecond line").arg(i);
    cells.table = grid;
    cells.fontSize = 6;
    table.append({QStringLiteral("table of 10,000 cells with text"), cells});

    return table;
}
