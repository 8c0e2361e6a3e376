#include "CanvasPane.h"
#include "OverlayInput.h"
#include "TestSettingsStore.h"

#include "Canvas/PaneSession.h"
#include "Canvas/ToolController.h"
#include "Foundation/AppSettings.h"
#include "Tools/TextEditingSession.h"

#include "Persistence/UndoManager.h"

#include <QPainter>
#include <QPlainTextEdit>
#include <QTest>

#include <memory>

// The canvas hosts sessions through their interface alone: these fake sessions stand for
// any feature's.

namespace {

// What the fakes did, in order, shared by all of them in one test.
using Log = QStringList;

class LoggingTool : public ToolController
{
public:
    LoggingTool(CanvasController* canvas, Log& log, QString name) : ToolController(canvas), m_log(log), m_name(name) {}
    void mouseDown(const PagePoint&, const PointerEvent&) override { m_log.append(m_name + QStringLiteral(" press")); }
    void drawOverlay(QPainter&) override { m_log.append(m_name + QStringLiteral(" preview")); }

private:
    Log& m_log;
    QString m_name;
};

class FakeSession : public PaneSession
{
public:
    FakeSession(CanvasController& canvas, Log& log, QString name, int escapeRank)
        : PaneSession(canvas), m_log(log), m_name(name), m_escapeRank(escapeRank)
    {
    }

    bool lendsTool = false;
    int rankOfTool = 500;
    bool takesEscape = true;
    bool survivesPages = true;
    std::optional<int> sheet;

    ToolController* tool() override
    {
        if (!lendsTool)
            return nullptr;
        if (!m_tool)
            m_tool = std::make_unique<LoggingTool>(&canvas(), m_log, m_name);
        return m_tool.get();
    }
    int toolRank() const override { return rankOfTool; }
    int escapeRank() const override { return m_escapeRank; }
    bool escape() override { return takesEscape && PaneSession::escape(); }
    void draw(QPainter&, Layer layer) override
    {
        m_log.append(m_name + (layer == Layer::beneathMarkups ? QStringLiteral(" beneath") : QStringLiteral(" above")));
    }
    bool survivesPageStructureChange() const override { return survivesPages; }
    std::optional<int> boundSheet() const override { return sheet; }

protected:
    void end() override { m_log.append(m_name + QStringLiteral(" end")); }

private:
    Log& m_log;
    QString m_name;
    int m_escapeRank;
    std::unique_ptr<LoggingTool> m_tool;
};

// Subclasses make each fake a kind of its own: a pane runs one session of a kind.
class SessionA : public FakeSession
{
    using FakeSession::FakeSession;
};
class SessionB : public FakeSession
{
    using FakeSession::FakeSession;
};
class SessionC : public FakeSession
{
    using FakeSession::FakeSession;
};

struct SessionPane
{
    UndoManager undo;
    CanvasPane pane;
    Log log;

    SessionPane() : pane(CanvasPane::drawing(3, &undo))
    {
        pane.view->goToPage(0);
        pane.view->activateWindow();
        (void)QTest::qWaitForWindowActive(pane.view.get());
        pane.view->setFocus();
        CanvasPane::settle();
    }
    CanvasController& canvas() { return *pane.canvas; }
    template <typename Session> Session* start(const QString& name, int escapeRank)
    {
        return canvas().startSession(std::make_unique<Session>(canvas(), log, name, escapeRank));
    }
    void escape()
    {
        QTest::keyClick(pane.view.get(), Qt::Key_Escape);
        CanvasPane::settle();
    }
};

} // namespace

class TestPaneSession : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestSettingsStore> m_store;

private slots:
    void initTestCase()
    {
        m_store = std::make_unique<TestSettingsStore>();
        AppSettings::instance().setValue(AppSettings::snapToLineworkKey, false);
    }

    // A session's tool takes the pointer ahead of the picked tool kind, the lowest rank
    // first, and gives it back once the session lends none or ends.
    void aSessionsToolWinsThePointer()
    {
        SessionPane p;
        p.canvas().setActiveToolKind(ToolKind::rectangle);
        ToolController* picked = p.canvas().activeTool();
        auto* late = p.start<SessionA>(QStringLiteral("late"), 300);
        auto* early = p.start<SessionB>(QStringLiteral("early"), 310);
        QCOMPARE(p.canvas().activeTool(), picked);

        late->lendsTool = true;
        late->rankOfTool = 90;
        early->lendsTool = true;
        early->rankOfTool = 20;
        OverlayInput::click(p.pane.overlay, p.pane.overlayPointOf({100, 100}, 0));
        QCOMPARE(p.log.filter(QStringLiteral("press")), QStringList{QStringLiteral("early press")});
        QCOMPARE(p.pane.collection->markups(0).size(), 0); // the rectangle tool saw nothing

        p.canvas().endSession(early);
        QCOMPARE(p.canvas().activeTool(), late->tool());
        late->lendsTool = false;
        QCOMPARE(p.canvas().activeTool(), picked);
    }

    // Escape walks the running sessions by their rank, the pane's own steps between them:
    // a tool's work in progress before calibration's rank, the selection after the snips'.
    void escapeEndsSessionsInTheirOrder()
    {
        SessionPane p;
        const Markup box = CanvasPane::rectangle(0, 100, 100);
        p.pane.collection->add(box, QStringLiteral("Add"));
        p.canvas().select({box.id});
        auto* search = p.start<SessionA>(QStringLiteral("search"), PaneSession::search);
        p.start<SessionB>(QStringLiteral("calibration"), PaneSession::calibration);
        auto* declining = p.start<SessionC>(QStringLiteral("declining"), PaneSession::watermark);
        declining->takesEscape = false;

        p.escape();
        QCOMPARE(p.canvas().sessions(), (QList<PaneSession*>{search, declining}));
        p.escape();
        QCOMPARE(p.canvas().sessions(), QList<PaneSession*>{declining});
        QCOMPARE(p.canvas().selectedIDs(), QSet<QUuid>{box.id});
        p.escape();
        QVERIFY(p.canvas().selectedIDs().isEmpty());
        QCOMPARE(p.log.filter(QStringLiteral("end")),
                 (QStringList{QStringLiteral("calibration end"), QStringLiteral("search end")}));
        QCOMPARE(p.canvas().sessions(), QList<PaneSession*>{declining});

        // A tool's work in progress goes before any session ranked after it.
        p.canvas().setActiveToolKind(ToolKind::polyline);
        OverlayInput::click(p.pane.overlay, p.pane.overlayPointOf({100, 100}, 0));
        QVERIFY(p.canvas().activeTool()->hasWorkInProgress());
        auto* again = p.start<SessionB>(QStringLiteral("again"), PaneSession::calibration);
        p.escape();
        QVERIFY(!p.canvas().activeTool()->hasWorkInProgress());
        QCOMPARE(p.canvas().session<SessionB>(), again);
        p.escape();
        QVERIFY(!p.canvas().session<SessionB>());
    }

    // A change of the drawing's sheets ends the sessions that do not survive it; a second
    // session of a kind replaces the first, which is ended.
    void pageChangesAndReplacementsEndSessions()
    {
        SessionPane p;
        auto* keeps = p.start<SessionA>(QStringLiteral("keeps"), 300);
        auto* goes = p.start<SessionB>(QStringLiteral("goes"), 300);
        goes->survivesPages = false;
        p.pane.collection->rotatePages({1}, 1, QStringLiteral("Rotate"));
        CanvasPane::settle();
        QCOMPARE(p.canvas().sessions(), QList<PaneSession*>{keeps});
        // An ended session is freed once the event under way is handled: it is read only
        // through what it logged.
        QVERIFY(p.log.contains(QStringLiteral("goes end")));

        auto* second = p.start<SessionA>(QStringLiteral("second"), 300);
        QCOMPARE(p.canvas().sessions(), QList<PaneSession*>{second});
        QCOMPARE(p.log.filter(QStringLiteral("end")),
                 (QStringList{QStringLiteral("goes end"), QStringLiteral("keeps end")}));
    }

    // A session holding a page index ends whenever the sheets move: before a sheet command
    // and again when undo or redo moves them back, since the index then names another sheet.
    // A new sheet name moves nothing and ends nothing.
    void sessionsHoldingPageIndicesEndOnEverySheetMove()
    {
        SessionPane p;
        const auto startBound = [&p] {
            auto* bound = p.start<SessionA>(QStringLiteral("bound"), 300);
            bound->sheet = 0;
            auto* declining = p.start<SessionB>(QStringLiteral("declining"), 300);
            declining->survivesPages = false;
            p.start<SessionC>(QStringLiteral("free"), 300);
        };
        const auto running = [&p] {
            QStringList names;
            for (PaneSession* session : p.canvas().sessions()) {
                if (dynamic_cast<SessionA*>(session))
                    names.append(QStringLiteral("bound"));
                else if (dynamic_cast<SessionB*>(session))
                    names.append(QStringLiteral("declining"));
                else if (dynamic_cast<SessionC*>(session))
                    names.append(QStringLiteral("free"));
            }
            return names;
        };

        startBound();
        p.pane.collection->renamePage(1, QStringLiteral("S-201"), QStringLiteral("Rename sheet"));
        CanvasPane::settle();
        QCOMPARE(running(),
                 (QStringList{QStringLiteral("bound"), QStringLiteral("declining"), QStringLiteral("free")}));

        p.canvas().prepareForPageChanges();
        QCOMPARE(running(), QStringList{QStringLiteral("free")});
        p.pane.collection->movePages({2}, 0, QStringLiteral("Move sheet"));
        CanvasPane::settle();

        startBound();
        QVERIFY(p.undo.undo());
        CanvasPane::settle();
        QCOMPARE(running(), QStringList{QStringLiteral("free")});

        startBound();
        QVERIFY(p.undo.redo());
        CanvasPane::settle();
        QCOMPARE(running(), QStringList{QStringLiteral("free")});
    }

    // Sessions draw in their place: beneath the markups, then the tool's preview, then above it.
    void aSessionDrawsInItsPlaceInTheOrder()
    {
        SessionPane p;
        p.canvas().setActiveToolKind(ToolKind::select);
        auto* session = p.start<SessionA>(QStringLiteral("s"), 300);
        session->lendsTool = true;
        QImage image(p.pane.overlay->size(), QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&image);
        p.log.clear();
        p.canvas().drawOverlayContent(painter);
        QCOMPARE(p.log,
                 (QStringList{QStringLiteral("s beneath"), QStringLiteral("s preview"), QStringLiteral("s above")}));
    }

    // Starting a session commits the text being typed first.
    void startingASessionCommitsAnOpenTextEdit()
    {
        SessionPane p;
        p.canvas().setActiveToolKind(ToolKind::text);
        OverlayInput::click(p.pane.overlay, p.pane.overlayPointOf({100, 300}, 0));
        QVERIFY(p.canvas().textSession());
        QTest::keyClicks(p.canvas().textSession()->editor(), QStringLiteral("Beam B1"));
        p.start<SessionA>(QStringLiteral("s"), 300);
        QVERIFY(!p.canvas().textSession());
        const QList<Markup> markups = p.pane.collection->markups(0);
        QCOMPARE(markups.size(), 1);
        QCOMPARE(markups[0].text, std::optional<QString>(QStringLiteral("Beam B1")));
    }
};

QTEST_MAIN(TestPaneSession)
#include "TestPaneSession.moc"
