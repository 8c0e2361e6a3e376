// The instruments on a real drawing at 1:100: a rotation swung by clicks with its readout,
// a box's dimension chips and the bar of a chip being edited, the size bar of a circle being
// drawn, and a handle's Resize bar. With AMBRELITH_SCREENSHOT_DIR set (under a real X
// server such as Xvfb) the pane is saved as pictures to look at in the middle of each.
#include "CanvasPane.h"
#include "OverlayInput.h"
#include "Screenshots.h"
#include "TestSettingsStore.h"

#include "Canvas/DimensionEditSession.h"
#include "Foundation/AppSettings.h"
#include "Tools/MoveCopyBar.h"
#include "Tools/MoveCopySession.h"
#include "Tools/MoveCopyTool.h"
#include "Widgets/ChromePanel.h"

#include "Measurement/PageMetadata.h"
#include "Pdf/PdfPage.h"
#include "Persistence/UndoManager.h"
#include "Tools/HandleAimSession.h"

#include <QGuiApplication>
#include <QLineEdit>
#include <QStyleHints>
#include <QTest>
#include <QUndoStack>

#include <cmath>

class TestInstrumentsOnADrawing : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestSettingsStore> m_store;

private slots:
    void initTestCase()
    {
        m_store = std::make_unique<TestSettingsStore>();
        AppSettings::instance().setValue(AppSettings::snapToLineworkKey, false);
    }

    void instrumentsOnAPlan()
    {
        UndoManager undo;
        auto collection = CanvasPane::calibratedPlan(&undo);
        CanvasPane pane(collection);
        pane.view->resize(1200, 800);
        CanvasPane::settle();
        const QRectF media = collection->document().page(0).mediaBox();
        const double cx = media.center().x(), cy = media.center().y();
        const double unit = media.width() / 40;
        const auto at = [&](const PagePoint& p) { return pane.overlayPointOf(p, 0); };
        auto* panel = pane.overlay->panel(MarkupOverlayView::Bar::moveCopy);
        const auto bar = [&] { return qobject_cast<MoveCopyBar*>(panel->content()); };

        Markup slab = rectangleMarkup(0, cx - 4 * unit, cy - 3 * unit, 6 * unit, 4 * unit);
        slab.style.color = {0.85, 0.1, 0.1, 1};
        slab.style.lineWidth = 2;
        Markup wall = makeMarkup(
            MarkupKind::polyline,
            {{cx + 3 * unit, cy - 3 * unit}, {cx + 7 * unit, cy - 3 * unit}, {cx + 7 * unit, cy + 2 * unit}});
        wall.style.color = {0.1, 0.25, 0.75, 1};
        wall.style.lineWidth = 2;
        collection->add(slab, QStringLiteral("Add"));
        collection->add(wall, QStringLiteral("Add"));
        undo.closeGroup();
        const int before = undo.stack()->count();

        // A rotation swung by clicks about the slab's corner, with the readout at the pointer.
        pane.canvas->select({slab.id, wall.id});
        MoveCopySession::begin(*pane.canvas, CanvasController::MoveCopyMode::rotate);
        const PagePoint base{cx - 4 * unit, cy - 3 * unit};
        OverlayInput::click(pane.overlay, at(base));
        OverlayInput::click(pane.overlay, at({base.x + 6 * unit, base.y}));
        OverlayInput::hover(pane.overlay, at({base.x + 5 * unit, base.y + 2.5 * unit}));
        QVERIFY(panel->isVisible());
        QCOMPARE(bar()->identity(), QStringLiteral("rotate"));
        Screenshots::save(pane.view.get(), QStringLiteral("instruments-rotate.png"));
        QTest::keyClick(pane.view.get(), Qt::Key_Escape);
        QTest::keyClick(pane.view.get(), Qt::Key_Escape);
        QTest::keyClick(pane.view.get(), Qt::Key_Escape);
        QVERIFY(!pane.canvas->session<MoveCopySession>());

        // The slab alone: its chips, then the bar of its width chip.
        OverlayInput::waitPastDoubleClick();
        pane.canvas->select({slab.id});
        pane.overlay->grab();
        QCOMPARE(pane.canvas->dimensionLabelHitRects().size(), 2);
        Screenshots::save(pane.view.get(), QStringLiteral("instruments-chips.png"));
        const QRectF width = pane.canvas->dimensionLabelHitRects().first().rect;
        OverlayInput::click(pane.overlay, width.center());
        QVERIFY(pane.canvas->session<DimensionEditSession>());
        QTRY_VERIFY(bar()->field()->hasFocus());
        Screenshots::save(pane.view.get(), QStringLiteral("instruments-dimension-edit.png"));
        QTest::keyClick(bar()->field(), Qt::Key_Escape);
        QVERIFY(!pane.canvas->session<DimensionEditSession>());

        // A circle being drawn: the size bar with its three modes, a number typed.
        OverlayInput::waitPastDoubleClick();
        pane.canvas->setActiveToolKind(ToolKind::ellipse);
        OverlayInput::click(pane.overlay, at({cx, cy + 6 * unit}));
        OverlayInput::hover(pane.overlay, at({cx + unit, cy + 5 * unit}));
        QTest::keyClicks(pane.view.get(), QStringLiteral("12"));
        QVERIFY(panel->isVisible());
        QVERIFY(bar()->dimensionBar());
        QTRY_VERIFY(bar()->field()->hasFocus());
        Screenshots::save(pane.view.get(), QStringLiteral("instruments-circle-entry.png"));
        QTest::keyClicks(bar()->field(), QStringLiteral("00"));
        QTest::keyClick(bar()->field(), Qt::Key_Return);
        CanvasPane::settle();
        QCOMPARE(undo.stack()->count(), before + 1);
        // A 1200 mm diameter at 1:100 is 12 mm on paper.
        const Markup circle = *pane.canvas->selectedMarkup();
        QCOMPARE(circle.kind, MarkupKind::ellipse);
        QVERIFY(std::abs(circle.geometryBounds().width / 72 * 25.4 - 12) < 0.01);

        // A handle of the polyline aimed: the Resize bar.
        OverlayInput::waitPastDoubleClick();
        pane.canvas->select({wall.id});
        OverlayInput::click(pane.overlay, at({cx + 7 * unit, cy + 2 * unit}));
        QVERIFY(pane.canvas->session<HandleAimSession>());
        OverlayInput::hover(pane.overlay, at({cx + 7 * unit, cy + 4 * unit}));
        QVERIFY(panel->isVisible());
        QCOMPARE(bar()->identity(), QStringLiteral("resize"));
        Screenshots::save(pane.view.get(), QStringLiteral("instruments-resize.png"));
        QTest::keyClick(bar()->field(), Qt::Key_Escape);
        QVERIFY(!pane.canvas->session<HandleAimSession>());
    }
};

QTEST_MAIN(TestInstrumentsOnADrawing)
#include "TestInstrumentsOnADrawing.moc"
