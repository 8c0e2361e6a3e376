// The rebar bending shapes: label texts, clamped dimensions, the drawings of the shapes with
// their derived sizes, ink boxes, and the ceiling that keeps huge values drawable.
#include "Symbols/RebarShapes.h"
#include "Near.h"

#include <QTest>

#include <cmath>
#include <limits>

using Dims = QMap<QString, double>;
// Needed so Dims can be used as a QTest data column and fetched.
Q_DECLARE_METATYPE(Dims)

namespace {

// Counts move-to elements, that is the separate strokes in the path. This is used to bound how
// many bars a drawing may hold.
int subpaths(const QPainterPath& path)
{
    int count = 0;
    for (int i = 0; i < path.elementCount(); ++i)
        count += path.elementAt(i).isMoveTo();
    return count;
}

// Reads element 0 unchecked, so the path must not be empty.
QPointF startOf(const QPainterPath& path)
{
    return QPointF(path.elementAt(0).x, path.elementAt(0).y);
}

} // namespace

class TestRebarShapes : public QObject
{
    Q_OBJECT

private slots:
    void table();
    void labelText_data();
    void labelText();
    void resolvedDimensions_data();
    void resolvedDimensions();
    void drawings_data();
    void drawings();
    void meshSpacing_data();
    void meshSpacing();
    void labelsFollowTheDimensions();
    void straightBarInkBox();
    void hugeAndMissingValuesStayDrawable_data();
    void hugeAndMissingValuesStayDrawable();
};

void TestRebarShapes::table()
{
    QStringList codes;
    for (const RebarShapes::Shape& s : RebarShapes::all())
        codes.append(s.code);
    // The exact codes and their order are fixed.
    QCOMPARE(codes, (QStringList{"S", "L", "LL", "H", "HH", "F", "V", "U", "T", "SH", "SC", "CC"}));
    QCOMPARE(RebarShapes::shape("SH")->name, QString("Stirrup (hooks in)"));
    const RebarShapes::Dimension theta = RebarShapes::shape("V")->dimensions.last();
    // V's last dimension is theta, shown as θ, flagged as an angle, with a default of 30.
    QCOMPARE(theta, (RebarShapes::Dimension{"theta", QStringLiteral("\u03B8"), true, 30}));
    QCOMPARE(RebarShapes::defaultDimensions("CC"), (Dims{{"A", 300}, {"B", 1200}, {"C", 100}, {"D", 50}}));
    // Wrong case, a leading space, an unknown code and the empty string are all unknown. They give
    // no shape, no drawing and no defaults, and resolvedDimensions is empty even when values are
    // supplied.
    for (const QString& code : {QString("s"), QString(" S"), QString("21"), QString()}) {
        QVERIFY(!RebarShapes::shape(code));
        QVERIFY(!RebarShapes::drawing(code, std::nullopt));
        QVERIFY(RebarShapes::defaultDimensions(code).isEmpty());
        QVERIFY(RebarShapes::resolvedDimensions(code, Dims{{"A", 5}}).isEmpty());
    }
}

void TestRebarShapes::labelText_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<bool>("isAngle");
    QTest::addColumn<QString>("text");
    QTest::newRow("whole") << 1000.0 << false << "1000";
    QTest::newRow("one decimal") << 12.34 << false << "12.3";
    // Halves round away from zero: 12.25 gives 12.3, not 12.2.
    QTest::newRow("half away from zero") << 12.25 << false << "12.3";
    QTest::newRow("0.04") << 0.04 << false << "0";
    // A tiny negative value prints as "0", with no minus sign.
    QTest::newRow("-0.04") << -0.04 << false << "0";
    // A trailing ".0" is dropped: 99.96 rounds to 100.0 and shows as "100".
    QTest::newRow("to a whole number") << 99.96 << false << "100";
    QTest::newRow("angle") << 30.0 << true << QStringLiteral("30\u00B0");
    QTest::newRow("the ceiling") << 100000.0 << false << "100000";
    // Past the integer range, the text is the fixed-point form with one decimal and no exponent.
    QTest::newRow("out of the integer range") << 1e300 << false << QString::number(1e300, 'f', 1);
}

void TestRebarShapes::labelText()
{
    QFETCH(double, value);
    QFETCH(bool, isAngle);
    QFETCH(QString, text);
    QCOMPARE(RebarShapes::labelText(value, isAngle), text);
}

void TestRebarShapes::resolvedDimensions_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<std::optional<Dims>>("stored");
    QTest::addColumn<Dims>("resolved");
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // A missing map and an empty map both fall back to the shape's defaults.
    QTest::newRow("defaults") << "L" << std::optional<Dims>() << Dims{{"A", 300}, {"B", 1000}};
    QTest::newRow("empty") << "L" << std::optional<Dims>(Dims{}) << Dims{{"A", 300}, {"B", 1000}};
    // Keys the shape does not have are dropped, and absent keys take their defaults.
    QTest::newRow("foreign key dropped") << "L" << std::optional<Dims>(Dims{{"A", 450}, {"Z", 9}})
                                         << Dims{{"A", 450}, {"B", 1000}};
    // Angles are held between 5 and 85: 90 becomes 85 and 2 becomes 5.
    QTest::newRow("theta 90 → 85") << "V" << std::optional<Dims>(Dims{{"theta", 90}})
                                   << Dims{{"A", 600}, {"B", 900}, {"theta", 85}};
    QTest::newRow("theta 2 → 5, NaN → 5")
        << "V" << std::optional<Dims>(Dims{{"theta", 2}, {"A", nan}}) << Dims{{"A", 10}, {"B", 900}, {"theta", 5}};
    QTest::newRow("short lengths → 10") << "L" << std::optional<Dims>(Dims{{"A", 3}, {"B", -50}})
                                        << Dims{{"A", 10}, {"B", 10}};
    QTest::newRow("long lengths → 100 000")
        << "L" << std::optional<Dims>(Dims{{"A", inf}, {"B", 1e300}}) << Dims{{"A", 100000}, {"B", 100000}};
}

void TestRebarShapes::resolvedDimensions()
{
    QFETCH(QString, code);
    QFETCH(std::optional<Dims>, stored);
    QFETCH(Dims, resolved);
    QCOMPARE(RebarShapes::resolvedDimensions(code, stored), resolved);
}

void TestRebarShapes::drawings_data()
{
    // The path's start, its tight bounds, and one telling label anchor.
    QTest::addColumn<QString>("code");
    QTest::addColumn<Dims>("dims");
    QTest::addColumn<QPointF>("start");
    QTest::addColumn<QRectF>("bounds");
    QTest::addColumn<int>("label");
    QTest::addColumn<QPointF>("anchor");
    // The label column indexes the drawing's labels, and anchor is that label's expected position.
    QTest::newRow("S") << "S" << Dims{} << QPointF(0, 0) << QRectF(0, 0, 1000, 0) << 0 << QPointF(500, 0);
    QTest::newRow("LL") << "LL" << Dims{} << QPointF(0, 300) << QRectF(0, 0, 1000, 300) << 2 << QPointF(1000, 150);
    // Hook width min(max(A/2, 40), 120): A 60 → 40, A 200 → 100, A 300 → 120.
    QTest::newRow("H, A 60: hook 40") << "H" << Dims{{"A", 60}} << QPointF(60, 40) << QRectF(0, 0, 1000, 40) << 0
                                      << QPointF(50, 40);
    QTest::newRow("H, A 200: hook 100") << "H" << Dims{} << QPointF(200, 100) << QRectF(0, 0, 1000, 100) << 0
                                        << QPointF(150, 100);
    QTest::newRow("H, A 300: hook 120") << "H" << Dims{{"A", 300}} << QPointF(300, 120) << QRectF(0, 0, 1000, 120) << 0
                                        << QPointF(210, 120);
    QTest::newRow("HH: both hooks from the shorter end")
        << "HH" << Dims{{"C", 100}} << QPointF(200, 50) << QRectF(0, 0, 1000, 50) << 2 << QPointF(925, 50);
    // Label 1 sits halfway up the bend on the left side, at (0, 75).
    QTest::newRow("U") << "U" << Dims{} << QPointF(400, 150) << QRectF(0, 0, 700, 150) << 1 << QPointF(0, 75);
    // Tie: r = min(max(0.12 · 300, 15), 60) = 36; hook ends 45° inside the top-left corner.
    const double k = 0.7071 * 100;
    QTest::newRow("T") << "T" << Dims{} << QPointF(36, 400) << QRectF(0, 0, 300, 400) << 2
                       << QPointF(36 + 0.7 * k, 400 - 0.7 * k);
    // Stirrup with hooks: r 36, g = min(100, 50) = 50, h 25, y 375, y0 275.
    QTest::newRow("SH") << "SH" << Dims{} << QPointF(50, 275) << QRectF(0, 0, 300, 400) << 2 << QPointF(50, 325);
    QTest::newRow("SC") << "SC" << Dims{} << QPointF(100, 400) << QRectF(0, 0, 300, 400) << 2 << QPointF(60, 400);
    // Theta 90 resolves to 85, so leg A of length 600 leans back to x = -600·cos 85° ≈ -52.3. The
    // height is 600·sin 85° ≈ 597.7, and the theta label sits at the vertex (0, 0).
    QTest::newRow("V") << "V" << Dims{{"theta", 90}}
                       << QPointF(-600 * std::cos(85 * M_PI / 180), 600 * std::sin(85 * M_PI / 180))
                       << QRectF(-600 * std::cos(85 * M_PI / 180), 0, 900 + 600 * std::cos(85 * M_PI / 180),
                                 600 * std::sin(85 * M_PI / 180))
                       << 2 << QPointF(0, 0);
    // Cranked bar: the lower run never shorter than 10, so B 50 ends at 410, not 350.
    QTest::newRow("CC, B 50") << "CC" << Dims{{"B", 50}} << QPointF(0, 50) << QRectF(0, 0, 410, 50) << 1
                              << QPointF(405, 0);
    QTest::newRow("CC") << "CC" << Dims{} << QPointF(0, 50) << QRectF(0, 0, 1500, 50) << 2 << QPointF(350, 50);
}

void TestRebarShapes::drawings()
{
    QFETCH(QString, code);
    QFETCH(Dims, dims);
    QFETCH(QPointF, start);
    QFETCH(QRectF, bounds);
    QFETCH(int, label);
    QFETCH(QPointF, anchor);
    const auto drawing = RebarShapes::drawing(code, dims);
    QVERIFY(drawing);
    const QPointF s = startOf(drawing->path);
    // Start and anchor must match to 1e-6, while the curved bounds allow 1e-3.
    QVERIFY2(near(s.x(), start.x(), 1e-6) && near(s.y(), start.y(), 1e-6),
             qPrintable(QStringLiteral("%1, %2").arg(s.x()).arg(s.y())));
    const QRectF b = drawing->path.boundingRect();
    QVERIFY2(near(b.left(), bounds.left(), 1e-3) && near(b.right(), bounds.right(), 1e-3) &&
                 near(b.top(), bounds.top(), 1e-3) && near(b.bottom(), bounds.bottom(), 1e-3),
             qPrintable(QStringLiteral("%1 %2 %3 %4").arg(b.left()).arg(b.top()).arg(b.width()).arg(b.height())));
    const QPointF a = drawing->labels.at(label).anchor;
    QVERIFY2(near(a.x(), anchor.x(), 1e-6) && near(a.y(), anchor.y(), 1e-6),
             qPrintable(QStringLiteral("%1, %2").arg(a.x()).arg(a.y())));
}

void TestRebarShapes::meshSpacing_data()
{
    QTest::addColumn<double>("a");
    QTest::addColumn<double>("b");
    QTest::addColumn<int>("verticalBars");
    QTest::addColumn<int>("horizontalBars");
    // The row names fit a space count of about length / 125 rounded, at least 3 and at most 200.
    // For example 1000 → 8 spaces, and 600 → 4.8 → 5 spaces. Bars are spaces + 1.
    QTest::newRow("defaults: 8 and 5 spaces") << 1000.0 << 600.0 << 9 << 6;
    QTest::newRow("300: at least 3 spaces") << 300.0 << 600.0 << 4 << 6;
    QTest::newRow("312.5: 2.5 rounds to 3") << 312.5 << 600.0 << 4 << 6;
    QTest::newRow("the ceiling: 200 spaces") << 1e9 << 1e9 << 201 << 201;
}

void TestRebarShapes::meshSpacing()
{
    QFETCH(double, a);
    QFETCH(double, b);
    QFETCH(int, verticalBars);
    QFETCH(int, horizontalBars);
    const auto drawing = RebarShapes::drawing("F", Dims{{"A", a}, {"B", b}});
    int vertical = 0;
    int horizontal = 0;
    const QPainterPath& path = drawing->path;
    // Stops one element short of the end, since each bar is read as a move-to plus the element
    // after it.
    for (int i = 0; i + 1 < path.elementCount(); ++i) {
        if (!path.elementAt(i).isMoveTo())
            continue;
        // A bar whose first two points share y runs across. Anything else counts as vertical.
        const bool across = path.elementAt(i).y == path.elementAt(i + 1).y;
        (across ? horizontal : vertical) += 1;
    }
    QCOMPARE(vertical, verticalBars);
    QCOMPARE(horizontal, horizontalBars);
}

void TestRebarShapes::labelsFollowTheDimensions()
{
    // Drawn with no stored values, so every label must show its dimension's default.
    for (const RebarShapes::Shape& shape : RebarShapes::all()) {
        const auto drawing = RebarShapes::drawing(shape.code, std::nullopt);
        // There is one label per dimension, in the same order.
        QCOMPARE(drawing->labels.size(), shape.dimensions.size());
        for (qsizetype i = 0; i < shape.dimensions.size(); ++i) {
            const RebarShapes::Dimension& d = shape.dimensions[i];
            QCOMPARE(drawing->labels[i].text, RebarShapes::labelText(d.defaultValue, d.isAngle));
            const QPointF away = drawing->labels[i].away;
            // Each label's away direction must be a unit vector to within 1e-12.
            QVERIFY(near(std::hypot(away.x(), away.y()), 1, 1e-12));
        }
    }
    QCOMPARE(RebarShapes::drawing("V", std::nullopt)->labels.last().text, QStringLiteral("30\u00B0"));
}

void TestRebarShapes::straightBarInkBox()
{
    // A flat bar grows by max(1 % of its width, 0.5) above and below.
    QCOMPARE(RebarShapes::drawing("S", std::nullopt)->inkBox(), QRectF(0, -10, 1000, 20));
    // At width 10, 1 % is 0.1, so the 0.5 floor applies: y runs -0.5..0.5. At width 1000 the
    // margin is 10 each way.
    QCOMPARE(RebarShapes::drawing("S", Dims{{"A", 10}})->inkBox(), QRectF(0, -0.5, 10, 1));
    // Arcs count by their true extent: a U's bend reaches x = 0, not beyond.
    QCOMPARE(RebarShapes::drawing("U", std::nullopt)->inkBox().left(), 0.0);
}

void TestRebarShapes::hugeAndMissingValuesStayDrawable_data()
{
    QTest::addColumn<double>("value");
    QTest::newRow("1e300") << 1e300;
    QTest::newRow("+inf") << std::numeric_limits<double>::infinity();
    QTest::newRow("-inf") << -std::numeric_limits<double>::infinity();
    QTest::newRow("NaN") << std::numeric_limits<double>::quiet_NaN();
}

void TestRebarShapes::hugeAndMissingValuesStayDrawable()
{
    QFETCH(double, value);
    for (const RebarShapes::Shape& shape : RebarShapes::all()) {
        for (const RebarShapes::Dimension& dimension : shape.dimensions) {
            // The one dimension, and every dimension at once.
            for (bool all : {false, true}) {
                Dims dims;
                for (const RebarShapes::Dimension& d : shape.dimensions) {
                    if (all || d.key == dimension.key)
                        dims.insert(d.key, value);
                }
                const auto drawing = RebarShapes::drawing(shape.code, dims);
                const QByteArray where = (shape.code + " " + dimension.key).toUtf8();
                const QRectF ink = drawing->inkBox();
                // The ink box must stay finite and at least 1 by 1, even when NaN or infinity was
                // stored.
                QVERIFY2(std::isfinite(ink.left()) && std::isfinite(ink.top()) && std::isfinite(ink.width()) &&
                             std::isfinite(ink.height()) && ink.width() >= 1 && ink.height() >= 1,
                         where);
                // With each length capped at 100000, no shape may exceed 3e5 in either direction.
                QVERIFY2(ink.width() <= 3e5 && ink.height() <= 3e5, where);
                for (const RebarShapes::Label& label : drawing->labels) {
                    bool ok = false;
                    QString digits = label.text;
                    // The degree sign is removed so that angle labels also parse as plain numbers.
                    digits.remove(QChar(0x00B0));
                    digits.toDouble(&ok);
                    // Labels must be plain numbers of at most six characters, such as "100000",
                    // and never in exponent form.
                    QVERIFY2(ok && !label.text.contains("e") && digits.size() <= 6, where + " " + label.text.toUtf8());
                }
                // Allows at most 201 bars in each direction, the mesh's cap of 200 spaces plus
                // one.
                QVERIFY2(subpaths(drawing->path) <= 2 * 201, where);
            }
        }
    }
}

QTEST_GUILESS_MAIN(TestRebarShapes)
#include "TestRebarShapes.moc"
