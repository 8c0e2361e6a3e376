// The selection tool on a real drawing: markups picked through the chooser, gathered by a
// marquee, dragged and aimed, as a user does it with the pointer. With
// AMBRELITH_SCREENSHOT_DIR set (under a real X server such as Xvfb) the pane is saved as
// pictures to look at in the middle of each gesture: a drag, a marquee, the chooser, an aim.
#include "CanvasPane.h"
#include "Near.h"
#include "OverlayInput.h"
#include "Screenshots.h"
#include "TestSettingsStore.h"

#include "Foundation/AppSettings.h"
#include "Tools/SelectTool.h"

#include "Measurement/PageMetadata.h"
#include "Pdf/PdfPage.h"
#include "Persistence/UndoManager.h"
#include "Tools/HandleAimSession.h"

#include <QDir>
#include <QGuiApplication>
#include <QMenu>
#include <QScreen>
#include <QStyleHints>
#include <QTest>
#include <QUndoStack>

namespace {

QString screenshotFolder()
{
    return qEnvironmentVariable("AMBRELITH_SCREENSHOT_DIR");
}

// The pane, or with whole the screen (a menu is a window of its own).
void saveShot(QWidget* widget, const QString& name, bool whole = false)
{
    if (screenshotFolder().isEmpty())
        return;
    QDir().mkpath(screenshotFolder());
    Screenshots::waitForSheets(widget->window());
    const QPixmap picture = whole ? QGuiApplication::primaryScreen()->grabWindow(0) : widget->grab();
    QVERIFY(picture.save(QDir(screenshotFolder()).filePath(name)));
}


} // namespace

class TestSelectingOnADrawing : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestSettingsStore> m_store;

private slots:
    void initTestCase()
    {
        m_store = std::make_unique<TestSettingsStore>();
        AppSettings::instance().setValue(AppSettings::snapToLineworkKey, false);
    }

    void pickGatherDragAndAim()
    {
        UndoManager undo;
        auto collection = CanvasPane::calibratedPlan(&undo);
        CanvasPane pane(collection);
        pane.view->resize(1200, 800);
        CanvasPane::settle();
        const QRectF media = collection->document().page(0).mediaBox();
        const double cx = media.center().x(), cy = media.center().y();
        const double unit = media.width() / 40;

        Markup slab = rectangleMarkup(0, cx - 4 * unit, cy - 3 * unit, 6 * unit, 5 * unit);
        slab.label = QStringLiteral("Slab");
        slab.style.color = MarkupColor{0.85, 0.1, 0.1, 1};
        slab.style.lineWidth = 3;
        slab.style.fill = MarkupColor{1, 0.85, 0.85, 0.5};
        Markup beam = makeMarkup(MarkupKind::ellipse, {{cx - 2 * unit, cy - 2 * unit}, {cx + 5 * unit, cy + 4 * unit}});
        beam.style.color = MarkupColor{0.1, 0.3, 0.85, 1};
        beam.style.lineWidth = 3;
        beam.style.fill = MarkupColor{0.8, 0.85, 1, 0.5};
        Markup line = makeMarkup(MarkupKind::line, {{cx + 7 * unit, cy - 4 * unit}, {cx + 12 * unit, cy + 2 * unit}});
        line.style.color = MarkupColor{0.1, 0.6, 0.2, 1};
        line.style.lineWidth = 3;
        for (const Markup& m : {slab, beam, line})
            collection->add(m, QStringLiteral("Add"));
        undo.closeGroup();
        CanvasPane::settle();
        undo.stack()->clear();
        const auto at = [&](double x, double y) { return pane.overlayPointOf({x, y}, 0); };

        // The chooser over the overlap.
        OverlayInput::click(pane.overlay, at(cx, cy));
        QMenu* menu = static_cast<SelectTool*>(pane.canvas->tool(ToolKind::select))->picker();
        QVERIFY(menu);
        QCOMPARE(menu->actions().size(), 2);
        QCOMPARE(menu->actions().at(1)->text(), QStringLiteral("Slab \u2014 Rectangle"));
        saveShot(pane.view.get(), QStringLiteral("select-chooser.png"), true);
        menu->actions().at(1)->trigger();
        QCOMPARE(pane.canvas->selectedIDs(), QSet<QUuid>{slab.id});

        // A marquee over everything, caught half way.
        OverlayInput::waitPastDoubleClick();
        OverlayInput::press(pane.overlay, at(cx - 6 * unit, cy + 6 * unit), Qt::ShiftModifier);
        OverlayInput::dragTo(pane.overlay, at(cx + 13 * unit, cy - 5 * unit), Qt::ShiftModifier);
        saveShot(pane.view.get(), QStringLiteral("select-marquee.png"));
        OverlayInput::release(pane.overlay, at(cx + 13 * unit, cy - 5 * unit), Qt::ShiftModifier);
        QCOMPARE(pane.canvas->selectedIDs().size(), 3);

        // All three dragged, caught half way.
        OverlayInput::waitPastDoubleClick();
        OverlayInput::press(pane.overlay, at(cx + 7 * unit, cy - 4 * unit));
        OverlayInput::dragTo(pane.overlay, at(cx + 8 * unit, cy - 6 * unit));
        OverlayInput::dragTo(pane.overlay, at(cx + 9 * unit, cy - 8 * unit));
        saveShot(pane.view.get(), QStringLiteral("select-drag.png"));
        OverlayInput::release(pane.overlay, at(cx + 9 * unit, cy - 8 * unit));
        CanvasPane::settle();
        QCOMPARE(undo.stack()->undoText(), QStringLiteral("Move markups"));
        QVERIFY(near(collection->markup(line.id)->points[0], PagePoint{cx + 9 * unit, cy - 8 * unit}, 0.01));

        // The line's end aimed: its base mark, the ghost and the distance to the pointer.
        OverlayInput::waitPastDoubleClick();
        OverlayInput::click(pane.overlay, at(cx + 11.5 * unit, cy - 5 * unit)); // narrows to the line
        OverlayInput::waitPastDoubleClick();
        const PagePoint end = collection->markup(line.id)->points[1];
        OverlayInput::click(pane.overlay, at(end.x, end.y));
        QVERIFY(pane.canvas->session<HandleAimSession>());
        OverlayInput::hover(pane.overlay, at(end.x + 3 * unit, end.y - unit));
        saveShot(pane.view.get(), QStringLiteral("select-aim.png"));
        OverlayInput::click(pane.overlay, at(end.x + 3 * unit, end.y - unit));
        CanvasPane::settle();
        QCOMPARE(undo.stack()->undoText(), QStringLiteral("Resize markup"));
        QVERIFY(near(collection->markup(line.id)->points[1], PagePoint{end.x + 3 * unit, end.y - unit}, 0.01));
    }
};

QTEST_MAIN(TestSelectingOnADrawing)
#include "TestSelectingOnADrawing.moc"
