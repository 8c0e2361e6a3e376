// Lines, arrows, rectangles and ellipses drawn with the tool bar and the pointer on a real
// drawing, saved and opened again: the shapes come back as they were drawn, editable. With
// AMBRELITH_SCREENSHOT_DIR set (under a real X server such as Xvfb) the window is saved as
// pictures to look at (the tool bar, a rectangle with its size readout) and the saved
// drawing beside them.
#include "OverlayInput.h"
#include "Screenshots.h"
#include "ShellTestSupport.h"
#include "TestData.h"
#include "TestMarkups.h"

#include "Canvas/CanvasController.h"
#include "Canvas/MarkupOverlayView.h"
#include "SheetView/DrawingView.h"
#include "Shell/DocumentWindowView.h"
#include "Shell/SplitController.h"
#include "Shell/ToolbarView.h"

#include "Measurement/PageMetadata.h"
#include "Persistence/MarkupCollection.h"

#include <QDir>
#include <QToolButton>

#include <algorithm>

namespace {

QString shapesPlan()
{
    return testdata::path("drawings/interior-plan_A101_A2.pdf");
}

} // namespace

class TestShapesOnADrawing : public QObject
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

    void drawSaveAndReopen()
    {
        const QString path = m_env->copy(shapesPlan(), QStringLiteral("Plan A101.pdf"));
        AmbrelithDocument* document = ShellEnvironment::open(path);
        QVERIFY(document);
        DrawingWindow* window = DrawingWindow::windowOf(document);
        window->resize(1500, 950);
        ShellEnvironment::settle();
        ToolbarView* toolbar = document->window()->toolbar();
        CanvasController* canvas = document->split()->focused();
        MarkupOverlayView* overlay = canvas->overlay();
        // A scale for the readouts: 1:100 on the sheet.
        PageMetadata metadata = document->collection()->metadata(0);
        metadata.calibrations = {PageCalibration{100 * 25.4 / 72}};
        document->collection()->setMetadata(metadata, 0, QStringLiteral("Calibrate page"));
        ShellEnvironment::settle();

        const QRectF shown = QRectF(overlay->rect()).adjusted(200, 150, -200, -150);
        const auto at = [&](double fx, double fy) {
            return QPointF(shown.left() + shown.width() * fx, shown.top() + shown.height() * fy);
        };
        const struct
        {
            ToolKind kind;
            QPointF from, to;
            bool byClicks;
        } shapes[] = {
            {ToolKind::line, at(0.05, 0.1), at(0.35, 0.3), false},
            {ToolKind::arrow, at(0.05, 0.5), at(0.3, 0.8), true},
            {ToolKind::ellipse, at(0.45, 0.1), at(0.7, 0.45), false},
        };
        for (const auto& shape : shapes) {
            toolbar->toolButton(shape.kind)->click();
            if (shape.byClicks) {
                OverlayInput::click(overlay, shape.from);
                OverlayInput::hover(overlay, shape.to);
                OverlayInput::click(overlay, shape.to);
            } else {
                OverlayInput::drag(overlay, shape.from, shape.to);
            }
            ShellEnvironment::settle();
        }
        // The rectangle: pictured mid-drag with its readout, then released.
        toolbar->toolButton(ToolKind::rectangle)->click();
        OverlayInput::press(overlay, at(0.55, 0.55));
        OverlayInput::dragTo(overlay, at(0.75, 0.7));
        OverlayInput::dragTo(overlay, at(0.9, 0.85));
        ShellEnvironment::settle();
        Screenshots::save(window, QStringLiteral("rectangle-with-readout.png"));
        OverlayInput::release(overlay, at(0.9, 0.85));
        ShellEnvironment::settle();
        Screenshots::save(toolbar, QStringLiteral("toolbar.png"));
        Screenshots::save(window, QStringLiteral("four-shapes.png"));

        const QList<Markup> drawn = document->collection()->markups(0);
        QCOMPARE(drawn.size(), 4);
        QCOMPARE(toolbar->undoButton()->toolTip(), QStringLiteral("Undo Add rectangle (Ctrl Z)"));

        // Saved and opened again: the same four markups.
        bool saved = false;
        document->save(path, AmbrelithDocument::SaveOperation::save,
                       [&saved](const std::optional<DocumentError>& error) { saved = !error; });
        ShellEnvironment::settle();
        QVERIFY(saved);
        Screenshots::keep(path, QStringLiteral("saved.pdf"));
        ShellEnvironment::clear();
        AmbrelithDocument* reopened = ShellEnvironment::open(path);
        QVERIFY(reopened);
        QCOMPARE(sortedById(reopened->collection()->markups(0)), sortedById(drawn));
    }
};

QTEST_MAIN(TestShapesOnADrawing)
#include "TestShapesOnADrawing.moc"
