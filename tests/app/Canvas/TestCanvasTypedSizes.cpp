/*
 * Tests how typed sizes are parsed and written, and how they are used: turning typed text into one
 * number or a width and height, formatting millimetres back to text, finding screen axes and the
 * aim direction on an upright and a turned sheet, the box size readout, and rectangle, line and
 * ellipse tools finished from a typed value. The parsing and formatting checks run twice through
 * underBothLocales, so their results must not depend on the process or Qt default locale. Each
 * geometry test builds a fresh pane through pane(), so no state carries from one case to the next.
 */
#include "CanvasPane.h"
#include "TestSettingsStore.h"

#include "Tools/ShapeTool.h"

#include "Measurement/PageMetadata.h"

#include <QLocale>
#include <QTest>

#include <clocale>
#include <cmath>
#include <memory>

// Registers the optional parse result so QTest::addColumn and QFETCH can carry it as a data
// column, including the empty value that marks refused text.
Q_DECLARE_METATYPE(std::optional<CanvasController::DimensionInput>)

namespace {

using Input = std::optional<CanvasController::DimensionInput>;

// Compares by Euclidean distance, so the default 1e-6 absorbs rounding from rotation and scaling:
// (1, 0) and (1, 1e-7) count as equal.
bool nearPoint(const PagePoint& a, const PagePoint& b, double tolerance = 1e-6)
{
    return std::hypot(a.x - b.x, a.y - b.y) <= tolerance;
}

// Runs a check under the C locale and under a decimal-comma one.
template <typename Check> void underBothLocales(Check check)
{
    // The first run uses whatever locales the process already has; only the second run switches
    // them.
    check();
    const QLocale previous;
    // Copied into a std::string because the pointer setlocale returns may be overwritten by the
    // next setlocale call.
    const std::string numeric = std::setlocale(LC_ALL, nullptr);
    // Both the C runtime and Qt's default locale are switched, so code that leans on either one
    // meets a comma decimal separator; if de_DE.UTF-8 is not installed, setlocale fails and only
    // the Qt default changes.
    std::setlocale(LC_ALL, "de_DE.UTF-8");
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    check();
    // A failing QCOMPARE returns only from the check lambda, so this restore still runs and later
    // cases start from the original locales.
    QLocale::setDefault(previous);
    std::setlocale(LC_ALL, numeric.c_str());
}

// A left-button press with every other PointerEvent field left at its default, passed with each
// synthetic tool call.
PointerEvent plainPress()
{
    PointerEvent event;
    event.button = Qt::LeftButton;
    return event;
}

} // namespace

class TestCanvasTypedSizes : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestSettingsStore> m_store;

    // A pane at zoom 1 on a sheet of 600 × 400 points, optionally shown turned.
    static std::unique_ptr<CanvasPane> pane(int rotate = 0)
    {
        // Builds a one-page PDF in memory with the requested rotation and wraps it in a shared
        // markup collection for the pane to show.
        auto collection = std::make_shared<MarkupCollection>(
            PdfDocument::openBytes(makeTestPdf({TestPage{QSizeF(600, 400), rotate}}), QStringLiteral("drawing.pdf")));
        auto made = std::make_unique<CanvasPane>(collection);
        made->view->zoomIn();
        made->view->setScaleFactor(1);
        CanvasPane::settle();
        return made;
    }

private slots:
    void initTestCase()
    {
        // Settings go to a test store for the whole run, and linework snapping is turned off so
        // the exact coordinates expected below are not pulled elsewhere.
        m_store = std::make_unique<TestSettingsStore>();
        AppSettings::instance().setValue(AppSettings::snapToLineworkKey, false);
    }

    void parsesTypedSizes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<Input>("expected");
        using D = CanvasController::DimensionInput;
        // Accepted forms: a single number fills only the first value; x, X or × separate two
        // numbers; a comma reads as a decimal point; surrounding spaces and tabs are dropped.
        QTest::newRow("one number") << "40" << Input(D{40, std::nullopt});
        QTest::newRow("spaced x") << "40 x 20" << Input(D{40, 20});
        QTest::newRow("capital X") << "40X20" << Input(D{40, 20});
        QTest::newRow("multiplication sign") << QString::fromUtf8("40×20") << Input(D{40, 20});
        QTest::newRow("decimal comma") << "12,5" << Input(D{12.5, std::nullopt});
        QTest::newRow("tab and point") << "\t7.5 x 2 " << Input(D{7.5, 2});
        // An empty Input means the text is refused: a missing side, a third number, zero or
        // negative values, overflow past a double, a literal inf and digit grouping all fail.
        QTest::newRow("missing second") << "40x" << Input();
        QTest::newRow("missing first") << "x20" << Input();
        QTest::newRow("three numbers") << "40x20x10" << Input();
        QTest::newRow("zero") << "0" << Input();
        QTest::newRow("negative") << "-5" << Input();
        QTest::newRow("zero height") << "40x0" << Input();
        QTest::newRow("beyond a double") << "1e400" << Input();
        QTest::newRow("infinity") << "inf" << Input();
        QTest::newRow("grouping") << "1 000" << Input();
    }

    void parsesTypedSizes()
    {
        QFETCH(QString, text);
        QFETCH(Input, expected);
        underBothLocales([&] { QCOMPARE(CanvasController::parseDimensionInput(text), expected); });
    }

    void writesMillimetres_data()
    {
        QTest::addColumn<double>("mm");
        QTest::addColumn<QString>("text");
        // Values of 10 and above round to whole millimetres. Below 10, one decimal is kept and a
        // trailing .0 is dropped: 9.94 gives 9.9, 9.96 rounds to 10.0 and is written 10, 3.04
        // gives 3, and 0.04 gives 0.
        QTest::newRow("123.6") << 123.6 << "124";
        QTest::newRow("10.4") << 10.4 << "10";
        QTest::newRow("2.5") << 2.5 << "2.5";
        QTest::newRow("3.04") << 3.04 << "3";
        QTest::newRow("9.94") << 9.94 << "9.9";
        QTest::newRow("9.96") << 9.96 << "10";
        QTest::newRow("0.04") << 0.04 << "0";
        // Written without a thousands separator in either locale: 12345.5 rounds to 12346.
        QTest::newRow("12345.5 without grouping") << 12345.5 << "12346";
    }

    void writesMillimetres()
    {
        QFETCH(double, mm);
        QFETCH(QString, text);
        underBothLocales([&] { QCOMPARE(CanvasController::dimensionText(mm), text); });
    }

    void screenAxesAndAimFollowTheTurnedSheet()
    {
        const auto upright = pane(0);
        // Axes are unit vectors in page space giving sheet 0's screen-right and screen-down; down
        // is (0, -1) because page y grows upward.
        const auto axes = upright->canvas->displayAxes(0);
        QVERIFY(axes);
        QVERIFY(nearPoint(axes->right, {1, 0}));
        QVERIFY(nearPoint(axes->down, {0, -1})); // page space is y-up
        // A pointer 5 view points away does not count: the sheet's screen-right.
        QVERIFY(nearPoint(*upright->canvas->typedAimDirection({100, 100}, PagePoint{100, 105}, 0), {1, 0}));
        // One 20 view points away does.
        QVERIFY(nearPoint(*upright->canvas->typedAimDirection({100, 100}, PagePoint{100, 120}, 0), {0, 1}));

        // Turned 90 degrees, screen-right is no longer page +x; with no pointer at all, the aim
        // falls back to that screen-right axis.
        const auto turned = pane(90);
        const auto turnedAxes = turned->canvas->displayAxes(0);
        QVERIFY(turnedAxes);
        QVERIFY(!nearPoint(turnedAxes->right, {1, 0}, 0.01));
        QVERIFY(nearPoint(*turned->canvas->typedAimDirection({100, 100}, std::nullopt, 0), turnedAxes->right));
    }

    void boxReadoutPutsTheScreenWidthFirst()
    {
        // Checked upright and turned. Without calibration there is no readout. At 0.5 mm per
        // point, the 100 × 40 point box reads 50 × 20 mm upright, and 20 × 50 mm turned, because
        // the page height then runs across the screen.
        for (const int rotate : {0, 90}) {
            const auto p = pane(rotate);
            QCOMPARE(p->canvas->boxSizeReadout({0, 0}, {100, 40}, 0), std::nullopt); // uncalibrated
            PageMetadata metadata;
            metadata.calibrations = {PageCalibration{0.5}};
            p->collection->setMetadata(metadata, 0, QStringLiteral("Calibrate page"));
            QCOMPARE(p->canvas->boxSizeReadout({0, 0}, {100, 40}, 0),
                     std::optional<QString>(rotate ? QStringLiteral("20 × 50 mm") : QStringLiteral("50 × 20 mm")));
        }
    }

    void typedSizesFinishShapes()
    {
        const auto p = pane();
        CanvasController& canvas = *p->canvas;
        const PagePoint anchor{200, 200};
        // Picks a tool, clicks the anchor to fix the first point, then moves the pointer so the
        // tool is part way through a shape and has a direction to aim.
        const auto start = [&](ToolKind kind, const PagePoint& pointer) {
            canvas.setActiveToolKind(kind);
            // The static_cast relies on every kind passed to start being served by a ShapeTool.
            auto* tool = static_cast<ShapeTool*>(canvas.activeTool());
            tool->mouseDown(anchor, plainPress());
            tool->mouseUp(anchor, plainPress());
            tool->mouseMoved(pointer, plainPress());
            return tool;
        };
        // The finished shape is read back as the canvas's selection.
        const auto added = [&] { return canvas.selectedMarkup(); };

        // A box grows from the first point toward the pointer: up and left on screen.
        ShapeTool* box = start(ToolKind::rectangle, {150, 260});
        QCOMPARE(*box->typedDimensionRequest(), (TypedDimensionRequest{anchor, true, false}));
        // applyTypedDimension returns false both when it refuses and when it finishes the shape;
        // hasWorkInProgress and the added markup tell the two apart.
        QVERIFY(!box->applyTypedDimension({TypedDimension::Length{40}})); // a length is no box
        QVERIFY(box->hasWorkInProgress());
        QVERIFY(!box->applyTypedDimension({TypedDimension::Size{40, 20}}));
        // The pointer (150, 260) lies left of and above (200, 200) in y-up page space, so 40 × 20
        // puts the far corner at x 200 − 40 = 160 and y 200 + 20 = 220.
        QVERIFY(nearPoint(added()->points[1], {160, 220}));

        // A line takes a length toward the pointer, and ignores a size.
        ShapeTool* line = start(ToolKind::line, {200, 300});
        QCOMPARE(*line->typedDimensionRequest(), (TypedDimensionRequest{anchor, false, false}));
        QVERIFY(!line->applyTypedDimension({TypedDimension::Size{40, 20}}));
        QVERIFY(line->hasWorkInProgress());
        QVERIFY(!line->applyTypedDimension({TypedDimension::Length{80}}));
        // The pointer (200, 300) is straight up from the anchor, so a length of 80 ends at (200,
        // 200 + 80) = (200, 280).
        QVERIFY(nearPoint(added()->points[1], {200, 280}));

        // A circle around the first point; one of 2 view points or less is ignored.
        ShapeTool* ellipse = start(ToolKind::ellipse, {260, 200});
        QCOMPARE(*ellipse->typedDimensionRequest(), (TypedDimensionRequest{anchor, true, true}));
        // At zoom 1, a radius of 1.5 is within the 2 view point limit and is refused.
        QVERIFY(!ellipse->applyTypedDimension({TypedDimension::Radius{1.5}}));
        QVERIFY(ellipse->hasWorkInProgress());
        QVERIFY(!ellipse->applyTypedDimension({TypedDimension::Radius{5}}));
        // A radius of 5 around (200, 200) gives the bounding corners (195, 195) and (205, 205).
        QVERIFY(nearPoint(added()->points[0], {195, 195}));
        QVERIFY(nearPoint(added()->points[1], {205, 205}));

        // A typed length too short for a click leaves the tool waiting.
        line = start(ToolKind::line, {200, 300});
        // A length of 2 makes no line, and the tool still waits for its second point.
        QVERIFY(!line->applyTypedDimension({TypedDimension::Length{2}}));
        QVERIFY(line->awaitingSecondPoint());
    }
};

// QTEST_MAIN supplies main, which creates the application object the widgets need before any slot
// runs.
QTEST_MAIN(TestCanvasTypedSizes)
#include "TestCanvasTypedSizes.moc"
