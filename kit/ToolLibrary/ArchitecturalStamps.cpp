// The architectural stamps of the built-in tool sets: reference bubbles, a view title, grid,
// level and spot-level markers, a north arrow, tags and a boundary line, built from ordinary
// markups directly in tool space (points, y up).
#include "BuiltinToolSets.h"

#include "MarkupModel/CornerStyle.h"
#include "MarkupModel/LinePattern.h"
#include "MarkupModel/MarkupTextAlignment.h"
#include "TextLayout/MarkupText.h"

namespace {

// The text box a text needs, measured with the layout that draws it: the natural width
// (at least 20) and the height wrapped at that width, each with 2 points of air.
QSizeF measured(const QString& text, double fontSize, const MarkupStyle& style)
{
    // The style converts to a TextFace, so font, emphasis and alignment are measured as they will
    // be drawn.
    const TextFace face = style;
    const double w = MarkupText::textNaturalWidth(text, fontSize, face);
    // The height is taken with the text wrapped at its own natural width, so a multi-line text is
    // measured line by line without extra wrapping.
    const double h = MarkupText::textHeight(text, fontSize, w, face);
    return QSizeF(w, h);
}

MarkupStyle inkStyle(double lineWidth)
{
    // Fields not set here keep the defaults of MarkupStyle. Callers add fill, pattern, corner,
    // alignment or bold on top.
    MarkupStyle style;
    style.color = BuiltinToolSets::ink();
    style.lineWidth = lineWidth;
    style.opacity = 1;
    return style;
}

} // namespace

Markup BuiltinToolSets::circle(const PagePoint& center, double diameter, double lineWidth)
{
    Markup markup;
    markup.kind = MarkupKind::ellipse;
    // An ellipse is given by two opposite corners of its bounding square. For example, centre (0,
    // 44) with diameter 24 gives (-12, 32) and (12, 56).
    markup.points = {PagePoint{center.x - diameter / 2, center.y - diameter / 2},
                     PagePoint{center.x + diameter / 2, center.y + diameter / 2}};
    markup.style = inkStyle(lineWidth);
    return markup;
}

Markup BuiltinToolSets::polygon(const QList<PagePoint>& vertices, double lineWidth, bool filled)
{
    Markup markup;
    markup.kind = MarkupKind::polygon;
    markup.points = vertices;
    markup.style = inkStyle(lineWidth);
    // An outline-only polygon leaves the fill at its default; only filled shapes take the ink
    // colour as fill.
    if (filled)
        markup.style.fill = ink();
    return markup;
}

Markup BuiltinToolSets::line(const PagePoint& from, const PagePoint& to, double lineWidth)
{
    Markup markup;
    markup.kind = MarkupKind::line;
    markup.points = {from, to};
    markup.style = inkStyle(lineWidth);
    return markup;
}

Markup BuiltinToolSets::centredText(const QString& text, double fontSize, const PagePoint& center, bool bold)
{
    Markup markup;
    markup.kind = MarkupKind::text;
    markup.text = text;
    markup.fontSize = fontSize;
    markup.style = inkStyle(1);
    markup.style.textAlignment = MarkupTextAlignment::center;
    if (bold)
        markup.style.textBold = true;
    const QSizeF box = measured(text, fontSize, markup.style);
    // The measured box gets 3 points of padding on each side around the centre. For example, a 20
    // by 10 text at (0, 44) spans (-13, 36) to (13, 52).
    markup.points = {PagePoint{center.x - box.width() / 2 - 3, center.y - box.height() / 2 - 3},
                     PagePoint{center.x + box.width() / 2 + 3, center.y + box.height() / 2 + 3}};
    return markup;
}

Markup BuiltinToolSets::leftText(const QString& text, double fontSize, double x0, double y0, bool bold)
{
    Markup markup;
    markup.kind = MarkupKind::text;
    markup.text = text;
    markup.fontSize = fontSize;
    markup.style = inkStyle(1);
    if (bold)
        markup.style.textBold = true;
    const QSizeF box = measured(text, fontSize, markup.style);
    // x0 is the left edge of the text and y0 its vertical centre. For example, a 40 by 9 text at
    // x0 -68, y0 8 spans (-71, 0.5) to (-25, 15.5).
    markup.points = {PagePoint{x0 - 3, y0 - box.height() / 2 - 3},
                     PagePoint{x0 + box.width() + 3, y0 + box.height() / 2 + 3}};
    return markup;
}

QList<Markup> BuiltinToolSets::referenceBubble(const PagePoint& center, double diameter, const QString& upper)
{
    const double d = diameter;
    // Markups come in the order circle, divider, upper text, "S01". The stamps below rely on this
    // order: the upper text is index 2 of the bubble. For diameter 32, the upper text is 9.6
    // points high and centred at y +7.2, and the lower one is 6.72 points high at y -7.2.
    return {circle(center, d, 1.2),
            line(PagePoint{center.x - d / 2, center.y}, PagePoint{center.x + d / 2, center.y}, 0.6),
            centredText(upper, 0.3 * d, PagePoint{center.x, center.y + 0.225 * d}, false),
            centredText(QStringLiteral("S01"), 0.21 * d, PagePoint{center.x, center.y - 0.225 * d}, false)};
}

SavedTool BuiltinToolSets::assemble(const QString& name, ToolPlacementMode mode, QList<Markup> markups,
                                    std::optional<qsizetype> promptIndex)
{
    // Every point is shifted by the centre of the combined bounds. If the bounds ran from x 0 to
    // 40, cx would be 20 and a point at x 0 would move to -20.
    const PageRect b = SavedTool::combinedBounds(markups);
    const double cx = b.x + b.width * 0.5;
    const double cy = b.y + b.height * 0.5;
    for (Markup& markup : markups) {
        for (PagePoint& p : markup.points)
            p = PagePoint{p.x - cx, p.y - cy};
    }
    SavedTool tool;
    tool.name = name;
    tool.mode = mode;
    tool.markups = markups;
    // The index counts from 0 in the list as passed in, so it must name an existing markup. The
    // prompt is read after the shift, which changes points only.
    if (promptIndex)
        tool.promptMarkupID = markups[*promptIndex].id;
    return tool;
}

SavedTool BuiltinToolSets::sectionMarker()
{
    QList<Markup> markups = referenceBubble(PagePoint{0, 0}, 32, QStringLiteral("A"));
    markups.append(polygon({{-12, 16}, {12, 16}, {0, 29}}, 1, true));
    // Index 2 is the bubble's upper text "A".
    return assemble(QStringLiteral("Section marker"), ToolPlacementMode::stamp, markups, 2);
}

SavedTool BuiltinToolSets::elevationMarker()
{
    QList<Markup> markups = referenceBubble(PagePoint{0, 0}, 32, QStringLiteral("1"));
    // The triangle sits to the right of the bubble, where the section marker's sits above it. The
    // prompt is again the upper text, at index 2.
    markups.append(polygon({{16, -9}, {16, 9}, {29, 0}}, 1, true));
    return assemble(QStringLiteral("Elevation marker"), ToolPlacementMode::stamp, markups, 2);
}

SavedTool BuiltinToolSets::detailCallout()
{
    Markup boundary;
    boundary.kind = MarkupKind::rectangle;
    boundary.points = {PagePoint{-52, -26}, PagePoint{8, 26}};
    boundary.style = inkStyle(1);
    boundary.style.linePattern = LinePattern::dashed;
    // The leader line ends at (23.5, 30.4), on the bubble that follows it.
    boundary.style.corner = CornerStyle{CornerTreatment::fillet, 8};
    QList<Markup> markups{boundary, line(PagePoint{8, 26}, PagePoint{23.5, 30.4}, 0.8)};
    markups.append(referenceBubble(PagePoint{36, 34}, 26, QStringLiteral("5")));
    // The boundary and the leader take indices 0 and 1, which pushes the bubble's upper text to
    // index 4.
    return assemble(QStringLiteral("Detail callout"), ToolPlacementMode::stamp, markups, 4);
}

SavedTool BuiltinToolSets::drawingReference()
{
    return assemble(QStringLiteral("Drawing reference"), ToolPlacementMode::stamp,
                    referenceBubble(PagePoint{0, 0}, 28, QStringLiteral("5")), 2);
}

SavedTool BuiltinToolSets::viewTitle()
{
    QList<Markup> markups = referenceBubble(PagePoint{-88, 0}, 28, QStringLiteral("5"));
    markups.append(leftText(QStringLiteral("DETAIL"), 12, -68, 8, true));
    markups.append(leftText(QStringLiteral("SCALE 1:20"), 7, -68, -8, false));
    markups.append(line(PagePoint{-102, -16}, PagePoint{102, -16}, 1.6));
    markups.append(line(PagePoint{-102, -19}, PagePoint{102, -19}, 0.5));
    // Index 4 is the "DETAIL" title, the first markup after the four of the bubble.
    return assemble(QStringLiteral("View title"), ToolPlacementMode::stamp, markups, 4);
}

SavedTool BuiltinToolSets::gridMarker()
{
    // The line starts at y 32, the bottom of the circle of diameter 24 centred at y 44, and runs
    // down from there.
    Markup gridLine = line(PagePoint{0, 32}, PagePoint{0, -56}, 0.6);
    gridLine.style.linePattern = LinePattern::dashDot;
    return assemble(
        QStringLiteral("Grid marker"), ToolPlacementMode::stamp,
        {circle(PagePoint{0, 44}, 24, 1.2), centredText(QStringLiteral("A"), 10, PagePoint{0, 44}, false), gridLine},
        1);
}

SavedTool BuiltinToolSets::levelMarker()
{
    // Index 3 is the "RL 10.500" text, after the line, the open triangle and the "LEVEL 1" text.
    return assemble(QStringLiteral("Level marker"), ToolPlacementMode::stamp,
                    {line(PagePoint{-45, 0}, PagePoint{45, 0}, 0.8), polygon({{9, 10}, {21, 10}, {15, 0}}, 0.8, false),
                     leftText(QStringLiteral("LEVEL 1"), 7, -45, 7, false),
                     leftText(QStringLiteral("RL 10.500"), 7, -45, -7, false)},
                    3);
}

SavedTool BuiltinToolSets::spotLevel()
{
    // Index 1 is the level text. It is left-aligned at x 8, just right of the filled triangle.
    return assemble(
        QStringLiteral("Spot level"), ToolPlacementMode::stamp,
        {polygon({{-5, 9}, {5, 9}, {0, 0}}, 0.8, true), leftText(QStringLiteral("RL 10.500"), 7, 8, 4.5, false)}, 1);
}

SavedTool BuiltinToolSets::northArrow()
{
    // There is no prompt index, so the tool's prompt markup id stays at its default.
    return assemble(QStringLiteral("North arrow"), ToolPlacementMode::stamp,
                    {circle(PagePoint{0, 0}, 44, 1.2), polygon({{0, 19}, {-7, -15}, {0, -8}, {7, -15}}, 0.5, true),
                     centredText(QStringLiteral("N"), 10, PagePoint{0, 30}, true)},
                    std::nullopt);
}

SavedTool BuiltinToolSets::outlineTag(const QList<PagePoint>& outline, const QString& text, const QString& name)
{
    // The outline is drawn first and the text second, so the prompt index is 1 for every tag built
    // here.
    return assemble(name, ToolPlacementMode::stamp,
                    {polygon(outline, 1, false), centredText(text, 8, PagePoint{0, 0}, false)}, 1);
}

SavedTool BuiltinToolSets::wallTag()
{
    return outlineTag({{-18, 0}, {-11, 8}, {11, 8}, {18, 0}, {11, -8}, {-11, -8}}, QStringLiteral("W1"),
                      QStringLiteral("Wall tag"));
}

SavedTool BuiltinToolSets::doorTag()
{
    return assemble(QStringLiteral("Door tag"), ToolPlacementMode::stamp,
                    {circle(PagePoint{0, 0}, 22, 1), centredText(QStringLiteral("D01"), 8, PagePoint{0, 0}, false)}, 1);
}

SavedTool BuiltinToolSets::windowTag()
{
    return assemble(QStringLiteral("Window tag"), ToolPlacementMode::stamp,
                    {polygon({{-13, 0}, {-6.5, 11}, {6.5, 11}, {13, 0}, {6.5, -11}, {-6.5, -11}}, 1, false),
                     centredText(QStringLiteral("W01"), 8, PagePoint{0, 0}, false)},
                    1);
}

SavedTool BuiltinToolSets::roomTag()
{
    // Built by hand because there is no rectangle helper; its style is the same ink style the
    // helpers use.
    Markup outline;
    outline.kind = MarkupKind::rectangle;
    outline.points = {PagePoint{-26, -9}, PagePoint{26, 9}};
    outline.style = inkStyle(1);
    return assemble(QStringLiteral("Room tag"), ToolPlacementMode::stamp,
                    {outline, centredText(QStringLiteral("ROOM 1"), 8, PagePoint{0, 0}, false)}, 1);
}

SavedTool BuiltinToolSets::keynoteTag()
{
    return outlineTag({{-14, 0}, {0, 10}, {14, 0}, {0, -10}}, QStringLiteral("K1"), QStringLiteral("Keynote"));
}

SavedTool BuiltinToolSets::revisionTag()
{
    return assemble(QStringLiteral("Revision tag"), ToolPlacementMode::stamp,
                    {polygon({{-12, -8}, {12, -8}, {0, 12}}, 1, false),
                     centredText(QStringLiteral("1"), 7.5, PagePoint{0, -2}, false)},
                    1);
}

SavedTool BuiltinToolSets::boundaryLine()
{
    Markup boundary = line(PagePoint{-45, 0}, PagePoint{45, 0}, 1.4);
    boundary.style.linePattern = LinePattern::dashDot;
    // The only tool here placed with the style mode rather than as a stamp. It has no prompt.
    return assemble(QStringLiteral("Boundary line"), ToolPlacementMode::style, {boundary}, std::nullopt);
}

ToolSet BuiltinToolSets::architecturalSet()
{
    // The tools appear in the set in the order of this list.
    return ToolSet{architecturalSetID(),
                   QStringLiteral("Architectural"),
                   {sectionMarker(), elevationMarker(), detailCallout(), drawingReference(), viewTitle(), gridMarker(),
                    levelMarker(), spotLevel(), northArrow(), wallTag(), doorTag(), windowTag(), roomTag(),
                    keynoteTag(), revisionTag(), boundaryLine()}};
}
