#include "CanvasPane.h"
#include "TestSettingsStore.h"

#include "Canvas/CanvasClock.h"
#include "Canvas/CanvasMarkupLayer.h"
#include "Foundation/AppSettings.h"
#include "Rendering/MarkupRenderer.h"

#include <QPaintEvent>
#include <QPainter>
#include <QScopeGuard>
#include <QSemaphore>
#include <QTest>
#include <QThreadPool>

#include <memory>

namespace {

// A tool whose preview is a 40-point square following the pointer, snapping to linework.
class FollowingTool : public ToolController
{
public:
    using ToolController::ToolController;
    std::optional<PagePoint> at;
    void mouseDown(const PagePoint&, const PointerEvent&) override {}
    void mouseMoved(const PagePoint& point, const PointerEvent&) override { at = point; }
    bool wantsLineworkSnapping() const override { return true; }
    QRectF previewBounds() const override
    {
        const std::optional<QPointF> p = at ? canvas()->overlayPoint(*at, 0) : std::nullopt;
        return p ? QRectF(*p - QPointF(20, 20), QSizeF(40, 40)) : QRectF();
    }
    void drawOverlay(QPainter& painter) override
    {
        if (const QRectF r = previewBounds(); !r.isEmpty())
            painter.fillRect(r.adjusted(2, 2, -2, -2), Qt::red);
    }
};

// Collects the regions the overlay is asked to paint.
class PaintRecorder : public QObject
{
public:
    QRegion painted;
    int paints = 0;
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            painted += static_cast<QPaintEvent*>(event)->region();
            ++paints;
        }
        return false;
    }
};

Markup redBox(int page, double x, double y)
{
    Markup markup = CanvasPane::rectangle(page, x, y, 60, 40);
    markup.style.color = MarkupColor{0.9, 0.1, 0.1, 1};
    markup.style.lineWidth = 3;
    return markup;
}

// A snip of a drawn test page (frame and a filled square 20 points in from its lower left
// corner) in a box of the page's own size.
Markup snip(int page, double x, double y, bool dropsGround)
{
    Markup markup = CanvasPane::rectangle(page, x, y, 120, 80);
    markup.kind = MarkupKind::snip;
    markup.snipData = makeTestPdf({TestPage{QSizeF(120, 80)}});
    if (dropsGround)
        markup.snipRemovesBackground = true;
    return markup;
}

bool isDark(const QImage& image, const QPointF& overlayPoint)
{
    const QPoint at = (overlayPoint * image.devicePixelRatio()).toPoint();
    if (!image.rect().contains(at))
        return false;
    const QColor c = image.pixelColor(at);
    return c.alpha() > 200 && c.red() < 80 && c.green() < 80 && c.blue() < 80;
}

bool isRed(const QImage& image, const QPointF& overlayPoint)
{
    const QColor c = image.pixelColor((overlayPoint * image.devicePixelRatio()).toPoint());
    return c.alpha() > 200 && c.red() > 150 && c.green() < 100;
}

// The overlay as the layer shows it and as drawn markup by markup, and the largest
// difference of a channel between them.
int differenceFromDirectDrawing(CanvasPane& pane)
{
    const QImage layered = pane.overlay->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    pane.canvas->setUsesMarkupLayer(false);
    const QImage direct = pane.overlay->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    pane.canvas->setUsesMarkupLayer(true);
    if (layered.size() != direct.size())
        return 255;
    int worst = 0;
    for (int y = 0; y < layered.height(); ++y) {
        const QRgb* a = reinterpret_cast<const QRgb*>(layered.constScanLine(y));
        const QRgb* b = reinterpret_cast<const QRgb*>(direct.constScanLine(y));
        for (int x = 0; x < layered.width(); ++x) {
            worst = std::max({worst, std::abs(qRed(a[x]) - qRed(b[x])), std::abs(qGreen(a[x]) - qGreen(b[x])),
                              std::abs(qBlue(a[x]) - qBlue(b[x])), std::abs(qAlpha(a[x]) - qAlpha(b[x]))});
        }
    }
    return worst;
}

// Zooms as the user does, so that the view keeps the scale (it is no longer fitted).
// The sheet is fitted and painted, its tiles in: nothing arrives later to repaint the pane.
void waitForTheSheet(CanvasPane& pane)
{
    pane.view->viewport()->grab();
    QTRY_COMPARE(pane.view->pendingTileCount(), 0);
}

void zoomTo(CanvasPane& pane, double scale)
{
    pane.view->zoomIn();
    pane.view->setScaleFactor(scale);
}

// Largest channel difference allowed between the layer and direct drawing: antialiased
// edges may round apart by a step or two.
constexpr int edgeTolerance = 24;

} // namespace

class TestCanvasRepaint : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestSettingsStore> m_store;

private slots:
    void initTestCase() { m_store = std::make_unique<TestSettingsStore>(); }

    // Moving the pointer repaints the preview's old and new places and the snap marker's,
    // and nothing far from them.
    void aPointerMoveRepaintsOnlyWhatChanged()
    {
        CanvasPane pane(CanvasPane::drawing(1));
        for (int i = 0; i < 20; ++i)
            pane.collection->add(CanvasPane::rectangle(0, 20 + 25 * i, 300, 20, 20), QStringLiteral("Add"));
        auto owned = std::make_unique<FollowingTool>(pane.canvas.get());
        FollowingTool* tool = owned.get();
        pane.canvas->replaceTool(ToolKind::select, std::move(owned));
        // Nothing arrives later to repaint the pane: the sheet's tiles are in (a busy machine
        // may deliver them long after the pane is shown) and no stretched tile waits.
        waitForTheSheet(pane);
        QTRY_VERIFY(!pane.canvas->markupLayer().refreshScheduled());
        const QPointF a = pane.overlayPointOf({100, 100}, 0);
        const QPointF b = pane.overlayPointOf({200, 120}, 0);
        QTest::mouseMove(pane.overlay, a.toPoint());
        pane.settle();

        PaintRecorder recorder;
        pane.overlay->installEventFilter(&recorder);
        QTest::mouseMove(pane.overlay, b.toPoint());
        pane.settle();
        QVERIFY(tool->at);
        QVERIFY(recorder.paints > 0);
        QVERIFY(recorder.painted.contains(QRect(a.toPoint() - QPoint(19, 19), QSize(38, 38))));
        QVERIFY(recorder.painted.contains(QRect(b.toPoint() - QPoint(19, 19), QSize(38, 38))));
        const QPoint far = pane.overlayPointOf({500, 350}, 0).toPoint();
        QVERIFY(!recorder.painted.contains(far));
        QVERIFY(recorder.painted.boundingRect().width() < pane.overlay->width() / 2);

        // Onto a markup's corner: the marker shows there, and that is what is repainted.
        recorder.painted = QRegion();
        const QPointF corner = pane.overlayPointOf({20, 300}, 0);
        QTest::mouseMove(pane.overlay, (corner + QPointF(3, 2)).toPoint());
        pane.settle();
        QCOMPARE(pane.canvas->currentSnapTarget(), (PagePoint{20, 300}));
        QVERIFY(recorder.painted.contains(pane.canvas->snapMarkerRect({20, 300}).toAlignedRect()));
        QVERIFY(!recorder.painted.contains(far));
        // And off it again: the marker's old place is cleared.
        recorder.painted = QRegion();
        QTest::mouseMove(pane.overlay, b.toPoint());
        pane.settle();
        QVERIFY(!pane.canvas->currentSnapTarget());
        QVERIFY(recorder.painted.contains(pane.canvas->snapMarkerRect({20, 300}).toAlignedRect()));
        pane.overlay->removeEventFilter(&recorder);
    }
    // After a markup moves the layer shows it at its new place and not at its old one, at
    // the zoom it was changed at and at a zoom whose tiles were kept from before, upright
    // and on a turned sheet.
    void aChangeShowsAtItsNewPlace_data()
    {
        QTest::addColumn<int>("rotate");
        QTest::addColumn<double>("zoom");
        QTest::newRow("upright, close up") << 0 << 2.5;
        QTest::newRow("upright, far") << 0 << 0.7;
        QTest::newRow("turned, close up") << 90 << 2.5;
        QTest::newRow("turned, far") << 90 << 0.7;
    }
    void aChangeShowsAtItsNewPlace()
    {
        QFETCH(int, rotate);
        QFETCH(double, zoom);
        auto collection = std::make_shared<MarkupCollection>(
            PdfDocument::openBytes(makeTestPdf({TestPage{QSizeF(600, 400), rotate}}), QStringLiteral("turned.pdf")));
        CanvasPane pane(collection);
        waitForTheSheet(pane);
        const Markup before = redBox(0, 250, 170);
        pane.collection->add(before, QStringLiteral("Add"));
        pane.collection->add(redBox(0, 400, 300), QStringLiteral("Add"));
        const double fit = pane.view->scaleFactor();
        // Tiles at both zooms are kept before the change.
        pane.overlay->grab();
        zoomTo(pane, zoom);
        pane.overlay->grab();
        QVERIFY(pane.canvas->markupLayer().cachedTileCount(0) > 0);

        Markup after = before;
        after.points = {{300, 200}, {360, 240}};
        pane.collection->update(after, before, QStringLiteral("Move"));
        for (double scale : {zoom, fit}) {
            zoomTo(pane, scale);
            // A paint at the new scale stands in stretched tiles until the zoom rests.
            pane.overlay->grab();
            QTRY_VERIFY(!pane.canvas->markupLayer().refreshScheduled());
            const QImage image = pane.overlay->grab().toImage();
            QVERIFY(isRed(image, pane.overlayPointOf({330, 240}, 0)));  // the new top edge
            QVERIFY(!isRed(image, pane.overlayPointOf({280, 170}, 0))); // the old bottom edge
            QVERIFY(!isRed(image, pane.overlayPointOf({250, 190}, 0))); // the old left edge
            QVERIFY2(differenceFromDirectDrawing(pane) <= edgeTolerance, qPrintable(QString::number(scale)));
        }
    }

    // A sheet holding snips is drawn through the layer too, each snip in its place in the
    // drawing order (a box drawn after a snip shows over it), as markup by markup, upright
    // and on a turned sheet, close up and far; a moved snip shows at its new place only.
    void snipsShowThroughTheLayerInTheirPlace_data()
    {
        QTest::addColumn<int>("rotate");
        QTest::newRow("upright") << 0;
        QTest::newRow("turned") << 90;
    }
    void snipsShowThroughTheLayerInTheirPlace()
    {
        if (!CanvasController::usesSnipRenderCache())
            QSKIP("the snip cache is switched off in this process: snips are drawn directly");
        QFETCH(int, rotate);
        auto collection = std::make_shared<MarkupCollection>(
            PdfDocument::openBytes(makeTestPdf({TestPage{QSizeF(600, 400), rotate}}), QStringLiteral("snips.pdf")));
        CanvasPane pane(collection);
        waitForTheSheet(pane);
        const Markup plain = snip(0, 200, 150, false);
        pane.collection->add(redBox(0, 190, 140), QStringLiteral("Add"));
        pane.collection->add(plain, QStringLiteral("Add"));
        pane.collection->add(snip(0, 380, 150, true), QStringLiteral("Add"));
        pane.collection->add(redBox(0, 230, 160), QStringLiteral("Add"));
        const double fit = pane.view->scaleFactor();
        for (double scale : {fit, 1.6}) {
            zoomTo(pane, scale);
            pane.overlay->grab();
            QTRY_VERIFY(!pane.canvas->markupLayer().refreshScheduled());
            const QImage image = pane.overlay->grab().toImage();
            QVERIFY(pane.canvas->markupLayer().cachedTileCount(0) > 0);
            QVERIFY(isDark(image, pane.overlayPointOf({240, 190}, 0))); // the plain snip's square
            QVERIFY(isDark(image, pane.overlayPointOf({420, 190}, 0))); // the other snip's square
            QVERIFY(isRed(image, pane.overlayPointOf({230, 180}, 0)));  // the box over the snip
            QVERIFY2(differenceFromDirectDrawing(pane) <= edgeTolerance, qPrintable(QString::number(scale)));
        }
        QVERIFY(pane.canvas->layerSnipPicturesDrawn() > 0);

        Markup moved = plain;
        moved.points = {{300, 250}, {420, 330}};
        pane.collection->update(moved, plain, QStringLiteral("Move"));
        for (double scale : {1.6, fit}) {
            zoomTo(pane, scale);
            pane.overlay->grab();
            QTRY_VERIFY(!pane.canvas->markupLayer().refreshScheduled());
            const QImage image = pane.overlay->grab().toImage();
            QVERIFY(isDark(image, pane.overlayPointOf({340, 290}, 0)));
            QVERIFY(!isDark(image, pane.overlayPointOf({240, 190}, 0)));
            QVERIFY2(differenceFromDirectDrawing(pane) <= edgeTolerance, qPrintable(QString::number(scale)));
        }

        // Tinted where it lies: its place is the same, its look is not.
        Markup tinted = moved;
        tinted.snipTint = MarkupColor{0.9, 0.1, 0.1, 1};
        pane.collection->update(tinted, moved, QStringLiteral("Tint"));
        const QImage image = pane.overlay->grab().toImage();
        QVERIFY(isRed(image, pane.overlayPointOf({340, 290}, 0)));
        QVERIFY(differenceFromDirectDrawing(pane) <= edgeTolerance);
    }

    // A change repaints only the tiles of its sheet.
    void aChangeOnOneSheetLeavesOtherSheetsTiles()
    {
        AppSettings::instance().setValue(QStringLiteral("pageDisplayMode"), QStringLiteral("continuous"));
        CanvasPane pane(CanvasPane::drawing(2));
        zoomTo(pane, 0.6);
        pane.settle();
        QVERIFY(pane.canvas->showsSheet(0) && pane.canvas->showsSheet(1));
        pane.collection->add(redBox(0, 100, 100), QStringLiteral("Add"));
        pane.collection->add(redBox(1, 100, 100), QStringLiteral("Add"));
        pane.overlay->grab();
        CanvasMarkupLayer& layer = pane.canvas->markupLayer();
        const int secondTiles = layer.cachedTileCount(1);
        const int secondMade = layer.tilesMade(1);
        const int secondRepainted = layer.tilesRepainted(1);
        const int firstRepainted = layer.tilesRepainted(0);
        QVERIFY(secondTiles > 0);

        pane.collection->add(redBox(0, 300, 200), QStringLiteral("Add"));
        const QImage image = pane.overlay->grab().toImage();
        QVERIFY(isRed(image, pane.overlayPointOf({330, 200}, 0)));
        QVERIFY(layer.tilesRepainted(0) > firstRepainted);
        QCOMPARE(layer.cachedTileCount(1), secondTiles);
        QCOMPARE(layer.tilesMade(1), secondMade);
        QCOMPARE(layer.tilesRepainted(1), secondRepainted);
        AppSettings::instance().setValue(QStringLiteral("pageDisplayMode"), QStringLiteral("pageByPage"));
    }

    // Undo, a page operation and its undo, and leaving a markup out while it is edited
    // all show at once: the layer never shows what was before.
    void nothingStaleAfterUndoPageOperationsOrLeavingOut()
    {
        UndoManager undo;
        CanvasPane pane(CanvasPane::drawing(1, &undo));
        waitForTheSheet(pane);
        const Markup box = redBox(0, 100, 100);
        pane.collection->add(box, QStringLiteral("Add"));
        undo.closeGroup();
        pane.overlay->grab();
        Markup moved = box;
        moved.points = {{300, 200}, {360, 240}};
        pane.collection->update(moved, box, QStringLiteral("Move"));
        undo.closeGroup();
        QVERIFY(isRed(pane.overlay->grab().toImage(), pane.overlayPointOf({330, 240}, 0)));

        undo.undo();
        QImage image = pane.overlay->grab().toImage();
        QVERIFY(isRed(image, pane.overlayPointOf({130, 140}, 0)));
        QVERIFY(!isRed(image, pane.overlayPointOf({330, 240}, 0)));
        QVERIFY(differenceFromDirectDrawing(pane) <= edgeTolerance);

        pane.collection->rotatePages({0}, 1, QStringLiteral("Rotate"));
        undo.closeGroup();
        pane.settle();
        QVERIFY(differenceFromDirectDrawing(pane) <= edgeTolerance);
        QVERIFY(pane.canvas->markupLayer().cachedTileCount(0) > 0);
        undo.undo();
        pane.settle();
        QVERIFY(differenceFromDirectDrawing(pane) <= edgeTolerance);
        QVERIFY(isRed(pane.overlay->grab().toImage(), pane.overlayPointOf({130, 140}, 0)));

        pane.canvas->suppressMarkups({box.id});
        QVERIFY(!isRed(pane.overlay->grab().toImage(), pane.overlayPointOf({130, 140}, 0)));
        pane.canvas->suppressMarkups({});
        QVERIFY(isRed(pane.overlay->grab().toImage(), pane.overlayPointOf({130, 140}, 0)));
    }

    // A change that comes while the tiles that show it are still being made on workers
    // shows at its new place once they are kept, not as the workers drew it.
    void aChangeWhileTilesAreMadeShowsOnceTheyAre()
    {
        CanvasPane pane(CanvasPane::drawing(1));
        waitForTheSheet(pane);
        const Markup box = redBox(0, 100, 100);
        pane.collection->add(box, QStringLiteral("Add"));
        pane.overlay->grab();
        CanvasMarkupLayer& layer = pane.canvas->markupLayer();
        layer.clear();

        // Every worker held, so that the new tiles are still to be made when the box moves.
        // The semaphores are shared with the holding tasks: a task let go may still be
        // leaving the gate when the test ends.
        QThreadPool* pool = QThreadPool::globalInstance();
        const auto holding = std::make_shared<QSemaphore>();
        const auto gate = std::make_shared<QSemaphore>();
        for (int i = 0; i < pool->maxThreadCount(); ++i) {
            pool->start([holding, gate] {
                holding->release();
                gate->acquire();
            });
        }
        holding->acquire(pool->maxThreadCount());
        pane.canvas->startMarkupTiles();
        Markup moved = box;
        moved.points = {{300, 200}, {360, 240}};
        pane.collection->update(moved, box, QStringLiteral("Move"));
        gate->release(pool->maxThreadCount());

        const QImage image = pane.overlay->grab().toImage();
        QVERIFY(isRed(image, pane.overlayPointOf({330, 240}, 0)));
        QVERIFY(!isRed(image, pane.overlayPointOf({130, 140}, 0)));
        QVERIFY(differenceFromDirectDrawing(pane) <= edgeTolerance);
    }

    // A tile not done in time does not keep the pane blank: the paint gives up on it after
    // the wait limit and shows the rest, a later paint does not wait for it again, and once
    // it is done the owner is asked to repaint, without another event from the user.
    void aLateTileLetsThePaintGoOnAndFillsInWhenDone()
    {
        CanvasMarkupLayer layer;
        int refreshes = 0;
        layer.onRefreshWanted = [&refreshes] { ++refreshes; };
        const auto box = std::make_shared<const Markup>(redBox(0, 100, 100));
        const CanvasMarkupLayer::PageContent content = [box] {
            return CanvasMarkupLayer::Content{{box}, {QRectF(90, 90, 80, 60)}};
        };
        CanvasMarkupLayer::PageView view;
        view.pageToOverlay = QTransform(1, 0, 0, -1, 0, 400); // a 600 x 400 sheet, y up
        view.sizeInView = QSizeF(600, 400);
        // The markup's drawing is held until the test lets it go.
        const auto gate = std::make_shared<QSemaphore>();
        auto release = qScopeGuard([gate] { gate->release(); });
        const CanvasMarkupLayer::DrawerMaker makeDrawer = [gate](const QList<CanvasMarkupLayer::SharedMarkup>&,
                                                                 const QTransform&, const QRect&) {
            return CanvasMarkupLayer::MarkupDrawer([gate](QPainter& painter, const Markup& markup) {
                gate->acquire();
                gate->release();
                MarkupRenderer::draw(painter, markup, 0);
            });
        };
        const auto paint = [&] {
            QImage image(600, 400, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::white);
            QPainter painter(&image);
            layer.paintPage(painter, 0, view, QRegion(0, 0, 600, 400), content, makeDrawer);
            painter.end();
            return image;
        };

        QVERIFY(!isRed(paint(), QPointF(130, 260)));
        QVERIFY(layer.lateTileCount() > 0);
        QVERIFY(!isRed(paint(), QPointF(130, 260)));

        release.dismiss();
        gate->release();
        QTRY_COMPARE(layer.lateTileCount(), 0);
        QTRY_VERIFY(refreshes > 0);
        QVERIFY(isRed(paint(), QPointF(130, 260)));
    }

    // Preparing the workers as the program starts keeps the pool's threads and, with one of
    // them held by other work, holds none of the rest for longer than a moment: a busy
    // sheet's tiles would otherwise wait behind tasks waiting for each other.
    void preparingTheWorkersHoldsNoThreadForLong()
    {
        QThreadPool* pool = QThreadPool::globalInstance();
        QTRY_COMPARE(pool->activeThreadCount(), 0);
        const auto holding = std::make_shared<QSemaphore>();
        const auto gate = std::make_shared<QSemaphore>();
        pool->start([holding, gate] {
            holding->release();
            gate->acquire();
        });
        holding->acquire();
        auto letGo = qScopeGuard([gate] { gate->release(); }); // also when a check fails
        CanvasMarkupLayer::prepareWorkers();
        QCOMPARE(pool->expiryTimeout(), -1);
        QTRY_COMPARE_WITH_TIMEOUT(pool->activeThreadCount(), 1, 5000);
        letGo.dismiss();
        gate->release();
        QTRY_COMPARE(pool->activeThreadCount(), 0);

        // And the tiles are made on the prepared threads as before.
        CanvasPane pane(CanvasPane::drawing(1));
        waitForTheSheet(pane);
        pane.collection->add(redBox(0, 100, 100), QStringLiteral("Add"));
        QVERIFY(isRed(pane.overlay->grab().toImage(), pane.overlayPointOf({130, 140}, 0)));
        QVERIFY(differenceFromDirectDrawing(pane) <= edgeTolerance);
    }

    // During a zoom gesture tiles of the earlier scale stand in; once the zoom rests the
    // tiles of the new scale are made and show what direct drawing shows.
    void aZoomGestureStretchesTilesUntilItRests()
    {
        CanvasPane pane(CanvasPane::drawing(1));
        waitForTheSheet(pane);
        pane.collection->add(redBox(0, 250, 170), QStringLiteral("Add"));
        pane.overlay->grab();
        CanvasMarkupLayer& layer = pane.canvas->markupLayer();
        const double scale = pane.view->scaleFactor();
        int made = 0;
        {
            // Two steps of one quick gesture, however slow the build draws them.
            const CanvasClock::Hold quick;
            zoomTo(pane, scale * 1.1);
            pane.overlay->grab();
            made = layer.tilesMade(0);
            zoomTo(pane, scale * 1.2);
            const QImage stretched = pane.overlay->grab().toImage();
            QCOMPARE(layer.tilesMade(0), made);
            QVERIFY(layer.refreshScheduled());
            QVERIFY(isRed(stretched, pane.overlayPointOf({280, 170}, 0)));
        }
        QTRY_VERIFY(!layer.refreshScheduled());
        pane.overlay->grab();
        QVERIFY(layer.tilesMade(0) > made);
        QVERIFY(differenceFromDirectDrawing(pane) <= edgeTolerance);
    }
};

QTEST_MAIN(TestCanvasRepaint)
#include "TestCanvasRepaint.moc"
