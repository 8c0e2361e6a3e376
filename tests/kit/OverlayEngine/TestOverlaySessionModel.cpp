/*
 * Drives OverlaySessionModel, which holds one comparison over a base sheet. A pending sheet choice
 * is committed into coloured layers, each with its opacity and transform. An alignment mode
 * collects clicks that alternate between layer and base and fits the layer's transform from two or
 * three pairs. A region sweep limits the comparison to an area, and vector snap indexes are cached
 * per sheet. The Fixture builds the base drawing and a layer drawing for most tests, and
 * QSignalSpy counts the changed signal.
 */
#include "OverlayFixtures.h"

#include "OverlayEngine/OverlaySessionModel.h"
#include "Pdf/PdfContext.h"
#include "Pdf/PdfPage.h"
#include "Snapping/VectorSnapIndex.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace overlaytest;
using Session = OverlaySessionModel;

namespace {

// A session over the first sheet of a base drawing, with one layer from another drawing.
struct Fixture
{
    // The first base sheet has ink on the base-only and both squares. The second has ink only on
    // the paper square, so a sheet mix-up would show.
    PdfDocument base = sheets({blackSquares({kBaseOnly, kBoth}), blackSquares({kPaper})});
    PdfDocument other = layerSheet();
    // The session is over sheet 0 of the base drawing and is declared after both documents, so
    // they exist when it is constructed.
    Session session{base, 0};

    QUuid addLayer(const MarkupColor& color = OverlayCompositor::layerColors[0])
    {
        // A layer exists only after setPending and then commitPending with a colour. The new layer
        // is appended last, which gives its id.
        session.setPending(Session::PendingLayer::of(other, 0, QStringLiteral("other.pdf")));
        session.commitPending(color);
        return session.layers().last().id;
    }
    QTransform transform(const QUuid& id) const { return session.layer(id).value().transform; }
    // Each click goes through the same entry point that instrument clicks use.
    void click(const QPointF& point) { session.recordAlignmentClick(PagePoint::fromQPointF(point)); }
};

// An absolute 1e-9 is enough here, since the test points are at most a few hundred units from the
// origin.
bool nearPoint(const QPointF& a, const QPointF& b)
{
    return std::hypot(a.x() - b.x(), a.y() - b.y()) < 1e-9;
}

} // namespace

class TestOverlaySessionModel : public QObject
{
    Q_OBJECT

private slots:
    void startsWithTheBaseSheetAlone()
    {
        Fixture f;
        const Session& s = f.session;
        QVERIFY(s.layers().isEmpty());
        QCOMPARE(s.baseColor(), OverlayCompositor::baseColor);
        QCOMPARE(s.baseOpacity(), 1.0);
        // A new session has no region, pending sheet, alignment or sweep, so it claims no clicks
        // from the pane's tools.
        QVERIFY(!s.region() && !s.pending() && !s.alignment() && !s.sweepingRegion());
        QVERIFY(!s.wantsInstrumentClicks());
        QCOMPARE(s.suggestedColor(), (MarkupColor{0.85, 0.1, 0.1, 1})); // red
        const QList<OverlayCompositor::Layer> layers = s.compositorLayers();
        QCOMPARE(layers.size(), 1);
        // The base sheet alone makes the compositor list: base colour, full opacity, identity
        // transform.
        QCOMPARE(layers[0], (OverlayCompositor::Layer{f.base.page(0), OverlayCompositor::baseColor, 1, QTransform()}));
    }

    void suggestsTheColoursInTurn()
    {
        Fixture f;
        // Red, blue, green, orange, purple and teal, then red again.
        const QList<MarkupColor> inTurn{{0.85, 0.1, 0.1, 1}, {0.1, 0.3, 0.85, 1},   {0.05, 0.55, 0.2, 1},
                                        {0.9, 0.5, 0.05, 1}, {0.55, 0.15, 0.75, 1}, {0.0, 0.55, 0.6, 1}};
        // Each suggestion is taken as the next layer's colour, which moves the suggestion on one
        // step.
        for (const MarkupColor& color : inTurn) {
            QCOMPARE(f.session.suggestedColor(), color);
            f.addLayer(f.session.suggestedColor());
        }
        // After six layers the suggestion wraps to red, and the compositor list holds the base
        // plus the six layers.
        QCOMPARE(f.session.suggestedColor(), inTurn.first());
        QCOMPARE(f.session.compositorLayers().size(), 7);
    }

    void commitsThePendingSheetAsALayer()
    {
        const PdfDocument plan = sheets({"", "", ""});
        Fixture f;
        const Session::PendingLayer pending = Session::PendingLayer::of(plan, 1, QStringLiteral("plan.pdf"));
        // A multi-sheet drawing offers a choice with titles numbered from 1, while the layer
        // drawing offers none.
        QVERIFY(pending.offersSheetChoice);
        QCOMPARE(pending.sheetTitles, (QStringList{"Sheet 1", "Sheet 2", "Sheet 3"}));
        QVERIFY(!Session::PendingLayer::of(f.other, 0, QStringLiteral("one.pdf")).offersSheetChoice);

        QSignalSpy changed(&f.session, &Session::changed);
        f.session.setPending(pending);
        f.session.setPendingPageIndex(2);
        // Index 3 is past the last of plan.pdf's three sheets, so it is ignored and sends no
        // signal.
        f.session.setPendingPageIndex(3); // not a sheet of plan.pdf
        QCOMPARE(f.session.pending()->pageIndex, 2);
        const MarkupColor blue = OverlayCompositor::layerColors[1];
        f.session.commitPending(blue);
        // Three signals: setPending, the move to index 2, and the commit.
        QCOMPARE(changed.count(), 3);
        QVERIFY(!f.session.pending());
        const Session::Layer layer = f.session.layers().value(0);
        // The layer is named from the one-based sheet title and the label passed to
        // PendingLayer::of.
        QCOMPARE(layer.name, QStringLiteral("Sheet 3 · plan.pdf"));
        QCOMPARE(layer.page, plan.page(2));
        QCOMPARE(layer.pageIndex, 2);
        QCOMPARE(layer.color, blue);
        QCOMPARE(layer.opacity, 1.0);
        QVERIFY(layer.transform.isIdentity());
        QVERIFY(!layer.id.isNull());
    }

    void dropsAPendingSheetThatIsGone()
    {
        PdfDocument plan = sheets({"", ""});
        Fixture f;
        f.session.setPending(Session::PendingLayer::of(plan, 1, QStringLiteral("plan.pdf")));
        // The sheet is removed after it becomes pending, so the commit finds it gone, clears the
        // pending choice and adds no layer.
        plan.removePage(1);
        f.session.commitPending(OverlayCompositor::layerColors[0]);
        QVERIFY(!f.session.pending());
        QVERIFY(f.session.layers().isEmpty());
    }

    void keepsOpacitiesInRange_data()
    {
        QTest::addColumn<double>("requested");
        QTest::addColumn<double>("kept");
        // Opacities are clamped to 0.1..1, so zero or below keeps a faint 0.1 and not an invisible
        // sheet.
        QTest::newRow("inside") << 0.35 << 0.35;
        QTest::newRow("zero") << 0.0 << 0.1;
        QTest::newRow("negative") << -3.0 << 0.1;
        QTest::newRow("above one") << 1.7 << 1.0;
        // Both opacities are set to 0.5 beforehand, so the NaN row expects the value they already
        // hold.
        QTest::newRow("not a number") << qQNaN() << 0.5;
    }

    void keepsOpacitiesInRange()
    {
        QFETCH(double, requested);
        QFETCH(double, kept);
        Fixture f;
        const QUuid id = f.addLayer();
        f.session.setBaseOpacity(0.5);
        f.session.setLayerOpacity(id, 0.5);
        f.session.setBaseOpacity(requested);
        f.session.setLayerOpacity(id, requested);
        QCOMPARE(f.session.baseOpacity(), kept);
        QCOMPARE(f.session.layer(id)->opacity, kept);
        // The clamped value must also reach the compositor list, where the base comes first and
        // the layer second.
        QCOMPARE(f.session.compositorLayers().value(0).opacity, kept);
        QCOMPARE(f.session.compositorLayers().value(1).opacity, kept);
    }

    void colorName_data()
    {
        QTest::addColumn<MarkupColor>("color");
        QTest::addColumn<QString>("name");
        MarkupColor almostRed = OverlayCompositor::layerColors[0];
        almostRed.alpha = 0.99;
        QTest::newRow("grey") << OverlayCompositor::baseColor << "grey";
        // Names in lower case exist only for exact palette colours.
        QTest::newRow("red") << OverlayCompositor::layerColors[0] << "red";
        QTest::newRow("teal") << OverlayCompositor::layerColors[5] << "teal";
        // Even alpha 0.99 breaks the exact match, so the colour is "coloured".
        QTest::newRow("red, not quite opaque") << almostRed << "coloured";
        QTest::newRow("black") << MarkupColor{0, 0, 0, 1} << "coloured";
    }

    void colorName()
    {
        QFETCH(MarkupColor, color);
        QFETCH(QString, name);
        QCOMPARE(Session::colorName(color), name);
    }

    void colorChoicesStartWithGrey()
    {
        QStringList names;
        for (const Session::ColorChoice& choice : Session::colorChoices())
            names.append(choice.name);
        // The menu offers grey (the base colour) first, then the six layer colours in palette
        // order.
        QCOMPARE(names, (QStringList{"Grey", "Red", "Blue", "Green", "Orange", "Purple", "Teal"}));
        QCOMPARE(Session::colorChoices().value(0).color, OverlayCompositor::baseColor);
        // So choice 6 is the sixth and last layer colour.
        QCOMPARE(Session::colorChoices().value(6).color, OverlayCompositor::layerColors[5]);
    }

    // Clicks alternate between the layer and the base sheet; the last pair fits the layer
    // and ends collecting.
    void twoPairsFitTheLayer()
    {
        Fixture f;
        const QUuid id = f.addLayer();
        // Beginning an alignment claims clicks and starts at two pairs.
        f.session.beginAlignment(id);
        QVERIFY(f.session.wantsInstrumentClicks());
        QCOMPARE(f.session.alignment()->pairTarget, 2);
        const QPointF a(0, 0), b(10, 10), c(100, 0), d(10, 110);
        f.click(a);
        // The first click, at the origin, is held as the moving point until its base click comes.
        QCOMPARE(f.session.alignment()->pendingMoving, PagePoint{});
        QVERIFY(f.session.hasAlignmentClicks());
        f.click(b);
        f.click(c);
        QVERIFY(f.session.alignment()->collecting);
        // The fourth click completes the second pair, and the fit is applied at once: the quarter
        // turn that sends (0, 0) to (10, 10) and (100, 0) to (10, 110).
        f.click(d);
        QVERIFY(!f.session.alignment()->collecting);
        // The pairs are cleared once used, and clicks go back to the pane.
        QVERIFY(f.session.alignment()->pairs.isEmpty());
        QVERIFY(!f.session.wantsInstrumentClicks());
        const QTransform fitted = f.transform(id);
        QVERIFY(nearPoint(fitted.map(a), b));
        QVERIFY(nearPoint(fitted.map(c), d));
        // Further clicks belong to the pane's ordinary tool again.
        f.click(QPointF(50, 50));
        // A click after the fit is not recorded and does not move the layer.
        QVERIFY(!f.session.alignment()->pendingMoving);
        QCOMPARE(f.transform(id), fitted);

        // Finishing closes the alignment and keeps the fitted transform.
        f.session.finishAlignment();
        QVERIFY(!f.session.alignment());
        QCOMPARE(f.transform(id), fitted);
    }

    // The clicks are where the layer shows now, so a second fit composes after the first.
    void aSecondFitRefinesTheFirst()
    {
        Fixture f;
        const QUuid id = f.addLayer();
        f.session.beginAlignment(id);
        // Pairs (0, 0)→(100, 0) and (100, 0)→(200, 0) fit a plain shift of 100 along x.
        for (const QPointF& p : {QPointF(0, 0), QPointF(100, 0), QPointF(100, 0), QPointF(200, 0)})
            f.click(p);
        QCOMPARE(f.transform(id), QTransform::fromTranslate(100, 0));
        // Redo starts collecting again without undoing the first fit.
        f.session.redoAlignment();
        QVERIFY(f.session.alignment()->collecting);
        QCOMPARE(f.transform(id), QTransform::fromTranslate(100, 0));
        // The layer's own origin shows at (100, 0) now: turn it a quarter about there.
        for (const QPointF& p : {QPointF(100, 0), QPointF(100, 0), QPointF(110, 0), QPointF(100, 10)})
            f.click(p);
        const QTransform t = f.transform(id);
        QVERIFY(nearPoint(t.map(QPointF(0, 0)), QPointF(100, 0)));
        QVERIFY(nearPoint(t.map(QPointF(10, 0)), QPointF(100, 10)));
        // Cancel goes back to where the layer was when this alignment began.
        f.session.cancelAlignment();
        QVERIFY(!f.session.alignment());
        QCOMPARE(f.transform(id), QTransform());
    }

    void degeneratePointsLeaveTheLayerWhereItWas_data()
    {
        QTest::addColumn<int>("target");
        QTest::addColumn<QList<QPointF>>("clicks");
        QTest::newRow("three layer clicks on a line")
            << 3 << QList<QPointF>{{0, 0}, {5, 5}, {50, 50}, {60, 5}, {100, 100}, {5, 60}};
        // Both layer points are sent to (40, 40), so no scale can be found.
        QTest::newRow("two pairs onto one base point") << 2 << QList<QPointF>{{0, 0}, {40, 40}, {100, 0}, {40, 40}};
        QTest::newRow("three base clicks on a line")
            << 3 << QList<QPointF>{{0, 0}, {0, 0}, {100, 0}, {50, 50}, {0, 100}, {100, 100}};
    }

    void degeneratePointsLeaveTheLayerWhereItWas()
    {
        QFETCH(int, target);
        QFETCH(QList<QPointF>, clicks);
        Fixture f;
        const QUuid id = f.addLayer();
        f.session.beginAlignment(id);
        f.session.setPairTarget(target);
        for (const QPointF& p : clicks)
            f.click(p);
        // A degenerate set still ends collecting, but the layer keeps its identity transform.
        QVERIFY(!f.session.alignment()->collecting);
        QVERIFY(f.transform(id).isIdentity());
    }

    void pairTargetRestartsCollecting()
    {
        Fixture f;
        const QUuid id = f.addLayer();
        // Without an alignment the target change is dropped, and no alignment is created.
        f.session.setPairTarget(3); // no alignment yet
        QVERIFY(!f.session.alignment());
        f.session.beginAlignment(id);
        f.click(QPointF(1, 1));
        f.click(QPointF(2, 2));
        // Changing the target mid-way discards the recorded clicks and restarts collecting.
        f.session.setPairTarget(3);
        QCOMPARE(f.session.alignment()->pairTarget, 3);
        QVERIFY(!f.session.hasAlignmentClicks());
        QVERIFY(f.session.alignment()->collecting);
        f.session.setPairTarget(4);
        // Targets 4 and 1 are refused, leaving 3.
        f.session.setPairTarget(1);
        QCOMPARE(f.session.alignment()->pairTarget, 3);
    }

    // Escape drops a recorded click first; cancelling then puts the layer back.
    void clearingClicksKeepsTheAlignmentOpen()
    {
        Fixture f;
        const QUuid id = f.addLayer();
        f.session.beginAlignment(id);
        f.session.setPairTarget(3);
        f.click(QPointF(5, 5));
        // Clearing drops the clicks but keeps the alignment open with its chosen target.
        f.session.clearAlignmentClicks();
        QVERIFY(!f.session.hasAlignmentClicks());
        QVERIFY(f.session.alignment()->collecting);
        QCOMPARE(f.session.alignment()->pairTarget, 3);
    }

    void removingTheAlignedLayerEndsTheAlignment()
    {
        Fixture f;
        const QUuid kept = f.addLayer();
        const QUuid aligned = f.addLayer();
        f.session.beginAlignment(aligned);
        f.click(QPointF(5, 5));
        // Removing the layer being aligned also ends the alignment, and the other layer stays.
        f.session.removeLayer(aligned);
        QVERIFY(!f.session.alignment());
        QCOMPARE(f.session.layers().size(), 1);
        QCOMPARE(f.session.layers().value(0).id, kept);
        // An unknown id removes nothing.
        f.session.removeLayer(QUuid::createUuid());
        QCOMPARE(f.session.layers().size(), 1);
    }

    void regionSweepCancelsTheAlignment()
    {
        Fixture f;
        const QUuid id = f.addLayer();
        f.session.beginAlignment(id);
        // Two pairs with a 30-unit offset fit a shift of 30 along x.
        for (const QPointF& p : {QPointF(0, 0), QPointF(30, 0), QPointF(100, 0), QPointF(130, 0)})
            f.click(p);
        QCOMPARE(f.transform(id), QTransform::fromTranslate(30, 0));
        // Starting a sweep cancels the alignment, so the fitted shift is undone, and the sweep now
        // claims clicks.
        f.session.beginRegionSweep();
        QVERIFY(!f.session.alignment());
        QVERIFY(f.transform(id).isIdentity());
        QVERIFY(f.session.sweepingRegion());
        QVERIFY(f.session.wantsInstrumentClicks());

        // The swept rectangle becomes the region, stored as given, and the sweep ends.
        f.session.tookRegion({10, 20, 30, 0});
        QCOMPARE(f.session.region(), (PageRect{10, 20, 30, 0}));
        QVERIFY(!f.session.sweepingRegion());

        // Beginning an alignment ends a sweep.
        f.session.beginRegionSweep();
        f.session.beginAlignment(id);
        QVERIFY(!f.session.sweepingRegion());
        QVERIFY(f.session.alignment());
        f.session.setRegion(std::nullopt);
        QVERIFY(!f.session.region());
    }

    void leavesOutSheetsNoLongerInTheirDrawing()
    {
        Fixture f;
        // Both layers come from the layer drawing's first sheet.
        f.addLayer();
        const QUuid gone = f.addLayer();
        QCOMPARE(f.session.compositorLayers().size(), 3);
        // Once that sheet leaves its drawing, both layers drop out of the compositor list, leaving
        // only the base, and the removed layer has no snap index.
        f.other.removePage(0);
        QCOMPARE(f.session.compositorLayers().size(), 1);
        QVERIFY(!f.session.snapIndex(*f.session.layer(gone)));
    }

    // Each sheet's linework is read once for the session, from the open document.
    void readsEachSheetsLineworkOnce()
    {
        Fixture f;
        const QUuid id = f.addLayer();
        const std::shared_ptr<const VectorSnapIndex> base = f.session.baseSnapIndex();
        QVERIFY(base);
        // A second request returns the same pointer, so the linework is read once.
        QCOMPARE(f.session.baseSnapIndex(), base);
        // The base index finds ink near (11, 11) within 2 units, and the layer index finds ink
        // near (61, 11).
        QVERIFY(base->nearestPoint(QPointF(11, 11), 2));
        const std::shared_ptr<const VectorSnapIndex> layer = f.session.snapIndex(*f.session.layer(id));
        QVERIFY(layer && layer != base);
        QVERIFY(layer->nearestPoint(QPointF(61, 11), 2));
        QCOMPARE(f.session.snapIndex(*f.session.layer(id)), layer);

        // A layer of the base sheet itself shares the base sheet's index.
        f.session.setPending(Session::PendingLayer::of(f.base, 0, QStringLiteral("this set")));
        f.session.commitPending(OverlayCompositor::layerColors[1]);
        QCOMPARE(f.session.snapIndex(f.session.layers().last()), base);
    }

    // An index read on a worker is kept in place of one read here; until one arrives the
    // session reads none of its own when asked for the kept one.
    void keepsIndexesReadElsewhere()
    {
        Fixture f;
        const QUuid id = f.addLayer();
        const PdfPage layerPage = f.session.layer(id)->page;
        // keptSnapIndex reports only what is stored and builds nothing, so it is empty for both
        // sheets at first.
        QVERIFY(!f.session.keptSnapIndex(layerPage));
        QVERIFY(!f.session.keptSnapIndex(f.base.page(0)));
        // Stands in for an index read off the main thread, built from the layer document's
        // snapshot.
        auto read = std::make_shared<const VectorSnapIndex>(PdfContext::main(), f.other.contentSnapshot(), 0);
        f.session.adoptSnapIndex(layerPage, read);
        QCOMPARE(f.session.keptSnapIndex(layerPage), read);
        // Once adopted, the stored index is what snapIndex returns for that layer, while the base
        // sheet still has none stored.
        QCOMPARE(f.session.snapIndex(*f.session.layer(id)), read);
        QVERIFY(read->nearestPoint(QPointF(61, 11), 2));
        QVERIFY(!f.session.keptSnapIndex(f.base.page(0)));
        // Adopting null is ignored and keeps the index already stored.
        f.session.adoptSnapIndex(layerPage, nullptr);
        QCOMPARE(f.session.keptSnapIndex(layerPage), read);
    }

    // A drawing rewritten on disk, or with sheets moved and not saved, still shows the
    // sheets it holds in memory.
    void drawsFromTheOpenDocument()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("set.pdf"));
        // On disk, the first sheet has ink on the base-only square and the second on the
        // layer-only square.
        sheets({blackSquares({kBaseOnly}), blackSquares({kLayerOnly})}).save(path, {});
        PdfDocument drawing = PdfDocument::open(path);
        // Another program replaces the file; this drawing moves its second sheet first.
        sheets({blackSquares({kPaper}), blackSquares({kPaper})}).save(path, {});
        const PdfPage second = drawing.page(1);
        drawing.removePage(1);
        // In memory the sheets are swapped, so sheet 0 now carries the layer-only ink and sheet 1
        // the base-only ink.
        drawing.insertPage(0, second);
        drawing.setDivergedFromDisk(true);

        Session session(drawing, 0);
        // The layer is taken from sheet 1 of the reordered drawing in memory.
        session.setPending(Session::PendingLayer::of(drawing, 1, QStringLiteral("this set")));
        session.commitPending(OverlayCompositor::layerColors[0]);
        const QList<OverlayCompositor::Layer> layers = session.compositorLayers();
        QCOMPARE(layers.size(), 2);
        QCOMPARE(layers[0].page, second);
        QCOMPARE(layers[1].page, drawing.page(1));
        // The base index sees the in-memory sheet's layer-only ink and not the paper-square ink
        // that the replaced file holds.
        QVERIFY(session.baseSnapIndex()->nearestPoint(kLayerOnly.topLeft(), 1));
        QVERIFY(!session.baseSnapIndex()->nearestPoint(kPaper.topLeft(), 1));
        QVERIFY(session.snapIndex(session.layers().value(0))->nearestPoint(kBaseOnly.topLeft(), 1));
    }

    void signalsOnlyRealChanges()
    {
        Fixture f;
        const QUuid id = f.addLayer();
        QSignalSpy changed(&f.session, &Session::changed);
        // Each of these calls repeats a value already held or acts on nothing (no region, no
        // alignment, no pending sheet), so none may emit changed.
        f.session.setBaseColor(OverlayCompositor::baseColor);
        f.session.setBaseOpacity(1);
        f.session.setLayerColor(id, OverlayCompositor::layerColors[0]);
        f.session.setSweepingRegion(false);
        f.session.setRegion(std::nullopt);
        f.session.clearAlignmentClicks();
        f.session.cancelAlignment();
        f.session.recordAlignmentClick({1, 1});
        f.session.commitPending(OverlayCompositor::layerColors[0]);
        QCOMPARE(changed.count(), 0);
        f.session.setLayerColor(id, OverlayCompositor::layerColors[2]);
        f.session.beginAlignment(id);
        f.session.recordAlignmentClick({1, 1});
        // Three real changes: a new layer colour, beginning an alignment, and a click recorded
        // while collecting.
        QCOMPARE(changed.count(), 3);
    }
};

QTEST_MAIN(TestOverlaySessionModel)
#include "TestOverlaySessionModel.moc"
