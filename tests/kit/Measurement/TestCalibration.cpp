/*
 * Checks page calibration and sheet-size arithmetic: how a millimetres-per-point value becomes a
 * "1:N" scale label, which ISO sheet a page size best matches, the sheet lists and their point
 * sizes, the preset and manual helpers that return nullopt for unusable input, and the
 * PageMetadata JSON round trip. PageCalibration::paperMMPerPoint is the millimetres in one point,
 * 25.4 / 72, so a drawing ratio R becomes a calibration of R × paperMMPerPoint, the form several
 * tests build.
 */
#include "Measurement/CalibrationMath.h"
#include "Measurement/PageMetadata.h"
#include "TestMetaTypes.h"

#include <QTest>

#include <cmath>
#include <limits>

class TestCalibration : public QObject
{
    Q_OBJECT

private slots:
    // A label rounds to a whole ratio when it lies within 0.2 % of it: 200.24 is 0.12 % from 200
    // and 0.999 is 0.1 % from 1, but 200.5 is 0.25 % off and 33.33 is 1 % off 33, so those keep
    // one decimal.
    void scaleLabel_data()
    {
        QTest::addColumn<double>("ratio");
        QTest::addColumn<QString>("label");
        QTest::newRow("1:100") << 100.0 << "1:100";
        QTest::newRow("within 0.2 %") << 200.24 << "1:200";
        QTest::newRow("not whole") << 33.33 << "1:33.3";
        QTest::newRow("just under 1:1") << 0.999 << "1:1";
        QTest::newRow("half") << 0.5 << "1:0.5";
        QTest::newRow("rounded away misses") << 200.5 << "1:200.5";
        // A zero ratio is shown with one decimal rather than as a whole number.
        QTest::newRow("zero") << 0.0 << "1:0.0";
        // 1e19 exceeds the largest signed 64-bit integer (about 9.22e18); the expected label
        // writes it out in full with one decimal.
        QTest::newRow("beyond 64 bits") << 1e19 << "1:10000000000000000000.0";
    }
    void scaleLabel()
    {
        QFETCH(double, ratio);
        QFETCH(QString, label);
        // Multiplying by paperMMPerPoint turns the ratio into millimetres per point, the form a
        // calibration stores.
        QCOMPARE(PageCalibration{ratio * PageCalibration::paperMMPerPoint}.scaleLabel(), label);
    }

    void scaleLabelOfAStoredCalibration()
    {
        // 35.27777777777777 divided by paperMMPerPoint is 100 to within rounding, so a value read
        // back from a file still labels as 1:100.
        QCOMPARE(PageCalibration{35.27777777777777}.scaleLabel(), QStringLiteral("1:100"));
        // Pins the constant to the double that 25.4 / 72 gives.
        QCOMPARE(PageCalibration::paperMMPerPoint, 0.35277777777777775);
        // Unusable numbers from a file still give a label.
        QCOMPARE(PageCalibration{std::numeric_limits<double>::quiet_NaN()}.scaleLabel(), QStringLiteral("1:nan"));
        // NaN and infinity are not rejected; they are formatted as "nan" and "inf" after the "1:".
        QCOMPARE(PageCalibration{std::numeric_limits<double>::infinity()}.scaleLabel(), QStringLiteral("1:inf"));
    }

    void bestMatch_data()
    {
        QTest::addColumn<QSizeF>("page");
        QTest::addColumn<QString>("sheet");
        // 612 × 792 points is 215.9 × 279.4 mm, which is expected to match A4; a zero size is
        // expected to match A4 as well.
        QTest::newRow("US letter") << QSizeF(612, 792) << "A4";
        QTest::newRow("zero size") << QSizeF(0, 0) << "A4";
        QTest::newRow("A3 portrait") << QSizeF(842, 1191) << "A3";
        // 842 × 1191 points is 297 × 420 mm; turning the page on its side still matches A3, so
        // orientation does not decide.
        QTest::newRow("A3 landscape") << QSizeF(1191, 842) << "A3";
        // A page side far beyond every sheet is expected to match A0.
        QTest::newRow("huge") << QSizeF(10000, 100) << "A0";
    }
    void bestMatch()
    {
        QFETCH(QSizeF, page);
        QFETCH(QString, sheet);
        QCOMPARE(SheetSize::bestMatch(page)->name, sheet);
    }

    void bestMatchTieGoesToTheLargerSheet()
    {
        // Find a page side whose length in millimetres is exactly halfway between A3 and A4.
        double points = 358.5 / PageCalibration::paperMMPerPoint;
        // 358.5 mm is midway between the A4 and A3 long sides, 297 and 420 mm. Each pass steps one
        // representable double toward it, upward toward 1e9 or downward toward 0, for at most
        // eight tries, since dividing and multiplying by the constant need not return 358.5
        // exactly.
        for (int i = 0; i < 8 && points * PageCalibration::paperMMPerPoint != 358.5; ++i)
            points = std::nextafter(points, points * PageCalibration::paperMMPerPoint < 358.5 ? 1e9 : 0.0);
        if (points * PageCalibration::paperMMPerPoint != 358.5)
            QSKIP("no page size lands exactly on the midpoint");
        // With the long side on the midpoint, the tie is expected to go to A3.
        QCOMPARE(SheetSize::bestMatch(QSizeF(10, points))->name, QStringLiteral("A3"));
    }

    void sheetLists()
    {
        QStringList iso;
        for (const SheetSize& size : SheetSize::iso())
            iso.append(size.name);
        QCOMPARE(iso, QStringList({"A0", "A1", "A2", "A3", "A4"}));
        QStringList blank;
        for (const SheetSize& size : SheetSize::blankTemplates())
            blank.append(size.name);
        // The blank templates run from A0 to A5 and then through the B series, so B0 sits at index
        // 6 with sides 1414 and 1000.
        QCOMPARE(blank, QStringList({"A0", "A1", "A2", "A3", "A4", "A5", "B0", "B1", "B2", "B3", "B4", "B5"}));
        QCOMPARE(SheetSize::blankTemplates().at(6), (SheetSize{QStringLiteral("B0"), 1414, 1000}));
    }

    void sheetPointSizes()
    {
        const SheetSize a4 = SheetSize::iso().at(4);
        // landscapePointSize puts the long side first; pointSize(true) gives portrait and
        // pointSize(false) landscape.
        QCOMPARE(a4.landscapePointSize(), QSizeF(842, 595));
        QCOMPARE(a4.pointSize(true), QSizeF(595, 842));
        QCOMPARE(SheetSize::iso().at(3).pointSize(false), QSizeF(1191, 842));
        const SheetSize other{QStringLiteral("A4"), 300, 200};
        // The ids match although the sides differ, yet the two values compare unequal, so equality
        // covers the sizes as well as the name.
        QCOMPARE(other.id(), a4.id());
        QVERIFY(other != a4);
    }

    void preset()
    {
        const SheetSize a1 = SheetSize::iso().at(1);
        // The page is 841.89 × 1190.55 points, about 297 × 420 mm. The shrink of 2.0024 matches
        // 841 / 420, and 100 × 2.0024 × 0.35278 ≈ 70.64 mm per point, which is 200.24 times
        // paperMMPerPoint and so within the 0.2 % that labels as 1:200.
        const auto result = CalibrationMath::preset(100, a1, QSizeF(841.89, 1190.55));
        QVERIFY(result);
        QVERIFY(std::abs(result->shrink - 2.0024) < 0.0001);
        QVERIFY(std::abs(result->calibration.mmPerPoint - 70.64) < 0.01);
        QCOMPARE(result->calibration.scaleLabel(), QStringLiteral("1:200"));

        // A page that is the sheet at full size gets exactly scale × 25.4 / 72.
        const SheetSize a3 = SheetSize::iso().at(3);
        // The page is exactly A3 in points, so the shrink is 1 and the label is the requested
        // 1:50.
        const auto full = CalibrationMath::preset(50, a3, QSizeF(297 / PageCalibration::paperMMPerPoint,
                                                                 420 / PageCalibration::paperMMPerPoint));
        QVERIFY(full);
        QCOMPARE(full->calibration.scaleLabel(), QStringLiteral("1:50"));

        // A zero page, or a zero, negative or NaN scale, yields no calibration rather than a
        // result.
        QCOMPARE(CalibrationMath::preset(100, a1, QSizeF(0, 0)), std::nullopt);
        QCOMPARE(CalibrationMath::preset(0, a1, QSizeF(800, 600)), std::nullopt);
        QCOMPARE(CalibrationMath::preset(-5, a1, QSizeF(800, 600)), std::nullopt);
        QCOMPARE(CalibrationMath::preset(std::nan(""), a1, QSizeF(800, 600)), std::nullopt);
        // 1e-320 is positive but subnormal; a sheet length divided by it is larger than any finite
        // double.
        QCOMPARE(CalibrationMath::preset(100, a1, QSizeF(1e-320, 0)), std::nullopt); // not finite
    }

    void manual()
    {
        // 1000 over 100 gives 10 mm per point. A zero on either side gives nullopt, and 1e308 /
        // 1e-308 overflows to infinity, which is also refused.
        QCOMPARE(CalibrationMath::manual(1000, 100), std::optional(PageCalibration{10}));
        QCOMPARE(CalibrationMath::manual(0, 100), std::nullopt);
        QCOMPARE(CalibrationMath::manual(1000, 0), std::nullopt);
        QCOMPARE(CalibrationMath::manual(1e308, 1e-308), std::nullopt);
    }

    void pageMetadataJson()
    {
        const PageMetadata empty;
        QCOMPARE(empty.schemaVersion, 1);
        QCOMPARE(empty.calibration(), std::nullopt);
        // A default record writes an empty calibrations array and version 1, with no sheetLabel
        // key while the label is absent.
        QCOMPARE(empty.encodedJSON(), QByteArray(R"({"calibrations":[],"schemaVersion":1})"));

        PageMetadata metadata;
        metadata.calibrations = {PageCalibration{100 * PageCalibration::paperMMPerPoint}, PageCalibration{2}};
        metadata.sheetLabel = QStringLiteral("S-101/B");
        const QByteArray json = metadata.encodedJSON();
        // 100 × paperMMPerPoint is written as 35.27777777777777, and 2 is written with no
        // fraction.
        QCOMPARE(json, QByteArray(R"({"calibrations":[{"mmPerPoint":35.27777777777777},{"mmPerPoint":2}],)"
                                  R"("schemaVersion":1,"sheetLabel":"S-101/B"})"));
        const PageMetadata back = PageMetadata::decode(json);
        QCOMPARE(back, metadata);
        // calibration() returns the first entry of the list.
        QCOMPARE(back.calibration(), std::optional(metadata.calibrations.first()));
    }

    void pageMetadataReadsAnyVersion()
    {
        const PageMetadata metadata =
            PageMetadata::decode(R"({"schemaVersion":7,"calibrations":[{"mmPerPoint":1,"x":0}],"sheetLabel":null,"more":1})");
        QCOMPARE(metadata.schemaVersion, 7);
        QCOMPARE(metadata.sheetLabel, std::nullopt);
        QCOMPARE(metadata.encodedJSON(), QByteArray(R"({"calibrations":[{"mmPerPoint":1}],"schemaVersion":7})"));
    }

    // Each row lacks or mistypes one required part: calibrations must be an array of objects that
    // each carry mmPerPoint, and a present label must be text or null.
    void pageMetadataUnreadable_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::newRow("not JSON") << QByteArray("calibrations");
        QTest::newRow("no version") << QByteArray(R"({"calibrations":[]})");
        QTest::newRow("no calibrations") << QByteArray(R"({"schemaVersion":1})");
        QTest::newRow("calibrations as object") << QByteArray(R"({"schemaVersion":1,"calibrations":{}})");
        QTest::newRow("calibration without scale") << QByteArray(R"({"schemaVersion":1,"calibrations":[{}]})");
        QTest::newRow("label as number") << QByteArray(R"({"schemaVersion":1,"calibrations":[],"sheetLabel":3})");
    }
    void pageMetadataUnreadable()
    {
        QFETCH(QByteArray, json);
        QVERIFY_THROWS_EXCEPTION(JsonError, PageMetadata::decode(json));
    }

    void pageMetadataWithANonFiniteScaleIsNotWritten()
    {
        PageMetadata metadata;
        metadata.calibrations = {PageCalibration{std::numeric_limits<double>::infinity()}};
        // An infinite mmPerPoint cannot be written as JSON, so encoding throws.
        QVERIFY_THROWS_EXCEPTION(JsonError, metadata.encodedJSON());
    }

    void pageMetadataEquality()
    {
        PageMetadata a;
        PageMetadata b;
        QCOMPARE(a, b);
        QCOMPARE(qHash(a), qHash(b));
        // An empty QString is a present label, so it differs from the default absent one.
        b.sheetLabel = QString();
        QVERIFY(a != b); // absent differs from every text, the empty one included
    }
};

QTEST_GUILESS_MAIN(TestCalibration)
#include "TestCalibration.moc"
