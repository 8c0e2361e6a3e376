#include "CanvasPane.h"
#include "OverlayInput.h"
#include "TestSettingsStore.h"

#include "Canvas/PaneTextEdit.h"
#include "Canvas/PaneTypedEntry.h"
#include "Canvas/ToolRegistry.h"
#include "Measuring/MeasureTools.h"
#include "Snips/PolygonSnipTool.h"
#include "Snips/SnipTool.h"
#include "Tools/CalloutTool.h"
#include "Tools/CloudTool.h"
#include "Tools/FreehandTool.h"
#include "Tools/MoveCopyBar.h"
#include "Tools/MoveCopySession.h"
#include "Tools/MoveCopyTool.h"
#include "Tools/PolyTool.h"
#include "Tools/SelectTool.h"
#include "Tools/ShapeTool.h"
#include "Tools/TableTool.h"
#include "Tools/TextEditingSession.h"
#include "Tools/TextHighlightTool.h"
#include "Tools/TextTool.h"
#include "Tools/Tools.h"
#include "Tools/TriangleTool.h"

#include <QTest>

#include <memory>

Q_DECLARE_METATYPE(ToolKind)

namespace {

// Puts a factory in place for a kind (an empty one removes the kind's entry) and restores
// the registered one when it goes, so that no other test sees the change.
class FactoryInPlace
{
public:
    FactoryInPlace(ToolKind kind, ToolRegistry::Factory factory)
        : m_kind(kind), m_previous(ToolRegistry::setFactory(kind, std::move(factory)))
    {
    }
    ~FactoryInPlace() { ToolRegistry::setFactory(m_kind, std::move(m_previous)); }
    FactoryInPlace(const FactoryInPlace&) = delete;
    FactoryInPlace& operator=(const FactoryInPlace&) = delete;

private:
    ToolKind m_kind;
    ToolRegistry::Factory m_previous;
};

// A tool that records the operations that reached it.
class RecordingTool : public ToolController
{
public:
    using ToolController::ToolController;
    QStringList calls;
    void mouseDown(const PagePoint&, const PointerEvent&) override { calls << "down"; }
    void mouseDragged(const PagePoint&, const PointerEvent&) override { calls << "drag"; }
    void mouseUp(const PagePoint&, const PointerEvent&) override { calls << "up"; }
    void cancel() override { calls << "cancel"; }
};

template <typename Tool> bool isA(ToolController* tool)
{
    return dynamic_cast<Tool*>(tool) != nullptr;
}

// Whether tool is the one the program has for kind: its class, and for a class that draws
// several kinds, the kind it was made for. No default: a new kind must be named here.
bool isToolOfKind(ToolController* tool, ToolKind kind)
{
    switch (kind) {
    case ToolKind::select:
        return isA<SelectTool>(tool);
    case ToolKind::text:
        return isA<TextTool>(tool);
    case ToolKind::callout:
        return isA<CalloutTool>(tool);
    case ToolKind::pen:
    case ToolKind::highlighter:
        return isA<FreehandTool>(tool) && static_cast<FreehandTool*>(tool)->kind() == kind;
    case ToolKind::textHighlight:
        return isA<TextHighlightTool>(tool);
    case ToolKind::line:
    case ToolKind::arrow:
    case ToolKind::rectangle:
    case ToolKind::ellipse:
        return isA<ShapeTool>(tool) && static_cast<ShapeTool*>(tool)->kind() == kind;
    case ToolKind::polyline:
    case ToolKind::polygon:
        return isA<PolyTool>(tool) && static_cast<PolyTool*>(tool)->kind() == kind;
    case ToolKind::triangle:
        return isA<TriangleTool>(tool);
    case ToolKind::cloud:
        return isA<CloudTool>(tool);
    case ToolKind::table:
        return isA<TableTool>(tool);
    case ToolKind::snip:
        return isA<SnipTool>(tool);
    case ToolKind::snipPolygon:
        return isA<PolygonSnipTool>(tool);
    case ToolKind::measureLength:
        return isA<MeasureLengthTool>(tool);
    case ToolKind::measurePath:
        return isA<MeasurePathTool>(tool);
    case ToolKind::measureArea:
        return isA<MeasureAreaTool>(tool);
    case ToolKind::count:
        return isA<CountTool>(tool);
    }
    return false;
}

} // namespace

class TestToolRegistry : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestSettingsStore> m_store;

private slots:
    void initTestCase() { m_store = std::make_unique<TestSettingsStore>(); }

    // Each tool enters the registry from its own folder as the library loads; the canvas,
    // which names none of them, gets each kind's own tool when the user picks it.
    void everyToolKindGetsItsOwnTool_data()
    {
        QTest::addColumn<ToolKind>("kind");
        for (ToolKind kind : allCases<ToolKind>())
            QTest::newRow(qPrintable(storedName(kind))) << kind;
    }
    void everyToolKindGetsItsOwnTool()
    {
        QFETCH(ToolKind, kind);
        QTest::failOnWarning(QRegularExpression(QStringLiteral("No tool is registered")));
        QVERIFY(ToolRegistry::isRegistered(kind));
        CanvasPane pane(CanvasPane::drawing(1));
        pane.canvas->setActiveToolKind(kind);
        ToolController* tool = pane.canvas->activeTool();
        QVERIFY(tool);
        QVERIFY(isToolOfKind(tool, kind));
        QCOMPARE(tool->canvas(), pane.canvas.get());
        QCOMPARE(pane.canvas->tool(kind), tool);
    }

    // What the pane runs without naming it comes from the folders that own it: the special
    // tools (the armed stamp, the move/copy instrument, the format painter), the in-place
    // text edit a double click opens on a stored text, and the typed-entry bar. A missing
    // registration would leave the stamp, the instrument or the editing of a text dead.
    void theSpecialToolsTextEditsAndTypedEntryAreRegistered()
    {
        QTest::failOnWarning(QRegularExpression(QStringLiteral("No tool is registered")));
        CanvasPane pane(CanvasPane::drawing(1));
        QVERIFY(isA<StampTool>(pane.canvas->stampController()));
        QVERIFY(isA<FormatPainterTool>(pane.canvas->formatPainterController()));
        // The instrument brings its own tool, and the sheet view's "Copy as instance" reaches
        // it through the entry it installs.
        QVERIFY(CanvasController::instrumentEntry().begin && CanvasController::instrumentEntry().canBegin);
        pane.canvas->addMarkup(CanvasPane::rectangle(0, 10, 10), QStringLiteral("Add rectangle"));
        QVERIFY(
            CanvasController::instrumentEntry().canBegin(*pane.canvas, CanvasController::MoveCopyMode::copyInstance));
        CanvasController::instrumentEntry().begin(*pane.canvas, CanvasController::MoveCopyMode::copyInstance);
        QVERIFY(pane.canvas->session<MoveCopySession>());
        QVERIFY(isA<MoveCopyTool>(pane.canvas->activeTool()));
        pane.canvas->endSession<MoveCopySession>();

        Markup text = CanvasPane::rectangle(0, 100, 100);
        text.kind = MarkupKind::text;
        text.text = QStringLiteral("Beam B1");
        pane.canvas->addMarkup(text, QStringLiteral("Add text"));
        pane.canvas->beginEditingText(text.id);
        QVERIFY(qobject_cast<TextEditingSession*>(pane.canvas->textSession()));
        QCOMPARE(pane.canvas->textSession()->existing()->id, text.id);
        pane.canvas->textSession()->cancel();

        QVERIFY(PaneTypedEntry::hooks().make && PaneTypedEntry::hooks().anchor);
        QWidget parent;
        std::unique_ptr<QWidget> bar(PaneTypedEntry::hooks().make(pane.canvas.get(), &parent));
        QVERIFY(qobject_cast<MoveCopyBar*>(bar.get()));
        QVERIFY(PaneTypedEntry::of(bar.get()));
    }

    // A kind nobody registered gets a tool that does nothing: the user's presses, drags,
    // double clicks and keys on the sheet change nothing and break nothing, and the canvas's
    // own uses of the kind's tool (the properties bar's "Add note" arms the select tool) find
    // no tool of the class they expect and do nothing either.
    void anUnregisteredKindGetsAToolThatDoesNothing()
    {
        const FactoryInPlace unregistered(ToolKind::select, {});
        QVERIFY(!ToolRegistry::isRegistered(ToolKind::select));
        // Once, for the one tool the pane makes for the kind and keeps.
        QTest::ignoreMessage(QtWarningMsg, "No tool is registered for the select tool kind; it does nothing");

        CanvasPane pane(CanvasPane::drawing(1));
        const Markup cloud = makeMarkup(MarkupKind::cloud, {{100, 100}, {200, 100}, {200, 180}});
        pane.canvas->addMarkup(cloud, QStringLiteral("Add cloud"));
        const Markup box = CanvasPane::rectangle(0, 300, 200);
        pane.canvas->addMarkup(box, QStringLiteral("Add rectangle"));
        const QList<Markup> before = sortedById(pane.collection->markups(0));

        ToolController* tool = pane.canvas->tool(ToolKind::select);
        QVERIFY(tool);
        QVERIFY(!isA<SelectTool>(tool));
        QCOMPARE(pane.canvas->activeTool(), tool);

        const QPointF onBox = pane.overlayPointOf({310, 210}, 0);
        OverlayInput::drag(pane.overlay, onBox, onBox + QPointF(60, 40));
        OverlayInput::waitPastDoubleClick();
        for (int click = 0; click < 2; ++click) {
            OverlayInput::press(pane.overlay, onBox);
            OverlayInput::release(pane.overlay, onBox);
        }
        QTest::keyClick(pane.view.get(), Qt::Key_Return);
        QTest::keyClick(pane.view.get(), Qt::Key_Escape);
        QVERIFY(!tool->hasWorkInProgress());

        pane.canvas->select({cloud.id});
        pane.canvas->beginAddCloudNote();
        QVERIFY(!pane.canvas->activeTool()->hasWorkInProgress());

        QCOMPARE(sortedById(pane.collection->markups(0)), before);
    }

    // A factory put in place for a kind is what a canvas then makes for it, and the user's
    // drag on the sheet reaches that tool; once the registered factory is back, the canvas
    // makes the program's tool again.
    void theCanvasUsesTheFactoryInTheRegistry()
    {
        QList<ToolKind> madeFor;
        RecordingTool* made = nullptr;
        {
            const FactoryInPlace fake(ToolKind::rectangle, [&](CanvasController* canvas, ToolKind kind) {
                madeFor << kind;
                auto tool = std::make_unique<RecordingTool>(canvas);
                made = tool.get();
                return tool;
            });
            CanvasPane pane(CanvasPane::drawing(1));
            pane.canvas->setActiveToolKind(ToolKind::rectangle);
            const QPointF from = pane.overlayPointOf({100, 100}, 0);
            OverlayInput::drag(pane.overlay, from, from + QPointF(80, 50));

            QCOMPARE(madeFor, QList<ToolKind>{ToolKind::rectangle});
            QVERIFY(made);
            QCOMPARE(made->canvas(), pane.canvas.get());
            QCOMPARE(pane.canvas->activeTool(), made);
            QCOMPARE(made->calls, (QStringList{"down", "drag", "drag", "up"}));
            QVERIFY(pane.collection->markups(0).isEmpty());
        }
        CanvasPane pane(CanvasPane::drawing(1));
        QVERIFY(isToolOfKind(pane.canvas->tool(ToolKind::rectangle), ToolKind::rectangle));
        QCOMPARE(madeFor.size(), 1);
    }
};

QTEST_MAIN(TestToolRegistry)
#include "TestToolRegistry.moc"
