/*
 * Tests the markup model: upgrading stored markups to format 2, derived values such as normalised
 * rotation and group frame titles, equality and hashing, page points and rectangles, style enums
 * and their stored names, and JSON reading and writing of nested records. Each slot builds values,
 * calls the model and checks the result with QCOMPARE or QVERIFY. Slots ending in _data declare
 * columns and rows, and the slot of the same name reads each row with QFETCH and runs once per
 * row.
 */
#include "MarkupModel/CanonicalJson.h"
#include "MarkupModel/Markup.h"
#include "TestMetaTypes.h"

#include <QSet>
#include <QTest>

#include <limits>

namespace {

// Builds a format-1 callout from the given points and leaves every other field at Markup's
// defaults, so each test changes only the field it checks, such as the version or the kind.
Markup calloutV1(const QList<PagePoint>& points)
{
    Markup markup;
    markup.schemaVersion = 1;
    markup.kind = MarkupKind::callout;
    markup.points = points;
    return markup;
}

} // namespace

class TestMarkupModel : public QObject
{
    Q_OBJECT

private slots:
    // --- Format migration ---

    void currentFormatComesBackUnchanged()
    {
        Markup markup = calloutV1({{0, 0}, {100, 50}, {200, 25}});
        // Format 2 is the newest that migrate reads, so migrate must return the markup unchanged
        // and still equal to the input.
        markup.schemaVersion = 2;
        QCOMPARE(MarkupSchema::migrate(markup), markup);
    }

    // Format 3 is newer than the supported 2, so migrate must throw MigrationError; QFAIL runs
    // only if the call returns instead of throwing.
    void newerFormatIsRefused()
    {
        Markup markup;
        markup.schemaVersion = 3;
        try {
            MarkupSchema::migrate(markup);
            QFAIL("migrated");
        } catch (const MarkupSchema::MigrationError& error) {
            QCOMPARE(error.found(), 3);
            QCOMPARE(error.supported(), 2);
            QCOMPARE(error.description(),
                     QStringLiteral("This markup was saved by a newer version of Ambrelith (format 3; this "
                                    "version reads up to 2). Update Ambrelith to open it."));
        }
    }

    // The first two points are the box corners and each later point is a head; migration appends
    // an elbow after each head. In these rows the elbow is the midpoint between the head and the
    // nearest point of the box: head (200, 25) against box x 0..100 gives nearest (100, 25) and
    // elbow (150, 25). A head inside or on the box, or a box of zero width or height, gets an
    // elbow at the head itself.
    void formatOneCalloutsGainElbows_data()
    {
        QTest::addColumn<QList<PagePoint>>("before");
        QTest::addColumn<QList<PagePoint>>("after");
        QTest::newRow("head right of the box, head inside it")
            << QList<PagePoint>{{0, 0}, {100, 50}, {200, 25}, {50, 25}}
            << QList<PagePoint>{{0, 0}, {100, 50}, {200, 25}, {150, 25}, {50, 25}, {50, 25}};
        QTest::newRow("head above the box")
            << QList<PagePoint>{{0, 0}, {100, 50}, {50, 150}}
            << QList<PagePoint>{{0, 0}, {100, 50}, {50, 150}, {50, 100}};
        // The corners are given max first, and the rows show the same result: head (-50, -25),
        // nearest box point (0, 0), elbow at (-25, -12.5).
        QTest::newRow("corners given the other way round, head below left")
            << QList<PagePoint>{{100, 50}, {0, 0}, {-50, -25}}
            << QList<PagePoint>{{100, 50}, {0, 0}, {-50, -25}, {-25, -12.5}};
        QTest::newRow("head on the edge") << QList<PagePoint>{{0, 0}, {100, 50}, {100, 10}}
                                          << QList<PagePoint>{{0, 0}, {100, 50}, {100, 10}, {100, 10}};
        QTest::newRow("box without area") << QList<PagePoint>{{10, 10}, {10, 10}, {80, 90}}
                                          << QList<PagePoint>{{10, 10}, {10, 10}, {80, 90}, {80, 90}};
        QTest::newRow("flat box") << QList<PagePoint>{{0, 0}, {100, 0}, {50, 40}}
                                  << QList<PagePoint>{{0, 0}, {100, 0}, {50, 40}, {50, 40}};
        // A callout with no head point gains nothing, because no elbow is added without a head.
        QTest::newRow("only the box") << QList<PagePoint>{{0, 0}, {100, 50}} << QList<PagePoint>{{0, 0}, {100, 50}};
    }
    void formatOneCalloutsGainElbows()
    {
        QFETCH(QList<PagePoint>, before);
        QFETCH(QList<PagePoint>, after);
        const Markup migrated = MarkupSchema::migrate(calloutV1(before));
        QCOMPARE(migrated.schemaVersion, 2);
        QCOMPARE(migrated.points, after);
    }

    // Only format-1 callouts gain elbows. A format-1 polyline, a format-0 callout and a negative
    // format only have their version set to 2, and their points are kept.
    void otherOldMarkupsAreOnlyRelabelled_data()
    {
        QTest::addColumn<qint64>("version");
        QTest::addColumn<MarkupKind>("kind");
        QTest::newRow("format 1 polyline") << qint64(1) << MarkupKind::polyline;
        QTest::newRow("format 0 callout") << qint64(0) << MarkupKind::callout;
        QTest::newRow("negative format callout") << qint64(-4) << MarkupKind::callout;
    }
    void otherOldMarkupsAreOnlyRelabelled()
    {
        QFETCH(qint64, version);
        QFETCH(MarkupKind, kind);
        Markup markup = calloutV1({{0, 0}, {100, 50}, {200, 25}});
        markup.schemaVersion = version;
        markup.kind = kind;
        Markup expected = markup;
        expected.schemaVersion = 2;
        QCOMPARE(MarkupSchema::migrate(markup), expected);
    }

    // --- Derived values ---

    void normalizedRotation_data()
    {
        // An empty optional means no rotation is stored. Angles wrap into [0, 360): -405 + 720 =
        // 315. Results at 0 or within a hair of 0 or 360, as well as NaN and infinity, give no
        // value.
        QTest::addColumn<double>("degrees");
        QTest::addColumn<std::optional<double>>("expected");
        QTest::newRow("-90") << -90.0 << std::optional<double>(270);
        QTest::newRow("720") << 720.0 << std::optional<double>();
        QTest::newRow("just under 360") << 359.9999995 << std::optional<double>();
        QTest::newRow("just over 0") << 0.0000005 << std::optional<double>();
        QTest::newRow("45") << 45.0 << std::optional<double>(45);
        QTest::newRow("-405") << -405.0 << std::optional<double>(315);
        QTest::newRow("NaN") << std::numeric_limits<double>::quiet_NaN() << std::optional<double>();
        QTest::newRow("infinity") << std::numeric_limits<double>::infinity() << std::optional<double>();
    }
    void normalizedRotation()
    {
        QFETCH(double, degrees);
        QFETCH(std::optional<double>, expected);
        QCOMPARE(Markup::normalizedRotation(degrees), expected);
    }

    void normalizedSymbolTurns_data()
    {
        QTest::addColumn<qint64>("turns");
        QTest::addColumn<std::optional<qint64>>("expected");
        // Quarter turns wrap modulo 4 into 1..3 even for negative input (-6 gives 2, -1 gives 3),
        // and a multiple of 4, such as 4 or 0, gives no value.
        QTest::newRow("5") << qint64(5) << std::optional<qint64>(1);
        QTest::newRow("-1") << qint64(-1) << std::optional<qint64>(3);
        QTest::newRow("-6") << qint64(-6) << std::optional<qint64>(2);
        QTest::newRow("4") << qint64(4) << std::optional<qint64>();
        QTest::newRow("0") << qint64(0) << std::optional<qint64>();
    }
    void normalizedSymbolTurns()
    {
        QFETCH(qint64, turns);
        QFETCH(std::optional<qint64>, expected);
        QCOMPARE(Markup::normalizedSymbolTurns(turns), expected);
    }

    // pinned starts absent, and only an explicit true makes the markup pinned; both absent and
    // false read as not pinned.
    void isPinnedOnlyForTrue()
    {
        Markup markup;
        QVERIFY(!markup.isPinned());
        markup.pinned = false;
        QVERIFY(!markup.isPinned());
        markup.pinned = true;
        QVERIFY(markup.isPinned());
    }

    void groupFrameTitle_data()
    {
        QTest::addColumn<std::optional<QString>>("name");
        QTest::addColumn<std::optional<double>>("mmPerPoint");
        QTest::addColumn<std::optional<QString>>("title");
        // One point is 25.4 / 72 mm, so 50 times that many millimetres per point is a 1:50 scale.
        // The title then reads "1:50", and with a name it becomes the name, an em dash, and the
        // scale.
        const double oneTo50 = 50 * 25.4 / 72;
        QTest::newRow("name only") << std::optional<QString>("Stair core") << std::optional<double>()
                                   << std::optional<QString>("Stair core");
        // An empty name counts as no name, but the "blank name kept" row shows that a name of only
        // spaces is not trimmed away.
        QTest::newRow("empty name") << std::optional<QString>("") << std::optional<double>()
                                    << std::optional<QString>();
        QTest::newRow("nothing") << std::optional<QString>() << std::optional<double>() << std::optional<QString>();
        QTest::newRow("scale only") << std::optional<QString>() << std::optional<double>(oneTo50)
                                    << std::optional<QString>("1:50");
        QTest::newRow("both") << std::optional<QString>("Core") << std::optional<double>(oneTo50)
                              << std::optional<QString>(QStringLiteral("Core \u2014 1:50"));
        QTest::newRow("blank name kept") << std::optional<QString>("  ") << std::optional<double>()
                                         << std::optional<QString>("  ");
    }
    void groupFrameTitle()
    {
        QFETCH(std::optional<QString>, name);
        QFETCH(std::optional<double>, mmPerPoint);
        QFETCH(std::optional<QString>, title);
        Markup markup;
        markup.kind = MarkupKind::groupFrame;
        markup.groupName = name;
        markup.groupMMPerPoint = mmPerPoint;
        QCOMPARE(markup.groupFrameTitle(), title);
    }

    // --- Equality and hashing ---

    void equalityCoversEveryField()
    {
        // a and b share points and a map, so changing any one field of the copy below must make
        // them unequal.
        Markup a;
        a.points = {{1, 2}, {3, 4}};
        a.rebarDims = QMap<QString, double>{{"A", 1}, {"B", 2}};
        Markup b = a;
        QCOMPARE(a, b);

        // Adding an instance frame where a has none is enough to make the two differ.
        b.instanceFrame = InstanceFrame{{0, 0}, 0, std::nullopt};
        QVERIFY(a != b);

        b = a;
        // The same points in another order differ, because the point list compares in order.
        b.points = {{3, 4}, {1, 2}};
        QVERIFY(a != b);

        b = a;
        b.style.textBold = false; // absent and false differ
        QVERIFY(a != b);

        b = a;
        // NaN is never equal to itself under IEEE rules, so equality follows the plain double
        // comparison rather than comparing bits.
        b.fontSize = std::numeric_limits<double>::quiet_NaN();
        QVERIFY(!(b == b)); // a NaN is unequal even to itself
    }

    // The two maps get the same keys in opposite order. Markups built from them must be equal and
    // must hash the same.
    void mapsCompareAndHashIndependentlyOfInsertionOrder()
    {
        Markup a;
        QMap<QString, double> first;
        first.insert("B", 2);
        first.insert("A", 1);
        QMap<QString, double> second;
        second.insert("A", 1);
        second.insert("B", 2);
        a.rebarDims = first;
        Markup b = a;
        b.rebarDims = second;
        QCOMPARE(a, b);
        QCOMPARE(qHash(a), qHash(b));
    }

    void equalMarkupsHashAlike()
    {
        Markup a;
        // 0.0 and -0.0 compare equal under IEEE rules, so the hash must treat them alike too, or
        // equal markups would land in different buckets.
        a.points = {{0.0, -0.0}};
        Markup b = a;
        b.points = {{-0.0, 0.0}};
        QCOMPARE(a, b);
        QCOMPARE(qHash(a), qHash(b));

        // Differences in optional presence change the hash (not required, but a set of
        // edits of one markup must not all collide).
        QSet<size_t> hashes;
        Markup c = a;
        hashes.insert(qHash(c));
        c.pinned = false;
        hashes.insert(qHash(c));
        c.pinned = true;
        hashes.insert(qHash(c));
        c.label = QString();
        hashes.insert(qHash(c));
        // The four states are all different: pinned absent, pinned false, pinned true, and a
        // present but null label. So presence and value both feed the hash.
        QCOMPARE(hashes.size(), 4);
    }

    // --- Points, rectangles ---

    void pageRectFromCorners()
    {
        // fromCorners takes the smaller x and y as the origin and the absolute differences as the
        // size: corners (10, 20) and (4, 30) give x 4, y 20, width 6, height 10, in either order.
        const PageRect expected{4, 20, 6, 10};
        QCOMPARE(PageRect::fromCorners({10, 20}, {4, 30}), expected);
        QCOMPARE(PageRect::fromCorners({4, 30}, {10, 20}), expected);
    }

    void pageRectInset_data()
    {
        QTest::addColumn<PageRect>("rect");
        QTest::addColumn<double>("amount");
        QTest::addColumn<PageRect>("expected");
        // A positive amount moves every edge inward and a negative amount moves it outward. In the
        // last row the width 4 - 2 × 3 is clamped to 0 while x still moves to 3, so the rectangle
        // is not centred again.
        QTest::newRow("grows") << PageRect{0, 0, 10, 10} << -2.0 << PageRect{-2, -2, 14, 14};
        QTest::newRow("shrinks") << PageRect{0, 0, 10, 10} << 2.0 << PageRect{2, 2, 6, 6};
        QTest::newRow("never negative, not re-centred") << PageRect{0, 0, 4, 20} << 3.0 << PageRect{3, 3, 0, 14};
    }
    void pageRectInset()
    {
        QFETCH(PageRect, rect);
        QFETCH(double, amount);
        QFETCH(PageRect, expected);
        QCOMPARE(rect.insetBy(amount), expected);
    }

    void pageRectContains_data()
    {
        QTest::addColumn<PageRect>("rect");
        QTest::addColumn<PagePoint>("point");
        QTest::addColumn<bool>("inside");
        // The edges count as inside, so the corner (10, 5) is contained. A zero-width rectangle
        // still contains points on its line, but a negative width contains nothing, not even its
        // midpoint.
        const PageRect r{0, 0, 10, 5};
        QTest::newRow("inside") << r << PagePoint{5, 2} << true;
        QTest::newRow("corner") << r << PagePoint{10, 5} << true;
        QTest::newRow("left edge") << r << PagePoint{0, 3} << true;
        QTest::newRow("outside") << r << PagePoint{10.001, 3} << false;
        QTest::newRow("zero width line") << PageRect{2, 0, 0, 5} << PagePoint{2, 4} << true;
        QTest::newRow("negative width") << PageRect{10, 0, -10, 5} << PagePoint{5, 2} << false;
    }
    void pageRectContains()
    {
        QFETCH(PageRect, rect);
        QFETCH(PagePoint, point);
        QFETCH(bool, inside);
        QCOMPARE(rect.contains(point), inside);
    }

    void pageRectKeepsNegativeSizes()
    {
        // Unlike fromCorners, fromQRectF keeps a negative width, and qRectF gives the same QRectF
        // back.
        const QRectF qt(5, 6, -7, 8);
        const PageRect rect = PageRect::fromQRectF(qt);
        QCOMPARE(rect, (PageRect{5, 6, -7, 8}));
        QCOMPARE(rect.qRectF(), qt);
        // The centre is the origin plus half the size, (2 + 3, 4 + 4); the distance is the 3-4-5
        // right triangle.
        QCOMPARE((PageRect{2, 4, 6, 8}).center(), (PagePoint{5, 8}));
        QCOMPARE((PagePoint{0, 0}).distance({3, 4}), 5.0);
    }

    void pointsAndRectsReadTheirOwnKeysOnly()
    {
        // Extra keys such as "z" are ignored, and a missing required key such as "y" or "height"
        // throws JsonError.
        QCOMPARE(PagePoint::fromJson(QJsonObject{{"x", 1}, {"y", 2.5}, {"z", 9}}), (PagePoint{1, 2.5}));
        QVERIFY_THROWS_EXCEPTION(JsonError, PagePoint::fromJson(QJsonObject{{"x", 1}}));
        QVERIFY_THROWS_EXCEPTION(JsonError, PageRect::fromJson(QJsonObject{{"x", 1}, {"y", 1}, {"width", 1}}));
    }

    // --- Style values ---

    void enumerationsKeepTheirOrderAndNames()
    {
        // The case counts are fixed so that adding or reordering cases fails here. Stored names
        // are case-sensitive: "dashdot" does not match "dashDot", and "A" and "a" name different
        // TriangleValues.
        QCOMPARE(allCases<MarkupKind>().size(), 20u);
        QCOMPARE(storedName(MarkupKind::textHighlight), QStringLiteral("textHighlight"));
        QCOMPARE(allCases<HatchKind>().size(), 20u);
        QCOMPARE(storedName(allCases<HatchKind>().back()), QStringLiteral("roofTiles"));
        QCOMPARE(allCases<LineEndingShape>().size(), 10u);
        // A value-initialised MarkupTextAlignment is its first enumerator, which this checks
        // stores as "center".
        QCOMPARE(storedName(MarkupTextAlignment{}), QStringLiteral("center"));
        QCOMPARE(storedName(allCases<MarkupTextAlignment>().back()), QStringLiteral("left"));
        QCOMPARE(storedName(allCases<CornerTreatment>().front()), QStringLiteral("fillet"));
        QCOMPARE(enumFromStoredName<LinePattern>(u"dashDot"), std::optional(LinePattern::dashDot));
        QCOMPARE(enumFromStoredName<LinePattern>(u"dashdot"), std::nullopt);
        QCOMPARE(enumFromStoredName<TriangleValue>(u"A"), std::optional(TriangleValue::angleA));
        QCOMPARE(enumFromStoredName<TriangleValue>(u"a"), std::optional(TriangleValue::sideA));
        QCOMPARE(opposite(TriangleValue::sideB), TriangleValue::angleB);
    }

    void linePatternDashes()
    {
        // The lists alternate dash and gap lengths in units; the 0.01 entries are near-zero dashes
        // that draw as dots.
        QCOMPARE(unitLengths(LinePattern::dashed), (QList<double>{4, 3}));
        QCOMPARE(unitLengths(LinePattern::dotted), (QList<double>{0.01, 2.5}));
        QCOMPARE(unitLengths(LinePattern::dashDot), (QList<double>{6, 2.5, 0.01, 2.5}));
        QCOMPARE(unitLengths(LinePattern::longDash), (QList<double>{9, 4}));
    }

    void styleWithOnlyTheRequiredKeys()
    {
        // Colour channels outside 0..1 are read as given, extra keys in the colour and at the top
        // level are dropped, and a null linePattern reads as absent.
        const QJsonObject json = CanonicalJson::parseObject(
            R"({"color":{"red":1.5,"green":-0.2,"blue":0,"alpha":1,"extra":1},"lineWidth":2,"opacity":0.5,)"
            R"("linePattern":null,"unknown":"x"})");
        const MarkupStyle style = MarkupStyle::fromJson(json);
        QCOMPARE(style.color, (MarkupColor{1.5, -0.2, 0, 1})); // nothing is clamped
        QCOMPARE(style.linePattern, std::nullopt);
        QCOMPARE(style, (MarkupStyle{style.color, 2, 0.5, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}}));
        // The writer emits keys in sorted order and leaves out absent optionals, so the output
        // holds only the colour, lineWidth and opacity.
        QCOMPARE(CanonicalJson::write(style.toJson()),
                 QByteArray(R"({"color":{"alpha":1,"blue":0,"green":-0.2,"red":1.5},"lineWidth":2,"opacity":0.5})"));
    }

    void hatchLineWidthDefaultsToHalfAPoint()
    {
        // A hatch without lineWidth keeps it absent: resolvedLineWidth supplies 0.5, and toJson
        // does not write the default back.
        const Hatch hatch = Hatch::fromJson(QJsonObject{{"kind", "brick"}, {"spacing", 8}});
        QCOMPARE(hatch.lineWidth, std::nullopt);
        QCOMPARE(hatch.resolvedLineWidth(), 0.5);
        QCOMPARE(CanonicalJson::write(hatch.toJson()), QByteArray(R"({"kind":"brick","spacing":8})"));
    }

    void lineTextIsEmpty()
    {
        // Text made only of whitespace counts as empty.
        QVERIFY((LineText{QStringLiteral(" \n\t "), 10, 8}).isEmpty());
        QVERIFY(!(LineText{QStringLiteral("x"), 10, 8}).isEmpty());
    }

    // --- Nested records ---

    void emptyTableCellWritesAnEmptyObject()
    {
        // A default cell has every field absent, so it writes {} and {} reads back as the same
        // cell.
        QCOMPARE(CanonicalJson::write(TableCell{}.toJson()), QByteArray("{}"));
        QCOMPARE(TableCell::fromJson(QJsonObject{}), TableCell{});
        // One span of 3 is enough for isMerged, while the row span resolves to 1.
        const TableCell merged{std::nullopt, std::nullopt, std::nullopt, 3, 1};
        QVERIFY(merged.isMerged());
        QCOMPARE(merged.resolvedRowSpan(), 1);
        // Unlike LineText::isEmpty, a single space counts as text here.
        QVERIFY((TableCell{QStringLiteral(" "), {}, {}, {}, {}}).hasText());
    }

    void triangleSpecDefaults()
    {
        const TriangleLabels labels;
        // With no explicit precision, the third argument picks 2 digits when true and 0 when
        // false; an explicit 5 overrides both.
        QCOMPARE(TriangleSpec::make({}, 1, true, MeasurementUnit::metres, std::nullopt, labels).precision, 2);
        QCOMPARE(TriangleSpec::make({}, 1, false, MeasurementUnit::metres, std::nullopt, labels).precision, 0);
        QCOMPARE(TriangleSpec::make({}, 1, true, MeasurementUnit::metres, 5, labels).precision, 5);
        const TriangleSpec spec = TriangleSpec::defaultSpec();
        QCOMPARE(spec.given, triangleSides());
        QVERIFY(spec.labels.sides && spec.labels.angles && spec.labels.slope);
        QCOMPARE(spec.labels.slopeFormat, TriangleSlopeFormat::ratio);
        // The default spec gives all sides, labels sides, angles and slope as a ratio, and
        // survives a JSON round trip.
        QCOMPARE(TriangleSpec::fromJson(spec.toJson()), spec);
        QCOMPARE(displayName(TriangleSlopeFormat::degrees), QStringLiteral("Degrees (2.9\u00B0)"));
    }

    void instanceFrameFlippedAbsentIsNotFalse()
    {
        // With no "flipped" key, flipped stays absent, and the frame differs from one where
        // flipped is explicitly false.
        const InstanceFrame read = InstanceFrame::fromJson(QJsonObject{{"anchor", QJsonObject{{"x", 1}, {"y", 2}}}, {"degrees", 90}});
        QCOMPARE(read.flipped, std::nullopt);
        QVERIFY(read != (InstanceFrame{{1, 2}, 90, false}));
        QCOMPARE(read, (InstanceFrame{{1, 2}, 90, std::nullopt}));
    }
};

// Generates main() without a GUI application object. The .moc include is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestMarkupModel)
#include "TestMarkupModel.moc"
