#include "CanvasPane.h"
#include "Near.h"
#include "TestSettingsStore.h"

#include "Foundation/AppSettings.h"

#include "Pdf/PdfDocument.h"
#include "Snapping/MarkupSnapPoints.h"
#include "Snapping/VectorSnapIndex.h"
#include "Tools/MoveCopySession.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <memory>
#include <numbers>

namespace {

// A tool that asks for linework snapping (or not) and records the points it was given.
class SnappingTool : public ToolController
{
public:
    SnappingTool(CanvasController* canvas, bool wantsSnap) : ToolController(canvas), m_wantsSnap(wantsSnap) {}
    QList<PagePoint> points;
    void mouseDown(const PagePoint& p, const PointerEvent&) override { points.append(p); }
    void mouseMoved(const PagePoint& p, const PointerEvent&) override { points.append(p); }
    bool wantsLineworkSnapping() const override { return m_wantsSnap; }

private:
    bool m_wantsSnap;
};

PointerEvent hover(Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    PointerEvent event;
    event.modifiers = modifiers;
    event.clickCount = 0;
    return event;
}

PagePoint polar(const PagePoint& anchor, double radius, double degrees)
{
    const double r = degrees * std::numbers::pi / 180;
    return {anchor.x + radius * std::cos(r), anchor.y + radius * std::sin(r)};
}

} // namespace

// The test drawing's pages are 600 × 400 points with a frame from (10, 10) to (590, 390)
// and a filled square from (20, 20) to (60, 60): their corners are the linework points.
class TestCanvasSnapping : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestSettingsStore> m_store;

    static SnappingTool* install(CanvasPane& pane, bool wantsSnap = true)
    {
        auto tool = std::make_unique<SnappingTool>(pane.canvas.get(), wantsSnap);
        SnappingTool* raw = tool.get();
        pane.canvas->replaceTool(ToolKind::select, std::move(tool));
        return raw;
    }

    static void setBaseAt(CanvasPane& pane, const PagePoint& base)
    {
        pane.canvas->select({});
        Markup markup = CanvasPane::rectangle(0, 400, 300, 10, 10);
        pane.collection->add(markup, QStringLiteral("Add"));
        pane.canvas->select({markup.id});
        MoveCopySession::begin(*pane.canvas, CanvasController::MoveCopyMode::move);
        pane.canvas->session<MoveCopySession>()->setBasePoint(base);
        QVERIFY(pane.canvas->session<MoveCopySession>() && pane.canvas->session<MoveCopySession>()->basePoint);
    }

private slots:
    void initTestCase() { m_store = std::make_unique<TestSettingsStore>(); }
    void init()
    {
        for (const QString& key : AppSettings::resetKeys())
            AppSettings::instance().remove(key);
    }

    // 10 view points at 200 % reach 5 page points: just inside snaps, just outside not.
    void radiusIsViewPointsOverScale_data()
    {
        QTest::addColumn<double>("offset");
        QTest::addColumn<bool>("snaps");
        QTest::newRow("4.9 page points") << 4.9 << true;
        QTest::newRow("5.1 page points") << 5.1 << false;
    }
    void radiusIsViewPointsOverScale()
    {
        QFETCH(double, offset);
        QFETCH(bool, snaps);
        CanvasPane pane(CanvasPane::drawing(1));
        install(pane);
        pane.view->setScaleFactor(2);
        QCOMPARE(pane.canvas->pageDistance(10), 5.0);
        const PagePoint at{590 + offset, 200 + 190};
        const PagePoint given = pane.canvas->applyingSnap(at, hover());
        QCOMPARE(pane.canvas->currentSnapTarget().has_value(), snaps);
        QVERIFY(near(given, snaps ? PagePoint{590, 390} : at, 1e-6));
    }

    void altPassesTheExactPointAndClearsTheMarker()
    {
        CanvasPane pane(CanvasPane::drawing(1));
        SnappingTool* tool = install(pane);
        AppSettings::instance().setValue(AppSettings::angleLockKey, true);
        const QPointF nearCorner = pane.overlayPointOf({21, 21}, 0);
        pane.canvas->mouseMoved(nearCorner, hover());
        QVERIFY(pane.canvas->currentSnapTarget());
        QCOMPARE(tool->points.size(), 1);
        QVERIFY(near(tool->points.last(), {20, 20}, 1e-6));
        pane.canvas->mouseMoved(nearCorner, hover(Qt::AltModifier));
        QVERIFY(!pane.canvas->currentSnapTarget());
        QCOMPARE(tool->points.size(), 2);
        QVERIFY(near(tool->points.last(), {21, 21}, 1e-3));
        // Not straightened either, though the angle lock is on and a base point is set.
        setBaseAt(pane, {300, 200});
        QVERIFY(near(pane.canvas->applyingSnap({353, 241}, hover(Qt::AltModifier)), {353, 241}, 1e-6));
        QVERIFY(!pane.canvas->currentSnapTarget());
    }

    // Linework at (590, 390) and a rectangle's corner at (596, 390), the pointer between.
    void aMarkupPointWinsATieWithLinework()
    {
        CanvasPane pane(CanvasPane::drawing(1));
        install(pane);
        pane.collection->add(CanvasPane::rectangle(0, 596, 390, 3, 5), QStringLiteral("Add"));
        const PagePoint given = pane.canvas->sheetSnapTarget({593, 390}, 5, {}).value_or(PagePoint{});
        QVERIFY(near(given, {596, 390}, 1e-6));
        // Nearer linework still wins.
        QVERIFY(near(*pane.canvas->sheetSnapTarget({592, 390}, 5, {}), {590, 390}, 1e-6));
        // An excluded markup (being dragged) is no candidate.
        const Markup rectangle = pane.collection->markups(0).first();
        QVERIFY(near(*pane.canvas->sheetSnapTarget({593, 390}, 5, {rectangle.id}), {590, 390}, 1e-6));
    }

    void aRotatedMarkupOffersItsTurnedCorners()
    {
        CanvasPane pane(CanvasPane::drawing(1));
        Markup markup = CanvasPane::rectangle(0, 200, 200, 100, 50);
        markup.rotation = 30;
        pane.collection->add(markup, QStringLiteral("Add"));
        // The corner (300, 250) lies (50, 25) from the centre (250, 225); turned by 30 degrees
        // it lies (50 cos 30 - 25 sin 30, 50 sin 30 + 25 cos 30) = (30.801, 46.651) from it.
        const PagePoint corner{280.80127, 271.65064};
        const std::optional<PagePoint> found = pane.canvas->sheetSnapTarget({corner.x + 1, corner.y}, 3, {});
        QVERIFY(found);
        QVERIFY(near(*found, corner, 1e-4));
    }

    void snapPointsByKind()
    {
        Markup pen;
        pen.kind = MarkupKind::pen;
        pen.points = {{1, 1}, {2, 5}, {3, 3}};
        QCOMPARE(MarkupSnapPoints::of(pen), (QList<PagePoint>{{1, 1}, {3, 3}}));
        Markup legend;
        legend.kind = MarkupKind::measurement;
        legend.measurement = MeasurementInfo{};
        legend.measurement->type = MeasurementType::legend;
        legend.points = {{0, 0}, {10, 10}};
        QVERIFY(MarkupSnapPoints::of(legend).isEmpty());
        Markup frame;
        frame.kind = MarkupKind::groupFrame;
        frame.points = {{0, 0}, {10, 10}};
        QVERIFY(MarkupSnapPoints::of(frame).isEmpty());
        Markup ellipse;
        ellipse.kind = MarkupKind::ellipse;
        ellipse.points = {{10, 0}, {0, 20}};
        QCOMPARE(MarkupSnapPoints::of(ellipse), (QList<PagePoint>{{5, 0}, {5, 20}, {0, 10}, {10, 10}}));
    }

    // With a base point and snapping on, directions within 5 degrees of a multiple of 45
    // are pulled onto it; others stay.
    void softStraightening_data()
    {
        QTest::addColumn<double>("degrees");
        QTest::addColumn<double>("expected");
        QTest::newRow("43 -> 45") << 43.0 << 45.0;
        QTest::newRow("39 stays") << 39.0 << 39.0;
        QTest::newRow("94 -> 90") << 94.0 << 90.0;
        QTest::newRow("-131 -> -135") << -131.0 << -135.0;
        QTest::newRow("178 -> 180") << 178.0 << 180.0;
        QTest::newRow("-177 -> -180") << -177.0 << 180.0;
        QTest::newRow("22.5 stays") << 22.5 << 22.5;
    }
    void softStraightening()
    {
        QFETCH(double, degrees);
        QFETCH(double, expected);
        CanvasPane pane(CanvasPane::drawing(1));
        install(pane, false);
        const PagePoint base{300, 200};
        setBaseAt(pane, base);
        const PagePoint given = pane.canvas->applyingSnap(polar(base, 100, degrees), hover());
        QVERIFY(!pane.canvas->currentSnapTarget());
        QVERIFY2(near(given, polar(base, 100, expected), 1e-9), qPrintable(QString("%1 %2").arg(given.x).arg(given.y)));
    }

    // The angle lock forces the step; Shift alone does the same; both cancel each other
    // and then there is no soft straightening either. Alt bypasses everything.
    void angleLock_data()
    {
        QTest::addColumn<bool>("locked");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<double>("degrees");
        QTest::addColumn<double>("expected");
        QTest::newRow("lock 15: 50 -> 45") << true << int(Qt::NoModifier) << 50.0 << 45.0;
        QTest::newRow("lock 15: 53 -> 60") << true << int(Qt::NoModifier) << 53.0 << 60.0;
        QTest::newRow("shift alone: 53 -> 60") << false << int(Qt::ShiftModifier) << 53.0 << 60.0;
        QTest::newRow("lock and shift: 43 stays") << true << int(Qt::ShiftModifier) << 43.0 << 43.0;
        QTest::newRow("lock with alt: 53 stays") << true << int(Qt::AltModifier) << 53.0 << 53.0;
    }
    void angleLock()
    {
        QFETCH(bool, locked);
        QFETCH(int, modifiers);
        QFETCH(double, degrees);
        QFETCH(double, expected);
        CanvasPane pane(CanvasPane::drawing(1));
        install(pane, false);
        AppSettings::instance().setValue(AppSettings::angleLockKey, locked);
        AppSettings::instance().setValue(AppSettings::angleLockStepDegreesKey, 15);
        const PagePoint base{300, 200};
        setBaseAt(pane, base);
        const PagePoint given =
            pane.canvas->applyingSnap(polar(base, 80, degrees), hover(Qt::KeyboardModifiers(modifiers)));
        QVERIFY(near(given, polar(base, 80, expected), 1e-9));
    }

    void snappingOffLeavesOnlyTheLock()
    {
        CanvasPane pane(CanvasPane::drawing(1));
        install(pane);
        AppSettings::instance().setValue(AppSettings::snapToLineworkKey, false);
        const PagePoint given = pane.canvas->applyingSnap({21, 21}, hover());
        QVERIFY(!pane.canvas->currentSnapTarget());
        QVERIFY(near(given, {21, 21}, 1e-6));
        const PagePoint base{300, 200};
        setBaseAt(pane, base);
        QVERIFY(near(pane.canvas->applyingSnap(polar(base, 50, 43), hover()), polar(base, 50, 43), 1e-9));
    }

    // A sheet on screen gets its index from a worker; the pointer then finds it ready.
    void aShownSheetIsIndexedOnAWorker()
    {
        CanvasPane pane(CanvasPane::drawing(2));
        install(pane);
        pane.overlay->repaint();
        QTRY_VERIFY(pane.canvas->hasSnapIndex(0));
        QCOMPARE(pane.canvas->snapIndexesBuiltOnWorkers(), 1);
        pane.canvas->applyingSnap({21, 21}, hover());
        QVERIFY(pane.canvas->currentSnapTarget());
        QCOMPARE(pane.canvas->snapIndexesBuiltSynchronously(), 0);
        // A sheet not shown yet is read on the spot when the pointer needs it first.
        QVERIFY(pane.canvas->snapIndex(1));
        QCOMPARE(pane.canvas->snapIndexesBuiltSynchronously(), 1);
    }

    // A worker reads the sheet asked for from the document's current bytes (this drawing
    // has no file), and each sheet's index describes that sheet's own linework.
    void aWorkerReadsTheSheetItWasAskedFor()
    {
        // Sheet 0 is 600 × 400, sheet 1 300 × 200: their frame corners differ.
        auto collection = std::make_shared<MarkupCollection>(PdfDocument::openBytes(
            makeTestPdf({TestPage{QSizeF(600, 400)}, TestPage{QSizeF(300, 200)}}), QStringLiteral("two.pdf")));
        CanvasPane pane(collection);
        install(pane);
        pane.canvas->prepareSnapIndex(1);
        QTRY_VERIFY(pane.canvas->hasSnapIndex(1));
        QCOMPARE(pane.canvas->snapIndexesBuiltSynchronously(), 0);
        const auto small = pane.canvas->snapIndex(1);
        QVERIFY(small->nearestPoint({290, 190}, 1));
        QVERIFY(!small->nearestPoint({590, 390}, 1));
        QVERIFY(pane.canvas->snapIndex(0)->nearestPoint({590, 390}, 1));
        QVERIFY(pane.canvas->snapIndex(0) != small);
    }

    // The file a drawing was opened from may no longer hold it (saved under another name,
    // then replaced): a worker still reads the drawing's own linework.
    void aWorkerReadsTheDrawingNotTheFileItCameFrom()
    {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString path = folder.filePath(QStringLiteral("plan.pdf"));
        const auto write = [](const QString& to, const QSizeF& size) {
            QFile out(to);
            return out.open(QIODevice::WriteOnly) && out.write(makeTestPdf({TestPage{size}})) > 0;
        };
        QVERIFY(write(path, QSizeF(600, 400)));
        auto collection = std::make_shared<MarkupCollection>(PdfDocument::open(path));
        // Another drawing, with its frame elsewhere, now lies at the old path.
        const QString other = folder.filePath(QStringLiteral("other.pdf"));
        QVERIFY(write(other, QSizeF(300, 200)));
        QVERIFY(QFile::remove(path));
        QVERIFY(QFile::rename(other, path));
        CanvasPane pane(collection);
        install(pane);
        pane.canvas->prepareSnapIndex(0);
        QTRY_VERIFY(pane.canvas->hasSnapIndex(0));
        QCOMPARE(pane.canvas->snapIndexesBuiltSynchronously(), 0);
        const auto index = pane.canvas->snapIndex(0);
        QVERIFY(index->nearestPoint({590, 390}, 1));
        QVERIFY(!index->nearestPoint({290, 190}, 1));
    }
};

QTEST_MAIN(TestCanvasSnapping)
#include "TestCanvasSnapping.moc"
