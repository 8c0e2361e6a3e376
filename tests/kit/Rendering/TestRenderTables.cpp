// Triangles and tables drawn by the renderer: reference images, the same through the PDF
// paint device, and the rules of angle marks, merged cells, header bands and cell text.
#include "MarkupImageTest.h"

#include <QTest>

#include <cmath>
#include <numbers>

namespace {

Markup triangle(const QList<PagePoint>& points, const MarkupStyle& s, std::optional<TriangleSpec> spec = {})
{
    Markup m = markup(MarkupKind::triangle, points, s);
    m.triangle = spec;
    return m;
}

TriangleSpec pageScaleSpec(double mmPerPoint, const TriangleLabels& labels = {})
{
    TriangleSpec spec = TriangleSpec::defaultSpec();
    spec.unitsPerPoint = mmPerPoint;
    spec.usesPageScale = true;
    spec.labels = labels;
    return spec;
}

Sheet triangleSheet(int rotation)
{
    Sheet sheet;
    sheet.size = {240, 170};
    sheet.rotation = rotation;
    MarkupStyle s = style(blue, 1.5);
    s.fill = MarkupColor{0.85, 0.9, 1, 1};
    // A right angle at the second vertex; the longest side carries the slope inside.
    sheet.markups = {triangle({{45, 45}, {175, 45}, {175, 120}}, s, pageScaleSpec(10))};
    return sheet;
}

Sheet generalTriangleSheet()
{
    Sheet sheet;
    sheet.size = {220, 160};
    TriangleLabels anglesOnly;
    anglesOnly.sides = false;
    anglesOnly.slope = false;
    MarkupStyle s = style(red, 1);
    Markup obtuse = triangle({{20, 30}, {120, 30}, {45, 90}}, s, pageScaleSpec(1, anglesOnly));
    obtuse.fontSize = 8;
    // Without a stored record: sides, angles and slope on a free scale.
    Markup plain = triangle({{130, 20}, {205, 60}, {140, 140}}, style(green, 1));
    sheet.markups = {obtuse, plain};
    return sheet;
}

TableGrid grid(qint64 columns, qint64 rows, std::optional<qint64> headerRows)
{
    return TableGrid::uniform(columns, rows, headerRows);
}

Markup table(const QRectF& box, const TableGrid& g, const MarkupStyle& s, std::optional<double> fontSize = {})
{
    Markup m = markup(MarkupKind::table, {{box.left(), box.top()}, {box.right(), box.bottom()}}, s);
    m.table = g;
    m.fontSize = fontSize;
    return m;
}

Sheet tableSheet(int rotation)
{
    Sheet sheet;
    sheet.size = {220, 160};
    sheet.rotation = rotation;
    TableGrid g = grid(3, 4, 1);
    g.columns = {0.4, 0.3, 0.3};
    auto set = [&g](qint64 row, qint64 column, const QString& text) { g.cells[g.index(row, column)].text = text; };
    set(0, 0, QStringLiteral("Mark"));
    set(0, 1, QStringLiteral("Size"));
    set(0, 2, QStringLiteral("Qty"));
    set(1, 0, QStringLiteral("B1"));
    set(1, 1, QStringLiteral("310UB"));
    set(1, 2, QStringLiteral("2"));
    set(2, 0, QStringLiteral("Merged across two columns"));
    g.cells[g.index(2, 0)].columnSpan = 2;
    g.cells[g.index(2, 2)].alignment = MarkupTextAlignment::right;
    set(2, 2, QStringLiteral("4"));
    set(3, 0, QStringLiteral("C1"));
    g.cells[g.index(3, 0)].bold = true;
    set(3, 1, QStringLiteral("Two rows"));
    g.cells[g.index(3, 1)].alignment = MarkupTextAlignment::center;
    MarkupStyle s = style(black, 1);
    s.fill = MarkupColor{1, 1, 0.92, 1};
    s.textColor = MarkupColor{0.1, 0.1, 0.4, 1};
    sheet.markups = {table(QRectF(15, 20, 190, 120), g, s, 10)};
    return sheet;
}

Sheet oneMarkup(const Markup& m, QSizeF size = {200, 150})
{
    Sheet sheet;
    sheet.size = size;
    sheet.markups = {m};
    return sheet;
}

// Ink in a square of side 2·r points about a page point.
qint64 inkAround(const Sheet& sheet, const QImage& image, QPointF point, double r)
{
    const QPoint a = pixelOf(sheet, point + QPointF(-r, -r));
    const QPoint b = pixelOf(sheet, point + QPointF(r, r));
    return inkedPixels(image, QRect(a, b).normalized());
}

bool isWhite(QRgb p)
{
    return qRed(p) > 245 && qGreen(p) > 245 && qBlue(p) > 245;
}

} // namespace

namespace {

// The sheets of triangles and tables in the rendering table: their reference images, and
// most of them through PDF.
const rendercases::CaseContribution tableCases(+[] {
    return QList<rendercases::Case>{
        sheetCase(QStringLiteral("triangle"), triangleSheet(0), true),
        sheetCase(QStringLiteral("triangle-rotated-90"), triangleSheet(90), true),
        sheetCase(QStringLiteral("triangle-angles-only-and-default"), generalTriangleSheet(), false),
        sheetCase(QStringLiteral("table"), tableSheet(0), true),
        sheetCase(QStringLiteral("table-rotated-90"), tableSheet(90), true),
    };
});

} // namespace

class TestRenderTables : public QObject
{
    Q_OBJECT

private slots:
    void rightAngleMarkWithinATwentiethOfADegree_data();
    void rightAngleMarkWithinATwentiethOfADegree();
    void degenerateTriangleShowsOnlyItsOutline();
    void mergedCellsLeaveOutTheirInnerLines();
    void headerRowsBeyondTheTableTintItAll();
    void narrowCellsAndThinBoxes();
};

void TestRenderTables::rightAngleMarkWithinATwentiethOfADegree_data()
{
    QTest::addColumn<double>("degrees");
    QTest::addColumn<bool>("square");
    QTest::newRow("90") << 90.0 << true;
    QTest::newRow("89.96") << 89.96 << true;
    QTest::newRow("90.04") << 90.04 << true;
    QTest::newRow("89.94") << 89.94 << false;
    QTest::newRow("75") << 75.0 << false;
}

void TestRenderTables::rightAngleMarkWithinATwentiethOfADegree()
{
    QFETCH(double, degrees);
    QFETCH(bool, square);
    // Angle B at the second vertex; only the angle labels show.
    const PagePoint b{60, 40};
    const double a = degrees * std::numbers::pi / 180;
    const PagePoint p0{b.x + 150 * std::cos(a), b.y + 150 * std::sin(a)};
    const PagePoint p2{b.x + 150, b.y};
    TriangleLabels anglesOnly;
    anglesOnly.sides = false;
    anglesOnly.slope = false;
    const Sheet sheet = oneMarkup(triangle({p0, b, p2}, style(black, 1), pageScaleSpec(1, anglesOnly)), {260, 220});
    const QImage image = raster(sheet);
    // Ink near the vertex beyond the two edges themselves: a small mark, or an arc and a label.
    const qint64 ink = inkAround(sheet, image, {b.x + 20, b.y + 20}, 16);
    if (square)
        QVERIFY2(ink < 60, qPrintable(QString::number(ink)));
    else
        QVERIFY2(ink > 150, qPrintable(QString::number(ink)));
}

void TestRenderTables::degenerateTriangleShowsOnlyItsOutline()
{
    MarkupStyle s = style(red, 2);
    const QList<PagePoint> points{{20, 20}, {20, 20}, {150, 100}};
    const QImage triangleImage = raster(oneMarkup(triangle(points, s)));
    const QImage polygonImage = raster(oneMarkup(markup(MarkupKind::polygon, points, s)));
    QVERIFY(inkedPixels(triangleImage) > 0);
    QCOMPARE(triangleImage, polygonImage);
}

void TestRenderTables::mergedCellsLeaveOutTheirInnerLines()
{
    TableGrid g = grid(2, 2, 0);
    g.cells[0].columnSpan = 2;
    const QRectF box(20, 20, 160, 100);
    const Sheet sheet = oneMarkup(table(box, g, style(black, 2)));
    const QImage image = raster(sheet);
    const double midX = box.center().x();
    const double midY = box.center().y();
    // The column edge shows in the bottom row only; the row edge runs across both columns.
    QVERIFY(isWhite(image.pixel(pixelOf(sheet, {midX, midY + 25}))));
    QVERIFY(!isWhite(image.pixel(pixelOf(sheet, {midX, midY - 25}))));
    QVERIFY(!isWhite(image.pixel(pixelOf(sheet, {midX - 40, midY}))));
    QVERIFY(!isWhite(image.pixel(pixelOf(sheet, {midX + 40, midY}))));
}

void TestRenderTables::headerRowsBeyondTheTableTintItAll()
{
    const QRectF box(20, 20, 160, 100);
    const QPointF bottomCell(box.left() + 40, box.top() + 25);
    const QPointF topCell(box.left() + 40, box.bottom() - 25);
    const QImage none = raster(oneMarkup(table(box, grid(2, 2, 0), style(blue, 1))));
    const QImage one = raster(oneMarkup(table(box, grid(2, 2, 1), style(blue, 1))));
    const QImage all = raster(oneMarkup(table(box, grid(2, 2, 7), style(blue, 1))));
    const Sheet sheet = oneMarkup(Markup());
    QVERIFY(isWhite(none.pixel(pixelOf(sheet, topCell))));
    QVERIFY(!isWhite(one.pixel(pixelOf(sheet, topCell))));
    QVERIFY(isWhite(one.pixel(pixelOf(sheet, bottomCell))));
    QVERIFY(!isWhite(all.pixel(pixelOf(sheet, bottomCell))));
    // The tint is the markup colour at alpha 0.14.
    const QRgb tint = all.pixel(pixelOf(sheet, bottomCell));
    QVERIFY(qAbs(qRed(tint) - int(255 * (1 - 0.14 * 0.9))) <= 3);
}

void TestRenderTables::narrowCellsAndThinBoxes()
{
    // An 8-point column shows no text. A 13-point row at font size 10 is inset only
    // sideways, so its line (11.2 high) still fits.
    TableGrid g = grid(2, 2, 0);
    g.columns = {8.0 / 160, 152.0 / 160};
    g.rows = {0.87, 0.13};
    g.cells[0].text = QStringLiteral("WWWW");
    g.cells[3].text = QStringLiteral("Hxy");
    const QRectF box(20, 20, 160, 100);
    const Sheet sheet = oneMarkup(table(box, g, style(black, 0.5), 10));
    const QImage image = raster(sheet);
    const QRect narrow = QRect(pixelOf(sheet, {box.left() + 1.5, box.top() + 14.5}),
                               pixelOf(sheet, {box.left() + 6.5, box.bottom() - 1.5}))
                             .normalized();
    QCOMPARE(inkedPixels(image, narrow), 0);
    const QRect lowRow =
        QRect(pixelOf(sheet, {box.left() + 10, box.top() + 1}), pixelOf(sheet, {box.right() - 1, box.top() + 12}))
            .normalized();
    QVERIFY(inkedPixels(image, lowRow) > 20);

    // A box 0.5 wide draws nothing at all, fill included.
    MarkupStyle filled = style(black, 1);
    filled.fill = blue;
    QCOMPARE(inkedPixels(raster(oneMarkup(table(QRectF(50, 20, 0.5, 80), grid(2, 2, 1), filled)))), 0);
}

QTEST_MAIN(TestRenderTables)
#include "TestRenderTables.moc"
