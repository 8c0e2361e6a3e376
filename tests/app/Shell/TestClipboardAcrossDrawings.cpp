// The markup clipboard between two drawings open in two windows, driven by the keys a user
// presses: Ctrl C in one window, Ctrl V in the other, Ctrl D, Ctrl X and Ctrl Z. With
// AMBRELITH_SCREENSHOT_DIR set (under a real X server such as Xvfb) both windows are saved
// as pictures to look at.
#include "OverlayInput.h"
#include "Screenshots.h"
#include "ShellTestSupport.h"
#include "TestData.h"
#include "TestMarkups.h"

#include "Canvas/CanvasController.h"
#include "Canvas/MarkupOverlayView.h"
#include "Editing/MarkupClipboard.h"
#include "SheetView/DrawingView.h"
#include "Shell/DocumentWindowView.h"
#include "Shell/SplitController.h"
#include "Shell/ToolbarView.h"

#include "Measurement/MeasurementInfo.h"
#include "Measurement/PageMetadata.h"
#include "Persistence/MarkupCollection.h"
#include "Persistence/UndoManager.h"
#include "Widgets/PullDownMenu.h"

#include <QToolButton>

namespace {

QString plan()
{
    return testdata::path("drawings/interior-plan_A101_A2.pdf");
}

QString elevations()
{
    return testdata::path("drawings/interior-elevations_A201_A1.pdf");
}

void calibrate(MarkupCollection& collection, double mmPerPoint)
{
    PageMetadata metadata = collection.metadata(0);
    metadata.calibrations = {PageCalibration{mmPerPoint}};
    collection.setMetadata(metadata, 0, QStringLiteral("Calibrate"));
}

// Presses a key with Ctrl in a drawing window, its sheet view holding the keyboard.
void ctrlKey(DrawingWindow* window, CanvasController* canvas, Qt::Key key)
{
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));
    canvas->pdfView()->setFocus();
    QTest::keyClick(window, key, Qt::ControlModifier);
    ShellEnvironment::settle();
}

QSet<QUuid> idsOf(const QList<Markup>& markups)
{
    QSet<QUuid> ids;
    for (const Markup& markup : markups)
        ids.insert(markup.id);
    return ids;
}

} // namespace

class TestClipboardAcrossDrawings : public QObject
{
    Q_OBJECT

    std::unique_ptr<ShellEnvironment> m_env;

private slots:
    void initTestCase()
    {
        m_env = std::make_unique<ShellEnvironment>();
        AppSettings::instance().setValue(AppSettings::snapToLineworkKey, false);
    }
    void cleanupTestCase() { m_env.reset(); }

    void copyInOneWindowPasteInTheOther()
    {
        MarkupClipboard::shared().clear();
        AmbrelithDocument* source = ShellEnvironment::open(m_env->copy(plan(), QStringLiteral("Plan A101.pdf")));
        AmbrelithDocument* target = ShellEnvironment::open(m_env->copy(elevations(), QStringLiteral("Elevations.pdf")));
        QVERIFY(source && target);
        DrawingWindow* first = DrawingWindow::windowOf(source);
        QCOMPARE(DrawingWindow::windowOf(target), first);
        DrawingWindow* second = first->moveTabToNewWindow(1);
        QVERIFY(second && second != first);
        QCOMPARE(DrawingWindow::windowOf(target), second);
        for (DrawingWindow* window : {first, second})
            window->resize(1300, 850);
        ShellEnvironment::settle();

        CanvasController* from = source->split()->focused();
        CanvasController* into = target->split()->focused();
        MarkupCollection& sourceMarkups = *source->collection();
        MarkupCollection& targetMarkups = *target->collection();
        calibrate(sourceMarkups, 1);
        calibrate(targetMarkups, 2);

        // Three markups in the middle of what the source window shows.
        const QPointF middle = QRectF(from->overlay()->rect()).center();
        const PagePoint c = *from->pagePoint(middle);
        Markup length = makeMarkup(MarkupKind::measurement, {{c.x - 150, c.y + 60}, {c.x + 150, c.y + 60}});
        length.measurement = MeasurementInfo::make(MeasurementType::length, 1, MeasurementUnit::millimetres);
        length.style.color = MarkupColor{0.85, 0.1, 0.1, 1};
        Markup count = makeMarkup(MarkupKind::measurement, {{c.x - 100, c.y - 40}, {c.x - 60, c.y - 40}});
        count.measurement = MeasurementInfo::make(MeasurementType::count, 1, MeasurementUnit::millimetres);
        Markup box = rectangleMarkup(0, c.x + 20, c.y - 80, 140, 90);
        box.style.color = MarkupColor{0.1, 0.3, 0.9, 1};
        for (const Markup& m : {length, count, box})
            sourceMarkups.add(m, QStringLiteral("Add"));
        source->undoManager()->closeGroup();

        // The tool bar's cut and copy follow the selection.
        ToolbarView* sourceBar = source->window()->toolbar();
        QVERIFY(!sourceBar->copyButton()->isEnabled());
        from->select({length.id, count.id, box.id});
        ShellEnvironment::settle();
        QVERIFY(sourceBar->copyButton()->isEnabled() && sourceBar->cutButton()->isEnabled());

        // Ctrl C in the first window.
        ctrlKey(first, from, Qt::Key_C);
        QCOMPARE(idsOf(MarkupClipboard::shared().markups()), (QSet<QUuid>{length.id, count.id, box.id}));
        QVERIFY(target->window()->toolbar()->pasteMenu()->items().first().enabled);

        // Ctrl V in the second: copies at the same place, read at its scale.
        ctrlKey(second, into, Qt::Key_V);
        QList<Markup> pasted = into->selectedMarkups();
        QCOMPARE(pasted.size(), 3);
        QCOMPARE(targetMarkups.markups(0).size(), 3);
        QCOMPARE(target->undoManager()->undoActionName(), QStringLiteral("Paste"));
        for (const Markup& copy : std::as_const(pasted)) {
            QVERIFY(!idsOf(sourceMarkups.markups(0)).contains(copy.id));
            const Markup& original = copy.kind == MarkupKind::rectangle
                                         ? box
                                         : (copy.measurement->type == MeasurementType::count ? count : length);
            QCOMPARE(copy.points, original.points);
        }
        for (const Markup& copy : std::as_const(pasted)) {
            if (copy.measurement)
                QCOMPARE(copy.measurement->mmPerPoint, copy.measurement->type == MeasurementType::count ? 1.0 : 2.0);
        }
        Screenshots::save(second, QStringLiteral("clipboard-pasted-in-second-window.png"));

        // Ctrl D: the copies again, 12 points right and down, selected; one Ctrl Z takes them back.
        ctrlKey(second, into, Qt::Key_D);
        QCOMPARE(targetMarkups.markups(0).size(), 6);
        QCOMPARE(target->undoManager()->undoActionName(), QStringLiteral("Duplicate markups"));
        const QList<Markup> duplicates = into->selectedMarkups();
        QCOMPARE(duplicates.size(), 3);
        QVERIFY(!(idsOf(duplicates) & idsOf(pasted)).size());
        Screenshots::save(second, QStringLiteral("clipboard-duplicated.png"));
        ctrlKey(second, into, Qt::Key_Z);
        QCOMPARE(targetMarkups.markups(0).size(), 3);
        ctrlKey(second, into, Qt::Key_Z);
        QVERIFY(targetMarkups.markups(0).isEmpty());

        // Back in the first window, Ctrl V three times: a staircase from the copied markups.
        for (int i = 1; i <= 3; ++i) {
            ctrlKey(first, from, Qt::Key_V);
            const QList<Markup> copies = from->selectedMarkups();
            QCOMPARE(copies.size(), 3);
            for (const Markup& copy : copies) {
                if (copy.kind == MarkupKind::rectangle)
                    QCOMPARE(copy.points.first(),
                             (PagePoint{box.points.first().x + 12 * i, box.points.first().y - 12 * i}));
            }
        }
        QCOMPARE(sourceMarkups.markups(0).size(), 12);
        Screenshots::save(first, QStringLiteral("clipboard-staircase.png"));

        // Ctrl X on the last paste: copied, and gone in one step.
        const QSet<QUuid> last = from->selectedIDs();
        ctrlKey(first, from, Qt::Key_X);
        QCOMPARE(idsOf(MarkupClipboard::shared().markups()), last);
        QCOMPARE(sourceMarkups.markups(0).size(), 9);
        QCOMPARE(source->undoManager()->undoActionName(), QStringLiteral("Delete markups"));
        // The cut markups paste back with the first step of a new staircase.
        ctrlKey(first, from, Qt::Key_V);
        QCOMPARE(sourceMarkups.markups(0).size(), 12);
    }
};

QTEST_MAIN(TestClipboardAcrossDrawings)
#include "TestClipboardAcrossDrawings.moc"
