// Snip markups: placement from a payload, the box transform, scale and cropping.

#include "BlankPdf.h"

#include "SnipEngine/SnipGeometry.h"

#include <QTest>

#include <cmath>
#include <limits>

namespace {

QByteArray payload(double width, double height)
{
    return blankPdf(QList<QRectF>{QRectF(0, 0, width, height)});
}

// Builds a snip through the full SnipGeometry::snip call with source page index 2, page index 0,
// the default style and no mm-per-point or polygon. Callers then vary only the cut, the two
// rotations, the scale and the centre, which defaults to (500, 400).
Markup placed(const QByteArray& data, const PageRect& source, int sourceRotation, int destinationRotation, double scale,
              const PagePoint& centre = {500, 400})
{
    return SnipGeometry::snip(data, 2, source, centre, 0, sourceRotation, destinationRotation, {}, scale, std::nullopt,
                              std::nullopt);
}

// Points count as equal within 1e-9 of distance, because a transform's rounding makes an exact
// QCOMPARE fail by a hair.
bool near(const QPointF& a, const QPointF& b)
{
    return QLineF(a, b).length() < 1e-9;
}

// Compares each field within 1e-9 rather than as a whole, for the same rounding reason as the
// point overload.
bool near(const PageRect& a, const PageRect& b)
{
    return std::abs(a.x - b.x) < 1e-9 && std::abs(a.y - b.y) < 1e-9 && std::abs(a.width - b.width) < 1e-9 &&
           std::abs(a.height - b.height) < 1e-9;
}

} // namespace

class TestSnipGeometry : public QObject
{
    Q_OBJECT

private slots:
    // Each row gives two rotations, a scale, the expected count of quarter turns and the box
    // expected for a 200 × 100 cut. The turns in the rows match (destination − source) / 90 taken
    // modulo 4: 90 onto 0 gives −1, that is 3. An odd count swaps the sides, so 200 × 100 becomes
    // 100 × 200. Two turns at scale 2 keep the orientation and double the size to 400 × 200.
    void placement_data()
    {
        QTest::addColumn<int>("sourceRotation");
        QTest::addColumn<int>("destinationRotation");
        QTest::addColumn<double>("scale");
        QTest::addColumn<int>("turns");
        QTest::addColumn<QSizeF>("box");
        QTest::newRow("same rotation") << 0 << 0 << 1.0 << 0 << QSizeF(200, 100);
        QTest::newRow("half scale") << 0 << 0 << 0.5 << 0 << QSizeF(100, 50);
        QTest::newRow("from 90 onto 0") << 90 << 0 << 1.0 << 3 << QSizeF(100, 200);
        QTest::newRow("from 0 onto 270") << 0 << 270 << 1.0 << 3 << QSizeF(100, 200);
        QTest::newRow("from 90 onto 180") << 90 << 180 << 1.0 << 1 << QSizeF(100, 200);
        QTest::newRow("from 180 onto 0") << 180 << 0 << 2.0 << 2 << QSizeF(400, 200);
    }
    void placement()
    {
        QFETCH(int, sourceRotation);
        QFETCH(int, destinationRotation);
        QFETCH(double, scale);
        QFETCH(int, turns);
        QFETCH(QSizeF, box);
        // The turn count is checked on its own first, so a wrong count is reported apart from a
        // wrong box.
        QCOMPARE(SnipGeometry::turns(sourceRotation, destinationRotation), qint64(turns));
        const QByteArray data = payload(200, 100);
        const PageRect source{30, 40, 200, 100};
        // Arguments in order: the payload, source page index 2, the cut, the centre, target page
        // index 4, both rotations, the style, the scale, 0.5 mm per point and a three-corner
        // source polygon.
        const Markup m =
            SnipGeometry::snip(data, 2, source, {500, 400}, 4, sourceRotation, destinationRotation, MarkupStyle{},
                               scale, 0.5, QList<PagePoint>{{30, 40}, {230, 40}, {30, 140}});
        QCOMPARE(m.kind, MarkupKind::snip);
        QCOMPARE(m.schemaVersion, qint64(2));
        QCOMPARE(m.pageIndex, qint64(4));
        // The box is centred on (500, 400). At half scale the 100 × 50 box runs from (450, 375) to
        // (550, 425).
        const PagePoint lowerLeft{500 - box.width() / 2, 400 - box.height() / 2};
        const PagePoint upperRight{500 + box.width() / 2, 400 + box.height() / 2};
        QCOMPARE(m.points, (QList<PagePoint>{lowerLeft, upperRight}));
        // No turn is stored as an absent value, not as 0.
        QCOMPARE(m.symbolTurns, turns ? std::optional<qint64>(turns) : std::nullopt);
        QCOMPARE(m.snipData, std::optional<QByteArray>(data));
        QCOMPARE(m.snipSourcePageIndex, std::optional<qint64>(2));
        QCOMPARE(m.snipSourceRect, std::optional<PageRect>(source));
        QCOMPARE(m.snipSourceMMPerPoint, std::optional<double>(0.5));
        QVERIFY(m.snipSourcePolygon);
        // Fields the snip call has no argument for must stay empty.
        QVERIFY(!m.label && !m.rotation && !m.symbolFlipped && !m.groupID && !m.snipRemovesBackground && !m.snipTint);
        // Placed at a scale, it reads that scale.
        QCOMPARE(SnipGeometry::snipScale(m), std::optional<double>(scale));
    }

    // At scale 1.5 the 200 × 100 media box lands on a 300 × 150 box about (500, 400), from (350,
    // 325) to (650, 475). The media origin must land on the first stored corner and the far corner
    // on the second.
    void boxTransformMapsTheMediaBoxOntoTheBox()
    {
        const Markup upright = placed(payload(200, 100), {0, 0, 200, 100}, 0, 0, 1.5);
        const std::optional<QTransform> t = SnipGeometry::snipBoxTransform(upright);
        QVERIFY(t);
        QCOMPARE(t->mapRect(QRectF(0, 0, 200, 100)),
                 PageRect::fromCorners(upright.points[0], upright.points[1]).qRectF());
        QVERIFY(near(t->map(QPointF(0, 0)), upright.points[0].qPointF()));
        QVERIFY(near(t->map(QPointF(200, 100)), upright.points[1].qPointF()));

        // A quarter turn counter-clockwise: the media box's lower-left corner is the box's
        // lower-right.
        const Markup turned = placed(payload(200, 100), {0, 0, 200, 100}, 0, 90, 1);
        // Rotation 0 onto 90 is one quarter turn.
        QCOMPARE(turned.symbolTurns, std::optional<qint64>(1));
        const std::optional<QTransform> u = SnipGeometry::snipBoxTransform(turned);
        QVERIFY(u);
        const QRectF box = PageRect::fromCorners(turned.points[0], turned.points[1]).qRectF();
        // Page y grows upward here, so QRectF's top() is the box's lower edge. The point (right,
        // top) is therefore the lower-right corner named above.
        QVERIFY(near(u->map(QPointF(0, 0)), QPointF(box.right(), box.top())));
        // A capture's content transform is its box transform.
        QCOMPARE(SnipGeometry::snipContentTransform(turned), u);
    }

    // With one turn, the content's 200-point width lies along the box's height. A 50 × 100 box
    // then reads 100 / 200 = 0.5, and the width agrees: 50 / 100 = 0.5.
    void scaleOfATurnedSnip()
    {
        Markup m = placed(payload(200, 100), {0, 0, 200, 100}, 0, 90, 1);
        m.points = {{0, 0}, {50, 100}};
        QCOMPARE(SnipGeometry::snipScale(m), std::optional<double>(0.5));
    }

    // The argument is the scale to read afterwards, not a multiplier: placed at 0.5, the markup
    // reads 2 after the call. The cut is 90 onto 0, which is three turns, so the sides swap to 100
    // × 2 = 200 wide and 200 × 2 = 400 high. The centre (300, 200) is kept.
    void settingTheScale()
    {
        const Markup m = placed(payload(200, 100), {0, 0, 200, 100}, 90, 0, 0.5, {300, 200});
        const Markup doubled = SnipGeometry::settingSnipScale(m, 2);
        QCOMPARE(SnipGeometry::snipScale(doubled), std::optional<double>(2));
        QCOMPARE(doubled.geometryBounds().center(), (PagePoint{300, 200}));
        QCOMPARE(doubled.geometryBounds().width, 200.0); // turned: the content's height lies across
        QCOMPARE(doubled.geometryBounds().height, 400.0);
        QCOMPARE(doubled.points.size(), qsizetype(2));
    }

    // Each row must leave the markup exactly as it was. The cases are non-positive or non-finite
    // values, values whose box overflows or collapses, a markup of another kind, and a payload
    // that is not a PDF. For example, 1e308 times the 200-point side exceeds the largest double.
    void settingTheScaleChangesNothingElse_data()
    {
        QTest::addColumn<double>("factor");
        QTest::addColumn<bool>("snip");
        QTest::addColumn<bool>("readable");
        QTest::newRow("zero") << 0.0 << true << true;
        QTest::newRow("negative") << -1.0 << true << true;
        QTest::newRow("infinite") << std::numeric_limits<double>::infinity() << true << true;
        QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << true << true;
        // Finite, but the corners it gives are not.
        QTest::newRow("1e308") << 1e308 << true << true;
        // Finite, but the sides it gives vanish.
        QTest::newRow("1e-320") << 1e-320 << true << true;
        QTest::newRow("not a snip") << 2.0 << false << true;
        QTest::newRow("unreadable payload") << 2.0 << true << false;
    }
    void settingTheScaleChangesNothingElse()
    {
        QFETCH(double, factor);
        QFETCH(bool, snip);
        QFETCH(bool, readable);
        // An unreadable payload still yields a snip markup, so the later checks exercise the
        // reading of its media box.
        Markup m = placed(readable ? payload(200, 100) : QByteArray("no PDF"), {0, 0, 200, 100}, 0, 0, 1);
        if (!snip)
            m.kind = MarkupKind::rectangle;
        // The whole markup is compared, so any field that changed fails the row.
        QCOMPARE(SnipGeometry::settingSnipScale(m, factor), m);
        // With no media box to read, neither a transform nor a scale can be derived.
        if (!readable) {
            QVERIFY(!SnipGeometry::snipBoxTransform(m));
            QVERIFY(!SnipGeometry::snipScale(m));
        }
    }

    // The result is the capture's mm per point over the sheet's: 0.5 / 0.25 = 2.
    void scaleMatchingASheet()
    {
        Markup m = placed(payload(200, 100), {0, 0, 200, 100}, 0, 0, 1);
        // Without a stored mm per point there is nothing to match.
        QVERIFY(!SnipGeometry::snipScaleMatchingSheet(m, 0.5));
        m.snipSourceMMPerPoint = 0.5;
        // Cut at 1:100, placed on a sheet at 1:50: twice the size reads true.
        QCOMPARE(SnipGeometry::snipScaleMatchingSheet(m, 0.25), std::optional<double>(2));
        // A sheet at 0 mm per point gives no scale rather than an infinite one.
        QVERIFY(!SnipGeometry::snipScaleMatchingSheet(m, 0));
    }

    // Each wanted box maps back to the source as cut origin + (wanted − box origin) / 2. The first
    // row gives (100, 100, 100, 50). The second reaches 100 points left of the box, that is 50
    // source points beyond the cut, so the source is (50, 100, 250, 100). Limits are in source
    // coordinates: in the third row the source (−50, −50, 450, 450) clamps to (0, 0, 320, 180),
    // which maps back to the box (100, 100, 640, 360). A 1.5-point width is 0.75 of source, so no
    // crop is offered.
    void cropping_data()
    {
        QTest::addColumn<PageRect>("wanted");
        QTest::addColumn<PageRect>("limits");
        QTest::addColumn<bool>("expected");
        QTest::addColumn<PageRect>("source");
        QTest::addColumn<PageRect>("box");
        // Cut (100, 100, 200, 100), placed at scale 2 about (500, 400): box (300, 300, 400, 200).
        const PageRect sheet{0, 0, 1000, 1000};
        QTest::newRow("lower-left quarter") << PageRect{300, 300, 200, 100} << sheet << true
                                            << PageRect{100, 100, 100, 50} << PageRect{300, 300, 200, 100};
        QTest::newRow("beyond the cut, within the sheet")
            << PageRect{200, 300, 500, 200} << sheet << true << PageRect{50, 100, 250, 100}
            << PageRect{200, 300, 500, 200};
        QTest::newRow("clamped to the sheet") << PageRect{0, 0, 900, 900} << PageRect{0, 0, 320, 180} << true
                                              << PageRect{0, 0, 320, 180} << PageRect{100, 100, 640, 360};
        QTest::newRow("under a point of source")
            << PageRect{300, 300, 1.5, 100} << sheet << false << PageRect{} << PageRect{};
    }
    // Checks the computed crop, then applies it with a new payload cut to the cropped source size.
    // The markup must take the new box, source rectangle and payload.
    void cropping()
    {
        QFETCH(PageRect, wanted);
        QFETCH(PageRect, limits);
        QFETCH(bool, expected);
        QFETCH(PageRect, source);
        QFETCH(PageRect, box);
        const Markup m = placed(payload(200, 100), {100, 100, 200, 100}, 0, 0, 2);
        const std::optional<SnipGeometry::Crop> crop = SnipGeometry::snipCropped(m, wanted, limits);
        QCOMPARE(crop.has_value(), expected);
        if (!crop)
            return;
        // On failure the message prints the source rectangle that was actually computed.
        QVERIFY2(near(crop->sourceRect, source), qPrintable(QStringLiteral("%1 %2 %3 %4")
                                                                .arg(crop->sourceRect.x)
                                                                .arg(crop->sourceRect.y)
                                                                .arg(crop->sourceRect.width)
                                                                .arg(crop->sourceRect.height)));
        QVERIFY(near(crop->box, box));

        // The new payload's media box matches the cropped source, so the scale still reads 2. For
        // example, a 100 × 50 cut in a 200 × 100 box.
        const QByteArray cut = payload(crop->sourceRect.width, crop->sourceRect.height);
        const Markup cropped = SnipGeometry::applyingSnipCrop(m, crop->box, crop->sourceRect, cut);
        QCOMPARE(cropped.points, (QList<PagePoint>{{crop->box.x, crop->box.y},
                                                   {crop->box.x + crop->box.width, crop->box.y + crop->box.height}}));
        QCOMPARE(cropped.snipSourceRect, std::optional<PageRect>(crop->sourceRect));
        QCOMPARE(cropped.snipData, std::optional<QByteArray>(cut));
        QCOMPARE(SnipGeometry::snipScale(cropped), std::optional<double>(2)); // the scale stays
    }
};

QTEST_MAIN(TestSnipGeometry)
#include "TestSnipGeometry.moc"
