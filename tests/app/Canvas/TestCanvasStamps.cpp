// Stamps, "Create similar" and the format painter, used as a user uses them: a digit key
// arms a stamp of the active tool set, clicks and drags on the overlay put it down, Escape
// disarms it; clicks paint a picked-up look.
#include "CanvasPane.h"
#include "OverlayInput.h"
#include "TestSettingsStore.h"

#include "Library/LibraryController.h"
#include "Symbols/SteelProfiles.h"
#include "Tools/TextEditingSession.h"
#include "Tools/Tools.h"

#include "Persistence/UndoManager.h"

#include <QPlainTextEdit>
#include <QTest>
#include <QUndoStack>

#include <memory>

namespace {

struct StampPane
{
    UndoManager undo;
    CanvasPane pane{CanvasPane::drawing(3, &undo)};

    StampPane() { pane.view->setScaleFactor(1); }
    CanvasController& canvas() { return *pane.canvas; }
    MarkupCollection& collection() { return *pane.collection; }
    QWidget* overlay() { return pane.overlay; }
    QPointF at(const PagePoint& p) { return pane.overlayPointOf(p, 0); }
    void add(const Markup& markup)
    {
        collection().add(markup, QStringLiteral("Add"));
        undo.closeGroup();
    }
    int steps() const { return undo.stack()->index(); }
    void calibrate(double mmPerPoint)
    {
        PageMetadata metadata;
        metadata.calibrations = {PageCalibration{mmPerPoint}};
        collection().setMetadata(metadata, 0, QStringLiteral("Calibrate page"));
        undo.closeGroup();
    }
    QList<Markup> selected() { return canvas().selectedMarkups(); }
};

// A stamp of one 60 × 80 rectangle.
SavedTool boxStamp()
{
    return SavedTool::capturing(QStringLiteral("Box"), ToolPlacementMode::stamp,
                                {CanvasPane::rectangle(0, 0, 0, 60, 80)}, 0);
}

PageRect boundsOf(const QList<Markup>& markups)
{
    return SavedTool::combinedBounds(markups);
}

} // namespace

class TestCanvasStamps : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestSettingsStore> m_store;

private slots:
    void initTestCase() { m_store = std::make_unique<TestSettingsStore>(); }
    void cleanup() { LibraryController::shared().replaceLibrary(ToolLibrary::makeDefault()); }

    // Digit 1 arms the first tool of the active user set; a click places it under
    // "Place Box" and uses the stamp up; the library remembers it was used.
    void aDigitArmsAndAClickPlaces()
    {
        StampPane p;
        ToolSet set;
        set.name = QStringLiteral("Mine");
        set.tools = {boxStamp()};
        LibraryController::shared().replaceLibrary(ToolLibrary{1, {set}, set.id});
        QTest::keyClick(p.pane.view.get(), Qt::Key_1);
        QVERIFY(p.canvas().armedStamp());
        QCOMPARE(p.canvas().activeTool(), static_cast<ToolController*>(p.canvas().stampController()));

        OverlayInput::hover(p.overlay(), p.at({200, 200}));
        QVERIFY(!p.canvas().activeTool()->previewBounds().isEmpty());
        const int before = p.steps();
        OverlayInput::click(p.overlay(), p.at({200, 200}));
        p.undo.closeGroup();
        QCOMPARE(p.steps(), before + 1);
        QCOMPARE(p.undo.undoActionName(), QStringLiteral("Place Box"));
        QVERIFY(!p.canvas().armedStamp());
        const QList<Markup> placed = p.selected();
        QCOMPARE(placed.size(), 1);
        const PageRect bounds = boundsOf(placed);
        QCOMPARE(bounds.width, 60.0);
        QCOMPARE(bounds.x + bounds.width / 2, 200.0);
        QCOMPARE(LibraryController::shared().recentTools().first().id, set.tools.first().id);
    }

    void aDragSizesTheStamp_data()
    {
        QTest::addColumn<double>("drag");
        QTest::addColumn<double>("width");
        QTest::newRow("100 points: half diagonal 50") << 100.0 << 120.0;
        QTest::newRow("within the threshold: click scale") << 5.0 << 60.0;
        QTest::newRow("just beyond: not below 0.05") << 7.0 << 60 * (7.0 / 50);
    }

    void aDragSizesTheStamp()
    {
        QFETCH(double, drag);
        QFETCH(double, width);
        StampPane p;
        p.canvas().armStamp(boxStamp());
        OverlayInput::drag(p.overlay(), p.at({300, 200}), p.at({300 + drag, 200}));
        const QList<Markup> placed = p.selected();
        QCOMPARE(placed.size(), 1);
        QVERIFY(qAbs(boundsOf(placed).width - width) < 0.01);
        QCOMPARE(static_cast<StampTool*>(p.canvas().stampController())->dragScale({0, 0}, {0.1, 0}), 1.0);
    }

    void theSmallestDragScaleIsFiveHundredths()
    {
        StampPane p;
        // A large stamp: a drag just past the threshold would give less than 0.05.
        p.canvas().armStamp(SavedTool::capturing(QStringLiteral("Slab"), ToolPlacementMode::stamp,
                                                 {CanvasPane::rectangle(0, 0, 0, 600, 800)}, 0));
        QCOMPARE(static_cast<StampTool*>(p.canvas().stampController())->dragScale({0, 0}, {7, 0}), 0.05);
    }

    void escapeDisarms()
    {
        StampPane p;
        p.canvas().armStamp(boxStamp());
        OverlayInput::hover(p.overlay(), p.at({200, 200}));
        QTest::keyClick(p.pane.view.get(), Qt::Key_Escape);
        QVERIFY(!p.canvas().armedStamp());
        QVERIFY(p.canvas().activeTool()->previewBounds().isEmpty());
        OverlayInput::click(p.overlay(), p.at({200, 200}));
        QVERIFY(p.collection().all().isEmpty());
    }

    void aPromptMarkupOpensTheEditorWithItsTextSelected()
    {
        StampPane p;
        const SavedTool tool = SavedTool::capturing(
            QStringLiteral("Door tag"), ToolPlacementMode::stamp,
            {CanvasPane::rectangle(0, 0, 0, 40, 40), textMarkup(0, PageRect{5, 5, 30, 14}, QStringLiteral("D01"))}, 0);
        QVERIFY(tool.promptMarkupID);
        p.canvas().armStamp(tool);
        OverlayInput::click(p.overlay(), p.at({250, 150}));
        PaneTextEdit* session = p.canvas().textSession();
        QVERIFY(session);
        QVERIFY(session->commitsOnReturn);
        QCOMPARE(session->editor()->textCursor().selectedText(), QStringLiteral("D01"));
    }

    // A detail captured at 1:50 lands at half size on a sheet at 1:100, at its stored
    // size on an uncalibrated one.
    void aDetailKeepsItsTrueSize()
    {
        for (const bool calibrated : {true, false}) {
            StampPane p;
            if (calibrated)
                p.calibrate(100 * 25.4 / 72);
            Markup drawn = CanvasPane::rectangle(0, 0, 0, 100, 40);
            drawn.snipSourceMMPerPoint = 50 * 25.4 / 72;
            const DetailRecord detail = DetailRecord::capturing(QStringLiteral("Eave"), {drawn}, 0, std::nullopt,
                                                                std::nullopt, std::nullopt, 0, {});
            p.canvas().armDetail(detail);
            QVERIFY(qAbs(p.canvas().stampClickScale({200, 200}, 0) - (calibrated ? 0.5 : 1.0)) < 1e-9);
            OverlayInput::click(p.overlay(), p.at({200, 200}));
            QVERIFY(qAbs(boundsOf(p.selected()).width - (calibrated ? 50.0 : 100.0)) < 1e-6);
            QVERIFY(LibraryController::shared().recentTools().isEmpty() ||
                    LibraryController::shared().recentTools().first().id != detail.id);
        }
    }

    // A section is armed at the working scale and lands at the true size of the scale at the
    // click; without a scale nothing is armed. It is not recorded as a used library tool.
    void aSectionLandsAtTrueSize()
    {
        StampPane p;
        const SteelProfiles::Section section = SteelProfiles::all().first();
        p.canvas().armProfileStamp(section.designation);
        QVERIFY(!p.canvas().armedStamp()); // no calibration yet
        const double hundred = 100 * 25.4 / 72;
        p.calibrate(hundred);
        p.canvas().armProfileStamp(section.designation);
        QVERIFY(p.canvas().armedStamp());
        QCOMPARE(p.canvas().adHocStampID(), p.canvas().armedStamp()->id);
        // Inside a group at 1:50 the click point's scale governs the size.
        Markup frame = CanvasPane::rectangle(0, 100, 100, 300, 200);
        frame.groupID = QUuid::createUuid();
        frame.groupMMPerPoint = hundred / 2;
        p.add(frame);
        OverlayInput::click(p.overlay(), p.at({250, 200}));
        const QList<Markup> placed = p.selected();
        QCOMPARE(placed.size(), 1);
        const QSizeF envelope = SteelProfiles::envelope(section.outline);
        const PageRect box = placed.first().geometryBounds();
        QVERIFY(qAbs(box.width - envelope.width() / (hundred / 2)) < 1e-6);
        QVERIFY(qAbs(box.height - envelope.height() / (hundred / 2)) < 1e-6);

        // Inside a group whose scale is so small that the box would run past every number,
        // the click places nothing.
        Markup tiny = CanvasPane::rectangle(0, 400, 400, 200, 200);
        tiny.groupID = QUuid::createUuid();
        tiny.groupMMPerPoint = 1e-307;
        p.add(tiny);
        p.canvas().armProfileStamp(section.designation);
        QVERIFY(p.canvas().armedStamp());
        const qsizetype count = p.collection().markups(0).size();
        const int steps = p.steps();
        OverlayInput::click(p.overlay(), p.at({500, 500}));
        QCOMPARE(p.collection().markups(0).size(), count);
        QCOMPARE(p.steps(), steps);
    }

    // A length measurement of a library tool takes the scale of the edited group it is
    // placed into; outside any group on an uncalibrated sheet it keeps its stored scale.
    void placedMeasurementsTakeTheGoverningScale()
    {
        StampPane p;
        Markup length = makeMarkup(MarkupKind::measurement, {{0, 0}, {50, 0}});
        length.measurement = MeasurementInfo::make(MeasurementType::length, 3.0, MeasurementUnit::millimetres);
        const SavedTool tool = SavedTool::capturing(QStringLiteral("Span"), ToolPlacementMode::stamp, {length}, 0);
        p.canvas().armStamp(tool);
        OverlayInput::click(p.overlay(), p.at({200, 100}));
        QCOMPARE(p.selected().first().measurement->mmPerPoint, 3.0);
        p.canvas().select({});
        p.canvas().groupSelectedMarkups();
        QVERIFY(p.canvas().setGroupScale(5.0, *p.canvas().editingGroupID()));
        p.canvas().armStamp(tool);
        OverlayInput::click(p.overlay(), p.at({200, 300}));
        QCOMPARE(p.selected().first().measurement->mmPerPoint, 5.0);
        QCOMPARE(p.selected().first().groupMMPerPoint, 5.0);
    }

    void aStampPlacedIntoAnEditedGroupJoinsIt()
    {
        StampPane p;
        p.canvas().groupSelectedMarkups(); // nothing selected: a new empty group
        const QUuid group = *p.canvas().editingGroupID();
        p.canvas().armStamp(boxStamp());
        OverlayInput::click(p.overlay(), p.at({200, 200}));
        QCOMPARE(p.selected().first().groupID, group);
    }

    // Create similar: one drawn markup arms its tool with its look until another tool
    // is picked; a symbol or two lines arm a similar stamp; a legend is not offered.
    void createSimilar()
    {
        StampPane p;
        Markup dashed = CanvasPane::rectangle(0, 50, 50, 60, 40);
        dashed.style.color = MarkupColor{1, 0, 0, 1};
        dashed.style.linePattern = LinePattern::dashed;
        p.add(dashed);
        p.canvas().select({dashed.id});
        QVERIFY(p.canvas().canCreateSimilarToSelection());
        p.canvas().createSimilarToSelection();
        QCOMPARE(p.canvas().activeToolKind(), ToolKind::rectangle);
        QCOMPARE(p.canvas().transientStyle()->style, dashed.style);
        OverlayInput::drag(p.overlay(), p.at({300, 100}), p.at({360, 160}));
        QCOMPARE(p.selected().first().style, dashed.style);
        p.canvas().setActiveToolKind(ToolKind::line);
        QVERIFY(!p.canvas().transientStyle());

        Markup symbol = makeMarkup(MarkupKind::symbol, {{400, 300}, {430, 330}});
        p.add(symbol);
        p.canvas().setActiveToolKind(ToolKind::select);
        p.canvas().select({symbol.id});
        p.canvas().createSimilarToSelection();
        QVERIFY(p.canvas().armedStamp());
        QVERIFY(p.canvas().armedStamp()->name.startsWith(QStringLiteral("similar ")));
        QCOMPARE(p.canvas().adHocStampID(), p.canvas().armedStamp()->id);
        p.canvas().disarmStamp();

        Markup a = makeMarkup(MarkupKind::line, {{10, 300}, {60, 300}});
        Markup b = makeMarkup(MarkupKind::line, {{10, 320}, {60, 320}});
        p.add(a);
        p.add(b);
        p.canvas().select({a.id, b.id});
        p.canvas().createSimilarToSelection();
        QCOMPARE(p.canvas().armedStamp()->name, QStringLiteral("similar markups"));
        p.canvas().disarmStamp();

        Markup legend = textMarkup(0, PageRect{450, 20, 100, 40}, QString());
        MeasurementInfo info;
        info.type = MeasurementType::legend;
        legend.measurement = info;
        p.add(legend);
        p.canvas().select({a.id, legend.id});
        QVERIFY(!p.canvas().canCreateSimilarToSelection());
    }

    void similarStampNames_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("name");
        QTest::newRow("labelled") << 1 << "Door"
                                  << "similar Door";
        QTest::newRow("by type") << 1 << ""
                                 << "similar rectangle";
        QTest::newRow("several") << 3 << "Door"
                                 << "similar markups";
    }

    void similarStampNames()
    {
        QFETCH(int, count);
        QFETCH(QString, label);
        QFETCH(QString, name);
        QList<Markup> markups;
        for (int i = 0; i < count; ++i) {
            Markup markup = CanvasPane::rectangle(0, 10 * i, 10);
            if (!label.isEmpty())
                markup.label = label;
            markups.append(markup);
        }
        QCOMPARE(CanvasController::similarStampName(markups), name);
    }

    // A red 3 pt rectangle's look onto a symbol: colour and opacity only; again: no step;
    // a pinned topmost markup blocks the one beneath.
    void formatPainter()
    {
        StampPane p;
        Markup source = CanvasPane::rectangle(0, 20, 20, 60, 40);
        source.style.color = MarkupColor{1, 0, 0, 1};
        source.style.lineWidth = 3;
        source.style.opacity = 0.8;
        Markup symbol = makeMarkup(MarkupKind::symbol, {{200, 200}, {240, 240}});
        symbol.style.lineWidth = 1;
        p.add(source);
        p.add(symbol);
        p.canvas().select({source.id});
        p.canvas().armFormatPainter();
        QVERIFY(p.canvas().formatPainter());
        QCOMPARE(p.canvas().activeTool(), static_cast<ToolController*>(p.canvas().formatPainterController()));

        const int before = p.steps();
        OverlayInput::click(p.overlay(), p.at({220, 220}));
        p.undo.closeGroup();
        QCOMPARE(p.steps(), before + 1);
        QCOMPARE(p.undo.undoActionName(), QStringLiteral("Apply format"));
        const Markup painted = *p.collection().markup(symbol.id);
        QCOMPARE(painted.style.color, source.style.color);
        QCOMPARE(painted.style.opacity, 0.8);
        QCOMPARE(painted.style.lineWidth, 1.0);
        OverlayInput::click(p.overlay(), p.at({220, 220}));
        p.undo.closeGroup();
        QCOMPARE(p.steps(), before + 1);

        // A pinned rectangle over a plain one: the click changes nothing.
        Markup under = CanvasPane::rectangle(0, 300, 100, 80, 80);
        Markup pinned = CanvasPane::rectangle(0, 300, 100, 80, 80);
        pinned.pinned = true;
        p.add(under);
        p.add(pinned);
        OverlayInput::click(p.overlay(), p.at({300, 140}));
        p.undo.closeGroup();
        QCOMPARE(p.steps(), before + 3);
        QCOMPARE(*p.collection().markup(under.id), under);
        QVERIFY(p.canvas().formatPainter()); // still on
        QTest::keyClick(p.pane.view.get(), Qt::Key_Escape);
        QVERIFY(!p.canvas().formatPainter());
    }
};

QTEST_MAIN(TestCanvasStamps)
#include "TestCanvasStamps.moc"
