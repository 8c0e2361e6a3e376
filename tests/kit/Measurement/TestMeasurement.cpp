/*
 * Checks measurement markups: the precision a new MeasurementInfo takes from its unit, how
 * lengths, areas, volumes and thicknesses are formatted, the lengths, areas and label anchors
 * measured from a markup's points, rescaling a path to a given length, when a label shows on the
 * sheet, the JSON form, and the clamping of precisions read from files. The measurement helper
 * builds a measurement markup and then overwrites the type in its info with the given one. Every
 * expected text uses a point as decimal separator, and initTestCase makes sure a decimal-comma run
 * really has that locale set.
 */
#include "MarkupModel/CanonicalJson.h"
#include "MarkupModel/Markup.h"
#include "Measurement/DecimalFormat.h"
#include "TestMetaTypes.h"

#include <QTest>

#include <clocale>
#include <cstdio>

namespace {

Markup measurement(MeasurementType type, const QList<PagePoint>& points, const MeasurementInfo& info)
{
    Markup markup;
    markup.kind = MarkupKind::measurement;
    markup.points = points;
    markup.measurement = info;
    markup.measurement->type = type;
    return markup;
}

// A 10 × 10 square enclosing 100 square points; measuredValues reverses it to check the other
// winding.
const QList<PagePoint> square10{{0, 0}, {10, 0}, {10, 10}, {0, 10}};

} // namespace

class TestMeasurement : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The second run of this test sets a decimal-comma locale; make sure it is really
        // in force, so that the texts below are checked against it.
        if (qEnvironmentVariable("LC_ALL").startsWith(QStringLiteral("de_DE"))) {
            char buffer[16];
            std::snprintf(buffer, sizeof buffer, "%.1f", 1.5);
            // If the locale had not been set, printf would give "1.5" and the run would test
            // nothing new, so it stops here.
            QCOMPARE(QByteArray(buffer), QByteArray("1,5"));
        }
    }

    void newRecordTakesTheUnitsPrecision()
    {
        // Millimetres default to 0 decimals and metres to 2; an explicit precision overrides the
        // default.
        QCOMPARE(MeasurementInfo::make(MeasurementType::length, 1, MeasurementUnit::millimetres).precision, 0);
        QCOMPARE(MeasurementInfo::make(MeasurementType::length, 1, MeasurementUnit::metres).precision, 2);
        QCOMPARE(MeasurementInfo::make(MeasurementType::length, 1, MeasurementUnit::metres, 0).precision, 0);
        const MeasurementInfo info = MeasurementInfo::make(MeasurementType::area, 2, MeasurementUnit::metres, 3,
                                                           CountSymbol::dot, 7, false, 150);
        QCOMPARE(info.showsLabel, std::optional(false));
        QCOMPARE(info.thicknessMM, std::optional(150.0));
        QCOMPARE(info.resolvedSymbol(), CountSymbol::dot);
        const MeasurementInfo bare = MeasurementInfo::make(MeasurementType::count, 0, MeasurementUnit::millimetres);
        // Unset optionals resolve to a cross symbol of size 10 and a shown label; with a zero
        // scale and count type, usesPageScale is false.
        QCOMPARE(bare.resolvedSymbol(), CountSymbol::cross);
        QCOMPARE(bare.resolvedSymbolSize(), 10.0);
        QVERIFY(bare.resolvedShowsLabel());
        QVERIFY(!bare.usesPageScale());
    }

    void formattedLength_data()
    {
        QTest::addColumn<double>("millimetres");
        QTest::addColumn<MeasurementUnit>("unit");
        QTest::addColumn<qint64>("precision");
        QTest::addColumn<QString>("text");
        QTest::newRow("mm") << 1234.4 << MeasurementUnit::millimetres << qint64(0) << "1234 mm";
        QTest::newRow("m") << 1234.4 << MeasurementUnit::metres << qint64(2) << "1.23 m";
        QTest::newRow("1500 in m") << 1500.0 << MeasurementUnit::metres << qint64(2) << "1.50 m";
        QTest::newRow("1500 in mm") << 1500.0 << MeasurementUnit::millimetres << qint64(0) << "1500 mm";
        // A negative precision acts as zero, so 1234.6 rounds to 1235.
        QTest::newRow("negative precision") << 1234.6 << MeasurementUnit::millimetres << qint64(-1) << "1235 mm";
        QTest::newRow("precision from a file, too large")
            << 1500.0 << MeasurementUnit::metres << qint64(1'000'000'000) << "1.500000000000000 m";
        QTest::newRow("precision from a file, very negative")
            << 1500.0 << MeasurementUnit::metres << std::numeric_limits<qint64>::min() << "2 m";
        QTest::newRow("no grouping") << 1234567.0 << MeasurementUnit::millimetres << qint64(1) << "1234567.0 mm";
        // 0.125 is exactly representable, so this is a true tie, and it goes to the even digit as
        // printf does.
        QTest::newRow("rounds as printf") << 0.125 << MeasurementUnit::millimetres << qint64(2) << "0.12 mm";
    }
    void formattedLength()
    {
        QFETCH(double, millimetres);
        QFETCH(MeasurementUnit, unit);
        QFETCH(qint64, precision);
        QFETCH(QString, text);
        // Half a millimetre per point: the length in points is twice the millimetres.
        const MeasurementInfo info = MeasurementInfo::make(MeasurementType::length, 0.5, unit, precision);
        QCOMPARE(info.formattedLength(millimetres * 2), text);
    }

    void areaAndVolume()
    {
        MeasurementInfo info = MeasurementInfo::make(MeasurementType::area, 2, MeasurementUnit::millimetres);
        const Markup area = measurement(MeasurementType::area, square10, info);
        // The square measures 100 square points.
        QCOMPARE(area.measuredPointsArea(), 100.0);
        // At 2 mm per point the area is 100 × 2 × 2 = 400 mm².
        QCOMPARE(info.areaValue(100), 400.0);
        QCOMPARE(info.formattedArea(100), QStringLiteral("400 mm\u00B2"));
        QCOMPARE(info.formattedVolume(100), std::nullopt);
        QCOMPARE(area.measurementValueText(), std::optional<QString>(QStringLiteral("400 mm\u00B2")));
        // Without a thickness there is no volume, the value text is the area, and there is no
        // derivation text.
        QCOMPARE(area.measurementDerivationText(), std::nullopt);

        // A zero thickness still reports no volume.
        info.thicknessMM = 0;
        QVERIFY(!info.reportsVolume());
        QCOMPARE(info.formattedVolume(100), std::nullopt);

        info.thicknessMM = 100;
        QVERIFY(info.reportsVolume());
        // 400 mm² × 100 mm = 40000 mm³, which becomes the value text, with the derivation showing
        // its two factors.
        QCOMPARE(info.volumeValue(100), std::optional(40000.0));
        QCOMPARE(info.formattedVolume(100), std::optional<QString>(QStringLiteral("40000 mm\u00B3")));
        const Markup volume = measurement(MeasurementType::area, square10, info);
        QCOMPARE(volume.measurementValueText(), std::optional<QString>(QStringLiteral("40000 mm\u00B3")));
        QCOMPARE(volume.measurementDerivationText(),
                 std::optional<QString>(QStringLiteral("400 mm\u00B2 \u00D7 100 mm")));

        info.unit = MeasurementUnit::metres;
        info.precision = 4;
        // 400 mm² is 0.0004 m². The volume of 40000 mm³ is 0.00004 m³, which four decimals show as
        // 0.0000.
        QCOMPARE(info.areaValue(100), 0.0004);
        QCOMPARE(info.formattedArea(100), QStringLiteral("0.0004 m\u00B2"));
        QCOMPARE(info.formattedVolume(100), std::optional<QString>(QStringLiteral("0.0000 m\u00B3")));
    }

    void formattedThickness_data()
    {
        QTest::addColumn<std::optional<double>>("thickness");
        QTest::addColumn<std::optional<QString>>("text");
        // Thickness is always shown in millimetres even with a metre unit: a whole number without
        // decimals, otherwise with two, and 0.004 is expected as "0 mm". A zero or absent
        // thickness gives no text.
        QTest::newRow("whole") << std::optional<double>(150) << std::optional<QString>("150 mm");
        QTest::newRow("half") << std::optional<double>(12.5) << std::optional<QString>("12.50 mm");
        QTest::newRow("rounds to zero") << std::optional<double>(0.004) << std::optional<QString>("0 mm");
        QTest::newRow("zero") << std::optional<double>(0) << std::optional<QString>();
        QTest::newRow("absent") << std::optional<double>() << std::optional<QString>();
    }
    void formattedThickness()
    {
        QFETCH(std::optional<double>, thickness);
        QFETCH(std::optional<QString>, text);
        MeasurementInfo info = MeasurementInfo::make(MeasurementType::area, 1, MeasurementUnit::metres);
        info.thicknessMM = thickness;
        QCOMPARE(info.formattedThickness(), text);
    }

    void measuredValues()
    {
        const MeasurementInfo info = MeasurementInfo::make(MeasurementType::path, 1, MeasurementUnit::millimetres);
        const Markup path = measurement(MeasurementType::path, {{0, 0}, {3, 4}, {3, 10}}, info);
        // The two segments are 5 and 6 points long, 11 in all, which at 1 mm per point reads "11
        // mm".
        QCOMPARE(path.measuredPointsLength(), 11.0);
        QCOMPARE(path.measurementValueText(), std::optional<QString>("11 mm"));
        // A single point has no segments, so its length is zero.
        QCOMPARE(measurement(MeasurementType::length, {{5, 5}}, info).measuredPointsLength(), 0.0);

        QList<PagePoint> clockwise = square10;
        std::reverse(clockwise.begin(), clockwise.end());
        // Reversing the winding still gives a positive 100, and two points enclose no area.
        QCOMPARE(measurement(MeasurementType::area, clockwise, info).measuredPointsArea(), 100.0);
        QCOMPARE(measurement(MeasurementType::area, {{0, 0}, {1, 1}}, info).measuredPointsArea(), 0.0);

        // Seven default points count as 7; their positions do not matter.
        const Markup count = measurement(MeasurementType::count, QList<PagePoint>(7), info);
        QCOMPARE(count.measurementValueText(), std::optional<QString>("7"));
        // A legend and a default non-measurement markup have no value text.
        QCOMPARE(measurement(MeasurementType::legend, square10, info).measurementValueText(), std::nullopt);
        QCOMPARE(Markup().measurementValueText(), std::nullopt);
        QVERIFY(!Markup().isMeasurement());
    }

    void areaLabelAnchor()
    {
        const MeasurementInfo info = MeasurementInfo::make(MeasurementType::area, 1, MeasurementUnit::millimetres);
        // No points give no anchor; two points give the first point.
        QCOMPARE(measurement(MeasurementType::area, {}, info).measuredAreaLabelAnchor(), std::nullopt);
        QCOMPARE(measurement(MeasurementType::area, {{4, 5}, {9, 9}}, info).measuredAreaLabelAnchor(),
                 std::optional(PagePoint{4, 5}));
        // These three points are collinear and enclose nothing, yet the anchor is expected at (5,
        // 5).
        QCOMPARE(measurement(MeasurementType::area, {{0, 0}, {10, 10}, {4, 4}}, info).measuredAreaLabelAnchor(),
                 std::optional(PagePoint{5, 5}));
        QList<PagePoint> shifted;
        for (const PagePoint& p : square10)
            shifted.append({p.x + 20, p.y - 4});
        // Moving the square by (20, −4) moves its centre from (5, 5) to (25, 1).
        QCOMPARE(measurement(MeasurementType::area, shifted, info).measuredAreaLabelAnchor(),
                 std::optional(PagePoint{25, 1}));
    }

    void scalingMeasuredLength()
    {
        const MeasurementInfo info = MeasurementInfo::make(MeasurementType::path, 1, MeasurementUnit::millimetres);
        const Markup path = measurement(MeasurementType::path, {{1, 1}, {4, 5}, {4, 11}}, info);
        // The length 11 is doubled to 22 by scaling each point's offset from the first: (4, 5) −
        // (1, 1) = (3, 4) becomes (6, 8), giving (7, 9), and (3, 10) becomes (6, 20), giving (7,
        // 21).
        const Markup scaled = path.scalingMeasuredLength(22);
        QCOMPARE(scaled.points, (QList<PagePoint>{{1, 1}, {7, 9}, {7, 21}}));
        QCOMPARE(scaled.measuredPointsLength(), 22.0);
        QCOMPARE(scaled.measurement, path.measurement);
        // A target of zero, or a path of zero length that cannot be scaled, returns the markup
        // unchanged.
        QCOMPARE(path.scalingMeasuredLength(0), path);
        const Markup coincident = measurement(MeasurementType::length, {{2, 2}, {2, 2}}, info);
        QCOMPARE(coincident.scalingMeasuredLength(10), coincident);
    }

    void onSheetLabel()
    {
        MeasurementInfo info = MeasurementInfo::make(MeasurementType::length, 1, MeasurementUnit::millimetres);
        Markup markup = measurement(MeasurementType::length, {{0, 0}, {1, 0}}, info);
        markup.text = QStringLiteral("Beam");
        // With showsLabel unset or true the markup's text is the label; false hides it.
        QCOMPARE(markup.measurementOnSheetLabel(), std::optional<QString>("Beam"));
        markup.measurement->showsLabel = true;
        QCOMPARE(markup.measurementOnSheetLabel(), std::optional<QString>("Beam"));
        markup.measurement->showsLabel = false;
        QCOMPARE(markup.measurementOnSheetLabel(), std::nullopt);
        markup.measurement->showsLabel.reset();
        markup.text = QString();
        // Empty text gives no label, and a legend gives none even when it has text.
        QCOMPARE(markup.measurementOnSheetLabel(), std::nullopt);
        markup.text = QStringLiteral("Legend");
        markup.measurement->type = MeasurementType::legend;
        QCOMPARE(markup.measurementOnSheetLabel(), std::nullopt);
    }

    void measurementJson()
    {
        const MeasurementInfo info = MeasurementInfo::make(MeasurementType::count, 0, MeasurementUnit::millimetres);
        // Keys are written in sorted order, and the unset optionals in the info write no keys.
        QCOMPARE(CanonicalJson::write(info.toJson()),
                 QByteArray(R"({"mmPerPoint":0,"precision":0,"type":"count","unit":"millimetres"})"));
        QCOMPARE(MeasurementInfo::fromJson(info.toJson()), info);
    }

    // A damaged file may hold any precision; what is read is what a text can show, so no
    // reader formats a hundred million decimals.
    void aPrecisionFromAFileIsReadIntoWhatATextShows_data()
    {
        // A negative stored precision reads as 0 and anything above 15 reads as 15, a billion
        // included.
        QTest::addColumn<double>("stored");
        QTest::addColumn<qint64>("read");
        QTest::newRow("ordinary") << 3.0 << qint64(3);
        QTest::newRow("the most") << 15.0 << qint64(15);
        QTest::newRow("huge") << 1e8 << qint64(15);
        QTest::newRow("beyond memory") << 1e9 << qint64(15);
        QTest::newRow("negative") << -7.0 << qint64(0);
    }

    void aPrecisionFromAFileIsReadIntoWhatATextShows()
    {
        QFETCH(double, stored);
        QFETCH(qint64, read);
        QJsonObject json = MeasurementInfo::make(MeasurementType::length, 1, MeasurementUnit::millimetres).toJson();
        json.insert(QStringLiteral("precision"), stored);
        const MeasurementInfo info = MeasurementInfo::fromJson(json);
        QCOMPARE(info.precision, read);
        // Ten points at 1 mm per point is "10 mm", plus a point and one character per decimal when
        // the precision is above zero: 3 gives "10.000 mm", nine characters.
        QCOMPARE(info.formattedLength(10).size(), QStringLiteral("10 mm").size() + (read ? read + 1 : 0));
    }

    void decimalFormatClamps()
    {
        // 2.5 is a tie and goes to the even digit, 2.
        QCOMPARE(DecimalFormat::fixed(2.5, 0), QStringLiteral("2"));
        // −0.004 rounds to zero at two decimals but keeps its minus sign.
        QCOMPARE(DecimalFormat::fixed(-0.004, 2), QStringLiteral("-0.00"));
        // 1e300 prints with 301 integer digits, then the point and 15 decimals, because the 99
        // requested are capped at 15.
        QCOMPARE(DecimalFormat::fixed(1e300, 99).size(), 301 + 1 + 15);
        QCOMPARE(suffix(MeasurementUnit::metres), QStringLiteral("m"));
        QCOMPARE(areaSuffix(MeasurementUnit::millimetres), QStringLiteral("mm\u00B2"));
        QCOMPARE(volumeSuffix(MeasurementUnit::metres), QStringLiteral("m\u00B3"));
    }
};

QTEST_GUILESS_MAIN(TestMeasurement)
#include "TestMeasurement.moc"
