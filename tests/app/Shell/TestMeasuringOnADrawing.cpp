// A real drawing calibrated from the status bar and measured with the tool bar's tools,
// a legend placed, saved and opened again: the scale and the measurements come back as
// they were. With AMBRELITH_SCREENSHOT_DIR set (under a real X server such as Xvfb) the
// calibration bar in both modes and the measured sheet are saved as pictures, and the
// saved drawing beside them.
#include "OverlayInput.h"
#include "Screenshots.h"
#include "ShellTestSupport.h"
#include "TestData.h"
#include "TestMarkups.h"

#include "Canvas/CanvasController.h"
#include "Canvas/MarkupOverlayView.h"
#include "Measuring/CalibrationBar.h"
#include "Measuring/CalibrationSession.h"
#include "SheetView/DrawingView.h"
#include "Shell/DocumentWindowView.h"
#include "Shell/SplitController.h"
#include "Shell/StatusBarView.h"
#include "Shell/ToolbarView.h"
#include "Widgets/BarPopUp.h"
#include "Widgets/ChromePanel.h"

#include "Persistence/MarkupCollection.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include <algorithm>

namespace {

QString measuringPlan()
{
    return testdata::path("drawings/interior-plan_A101_A2.pdf");
}

} // namespace

class TestMeasuringOnADrawing : public QObject
{
    Q_OBJECT

    std::unique_ptr<ShellEnvironment> m_env;

private slots:
    void initTestCase()
    {
        m_env = std::make_unique<ShellEnvironment>();
        // Snapping to linework is turned off so that the points the drags and clicks below place
        // are not pulled onto the plan's lines.
        AppSettings::instance().setValue(AppSettings::snapToLineworkKey, false);
    }
    void cleanupTestCase() { m_env.reset(); }

    // The status bar's scale opens the bar on an A1 sheet with its preset, and closes it.
    void theStatusBarOpensAndClosesTheBar()
    {
        // The page is 1684 by 2384 points, which is A1 portrait in PDF points (594 by 841 mm at 72
        // points to the inch), so the sheet pop-up is expected to show A1.
        const QString path = m_env->file(QStringLiteral("A1 sheet.pdf"));
        QFile out(path);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(makeTestPdf({TestPage{QSizeF(1684, 2384)}}));
        out.close();
        AmbrelithDocument* document = ShellEnvironment::open(path);
        QVERIFY(document);
        StatusBarView* status = document->window()->statusBar();
        CanvasController* canvas = document->split()->focused();
        status->calibrationButton()->click();
        ShellEnvironment::settle();
        // The bar is found through the overlay's panel for the canvas's CalibrationSession; if the
        // panel holds something else, the qobject_cast gives null and the QVERIFY below fails.
        auto* bar = qobject_cast<CalibrationBar*>(
            canvas->overlay()->sessionPanel(canvas->overlay()->canvas()->session<CalibrationSession>())->content());
        QVERIFY(bar && bar->isVisible());
        QCOMPARE(bar->title()->text(), QStringLiteral("Calibrate this page"));
        QCOMPARE(bar->sheetPopUp()->shownTitle(), QStringLiteral("A1"));
        QCOMPARE(bar->scalePopUp()->shownTitle(), QStringLiteral("1:100"));
        // At 72 points to the inch, one point is 25.4 / 72 ≈ 0.3528 mm on paper, so at 1:100 it
        // stands for about 35.28 mm on the ground.
        QCOMPARE(bar->presetNote()->text(), QStringLiteral("Sheet matches A1 · 1 pt = 35.277 mm"));
        QCOMPARE(bar->presetUseButton()->text(), QStringLiteral("Use 1:100"));
        // A second click on the same status button closes the bar without using the preset, so no
        // calibration is stored for page 0.
        status->calibrationButton()->click();
        ShellEnvironment::settle();
        QVERIFY(!canvas->session<CalibrationSession>());
        QVERIFY(!document->collection()->calibration(0));
        ShellEnvironment::clear();
    }

    void calibrateMeasureSaveAndReopen()
    {
        // The plan is copied under a new name into the environment's folder, so the save at the
        // end writes the copy.
        const QString path = m_env->copy(measuringPlan(), QStringLiteral("Plan A101.pdf"));
        AmbrelithDocument* document = ShellEnvironment::open(path);
        QVERIFY(document);
        DrawingWindow* window = DrawingWindow::windowOf(document);
        // A fixed window size keeps the overlay large enough for the insets used by at() below,
        // and gives the pictures the same size on each run.
        window->resize(1500, 950);
        ShellEnvironment::settle();
        ToolbarView* toolbar = document->window()->toolbar();
        StatusBarView* status = document->window()->statusBar();
        CanvasController* canvas = document->split()->focused();
        MarkupOverlayView* overlay = canvas->overlay();

        // The status bar's scale opens the bar; the sheet is an A2 at 1:100.
        status->calibrationButton()->click();
        ShellEnvironment::settle();
        auto* bar = qobject_cast<CalibrationBar*>(
            overlay->sessionPanel(overlay->canvas()->session<CalibrationSession>())->content());
        QVERIFY(bar && bar->isVisible());
        QCOMPARE(bar->sheetPopUp()->shownTitle(), QStringLiteral("A2"));
        Screenshots::save(window, QStringLiteral("calibration-bar-sheet-and-scale.png"));

        // The other mode, a reference line and its length, looked at; then back.
        const QRectF shown = QRectF(overlay->rect()).adjusted(200, 150, -200, -150);
        // Maps fractions to view points inside the overlay, inset 200 px left and right and 150 px
        // top and bottom. For a 1000 by 600 overlay, shown is 600 by 300 from (200, 150), so
        // at(0.5, 0.9) gives (500, 420).
        const auto at = [&](double fx, double fy) {
            return QPointF(shown.left() + shown.width() * fx, shown.top() + shown.height() * fy);
        };
        // In manual mode the reference line is dragged along the bottom and 6000 is typed as its
        // length; the Use button is checked only once both are given.
        QTest::mouseClick(bar->manualButton(), Qt::LeftButton);
        OverlayInput::drag(overlay, at(0.1, 0.9), at(0.5, 0.9));
        ShellEnvironment::settle();
        QTest::keyClicks(bar->lengthField(), QStringLiteral("6000"));
        ShellEnvironment::settle();
        QVERIFY(bar->manualUseButton()->isVisible());
        Screenshots::save(window, QStringLiteral("calibration-bar-known-dimension.png"));
        // Switching back to the preset and using it discards the manual line, so the stored scale
        // is the preset 1:100 and not one derived from the typed length.
        QTest::mouseClick(bar->presetButton(), Qt::LeftButton);
        QTest::mouseClick(bar->presetUseButton(), Qt::LeftButton);
        ShellEnvironment::settle();
        QVERIFY(!canvas->session<CalibrationSession>());
        // Kept, so that it can be compared with the calibration read back from the reopened file.
        const std::optional<PageCalibration> scale = document->collection()->calibration(0);
        QVERIFY(scale);
        QCOMPARE(scale->scaleLabel(), QStringLiteral("1:100"));

        // A length, a path, an area and a count.
        toolbar->toolButton(ToolKind::measureLength)->click();
        OverlayInput::drag(overlay, at(0.05, 0.1), at(0.4, 0.1));
        toolbar->toolButton(ToolKind::measurePath)->click();
        for (const QPointF& p : {at(0.05, 0.3), at(0.25, 0.45), at(0.4, 0.3)})
            OverlayInput::click(overlay, p);
        QTest::keyClick(canvas->pdfView(), Qt::Key_Return);
        toolbar->toolButton(ToolKind::measureArea)->click();
        for (const QPointF& p : {at(0.55, 0.1), at(0.9, 0.1), at(0.9, 0.4)})
            OverlayInput::click(overlay, p);
        OverlayInput::click(overlay, at(0.55, 0.4));
        OverlayInput::click(overlay, at(0.55, 0.4));
        toolbar->toolButton(ToolKind::count)->click();
        for (double f : {0.6, 0.65, 0.7, 0.75, 0.8})
            OverlayInput::click(overlay, at(f, 0.7));
        QTest::keyClick(canvas->pdfView(), Qt::Key_Return);
        ShellEnvironment::settle();
        QCOMPARE(document->collection()->markups(0).size(), 4);

        // The legend, from the status bar.
        status->refresh();
        QVERIFY(!status->placeLegendButton()->isHidden());
        status->placeLegendButton()->click();
        ShellEnvironment::settle();
        const QList<Markup> measured = document->collection()->markups(0);
        // The legend itself is a markup, so the page now holds the four measurements and the
        // legend.
        QCOMPARE(measured.size(), 5);
        // The selection is cleared before the picture is taken.
        canvas->select({});
        ShellEnvironment::settle();
        Screenshots::save(window, QStringLiteral("measured-sheet-with-legend.png"));

        bool saved = false;
        // The callback sets saved only when it is called without an error; settle lets the save
        // finish before the flag is checked.
        document->save(path, AmbrelithDocument::SaveOperation::save,
                       [&saved](const std::optional<DocumentError>& error) { saved = !error; });
        ShellEnvironment::settle();
        QVERIFY(saved);
        Screenshots::keep(path, QStringLiteral("measured.pdf"));
        ShellEnvironment::clear();
        // After clear, the drawing is opened again from disk, so the calibration and markups
        // compared come from the saved file. Sorting by id makes the comparison independent of the
        // order in which they load.
        AmbrelithDocument* reopened = ShellEnvironment::open(path);
        QVERIFY(reopened);
        QCOMPARE(reopened->collection()->calibration(0), scale);
        QCOMPARE(sortedById(reopened->collection()->markups(0)), sortedById(measured));
    }
};

QTEST_MAIN(TestMeasuringOnADrawing)
#include "TestMeasuringOnADrawing.moc"
