// Comparing revisions through the overlay bar, as a user does: the comparison opened on the
// shared A101 plan, a revision the test makes of it added as a layer and coloured from
// the bar, lined up by clicking matched line ends on the sheet, narrowed to a swept
// region and exported.
#include "CanvasPane.h"
#include "OverlayInput.h"
#include "Screenshots.h"

#include "Canvas/MarkupOverlayView.h"
#include "Overlay/OverlayBar.h"
#include "Overlay/OverlayCompositeCache.h"
#include "Overlay/OverlaySession.h"
#include "Overlay/OverlayTools.h"
#include "Widgets/BarPopUp.h"
#include "Widgets/ChromePanel.h"
#include "Widgets/PullDownMenu.h"

#include "Pdf/PdfPaintDevice.h"
#include "Snapping/VectorSnapIndex.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QProcess>
#include <QPushButton>
#include <QScrollBar>
#include <QSlider>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

namespace {

const MarkupColor kRed = OverlayCompositor::layerColors[0];
const MarkupColor kBlue = OverlayCompositor::layerColors[1];

PdfDocument plan()
{
    return PdfDocument::open(testdata::path("drawings/interior-plan_A101_A2.pdf"));
}

// A revision of the plan's sheet: its linework carried by placement (raw space of the
// plan to raw space of the revision), a wall added (filled, in the revision's space) and
// whatever lies in removed (the plan's space) painted out.
PdfDocument revision(const QTransform& placement, const QRectF& wall, const QRectF& removed)
{
    const PdfDocument source = plan();
    const PdfPage page = source.page(0);
    PdfDocument document = PdfDocument::create();
    auto device = PdfPaintDevice::forNewPage(document, page.mediaBox().size());
    QPainter painter(device.get());
    painter.setTransform(placement);
    PdfPaintDevice::drawPage(painter, page);
    if (!removed.isEmpty())
        painter.fillRect(removed, Qt::white);
    painter.resetTransform();
    if (!wall.isEmpty())
        painter.fillRect(wall, Qt::black);
    painter.end();
    return PdfDocument::openBytes(document.toBytes({}), QStringLiteral("plan.pdf"));
}

// The pane as the user sees it: the sheet with the overlay drawn over it.
QImage screen(CanvasPane& pane)
{
    return pane.view->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// The darkest pixel within a page rectangle of the base sheet on screen.
QColor darkest(CanvasPane& pane, const QImage& image, const QRectF& pageRect)
{
    const QRectF onScreen = pane.canvas->overlayRect(PageRect::fromQRectF(pageRect), 0)
                                .value()
                                .translated(pane.overlay->mapTo(pane.view.get(), QPoint(0, 0)));
    const double ratio = image.devicePixelRatio();
    const QRect pixels = QRectF(onScreen.topLeft() * ratio, onScreen.size() * ratio).toAlignedRect() & image.rect();
    QColor result(Qt::white);
    for (int y = pixels.top(); y <= pixels.bottom(); ++y)
        for (int x = pixels.left(); x <= pixels.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.red() + c.green() + c.blue() < result.red() + result.green() + result.blue())
                result = c;
        }
    return result;
}

// The share of a page rectangle's pixels of the sheet itself (rendered alone) that is ink.
double inkShare(const QImage& sheet, const QRectF& pageRect, double pageHeight, double scale)
{
    const QRect pixels = QRectF(pageRect.x() * scale, (pageHeight - pageRect.bottom()) * scale,
                                pageRect.width() * scale, pageRect.height() * scale)
                             .toAlignedRect() &
                         sheet.rect();
    int ink = 0;
    for (int y = pixels.top(); y <= pixels.bottom(); ++y)
        for (int x = pixels.left(); x <= pixels.right(); ++x)
            ink += qGray(sheet.pixel(x, y)) < 128;
    return pixels.isEmpty() ? 0 : double(ink) / (pixels.width() * pixels.height());
}

OverlayBar* barOf(CanvasPane& pane)
{
    const OverlaySession* session = pane.canvas->session<OverlaySession>();
    ChromePanel* panel = session ? pane.overlay->sessionPanel(session) : nullptr;
    return panel ? qobject_cast<OverlayBar*>(panel->content()) : nullptr;
}

// The bar's visible control whose text, tool tip or accessible name is text.
template <typename Control> Control* control(CanvasPane& pane, const QString& text)
{
    OverlayBar* bar = barOf(pane);
    if (!bar)
        return nullptr;
    for (Control* candidate : bar->findChildren<Control*>()) {
        if (!candidate->isVisible())
            continue;
        QString own;
        if (auto* button = qobject_cast<QAbstractButton*>(candidate))
            own = button->text();
        if (own == text || candidate->toolTip() == text || candidate->accessibleName() == text)
            return candidate;
    }
    return nullptr;
}

void press(CanvasPane& pane, const QString& text)
{
    CanvasPane::settle();
    QAbstractButton* button = control<QAbstractButton>(pane, text);
    QVERIFY2(button, qPrintable(QStringLiteral("no control \"%1\" in the bar").arg(text)));
    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    CanvasPane::settle();
}

void waitForComposite(CanvasPane& pane)
{
    OverlaySession* session = pane.canvas->session<OverlaySession>();
    QVERIFY(session);
    QTRY_VERIFY_WITH_TIMEOUT((pane.overlay->repaint(), session->compositeCache()->lastDrawWasCurrent()), 20000);
}

// Red for "This sheet" through its colour pop-up.
void chooseBaseColour(CanvasPane& pane, const QString& name)
{
    BarPopUp* colour = control<BarPopUp>(pane, QStringLiteral("Colour of This sheet"));
    QVERIFY(colour);
    for (int i = 0; i < colour->items().size(); ++i) {
        if (colour->items()[i].title == name)
            colour->actionFor(i)->trigger();
    }
    CanvasPane::settle();
}

// Adds the open drawing named name from the bar's add menu, as the given colour.
void addLayer(CanvasPane& pane, const QString& source, const QString& colour)
{
    CanvasPane::settle();
    PullDownMenu* add = control<PullDownMenu>(pane, QStringLiteral("Add layer"));
    QVERIFY(add);
    bool found = false;
    for (const PullDownMenu::Item& item : add->items()) {
        if (item.title == source && item.action) {
            item.action();
            found = true;
        }
    }
    QVERIFY2(found, qPrintable(source));
    press(pane, QStringLiteral("Add as ") + colour);
}

struct OpenDrawings
{
    explicit OpenDrawings(const QList<OverlaySession::OpenDrawing>& drawings)
        : previous(std::exchange(OverlaySession::openDrawings(), [drawings] { return drawings; }))
    {
    }
    ~OpenDrawings() { OverlaySession::openDrawings() = previous; }
    std::function<QList<OverlaySession::OpenDrawing>()> previous;
};

bool nearColour(const QColor& actual, const MarkupColor& expected, int tolerance = 40)
{
    return std::abs(actual.red() - int(expected.red * 255)) <= tolerance &&
           std::abs(actual.green() - int(expected.green * 255)) <= tolerance &&
           std::abs(actual.blue() - int(expected.blue * 255)) <= tolerance;
}

QString describe(const QColor& c)
{
    return QStringLiteral("(%1, %2, %3)").arg(c.red()).arg(c.green()).arg(c.blue());
}

// A pane over the plan at a zoom where its lines are several pixels wide, showing the
// sheet's top left.
std::unique_ptr<CanvasPane> planPane()
{
    auto pane = std::make_unique<CanvasPane>(std::make_shared<MarkupCollection>(plan()));
    pane->view->setScaleFactor(2);
    CanvasPane::settle();
    return pane;
}

// The part of the sheet on screen, in its raw space.
QRectF visiblePage(CanvasPane& pane)
{
    const QRectF view = pane.overlay->rect();
    const PagePoint a = pane.canvas->pagePoint(view.topLeft() + QPointF(40, 40)).value();
    const PagePoint b = pane.canvas->pagePoint(view.bottomRight() - QPointF(40, 40)).value();
    return PageRect::fromCorners(a, b).qRectF();
}

// Squares of the visible sheet: the one with the most ink, and one without any.
std::pair<QRectF, QRectF> inkyAndEmptySquares(CanvasPane& pane, double side)
{
    const PdfPage page = pane.collection->document().page(0);
    const double scale = 1;
    const QImage sheet = page.render(scale);
    const QRectF visible = visiblePage(pane);
    QRectF inky, empty;
    double most = 0;
    for (double x = visible.left(); x + side < visible.right(); x += side / 2)
        for (double y = visible.top(); y + side < visible.bottom(); y += side / 2) {
            const QRectF square(x, y, side, side);
            const double share = inkShare(sheet, square, page.mediaBox().height(), scale);
            if (share > most) {
                most = share;
                inky = square;
            }
            if (share == 0 && empty.isEmpty() &&
                inkShare(sheet, square.adjusted(-20, -20, 20, 20), page.mediaBox().height(), scale) == 0)
                empty = square;
        }
    return {inky, empty};
}

} // namespace

class TestOverlaySession : public QObject
{
    Q_OBJECT

private slots:
    // This sheet red, the revision added as blue: linework on both is dark, the added wall
    // blue, the removed fixture red; a swept region colours inside it only.
    void comparesARevisionInColour()
    {
        auto pane = planPane();
        const auto [fixture, blank] = inkyAndEmptySquares(*pane, 40);
        QVERIFY(!fixture.isEmpty() && !blank.isEmpty());
        const QRectF wall = blank.adjusted(10, 10, -10, -10);
        const PdfDocument revised = revision(QTransform(), wall, fixture);
        const OpenDrawings open({{pane->collection->document(), QStringLiteral("A101.pdf"), QString()},
                                 {revised, QStringLiteral("plan.pdf"), QString()}});

        pane->view->toggleOverlay();
        QVERIFY(pane->canvas->session<OverlaySession>());
        QVERIFY(barOf(*pane));
        QVERIFY(!control<QAbstractButton>(*pane, QStringLiteral("Export overlay as PDF…")));
        chooseBaseColour(*pane, QStringLiteral("Red"));
        addLayer(*pane, QStringLiteral("plan.pdf"), QStringLiteral("blue"));
        const OverlaySessionModel& model = pane->canvas->session<OverlaySession>()->model();
        QCOMPARE(model.layers().size(), 1);
        QCOMPARE(model.layers()[0].name, QStringLiteral("Sheet 1 · plan.pdf"));
        QCOMPARE(model.layers()[0].color, kBlue);
        QCOMPARE(model.baseColor(), kRed);
        QVERIFY(control<QAbstractButton>(*pane, QStringLiteral("Export overlay as PDF…")));

        waitForComposite(*pane);
        QImage image = screen(*pane);
        const QColor wallColour = darkest(*pane, image, wall.adjusted(4, 4, -4, -4));
        QVERIFY2(nearColour(wallColour, kBlue), qPrintable(describe(wallColour)));
        const QColor removed = darkest(*pane, image, fixture);
        QVERIFY2(removed.red() > removed.blue() + 80 && removed.red() > removed.green() + 80,
                 qPrintable(describe(removed)));
        // Shared linework: the darkest ink outside the changes is darker than either colour.
        const QRectF shared = visiblePage(*pane);
        QRectF kept = shared;
        kept.setRight(std::min(fixture.left(), wall.left()) - 10);
        if (kept.width() < 40)
            kept = QRectF(shared.left(), shared.top(), shared.width(),
                          std::min(fixture.top(), wall.top()) - 10 - shared.top());
        const QColor both = darkest(*pane, image, kept);
        // Red over blue: dark, neither colour ahead (red alone is (217, 26, 26), blue alone
        // (26, 77, 217)).
        QVERIFY2(both.red() < 110 && both.green() < 110 && both.blue() < 110 && std::abs(both.red() - both.blue()) < 30,
                 qPrintable(describe(both)));
        Screenshots::save(pane->view->window(), QStringLiteral("overlay-red-blue.png"));

        // A tiny sweep takes nothing; a larger one colours inside it only.
        press(*pane, QStringLiteral("Compare a region only"));
        QVERIFY(model.sweepingRegion());
        QWidget* overlay = pane->overlay;
        const QPointF from = pane->overlayPointOf(PagePoint{wall.left() - 30, wall.bottom() + 30}, 0);
        OverlayInput::drag(overlay, from, from + QPointF(3, 4));
        QVERIFY(!model.region());
        QVERIFY(model.sweepingRegion());
        const QPointF to = pane->overlayPointOf(PagePoint{wall.right() + 30, wall.top() - 30}, 0);
        OverlayInput::waitPastDoubleClick();
        OverlayInput::drag(overlay, from, to);
        QVERIFY(model.region());
        QVERIFY(!model.sweepingRegion());
        waitForComposite(*pane);
        image = screen(*pane);
        QVERIFY(nearColour(darkest(*pane, image, wall.adjusted(4, 4, -4, -4)), kBlue));
        // Outside the region the sheet shows as it is: black ink, no colour.
        const QColor outside = darkest(*pane, image, fixture);
        if (!fixture.intersects(model.region()->qRectF()))
            QVERIFY2(std::abs(outside.red() - outside.blue()) < 40, qPrintable(describe(outside)));
        press(*pane, QStringLiteral("Whole sheet"));
        QVERIFY(!model.region());

        // A pan draws the kept composite again: no new render.
        waitForComposite(*pane);
        const int renders = pane->canvas->session<OverlaySession>()->compositeCache()->rendersStarted();
        QTest::qWait(0);
        pane->view->horizontalScrollBar()->setValue(pane->view->horizontalScrollBar()->value() + 40);
        CanvasPane::settle();
        pane->overlay->repaint();
        QCOMPARE(pane->canvas->session<OverlaySession>()->compositeCache()->rendersStarted(), renders);
        QVERIFY(pane->canvas->session<OverlaySession>()->compositeCache()->lastDrawWasCurrent());
    }

    // Two pairs of clicks near line ends (layer, then base) snap onto them and undo the
    // revision's turn, scale and shift; Alt places a click at the pointer; Escape first
    // drops the recorded click, then puts the layer back.
    void alignsByMatchedLineEnds()
    {
        auto pane = planPane();
        const QTransform placement = QTransform().translate(30, -18).rotate(1.5).scale(0.98, 0.98);
        const PdfDocument revised = revision(placement, {}, {});
        const OpenDrawings open({{revised, QStringLiteral("plan.pdf"), QString()}});
        pane->view->toggleOverlay();
        addLayer(*pane, QStringLiteral("plan.pdf"), QStringLiteral("blue"));
        OverlaySession* session = pane->canvas->session<OverlaySession>();
        const QUuid id = session->model().layers()[0].id;
        press(*pane, QStringLiteral("Align Sheet 1 · plan.pdf"));
        QVERIFY(session->model().alignment());
        QCOMPARE(pane->canvas->activeTool(), session->alignTool());
        QTRY_VERIFY_WITH_TIMEOUT(session->layerSnapIndex(id) && session->baseSnapIndex(), 20000);
        waitForComposite(*pane);
        Screenshots::save(pane->view->window(), QStringLiteral("overlay-aligning.png"));
        QCOMPARE(
            control<QLabel>(*pane, QStringLiteral("Point 1 of 2: click a spot on the blue layer (the added sheet)"))
                ->objectName(),
            QStringLiteral("overlayAlignPrompt"));

        // Two line ends of the plan far apart in the visible part.
        const QRectF visible = visiblePage(*pane);
        const std::shared_ptr<const VectorSnapIndex> base = session->baseSnapIndex();
        const QPointF p1 = base->nearestPoint(visible.topLeft() + QPointF(60, 60), 200).value();
        const QPointF p2 = base->nearestPoint(visible.bottomRight() - QPointF(60, 60), 200).value();
        QVERIFY(std::hypot(p1.x() - p2.x(), p1.y() - p2.y()) > 100);
        // Where the layer shows those features before it is aligned.
        const auto off = [&](const QPointF& page) {
            return pane->overlayPointOf(PagePoint::fromQPointF(page), 0) + QPointF(2.5, -2.5);
        };
        QWidget* overlay = pane->overlay;

        // Escape: the first drops the click, the second restores the layer.
        OverlayInput::hover(overlay, off(placement.map(p1)));
        QVERIFY(session->alignTool()->snap);
        OverlayInput::click(overlay, off(placement.map(p1)));
        QVERIFY(session->model().alignment()->pendingMoving);
        QTest::keyClick(pane->view.get(), Qt::Key_Escape);
        QVERIFY(session->model().alignment());
        QVERIFY(!session->model().alignment()->pendingMoving);
        QTest::keyClick(pane->view.get(), Qt::Key_Escape);
        QVERIFY(!session->model().alignment());
        QVERIFY(session->model().layer(id)->transform.isIdentity());

        // With Alt the click lands at the pointer.
        press(*pane, QStringLiteral("Align Sheet 1 · plan.pdf"));
        OverlayInput::waitPastDoubleClick();
        OverlayInput::hover(overlay, off(placement.map(p1)), Qt::AltModifier);
        QVERIFY(!session->alignTool()->snap);
        OverlayInput::click(overlay, off(placement.map(p1)), Qt::AltModifier);
        const PagePoint atPointer = pane->canvas->pagePoint(off(placement.map(p1))).value();
        QVERIFY(session->model().alignment()->pendingMoving->distance(atPointer) < 1e-6);
        QTest::keyClick(pane->view.get(), Qt::Key_Escape);

        // The canvas's prompt by the pointer.
        OverlayInput::hover(overlay, off(placement.map(p1)));
        QCOMPARE(session->alignTool()->prompt(), QStringLiteral("point 1: click the blue layer"));

        for (const QPointF& feature : {p1, p2}) {
            OverlayInput::waitPastDoubleClick();
            OverlayInput::click(overlay, off(placement.map(feature)));
            OverlayInput::waitPastDoubleClick();
            OverlayInput::click(overlay, off(feature));
        }
        QVERIFY(!session->model().alignment()->collecting);
        waitForComposite(*pane);
        Screenshots::save(pane->view->window(), QStringLiteral("overlay-aligned.png"));
        const QTransform fitted = session->model().layer(id)->transform;
        const QTransform expected = placement.inverted();
        for (const auto& [a, b] : {std::pair{fitted.m11(), expected.m11()},
                                   {fitted.m12(), expected.m12()},
                                   {fitted.m21(), expected.m21()},
                                   {fitted.m22(), expected.m22()}})
            QVERIFY2(std::abs(a - b) < 1e-3, qPrintable(QStringLiteral("%1 instead of %2").arg(a).arg(b)));
        QVERIFY(std::abs(fitted.dx() - expected.dx()) < 0.05);
        QVERIFY(std::abs(fitted.dy() - expected.dy()) < 0.05);
        press(*pane, QStringLiteral("Done"));
        QVERIFY(!session->model().alignment());
        QCOMPARE(pane->canvas->activeTool(), pane->canvas->existingTool(pane->canvas->activeToolKind()));
    }

    // A revision stretched 3 % in y: two pairs (shift, turn, one scale) leave it off, three
    // pairs fit it.
    void threePointsFitAStretchedRevision()
    {
        auto pane = planPane();
        const QTransform placement = QTransform::fromScale(1, 1.03);
        const OpenDrawings open({{revision(placement, {}, {}), QStringLiteral("plan.pdf"), QString()}});
        pane->view->toggleOverlay();
        addLayer(*pane, QStringLiteral("plan.pdf"), QStringLiteral("blue"));
        OverlaySession* session = pane->canvas->session<OverlaySession>();
        const QUuid id = session->model().layers()[0].id;
        press(*pane, QStringLiteral("Align Sheet 1 · plan.pdf"));
        QTRY_VERIFY_WITH_TIMEOUT(session->layerSnapIndex(id) && session->baseSnapIndex(), 20000);
        const QRectF visible = visiblePage(*pane);
        const std::shared_ptr<const VectorSnapIndex> base = session->baseSnapIndex();
        const QList<QPointF> features{
            base->nearestPoint(visible.topLeft() + QPointF(60, 60), 200).value(),
            base->nearestPoint(visible.bottomRight() - QPointF(60, 60), 200).value(),
            base->nearestPoint(QPointF(visible.right() - 60, visible.top() + 60), 200).value(),
            base->nearestPoint(QPointF(visible.left() + 60, visible.bottom() - 60), 200).value()};
        // Where the layer shows a feature of the plan now.
        const auto shown = [&](const QPointF& feature) {
            return session->model().layer(id)->transform.map(placement.map(feature));
        };
        const auto off = [&](const QPointF& page) {
            return pane->overlayPointOf(PagePoint::fromQPointF(page), 0) + QPointF(2.5, -2.5);
        };
        const auto matchPairs = [&](int count) {
            for (int i = 0; i < count; ++i) {
                OverlayInput::waitPastDoubleClick();
                OverlayInput::click(pane->overlay, off(shown(features[i])));
                OverlayInput::waitPastDoubleClick();
                OverlayInput::click(pane->overlay, off(features[i]));
            }
        };
        const auto miss = [&](int i) {
            const QPointF p = shown(features[i]);
            return std::hypot(p.x() - features[i].x(), p.y() - features[i].y());
        };
        matchPairs(2);
        QVERIFY(!session->model().alignment()->collecting);
        QVERIFY2(std::max(miss(2), miss(3)) > 1, qPrintable(QString::number(std::max(miss(2), miss(3)))));
        press(*pane, QStringLiteral("3 points"));
        QCOMPARE(session->model().alignment()->pairTarget, 3);
        QVERIFY(session->model().alignment()->collecting);
        matchPairs(3);
        QVERIFY(!session->model().alignment()->collecting);
        QVERIFY2(miss(3) < 0.05, qPrintable(QString::number(miss(3))));
    }

    // A revision kept in a file of its own, added through the add menu's file panel and lined
    // up twice in a row by clicks on the sheet: roughly first (the base sheet's points placed
    // by hand with Alt, off its line ends), then exactly. Each round ends with Done, and the
    // layer stays where that round's clicks put it.
    void alignsALayerFromAnotherFileTwiceInARow()
    {
        QTemporaryDir folder;
        const QString revisionPath = folder.filePath(QStringLiteral("revision.pdf"));
        const QTransform placement = QTransform().translate(-24, 16).rotate(-1).scale(1.02, 1.02);
        {
            QFile file(revisionPath);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(revision(placement, {}, {}).toBytes({}));
        }
        auto pane = planPane();
        pane->view->toggleOverlay();
        OverlaySession* session = pane->canvas->session<OverlaySession>();
        QVERIFY(session);

        // The file typed into the panel's name field and confirmed with Return.
        PullDownMenu* add = control<PullDownMenu>(*pane, QStringLiteral("Add layer"));
        QVERIFY(add);
        for (const PullDownMenu::Item& item : add->items()) {
            if (item.title == QStringLiteral("Choose PDF file…") && item.action)
                item.action();
        }
        CanvasPane::settle();
        QFileDialog* panel = nullptr;
        for (QFileDialog* candidate :
             pane->view->window()->findChildren<QFileDialog*>(QStringLiteral("overlayLayerFileDialog")))
            if (candidate->isVisible())
                panel = candidate;
        QVERIFY(panel);
        auto* name = panel->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        QVERIFY(name);
        QTest::keyClicks(name, revisionPath);
        QTest::keyClick(name, Qt::Key_Return);
        CanvasPane::settle();
        press(*pane, QStringLiteral("Add as blue"));
        QCOMPARE(session->model().layers().size(), 1);
        const QUuid id = session->model().layers()[0].id;
        QCOMPARE(session->model().layers()[0].name, QStringLiteral("Sheet 1 · revision.pdf"));

        press(*pane, QStringLiteral("Align Sheet 1 · revision.pdf"));
        QTRY_VERIFY_WITH_TIMEOUT(session->layerSnapIndex(id) && session->baseSnapIndex(), 20000);
        const QRectF visible = visiblePage(*pane);
        const std::shared_ptr<const VectorSnapIndex> base = session->baseSnapIndex();
        // Two line ends of the plan far apart, each with no other within 3 points, so that a
        // click beside one snaps onto it.
        const auto isolatedNear = [&](const QPointF& target) -> QPointF {
            std::vector<QPointF> candidates;
            for (const QPointF& p : base->points())
                if (visible.adjusted(40, 40, -40, -40).contains(p))
                    candidates.push_back(p);
            std::sort(candidates.begin(), candidates.end(), [&](const QPointF& a, const QPointF& b) {
                return QLineF(a, target).length() < QLineF(b, target).length();
            });
            for (const QPointF& p : candidates) {
                if (std::none_of(base->points().begin(), base->points().end(),
                                 [&](const QPointF& q) { return q != p && QLineF(p, q).length() < 3; }))
                    return p;
            }
            return {};
        };
        const QList<QPointF> features{isolatedNear(visible.topLeft() + QPointF(60, 60)),
                                      isolatedNear(visible.bottomRight() - QPointF(60, 60))};
        QVERIFY(QLineF(features[0], features[1]).length() > 100);
        // Where the layer shows a feature of the plan now, and how far that is from the plan's.
        const auto shown = [&](const QPointF& feature) {
            return session->model().layer(id)->transform.map(placement.map(feature));
        };
        const auto miss = [&](const QPointF& feature) {
            const QPointF p = shown(feature);
            return std::hypot(p.x() - feature.x(), p.y() - feature.y());
        };
        // A click where a user's pointer lands, a pause before it so that it counts as a
        // click of its own: the page point it landed on; none (and no click) where something
        // of the pane lies over the sheet.
        const auto click = [&](const QPointF& page, Qt::KeyboardModifiers modifiers = {}) -> std::optional<PagePoint> {
            const QPoint at = pane->overlayPointOf(PagePoint::fromQPointF(page), 0).toPoint();
            if (!pane->overlay->rect().contains(at) || pane->overlay->childAt(at))
                return std::nullopt;
            OverlayInput::waitPastDoubleClick();
            QTest::mouseMove(pane->overlay, at);
            QTest::mouseClick(pane->overlay, Qt::LeftButton, modifiers, at);
            return pane->canvas->pagePoint(QPointF(at));
        };

        // Round one: each layer click beside the feature snaps onto it; the base click with
        // Alt lands where it is, a few points off the plan's line end.
        QList<QPointF> placedByHand;
        for (const QPointF& feature : features) {
            QVERIFY(click(shown(feature) + QPointF(1, 0.75)));
            const std::optional<PagePoint> placed = click(feature + QPointF(4, -3), Qt::AltModifier);
            QVERIFY(placed);
            placedByHand.append(placed->qPointF());
        }
        QVERIFY(session->model().alignment());
        QVERIFY(!session->model().alignment()->collecting);
        for (int i = 0; i < features.size(); ++i) {
            const QPointF p = shown(features[i]);
            const double off = std::hypot(p.x() - placedByHand[i].x(), p.y() - placedByHand[i].y());
            QVERIFY2(off < 0.01, qPrintable(QStringLiteral("feature %1 shown %2 from the click").arg(i).arg(off)));
            QVERIFY(miss(features[i]) > 3);
        }
        press(*pane, QStringLiteral("Done"));
        QVERIFY(!session->model().alignment());
        const QTransform rough = session->model().layer(id)->transform;
        QVERIFY(!rough.isIdentity());

        // Round two, from where round one left the layer: both clicks snap, and the layer
        // lands on the plan.
        press(*pane, QStringLiteral("Align Sheet 1 · revision.pdf"));
        QVERIFY(session->model().alignment() && session->model().alignment()->collecting);
        QCOMPARE(session->model().alignment()->originalTransform, rough);
        for (const QPointF& feature : features) {
            QVERIFY(click(shown(feature) + QPointF(1, 0.75)));
            QVERIFY(click(feature + QPointF(-1, 0.75)));
        }
        QVERIFY(!session->model().alignment()->collecting);
        for (const QPointF& feature : features)
            QVERIFY2(miss(feature) < 0.05, qPrintable(QString::number(miss(feature))));
        const QTransform fitted = session->model().layer(id)->transform;
        press(*pane, QStringLiteral("Done"));
        QVERIFY(!session->model().alignment());
        QCOMPARE(session->model().layer(id)->transform, fitted);
        QCOMPARE(pane->canvas->activeTool(), pane->canvas->existingTool(pane->canvas->activeToolKind()));
    }

    // The sources the add menu offers.
    void offersTheOpenDrawingsSheets()
    {
        // One sheet: nothing of this set to offer.
        {
            auto pane = std::make_unique<CanvasPane>(CanvasPane::drawing(1));
            pane->view->toggleOverlay();
            const QList<OverlaySession::LayerSource> sources = pane->canvas->session<OverlaySession>()->layerSources();
            QCOMPARE(sources.size(), 1);
            QCOMPARE(sources[0].title, QStringLiteral("Choose PDF file…"));
        }
        // An open drawing of five sheets over the base sheet at index 7 offers its last.
        CanvasPane pane(CanvasPane::drawing(9));
        const std::shared_ptr<MarkupCollection> other = CanvasPane::drawing(5);
        const OpenDrawings open({{pane.collection->document(), QStringLiteral("Level 2"), QString()},
                                 {other->document(), QStringLiteral("plan.pdf"), QString()}});
        pane.view->goToPage(7);
        CanvasPane::settle();
        pane.view->toggleOverlay();
        OverlaySession* session = pane.canvas->session<OverlaySession>();
        QCOMPARE(session->basePageIndex(), 7);
        QStringList titles;
        for (const OverlaySession::LayerSource& source : session->layerSources())
            titles << source.title;
        QCOMPARE(titles, QStringList({QStringLiteral("A sheet of this set…"), QStringLiteral("plan.pdf"),
                                      QStringLiteral("Choose PDF file…")}));
        session->layerSources()[1].choose();
        QCOMPARE(session->model().pending()->pageIndex, 4);
        session->model().setPendingPageIndex(2);
        CanvasPane::settle();
        press(pane, QStringLiteral("Add as red"));
        QCOMPARE(session->model().layers()[0].name, QStringLiteral("Sheet 3 · plan.pdf"));
        session->layerSources()[0].choose();
        QCOMPARE(session->model().pending()->pageIndex, 8);
        QCOMPARE(session->model().pending()->documentName, QStringLiteral("this set"));
        press(pane, QStringLiteral("Never mind"));
        QVERIFY(!session->model().pending());
        QVERIFY(control<PullDownMenu>(pane, QStringLiteral("Add layer")));
    }

    // The add menu's items kept past their comparison (the menu still open as it ended)
    // do nothing: not to the ended comparison, whose object lives until the event is done,
    // and not to a fresh one, which may be made where the old one was.
    void anEndedComparisonsItemsDoNothing_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<bool>("freed");
        for (const QString& item : {QStringLiteral("A sheet of this set…"), QStringLiteral("plan.pdf")}) {
            QTest::addRow("%s, just ended", qPrintable(item)) << item << false;
            QTest::addRow("%s, gone, another comparison open", qPrintable(item)) << item << true;
        }
    }
    void anEndedComparisonsItemsDoNothing()
    {
        QFETCH(QString, item);
        QFETCH(bool, freed);
        CanvasPane pane(CanvasPane::drawing(3));
        const std::shared_ptr<MarkupCollection> other = CanvasPane::drawing(2);
        const OpenDrawings open({{pane.collection->document(), QStringLiteral("Level 2"), QString()},
                                 {other->document(), QStringLiteral("plan.pdf"), QString()}});
        pane.view->toggleOverlay();
        CanvasPane::settle();
        OverlaySession* ended = pane.canvas->session<OverlaySession>();
        PullDownMenu* add = control<PullDownMenu>(pane, QStringLiteral("Add layer"));
        QVERIFY(add);
        std::function<void()> choose;
        for (const PullDownMenu::Item& entry : add->items()) {
            if (entry.title == item)
                choose = entry.action;
        }
        QVERIFY(choose);

        OverlaySession* fresh = nullptr;
        if (freed) {
            press(pane, QStringLiteral("Close the overlay"));
            QVERIFY(!pane.canvas->session<OverlaySession>());
            pane.view->toggleOverlay();
            CanvasPane::settle();
            fresh = pane.canvas->session<OverlaySession>();
            QVERIFY(fresh);
        } else {
            pane.canvas->endSession(ended);
        }
        choose();
        if (!freed) {
            // Read before the event loop lets the ended comparison go.
            QVERIFY(!ended->model().pending());
            CanvasPane::settle();
            QVERIFY(!pane.canvas->session<OverlaySession>());
            return;
        }
        CanvasPane::settle();
        QCOMPARE(pane.canvas->session<OverlaySession>(), fresh);
        QVERIFY(!fresh->model().pending());
        QVERIFY(control<PullDownMenu>(pane, QStringLiteral("Add layer")));
    }

    // Every control of the bar, in each of its states, is named for a screen reader.
    void everyControlIsNamed()
    {
        auto pane = std::make_unique<CanvasPane>(CanvasPane::drawing(3));
        pane->view->toggleOverlay();
        OverlaySession* session = pane->canvas->session<OverlaySession>();
        const auto check = [&](const char* state) {
            CanvasPane::settle();
            OverlayBar* bar = barOf(*pane);
            QVERIFY(bar);
            for (QWidget* widget : bar->findChildren<QWidget*>()) {
                if (!widget->isVisible() || !(qobject_cast<QAbstractButton*>(widget) ||
                                              qobject_cast<QSlider*>(widget) || qobject_cast<QLabel*>(widget)))
                    continue;
                if (auto* label = qobject_cast<QLabel*>(widget); label && label->text().isEmpty())
                    continue; // the prompt's colour dot
                QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
                QVERIFY(accessible);
                QVERIFY2(!accessible->text(QAccessible::Name).trimmed().isEmpty(),
                         qPrintable(QStringLiteral("%1: a %2 without a name")
                                        .arg(QLatin1String(state), widget->metaObject()->className())));
            }
        };
        check("no layer");
        session->layerSources()[0].choose();
        check("a pending sheet");
        press(*pane, QStringLiteral("Add as green"));
        check("one layer");
        press(*pane, QStringLiteral("Compare a region only"));
        check("sweeping");
        press(*pane, QStringLiteral("Align Sheet 2 · this set"));
        check("aligning");
    }

    // The export: its proposed name, the file written, the drawing's own file refused and a
    // failed write reported.
    void exportsTheComposite()
    {
        QTemporaryDir folder;
        const QString drawingPath = folder.filePath(QStringLiteral("Level 2.pdf"));
        QVERIFY(QFile::copy(testdata::path("drawings/interior-plan_A101_A2.pdf"), drawingPath));
        QFile::setPermissions(drawingPath, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        auto pane = std::make_unique<CanvasPane>(std::make_shared<MarkupCollection>(PdfDocument::open(drawingPath)));
        pane->collection->add(CanvasPane::rectangle(0, 100, 100, 300, 200), QStringLiteral("Add"));
        const PdfDocument revised = revision(QTransform(), QRectF(900, 500, 200, 40), {});
        const OpenDrawings open({{pane->collection->document(), QStringLiteral("Level 2"), drawingPath},
                                 {revised, QStringLiteral("plan.pdf"), QString()}});
        pane->view->toggleOverlay();
        OverlaySession* session = pane->canvas->session<OverlaySession>();
        QCOMPARE(session->proposedExportName(), QStringLiteral("Level 2 overlay sheet 1.pdf"));
        addLayer(*pane, QStringLiteral("plan.pdf"), QStringLiteral("blue"));

        QString reason;
        QVERIFY(!session->exportPDF(drawingPath, &reason));
        QCOMPARE(reason, QStringLiteral("The export would replace the drawing itself. Choose another name."));
        QVERIFY(!session->exportPDF(folder.filePath(QStringLiteral("missing/out.pdf")), &reason));
        QCOMPARE(reason, QStringLiteral("The exported PDF could not be created."));

        const QString out = folder.filePath(QStringLiteral("Level 2 overlay sheet 1.pdf"));
        QVERIFY(session->exportPDF(out, &reason));
        const PdfDocument exported = PdfDocument::open(out);
        QCOMPARE(exported.pageCount(), 1);
        // The wall blue and the markup on top, as on screen.
        const QImage page = exported.page(0).render(0.5);
        const auto at = [&](double x, double y) { return page.pixelColor(int(x * 0.5), int((1191 - y) * 0.5)); };
        QVERIFY2(nearColour(at(1000, 520), kBlue), qPrintable(describe(at(1000, 520))));
        if (!QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty()) {
            QProcess pdftoppm;
            pdftoppm.start(QStringLiteral("pdftoppm"),
                           {QStringLiteral("-r"), QStringLiteral("36"), QStringLiteral("-png"),
                            QStringLiteral("-singlefile"), out, folder.filePath(QStringLiteral("poppler"))});
            QVERIFY(pdftoppm.waitForFinished(60000));
            const QImage read(folder.filePath(QStringLiteral("poppler.png")));
            QVERIFY(!read.isNull());
            const QColor wall = read.pixelColor(int(1000 * 0.5), int((1191 - 520) * 0.5));
            QVERIFY2(nearColour(wall, kBlue), qPrintable(describe(wall)));
        }

        // An unsaved drawing proposes "Drawing".
        auto unsaved = std::make_unique<CanvasPane>(CanvasPane::drawing(2));
        unsaved->view->toggleOverlay();
        QCOMPARE(unsaved->canvas->session<OverlaySession>()->proposedExportName(),
                 QStringLiteral("Drawing overlay sheet 1.pdf"));
    }

    // Before any layer is added, the export writes the base sheet alone in its colour with
    // its markups on top, through the same save panel.
    void exportsTheSheetAloneWithoutLayers()
    {
        QTemporaryDir folder;
        auto pane = std::make_unique<CanvasPane>(std::make_shared<MarkupCollection>(plan()));
        Markup frame = CanvasPane::rectangle(0, 100, 100, 300, 200);
        frame.style.color = MarkupColor{0.9, 0.1, 0.1, 1};
        frame.style.lineWidth = 8;
        pane->collection->add(frame, QStringLiteral("Add"));
        pane->view->toggleOverlay();
        CanvasPane::settle();
        OverlaySession* session = pane->canvas->session<OverlaySession>();
        QVERIFY(session);
        QVERIFY(session->model().layers().isEmpty());

        session->exportOverlayPDF();
        CanvasPane::settle();
        QFileDialog* panel = nullptr;
        for (QFileDialog* candidate :
             pane->view->window()->findChildren<QFileDialog*>(QStringLiteral("overlayExportDialog")))
            if (candidate->isVisible())
                panel = candidate;
        QVERIFY(panel);
        QCOMPARE(QFileInfo(panel->selectedFiles().value(0)).fileName(),
                 QStringLiteral("interior-plan_A101_A2 overlay sheet 1.pdf"));
        const QString out = folder.filePath(QStringLiteral("alone.pdf"));
        // Typed in the panel's name field and confirmed with Return.
        auto* name = panel->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        QVERIFY(name);
        name->selectAll();
        QTest::keyClicks(name, out);
        QTest::keyClick(name, Qt::Key_Return);
        CanvasPane::settle();
        QVERIFY(QFileInfo::exists(out));

        const PdfDocument exported = PdfDocument::open(out);
        QCOMPARE(exported.pageCount(), 1);
        const PdfPage base = pane->collection->document().page(0);
        QCOMPARE(exported.page(0).mediaBox().size(), base.mediaBox().size());
        const QImage page = exported.page(0).render(0.5);
        // The markup on top, in its own colour.
        const QColor edge = page.pixelColor(int(100 * 0.5), int((base.mediaBox().height() - 200) * 0.5));
        QVERIFY2(edge.red() > 180 && edge.green() < 90 && edge.blue() < 90, qPrintable(describe(edge)));
        // The sheet's linework in the base colour: none of it black.
        int grey = 0;
        for (int y = 0; y < page.height(); ++y)
            for (int x = 0; x < page.width(); ++x) {
                const QColor c = page.pixelColor(x, y);
                QVERIFY2(c.red() + c.green() + c.blue() > 60, qPrintable(describe(c)));
                grey += nearColour(c, OverlayCompositor::baseColor, 30) ? 1 : 0;
            }
        QVERIFY2(grey > 100, qPrintable(QString::number(grey)));
    }
};

QTEST_MAIN(TestOverlaySession)
#include "TestOverlaySession.moc"
