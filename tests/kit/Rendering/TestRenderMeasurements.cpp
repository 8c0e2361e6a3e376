// Measurements drawn by the renderer: reference images of every type and count symbol, the
// same through the PDF paint device, the label angle, ticks, dots and label placement.
#include "MarkupImageTest.h"

#include "Rendering/LabelLine.h"

#include <QTest>

#include <cmath>
#include <numbers>

namespace {

// 1:100 on the sheet.
constexpr double mmPerPoint = 25.4 / 72 * 100;

// Wraps markup() as a measurement at 1:100 on the sheet: each point is 25.4/72·100 ≈ 35.28 mm, so
// the 120-point beam span from x 20 to 140 comes to about 4233 mm. The optional name becomes the
// markup's text.
Markup measurement(MeasurementType type, const QList<PagePoint>& points, const MarkupStyle& s,
                   std::optional<QString> name = {})
{
    Markup m = markup(MarkupKind::measurement, points, s);
    m.measurement = MeasurementInfo::make(type, mmPerPoint, MeasurementUnit::millimetres);
    m.text = name;
    return m;
}

// Builds a count measurement. It passes a scale of 0 and no fourth argument, so the only things
// that vary are the symbol and the optional size. The size is left unset when not given.
Markup count(const QList<PagePoint>& points, CountSymbol symbol, const MarkupStyle& s, std::optional<double> size = {})
{
    Markup m = markup(MarkupKind::measurement, points, s);
    m.measurement =
        MeasurementInfo::make(MeasurementType::count, 0, MeasurementUnit::millimetres, std::nullopt, symbol, size);
    return m;
}

// Four length measurements on a 240 by 180 sheet with the given rotation. One is drawn left to
// right, one right to left, one vertical and one diagonal. The diagonal one is dashed and uses
// font size 8, so the label angle and pattern code see every direction.
Sheet lengthSheet(int rotation)
{
    Sheet sheet;
    sheet.size = {240, 180};
    sheet.rotation = rotation;
    sheet.markups = {
        measurement(MeasurementType::length, {{20, 150}, {140, 150}}, style(red, 1), QStringLiteral("Beam span")),
        // Drawn right to left: still reads left to right.
        measurement(MeasurementType::length, {{140, 110}, {30, 110}}, style(blue, 1)),
        // Straight up the page: reads bottom to top.
        measurement(MeasurementType::length, {{200, 30}, {200, 150}}, style(green, 2.5), QStringLiteral("Height")),
    };
    MarkupStyle dashed = style(black, 1);
    dashed.linePattern = LinePattern::dashed;
    Markup diagonal = measurement(MeasurementType::length, {{20, 20}, {150, 80}}, dashed);
    diagonal.fontSize = 8;
    sheet.markups.append(diagonal);
    return sheet;
}

Sheet pathAndAreaSheet()
{
    Sheet sheet;
    sheet.size = {240, 180};
    sheet.markups.append(measurement(MeasurementType::path, {{15, 20}, {60, 70}, {30, 120}, {80, 150}},
                                     style(blue, 0.5), QStringLiteral("Drain run")));
    // Half-transparent red fill, so the area is drawn with a translucent interior under its
    // outline.
    MarkupStyle filled = style(red, 1.5);
    filled.fill = MarkupColor{1, 0.6, 0.6, 0.5};
    sheet.markups.append(measurement(MeasurementType::area, {{110, 20}, {225, 20}, {225, 90}, {170, 120}, {110, 90}},
                                     filled, QStringLiteral("Slab")));
    MarkupStyle hatched = style(green, 1);
    hatched.fill = green;
    hatched.hatch = Hatch{HatchKind::concrete, 4, std::nullopt};
    // The same area type with thicknessMM set to 150, and with a concrete hatch over a green fill.
    Markup volume = measurement(MeasurementType::area, {{120, 130}, {220, 130}, {220, 170}, {120, 170}}, hatched);
    volume.measurement->thicknessMM = 150;
    sheet.markups.append(volume);
    return sheet;
}

// Places the eight count symbols in a 4 by 2 grid. With i from 0 to 3 they sit at x 25, 85, 145
// and 205 on y 115; with i from 4 to 7 they repeat those x values on y 40. Colours alternate red
// and blue.
Sheet countSheet(int rotation)
{
    Sheet sheet;
    sheet.size = {260, 170};
    sheet.rotation = rotation;
    const QList<CountSymbol> symbols{CountSymbol::cross,   CountSymbol::tick,   CountSymbol::circle,
                                     CountSymbol::dot,     CountSymbol::square, CountSymbol::triangle,
                                     CountSymbol::diamond, CountSymbol::slash};
    for (int i = 0; i < symbols.size(); ++i) {
        const double x = 25 + (i % 4) * 60;
        const double y = i < 4 ? 115 : 40;
        // The second point beside the first on the display, where the labels go.
        const PagePoint second = rotation % 180 == 0 ? PagePoint{x + 24, y} : PagePoint{x, y + 24};
        // The dot, at i == 3, gets size 14 while every other symbol gets size 10.
        Markup m = count({{x, y}, second}, symbols[i], style(i % 2 ? blue : red, 1.5), i == 3 ? 14 : 10);
        m.text = QStringLiteral("Item");
        sheet.markups.append(m);
    }
    return sheet;
}

Sheet legendSheet()
{
    Sheet sheet;
    sheet.size = {240, 120};
    // A legend rectangle spanning 20,20 to 220,100. Its three-line text, white fill and black
    // border are set below.
    Markup legend = markup(MarkupKind::measurement, {{20, 20}, {220, 100}}, style(black, 1));
    legend.measurement = MeasurementInfo::make(MeasurementType::legend, 0, MeasurementUnit::millimetres);
    legend.text = QStringLiteral("Measurements\nBeam span: 4233 mm\nSlab: 12.5 m²");
    legend.style.fill = MarkupColor{1, 1, 1, 1};
    legend.style.borderColor = black;
    legend.fontSize = 11;
    sheet.markups = {legend};
    return sheet;
}

// Puts a single markup on its own sheet, 200 by 150 with no rotation unless the caller asks
// otherwise.
Sheet oneMarkup(const Markup& m, QSizeF size = {200, 150}, int rotation = 0)
{
    Sheet sheet;
    sheet.size = size;
    sheet.rotation = rotation;
    sheet.markups = {m};
    return sheet;
}

} // namespace

namespace {

// The sheets of measurements in the rendering table: their reference images, and most of
// them through PDF.
const rendercases::CaseContribution measurementCases(+[] {
    // Each case has a name, a sheet and a flag. The flag is true for all but the counts turned
    // 270, which is the one sheet left out of the PDF run.
    return QList<rendercases::Case>{
        sheetCase(QStringLiteral("measurement-length"), lengthSheet(0), true),
        sheetCase(QStringLiteral("measurement-length-rotated-90"), lengthSheet(90), true),
        sheetCase(QStringLiteral("measurement-path-area"), pathAndAreaSheet(), true),
        sheetCase(QStringLiteral("measurement-counts"), countSheet(0), true),
        sheetCase(QStringLiteral("measurement-counts-rotated-270"), countSheet(270), false),
        sheetCase(QStringLiteral("measurement-legend"), legendSheet(), true),
    };
});

} // namespace

// Slots are declared here and defined below. The rendering table supplies the reference-image
// cases separately through measurementCases.
class TestRenderMeasurements : public QObject
{
    Q_OBJECT

private slots:
    void labelAngleReadsLeftToRight_data();
    void labelAngleReadsLeftToRight();
    void tickLength_data();
    void tickLength();
    void pathDotsAreAtLeastOneAndAHalf();
    void countDotsAndLabelLift();
    void hiddenNameAndMissingParts_data();
    void hiddenNameAndMissingParts();
};

void TestRenderMeasurements::labelAngleReadsLeftToRight_data()
{
    QTest::addColumn<QPointF>("direction");
    QTest::addColumn<int>("rotation");
    QTest::addColumn<double>("expected"); // degrees
    // The zero vector has no direction, and it is expected to give a level label.
    QTest::newRow("zero vector") << QPointF(0, 0) << 0 << 0.0;
    QTest::newRow("rightwards") << QPointF(1, 0) << 0 << 0.0;
    QTest::newRow("leftwards reads rightwards") << QPointF(-1, 0) << 0 << 0.0;
    QTest::newRow("up the page reads bottom to top") << QPointF(0, 1) << 0 << 90.0;
    QTest::newRow("down the page too") << QPointF(0, -1) << 0 << 90.0;
    QTest::newRow("diagonal down-left") << QPointF(-1, -1) << 0 << 45.0;
    QTest::newRow("page x on a page turned 90 is level") << QPointF(0, 1) << 90 << 0.0;
    QTest::newRow("page x on a page turned 90") << QPointF(1, 0) << 90 << 90.0;
    QTest::newRow("180") << QPointF(1, 0) << 180 << 0.0;
    QTest::newRow("270 up the page") << QPointF(0, 1) << 270 << 0.0;
    // Rotations outside 0 to 359 are reduced first. So -90 behaves as 270, and 450 behaves as 90,
    // which turns the diagonal (1,1) to -45°.
    QTest::newRow("-90 is 270") << QPointF(0, 1) << -90 << 0.0;
    QTest::newRow("450 is 90") << QPointF(1, 1) << 450 << -45.0;
}

void TestRenderMeasurements::labelAngleReadsLeftToRight()
{
    QFETCH(QPointF, direction);
    QFETCH(int, rotation);
    QFETCH(double, expected);
    // The angle comes back in radians and is converted to degrees here. The tolerance of 1e-9
    // demands exact quadrant handling, not a rough match.
    const double angle = MarkupRenderer::alignedLabelAngle(direction, rotation) * 180 / std::numbers::pi;
    QVERIFY2(std::abs(angle - expected) < 1e-9, qPrintable(QString::number(angle)));
}

void TestRenderMeasurements::tickLength_data()
{
    QTest::addColumn<double>("lineWidth");
    QTest::addColumn<double>("tick");
    // Widths 1 and 1.75 share the same tick of 7, while width 3 gets 12. So the tick stays at a
    // floor for thin lines and grows for thicker ones.
    QTest::newRow("width 1: 7") << 1.0 << 7.0;
    QTest::newRow("width 1.75: 7") << 1.75 << 7.0;
    QTest::newRow("width 3: 12") << 3.0 << 12.0;
}

void TestRenderMeasurements::tickLength()
{
    QFETCH(double, lineWidth);
    QFETCH(double, tick);
    // The column through an end point holds only the tick (round caps add the width).
    const Markup m = measurement(MeasurementType::length, {{40, 75}, {160, 75}}, style(black, lineWidth));
    const Sheet sheet = oneMarkup(m);
    const QImage image = raster(sheet);
    const QPoint end = pixelOf(sheet, {40, 75});
    int ink = 0;
    // Counts every dark pixel (grey below 128) in the single column through the first end point,
    // from the top of the image to the bottom.
    for (int y = 0; y < image.height(); ++y)
        ink += qGray(image.pixel(end.x(), y)) < 128;
    // Dividing by kScale puts the pixel count into points. For width 3 the expected height is 12 +
    // 3 = 15 points, within 1.
    const double height = ink / kScale;
    QVERIFY2(std::abs(height - (tick + lineWidth)) < 1.0, qPrintable(QString::number(height)));
}

void TestRenderMeasurements::pathDotsAreAtLeastOneAndAHalf()
{
    // A single-segment path at width 0.5: its end dots (radius 1.5) are 3 points across,
    // wider than the line.
    Markup m = measurement(MeasurementType::path, {{40, 40}, {160, 40}}, style(black, 0.5));
    const Sheet sheet = oneMarkup(m);
    const QImage image = raster(sheet);
    const QPoint dot = pixelOf(sheet, {40, 40});
    int height = 0;
    // Scans 8 pixels either side of the dot centre. A pixel counts as inked when any one of its
    // channels is below 128.
    for (int y = dot.y() - 8; y <= dot.y() + 8; ++y)
        height += std::min({qRed(image.pixel(dot.x(), y)), qGreen(image.pixel(dot.x(), y)),
                            qBlue(image.pixel(dot.x(), y))}) < 128;
    // The dot is 3 points across, so this expects 3·kScale pixels, give or take one.
    QVERIFY2(std::abs(height - 3 * kScale) <= 1, qPrintable(QString::number(height)));
}

void TestRenderMeasurements::countDotsAndLabelLift()
{
    // Three dots of size 12 (radius 4.2) and one label pair at the third point, the value
    // centred 12 + 4.5 + h/2 above it.
    Markup m = count({{30, 30}, {100, 30}, {170, 50}}, CountSymbol::dot, style(red, 1), 12);
    const Sheet sheet = oneMarkup(m);
    const QImage image = raster(sheet);
    for (const QPointF& p : {QPointF(30, 30), QPointF(100, 30)}) {
        const QPoint c = pixelOf(sheet, p);
        int width = 0;
        // The dots are red, so their green channel falls below 128 while white paper stays above
        // it. The dot's width along this row should be 2·4.2 = 8.4 points.
        for (int x = c.x() - 15; x <= c.x() + 15; ++x)
            width += qGreen(image.pixel(x, c.y())) < 128;
        QVERIFY2(std::abs(width - 8.4 * kScale) <= 1.5, qPrintable(QString::number(width)));
    }
    // Ink above the third point: the value "3" on its backing, from the backing's bottom.
    const double h = LabelLine::make(QStringLiteral("3"), 10).bounds().height();
    // The label's value centre sits 12 + 4.5 above the third point, plus half the height of the
    // "3" line at size 10.
    const double centre = 50 + 12 + 4.5 + h / 2;
    const QPoint labelCentre = pixelOf(sheet, {170, centre});
    QVERIFY(inkedPixels(image, QRect(labelCentre - QPoint(8, 8), QSize(16, 16))) > 10);
    // Nothing between the dot and the backing, which starts 0.25·u below the text box.
    const double gapTop = centre - h / 2 - 2.5;
    const QRect gap(pixelOf(sheet, {165, gapTop - 0.5}), pixelOf(sheet, {175, 50 + 4.2 + 1}));
    QCOMPARE(inkedPixels(image, gap.normalized()), 0);
    // No labels at the first two points.
    QCOMPARE(inkedPixels(image, QRect(pixelOf(sheet, {20, 60}), pixelOf(sheet, {110, 40})).normalized()), 0);
}

void TestRenderMeasurements::hiddenNameAndMissingParts_data()
{
    QTest::addColumn<Markup>("m");
    QTest::addColumn<bool>("inks");
    Markup noInfo = markup(MarkupKind::measurement, {{20, 20}, {150, 100}}, style(black, 1));
    QTest::newRow("no measurement record") << noInfo << false;
    // A length needs two points, so a single point draws nothing at all.
    QTest::newRow("length of one point") << measurement(MeasurementType::length, {{20, 20}}, style(black, 1)) << false;
    QTest::newRow("area of two points") << measurement(MeasurementType::area, {{20, 20}, {150, 100}}, style(black, 1))
                                        << false;
    QTest::newRow("count without points") << count({}, CountSymbol::cross, style(black, 1)) << false;
    // Two equal points still make a length, and its zero value is labelled, so it inks.
    QTest::newRow("zero-length length still labels")
        << measurement(MeasurementType::length, {{20, 20}, {20, 20}}, style(black, 1)) << true;
}

void TestRenderMeasurements::hiddenNameAndMissingParts()
{
    QFETCH(Markup, m);
    QFETCH(bool, inks);
    QCOMPARE(inkedPixels(raster(oneMarkup(m))) > 0, inks);

    // With showsLabel false the name goes and the value stays.
    Markup named = measurement(MeasurementType::length, {{20, 75}, {180, 75}}, style(black, 1), QStringLiteral("Name"));
    Markup hidden = named;
    hidden.measurement->showsLabel = false;
    Markup unnamed = named;
    unnamed.text.reset();
    const QImage withName = raster(oneMarkup(named));
    QVERIFY(withName != raster(oneMarkup(hidden)));
    QCOMPARE(raster(oneMarkup(hidden)), raster(oneMarkup(unnamed)));
}

QTEST_MAIN(TestRenderMeasurements)
#include "TestRenderMeasurements.moc"
