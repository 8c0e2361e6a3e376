// The three-point scale as a user takes it: "3-point scale…" from a snip's context menu,
// three pairs of clicks on the overlay (a spot on the snip, the same spot on the drawing),
// and the bar's answer and buttons.
#include "CanvasPane.h"
#include "OverlayInput.h"

#include "Editing/SnipClipboard.h"
#include "Snips/SnipAlignBar.h"
#include "Snips/SnipAlignSession.h"
#include "Tools/SelectTool.h"

#include "Pdf/PdfDocument.h"
#include "Pdf/PdfPage.h"
#include "Persistence/UndoManager.h"
#include "Snapping/VectorSnapIndex.h"
#include "SnipEngine/SnipGeometry.h"

#include <QMenu>
#include <QLabel>
#include <QTest>
#include <QToolButton>
#include <QUndoStack>

#include <cmath>
#include <memory>

namespace {

struct AlignPane
{
    UndoManager undo;
    CanvasPane pane{open(&undo)};
    PageRect region;
    QUuid snipID;

    static std::shared_ptr<MarkupCollection> open(UndoManager* undo)
    {
        auto collection = std::make_shared<MarkupCollection>(
            PdfDocument::open(testdata::path(QStringLiteral("drawings/interior-plan_A101_A2.pdf"))));
        collection->setUndoManager(undo);
        return collection;
    }

    // A 160 × 120 capture of the middle of the pane, pasted at 50 % to its right.
    AlignPane()
    {
        // The scale stays as set: the view no longer fits the sheet when laid out again.
        pane.view->takeViewFromFitting();
        pane.view->setScaleFactor(1);
        CanvasPane::settle();
        const PagePoint c = *pane.canvas->pagePoint(QRectF(pane.overlay->rect()).center());
        const PagePoint from{c.x - 200, c.y - 60};
        region = PageRect{from.x, from.y, 160, 120};
        QTest::keyClick(pane.view.get(), Qt::Key_S);
        drag(from, {from.x + 160, from.y + 120});
        pane.canvas->pasteFromClipboards();
        // Half the half diagonal (100 points) from the centre: 50 %.
        const PagePoint at{c.x + 150, c.y};
        drag(at, {at.x + 50, at.y});
        snipID = pane.canvas->selectedMarkups().value(0).id;
        undo.closeGroup();
    }
    CanvasController& canvas() { return *pane.canvas; }
    Markup snip() { return *pane.canvas->collection().markup(snipID); }
    QPointF at(const PagePoint& p) { return pane.overlayPointOf(p, 0); }
    void drag(const PagePoint& from, const PagePoint& to)
    {
        OverlayInput::waitPastDoubleClick();
        OverlayInput::drag(pane.overlay, at(from), at(to));
    }
    void click(const PagePoint& p, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        OverlayInput::waitPastDoubleClick();
        OverlayInput::click(pane.overlay, at(p), modifiers);
        CanvasPane::settle();
    }
    // Undo steps so far, the open one closed first.
    int steps()
    {
        undo.closeGroup();
        return undo.stack()->index();
    }
    SnipAlignSession* session() { return canvas().session<SnipAlignSession>(); }
    SnipAlignBar* bar() { return pane.overlay->window()->findChild<SnipAlignBar*>(); }
    // "3-point scale…" from the snip's context menu.
    void beginAlign()
    {
        const PagePoint middle = snip().geometryBounds().center();
        OverlayInput::send(pane.overlay, QEvent::MouseButtonPress, at(middle), Qt::RightButton, Qt::RightButton,
                           Qt::NoModifier);
        OverlayInput::send(pane.overlay, QEvent::MouseButtonRelease, at(middle), Qt::RightButton, Qt::NoButton,
                           Qt::NoModifier);
        QMenu* menu = static_cast<SelectTool*>(canvas().tool(ToolKind::select))->contextMenu();
        QVERIFY(menu);
        for (QAction* action : menu->actions()) {
            if (action->text() == QString::fromUtf8("3-point scale…"))
                action->trigger();
        }
        menu->close();
        CanvasPane::settle();
        QVERIFY(session());
    }
    // Three spots of the sheet's linework inside the captured region, spread over it.
    QList<PagePoint> spots()
    {
        const VectorSnapIndex index(canvas().collection().document().page(0));
        const QRectF inner = region.qRectF().adjusted(12, 12, -12, -12);
        std::optional<QPointF> low, right, top;
        for (const QPointF& p : index.points()) {
            if (!inner.contains(p))
                continue;
            if (!low || p.x() + p.y() < low->x() + low->y())
                low = p;
            if (!right || p.x() - p.y() > right->x() - right->y())
                right = p;
            if (!top || p.y() - 0.3 * p.x() > top->y() - 0.3 * top->x())
                top = p;
        }
        QList<PagePoint> found;
        for (const std::optional<QPointF>& p : {low, right, top}) {
            if (p)
                found.append(PagePoint::fromQPointF(*p));
        }
        return found;
    }
    // Where a source spot shows on the snip now.
    PagePoint onSnip(const PagePoint& spot)
    {
        const QTransform content = *SnipGeometry::snipContentTransform(snip());
        return PagePoint::fromQPointF(content.map(QPointF(spot.x - region.x, spot.y - region.y)));
    }
    void pairs(const QList<PagePoint>& spots)
    {
        for (const PagePoint& spot : spots) {
            click(onSnip(spot));
            click(spot);
        }
    }
};

} // namespace

class TestSnipAlign : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { SnipClipboard::shared().clear(); }

    // Three snapped pairs put a half-size snip back on its region: "Scaled to 200%", one
    // step; "Done" adds nothing and selects the snip.
    void threePairsScaleTheSnip()
    {
        AlignPane p;
        const QList<PagePoint> spots = p.spots();
        if (spots.size() < 3)
            QFAIL("the sheet has too little linework in the region");
        const int steps = p.steps();
        p.beginAlign();
        QVERIFY(p.bar());
        QCOMPARE(p.bar()->texts().value(0), QStringLiteral("Point 1: a spot on the snip"));
        QVERIFY(!p.bar()->button(QStringLiteral("Start over")));
        p.click(p.onSnip(spots[0]));
        QCOMPARE(p.bar()->texts().value(0), QStringLiteral("Point 1: the same spot on the drawing"));
        QVERIFY(p.bar()->button(QStringLiteral("Start over")));
        p.click(spots[0]);
        QCOMPARE(p.bar()->texts().value(0), QStringLiteral("Point 2: a spot on the snip"));
        for (int i = 1; i < 3; ++i) {
            p.click(p.onSnip(spots[i]));
            p.click(spots[i]);
        }
        p.undo.closeGroup();
        QCOMPARE(p.steps(), steps + 1);
        QCOMPARE(p.undo.undoActionName(), QStringLiteral("Scale snip to points"));
        QCOMPARE(p.bar()->texts().value(0), QStringLiteral("Scaled to 200%"));
        // The outcome is shown whole: every line and button of it lies inside the panel,
        // in a light ink on the dark bar.
        CanvasPane::settle();
        QWidget* panel = p.bar()->parentWidget();
        QList<QWidget*> parts;
        for (QLabel* label : p.bar()->findChildren<QLabel*>())
            parts.append(label);
        parts.append(p.bar()->button(QStringLiteral("Done")));
        for (QWidget* part : parts) {
            QVERIFY2(part && part->isVisible(), qPrintable(part ? part->objectName() : QString()));
            const QRect placed(part->mapTo(panel, QPoint(0, 0)), part->size());
            QVERIFY2(panel->rect().contains(placed), qPrintable(part->property("text").toString()));
        }
        for (QLabel* label : p.bar()->findChildren<QLabel*>())
            QVERIFY2(label->palette().color(label->foregroundRole()).lightnessF() > 0.5, qPrintable(label->text()));
        const PageRect box = p.snip().geometryBounds();
        QVERIFY2(std::abs(box.x - p.region.x) <= 0.5 && std::abs(box.y - p.region.y) <= 0.5 &&
                     std::abs(box.width - p.region.width) <= 0.5 && std::abs(box.height - p.region.height) <= 0.5,
                 qPrintable(QStringLiteral("%1 %2 %3 %4").arg(box.x).arg(box.y).arg(box.width).arg(box.height)));

        // Clicks while the outcome shows change nothing; "Done" ends it.
        p.click(p.onSnip(spots[0]));
        QVERIFY(!p.session()->pendingOnSnip());
        QTest::mouseClick(p.bar()->button(QStringLiteral("Done")), Qt::LeftButton);
        p.undo.closeGroup();
        QVERIFY(!p.session());
        QCOMPARE(p.steps(), steps + 1);
        QCOMPARE(p.canvas().selectedIDs(), QSet<QUuid>{p.snipID});
    }

    // Turned a quarter clockwise, the snip fits only turned back: nothing changes until
    // "Turn and scale".
    void aTurnedSnipAsksToBeTurned()
    {
        AlignPane p;
        const QList<PagePoint> spots = p.spots();
        if (spots.size() < 3)
            QFAIL("the sheet has too little linework in the region");
        p.canvas().select({p.snipID});
        p.canvas().rotateSelectionQuarterTurn(true);
        p.undo.closeGroup();
        const Markup turned = p.snip();
        const int steps = p.steps();
        p.beginAlign();
        p.pairs(spots);
        QCOMPARE(p.steps(), steps);
        QCOMPARE(p.snip(), turned);
        QCOMPARE(p.bar()->texts().value(0),
                 QStringLiteral("These points want the snip turned a quarter turn anticlockwise."));
        QTest::mouseClick(p.bar()->button(QStringLiteral("Turn and scale")), Qt::LeftButton);
        p.undo.closeGroup();
        QCOMPARE(p.steps(), steps + 1);
        QCOMPARE(p.undo.undoActionName(), QStringLiteral("Turn and scale snip to points"));
        QVERIFY(p.bar()->texts().value(0).startsWith(QStringLiteral("Scaled to ")));
    }

    // Points that want the snip turned 37°, which its box cannot do: the bar says so,
    // nothing changes, and "Scale anyway" is offered.
    void pointsTurnedByAnAngleDisagree()
    {
        AlignPane p;
        const int steps = p.steps();
        const Markup before = p.snip();
        p.beginAlign();
        const QPointF centre = p.region.qRectF().center();
        QTransform turn;
        turn.translate(centre.x(), centre.y());
        turn.rotate(37);
        turn.translate(-centre.x(), -centre.y());
        for (const QPointF& offset : {QPointF(-50, -30), QPointF(50, -30), QPointF(0, 40)}) {
            const QPointF spot = centre + offset;
            // Alt: exactly where clicked, nothing snapped.
            p.click(p.onSnip(PagePoint::fromQPointF(spot)), Qt::AltModifier);
            p.click(PagePoint::fromQPointF(turn.map(spot)), Qt::AltModifier);
        }
        QCOMPARE(p.bar()->texts().value(0),
                 QString::fromUtf8("The points do not line up without turning the snip about 37°, which its box "
                                   "cannot do."));
        QVERIFY(p.bar()->button(QStringLiteral("Scale anyway")));
        QCOMPARE(p.steps(), steps);
        QCOMPARE(p.snip(), before);
    }

    // Escape first forgets a pending point, then ends the scale and selects the snip.
    void escapeInTwoSteps()
    {
        AlignPane p;
        p.beginAlign();
        p.click(p.snip().geometryBounds().center(), Qt::AltModifier);
        QVERIFY(p.session()->pendingOnSnip());
        QTest::keyClick(p.pane.view.get(), Qt::Key_Escape);
        QVERIFY(p.session());
        QVERIFY(!p.session()->hasClicks());
        QTest::keyClick(p.pane.view.get(), Qt::Key_Escape);
        QVERIFY(!p.session());
        QCOMPARE(p.canvas().selectedIDs(), QSet<QUuid>{p.snipID});
    }

    // The bar's numbers, C-locale whatever the user's.
    void barTexts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("0.05") << SnipAlignBar::percent(0.05) << QStringLiteral("5.0%");
        QTest::newRow("0.125") << SnipAlignBar::percent(0.125) << QStringLiteral("13%");
        QTest::newRow("1.006") << SnipAlignBar::percent(1.006) << QStringLiteral("101%");
        QTest::newRow("0.5") << SnipAlignBar::percent(0.5) << QStringLiteral("50%");
        QTest::newRow("0.6 pt at 2 mm/pt") << SnipAlignBar::points(0.6, 2.0) << QStringLiteral("1 mm");
        QTest::newRow("0.6 pt uncalibrated") << SnipAlignBar::points(0.6, std::nullopt) << QStringLiteral("0.6 pt");
        QTest::newRow("one turn") << SnipAlignBar::turnText(1) << QStringLiteral("a quarter turn anticlockwise");
        QTest::newRow("two turns") << SnipAlignBar::turnText(2) << QStringLiteral("half a turn");
        QTest::newRow("three turns") << SnipAlignBar::turnText(3) << QStringLiteral("a quarter turn clockwise");
    }
    void barTexts()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(text, expected);
    }
};

QTEST_MAIN(TestSnipAlign)
#include "TestSnipAlign.moc"
