// Steel-profile and rebar markups over the catalogues: their drawings and aspect, true-size
// sizing, swapping the section, and changing a bar dimension while keeping the drawing scale.
#include "MarkupModel/Markup.h"
#include "TestMetaTypes.h"

#include <QTest>

#include <cmath>
#include <limits>


namespace {

// The first two points are opposite corners of the box. The third point, (7, 7), is extra, and the
// sizing tests expect it to come through unchanged.
Markup boxed(MarkupKind kind, const PageRect& box)
{
    Markup m;
    m.kind = kind;
    m.points = {{box.x, box.y}, {box.x + box.width, box.y + box.height}, {7, 7}};
    m.style.lineWidth = 1;
    return m;
}

// Turns are stored as symbolTurns. The rows below show that an odd count makes width and height
// swap roles.
Markup section(const QString& designation, const PageRect& box, std::optional<qint64> turns = std::nullopt)
{
    Markup m = boxed(MarkupKind::steelProfile, box);
    m.profileDesignation = designation;
    m.symbolTurns = turns;
    return m;
}

Markup bar(const QString& code, const PageRect& box, std::optional<qint64> turns = std::nullopt)
{
    Markup m = boxed(MarkupKind::rebar, box);
    m.rebarShape = code;
    m.symbolTurns = turns;
    return m;
}

// Compares all four box fields with an absolute tolerance, because true-scale results are computed
// in floating point.
bool sameBox(const PageRect& a, const PageRect& b, double tolerance = 1e-9)
{
    return std::abs(a.x - b.x) <= tolerance && std::abs(a.y - b.y) <= tolerance &&
           std::abs(a.width - b.width) <= tolerance && std::abs(a.height - b.height) <= tolerance;
}

// Used as the QVERIFY2 message, so a failure prints the actual box.
QByteArray describe(const PageRect& r)
{
    return QStringLiteral("(%1, %2, %3 × %4)").arg(r.x).arg(r.y).arg(r.width).arg(r.height).toUtf8();
}

} // namespace

class TestMarkupCatalogues : public QObject
{
    Q_OBJECT

private slots:
    void profileLookups();
    void profileDrawingTakesTheBoxAspect_data();
    void profileDrawingTakesTheBoxAspect();
    void sizedToTrueScale_data();
    void sizedToTrueScale();
    void settingProfileDesignation_data();
    void settingProfileDesignation();
    void rebarLookups();
    void settingRebarDimension_data();
    void settingRebarDimension();
    void settingRebarDimensionStoresEveryDimension();
};

void TestMarkupCatalogues::profileLookups()
{
    // The designation resolves to a display name with spaces. Of the rows here, only the two M20
    // elevation drawings have an adjustable length. An unknown designation has no section, another
    // kind yields nothing, and a missing designation yields no drawing.
    const Markup beam = section("310UB40.4", {0, 0, 100, 200});
    QCOMPARE(beam.profileSection()->displayName, QString("310 UB 40.4"));
    QVERIFY(!beam.profileHasAdjustableLength());
    QVERIFY(section("M20-elevation-simple", {0, 0, 10, 20}).profileHasAdjustableLength());
    QVERIFY(section("M20-elevation-detailed", {0, 0, 10, 20}).profileHasAdjustableLength());
    QVERIFY(!section("M20-plan-simple", {0, 0, 10, 20}).profileHasAdjustableLength());
    QVERIFY(!section("999UB9.9", {0, 0, 10, 20}).profileSection());
    Markup other = beam;
    other.kind = MarkupKind::rectangle;
    QVERIFY(!other.profileSection() && !other.profileDrawing() && !other.profileHasAdjustableLength());
    Markup unnamed = beam;
    unnamed.profileDesignation.reset();
    QVERIFY(!unnamed.profileDrawing());
}

void TestMarkupCatalogues::profileDrawingTakesTheBoxAspect_data()
{
    // M20-elevation-simple: 34 wide, stack 33.2; grip = 34 × aspect − 33.2, at least 10.
    QTest::addColumn<Markup>("m");
    // The ink height is the 33.2 stack plus the grip. Aspect 3 gives 34·3 − 33.2 = 68.8, so 102.
    // Aspect 0.1 falls below the minimum, so the grip is 10 and the height 43.2. With no aspect
    // the grip is 40, giving 73.2.
    QTest::addColumn<double>("inkHeight");
    QTest::newRow("aspect 3") << section("M20-elevation-simple", {10, 10, 20, 60}) << 102.0;
    QTest::newRow("odd turns measure the other way") << section("M20-elevation-simple", {10, 10, 60, 20}, 1) << 102.0;
    QTest::newRow("aspect 0.1") << section("M20-elevation-simple", {10, 10, 100, 10}) << 43.2;
    QTest::newRow("a flat box gives no aspect: grip 2·d") << section("M20-elevation-simple", {10, 10, 100, 0}) << 73.2;
    Markup single = section("M20-elevation-simple", {10, 10, 20, 60});
    single.points = {{10, 10}};
    QTest::newRow("one point gives no aspect") << single << 73.2;
}

void TestMarkupCatalogues::profileDrawingTakesTheBoxAspect()
{
    QFETCH(Markup, m);
    QFETCH(double, inkHeight);
    const auto drawing = m.profileDrawing();
    QVERIFY(drawing);
    // The comparison uses a 1e-9 tolerance, and the message prints the actual height.
    QVERIFY2(std::abs(drawing->inkBox.height() - inkHeight) < 1e-9, QByteArray::number(drawing->inkBox.height()));
}

void TestMarkupCatalogues::sizedToTrueScale_data()
{
    QTest::addColumn<Markup>("m");
    QTest::addColumn<double>("mmPerPoint");
    QTest::addColumn<PageRect>("box");
    // 310UB40.4 is 165 wide: at 0.5 mm per point that is 330 points.
    QTest::newRow("factor 1.1 about the centre")
        << section("310UB40.4", {0, 0, 300, 600}) << 0.5 << PageRect{-15, -30, 330, 660};
    QTest::newRow("one turn measures the box height")
        << section("310UB40.4", {0, 0, 300, 600}, 1) << 0.5 << PageRect{67.5, 135, 165, 330};
    // 330.1 is about 0.03 % off 330, inside the tolerance, so the box is kept.
    QTest::newRow("within 0.05 %: unchanged")
        << section("310UB40.4", {0, 0, 330.1, 660}) << 0.5 << PageRect{0, 0, 330.1, 660};
    QTest::newRow("1:50 sheet") << section("310UB40.4", {100, 100, 20, 40}) << 25.4 / 72 * 50
                                << PageRect{110 - 165 / (25.4 / 72 * 50) / 2, 120 - 165 / (25.4 / 72 * 50),
                                            165 / (25.4 / 72 * 50), 2 * 165 / (25.4 / 72 * 50)};
    // A zero, negative, infinite or NaN scale leaves the box as it was, as do an unknown
    // designation, a zero-width box and a markup of another kind.
    for (double bad : {0.0, -1.0, qInf(), qQNaN()})
        QTest::addRow("scale %g: unchanged", bad)
            << section("310UB40.4", {0, 0, 300, 600}) << bad << PageRect{0, 0, 300, 600};
    QTest::newRow("unknown designation") << section("999UB9.9", {0, 0, 300, 600}) << 0.5 << PageRect{0, 0, 300, 600};
    QTest::newRow("zero width") << section("310UB40.4", {0, 0, 0, 600}) << 0.5 << PageRect{0, 0, 0, 600};
    Markup rectangle = section("310UB40.4", {0, 0, 300, 600});
    rectangle.kind = MarkupKind::rectangle;
    QTest::newRow("another kind") << rectangle << 0.5 << PageRect{0, 0, 300, 600};
}

void TestMarkupCatalogues::sizedToTrueScale()
{
    QFETCH(Markup, m);
    QFETCH(double, mmPerPoint);
    QFETCH(PageRect, box);
    const Markup sized = m.sizedToTrueScale(mmPerPoint);
    QVERIFY2(sameBox(PageRect::fromCorners(sized.points[0], sized.points[1]), box, 1e-9),
             describe(PageRect::fromCorners(sized.points[0], sized.points[1])));
    // Sizing moves only the two corners, so the point count and the extra last point stay.
    QCOMPARE(sized.points.size(), m.points.size());
    QCOMPARE(sized.points.last(), m.points.last());
}

void TestMarkupCatalogues::settingProfileDesignation_data()
{
    QTest::addColumn<Markup>("m");
    QTest::addColumn<QString>("designation");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<PageRect>("box");
    // 310UB40.4 (165 × 304) at 2 points per mm in a box with room to spare across; 610UB125
    // (229 × 612) keeps 2 points per mm about the same centre.
    QTest::newRow("keeps the scale") << section("310UB40.4", {0, 0, 400, 608}) << "610UB125"
                                     << "610UB125" << PageRect{200 - 229, 304 - 612, 458, 1224};
    // Turned, the 608 × 330 box is 304 × 165 at 2 points per mm with the sides swapped, so the new
    // section grows as 1224 × 458 about (304, 165).
    QTest::newRow("turned: sides swapped") << section("310UB40.4", {0, 0, 608, 330}, 1) << "610UB125"
                                           << "610UB125" << PageRect{304 - 612, 165 - 229, 1224, 458};
    // When either name is unknown, both the stored name and the box stay. A flat box takes the new
    // name but keeps its box.
    QTest::newRow("unknown target: unchanged") << section("310UB40.4", {0, 0, 400, 608}) << "999UB9.9"
                                               << "310UB40.4" << PageRect{0, 0, 400, 608};
    QTest::newRow("unknown current: unchanged") << section("999UB9.9", {0, 0, 400, 608}) << "610UB125"
                                                << "999UB9.9" << PageRect{0, 0, 400, 608};
    QTest::newRow("flat box: new name, same box") << section("310UB40.4", {0, 0, 400, 0}) << "610UB125"
                                                  << "610UB125" << PageRect{0, 0, 400, 0};
}

void TestMarkupCatalogues::settingProfileDesignation()
{
    QFETCH(Markup, m);
    QFETCH(QString, designation);
    QFETCH(QString, stored);
    QFETCH(PageRect, box);
    // The stored designation is compared with the row's expected name, which differs from the
    // requested one when the change is refused.
    const Markup changed = m.settingProfileDesignation(designation);
    QCOMPARE(changed.profileDesignation, std::optional<QString>(stored));
    const PageRect result = PageRect::fromCorners(changed.points[0], changed.points[1]);
    QVERIFY2(sameBox(result, box, 1e-9), describe(result));
}

void TestMarkupCatalogues::rebarLookups()
{
    Markup m = bar("V", {0, 0, 100, 100});
    // Q is not among the resolved keys, and the stored theta of 90 resolves to 85. The drawing's
    // last label shows that resolved value with a degree sign.
    m.rebarDims = QMap<QString, double>{{"theta", 90}, {"Q", 1}};
    QCOMPARE(m.rebarShapeDefinition()->name, QString("V-shape"));
    QCOMPARE(m.rebarResolvedDimensions(), (QMap<QString, double>{{"A", 600}, {"B", 900}, {"theta", 85}}));
    QCOMPARE(m.rebarDrawing()->labels.last().text, QStringLiteral("85\u00B0"));
    Markup other = m;
    other.kind = MarkupKind::symbol;
    // A markup of another kind has no drawing, no shape and an empty dimension map, even though
    // its rebar fields are still set.
    QVERIFY(!other.rebarDrawing() && !other.rebarShapeDefinition() && other.rebarResolvedDimensions().isEmpty());
}

void TestMarkupCatalogues::settingRebarDimension_data()
{
    QTest::addColumn<Markup>("m");
    QTest::addColumn<QString>("key");
    QTest::addColumn<double>("value");
    QTest::addColumn<PageRect>("box");
    // A straight bar's ink box is 1000 × 20 at its default: 120 × 2.4 is 0.12 points per mm.
    QTest::newRow("S lengthened: its ink grows both ways")
        << bar("S", {0, 0, 120, 2.4}) << "A" << 2000.0 << PageRect{-60, -1.2, 240, 4.8};
    QTest::newRow("one turn: the length runs up the box")
        << bar("S", {0, 0, 2.4, 120}, 1) << "A" << 2000.0 << PageRect{-1.2, -60, 4.8, 240};
    // An L of 1000 × 300 fitted at 0.1 in a 200 × 30 box (height-bound).
    QTest::newRow("same value: shrinks to the drawing's proportions")
        << bar("L", {0, 0, 200, 30}) << "A" << 300.0 << PageRect{50, 0, 100, 30};
    // The negative A leaves a box 100 wide and 1 high, centred at the old height of 15, so y is
    // 14.5.
    QTest::newRow("clamped value") << bar("L", {0, 0, 100, 30}) << "A" << -5.0 << PageRect{0, 14.5, 100, 1};
    // A key the shape lacks, an unknown shape code and a flat box all keep the box. The flat-box
    // row only updates the stored values.
    QTest::newRow("unknown key: unchanged") << bar("L", {0, 0, 200, 30}) << "theta" << 40.0 << PageRect{0, 0, 200, 30};
    QTest::newRow("unknown shape: unchanged") << bar("ZZ", {0, 0, 200, 30}) << "A" << 40.0 << PageRect{0, 0, 200, 30};
    QTest::newRow("flat box: values only") << bar("L", {0, 0, 200, 0}) << "A" << 40.0 << PageRect{0, 0, 200, 0};
}

void TestMarkupCatalogues::settingRebarDimension()
{
    QFETCH(Markup, m);
    QFETCH(QString, key);
    QFETCH(double, value);
    QFETCH(PageRect, box);
    const Markup changed = m.settingRebarDimension(key, value);
    const PageRect result = PageRect::fromCorners(changed.points[0], changed.points[1]);
    QVERIFY2(sameBox(result, box, 1e-9), describe(result));
    // The box's first point becomes its lower-left corner.
    if (result.width > 0 && result != PageRect::fromCorners(m.points[0], m.points[1]))
        QCOMPARE(changed.points[0], (PagePoint{box.x, box.y}));
}

void TestMarkupCatalogues::settingRebarDimensionStoresEveryDimension()
{
    // Setting one key stores a value for every dimension of the shape: the three untouched ones
    // are written alongside D.
    const Markup changed = bar("CC", {0, 0, 100, 10}).settingRebarDimension("D", 75);
    QCOMPARE(changed.rebarDims, (std::optional<QMap<QString, double>>(
                                    QMap<QString, double>{{"A", 300}, {"B", 1200}, {"C", 100}, {"D", 75}})));
    Markup unknown = bar("CC", {0, 0, 100, 10});
    // The whole markup must come back equal to the input when the key is unknown or the markup has
    // a single point.
    QCOMPARE(unknown.settingRebarDimension("theta", 10), unknown);
    Markup single = unknown;
    single.points = {{0, 0}};
    QCOMPARE(single.settingRebarDimension("A", 10), single);
}

QTEST_GUILESS_MAIN(TestMarkupCatalogues)
#include "TestMarkupCatalogues.moc"
