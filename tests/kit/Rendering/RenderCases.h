#pragma once

// The scenes of the reference images, shared by the raster and the PDF tests: every kind
// the renderer's core draws, each line ending, corner, line pattern, hatch, snip and
// watermark anchor, and the sheets that other rendering suites add to the table (text
// kinds, tables and triangles, measurements, symbols and catalogue drawings).

#include "RenderFixtures.h"
#include "RenderTestSupport.h"

#include "Rendering/MarkupRenderer.h"
#include "Rendering/WatermarkRenderer.h"
#include "SnipEngine/SnipEngine.h"

namespace rendercases {

using namespace rendertest;
using namespace renderfixtures;

inline const QRectF kBox(0, 0, 160, 100);

// How a scene written through the PDF paint device and read back by MuPDF and by poppler
// is held to its raster drawing: both drawn at a scale and halved some times, the mean
// difference and the share of pixels differing by more than a tolerance under their limits.
struct PdfCheck
{
    bool compared = true;
    // Drawn at 4 pixels per point and compared at a quarter of that, which evens out how
    // each renderer anti-aliases and snaps thin lines.
    double scale = 4;
    int tolerance = 40;
    int halvings = 2;
    // Poppler draws thin lines a little darker (stroke adjustment): the mean allows for it,
    // the share of clearly different pixels does not allow a misplaced mark.
    double mean = 6;
    double mupdfShare = 0.01;
    double popplerShare = 0.01;
};

struct Case
{
    QString name;
    int rotation = 0;
    Scene scene;
    // The page box, unrotated; empty for the default (boxFor).
    QRectF box = QRectF();
    // Whether a committed reference image holds the raster drawing.
    bool reference = true;
    PdfCheck pdf = PdfCheck();
};

// Cases that other rendering suites add to the table, built beside the fixtures they share
// with their own tests: a suite's source holds a `const CaseContribution` whose function
// returns its cases. Contributions are made while the program starts, before any test runs.
using CaseList = QList<Case> (*)();

inline QList<CaseList>& contributions()
{
    static QList<CaseList> list;
    return list;
}

struct CaseContribution
{
    explicit CaseContribution(CaseList cases) { contributions().append(cases); }
};

inline Scene markups(QList<Markup> list, int rotation)
{
    return [list, rotation](QPainter& p) {
        for (const Markup& m : list)
            MarkupRenderer::draw(p, m, rotation);
    };
}

inline Markup line(QPointF a, QPointF b, MarkupStyle s)
{
    return markup(MarkupKind::line, {PagePoint::fromQPointF(a), PagePoint::fromQPointF(b)}, s);
}

inline QList<Case> kindCases()
{
    QList<Case> cases;
    const MarkupColor blue = rgb(0.1, 0.25, 0.75);
    const MarkupColor red = rgb(0.85, 0.1, 0.1);

    cases.append(
        {"kind-pen", 0,
         markups({markup(MarkupKind::pen, {{10, 50}, {30, 80}, {50, 30}, {70, 70}, {90, 20}, {120, 60}, {150, 40}},
                         style(blue, 2))},
                 0)});
    {
        MarkupStyle s = style(rgb(1, 0.85, 0), 12, 0.5);
        cases.append({"kind-highlighter", 0,
                      markups({markup(MarkupKind::highlighter, {{15, 20}, {140, 80}, {140, 20}, {15, 80}}, s)}, 0)});
    }
    {
        MarkupStyle s = style(blue, 1.5);
        s.startEnding = LineEnding{LineEndingShape::butt, 10};
        s.endEnding = LineEnding{LineEndingShape::openArrow, 12};
        cases.append({"kind-line", 0, markups({markup(MarkupKind::line, {{15, 20}, {145, 80}}, s)}, 0)});
    }
    // The default head, and an arrow shorter than its head: the head alone.
    cases.append({"kind-arrow", 0,
                  markups({markup(MarkupKind::arrow, {{15, 30}, {140, 30}}, style(red, 1)),
                           markup(MarkupKind::arrow, {{20, 70}, {140, 85}}, style(blue, 4)),
                           markup(MarkupKind::arrow, {{80, 55}, {85, 55}}, style(red, 1))},
                          0)});
    {
        MarkupStyle s = style(blue, 2);
        s.fill = rgb(0.6, 0.8, 1);
        cases.append({"kind-rectangle", 0,
                      markups({markup(MarkupKind::rectangle, {{20, 20}, {70, 80}}, s),
                               markup(MarkupKind::rectangle, {{140, 80}, {90, 30}}, style(red, 1))},
                              0)});
        MarkupStyle hatched = s;
        hatched.hatch = Hatch{HatchKind::diagonal, 6, std::nullopt};
        hatched.fill = rgb(0.1, 0.25, 0.75);
        Markup turned = markup(MarkupKind::rectangle, {{40, 30}, {120, 70}}, hatched);
        turned.rotation = 30;
        cases.append({"kind-rectangle-rotated", 0, markups({turned}, 0)});
    }
    {
        MarkupStyle s = style(red, 2, 0.8);
        s.fill = rgb(1, 0.8, 0.6);
        cases.append({"kind-ellipse", 0, markups({markup(MarkupKind::ellipse, {{20, 15}, {140, 85}}, s)}, 0)});
    }
    {
        MarkupStyle s = style(blue, 1.5);
        s.startEnding = LineEnding{LineEndingShape::closedArrow, 10};
        s.endEnding = LineEnding{LineEndingShape::closedArrow, 10};
        cases.append({"kind-polyline", 0,
                      markups({markup(MarkupKind::polyline, {{15, 15}, {60, 85}, {100, 25}, {145, 80}}, s)}, 0)});
    }
    {
        MarkupStyle s = style(rgb(0.1, 0.5, 0.2), 2);
        s.fill = rgb(0.7, 0.95, 0.7);
        cases.append({"kind-polygon", 0,
                      markups({markup(MarkupKind::polygon, {{20, 20}, {80, 90}, {140, 30}, {90, 50}}, s)}, 0)});
    }
    {
        // Multiply over grey: the grey shows through the yellow.
        MarkupStyle grey = style(rgb(0.5, 0.5, 0.5), 1);
        grey.fill = rgb(0.6, 0.6, 0.6);
        Markup under = markup(MarkupKind::rectangle, {{10, 40}, {150, 60}}, grey);
        Markup highlight = markup(MarkupKind::textHighlight, {{20, 30}, {90, 70}, {100, 35}, {140, 65}},
                                  style(rgb(1, 0.9, 0.1), 1, 1));
        cases.append({"kind-texthighlight", 0, markups({under, highlight}, 0)});
    }
    return cases;
}

inline QList<Case> strokeCases()
{
    QList<Case> cases;
    for (int i = 1; i <= int(LineEndingShape::slash); ++i) {
        const auto shape = LineEndingShape(i);
        MarkupStyle s = style(rgb(0.1, 0.2, 0.6), 1.5);
        s.startEnding = LineEnding{shape, 10};
        s.endEnding = LineEnding{shape, 14};
        cases.append({QStringLiteral("ending-") + storedName(shape), 0,
                      markups({line({20, 30}, {140, 30}, s), line({30, 85}, {130, 50}, s)}, 0)});
    }
    for (CornerTreatment treatment : {CornerTreatment::fillet, CornerTreatment::chamfer}) {
        MarkupStyle s = style(rgb(0.5, 0.1, 0.4), 2);
        s.corner = CornerStyle{treatment, 12};
        s.fill = rgb(0.95, 0.85, 0.95);
        MarkupStyle narrow = s;
        narrow.corner = CornerStyle{treatment, 10};
        cases.append({QStringLiteral("corner-") + storedName(treatment), 0,
                      markups({markup(MarkupKind::rectangle, {{10, 10}, {60, 60}}, s),
                               markup(MarkupKind::rectangle, {{70, 10}, {78, 60}}, narrow),
                               markup(MarkupKind::polygon, {{90, 10}, {150, 20}, {120, 60}}, s),
                               markup(MarkupKind::polyline, {{10, 75}, {60, 95}, {100, 75}, {150, 95}}, s)},
                              0)});
    }
    for (int i = 0; i <= int(LinePattern::longDash); ++i) {
        const auto pattern = LinePattern(i);
        MarkupStyle thick = style(rgb(0.1, 0.1, 0.1), 2);
        thick.linePattern = pattern;
        MarkupStyle thin = thick;
        thin.lineWidth = 0.5;
        MarkupStyle filled = thick;
        filled.fill = rgb(0.9, 0.9, 0.6);
        cases.append({QStringLiteral("pattern-") + storedName(pattern), 0,
                      markups({line({10, 85}, {150, 85}, thick), line({10, 70}, {150, 70}, thin),
                               markup(MarkupKind::ellipse, {{20, 10}, {140, 55}}, filled)},
                              0)});
    }
    {
        MarkupStyle s = style(rgb(0.1, 0.2, 0.6), 1);
        s.lineText = LineText{QStringLiteral("GAS"), 0, 8};
        MarkupStyle coloured = s;
        coloured.textColor = rgb(0.8, 0.1, 0.1);
        coloured.lineText = LineText{QStringLiteral("Water main"), 60, 7};
        cases.append(
            {"linetext-line", 0, markups({line({10, 80}, {150, 80}, s), line({150, 50}, {10, 20}, coloured)}, 0)});
        MarkupStyle cornered = s;
        cornered.corner = CornerStyle{CornerTreatment::fillet, 10};
        cases.append(
            {"linetext-polyline", 0,
             markups({markup(MarkupKind::polyline, {{10, 20}, {70, 85}, {100, 20}, {150, 60}}, cornered)}, 0)});
        // On a page shown turned a quarter clockwise the labels stay upright on the display.
        cases.append(
            {"linetext-rotation90", 90,
             markups({line({30, 10}, {30, 150}, s), line({75, 140}, {75, 20}, s), line({45, 40}, {90, 90}, s)}, 90)});
    }
    return cases;
}

inline Markup hatchShape(HatchKind kind, double spacing)
{
    MarkupStyle s = style(rgb(0.1, 0.1, 0.1), 1.2);
    s.fill = rgb(0.15, 0.2, 0.5);
    s.hatch = Hatch{kind, spacing, std::nullopt};
    return markup(MarkupKind::polygon, {{10, 10}, {150, 15}, {140, 90}, {60, 70}, {20, 92}}, s);
}

inline QList<Case> hatchCases()
{
    QList<Case> cases;
    for (int i = 0; i <= int(HatchKind::roofTiles); ++i) {
        const auto kind = HatchKind(i);
        cases.append({QStringLiteral("hatch-") + storedName(kind), 0, markups({hatchShape(kind, 6)}, 0)});
    }
    for (HatchKind kind : {HatchKind::diagonal, HatchKind::brick, HatchKind::earth}) {
        Markup m = hatchShape(kind, 6);
        m.points = {{10, 10}, {90, 10}, {90, 150}, {10, 150}};
        cases.append(
            {QStringLiteral("hatch-") + storedName(kind) + QStringLiteral("-rotation90"), 90, markups({m}, 90)});
    }
    // A spacing below the minimum draws at 1.5.
    cases.append({"hatch-diagonal-minimum-spacing", 0, markups({hatchShape(HatchKind::diagonal, 0.2)}, 0)});
    return cases;
}

inline Markup snip(QList<PagePoint> corners)
{
    Markup m = markup(MarkupKind::snip, std::move(corners), style(rgb(0, 0, 0), 1));
    m.snipData = snipPdf();
    return m;
}

inline QList<Case> snipCases()
{
    QList<Case> cases;
    // Each scene shows the sheet first, as the canvas does, then the snip over it.
    auto onSheet = [](Markup m, bool appearance = false) -> Scene {
        return [m, appearance](QPainter& p) {
            static const PdfDocument sheet = sheetDocument();
            const PdfPage page = sheet.page(0);
            MarkupRenderer::drawPdfPage(p, page);
            MarkupRenderer::draw(p, m, 0, appearance ? PdfPage() : page, appearance);
        };
    };
    cases.append({"snip-plain", 0, onSheet(snip({{20, 25}, {140, 75}}))});
    {
        Markup m = snip({{30, 10}, {130, 90}});
        m.symbolTurns = 1;
        cases.append({"snip-turned", 0, onSheet(m)});
        m.symbolFlipped = true;
        cases.append({"snip-turned-flipped", 0, onSheet(m)});
    }
    {
        Markup m = snip({{20, 25}, {140, 75}});
        m.snipTint = rgb(0.1, 0.3, 0.9);
        cases.append({"snip-tint", 0, onSheet(m)});
        cases.append({"snip-tint-appearance", 0, onSheet(m, true)});
    }
    {
        Markup m = snip({{20, 25}, {140, 75}});
        m.snipRemovesBackground = true;
        cases.append({"snip-removed-background", 0, onSheet(m)});
        cases.append({"snip-removed-background-appearance", 0, onSheet(m, true)});
        m.rotation = 15;
        cases.append({"snip-removed-background-rotated", 0, onSheet(m)});
    }
    {
        Markup m = snip({{20, 25}, {140, 75}});
        m.style.borderColor = rgb(0.9, 0.2, 0.6);
        m.style.lineWidth = 2;
        m.style.opacity = 0.6;
        cases.append({"snip-border-opacity", 0, onSheet(m)});
    }
    return cases;
}

inline QList<Case> watermarkCases()
{
    QList<Case> cases;
    for (int i = 0; i <= int(WatermarkAnchor::bottomRight); ++i) {
        WatermarkSpec spec;
        spec.text = QStringLiteral("DRAFT");
        spec.color = rgb(0.8, 0.1, 0.1);
        spec.opacity = 0.5;
        spec.angleDegrees = 30;
        spec.scale = 0.4;
        spec.anchor = WatermarkAnchor(i);
        cases.append({QStringLiteral("watermark-") + storedName(spec.anchor), 0,
                      [spec](QPainter& p) { WatermarkRenderer::draw(p, spec, 0, kBox); }});
    }
    {
        WatermarkSpec spec;
        spec.text = QStringLiteral("NOT FOR\n\nCONSTRUCTION");
        spec.color = rgb(0.1, 0.1, 0.5);
        spec.opacity = 0.6;
        spec.angleDegrees = 45;
        spec.anchor = WatermarkAnchor::topLeft;
        spec.scale = 0.5;
        const QRectF turnedBox(0, 0, 100, 160);
        cases.append({"watermark-rotation90-topLeft", 90,
                      [spec, turnedBox](QPainter& p) { WatermarkRenderer::draw(p, spec, 90, turnedBox); }});
    }
    {
        WatermarkSpec spec;
        spec.imageData = pngBytes(orientedImage());
        spec.opacity = 0.8;
        spec.angleDegrees = -20;
        cases.append({"watermark-image", 0, [spec](QPainter& p) { WatermarkRenderer::draw(p, spec, 0, kBox); }});
    }
    return cases;
}

inline const QList<Case>& allCases()
{
    static const QList<Case> cases = [] {
        QList<Case> all;
        all += kindCases();
        all += strokeCases();
        all += hatchCases();
        all += snipCases();
        all += watermarkCases();
        for (CaseList contributed : contributions())
            all += contributed();
        return all;
    }();
    return cases;
}

inline QRectF boxFor(const Case& c)
{
    if (!c.box.isEmpty())
        return c.box;
    // Quarter-turned cases use a portrait page so that they show landscape.
    return (c.rotation == 90 || c.rotation == 270) ? QRectF(0, 0, 100, 160) : kBox;
}

} // namespace rendercases
