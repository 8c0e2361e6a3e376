#include "CanvasPane.h"
#include "TestData.h"
#include "TestHome.h"
#include "TestSettingsStore.h"

#include "Canvas/CanvasClock.h"
#include "ToolLibrary/SavedTool.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QTest>

#include <memory>

namespace {

// A tool whose preview is a red cross at a page point, and that wants linework snapping.
class PreviewTool : public ToolController
{
public:
    using ToolController::ToolController;
    PagePoint at{300, 200};
    void mouseDown(const PagePoint&, const PointerEvent&) override {}
    bool wantsLineworkSnapping() const override { return true; }
    void drawOverlay(QPainter& painter) override
    {
        const std::optional<QPointF> p = canvas()->overlayPoint(at, 0);
        if (!p)
            return;
        painter.setPen(QPen(Qt::red, 3));
        painter.drawLine(*p - QPointF(20, 20), *p + QPointF(20, 20));
        painter.drawLine(*p - QPointF(20, -20), *p + QPointF(20, -20));
    }
};

Markup snip(int page, double x, double y, double w, double h)
{
    Markup markup = CanvasPane::rectangle(page, x, y, w, h);
    markup.kind = MarkupKind::snip;
    markup.snipData = makeTestPdf({TestPage{QSizeF(w, h)}});
    markup.snipRemovesBackground = true;
    return markup;
}

QColor pixel(const QImage& image, const QPointF& at)
{
    return image.pixelColor(at.toPoint());
}

} // namespace

class TestCanvasDrawing : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestSettingsStore> m_store;

private slots:
    void initTestCase() { m_store = std::make_unique<TestSettingsStore>(); }

    void snipCacheSwitch_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<bool>("absent");
        QTest::addColumn<bool>("on");
        QTest::newRow("absent") << QByteArray() << true << true;
        QTest::newRow("0") << QByteArray("0") << false << false;
        QTest::newRow("1") << QByteArray("1") << false << true;
        QTest::newRow("00") << QByteArray("00") << false << true;
        QTest::newRow("empty") << QByteArray("") << false << true;
    }
    void snipCacheSwitch()
    {
        QFETCH(QByteArray, value);
        QFETCH(bool, absent);
        QFETCH(bool, on);
        QCOMPARE(CanvasController::snipCacheSwitch(absent ? nullptr : value.constData()), on);
    }

    void aSnipBitmapIsReusedAtOneZoom()
    {
        if (!CanvasController::usesSnipRenderCache())
            QSKIP("the snip cache is switched off in this process");
        CanvasPane pane(CanvasPane::drawing(1));
        // The cache serves snips drawn markup by markup; the layer keeps pictures of its own.
        pane.canvas->setUsesMarkupLayer(false);
        // The zoom rests: the first fit of the sheet is done.
        QTRY_VERIFY(!pane.canvas->snipCacheRefreshScheduled());
        const Markup tinted = snip(0, 100, 100, 120, 80);
        Markup plain = snip(0, 300, 100, 120, 80);
        plain.snipRemovesBackground.reset();
        pane.collection->add(tinted, QStringLiteral("Add"));
        pane.collection->add(plain, QStringLiteral("Add"));
        pane.overlay->repaint();
        pane.overlay->repaint();
        // Only the snip that drops its ground is cached, and once for both redraws.
        QCOMPARE(pane.canvas->cachedSnipIDs(), QList<QUuid>{tinted.id});
        QCOMPARE(pane.canvas->snipBitmapsRendered(), 1);
        // A change of the snip changes the signature: rendered afresh, not stretched.
        Markup recoloured = tinted;
        recoloured.snipTint = MarkupColor{1, 0, 0, 1};
        pane.collection->update(recoloured, tinted, QStringLiteral("Tint"));
        pane.overlay->repaint();
        QCOMPARE(pane.canvas->snipBitmapsRendered(), 2);
        // While the zoom changes the old bitmap is stretched and one refresh is scheduled;
        // once the zoom rests the refresh renders it sharp again. The clock is held over the
        // two steps, which make one quick gesture however slow the build draws them.
        {
            const CanvasClock::Hold quick;
            pane.view->zoomIn();
            pane.overlay->repaint();
            pane.view->zoomIn();
            pane.overlay->repaint();
            QCOMPARE(pane.canvas->snipBitmapsRendered(), 2);
            QVERIFY(pane.canvas->snipCacheRefreshScheduled());
        }
        QTRY_COMPARE(pane.canvas->snipBitmapsRendered(), 3);
        // A snip no longer drawn loses its bitmap at the next redraw.
        pane.collection->remove(tinted.id, QStringLiteral("Delete"));
        pane.overlay->repaint();
        QVERIFY(pane.canvas->cachedSnipIDs().isEmpty());
    }

    // Above 24,000,000 device pixels the snip is drawn directly every time.
    void aHugeSnipIsNeverCached()
    {
        if (!CanvasController::usesSnipRenderCache())
            QSKIP("the snip cache is switched off in this process");
        CanvasPane pane(CanvasPane::drawing(1));
        pane.canvas->setUsesMarkupLayer(false);
        const Markup big = snip(0, 10, 10, 580, 380);
        pane.collection->add(big, QStringLiteral("Add"));
        const double scale = pane.overlay->devicePixelRatioF();
        pane.view->setScaleFactor(12 / scale);
        pane.overlay->repaint();
        const QRectF rect = *pane.canvas->overlayRect(big.renderBounds(), 0);
        QVERIFY(std::round(rect.width() * scale) * std::round(rect.height() * scale) > 24e6);
        QVERIFY(pane.canvas->cachedSnipIDs().isEmpty());
        QCOMPARE(pane.canvas->snipBitmapsRendered(), 0);
    }

    // Runs itself again with AMBRELITH_SNIP_CACHE=0 (TestSnipsDrawnDirectly, below): every
    // snip is then drawn directly.
    void theSwitchDrawsSnipsDirectly()
    {
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("AMBRELITH_SNIP_CACHE"), QStringLiteral("0"));
        child.setProcessEnvironment(environment);
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("snipsInThisProcessAreDrawnDirectly")});
        QVERIFY(child.waitForFinished(60000));
        const QByteArray output = child.readAllStandardOutput();
        QVERIFY2(child.exitCode() == 0, output.constData());
        QVERIFY2(output.contains("PASS   : TestSnipsDrawnDirectly::snipsInThisProcessAreDrawnDirectly"),
                 output.constData());
    }
    // The layers in order over a sheet: markups, the tool's preview, the snap marker and
    // the selection's handles on top. Saved for a look, the image is also checked at the
    // places where each layer must show.
    void theOverlayDrawsItsLayersInOrder()
    {
        CanvasPane pane(CanvasPane::drawing(1));
        pane.view->resize(900, 700);
        pane.view->setScaleFactor(1.3);
        pane.settle();
        auto tool = std::make_unique<PreviewTool>(pane.canvas.get());
        pane.canvas->replaceTool(ToolKind::select, std::move(tool));

        Markup rectangle = CanvasPane::rectangle(0, 100, 250, 120, 80);
        rectangle.style.color = MarkupColor{0.85, 0.1, 0.1, 1};
        Markup ellipse = CanvasPane::rectangle(0, 260, 250, 100, 80);
        ellipse.kind = MarkupKind::ellipse;
        ellipse.style.color = MarkupColor{0.1, 0.4, 0.9, 1};
        Markup line;
        line.kind = MarkupKind::arrow;
        line.points = {{400, 300}, {540, 220}};
        line.style.color = MarkupColor{0.1, 0.6, 0.2, 1};
        Markup callout = CanvasPane::rectangle(0, 380, 100, 150, 40);
        callout.kind = MarkupKind::callout;
        callout.text = QStringLiteral("Check opening");
        callout.points += QList<PagePoint>{{330, 180}, {370, 120}};
        Markup cloud;
        cloud.kind = MarkupKind::cloud;
        cloud.points = {{80, 80}, {240, 80}, {240, 180}, {80, 180}};
        cloud.style.color = MarkupColor{0.8, 0.2, 0.6, 1};
        Markup table = CanvasPane::rectangle(0, 100, 190, 150, 40);
        table.kind = MarkupKind::table;
        table.table = TableGrid::uniform(3, 2, std::nullopt);
        const Markup picture = snip(0, 420, 320, 120, 60);
        for (const Markup& m : {cloud, rectangle, ellipse, line, callout, table, picture})
            pane.collection->add(m, QStringLiteral("Add"));
        pane.canvas->select({rectangle.id});

        // The pointer near the filled square's corner (20, 20) snaps to it.
        pane.canvas->mouseMoved(pane.overlayPointOf({23, 22}, 0), PointerEvent{});
        QCOMPARE(pane.canvas->currentSnapTarget(), (PagePoint{20, 20}));
        const QImage image = pane.overlay->grab().toImage();
        // The whole pane, the sheet beneath included, once its tiles are in.
        QTRY_COMPARE(pane.view->pendingTileCount(), 0);
        pane.view->viewport()->repaint();
        const QString path = QDir::current().filePath(QStringLiteral("ambrelith-canvas-sheet.png"));
        pane.view->grab().save(path);
        qInfo("pane saved to %s", qPrintable(path));
        const double dpr = image.devicePixelRatio();

        // The snap marker's ring at 7 points from the target, in the instrument colour.
        const QPointF target = pane.overlayPointOf({20, 20}, 0);
        const QColor ring = pixel(image, (target + QPointF(7, 0)) * dpr);
        QVERIFY2(ring.blue() > ring.red() && ring.alpha() > 200, qPrintable(ring.name(QColor::HexArgb)));
        // A selection handle, white inside, over the rectangle's corner.
        const QPointF corner = pane.overlayPointOf({100, 250}, 0);
        QCOMPARE(pixel(image, corner * dpr), QColor(Qt::white));
        // The rectangle's own stroke away from its handles.
        const QColor stroke = pixel(image, pane.overlayPointOf({130, 250}, 0) * dpr);
        QVERIFY2(stroke.red() > 150 && stroke.green() < 100, qPrintable(stroke.name(QColor::HexArgb)));
        // The tool's preview lies above the markups: its cross covers the ellipse's stroke.
        pane.canvas->replaceTool(ToolKind::select, std::make_unique<PreviewTool>(pane.canvas.get()));
        auto* preview = static_cast<PreviewTool*>(pane.canvas->tool(ToolKind::select));
        preview->at = {310, 290}; // the ellipse's centre
        const QImage covered = pane.overlay->grab().toImage();
        QCOMPARE(pixel(covered, pane.overlayPointOf({310, 290}, 0) * dpr), QColor(Qt::red));
        // The rotation grab sits 34 points below the selection.
        const QRectF box = *pane.canvas->overlayRect(SavedTool::combinedBounds({rectangle}), 0);
        pane.canvas->replaceTool(ToolKind::select, std::make_unique<PreviewTool>(pane.canvas.get()));
        const QImage grab = pane.overlay->grab().toImage();
        QCOMPARE(pixel(grab, QPointF(box.center().x(), box.bottom() + 34) * dpr), QColor(Qt::white));
    }

    // A markup a tool shows live is not drawn from the store; a text highlight never is
    // (the sheet view draws it).
    void suppressedMarkupsAndHighlightsAreLeftOut()
    {
        CanvasPane pane(CanvasPane::drawing(1));
        Markup rectangle = CanvasPane::rectangle(0, 100, 100, 120, 80);
        rectangle.style.color = MarkupColor{0.9, 0.1, 0.1, 1};
        Markup highlight = CanvasPane::rectangle(0, 300, 100, 120, 20);
        highlight.kind = MarkupKind::textHighlight;
        highlight.style.color = MarkupColor{0.9, 0.1, 0.1, 1};
        pane.collection->add(rectangle, QStringLiteral("Add"));
        pane.collection->add(highlight, QStringLiteral("Add"));
        const auto red = [&](const PagePoint& at) {
            const QImage image = pane.overlay->grab().toImage();
            const QColor c = pixel(image, pane.overlayPointOf(at, 0) * image.devicePixelRatio());
            return c.red() > 150 && c.green() < 100;
        };
        QVERIFY(red({130, 100}));
        QVERIFY(!red({360, 110}));
        pane.canvas->suppressMarkups({rectangle.id});
        QVERIFY(!red({130, 100}));
    }

    // A text highlight lies on the sheet, multiplied with the page: white paper takes the
    // highlight's colour and the drawing's ink stays as dark as it was.
    void textHighlightsAreMultipliedWithTheSheet()
    {
        const QString path = testdata::path("drawings/interior-plan_A101_A2.pdf");
        auto collection = std::make_shared<MarkupCollection>(PdfDocument::open(path));
        CanvasPane pane(collection);
        // Painted until no tile is missing.
        const auto tilesIn = [&] { return (pane.view->viewport()->grab(), pane.view->pendingTileCount()) == 0; };
        const auto sheet = [&] {
            return pane.view->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        };
        QTRY_VERIFY(tilesIn());
        const QImage before = sheet();
        const QRectF page = collection->document().page(0).mediaBox();
        Markup highlight;
        highlight.kind = MarkupKind::textHighlight;
        highlight.pageIndex = 0;
        highlight.points = {PagePoint::fromQPointF(page.topLeft()), PagePoint::fromQPointF(page.bottomRight())};
        highlight.style.color = MarkupColor{1, 1, 0, 1};
        collection->add(highlight, QStringLiteral("Highlight text"));
        QTRY_VERIFY(tilesIn());
        const QImage after = sheet();
        QCOMPARE(after.size(), before.size());

        const QRect shown =
            pane.view->pageRectInView(0).toAlignedRect().adjusted(2, 2, -2, -2).intersected(after.rect());
        int paper = 0, yellowed = 0, ink = 0, inkKept = 0;
        for (int y = shown.top(); y <= shown.bottom(); y += 2) {
            for (int x = shown.left(); x <= shown.right(); x += 2) {
                const QColor was = before.pixelColor(x, y);
                const QColor now = after.pixelColor(x, y);
                if (was.red() > 245 && was.green() > 245 && was.blue() > 245) {
                    ++paper;
                    if (now.red() > 235 && now.green() > 235 && now.blue() < 20)
                        ++yellowed;
                } else if (was.red() < 80 && was.green() < 80) {
                    ++ink;
                    if (now.red() < 90 && now.green() < 90)
                        ++inkKept;
                }
            }
        }
        QVERIFY(paper > 1000);
        QVERIFY(ink > 20);
        QCOMPARE(yellowed, paper);
        QCOMPARE(inkKept, ink);
    }

    // Editing a group veils everything but the group's bounds grown by 12 points and
    // frames the group 8 points outside them.
    void editingAGroupVeilsTheRest()
    {
        CanvasPane pane(CanvasPane::drawing(1));
        const QUuid group = QUuid::createUuid();
        Markup a = CanvasPane::rectangle(0, 200, 200, 40, 40);
        Markup b = CanvasPane::rectangle(0, 260, 200, 40, 40);
        a.groupID = b.groupID = group;
        pane.collection->add(a, QStringLiteral("Add"));
        pane.collection->add(b, QStringLiteral("Add"));
        const QImage before = pane.overlay->grab().toImage();
        pane.canvas->beginEditingGroup(group);
        const QImage image = pane.overlay->grab().toImage();
        const double dpr = image.devicePixelRatio();
        const QRectF bounds = *pane.canvas->overlayRect(SavedTool::combinedBounds({a, b}), 0);
        const QPointF far(bounds.right() + 100, bounds.center().y());
        QCOMPARE(pixel(before, far * dpr).alpha(), 0);
        QVERIFY(std::abs(pixel(image, far * dpr).alpha() - 82) <= 2);
        const QPointF clear(bounds.right() + 10, bounds.center().y());
        QCOMPARE(pixel(image, clear * dpr), pixel(before, clear * dpr));
        const QColor frame = pixel(image, QPointF(bounds.right() + 8, bounds.top() + 2) * dpr);
        QVERIFY2(frame.blue() > frame.red() + 60, qPrintable(frame.name()));
    }

    // Two markups of one group selected show the group frame; of different groups, a
    // dashed outline each (4 points outside their bounds); both one rotation grab.
    void aMultipleSelectionIsFramedOrOutlined()
    {
        CanvasPane pane(CanvasPane::drawing(1));
        Markup a = CanvasPane::rectangle(0, 200, 200, 40, 40);
        Markup b = CanvasPane::rectangle(0, 260, 200, 40, 40);
        const QUuid group = QUuid::createUuid();
        a.groupID = b.groupID = group;
        pane.collection->add(a, QStringLiteral("Add"));
        pane.collection->add(b, QStringLiteral("Add"));
        pane.canvas->select({a.id, b.id});
        const QRectF box = *pane.canvas->overlayRect(SavedTool::combinedBounds({a, b}), 0);
        const QRectF boxA = *pane.canvas->overlayRect(SavedTool::combinedBounds({a}), 0);
        QImage image = pane.overlay->grab().toImage();
        double dpr = image.devicePixelRatio();
        const QColor frame = pixel(image, QPointF(box.right() + 8, box.center().y()) * dpr);
        QVERIFY2(frame.blue() > frame.red() + 60, qPrintable(frame.name()));
        QCOMPARE(pixel(image, QPointF(boxA.right() + 4, boxA.center().y() + 1) * dpr).alpha(), 0);
        QCOMPARE(pixel(image, QPointF(box.center().x(), box.bottom() + 34) * dpr), QColor(Qt::white));

        Markup regrouped = b;
        regrouped.groupID = QUuid::createUuid();
        pane.collection->update(regrouped, b, QStringLiteral("Ungroup"));
        image = pane.overlay->grab().toImage();
        dpr = image.devicePixelRatio();
        QCOMPARE(pixel(image, QPointF(box.right() + 8, box.center().y()) * dpr).alpha(), 0);
        bool dashed = false;
        for (int dy = -3; dy <= 3; ++dy)
            dashed = dashed || pixel(image, QPointF(boxA.right() + 4, boxA.center().y() + dy) * dpr).alpha() > 0;
        QVERIFY(dashed);
        QCOMPARE(pixel(image, QPointF(box.center().x(), box.bottom() + 34) * dpr), QColor(Qt::white));
    }

    void theRotationInstrumentReplacesTheGrab()
    {
        CanvasPane pane(CanvasPane::drawing(1));
        const Markup rectangle = CanvasPane::rectangle(0, 100, 200, 120, 80);
        pane.collection->add(rectangle, QStringLiteral("Add"));
        pane.canvas->select({rectangle.id});
        pane.canvas->setRotationDrag(CanvasController::RotationDrag{0, {160, 240}, {260, 220}, -10.4});
        const QImage image = pane.overlay->grab().toImage();
        image.save(QDir::current().filePath(QStringLiteral("ambrelith-canvas-rotation.png")));
        const double dpr = image.devicePixelRatio();
        const QRectF box = *pane.canvas->overlayRect(SavedTool::combinedBounds({rectangle}), 0);
        // No grab circle; the instrument's 52-point circle round the pivot instead.
        QVERIFY(pixel(image, QPointF(box.center().x(), box.bottom() + 34) * dpr) != QColor(Qt::white));
        const QPointF pivot = pane.overlayPointOf({160, 240}, 0);
        QVERIFY(pixel(image, (pivot + QPointF(0, -26)) * dpr).alpha() > 100);
    }
};

// Runs only in a process started with AMBRELITH_SNIP_CACHE=0, as the child of
// TestCanvasDrawing::theSwitchDrawsSnipsDirectly.
class TestSnipsDrawnDirectly : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestSettingsStore> m_store;

private slots:
    void initTestCase() { m_store = std::make_unique<TestSettingsStore>(); }

    void snipsInThisProcessAreDrawnDirectly()
    {
        QVERIFY(!CanvasController::usesSnipRenderCache());
        CanvasPane pane(CanvasPane::drawing(1));
        const Markup tinted = snip(0, 100, 100, 120, 80);
        pane.collection->add(tinted, QStringLiteral("Add"));
        const QImage image = pane.overlay->grab().toImage();
        QVERIFY(pane.canvas->cachedSnipIDs().isEmpty());
        QCOMPARE(pane.canvas->snipBitmapsRendered(), 0);
        // And it was drawn: the snip's frame line shows over its box.
        const QPointF corner = pane.overlayPointOf({100 + 10, 100 + 10}, 0) * image.devicePixelRatio();
        QVERIFY(pixel(image, corner).alpha() > 0);
    }
};

int main(int argc, char** argv)
{
    const TestHome home;
    QApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    if (qgetenv("AMBRELITH_SNIP_CACHE") == "0") {
        TestSnipsDrawnDirectly test;
        return QTest::qExec(&test, argc, argv);
    }
    TestCanvasDrawing test;
    return QTest::qExec(&test, argc, argv);
}

#include "TestCanvasDrawing.moc"
