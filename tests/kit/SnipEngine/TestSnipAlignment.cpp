// Three-point scale: the per-axis fit, candidates over quarter turns, and snapping to the
// linework a snip shows.

#include "BlankPdf.h"

#include "Pdf/PdfDocument.h"
#include "Pdf/PdfPaintDevice.h"
#include "Snapping/VectorSnapIndex.h"
#include "SnipEngine/SnipAlignment.h"
#include "SnipEngine/SnipEngine.h"
#include "SnipEngine/SnipGeometry.h"

#include <QPainter>
#include <QTest>

#include <cmath>

using Pair = SnipAlignment::Pair;
// Registers the list of pairs as a metatype so that QTest data columns can carry it.
Q_DECLARE_METATYPE(QList<SnipAlignment::Pair>)

namespace {

// Pairs each point with its image under onto, in the given order. The first of a pair is where the
// snip shows a spot and the second is where the sheet shows it, as the quarter-turn test builds
// them.
QList<Pair> mapped(const QList<PagePoint>& snipPoints, const std::function<PagePoint(const PagePoint&)>& onto)
{
    QList<Pair> pairs;
    for (const PagePoint& p : snipPoints)
        pairs.append({p, onto(p)});
    return pairs;
}

// Three points that do not lie on one line, so both axes have spread. The no-fit rows show that
// points on one horizontal line give no fit.
const QList<PagePoint> spread{{10, 10}, {110, 20}, {30, 90}};

// A snip of a blank payload of width × height, cut over the whole payload and placed at scale 1
// about centre (the scale is the argument after the empty list).
Markup snipOfPayload(double width, double height, const PagePoint& centre)
{
    return SnipGeometry::snip(blankPdf(QList<QRectF>{QRectF(0, 0, width, height)}), std::nullopt,
                              PageRect{0, 0, width, height}, centre, 0, 0, 0, {}, 1, std::nullopt, std::nullopt);
}

} // namespace

class TestSnipAlignment : public QObject
{
    Q_OBJECT

private slots:
    // Every row maps its points exactly, so the fit must leave no residual. The expected stretch
    // of 0.4 for scales 2 and 3 equals their gap, 1, over their mean, 2.5. In the two-pair row,
    // (0, 0) goes to (1, 0) and (10, 20) goes to (6, 10), which gives scale 0.5 and translation 1
    // across.
    void fits_data()
    {
        QTest::addColumn<QList<Pair>>("pairs");
        QTest::addColumn<double>("scaleX");
        QTest::addColumn<double>("scaleY");
        QTest::addColumn<double>("translationX");
        QTest::addColumn<double>("translationY");
        QTest::addColumn<double>("stretch");
        QTest::newRow("doubled about the origin") << mapped(spread, [](const PagePoint& p) {
            return PagePoint{2 * p.x, 2 * p.y};
        }) << 2.0 << 2.0 << 0.0 << 0.0 << 0.0;
        QTest::newRow("2 across, 3 down, moved") << mapped(spread, [](const PagePoint& p) {
            return PagePoint{2 * p.x + 5, 3 * p.y - 7};
        }) << 2.0 << 3.0 << 5.0 << -7.0 << 0.4;
        QTest::newRow("two pairs") << mapped({{0, 0}, {10, 20}},
                                             [](const PagePoint& p) {
                                                 return PagePoint{p.x / 2 + 1, p.y / 2};
                                             })
                                   << 0.5 << 0.5 << 1.0 << 0.0 << 0.0;
    }
    // The tolerances are 1e-9 because the mappings are exact and none of them turns, so the
    // rotation must be zero and the fit faithful.
    void fits()
    {
        QFETCH(QList<Pair>, pairs);
        QFETCH(double, scaleX);
        QFETCH(double, scaleY);
        QFETCH(double, translationX);
        QFETCH(double, translationY);
        QFETCH(double, stretch);
        const std::optional<SnipAlignment::Fit> fit = SnipAlignment::fit(pairs);
        QVERIFY(fit);
        QVERIFY(std::abs(fit->scaleX - scaleX) < 1e-9);
        QVERIFY(std::abs(fit->scaleY - scaleY) < 1e-9);
        QVERIFY(std::abs(fit->translationX - translationX) < 1e-9);
        QVERIFY(std::abs(fit->translationY - translationY) < 1e-9);
        QVERIFY(std::abs(fit->stretch() - stretch) < 1e-9);
        QVERIFY(fit->residual < 1e-9);
        QVERIFY(fit->relativeResidual < 1e-9);
        QVERIFY(std::abs(fit->rotationDegrees) < 1e-9);
        QVERIFY(fit->isFaithful());
    }

    // The bounds are loose: only a turn above 1° and a residual above 0.5 are required, not the
    // full 10°.
    void whatLeavesATurn()
    {
        // Sheet points turned 10° about their centre: the per-axis fit cannot turn, and says
        // by how much it would have to (counter-clockwise positive).
        const double a = 10 * M_PI / 180;
        const QList<Pair> pairs = mapped(spread, [&](const PagePoint& p) {
            return PagePoint{50 + (p.x - 50) * std::cos(a) - (p.y - 40) * std::sin(a),
                             40 + (p.x - 50) * std::sin(a) + (p.y - 40) * std::cos(a)};
        });
        const std::optional<SnipAlignment::Fit> fit = SnipAlignment::fit(pairs);
        QVERIFY(fit);
        QVERIFY(fit->rotationDegrees > 1);
        QVERIFY(fit->residual > 0.5);
    }

    // Refused inputs: too few pairs, no spread on an axis, a mirrored axis (a negative scale
    // across), and scales outside the bounds the row names give.
    void noFit_data()
    {
        QTest::addColumn<QList<Pair>>("pairs");
        auto sheet = [](const PagePoint& p) { return PagePoint{p.x * 2 + 3, p.y * 2 + 3}; };
        QTest::newRow("one pair") << mapped({{0, 0}}, sheet);
        QTest::newRow("on one horizontal line") << mapped({{0, 5}, {50, 5}, {100, 5}}, sheet);
        QTest::newRow("all at one place") << mapped({{7, 7}, {7, 7}, {7, 7}}, sheet);
        QTest::newRow("mirrored left-right") << mapped(spread, [](const PagePoint& p) { return PagePoint{-p.x, p.y}; });
        QTest::newRow("below 0.001") << mapped(spread, [](const PagePoint& p) { return PagePoint{p.x * 0.0005, p.y}; });
        QTest::newRow("above 1000") << mapped(spread, [](const PagePoint& p) { return PagePoint{p.x * 2000, p.y}; });
    }
    void noFit()
    {
        QFETCH(QList<Pair>, pairs);
        QVERIFY(!SnipAlignment::fit(pairs));
    }

    // drawingTurns counts the 90° steps passed to QTransform::rotate; firstCandidate is the
    // quarterTurns expected of the best candidate.
    void quarterTurnedSnipFitsTurned_data()
    {
        QTest::addColumn<int>("drawingTurns");
        QTest::addColumn<int>("firstCandidate");
        QTest::newRow("drawing a quarter turn counter-clockwise") << 1 << 1;
        QTest::newRow("drawing a quarter turn clockwise") << 3 << 3;
        QTest::newRow("drawing upright") << 0 << 0;
    }
    void quarterTurnedSnipFitsTurned()
    {
        QFETCH(int, drawingTurns);
        QFETCH(int, firstCandidate);
        // A 200 × 100 payload placed about (500, 400); toSheet maps payload points to where the
        // snip shows them.
        const Markup snip = snipOfPayload(200, 100, {500, 400});
        const QTransform toSheet = *SnipGeometry::snipBoxTransform(snip);
        // Spots on the payload; the drawing beneath shows them turned and 1.5 times larger
        // about (1000, 1000).
        QTransform drawing;
        // Qt applies the last call first. A spot is moved by (−100, −50), so the payload centre
        // (100, 50) lands at the origin; it is then scaled 1.5, turned, and finally moved to
        // (1000, 1000).
        drawing.translate(1000, 1000);
        drawing.rotate(90.0 * drawingTurns);
        drawing.scale(1.5, 1.5);
        drawing.translate(-100, -50);
        QList<Pair> pairs;
        for (const QPointF& spot : {QPointF(10, 10), QPointF(190, 20), QPointF(40, 90)})
            pairs.append({PagePoint::fromQPointF(toSheet.map(spot)), PagePoint::fromQPointF(drawing.map(spot))});

        // The test takes the front candidate as the best one. Every other quarter turn must fit
        // badly, with a relative residual above 0.1.
        const QList<SnipAlignment::Candidate> candidates = SnipAlignment::snipAlignmentCandidates(snip, pairs);
        QVERIFY(!candidates.isEmpty());
        const SnipAlignment::Candidate& best = candidates.front();
        QCOMPARE(best.quarterTurns, firstCandidate);
        QVERIFY(best.fit.relativeResidual < 1e-6);
        QCOMPARE(best.markup.symbolTurns.value_or(0), qint64(firstCandidate));
        // The fitted snip shows the payload where the drawing shows it.
        const QTransform fitted = *SnipGeometry::snipBoxTransform(best.markup);
        // Two opposite corners and an inner spot must land where the drawing puts them.
        for (const QPointF& spot : {QPointF(0, 0), QPointF(200, 100), QPointF(60, 30)})
            QVERIFY(QLineF(fitted.map(spot), drawing.map(spot)).length() < 1e-6);
        for (const SnipAlignment::Candidate& other : candidates.mid(1))
            QVERIFY(other.fit.relativeResidual > 0.1);
    }

    // The fit itself accepts scale 0.002, but the snip it would give is 200 × 0.002 by 100 × 0.002
    // points, and snipAligned refuses it. A markup of another kind gives no candidates, and a
    // single pair gives no alignment.
    void noAlignment()
    {
        const Markup snip = snipOfPayload(200, 100, {500, 400});
        const QList<Pair> pairs = mapped(spread, [](const PagePoint& p) {
            return PagePoint{p.x * 0.002, p.y * 0.002};
        });
        QVERIFY(SnipAlignment::fit(pairs));
        QVERIFY(!SnipAlignment::snipAligned(snip, pairs, 0)); // a box of 0.4 × 0.2 points
        Markup rectangle = snip;
        rectangle.kind = MarkupKind::rectangle;
        const QList<Pair> good = mapped(spread, [](const PagePoint& p) { return PagePoint{p.x * 2, p.y * 2}; });
        QVERIFY(SnipAlignment::snipAlignmentCandidates(rectangle, good).isEmpty());
        QVERIFY(!SnipAlignment::snipAligned(snip, good.mid(0, 1), 0));
    }

    // Each sheet point maps to source ((x − 200) / 2, (y − 200) / 2). In the first row, the end
    // (120, 130) lies at (440, 460), about 5.39 sheet points from (445, 462); that is about 2.69
    // in the payload, within 10 but beyond 2.5, hence out of reach at 5.
    void snappingToWhatTheSnipShows_data()
    {
        QTest::addColumn<bool>("polygon");
        QTest::addColumn<QPointF>("near");
        QTest::addColumn<double>("within");
        QTest::addColumn<std::optional<QPointF>>("expected");
        // A segment from (120, 130) to (180, 130) inside the cut, a short one from (95, 170)
        // to (98, 170) outside it. Cut (100, 100, 100, 100), placed at scale 2 about
        // (500, 500): source (x, y) lies at (2x + 200, 2y + 200) on the sheet.
        // The radius is in sheet points: at scale 2 the payload is searched with half of it.
        QTest::newRow("a drawn end") << false << QPointF(445, 462) << 20.0 << std::optional<QPointF>(QPointF(440, 460));
        QTest::newRow("out of reach") << false << QPointF(445, 462) << 5.0 << std::optional<QPointF>();
        // (401, 540) is source (100.5, 170), 2.5 source points from the end (98, 170). The end
        // lies in the index but outside the cut, so nothing is returned.
        QTest::newRow("an end beyond the cut") << false << QPointF(401, 540) << 20.0 << std::optional<QPointF>();
        QTest::newRow("polygon: inside") << true << QPointF(445, 462) << 20.0
                                         << std::optional<QPointF>(QPointF(440, 460));
        // (560, 460) is exactly the end (180, 130). That end is inside the rectangle but outside
        // the triangle, since 180 + 130 exceeds 300.
        QTest::newRow("polygon: an end outside it") << true << QPointF(560, 460) << 12.0 << std::optional<QPointF>();
    }
    void snappingToWhatTheSnipShows()
    {
        QFETCH(bool, polygon);
        QFETCH(QPointF, near);
        QFETCH(double, within);
        QFETCH(std::optional<QPointF>, expected);
        // A sheet whose content draws the two segments.
        PdfDocument document = PdfDocument::create();
        {
            // Closing the scope ends the painter and the device before the document is written to
            // bytes.
            auto device = PdfPaintDevice::forNewPage(document, QSizeF(400, 300));
            QPainter painter(device.get());
            painter.setPen(QPen(Qt::black, 1));
            painter.drawLine(QPointF(120, 130), QPointF(180, 130));
            painter.drawLine(QPointF(95, 170), QPointF(98, 170));
        }
        const PdfPage source = PdfDocument::openBytes(document.toBytes({}), QStringLiteral("s.pdf")).page(0);
        const QList<PagePoint> triangle{{100, 100}, {200, 100}, {100, 200}};
        const std::optional<QByteArray> payload =
            polygon ? SnipEngine::extract(source, triangle) : SnipEngine::extract(source, PageRect{100, 100, 100, 100});
        QVERIFY(payload);
        const Markup snip =
            SnipGeometry::snip(*payload, 0, PageRect{100, 100, 100, 100}, {500, 500}, 0, 0, 0, {}, 2, std::nullopt,
                               polygon ? std::optional<QList<PagePoint>>(triangle) : std::nullopt);
        // The index is in payload points, so snipSnapPoint has to carry the sheet point into the
        // payload and the radius along with it.
        const VectorSnapIndex index(SnipEngine::page(*payload));
        // The payload carries the whole sheet's content: its index does hold the hidden end.
        QVERIFY(index.nearestPoint(QPointF(-2, 70), 0.5));

        const std::optional<PagePoint> snapped =
            SnipAlignment::snipSnapPoint(snip, PagePoint::fromQPointF(near), within, index);
        QCOMPARE(snapped.has_value(), expected.has_value());
        if (expected)
            QVERIFY(QLineF(snapped->qPointF(), *expected).length() < 1e-6);
    }
};

QTEST_MAIN(TestSnipAlignment)
#include "TestSnipAlignment.moc"
