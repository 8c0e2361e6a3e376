// The renderer's entry and shared rules, strokes and line text, hatches, snip placement and
// watermarks: the behaviours and constants that a picture alone would not pin down.

#include "RenderFixtures.h"
#include "RenderTestSupport.h"

#include "Pdf/PdfPaintDevice.h"
#include "Rendering/LabelLine.h"
#include "Rendering/MarkupRenderer.h"
#include "Rendering/PainterHelpers.h"
#include "Rendering/WatermarkRenderer.h"
#include "SnipEngine/SnipGeometry.h"
#include "TextLayout/MarkupText.h"

#include <QPen>
#include <QRegularExpression>
#include <QTest>

#include <cmath>
#include <numbers>

using namespace rendertest;
using namespace renderfixtures;

namespace {

// The 200 by 200 page that draw() and the watermark tests use. inked() flips rows against its
// height, so page y grows upwards here.
const QRectF kPage(0, 0, 200, 200);

// Rasterises the markups onto kPage at the given scale, each with the same page rotation. They are
// drawn in list order, so later markups paint over earlier ones. The default scale of 2 matches
// the default in inked(), so page points given to inked() land on the pixels that were drawn.
QImage draw(const QList<Markup>& list, int rotation = 0, double scale = 2)
{
    return raster(
        kPage, 0,
        [&](QPainter& p) {
            for (const Markup& m : list)
                MarkupRenderer::draw(p, m, rotation);
        },
        scale);
}

// Paints one hatch alone on a white image through a view transform that the caller chooses.
// Zoomed, shifted and sub-pixel views then reach the same drawHatch call. The hatch colour is
// passed in; the black pen is only what the painter holds before the call.
QImage drawHatch(const Hatch& hatch, const QRectF& bounds, int rotation, const QTransform& view, QSize size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // The view is set before drawing, so the hatch sees the final device scale and offset.
    // hatchWindowMatchesWhole shifts this view to draw only a window of the pattern.
    p.setTransform(view);
    p.setPen(QPen(Qt::black, 1));
    MarkupRenderer::drawHatch(p, hatch, QColor(20, 30, 120), bounds, rotation);
    return image;
}

// Two images count as the same when compare(), with 8 as its third argument, finds no differing
// pixel and a mean difference under 0.05. Differences below that threshold are allowed.
bool identical(const QImage& a, const QImage& b)
{
    const Difference d = compare(a, b, 8);
    return d.differingShare == 0 && d.mean < 0.05;
}

// The darkness of a page point in an image made by draw() at scale.
bool inked(const QImage& image, QPointF page, double scale = 2)
{
    // Page to pixel: x is scaled, and y is flipped against the page height because page y grows
    // upwards while image rows grow downwards. For example, page (105, 100) at scale 4 is pixel
    // (420, 400).
    const QPoint px((page * scale).toPoint().x(), int((kPage.height() - page.y()) * scale));
    const QRgb c = image.pixel(px);
    // A pixel counts as ink when any channel is under 200, so coloured strokes count as well as
    // black.
    return std::min({qRed(c), qGreen(c), qBlue(c)}) < 200;
}

// A rectangle with a 2-point outline and a fill, so that comparisons of rotated and reordered
// boxes cover both the stroke and the fill.
Markup filledRect(QList<PagePoint> corners)
{
    MarkupStyle s = style(rgb(0.2, 0.2, 0.6), 2);
    s.fill = rgb(0.8, 0.8, 0.2);
    return markup(MarkupKind::rectangle, std::move(corners), s);
}

} // namespace

// One Qt Test class. Each private slot is a test, and a slot named X_data supplies the rows that
// slot X fetches.
class TestMarkupRenderer : public QObject
{
    Q_OBJECT

private slots:
    // --- Entry and shared rules ---

    void rebarLabelFontSize_data()
    {
        // The rows pin the lower bound 5 and the upper bound 12. The tall 20 by 100 box gets the
        // same 9 as the 100 by 60 box, so the size does not follow the width alone.
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("height");
        QTest::addColumn<double>("size");
        QTest::newRow("40 x 20: the minimum") << 40.0 << 20.0 << 5.0;
        QTest::newRow("100 x 60") << 100.0 << 60.0 << 9.0;
        QTest::newRow("400 x 100: the maximum") << 400.0 << 100.0 << 12.0;
        QTest::newRow("tall box") << 20.0 << 100.0 << 9.0;
    }
    void rebarLabelFontSize()
    {
        QFETCH(double, width);
        QFETCH(double, height);
        QFETCH(double, size);
        // The box starts at the origin, so only its width and height vary between rows.
        QCOMPARE(MarkupRenderer::rebarLabelFontSize(PageRect{0, 0, width, height}), size);
    }

    // The default arrow head is max(3.5 × line width, 9) long, drawn even when the arrow is
    // shorter than its head (its base then lies behind the start point).
    void defaultArrowHead_data()
    {
        // Checked against max(3.5 × width, 9): a width of 1 gives 3.5, so 9; 2.5 gives 8.75, still
        // 9; 4 gives 14.
        QTest::addColumn<double>("lineWidth");
        QTest::addColumn<double>("head");
        QTest::newRow("thin: 9") << 1.0 << 9.0;
        QTest::newRow("2.5: still 9") << 2.5 << 9.0;
        QTest::newRow("4: 14") << 4.0 << 14.0;
    }
    void defaultArrowHead()
    {
        QFETCH(double, lineWidth);
        QFETCH(double, head);
        // The arrow is 5 points long, shorter than every head in the table.
        const Markup arrow = markup(MarkupKind::arrow, {{100, 100}, {105, 100}}, style(rgb(0, 0, 0), lineWidth));
        const QImage image = draw({arrow}, 0, 4);
        // At scale 4, this checks ink 0.6 point inside the head's base (96.6 for the 9-point head)
        // and no ink 1.5 points behind the base. The last check finds no ink 1.5 points past the
        // tip, so the tip stops at the end point.
        QVERIFY(inked(image, {105 - head + 0.6, 100}, 4));
        QVERIFY(!inked(image, {105 - head - 1.5, 100}, 4));
        QVERIFY(!inked(image, {106.5, 100}, 4));
    }

    // Dash lengths are the pattern's units times max(lineWidth, 0.75), as absolute lengths in
    // page points whatever the target (Qt counts them in pen widths).
    void dashLengths_data()
    {
        // Expected absolute lengths are the pattern's units times max(width, 0.75). Dotted at 0.5
        // uses 0.75, so units 0.01 and 2.5 give 0.0075 and 1.875. Dashed at 2 comes from units 4
        // and 3, and long dash at 3 comes from units 9 and 4.
        QTest::addColumn<int>("pattern");
        QTest::addColumn<double>("lineWidth");
        QTest::addColumn<QList<double>>("lengths");
        QTest::newRow("dotted at 0.5 uses 0.75") << int(LinePattern::dotted) << 0.5 << QList<double>{0.0075, 1.875};
        QTest::newRow("dashed at 2") << int(LinePattern::dashed) << 2.0 << QList<double>{8, 6};
        QTest::newRow("dashDot at 1") << int(LinePattern::dashDot) << 1.0 << QList<double>{6, 2.5, 0.01, 2.5};
        QTest::newRow("longDash at 3") << int(LinePattern::longDash) << 3.0 << QList<double>{27, 12};
    }
    void dashLengths()
    {
        QFETCH(int, pattern);
        QFETCH(double, lineWidth);
        QFETCH(QList<double>, lengths);
        QPen pen;
        pen.setWidthF(lineWidth);
        // Qt multiplies dash entries by the pen width, so the helper must store absolute length
        // divided by the actual width. For dotted at 0.5 the first entry is 0.0075 / 0.5 = 0.015,
        // and multiplying back by lineWidth must give the table's length.
        PainterHelpers::applyLinePattern(pen, LinePattern(pattern), lineWidth);
        const QList<qreal> units = pen.dashPattern();
        QCOMPARE(units.size(), lengths.size());
        for (qsizetype i = 0; i < units.size(); ++i)
            QVERIFY(std::abs(units[i] * lineWidth - lengths[i]) < 1e-9);

        // The PDF gets the same absolute lengths from a drawn line.
        MarkupStyle s = style(rgb(0, 0, 0), lineWidth);
        s.linePattern = LinePattern(pattern);
        // pdfPage draws onto a PDF page and hands back the page's content stream in content.
        QByteArray content;
        pdfPage(
            kPage, 0,
            [&](QPainter& p) {
                MarkupRenderer::draw(p, markup(MarkupKind::line, {{10, 10}, {150, 10}}, s), 0);
            },
            &content);
        // Each length is written with 6 significant digits and regex-escaped, because its decimal
        // point would otherwise match any character.
        QStringList numbers;
        for (double l : lengths)
            numbers << QRegularExpression::escape(QString::number(l, 'g', 6));
        // Matches the PDF dash operator with phase 0 and any spacing. Dashed at 2 must appear as
        // "[8 6] 0 d", so the PDF carries the same absolute lengths as the raster pen.
        const QRegularExpression dash(QStringLiteral("\\[\\s*") + numbers.join(QStringLiteral("\\s+")) +
                                      QStringLiteral("\\s*\\]\\s*0\\s+d"));
        QVERIFY2(QString::fromLatin1(content).contains(dash), content.constData());
    }

    // A rotation turns the markup about the centre of its stored points.
    void rotationTurnsAboutTheCentre()
    {
        // A 100 by 20 box centred on (100, 100), turned 90 about that centre, must cover x 90..110
        // and y 50..150. That is the second box drawn without rotation.
        Markup turned = filledRect({{50, 90}, {150, 110}});
        turned.rotation = 90;
        QVERIFY(identical(draw({turned}), draw({filledRect({{90, 50}, {110, 150}})})));
        // Rotation 0 must draw the same as the unrotated box.
        Markup none = filledRect({{50, 90}, {150, 110}});
        none.rotation = 0;
        QVERIFY(identical(draw({none}), draw({filledRect({{50, 90}, {150, 110}})})));
    }

    // Any two opposite corners, in either order and whichever diagonal they span, give the same
    // normalised rectangle.
    void rectangleFromAnyCorner()
    {
        QVERIFY(identical(draw({filledRect({{150, 120}, {40, 30}})}), draw({filledRect({{40, 30}, {150, 120}})})));
        QVERIFY(identical(draw({filledRect({{40, 120}, {150, 30}})}), draw({filledRect({{40, 30}, {150, 120}})})));
    }

    void degenerateDrawsNothing_data()
    {
        // Every row must leave the page blank. The zero-length line carries a circle start and a
        // closed arrow end, so its endings must vanish with it.
        QTest::addColumn<Markup>("markup");
        MarkupStyle ends = style(rgb(0, 0, 0), 2);
        ends.startEnding = LineEnding{LineEndingShape::circle, 10};
        ends.endEnding = LineEnding{LineEndingShape::closedArrow, 10};
        QTest::newRow("polygon of 2 points") << markup(MarkupKind::polygon, {{10, 10}, {100, 100}});
        QTest::newRow("pen of 1 point") << markup(MarkupKind::pen, {{10, 10}});
        QTest::newRow("line of length 0, endings too") << markup(MarkupKind::line, {{50, 50}, {50, 50}}, ends);
        QTest::newRow("rectangle of 1 point") << markup(MarkupKind::rectangle, {{10, 10}});
        QTest::newRow("ellipse of no points") << markup(MarkupKind::ellipse, {});
        QTest::newRow("snip without data") << markup(MarkupKind::snip, {{10, 10}, {100, 100}});
        Markup badSnip = markup(MarkupKind::snip, {{10, 10}, {100, 100}});
        badSnip.snipData = QByteArray("not a pdf");
        QTest::newRow("snip with unreadable data") << badSnip;
        Markup flatSnip = markup(MarkupKind::snip, {{10, 10}, {100, 10}});
        // Valid snip data: here only the zero-height box can be the reason nothing is drawn.
        flatSnip.snipData = snipPdf();
        QTest::newRow("snip in a flat box") << flatSnip;
    }
    void degenerateDrawsNothing()
    {
        QFETCH(Markup, markup);
        // An ink share of exactly 0 means not one pixel was touched.
        QCOMPARE(inkShare(draw({markup})), 0.0);
    }

    // Neither style sets a fill, so the cross hatch in the second style must change nothing.
    void hatchNeedsAFill()
    {
        MarkupStyle plain = style(rgb(0, 0, 0), 1);
        MarkupStyle hatched = plain;
        hatched.hatch = Hatch{HatchKind::cross, 4, std::nullopt};
        const QImage a = draw({markup(MarkupKind::rectangle, {{20, 20}, {180, 180}}, plain)});
        const QImage b = draw({markup(MarkupKind::rectangle, {{20, 20}, {180, 180}}, hatched)});
        QVERIFY(identical(a, b));
    }

    // Whatever a kind does to the painter, the caller gets its state back.
    void painterStateRestored()
    {
        // The painter starts with a distinct pen, brush, opacity and a y-flipped half scale, so
        // any change that leaks after a draw shows in the checks below.
        QImage image(100, 100, QImage::Format_ARGB32_Premultiplied);
        QPainter p(&image);
        const QPen pen(Qt::green, 3);
        p.setPen(pen);
        p.setBrush(Qt::red);
        p.setOpacity(0.7);
        p.setTransform(QTransform::fromScale(0.5, -0.5));
        QList<Markup> all;
        // One style carries a fill, a hatch, line text and a dash pattern, so each of those
        // drawing steps runs on the markups below.
        MarkupStyle s = style(rgb(0.1, 0.2, 0.3), 2, 0.5);
        s.fill = rgb(1, 0, 0);
        s.hatch = Hatch{HatchKind::concrete, 3, std::nullopt};
        s.lineText = LineText{QStringLiteral("X"), 0, 6};
        s.linePattern = LinePattern::dashed;
        Markup rotated = markup(MarkupKind::rectangle, {{10, 10}, {80, 80}}, s);
        rotated.rotation = 20;
        all << rotated << markup(MarkupKind::line, {{0, 0}, {90, 90}}, s)
            << markup(MarkupKind::textHighlight, {{0, 0}, {50, 50}}, s);
        // A tinted snip from valid data is added, so the snip drawing steps also run against the
        // same state checks.
        Markup tinted = markup(MarkupKind::snip, {{10, 10}, {90, 60}}, s);
        tinted.snipData = snipPdf();
        tinted.snipTint = rgb(0, 0, 1);
        all << tinted;
        // The state is checked after each markup rather than once at the end, so a leak in one
        // kind cannot be hidden by a later draw. Composition mode and clipping are checked as
        // well.
        for (const Markup& m : all) {
            MarkupRenderer::draw(p, m, 90);
            QCOMPARE(p.pen(), pen);
            QCOMPARE(p.brush().color(), QColor(Qt::red));
            QCOMPARE(p.opacity(), 0.7);
            QCOMPARE(p.worldTransform(), QTransform::fromScale(0.5, -0.5));
            QCOMPARE(p.compositionMode(), QPainter::CompositionMode_SourceOver);
            QVERIFY(!p.hasClipping());
        }
    }

    // --- Text boxes ---

    void fittingBoxToText_data()
    {
        // The rows take in -90 and 450, which lie outside 0..359, alongside the four quarter
        // turns.
        QTest::addColumn<int>("rotation");
        for (int r : {0, 90, 180, 270, -90, 450})
            QTest::newRow(qPrintable(QString::number(r))) << r;
    }
    void fittingBoxToText()
    {
        QFETCH(int, rotation);
        // The first two points are the text box and the rest form the leader, which the mid(2)
        // check below expects to be kept.
        Markup callout = markup(MarkupKind::callout, {{100, 100}, {180, 140}, {40, 40}, {60, 60}});
        callout.text = QStringLiteral("AB");
        const Markup fitted = callout.fittingBoxToText(rotation);
        // The expected box is the natural width at 12 points plus 6, by the text height at that
        // width plus 6, as seen on the turned display.
        const double natural = MarkupRenderer::textNaturalWidth(QStringLiteral("AB"), 12);
        const double height = MarkupRenderer::textHeight(QStringLiteral("AB"), 12, natural) + 6;
        const QRectF before = callout.textBox().qRectF();
        const QRectF after = fitted.textBox().qRectF();
        // The size and top-left are measured in display terms, so at each rotation the fitted box
        // keeps the corner the reader sees as top-left.
        QCOMPARE(MarkupRenderer::displaySize(after, rotation), QSizeF(natural + 6, height));
        QCOMPARE(MarkupRenderer::displayTopLeft(after, rotation), MarkupRenderer::displayTopLeft(before, rotation));
        QCOMPARE(fitted.points.mid(2), callout.points.mid(2)); // the leader stays

        // A rectangle with text is not a text box kind, so fittingBoxToText must hand it back
        // unchanged.
        Markup rectangle = markup(MarkupKind::rectangle, {{100, 100}, {180, 140}});
        rectangle.text = QStringLiteral("AB");
        QCOMPARE(rectangle.fittingBoxToText(rotation), rectangle);
    }

    void settingDisplaySize_data()
    {
        QTest::addColumn<int>("rotation");
        QTest::addColumn<QRectF>("expected");
        // Box (10, 20, 100, 50): maxX 110, maxY 70; display size 30 x 40.
        QTest::newRow("0") << 0 << QRectF(10, 30, 30, 40);
        // At 90 the anchor is (minX, minY) and the display width runs along the page's y: x
        // 10..50, y 20..50.
        QTest::newRow("90") << 90 << QRectF(10, 20, 40, 30);
        // At 180 the anchor is (maxX, minY): x 80..110, y 20..60.
        QTest::newRow("180") << 180 << QRectF(80, 20, 30, 40);
        // At 270 the anchor is (maxX, maxY) and the axes swap: x 70..110, y 40..70.
        QTest::newRow("270") << 270 << QRectF(70, 40, 40, 30);
    }
    void settingDisplaySize()
    {
        QFETCH(int, rotation);
        QFETCH(QRectF, expected);
        Markup text = markup(MarkupKind::text, {{10, 20}, {110, 70}});
        QCOMPARE(text.settingDisplaySize(30, 40, rotation).textBox().qRectF(), expected);
    }

    void naturalWidthOfEmptyText()
    {
        // Empty text is measured as a single space would be, and it comes out at 20 or more. A
        // long label must come out wider than 20.
        QCOMPARE(MarkupRenderer::textNaturalWidth(QString(), 12),
                 MarkupRenderer::textNaturalWidth(QStringLiteral(" "), 12));
        QVERIFY(MarkupRenderer::textNaturalWidth(QString(), 12) >= 20);
        QVERIFY(MarkupRenderer::textNaturalWidth(QStringLiteral("A much longer label"), 12) > 20);
    }

    // --- Strokes ---

    void corneredPath_data()
    {
        // The shape is a box 8 wide and 60 tall, so the trim of 4 at each corner is half the
        // 8-point edge rather than the size of 10.
        QTest::addColumn<int>("treatment");
        QTest::addColumn<QPointF>("cutAway");
        QTest::addColumn<QPointF>("kept");
        QTest::addColumn<QPointF>("nearEdge");
        // A corner of 10 on a box 8 wide trims 4 along each edge.
        QTest::newRow("chamfer") << int(CornerTreatment::chamfer) << QPointF(1, 1) << QPointF(3, 3)
                                 << QPointF(3.9, 0.01);
        // For the fillet, the arc has radius 4 about (4, 4). (0.8, 0.8) lies 4.53 from the centre,
        // (2, 0.3) lies 4.2, both outside; (2, 2) lies 2.83, inside.
        QTest::newRow("fillet") << int(CornerTreatment::fillet) << QPointF(0.8, 0.8) << QPointF(2, 2)
                                << QPointF(2, 0.3);
    }
    void corneredPath()
    {
        QFETCH(int, treatment);
        QFETCH(QPointF, cutAway);
        QFETCH(QPointF, kept);
        QFETCH(QPointF, nearEdge);
        QPainterPath path = MarkupRenderer::corneredPath({{0, 0}, {8, 0}, {8, 60}, {0, 60}}, true,
                                                         CornerStyle{CornerTreatment(treatment), 10});
        // contains() then uses the non-zero winding rule instead of the default odd-even rule.
        path.setFillRule(Qt::WindingFill);
        QVERIFY(!path.contains(cutAway));
        QVERIFY(path.contains(kept));
        // This point, just above the bottom edge at x 4, is where the cut begins.
        QVERIFY(path.contains(QPointF(4, 0.01))); // the cut starts 4 along the bottom edge
        QVERIFY(!path.contains(nearEdge));
    }

    void corneredPathKeepsStraightAndTinyCorners()
    {
        // Three points in a row: a plain vertex, no cut.
        const QPainterPath straight =
            MarkupRenderer::corneredPath({{0, 0}, {10, 0}, {20, 0}}, false, CornerStyle{CornerTreatment::fillet, 5});
        // A move and two lines, with the middle point unchanged: collinear points are left alone.
        QCOMPARE(straight.elementCount(), 3);
        QCOMPARE(QPointF(straight.elementAt(1)), QPointF(10, 0));
        // A fillet whose radius comes out at 0.01 or less becomes a chamfer line.
        const double theta = 0.1;
        const QPainterPath sharp =
            MarkupRenderer::corneredPath({{100, 0}, {0, 0}, {100 * std::cos(theta), 100 * std::sin(theta)}}, false,
                                         CornerStyle{CornerTreatment::fillet, 0.06});
        for (int i = 0; i < sharp.elementCount(); ++i)
            QVERIFY(sharp.elementAt(i).type != QPainterPath::CurveToElement);
        // There are four elements and no curves: a move, a line to the cut, the chamfer line, and
        // a line to the end.
        QCOMPARE(sharp.elementCount(), 4);
    }

    // Filleted corners are true arcs tangent to both edges.
    void filletIsTangentArc()
    {
        const QPainterPath path = MarkupRenderer::corneredPath({{0, 0}, {100, 0}, {100, 100}, {0, 100}}, true,
                                                               CornerStyle{CornerTreatment::fillet, 20});
        // The arc at the corner (100, 0) has its centre at (80, 20), radius 20.
        const QPointF middle =
            QPointF(80, 20) + 20 * QPointF(std::cos(-std::numbers::pi / 4), std::sin(-std::numbers::pi / 4));
        double nearest = 1e9;
        // The path is sampled at 2001 fractions. The nearest sample being within 0.05 shows that
        // the curve passes through the true arc's midpoint.
        for (double t = 0; t <= 1; t += 0.0005)
            nearest = std::min(nearest, QLineF(path.pointAtPercent(t), middle).length());
        QVERIFY(nearest < 0.05);
    }

    void lineTextSlots_data()
    {
        // With spacing 0, the labels sit 1.1 label widths apart. A 30-point line has room for at
        // most one label.
        QTest::addColumn<double>("spacing");
        QTest::addColumn<double>("length");
        QTest::newRow("spacing 0: as close as 1.1 label widths") << 0.0 << 100.0;
        QTest::newRow("spacing 40") << 40.0 << 200.0;
        QTest::newRow("too short for two: one") << 0.0 << 30.0;
    }
    void lineTextSlots()
    {
        QFETCH(double, spacing);
        QFETCH(double, length);
        const MarkupRenderer::LineTextRun run{LineText{QStringLiteral(" GAS "), spacing, 8}, MarkupStyle(), Qt::black,
                                              0};
        // The width is that of the trimmed "GAS" plus padding of 0.6 × 8 = 4.8 on each side. This
        // shows that the spaces around the text do not count.
        const double width = LabelLine::make(QStringLiteral("GAS"), 8).width() + 2 * 0.6 * 8;
        const QList<MarkupRenderer::LineTextSlot> placed = MarkupRenderer::lineTextSlots({{0, 0}, {length, 0}}, run, 0);
        // The count is floor(length / max(spacing, 1.1 × width)), with at least 1. If the label is
        // wider than the whole line, no slot is placed at all.
        const int count = std::max(int(std::floor(length / std::max(spacing, 1.1 * width))), 1);
        const bool fits = width <= length;
        QCOMPARE(placed.size(), fits ? count : 0);
        for (int j = 0; j < placed.size(); ++j) {
            // The slots are evenly centred at (j + 0.5) × length / count. For example, two slots
            // on a 100-point line sit at 25 and 75.
            QVERIFY(std::abs(placed[j].center.x() - length / count * (j + 0.5)) < 1e-9);
            QCOMPARE(placed[j].width, width);
        }
    }

    void lineTextReadsUpright_data()
    {
        // The angle is the reading direction on the display. Right to left is turned by π and
        // expected as 2π, not 0. Down the page at rotation 90 is turned from -π/2 to π/2.
        QTest::addColumn<QPointF>("from");
        QTest::addColumn<QPointF>("to");
        QTest::addColumn<int>("rotation");
        QTest::addColumn<double>("angle");
        QTest::newRow("left to right") << QPointF(0, 0) << QPointF(100, 0) << 0 << 0.0;
        QTest::newRow("right to left is turned") << QPointF(100, 0) << QPointF(0, 0) << 0 << 2 * std::numbers::pi;
        QTest::newRow("up the page at 90 is not turned")
            << QPointF(0, 0) << QPointF(0, 100) << 90 << std::numbers::pi / 2;
        QTest::newRow("down the page at 90 is turned")
            << QPointF(0, 100) << QPointF(0, 0) << 90 << std::numbers::pi / 2;
        QTest::newRow("up the page at 0 reads upwards")
            << QPointF(0, 0) << QPointF(0, 100) << 0 << std::numbers::pi / 2;
    }
    void lineTextReadsUpright()
    {
        QFETCH(QPointF, from);
        QFETCH(QPointF, to);
        QFETCH(int, rotation);
        QFETCH(double, angle);
        // The last member is the page rotation, which decides which way counts as upright.
        const MarkupRenderer::LineTextRun run{LineText{QStringLiteral("A"), 0, 8}, MarkupStyle(), Qt::black, rotation};
        const auto placed = MarkupRenderer::lineTextSlots({from, to}, run, 0);
        QVERIFY(!placed.isEmpty());
        QVERIFY(std::abs(placed[0].angle - angle) < 1e-9);
    }

    // Labels never bend round a vertex, nor sit in a corner's clearance.
    void lineTextKeepsOffVertices()
    {
        // The segments are 60, 25 and 140 long, and the third argument, 5, is the clearance kept
        // at each vertex.
        const MarkupRenderer::LineTextRun run{LineText{QStringLiteral("LABEL"), 0, 8}, MarkupStyle(), Qt::black, 0};
        const QList<QPointF> path{{0, 0}, {60, 0}, {60, 25}, {200, 25}};
        const auto placed = MarkupRenderer::lineTextSlots(path, run, 5);
        QVERIFY(!placed.isEmpty());
        for (const auto& slot : placed) {
            // A slot with y 0 is on the first segment; any other slot is taken to be on the last
            // segment, whose x runs from 60 to 200.
            const bool onFirst = std::abs(slot.center.y()) < 1e-9;
            const double from = onFirst ? 0 : 60;
            const double to = onFirst ? 60 : 200;
            QVERIFY(slot.center.x() - slot.width / 2 - 5 >= from - 1e-9);
            QVERIFY(slot.center.x() + slot.width / 2 + 5 <= to + 1e-9);
            // 12.5 is the middle of the upright segment, so no slot may sit there.
            QVERIFY(std::abs(slot.center.y() - 12.5) > 1); // none on the short upright
        }
    }

    // The stroke has a gap where each label sits: clipped, or for a hairline on a raster
    // target cut at the label boxes.
    void lineTextCutsTheStroke_data()
    {
        // 0.25 point at scale 4 is one device pixel. This row is the hairline that is cut rather
        // than clipped.
        QTest::addColumn<double>("lineWidth");
        QTest::newRow("2 points: clipped") << 2.0;
        QTest::newRow("one device pixel: cut") << 0.25;
    }
    void lineTextCutsTheStroke()
    {
        QFETCH(double, lineWidth);
        MarkupStyle s = style(rgb(0, 0, 0), lineWidth);
        s.lineText = LineText{QStringLiteral("I"), 0, 10};
        // The slots are recomputed from lineTextRun of the same markup with clearance 0. For this
        // check to be meaningful, draw() must place its labels at these same slots.
        const QImage image = draw({markup(MarkupKind::line, {{20, 100}, {180, 100}}, s)}, 0, 4);
        const auto placed = MarkupRenderer::lineTextSlots(
            {{20, 100}, {180, 100}},
            *MarkupRenderer::lineTextRun(markup(MarkupKind::line, {{20, 100}, {180, 100}}, s), 0), 0);
        QVERIFY(!placed.isEmpty());
        for (const auto& slot : placed) {
            // One point inside each label box edge must be blank, the gap. The narrow "I" leaves
            // that spot free of glyph ink. 1.5 points outside the box on each side, the stroke
            // must resume.
            QVERIFY(!inked(image, slot.center + QPointF(slot.width / 2 - 1, 0), 4));
            QVERIFY(inked(image, slot.center + QPointF(slot.width / 2 + 1.5, 0), 4));
            QVERIFY(inked(image, slot.center - QPointF(slot.width / 2 + 1.5, 0), 4));
        }
    }

    // Line labels far smaller than a pixel (a huge labelled line seen whole) could show as
    // nothing but specks: the line runs on through them. Seen close, they show.
    void labelsFinerThanAPixelLetTheLineRunOn_data()
    {
        QTest::addColumn<QList<PagePoint>>("points");
        QTest::newRow("straight") << QList<PagePoint>{{100, 500}, {2100, 500}, {4100, 500}};
        // The zigzag is 21 points from x 100 to 4100, alternating between y 700 and 300.
        QList<PagePoint> zigzag;
        for (int i = 0; i <= 20; ++i)
            zigzag.append({100.0 + 200 * i, i % 2 ? 300.0 : 700.0});
        QTest::newRow("zigzag") << zigzag;
    }
    void labelsFinerThanAPixelLetTheLineRunOn()
    {
        QFETCH(QList<PagePoint>, points);
        Markup labelled = markup(MarkupKind::polyline, points, style(rgb(0, 0, 0), 10));
        labelled.style.lineText = LineText{QStringLiteral("WATER"), 30, 6};
        Markup plain = labelled;
        plain.style.lineText.reset();
        // Draws on a 4300 by 900 page-sized canvas at the given scale, without any y flip.
        const auto render = [](const Markup& m, double scale) {
            QImage image(QSize(4300, 900) * scale, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::white);
            QPainter p(&image);
            p.setRenderHint(QPainter::Antialiasing);
            p.scale(scale, scale);
            MarkupRenderer::draw(p, m, 0);
            return image;
        };
        // Labels 0.3 pixel high: the plain line.
        QImage blank(render(plain, 0.05).size(), QImage::Format_ARGB32_Premultiplied);
        blank.fill(Qt::white);
        QVERIFY(render(plain, 0.05) != blank);
        QCOMPARE(render(labelled, 0.05), render(plain, 0.05));
        // Labels 3 pixels high: drawn.
        QVERIFY(render(labelled, 0.5) != render(plain, 0.5));
    }

    // --- Hatches ---

    void hatchMinimums()
    {
        // At scale 2, spacing 0.2 draws as 1.5 does while 1.6 differs, so 1.5 is the smallest
        // spacing drawn. A width of 0.02 draws as 0.1, and an unset width draws as 0.5.
        const QRectF bounds(0, 0, 100, 100);
        const QTransform view = QTransform::fromScale(2, 2);
        auto image = [&](double spacing, std::optional<double> width) {
            return drawHatch(Hatch{HatchKind::cross, spacing, width}, bounds, 0, view, QSize(200, 200));
        };
        QVERIFY(identical(image(0.2, 1), image(1.5, 1)));
        QVERIFY(!identical(image(1.6, 1), image(1.5, 1)));
        QVERIFY(identical(image(5, 0.02), image(5, 0.1)));
        QVERIFY(identical(image(5, std::nullopt), image(5, 0.5)));
    }

    void hatchNoiseIsFixed()
    {
        // The pattern of a region must be the same in every context and every version.
        QCOMPARE(MarkupRenderer::hatchNoise(0, 0, 83492791), 0.6291);
        // Expected values are compared fuzzily, as QCOMPARE does for doubles. The loop below then
        // checks 10000 values in [0, 1) with a mean within 0.02 of 0.5.
        QCOMPARE(MarkupRenderer::hatchNoise(3, -7, 166985582), 0.8856);
        QCOMPARE(MarkupRenderer::hatchNoise(-12345, 678, 1753348611), 0.4936);
        QCOMPARE(MarkupRenderer::hatchNoise(1, 2, 1168899074ULL + 83492791ULL * 4), 0.2832);
        double sum = 0;
        for (int i = 0; i < 100; ++i) {
            for (int j = 0; j < 100; ++j) {
                const double v = MarkupRenderer::hatchNoise(i, j, 0x4f9ffb7);
                QVERIFY(v >= 0 && v < 1);
                sum += v;
            }
        }
        QVERIFY(std::abs(sum / 10000 - 0.5) < 0.02);
    }

    // Only what can show is generated, yet a zoomed-in window shows exactly the marks of
    // the whole pattern there: each pattern keeps its anchor.
    void hatchWindowMatchesWhole_data()
    {
        // One row per kind from the first up to roofTiles, plus brick at 90 and woodGrain at 270.
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("rotation");
        for (int i = 0; i <= int(HatchKind::roofTiles); ++i)
            QTest::newRow(qPrintable(storedName(HatchKind(i)))) << i << 0;
        QTest::newRow("brick at 90") << int(HatchKind::brick) << 90;
        QTest::newRow("woodGrain at 270") << int(HatchKind::woodGrain) << 270;
    }
    void hatchWindowMatchesWhole()
    {
        QFETCH(int, kind);
        QFETCH(int, rotation);
        // The bounds start at (13, 7), off the origin, so the pattern's anchor and the page origin
        // differ.
        const Hatch hatch{HatchKind(kind), 3, 0.4};
        const QRectF bounds(13, 7, 190, 130);
        const double scale = 4;
        const QTransform whole = QTransform::fromScale(scale, scale);
        // 820 by 560 covers the bounds at scale 4: (13 + 190) × 4 = 812 and (7 + 130) × 4 = 548.
        const QImage full = drawHatch(hatch, bounds, rotation, whole, QSize(820, 560));
        const QRect window(300, 180, 240, 160);
        // The view is shifted by the window's origin, so this image must match pixels 300..539 and
        // 180..339 of the full one.
        const QImage part = drawHatch(hatch, bounds, rotation,
                                      whole * QTransform::fromTranslate(-window.x(), -window.y()), window.size());
        // The window must hold ink, or the comparison would pass between two blanks.
        QVERIFY(inkShare(part) > 0.01);
        const Difference d = compare(part, full.copy(window), 16);
        QVERIFY2(d.differingShare < 0.0005, qPrintable(d.describe()));
    }

    // On raster targets a region's hatch is cut at the region's outline instead of clipped
    // (Qt strokes thin lines slowly under a path clip): the picture is the clipped one,
    // with a winding region of a hole-less union, a curve and a turned page.
    void hatchCutMatchesClip_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("rotation");
        for (int i = 0; i <= int(HatchKind::roofTiles); ++i)
            QTest::newRow(qPrintable(storedName(HatchKind(i)))) << i << 0;
        QTest::newRow("earth at 90") << int(HatchKind::earth) << 90;
    }
    void hatchCutMatchesClip()
    {
        QFETCH(int, kind);
        QFETCH(int, rotation);
        // An ellipse plus an overlapping quadrilateral. The winding rule makes their overlap
        // filled, a union with no hole, where odd-even would leave one.
        QPainterPath region;
        region.addEllipse(QRectF(20, 20, 120, 90));
        region.moveTo(100, 40);
        region.lineTo(190, 60);
        region.lineTo(150, 180);
        region.lineTo(90, 120);
        region.closeSubpath();
        region.setFillRule(Qt::WindingFill);
        const Hatch hatch{HatchKind(kind), 4, 0.6};
        auto render = [&](bool clipped) {
            QImage image(800, 800, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::white);
            QPainter p(&image);
            p.setRenderHint(QPainter::Antialiasing);
            // Scale 4 with y flipped and shifted by 800, so page coordinates grow upwards as on a
            // page.
            p.setTransform(QTransform::fromScale(4, -4) * QTransform::fromTranslate(0, 800));
            if (clipped) {
                p.setClipPath(region);
                // The clipped render passes only the bounding rectangle and relies on the clip.
                // The cut render below passes the region path itself.
                MarkupRenderer::drawHatch(p, hatch, QColor(20, 30, 120), region.boundingRect(), rotation);
            } else {
                MarkupRenderer::drawHatch(p, hatch, QColor(20, 30, 120), region, rotation);
            }
            return image;
        };
        const QImage cut = render(false);
        const QImage clipped = render(true);
        QVERIFY(inkShare(cut) > 0.01);
        // The arguments 60 and 1 are looser than in the window test. The two images must still
        // differ on under 0.3% of pixels.
        const Difference d = compare(cut, clipped, 60, 1);
        QVERIFY2(d.differingShare < 0.003, qPrintable(d.describe()));
    }

    // A hatch far finer than a pixel (a huge hatched region seen whole) is laid as its
    // shade: the pixels show what the marks drawn at a fine resolution and averaged show.
    void aHatchFinerThanAPixelShowsItsShade_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<double>("lineWidth");
        for (int i = 0; i <= int(HatchKind::roofTiles); ++i)
            QTest::newRow(qPrintable(storedName(HatchKind(i)))) << i << 0.4;
        QTest::newRow("cross, heavy lines") << int(HatchKind::cross) << 1.6;
    }
    void aHatchFinerThanAPixelShowsItsShade()
    {
        QFETCH(int, kind);
        QFETCH(double, lineWidth);
        // Spacing 2 at scale 0.1 puts 0.2 pixel between marks. At 40 times that, marks are 8
        // pixels apart and 0.4 × 4 = 1.6 pixels wide.
        const Hatch hatch{HatchKind(kind), 2, lineWidth};
        const QRectF bounds(0, 0, 300, 300);
        // 0.2 pixel between marks; and the same hatch with 8 pixels between marks, each
        // wider than a pixel, as a fine resolution draws it.
        const double scale = 0.1, fine = 40;
        // 30 by 30 pixels covers the 300-point square at 0.1, and 1200 by 1200 covers it at 4.
        const QImage shade = drawHatch(hatch, bounds, 0, QTransform::fromScale(scale, scale), QSize(30, 30));
        const QImage marks =
            drawHatch(hatch, bounds, 0, QTransform::fromScale(scale * fine, scale * fine), QSize(1200, 1200));
        // The inner part, away from where the region's edges fall.
        const auto mean = [](const QImage& image) {
            double sum = 0;
            // The middle 80% on each side, pixels 3..26 on the 30-pixel image.
            const QRect inner(image.width() / 10, image.height() / 10, image.width() * 8 / 10, image.height() * 8 / 10);
            for (int y = inner.top(); y <= inner.bottom(); ++y)
                for (int x = inner.left(); x <= inner.right(); ++x)
                    sum += qGray(image.pixel(x, y));
            // The mean grey scaled to 0..1, where 1 is white.
            return sum / (255.0 * inner.width() * inner.height());
        };
        const double shown = mean(shade);
        const double drawn = mean(marks);
        // Below 0.98 means the fine render really has marks, so the comparison is not between two
        // whites.
        QVERIFY2(drawn < 0.98, "the hatch's marks should show");
        QVERIFY2(std::abs(shown - drawn) < 0.03,
                 qPrintable(QStringLiteral("shade %1, marks %2").arg(shown).arg(drawn)));
        // Even: no pixel of the inner part stands out.
        for (int y = 3; y < 27; ++y)
            for (int x = 3; x < 27; ++x)
                QVERIFY(std::abs(qGray(shade.pixel(x, y)) - qGray(shade.pixel(15, 15))) <= 2);
    }

    // The page-fixed patterns draw the same marks wherever two regions overlap.
    void cellPatternsAreFixedToThePage_data()
    {
        QTest::addColumn<int>("kind");
        // Only these four kinds are tested; the rows list them by name.
        for (HatchKind k : {HatchKind::concrete, HatchKind::gravel, HatchKind::stone, HatchKind::woodEnd})
            QTest::newRow(qPrintable(storedName(k))) << int(k);
    }
    void cellPatternsAreFixedToThePage()
    {
        QFETCH(int, kind);
        const Hatch hatch{HatchKind(kind), 4, std::nullopt};
        const QTransform view = QTransform::fromScale(2, 2);
        // The regions overlap on x 60..120 and y 50..120. The compared pixels 150..210 and
        // 130..210 at scale 2 are page 75..105 and 65..105, 15 points inside every edge.
        const QImage a = drawHatch(hatch, QRectF(0, 0, 120, 120), 0, view, QSize(400, 400));
        const QImage b = drawHatch(hatch, QRectF(60, 50, 130, 140), 0, view, QSize(400, 400));
        // The overlap (60…120, 50…120), a cell's reach inside its edges.
        const QRect overlap(QPoint(150, 130), QPoint(210, 210));
        const Difference d = compare(a.copy(overlap), b.copy(overlap), 16);
        QVERIFY(inkShare(a.copy(overlap)) > 0.005);
        QVERIFY2(d.differingShare == 0, qPrintable(d.describe()));
    }

    void dotsStartAtTheBounds()
    {
        // The view maps a page point p to (p + 10) × 4, and dark() inverts the same mapping.
        const QImage image =
            drawHatch(Hatch{HatchKind::dots, 10, 1}, QRectF(0, 0, 30, 30), 0,
                      QTransform::fromTranslate(10, 10) * QTransform::fromScale(4, 4), QSize(240, 240));
        auto dark = [&](double x, double y) {
            return qRed(image.pixel(QPointF((x + 10) * 4, (y + 10) * 4).toPoint())) < 128;
        };
        // Dots lie at 0, 10, 20 and 30: the first sits on the bounds' edge and the last on the far
        // edge. There is none at 40, past the bounds, and none at 5, between dots.
        for (double x : {0, 10, 20, 30})
            QVERIFY(dark(x, 10));
        QVERIFY(!dark(40, 10));
        QVERIFY(!dark(5, 10));
    }

    // A diagonal hatch on a page turned 90 is drawn at 135 degrees on the page, so it shows
    // at 45 on the display.
    void diagonalTurnsWithThePage()
    {
        // The same view and bounds are used, so a diagonal on a page turned 90 must equal a
        // reverse diagonal unturned.
        const QTransform view = QTransform::fromScale(2, 2);
        QVERIFY(identical(
            drawHatch(Hatch{HatchKind::diagonal, 5, std::nullopt}, QRectF(0, 0, 100, 100), 90, view, QSize(200, 200)),
            drawHatch(Hatch{HatchKind::reverseDiagonal, 5, std::nullopt}, QRectF(0, 0, 100, 100), 0, view,
                      QSize(200, 200))));
    }

    // --- Snips ---

    void snipPlacement_data()
    {
        // The media is 100 by 50 and the box 200 by 100. Each row gives where the media's corner
        // (0, 50) lands.
        QTest::addColumn<int>("turns");
        QTest::addColumn<bool>("flipped");
        QTest::addColumn<QPointF>("mediaTopLeftGoesTo");
        const QRectF box(0, 0, 200, 100);
        // Media 100 x 50; its corner (0, 50) is the top left as the page stands.
        QTest::newRow("as is") << 0 << false << QPointF(0, 100);
        QTest::newRow("turned once") << 1 << false << QPointF(0, 0);
        QTest::newRow("turned twice") << 2 << false << QPointF(200, 0);
        QTest::newRow("mirrored") << 0 << true << QPointF(200, 100);
        QTest::newRow("mirrored, then turned once") << 1 << true << QPointF(0, 100);
    }
    void snipPlacement()
    {
        QFETCH(int, turns);
        QFETCH(bool, flipped);
        QFETCH(QPointF, mediaTopLeftGoesTo);
        const QRectF media(0, 0, 100, 50);
        const QRectF box(0, 0, 200, 100);
        const QTransform t = SnipGeometry::boxTransform(media, box, turns, flipped);
        // For every row the media must fill the box exactly, so a turned media is stretched
        // unevenly: turned once, 100 maps to 100 and 50 maps to 200.
        QCOMPARE(t.mapRect(media), box); // stretched to fill the box exactly
        const QPointF mapped = t.map(QPointF(0, 50));
        QVERIFY(QLineF(mapped, mediaTopLeftGoesTo).length() < 1e-9);
        if (turns == 1) {
            // The page's width runs along the box's 100-point height.
            const QPointF across = t.map(QPointF(100, 0)) - t.map(QPointF(0, 0));
            QVERIFY(std::abs(std::abs(across.y()) - 100) < 1e-9 && std::abs(across.x()) < 1e-9);
        }
    }

    // --- Watermarks ---

    void watermarkDrawsNothing_data()
    {
        QTest::addColumn<WatermarkSpec>("spec");
        QTest::addColumn<QRectF>("box");
        // Each row must leave the page blank: whitespace-only text, opacity 0, a zero-width box,
        // and only blank lines.
        WatermarkSpec spaces;
        spaces.text = QStringLiteral("  \t ");
        QTest::newRow("only spaces") << spaces << kPage;
        WatermarkSpec clear;
        clear.text = QStringLiteral("DRAFT");
        clear.opacity = 0;
        QTest::newRow("opacity 0") << clear << kPage;
        WatermarkSpec text;
        text.text = QStringLiteral("DRAFT");
        QTest::newRow("empty box") << text << QRectF(0, 0, 0, 100);
        WatermarkSpec blankLines;
        blankLines.text = QStringLiteral("\n \n");
        QTest::newRow("blank lines only") << blankLines << kPage;
    }
    void watermarkDrawsNothing()
    {
        QFETCH(WatermarkSpec, spec);
        QFETCH(QRectF, box);
        // Drawn with page rotation 0 into the given box on the default raster of kPage.
        const QImage image = raster(kPage, 0, [&](QPainter& p) { WatermarkRenderer::draw(p, spec, 0, box); });
        QCOMPARE(inkShare(image), 0.0);
    }

    void watermarkEquivalents_data()
    {
        // Each row pairs a spec with the spec it must draw exactly as. Opacity 1.7 draws as 1,
        // scale 0 as 0.05, blank and whitespace-only lines are dropped, and an undecodable image
        // falls back to the text.
        QTest::addColumn<WatermarkSpec>("a");
        QTest::addColumn<WatermarkSpec>("b");
        WatermarkSpec base;
        base.text = QStringLiteral("DRAFT");
        base.opacity = 0.5;
        base.angleDegrees = 20;
        WatermarkSpec strong = base, opaqueSpec = base;
        strong.opacity = 1.7;
        opaqueSpec.opacity = 1;
        QTest::newRow("opacity 1.7 draws at 1") << strong << opaqueSpec;
        WatermarkSpec zero = base, tiny = base;
        zero.scale = 0;
        tiny.scale = 0.05;
        QTest::newRow("scale 0 draws at 0.05") << zero << tiny;
        WatermarkSpec gapped = base, adjacent = base;
        gapped.text = QStringLiteral("TOP\n\n  \nBOTTOM");
        adjacent.text = QStringLiteral("TOP\nBOTTOM");
        QTest::newRow("blank lines dropped") << gapped << adjacent;
        WatermarkSpec badImage = base;
        badImage.imageData = QByteArray("not an image");
        QTest::newRow("undecodable image: the text") << badImage << base;
    }
    void watermarkEquivalents()
    {
        QFETCH(WatermarkSpec, a);
        QFETCH(WatermarkSpec, b);
        auto image = [](const WatermarkSpec& spec) {
            return raster(kPage, 0, [&](QPainter& p) { WatermarkRenderer::draw(p, spec, 0, kPage); });
        };
        // The first image must have ink, so identical() is not comparing two blank pages.
        QVERIFY(inkShare(image(a)) > 0);
        QVERIFY(identical(image(a), image(b)));
    }

    // The widest line spans the fitted width; every line is centred on the anchor.
    void watermarkLinesFitAndCentre()
    {
        WatermarkSpec spec;
        spec.text = QStringLiteral("WIDE LINE HERE\nMID");
        spec.anchor = WatermarkAnchor::center;
        spec.scale = 0.8;
        // 200 × 0.72 × 0.8 = 115.2 page points for a box 200 wide at scale 0.8.
        const double fitted = WatermarkRenderer::fittedWidth(spec, kPage);
        QCOMPARE(fitted, 200 * 0.72 * 0.8);
        const QImage image = raster(
            kPage, 0, [&](QPainter& p) { WatermarkRenderer::draw(p, spec, 0, kPage); }, 2);
        // The horizontal ink extent at scale 2, taking any pixel whose red is under 240.
        int left = image.width(), right = -1;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qRed(image.pixel(x, y)) < 240)
                    left = std::min(left, x), right = std::max(right, x);
        // The pixel span halved gives page points. It must lie between 0.93 × 115.2 ≈ 107.1 and
        // 116.2.
        const double inkWidth = (right - left + 1) / 2.0;
        QVERIFY2(inkWidth > 0.93 * fitted && inkWidth <= fitted + 1, qPrintable(QString::number(inkWidth)));
        // The pixel midpoint over 2 is the ink's centre in page x, which must be within 2 of the
        // page centre, 100.
        QVERIFY(std::abs((left + right) / 4.0 - 100) < 2);
    }

    // On a page turned 90, the top-left anchor is near the page's minimum x and minimum y.
    void watermarkAnchorOnATurnedPage()
    {
        WatermarkSpec spec;
        spec.text = QStringLiteral("X");
        spec.scale = 0.1;
        spec.anchor = WatermarkAnchor::topLeft;
        const QImage image = raster(
            kPage, 0, [&](QPainter& p) { WatermarkRenderer::draw(p, spec, 90, kPage); }, 1);
        // The ink's centroid at scale 1. sy uses 200 - y, so rows are turned back into upward page
        // y.
        double sx = 0, sy = 0, n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qRed(image.pixel(x, y)) < 200)
                    sx += x, sy += 200 - y, n += 1;
        QVERIFY(n > 0);
        // Both centroid coordinates near 44 put the mark near the page's minimum x and minimum y,
        // not near the row-0 corner of the image.
        QVERIFY(std::abs(sx / n - 44) < 4);
        QVERIFY(std::abs(sy / n - 44) < 4);
    }
};

// Runs every private slot as a test. The moc include is needed because the Q_OBJECT class is
// declared in this source file.
QTEST_MAIN(TestMarkupRenderer)
#include "TestMarkupRenderer.moc"
