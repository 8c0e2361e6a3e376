// The scripted overlay run inside the test's own process, watched through its observer:
// each of its three rounds moves the added layer on from where the round before left it, by
// the offset its clicks ask for, and nothing of the drawing changes; a run that cannot
// start ends with 2; while the environment asks for a run, launch opens nothing else and
// closing the last drawing brings up no Drawings window.
#include "ShellTestSupport.h"
#include "TestMarkups.h"

#include "Canvas/CanvasController.h"
#include "Canvas/MarkupOverlayView.h"
#include "Overlay/OverlaySession.h"
#include "Shell/LastSession.h"
#include "Shell/OverlaySelfTest.h"
#include "Shell/SplitController.h"

#include "Persistence/MarkupCollection.h"
#include "Persistence/MarkupStore.h"

#include <QTransform>

#include <optional>

namespace {

bool drawingsWindowShown()
{
    QWidget* window = RecentDrawingsWindow::shared().window();
    return window && window->isVisible();
}

// Where the layer lay and how far its clicks were to carry it, when a round began (or the
// script ended).
struct Placement
{
    QTransform layer;
    // The page offset from the first click of a pair to the second, at the zoom then.
    QPointF asked;
};

} // namespace

class TestOverlaySelfTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<ShellEnvironment> m_env;
    QStringList m_said;
    std::optional<int> m_exitCode;
    // Called with each line as it is printed.
    std::function<void(const QString&)> m_watch;

    // Two blank sheets, large enough that every point of the script lies on the first, with
    // a rectangle in a corner away from them.
    QString writeSet()
    {
        const QString path = m_env->file(QStringLiteral("Set.pdf"));
        {
            QFile out(path);
            if (!out.open(QIODevice::WriteOnly))
                return {};
            out.write(makeTestPdf(QList<TestPage>(2, TestPage{QSizeF(2400, 1700)})));
        }
        MarkupCollection collection(PdfDocument::open(path));
        collection.add(rectangleMarkup(0, 2200, 1550, 80, 60), QStringLiteral("Add"));
        MarkupStore::save(collection.document(), path);
        return path;
    }

    AmbrelithDocument* onlyDrawing() const
    {
        const QList<AmbrelithDocument*> open = DocumentController::shared().documents();
        return open.size() == 1 ? open.first() : nullptr;
    }

private slots:
    void initTestCase()
    {
        m_env = std::make_unique<ShellEnvironment>();
        OverlaySelfTest::setObserver({[this](const QString& line) {
                                          m_said.append(line);
                                          if (m_watch)
                                              m_watch(line);
                                      },
                                      [this](int code) { m_exitCode = code; }});
    }

    void cleanupTestCase()
    {
        OverlaySelfTest::setObserver({});
        m_env.reset();
    }

    void cleanup()
    {
        OverlaySelfTest::abandon();
        m_watch = nullptr;
        ShellEnvironment::clear();
        AppSettings::instance().remove(LastSession::key);
        qunsetenv("AMBRELITH_OVERLAY_SELFTEST");
        qunsetenv("AMBRELITH_OVERLAY_SELFTEST_LAYER");
        m_said.clear();
        m_exitCode.reset();
    }

    // The whole script, at its own pace: after each round the layer has moved on by the
    // offset between the clicks of a pair, 30 by 20 view points, from where it was.
    void eachRoundMovesTheLayerOnByItsClicks()
    {
        const QString path = writeSet();
        const QByteArray before = ShellEnvironment::contents(path);
        qputenv("AMBRELITH_OVERLAY_SELFTEST", QFile::encodeName(path));
        m_env->delegate().launch({});
        AmbrelithDocument* drawing = onlyDrawing();
        QVERIFY(drawing);
        // Larger than the test's screen, once the window has fitted itself to it: the sidebars
        // take their share, and the sheet's view still spans every point of the script.
        ShellEnvironment::settle();
        DrawingWindow::windowOf(drawing)->resize(2000, 1300);
        ShellEnvironment::settle();
        QVERIFY(QRect(QPoint(), drawing->split()->focused()->overlay()->size()).contains(QRect(0, 0, 700, 660)));
        const QList<Markup> markups = drawing->collection()->all();
        QCOMPARE(markups.size(), 1);

        CanvasController* canvas = drawing->split()->focused();
        QList<Placement> placements;
        QString missing;
        m_watch = [&](const QString& line) {
            if (!line.startsWith(QLatin1String("SELFTEST alignment round ")) &&
                line != QStringLiteral("SELFTEST DONE — no assert"))
                return;
            const OverlaySession* session = canvas->session<OverlaySession>();
            const std::optional<PagePoint> first = canvas->pagePoint(QPointF(650, 480));
            const std::optional<PagePoint> second = canvas->pagePoint(QPointF(680, 500));
            if (!session || session->model().layers().isEmpty() || !first || !second) {
                missing = line;
                return;
            }
            placements.append({session->model().layers().first().transform, second->qPointF() - first->qPointF()});
        };

        QTRY_VERIFY_WITH_TIMEOUT(m_exitCode.has_value(), 90000);
        QCOMPARE(*m_exitCode, 0);
        QVERIFY2(missing.isEmpty(), qPrintable(QStringLiteral("no layer or sheet under the clicks at: ") + missing));
        QCOMPARE(placements.size(), 4);
        QVERIFY(placements[0].layer.isIdentity());
        for (int round = 1; round <= 3; ++round) {
            const Placement& from = placements[round - 1];
            const Placement& to = placements[round];
            QVERIFY(std::hypot(to.asked.x(), to.asked.y()) > 10);
            for (const QPointF p : {QPointF(100, 100), QPointF(1800, 1300)}) {
                const QPointF moved = to.layer.map(p) - from.layer.map(p);
                QVERIFY2(std::hypot(moved.x() - to.asked.x(), moved.y() - to.asked.y()) < 0.01,
                         qPrintable(QStringLiteral("round %1 moved the layer by (%2, %3), its clicks asked (%4, %5)")
                                        .arg(round)
                                        .arg(moved.x())
                                        .arg(moved.y())
                                        .arg(to.asked.x())
                                        .arg(to.asked.y())));
            }
        }
        // Every control was reached through the bar.
        for (const QString& line : std::as_const(m_said))
            QVERIFY2(!line.contains(QStringLiteral("—")) || line == QStringLiteral("SELFTEST DONE — no assert"),
                     qPrintable(QStringLiteral("a fallback was taken: ") + line));

        // The comparison changed nothing of the drawing, in memory or on disk.
        QCOMPARE(sortedById(drawing->collection()->all()), sortedById(markups));
        QVERIFY(!drawing->isDocumentEdited());
        QCOMPARE(ShellEnvironment::contents(path), before);
    }

    void aRunThatCannotStartEndsWithTwo_data()
    {
        QTest::addColumn<bool>("missingFile");
        QTest::addColumn<QString>("said");
        QTest::newRow("no such file") << true << QStringLiteral("SELFTEST could not open document: ");
        QTest::newRow("drawing closed before the script") << false << QStringLiteral("SELFTEST canvas not ready");
    }

    void aRunThatCannotStartEndsWithTwo()
    {
        QFETCH(bool, missingFile);
        QFETCH(QString, said);
        const QString path = missingFile ? m_env->file(QStringLiteral("Gone.pdf")) : writeSet();
        qputenv("AMBRELITH_OVERLAY_SELFTEST", QFile::encodeName(path));
        m_env->delegate().launch({});
        if (!missingFile) {
            QVERIFY(onlyDrawing());
            onlyDrawing()->close();
        }
        QTRY_VERIFY_WITH_TIMEOUT(m_exitCode.has_value(), 10000);
        QCOMPARE(*m_exitCode, 2);
        QCOMPARE(m_said.size(), 2);
        QCOMPARE(m_said[0], QStringLiteral("SELFTEST starting with ") + path);
        QVERIFY2(m_said[1].startsWith(said), qPrintable(m_said[1]));
    }

    // Neither the last session nor the Drawings window comes up at launch, nor the
    // Drawings window when the run's drawing closes.
    void theRunOpensNothingElse()
    {
        const QString set = writeSet();
        AppSettings::instance().setValue(LastSession::key,
                                         QStringList{m_env->writeDrawing(QStringLiteral("Plan.pdf"))});
        qputenv("AMBRELITH_OVERLAY_SELFTEST", QFile::encodeName(set));
        QVERIFY(!m_env->delegate().applicationShouldOpenUntitledFile());
        m_env->delegate().launch({});
        ShellEnvironment::settle();
        QVERIFY(onlyDrawing());
        QCOMPARE(onlyDrawing()->filePath(), QFileInfo(set).absoluteFilePath());
        QVERIFY(!drawingsWindowShown());
        OverlaySelfTest::abandon();

        onlyDrawing()->close();
        ShellEnvironment::settle();
        QVERIFY(DocumentController::shared().documents().isEmpty());
        QVERIFY(!drawingsWindowShown());
    }
};

QTEST_MAIN(TestOverlaySelfTest)
#include "TestOverlaySelfTest.moc"
