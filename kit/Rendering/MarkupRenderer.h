#pragma once

#include "MarkupModel/Hatch.h"
#include "MarkupModel/LineEnding.h"
#include "MarkupModel/LineText.h"
#include "MarkupModel/Markup.h"
#include "MarkupModel/MarkupStyle.h"
#include "MarkupModel/PageRect.h"
#include "Pdf/PdfPage.h"
#include "Symbols/BuiltinSymbol.h"
#include "Symbols/RebarShapes.h"
#include "Symbols/SteelProfiles.h"

#include <QColor>
#include <QList>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QTransform>

#include <optional>

class QPainter;
struct LabelLine;
struct MarkupText;

// The one drawing path for markups: the canvas overlay, previews, tool thumbnails, the
// appearance streams of saved markups, flattened export and printing all call draw().
// No instances and no state between calls (the two snip switches aside, read once).
//
// Coordinates. Every drawer works in the sheet's page space: raw PDF user space of the
// markup's page, unrotated, y up. The caller's painter transform maps page space to the
// target (for a QImage of a page box at scale s: translate(0, height) · scale(s, −s) ·
// translate(−box.x, −box.y); for a PdfPaintDevice the page space is the device space).
// Because y is up, text is drawn under a local flip (PainterHelpers::flipForText).
//
// Painter state while a markup is drawn, set by draw() and relied on by every drawer:
//  - the pen is the stroke state: the style colour, the style line width, round caps and
//    joins, and the style's dash (PainterHelpers::applyLinePattern);
//  - the brush is the fill colour (a solid brush of the style colour);
//  - the painter's opacity is the style opacity.
// Drawers stroke with painter.strokePath(path, painter.pen()) and fill with
// painter.fillPath(path, painter.brush()), never with drawPath (which would do both).
// Fills use the non-zero winding rule: set Qt::WindingFill on paths that are filled or
// clipped to. Where a drawer must switch the dash off (endings, ticks, badges, labels,
// hatches, cell text) it calls PainterHelpers::clearDash inside a save()/restore() pair.
class MarkupRenderer
{
public:
    MarkupRenderer() = delete;

    // The version of what this renderer and WatermarkRenderer draw. A saved appearance
    // records the version it was drawn with and is kept while its record is unchanged:
    // raise this whenever any markup or watermark would draw differently, so that saving
    // draws every appearance again.
    static constexpr int appearanceVersion = 2;

    // ---------------------------------------------------------------------------------
    // Entry
    // ---------------------------------------------------------------------------------

    // Draws one markup. pageRotation is the rotation of the markup's page (any multiple of
    // 90; reduced into 0…359): it turns text, labels and hatches upright for the display.
    // snipBackdrop is the page under the markup, or a null page; only snips use it.
    // pageSafeForAppearance is true when the drawing becomes an annotation's appearance:
    // snips then avoid blend-mode compositing. The painter's state is restored on return.
    static void draw(QPainter& painter, const Markup& markup, int pageRotation, const PdfPage& snipBackdrop = PdfPage(),
                     bool pageSafeForAppearance = false);

    // The inner margin of text boxes, page points.
    static constexpr double textBoxMargin = 3;

    // ceil(h + 2): h the height of the text wrapped at wrapWidth (the text layout of
    // MarkupText, which also draws it).
    static double textHeight(const QString& text, double fontSize, double wrapWidth,
                             const std::optional<MarkupStyle>& style = std::nullopt);
    // max(ceil(w + 2), 20): w the width of the text on unbounded lines.
    static double textNaturalWidth(const QString& text, double fontSize,
                                   const std::optional<MarkupStyle>& style = std::nullopt);
    // Font size of rebar dimension labels: min(max(max(width, height) × 0.09, 5), 12).
    static double rebarLabelFontSize(const PageRect& box);

    // ---------------------------------------------------------------------------------
    // Shared by the kind drawers. Internal to the renderer: public for its tests only.
    // ---------------------------------------------------------------------------------

    // The rotation reduced into 0…359 (a negative remainder gets 360 added).
    static int normalizedRotation(int pageRotation);
    // A page-space vector's display components for a page rotation r:
    // (cos r · x + sin r · y, −sin r · x + cos r · y).
    static QPointF displayComponents(QPointF vector, int pageRotation);
    // The page-space corner of a box that shows at the display's top left, and the box's
    // display size (width and height swapped for rotations 90 and 270).
    static QPointF displayTopLeft(const QRectF& box, int pageRotation);
    static QSizeF displaySize(const QRectF& box, int pageRotation);

    // Region fill of a closed path: nothing without style.fill; a solid fill (non-zero
    // winding) in the fill colour, or with style.hatch the hatch in the fill colour clipped
    // to the path. The caller strokes afterwards. bounds, when given, are the bounds of the
    // whole region when path is only the part of it that can show (the hatch keeps its
    // anchor there).
    static void fillOrHatch(QPainter& painter, const QPainterPath& path, const MarkupStyle& style, int pageRotation,
                            const QRectF& bounds = QRectF());

    // A one-line label on a white backing (alpha 0.85) centred on center (current,
    // already rotated coordinates). fontName "Helvetica" unless a caller says otherwise.
    static void drawBackedLabel(QPainter& painter, const QString& text, QPointF center, double fontSize,
                                const QColor& color, double padding,
                                const QString& fontName = QStringLiteral("Helvetica"));
    // The same for a line already laid out (its own text, size and font).
    static void drawBackedLabel(QPainter& painter, const LabelLine& line, QPointF center, const QColor& color,
                                double padding);
    // How far a label of font size fontSize is pushed from its anchor along the page-space
    // unit direction to clear it: b + 0.6 · f · |dy| + (N / 2) · |dx|, (dx, dy) the
    // direction's display components and N = textNaturalWidth(text, f).
    static double outwardLabelOffset(const QString& text, double fontSize, QPointF direction, double baseClearance,
                                     int pageRotation);
    // The same for a Helvetica line already laid out: a one-line text is measured from it.
    static double outwardLabelOffset(const LabelLine& line, QPointF direction, double baseClearance, int pageRotation);

    // ---------------------------------------------------------------------------------
    // Strokes, line endings, corners and line text (MarkupRendererStrokes.cpp)
    // ---------------------------------------------------------------------------------

    // Label text set into a line, with the markup's style and the label colour.
    struct LineTextRun
    {
        LineText lineText;
        MarkupStyle style;
        QColor color;
        int pageRotation = 0;
        bool operator==(const LineTextRun&) const = default;
    };
    // One placed label: centre (page space), angle (radians, page space), size.
    struct LineTextSlot
    {
        QPointF center;
        double angle = 0;
        double width = 0;
        double height = 0;
        bool operator==(const LineTextSlot&) const = default;
    };

    // Kinds line and arrow: the shaft (inset for closed endings, with line text) and the
    // two endings.
    static void drawLine(QPainter& painter, const Markup& markup, int pageRotation);
    // Kind polyline: the stored points, stopping short of closed endings, with line text.
    static void drawPolyline(QPainter& painter, const Markup& markup, const std::optional<LineTextRun>& labels);
    // One line ending at point, facing outward (a unit vector pointing out of the line).
    static void drawEnding(QPainter& painter, const LineEnding& ending, QPointF at, QPointF outward);
    // The same ending added to paths instead: its filled shapes to fills (non-zero winding),
    // its stroked ones to strokes (a solid pen), so that many endings are drawn at once.
    static void addEnding(QPainterPath& fills, QPainterPath& strokes, const LineEnding& ending, QPointF at,
                          QPointF outward);
    // closedArrow and reverseClosedArrow: the stroke stops short of them by their size.
    static bool isClosedEnding(LineEndingShape shape);
    // A path through points with filleted or chamfered corners.
    static QPainterPath corneredPath(const QList<QPointF>& points, bool closed, const CornerStyle& corner);
    // The markup's line-text run, when it has resolved line text.
    static std::optional<LineTextRun> lineTextRun(const Markup& markup, int pageRotation);
    static QList<LineTextSlot> lineTextSlots(const QList<QPointF>& along, const LineTextRun& labels,
                                             double vertexClearance);
    // Strokes path with gaps where the labels go, then draws the labels. Only labels that
    // can show (inside the painter's clip and device) are drawn.
    static void strokeWithLineText(QPainter& painter, const QPainterPath& path, const QList<QPointF>& along,
                                   const LineTextRun& labels);

    // ---------------------------------------------------------------------------------
    // Hatch patterns (MarkupRendererHatch.cpp)
    // ---------------------------------------------------------------------------------

    // Paints a hatch over bounds (the bounding box of the region the caller has clipped
    // to) in color. Only what can show is generated: the part of bounds inside the
    // painter's clip and device, each pattern keeping its own anchor, so the visible marks
    // are exactly those of the whole pattern.
    static void drawHatch(QPainter& painter, const Hatch& hatch, const QColor& color, const QRectF& bounds,
                          int pageRotation);
    // The hatch of a region (non-zero winding): bounds are the region's, and nothing shows
    // outside it. On a PDF the region becomes a clip; on a raster target the marks are cut
    // at its outline instead (Qt strokes thin lines slowly under a path clip).
    // anchorBounds, when given, stand for the region's bounds (region is then a visible
    // part of a larger one).
    static void drawHatch(QPainter& painter, const Hatch& hatch, const QColor& color, const QPainterPath& region,
                          int pageRotation, const QRectF& anchorBounds = QRectF());
    // The deterministic cell noise of the page-fixed patterns, in [0, 1).
    static double hatchNoise(qint64 column, qint64 row, quint64 pattern);
    static constexpr double minimumHatchSpacing = 1.5;
    static constexpr double minimumHatchLineWidth = 0.1;
    // A hatch whose spacing comes out finer than this many pixels on a raster device is laid
    // as the shade its marks would make: they could show as nothing else.
    static constexpr double finestHatchPeriod = 0.25;

    // ---------------------------------------------------------------------------------
    // Text boxes, callouts and clouds (MarkupRendererText.cpp)
    // ---------------------------------------------------------------------------------

    // The markup's text in its text box, upright for the display; with paintsBox the box's
    // region fill and border first.
    static void drawText(QPainter& painter, const Markup& markup, const QColor& color, int pageRotation,
                         bool paintsBox);
    // The leaders of a callout or of a cloud's note, with their end endings.
    static void drawCalloutLeaders(QPainter& painter, const Markup& markup);
    static void drawCalloutNumber(QPainter& painter, const Markup& markup, int pageRotation);
    static void drawCloud(QPainter& painter, const Markup& markup, const QColor& color, int pageRotation);
    // Lays text out wrapped at the frame's width and draws, from the frame's top edge, the
    // lines that fit its height whole, upright. frame is in the painter's y-up coordinates
    // (its top edge is frame.bottom()). The colour is text.color, else the pen's.
    static void drawTextFrame(QPainter& painter, const MarkupText& text, const QRectF& frame);

    // ---------------------------------------------------------------------------------
    // Triangles and tables (MarkupRendererTables.cpp)
    // ---------------------------------------------------------------------------------

    static void drawTriangle(QPainter& painter, const Markup& markup, const QColor& color, int pageRotation);
    static void drawTable(QPainter& painter, const Markup& markup, const QColor& color, int pageRotation);

    // ---------------------------------------------------------------------------------
    // Measurements (MarkupRendererMeasurement.cpp)
    // ---------------------------------------------------------------------------------

    static void drawMeasurement(QPainter& painter, const Markup& markup, int pageRotation);
    // The angle (radians, from the display's horizontal) at which text along direction
    // reads left to right.
    static double alignedLabelAngle(QPointF direction, int pageRotation);

    // ---------------------------------------------------------------------------------
    // Symbols, rebar shapes, steel sections and group frames (MarkupRendererSymbols.cpp)
    // ---------------------------------------------------------------------------------

    // A catalogue drawing keeps its proportions in the markup's box (its first two points):
    // scaled uniformly to fit, centred, mirrored left to right when symbolFlipped, then
    // turned symbolTurns quarter turns counter-clockwise. transform maps the drawing's units
    // to page space; scale is the fit's scale.
    struct CatalogueFit
    {
        QTransform transform;
        double scale = 0;
    };
    // yDown: the drawing's units run y down (built-in symbols), else y up (millimetres).
    // Absent when the box or the ink box is empty, or the scale is not finite and above 0.
    static std::optional<CatalogueFit> catalogueFit(const QRectF& box, const QRectF& inkBox, qint64 turns, bool flipped,
                                                    bool yDown);

    // The kinds: each looks its drawing up in its catalogue and draws nothing for a name
    // or code the catalogue does not hold.
    static void drawSymbol(QPainter& painter, const Markup& markup);
    static void drawRebar(QPainter& painter, const Markup& markup, int pageRotation);
    static void drawSteelProfile(QPainter& painter, const Markup& markup, int pageRotation);
    static void drawGroupFrame(QPainter& painter, const Markup& markup, int pageRotation);
    // The catalogue drawings fitted into a markup's box.
    static void drawSymbolGeometry(QPainter& painter, const Markup& markup, const BuiltinSymbol& symbol);
    static void drawRebarDrawing(QPainter& painter, const Markup& markup, const RebarShapes::Drawing& drawing,
                                 int pageRotation);
    static void drawSectionDrawing(QPainter& painter, const Markup& markup, const SteelProfiles::Drawing& drawing,
                                   int pageRotation);

    // ---------------------------------------------------------------------------------
    // Snips (MarkupRendererSnip.cpp)
    // ---------------------------------------------------------------------------------

    static void drawSnip(QPainter& painter, const Markup& markup, const PdfPage& backdrop, bool safeForAppearance);
    // Draws a PDF page's content (no annotations, no white paper) in its own unrotated user
    // space under the painter's transform, clip, opacity and composition mode. On a
    // PdfPaintDevice the page is embedded as a form XObject and stays vector; on any other
    // device it is rendered by MuPDF into an image of just the device rectangle that can
    // show, and that image is drawn. Returns false when nothing could be drawn.
    static bool drawPdfPage(QPainter& painter, const PdfPage& page);
    // The composite of a background-removed or tinted snip over the backdrop, made in
    // device pixels so that only the snip's inked pixels change the target. False when it
    // did not draw (too large, or an image could not be made): the ordinary path runs then.
    static bool drawMaskedSnipComposite(QPainter& painter, const Markup& markup, const PdfPage& page,
                                        const PdfPage& backdrop, const std::optional<QColor>& tint, const QRectF& box,
                                        const QTransform& placement);
    // "AMBRELITH_SNIP_DEBUG" and "AMBRELITH_SNIP_MASKED", each read once per process.
    static bool logsSnipCompositing();
    static bool usesMaskedSnipCompositing();
};
