// Symbols, rebar shapes, steel sections and group frames drawn by the renderer: the fit of a
// catalogue drawing into its box, drawings that stand in for catalogue entries, unknown
// names and codes, group frame titles, and the rebar label size.
#include "MarkupImageTest.h"

#include "Rendering/PainterHelpers.h"

#include <QPen>
#include <QTest>

#include <cmath>
#include <numbers>

Q_DECLARE_METATYPE(PageRect)

namespace {

Markup boxMarkup(MarkupKind kind, const QRectF& box, const MarkupStyle& s)
{
    return markup(kind, {{box.left(), box.top()}, {box.right(), box.bottom()}}, s);
}

// The painter state draw() gives every markup, for calling the catalogue drawers directly.
void inMarkupState(QPainter& painter, const Markup& m, const std::function<void()>& draw)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor color = m.style.color.qColor();
    QPen pen(color, m.style.lineWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(pen);
    painter.setBrush(color);
    painter.setOpacity(m.style.opacity);
    draw();
    painter.restore();
}

// A made-up symbol, 24 units square, y down: a ringed, notched disc in full detail and a
// plain filled square in the coarse one.
BuiltinSymbol testSymbol()
{
    BuiltinSymbol symbol;
    symbol.key = QStringLiteral("test");
    symbol.inkBox = QRectF(0, 0, 24, 24);
    SymbolPath ring;
    ring.segments = {SymbolSegment::arc(12, 12, 11, 0, 2 * std::numbers::pi, true), SymbolSegment::close()};
    ring.strokeWidth = 1.5;
    ring.hasRoundCaps = true;
    SymbolPath flag; // a filled flag pointing right from the top-left, with an even-odd hole
    flag.segments = {SymbolSegment::move(4, 3),  SymbolSegment::line(16, 8), SymbolSegment::line(4, 13),
                     SymbolSegment::close(),     SymbolSegment::move(6, 6),  SymbolSegment::line(10, 8),
                     SymbolSegment::line(6, 10), SymbolSegment::close()};
    flag.isFilled = true;
    flag.usesEvenOddFill = true;
    SymbolPath dashes;
    dashes.segments = {SymbolSegment::move(4, 20), SymbolSegment::line(20, 20)};
    dashes.strokeWidth = 1;
    dashes.dashPattern = {2, 1};
    symbol.detail96.paths = {ring, flag, dashes};
    SymbolPath square;
    square.segments = {SymbolSegment::move(2, 2), SymbolSegment::line(22, 2), SymbolSegment::line(22, 22),
                       SymbolSegment::line(2, 22), SymbolSegment::close()};
    square.isFilled = true;
    symbol.detail24.paths = {square};
    return symbol;
}

// An L-shaped bar, 300 by 200 mm, with its two dimensions.
RebarShapes::Drawing testBar()
{
    RebarShapes::Drawing drawing;
    drawing.path.moveTo(0, 200);
    drawing.path.lineTo(0, 0);
    drawing.path.lineTo(300, 0);
    drawing.labels = {{QStringLiteral("200"), QPointF(0, 100), QPointF(-1, 0)},
                      {QStringLiteral("300"), QPointF(150, 0), QPointF(0, -1)},
                      {QString(), QPointF(150, 100), QPointF(1, 1)}};
    return drawing;
}

// A 200 × 100 mm I-section, centred on the origin, y up.
SteelProfiles::Drawing testSection()
{
    SteelProfiles::Drawing drawing;
    QPainterPath p;
    p.moveTo(-50, -100);
    p.lineTo(50, -100);
    p.lineTo(50, -90);
    p.lineTo(4, -90);
    p.lineTo(4, 90);
    p.lineTo(50, 90);
    p.lineTo(50, 100);
    p.lineTo(-50, 100);
    p.lineTo(-50, 90);
    p.lineTo(-4, 90);
    p.lineTo(-4, -90);
    p.lineTo(-50, -90);
    p.closeSubpath();
    drawing.path = p;
    drawing.inkBox = QRectF(-50, -100, 100, 200);
    return drawing;
}

Sheet symbolSheet()
{
    Sheet sheet;
    sheet.size = {260, 150};
    const BuiltinSymbol symbol = testSymbol();
    auto place = [&](const QRectF& box, qint64 turns, bool flipped, const MarkupColor& color) {
        Markup m = boxMarkup(MarkupKind::symbol, box, style(color, 1));
        m.symbolName = symbol.key;
        m.symbolTurns = turns;
        m.symbolFlipped = flipped;
        return m;
    };
    const QList<Markup> placed{
        place(QRectF(10, 60, 80, 80), 0, false, blue),  // full detail
        place(QRectF(100, 60, 60, 80), 1, false, red),  // turned a quarter
        place(QRectF(170, 60, 80, 80), 1, true, green), // mirrored, then turned
        place(QRectF(10, 10, 30, 30), 0, false, black), // coarse detail
        place(QRectF(50, 10, 120, 40), 2, false, blue), // a wide box: fitted to its height
    };
    sheet.markups = placed;
    return sheet;
}

void drawSymbols(QPainter& painter, const Sheet& sheet)
{
    const BuiltinSymbol symbol = testSymbol();
    for (const Markup& m : sheet.markups)
        inMarkupState(painter, m, [&] { MarkupRenderer::drawSymbolGeometry(painter, m, symbol); });
}

Sheet rebarAndSectionSheet(int rotation)
{
    Sheet sheet;
    sheet.size = {280, 180};
    sheet.rotation = rotation;
    Markup bar = boxMarkup(MarkupKind::rebar, QRectF(45, 35, 110, 110), style(red, 2));
    bar.rebarShape = QStringLiteral("test");
    Markup turned = boxMarkup(MarkupKind::rebar, QRectF(180, 110, 70, 50), style(blue, 1));
    turned.rebarShape = QStringLiteral("test");
    turned.symbolTurns = 1;
    turned.symbolFlipped = true;
    MarkupStyle filled = style(black, 1);
    filled.fill = MarkupColor{0.3, 0.4, 0.6, 1};
    filled.hatch = Hatch{HatchKind::diagonal, 2.5, 0.4};
    Markup section = boxMarkup(MarkupKind::steelProfile, QRectF(190, 15, 50, 80), filled);
    section.profileDesignation = QStringLiteral("test");
    sheet.markups = {bar, turned, section};
    return sheet;
}

void drawRebarAndSection(QPainter& painter, const Sheet& sheet)
{
    for (const Markup& m : sheet.markups) {
        inMarkupState(painter, m, [&] {
            if (m.kind == MarkupKind::rebar)
                MarkupRenderer::drawRebarDrawing(painter, m, testBar(), sheet.rotation);
            else
                MarkupRenderer::drawSectionDrawing(painter, m, testSection(), sheet.rotation);
        });
    }
}

Markup groupFrame(const QRectF& box, std::optional<QString> name, std::optional<double> mmPerPoint)
{
    Markup m = boxMarkup(MarkupKind::groupFrame, box, style(MarkupColor{0.3, 0.3, 0.35, 1}, 1));
    m.style.linePattern = LinePattern::dashed;
    m.groupName = name;
    m.groupMMPerPoint = mmPerPoint;
    return m;
}

Sheet groupFrameSheet(int rotation)
{
    Sheet sheet;
    sheet.size = {240, 160};
    sheet.rotation = rotation;
    sheet.markups = {groupFrame(QRectF(25, 60, 120, 80), QStringLiteral("Stair 2"), 25.4 / 72 * 50),
                     groupFrame(QRectF(160, 35, 60, 100), std::nullopt, std::nullopt)};
    return sheet;
}

// Markups naming entries that the catalogues do not hold, each shown by a rectangle round
// its box.
Sheet unknownCodesSheet()
{
    Sheet sheet;
    sheet.size = {240, 100};
    Markup symbol = boxMarkup(MarkupKind::symbol, QRectF(10, 20, 60, 60), style(red, 1));
    symbol.symbolName = QStringLiteral("no-such-symbol");
    Markup rebar = boxMarkup(MarkupKind::rebar, QRectF(90, 20, 60, 60), style(red, 1));
    rebar.rebarShape = QStringLiteral("99");
    Markup section = boxMarkup(MarkupKind::steelProfile, QRectF(170, 20, 60, 60), style(red, 1));
    section.profileDesignation = QStringLiteral("999UB9.9");
    MarkupStyle outline = style(MarkupColor{0.6, 0.6, 0.6, 1}, 0.5);
    outline.linePattern = LinePattern::dotted;
    for (const Markup& m : {symbol, rebar, section}) {
        sheet.markups.append(
            boxMarkup(MarkupKind::rectangle, QRectF(m.points[0].qPointF(), m.points[1].qPointF()), outline));
        sheet.markups.append(m);
    }
    return sheet;
}

// The scale of a sheet drawn at 1:n, in millimetres per point.
double sheetScale(int n)
{
    return 25.4 / 72 * n;
}

// Every section of a family at true size on a sheet of the smallest usual scale that keeps
// the largest within a 60-point cell, in rows of eight, filled light and outlined.
Sheet familySheet(SteelProfiles::Family family)
{
    const QList<SteelProfiles::Section> sections = SteelProfiles::sections(family);
    double largest = 0;
    for (const SteelProfiles::Section& s : sections) {
        const QSizeF e = SteelProfiles::envelope(s.outline);
        largest = std::max({largest, e.width(), e.height()});
    }
    int n = 1;
    for (int candidate : {1, 2, 5, 10, 20, 25, 50, 100}) {
        n = candidate;
        if (largest / sheetScale(n) <= 60)
            break;
    }
    const double mmPerPoint = sheetScale(n);
    const double cell = 66;
    const int columns = 8;
    Sheet sheet;
    const qsizetype rows = (sections.size() + columns - 1) / columns;
    sheet.size = {columns * cell + 6, rows * cell + 6};
    MarkupStyle look = style(MarkupColor{0.15, 0.2, 0.35, 1}, 0.6);
    look.fill = MarkupColor{0.75, 0.82, 0.95, 1};
    for (qsizetype i = 0; i < sections.size(); ++i) {
        const double cx = 3 + cell * (i % columns + 0.5);
        const double cy = sheet.size.height() - 3 - cell * (i / columns + 0.5);
        // A box of the wrong size, sized to true scale as the canvas does when it places one.
        const QSizeF e = SteelProfiles::envelope(sections[i].outline);
        const double w = 10;
        const double h = 10 * e.height() / e.width();
        Markup m = boxMarkup(MarkupKind::steelProfile, QRectF(cx - w / 2, cy - h / 2, w, h), look);
        m.profileDesignation = sections[i].designation;
        sheet.markups.append(m.sizedToTrueScale(mmPerPoint));
    }
    return sheet;
}

// Every bolt size in its four forms at 1:5, and a simple and a detailed elevation in a box
// three times as high as wide, whose grip follows the box.
Sheet boltSheet()
{
    const QList<SteelProfiles::BoltSpec>& specs = SteelProfiles::boltSpecs();
    const double mmPerPoint = sheetScale(5);
    const double cell = 90;
    const double rowHeight = 130;
    Sheet sheet;
    sheet.size = {6 * cell, specs.size() * rowHeight};
    const MarkupStyle look = style(black, 0.5);
    for (qsizetype row = 0; row < specs.size(); ++row) {
        const QStringList forms{"-plan-simple",        "-plan-detailed",    "-elevation-simple",
                                "-elevation-detailed", "-elevation-simple", "-elevation-detailed"};
        for (qsizetype column = 0; column < forms.size(); ++column) {
            const QString designation = specs[row].name + forms[column];
            const QSizeF e = SteelProfiles::envelope(SteelProfiles::section(designation)->outline);
            const double aspect = column >= 4 ? 3 : e.height() / e.width();
            const double w = e.width() / mmPerPoint;
            const double cx = cell * (column + 0.5);
            const double cy = sheet.size.height() - rowHeight * (row + 0.5);
            Markup m =
                boxMarkup(MarkupKind::steelProfile, QRectF(cx - w / 2, cy - w * aspect / 2, w, w * aspect), look);
            m.profileDesignation = designation;
            sheet.markups.append(m);
        }
    }
    return sheet;
}

// Every rebar shape: at its defaults, with a dimension edited, turned a quarter, mirrored.
Sheet rebarShapesSheet()
{
    const double cellW = 130;
    const double cellH = 90;
    const QList<RebarShapes::Shape>& shapes = RebarShapes::all();
    Sheet sheet;
    sheet.size = {4 * cellW, shapes.size() * cellH};
    for (qsizetype row = 0; row < shapes.size(); ++row) {
        const RebarShapes::Shape& shape = shapes[row];
        const double y = sheet.size.height() - cellH * (row + 1) + 22;
        for (int column = 0; column < 4; ++column) {
            const double x = cellW * column + 25;
            Markup m = boxMarkup(MarkupKind::rebar, QRectF(x, y, cellW - 50, cellH - 44),
                                 style(column == 0   ? black
                                       : column == 1 ? red
                                       : column == 2 ? blue
                                                     : green,
                                       1.2));
            m.rebarShape = shape.code;
            if (column == 1) {
                const RebarShapes::Dimension& d = shape.dimensions.first();
                m = m.settingRebarDimension(d.key, d.isAngle ? 60 : d.defaultValue * 1.6);
            }
            if (column == 2)
                m.symbolTurns = 1;
            if (column == 3)
                m.symbolFlipped = true;
            sheet.markups.append(m);
        }
    }
    return sheet;
}
} // namespace

namespace {

// The sheets of symbols, catalogue drawings and group frames in the rendering table: their
// reference images; group frames, and symbols, bars and sections drawn onto one page,
// through PDF.
const rendercases::CaseContribution symbolCases(+[] {
    QList<rendercases::Case> cases{
        sheetCase(QStringLiteral("symbol-geometry"), symbolSheet(), false, drawSymbols),
        sheetCase(QStringLiteral("rebar-and-section"), rebarAndSectionSheet(0), false, drawRebarAndSection),
        sheetCase(QStringLiteral("rebar-and-section-rotated-90"), rebarAndSectionSheet(90), false, drawRebarAndSection),
        sheetCase(QStringLiteral("group-frame"), groupFrameSheet(0), true),
        sheetCase(QStringLiteral("group-frame-rotated-90"), groupFrameSheet(90), true),
        sheetCase(QStringLiteral("catalogue-unknown-codes"), unknownCodesSheet(), false),
        sheetCase(
            QStringLiteral("catalogue-drawings"), rebarAndSectionSheet(0), true,
            [](QPainter& painter, const Sheet& sheet) {
                drawRebarAndSection(painter, sheet);
                drawSymbols(painter, symbolSheet());
            },
            false),
    };
    for (SteelProfiles::Family family : SteelProfiles::allFamilies()) {
        if (family != SteelProfiles::Family::structuralBolt)
            cases.append(
                sheetCase(QStringLiteral("sections-") + SteelProfiles::rawValue(family), familySheet(family), false));
    }
    cases.append(sheetCase(QStringLiteral("bolts"), boltSheet(), false));
    cases.append(sheetCase(QStringLiteral("rebar-shapes"), rebarShapesSheet(), false));
    return cases;
});

} // namespace

class TestRenderSymbols : public QObject
{
    Q_OBJECT

private slots:
    void rebarLabelFontSize_data();
    void rebarLabelFontSize();
    void catalogueFit_data();
    void catalogueFit();
    void mirrorComesBeforeTheTurn();
    void detailFollowsTheDrawnSize_data();
    void detailFollowsTheDrawnSize();
    void unknownNamesAndCodesDrawNothing_data();
    void unknownNamesAndCodesDrawNothing();
    void barKeepsTheMarkupLineWidth();
    void groupFrameTitleSitsUnderTheDisplayBottom_data();
    void groupFrameTitleSitsUnderTheDisplayBottom();
    void sectionsDrawAtTrueScale_data();
    void sectionsDrawAtTrueScale();
    void rebarLabelsStayInsideTheRenderBounds_data();
    void rebarLabelsStayInsideTheRenderBounds();
};

void TestRenderSymbols::rebarLabelFontSize_data()
{
    QTest::addColumn<PageRect>("box");
    QTest::addColumn<double>("size");
    QTest::newRow("40 × 20") << PageRect{0, 0, 40, 20} << 5.0;
    QTest::newRow("100 × 60") << PageRect{0, 0, 100, 60} << 9.0;
    QTest::newRow("400 × 100") << PageRect{0, 0, 400, 100} << 12.0;
    QTest::newRow("tall 30 × 120") << PageRect{0, 0, 30, 120} << 10.8;
}

void TestRenderSymbols::rebarLabelFontSize()
{
    QFETCH(PageRect, box);
    QFETCH(double, size);
    QCOMPARE(MarkupRenderer::rebarLabelFontSize(box), size);
}

void TestRenderSymbols::catalogueFit_data()
{
    QTest::addColumn<QRectF>("box");
    QTest::addColumn<QRectF>("ink");
    QTest::addColumn<qint64>("turns");
    QTest::addColumn<bool>("yDown");
    QTest::addColumn<double>("scale"); // 0: no fit
    QTest::newRow("24 ink in 100") << QRectF(0, 0, 100, 100) << QRectF(0, 0, 24, 24) << qint64(0) << true << 100.0 / 24;
    QTest::newRow("24 ink in 30") << QRectF(10, 10, 30, 30) << QRectF(0, 0, 24, 24) << qint64(0) << true << 1.25;
    QTest::newRow("one turn: ink height fits the box width")
        << QRectF(0, 0, 50, 100) << QRectF(0, 0, 40, 20) << qint64(1) << false << 2.5;
    QTest::newRow("two turns keep the proportions")
        << QRectF(0, 0, 50, 100) << QRectF(0, 0, 40, 20) << qint64(2) << false << 1.25;
    QTest::newRow("empty box") << QRectF(0, 0, 0, 100) << QRectF(0, 0, 40, 20) << qint64(0) << false << 0.0;
    QTest::newRow("empty ink") << QRectF(0, 0, 50, 100) << QRectF(0, 0, 40, 0) << qint64(0) << false << 0.0;
    QTest::newRow("infinite scale") << QRectF(0, 0, 1e308, 1e308) << QRectF(0, 0, 1e-300, 1e-300) << qint64(0) << false
                                    << 0.0;
}

void TestRenderSymbols::catalogueFit()
{
    QFETCH(QRectF, box);
    QFETCH(QRectF, ink);
    QFETCH(qint64, turns);
    QFETCH(bool, yDown);
    QFETCH(double, scale);
    const auto fit = MarkupRenderer::catalogueFit(box, ink, turns, false, yDown);
    if (scale == 0) {
        QVERIFY(!fit);
        return;
    }
    QVERIFY(fit);
    QVERIFY(std::abs(fit->scale - scale) < 1e-12);
    // The ink's centre goes to the box's centre, and the fitted ink lies inside the box.
    const QPointF centre = fit->transform.map(ink.center());
    QVERIFY(std::abs(centre.x() - box.center().x()) < 1e-9 && std::abs(centre.y() - box.center().y()) < 1e-9);
    const QRectF fitted = fit->transform.mapRect(ink);
    QVERIFY(fitted.left() >= box.left() - 1e-9 && fitted.right() <= box.right() + 1e-9);
    QVERIFY(fitted.top() >= box.top() - 1e-9 && fitted.bottom() <= box.bottom() + 1e-9);
    // Symbol units run y down: their top lands at the top of the (y-up) box.
    if (yDown && turns == 0)
        QVERIFY(std::abs(fit->transform.map(QPointF(ink.center().x(), ink.top())).y() - fitted.bottom()) < 1e-9);
}

void TestRenderSymbols::mirrorComesBeforeTheTurn()
{
    // Unit ink at the origin in a 2 × 2 box centred on (10, 10): (1, 0) from the centre
    // mirrors to (−1, 0) and turns a quarter counter-clockwise to (0, −1).
    const QRectF ink(-1, -1, 2, 2);
    const QRectF box(9, 9, 2, 2);
    const auto flippedTurned = MarkupRenderer::catalogueFit(box, ink, 1, true, false);
    QVERIFY(flippedTurned);
    const QPointF p = flippedTurned->transform.map(QPointF(1, 0));
    QVERIFY2(std::abs(p.x() - 10) < 1e-9 && std::abs(p.y() - 9) < 1e-9,
             qPrintable(QStringLiteral("%1 %2").arg(p.x()).arg(p.y())));
    const auto turned = MarkupRenderer::catalogueFit(box, ink, 1, false, false);
    const QPointF q = turned->transform.map(QPointF(1, 0));
    QVERIFY(std::abs(q.x() - 10) < 1e-9 && std::abs(q.y() - 11) < 1e-9);
}

void TestRenderSymbols::detailFollowsTheDrawnSize_data()
{
    // The coarse square is filled at its centre; the detailed ring is not.
    QTest::addColumn<double>("side");
    QTest::addColumn<bool>("coarse");
    QTest::newRow("30: 24·k = 30") << 30.0 << true;
    QTest::newRow("32: 24·k = 32") << 32.0 << true;
    QTest::newRow("33") << 33.0 << false;
    QTest::newRow("100") << 100.0 << false;
}

void TestRenderSymbols::detailFollowsTheDrawnSize()
{
    QFETCH(double, side);
    QFETCH(bool, coarse);
    Sheet sheet;
    sheet.size = {200, 200};
    Markup m = boxMarkup(MarkupKind::symbol, QRectF(20, 20, side, side), style(black, 1));
    const QImage image = raster(sheet, [&](QPainter& p) {
        inMarkupState(p, m, [&] { MarkupRenderer::drawSymbolGeometry(p, m, testSymbol()); });
    });
    // A point inside the ring but off the flag and the dashes.
    const QPointF probe(20 + side * 0.75, 20 + side * 0.5);
    const bool inked = qGray(image.pixel(pixelOf(sheet, probe))) < 128;
    QCOMPARE(inked, coarse);
    QVERIFY(inkedPixels(image) > 0);
}

void TestRenderSymbols::unknownNamesAndCodesDrawNothing_data()
{
    QTest::addColumn<Markup>("m");
    const QRectF box(20, 20, 100, 80);
    Markup symbol = boxMarkup(MarkupKind::symbol, box, style(black, 1));
    symbol.symbolName = QStringLiteral("beam-arrow");
    QTest::newRow("symbol") << symbol;
    Markup nameless = symbol;
    nameless.symbolName.reset();
    QTest::newRow("symbol without a name") << nameless;
    Markup rebar = boxMarkup(MarkupKind::rebar, box, style(black, 1));
    rebar.rebarShape = QStringLiteral("21");
    rebar.rebarDims = QMap<QString, double>{{QStringLiteral("A"), 300}};
    QTest::newRow("rebar") << rebar;
    MarkupStyle filled = style(black, 1);
    filled.fill = blue;
    Markup section = boxMarkup(MarkupKind::steelProfile, box, filled);
    section.profileDesignation = QStringLiteral("999UB9.9");
    QTest::newRow("steel section") << section;
}

void TestRenderSymbols::unknownNamesAndCodesDrawNothing()
{
    QFETCH(Markup, m);
    Sheet sheet;
    sheet.markups = {m};
    QCOMPARE(inkedPixels(raster(sheet)), 0);
}

void TestRenderSymbols::barKeepsTheMarkupLineWidth()
{
    // The bar path is mapped, not drawn under the fit's scale: at 0.4 points per millimetre
    // a 3-point line stays 3 points wide.
    Sheet sheet;
    sheet.size = {200, 150};
    Markup m = boxMarkup(MarkupKind::rebar, QRectF(40, 20, 120, 80), style(black, 3));
    RebarShapes::Drawing bar = testBar();
    bar.labels.clear();
    const QImage image = raster(
        sheet, [&](QPainter& p) { inMarkupState(p, m, [&] { MarkupRenderer::drawRebarDrawing(p, m, bar, 0); }); });
    // The vertical leg sits at the box's left edge; measure it across, halfway up.
    const QPoint mid = pixelOf(sheet, {40, 60});
    int width = 0;
    for (int x = mid.x() - 12; x <= mid.x() + 12; ++x)
        width += qGray(image.pixel(x, mid.y())) < 128;
    QVERIFY2(std::abs(width - 3 * kScale) <= 1, qPrintable(QString::number(width)));
}

void TestRenderSymbols::groupFrameTitleSitsUnderTheDisplayBottom_data()
{
    QTest::addColumn<int>("rotation");
    QTest::addColumn<QPointF>("title");     // page point where the title's centre should be
    QTest::addColumn<QPointF>("elsewhere"); // the opposite side, empty
    // Box (40, 40, 100, 60); w = 1 + 0.9·9 + |sin θ|·50 + |cos θ|·30.
    QTest::newRow("0: under the bottom edge") << 0 << QPointF(90, 70 - 39.1) << QPointF(90, 70 + 39.1);
    QTest::newRow("90: beside the page-right edge") << 90 << QPointF(90 + 59.1, 70) << QPointF(90 - 59.1, 70);
    QTest::newRow("180: above the top edge") << 180 << QPointF(90, 70 + 39.1) << QPointF(90, 70 - 39.1);
    QTest::newRow("270: beside the page-left edge") << 270 << QPointF(90 - 59.1, 70) << QPointF(90 + 59.1, 70);
}

void TestRenderSymbols::groupFrameTitleSitsUnderTheDisplayBottom()
{
    QFETCH(int, rotation);
    QFETCH(QPointF, title);
    QFETCH(QPointF, elsewhere);
    Sheet sheet;
    sheet.size = {180, 140};
    sheet.rotation = rotation;
    Markup m = boxMarkup(MarkupKind::groupFrame, QRectF(40, 40, 100, 60), style(black, 1));
    m.groupName = QStringLiteral("Group");
    sheet.markups = {m};
    const QImage image = raster(sheet);
    auto inkNear = [&](QPointF p) {
        const QPoint c = pixelOf(sheet, p);
        return inkedPixels(image, QRect(c - QPoint(6, 6), QSize(12, 12)));
    };
    QVERIFY(inkNear(title) > 5);
    QCOMPARE(inkNear(elsewhere), 0);
    // Without a name or scale only the frame shows: its ink is that of a rectangle.
    Markup untitled = m;
    untitled.groupName.reset();
    Sheet plain = sheet;
    plain.markups = {untitled};
    Sheet rectangle = sheet;
    rectangle.markups = {boxMarkup(MarkupKind::rectangle, QRectF(40, 40, 100, 60), style(black, 1))};
    QCOMPARE(raster(plain), raster(rectangle));
}

void TestRenderSymbols::sectionsDrawAtTrueScale_data()
{
    QTest::addColumn<qint64>("turns");
    QTest::addColumn<QSizeF>("millimetres"); // across and up the sheet
    QTest::newRow("upright") << qint64(0) << QSizeF(165, 304);
    QTest::newRow("on its side") << qint64(1) << QSizeF(304, 165);
}

void TestRenderSymbols::sectionsDrawAtTrueScale()
{
    // 310UB40.4 on a sheet calibrated 1:50, placed in a box of the wrong size and sized.
    QFETCH(qint64, turns);
    QFETCH(QSizeF, millimetres);
    const double mmPerPoint = 25.4 / 72 * 50;
    MarkupStyle look = style(black, 0.05);
    look.fill = black;
    // A box of the section's proportions (as a placed section has), at the wrong size.
    const QSizeF wrong = turns % 2 ? QSizeF(7 * 304.0 / 165, 7) : QSizeF(7, 7 * 304.0 / 165);
    Markup m = boxMarkup(MarkupKind::steelProfile, QRectF(QPointF(20, 20), wrong), look);
    m.profileDesignation = QStringLiteral("310UB40.4");
    m.symbolTurns = turns;
    m = m.sizedToTrueScale(mmPerPoint);

    // The path as mapped into the page, in millimetres at the sheet's scale.
    const auto drawing = m.profileDrawing();
    const auto fit = MarkupRenderer::catalogueFit(PageRect::fromCorners(m.points[0], m.points[1]).qRectF(),
                                                  drawing->inkBox, turns, false, false);
    QVERIFY(fit);
    const QRectF mapped = fit->transform.map(drawing->path).boundingRect();
    QVERIFY2(
        std::abs(mapped.width() * mmPerPoint - millimetres.width()) < 0.01 &&
            std::abs(mapped.height() * mmPerPoint - millimetres.height()) < 0.01,
        qPrintable(QStringLiteral("%1 × %2 mm").arg(mapped.width() * mmPerPoint).arg(mapped.height() * mmPerPoint)));

    // The image, at 20 pixels per point: the ink spans the true size within one pixel.
    const double pixelsPerPoint = 20;
    const QRectF page(0, 0, 60, 60);
    const QImage image = rendertest::raster(
        page, 0,
        [&](QPainter& p) {
            p.setRenderHint(QPainter::Antialiasing);
            MarkupRenderer::draw(p, m, 0);
        },
        pixelsPerPoint);
    QRect ink;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qGray(image.pixel(x, y)) < 128)
                ink |= QRect(x, y, 1, 1);
        }
    }
    // The outline's stroke adds half its width on either side.
    const double stroke = look.lineWidth * pixelsPerPoint;
    const double expectedWidth = millimetres.width() / mmPerPoint * pixelsPerPoint + stroke;
    const double expectedHeight = millimetres.height() / mmPerPoint * pixelsPerPoint + stroke;
    QVERIFY2(std::abs(ink.width() - expectedWidth) <= 1 && std::abs(ink.height() - expectedHeight) <= 1,
             qPrintable(QStringLiteral("%1 × %2 px, expected %3 × %4")
                            .arg(ink.width())
                            .arg(ink.height())
                            .arg(expectedWidth)
                            .arg(expectedHeight)));
}

void TestRenderSymbols::rebarLabelsStayInsideTheRenderBounds_data()
{
    QTest::addColumn<Markup>("m");
    QTest::addColumn<int>("rotation");
    for (const RebarShapes::Shape& shape : RebarShapes::all()) {
        for (const QRectF& box : {QRectF(100, 100, 40, 20), QRectF(100, 100, 160, 90)}) {
            for (qint64 turns : {0, 1}) {
                Markup m = boxMarkup(MarkupKind::rebar, box, style(black, 2));
                m.rebarShape = shape.code;
                m.symbolTurns = turns;
                QTest::addRow("%s %gx%g turns %lld", qPrintable(shape.code), box.width(), box.height(),
                              static_cast<long long>(turns))
                    << m << 0;
                // A long last dimension: its label reaches furthest (and the stirrup's C
                // anchor leaves the bar).
                const RebarShapes::Dimension& last = shape.dimensions.last();
                Markup edited = m;
                edited.rebarDims = QMap<QString, double>{{last.key, last.isAngle ? 80 : 99999.5}};
                QTest::addRow("%s %gx%g turns %lld, long %s, rotated", qPrintable(shape.code), box.width(),
                              box.height(), static_cast<long long>(turns), qPrintable(last.key))
                    << edited << 90;
            }
        }
    }
}

void TestRenderSymbols::rebarLabelsStayInsideTheRenderBounds()
{
    QFETCH(Markup, m);
    QFETCH(int, rotation);
    Sheet sheet;
    sheet.size = {400, 400};
    sheet.rotation = rotation;
    sheet.markups = {m};
    const QImage image = raster(sheet);
    const PageRect bounds = m.renderBounds();
    const QRect inside = rendertest::pageToImage(boxOf(sheet), rotation, kScale)
                             .mapRect(bounds.qRectF())
                             .toAlignedRect()
                             .adjusted(-1, -1, 1, 1);
    const qint64 all = inkedPixels(image);
    QVERIFY(all > 0);
    QCOMPARE(inkedPixels(image, inside), all);
}

QTEST_MAIN(TestRenderSymbols)
#include "TestRenderSymbols.moc"
