// The desktop session's end (logout, shutdown): the session manager asks the program for its
// data, and the program asks about each edited drawing as Quit does, when the manager lets
// it ask; a cancel stops the session's end. Then the manager ends the program: its windows
// close without a second question, and the last session keeps the drawings open at the end.
#include "FakeDesktopSession.h"
#include "ShellTestSupport.h"
#include "TestMarkups.h"

#include "Shell/LastSession.h"

#include "Pdf/PdfDocument.h"
#include "Persistence/MarkupCollection.h"
#include "Persistence/MarkupStore.h"

#include <QEvent>
#include <QFile>
#include <QMap>
#include <QPointer>
#include <QTimer>
#include <QtTest/qtestspontaneevent.h>

namespace {

// Answers each close question as it comes up, with a click on the button of that name, in
// order; counts the questions it sees.
class Answerer : public QObject
{
public:
    explicit Answerer(const QStringList& answers) : m_answers(answers)
    {
        connect(&m_timer, &QTimer::timeout, this, &Answerer::look);
        m_timer.start(20);
    }

    int questions = 0;

private:
    void look()
    {
        QMessageBox* alert = ShellEnvironment::shownAlert(QStringLiteral("closeAlert"));
        if (!alert || alert == m_last)
            return;
        m_last = alert;
        ++questions;
        // A question not expected is cancelled, so that the case goes on to fail.
        const QString answer = m_answers.isEmpty() ? QStringLiteral("Cancel") : m_answers.takeFirst();
        QAbstractButton* button = ShellEnvironment::button(alert, answer);
        QVERIFY(button);
        QTest::mouseClick(button, Qt::LeftButton);
    }

    QStringList m_answers;
    QTimer m_timer;
    QPointer<QMessageBox> m_last;
};

// The session manager ends the program, with the quit the platform sends for it. True when
// the program's event loop then ends of itself (with 0); a program that asks again or stays
// is ended by a guard after a while, with 1.
bool sessionManagerEndsTheProgram()
{
    QTimer::singleShot(0, qApp, [] {
        QEvent quit(QEvent::Quit);
        // As the platform delivers it: sendEvent() would take it for the program's own.
        QSpontaneKeyEvent::setSpontaneous(&quit);
        qApp->notify(qApp, &quit);
    });
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, qApp, [] { QCoreApplication::exit(1); });
    guard.start(5000);
    const bool ended = QCoreApplication::exec() == 0;
    // The process would end here; the windows' closing has queued another quit, which must
    // not reach the next case.
    QCoreApplication::removePostedEvents(qApp, QEvent::Quit);
    return ended;
}

} // namespace

class TestSessionEnd : public QObject
{
    Q_OBJECT

    std::unique_ptr<ShellEnvironment> m_env;

private slots:
    void initTestCase() { m_env = std::make_unique<ShellEnvironment>(); }
    void cleanupTestCase() { m_env.reset(); }

    void cleanup()
    {
        ShellEnvironment::clear();
        AppSettings::instance().remove(LastSession::key);
    }

    // Three drawings A, B and C, each with a markup added where it is edited; the session
    // manager lets the program ask or not, and the user answers each question in turn.
    void theSessionsEndRunsTheReviewOfQuit_data()
    {
        QTest::addColumn<bool>("interaction");
        QTest::addColumn<QStringList>("edited");
        QTest::addColumn<QStringList>("answers");
        QTest::addColumn<QStringList>("saved");
        QTest::addColumn<QStringList>("open");
        QTest::addColumn<bool>("cancelled");
        QTest::addColumn<QStringList>("remembered");

        const QStringList all{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")};
        const QStringList ac{QStringLiteral("A"), QStringLiteral("C")};
        const QString save = QStringLiteral("Save"), dontSave = QStringLiteral("Don't Save"),
                      cancel = QStringLiteral("Cancel");
        QTest::newRow("asked, Save each")
            << true << ac << QStringList{save, save} << ac << QStringList{QStringLiteral("B")} << false << all;
        QTest::newRow("asked, Don't Save each") << true << ac << QStringList{dontSave, dontSave} << QStringList()
                                                << QStringList{QStringLiteral("B")} << false << all;
        // The drawing let go before the cancel has closed; the list follows the others again.
        QTest::newRow("asked, Save then Cancel")
            << true << ac << QStringList{save, cancel} << QStringList{QStringLiteral("A")}
            << QStringList{QStringLiteral("B"), QStringLiteral("C")} << true
            << QStringList{QStringLiteral("B"), QStringLiteral("C")};
        QTest::newRow("asked, Cancel") << true << ac << QStringList{cancel} << QStringList() << all << true << all;
        QTest::newRow("no interaction allowed") << false << ac << QStringList() << QStringList() << all << false << all;
        QTest::newRow("nothing edited") << true << QStringList() << QStringList() << QStringList() << all << false
                                        << all;
    }

    void theSessionsEndRunsTheReviewOfQuit()
    {
        QFETCH(bool, interaction);
        QFETCH(QStringList, edited);
        QFETCH(QStringList, answers);
        QFETCH(QStringList, saved);
        QFETCH(QStringList, open);
        QFETCH(bool, cancelled);
        QFETCH(QStringList, remembered);

        const QStringList names{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")};
        QMap<QString, QString> paths;
        QMap<QString, QByteArray> before;
        QMap<QString, QPointer<AmbrelithDocument>> drawings;
        for (const QString& name : names) {
            paths[name] = m_env->writeDrawing(name + QStringLiteral(".pdf"));
            before[name] = ShellEnvironment::contents(paths[name]);
            drawings[name] = ShellEnvironment::open(paths[name]);
            QVERIFY(drawings[name]);
        }
        for (const QString& name : edited)
            drawings[name]->collection()->add(rectangleMarkup(0, 40, 40), QStringLiteral("Add"));
        ShellEnvironment::settle();
        const auto pathsOf = [&paths](const QStringList& list) {
            QStringList result;
            for (const QString& name : list)
                result.append(QFileInfo(paths[name]).absoluteFilePath());
            return result;
        };
        QCOMPARE(LastSession::storedPaths(), pathsOf(names));

        FakeDesktopSession session(interaction);
        {
            Answerer answerer(answers);
            m_env->delegate().commitData(session);
            ShellEnvironment::settle();
            QCOMPARE(answerer.questions, int(answers.size()));
        }
        QCOMPARE(session.cancelled, cancelled);
        // Once asked, the questions are given back to the session manager.
        QCOMPARE(session.released, interaction && !edited.isEmpty());

        for (const QString& name : names) {
            const QString path = paths[name];
            if (saved.contains(name)) {
                QCOMPARE(MarkupStore::markups(PdfDocument::open(path)).size(), 1);
            } else {
                QCOMPARE(ShellEnvironment::contents(path), before[name]);
            }
            QCOMPARE(bool(drawings[name]), open.contains(name));
            if (!drawings[name])
                continue;
            QVERIFY(DrawingWindow::windowOf(drawings[name])->isVisible());
            QCOMPARE(drawings[name]->isDocumentEdited(), edited.contains(name));
        }
        QCOMPARE(LastSession::storedPaths(), pathsOf(remembered));
        QVERIFY(!RecentDrawingsWindow::shared().window() || !RecentDrawingsWindow::shared().window()->isVisible());

        // A cancel stops the session's end: the session manager does not end the program,
        // and a later close asks and keeps the list up to date as usual.
        if (cancelled) {
            QVERIFY(!AppDelegate::isTerminating());
            QVERIFY(!AppDelegate::isExiting());
            return;
        }
        // Otherwise the session manager ends the program, which goes without another
        // question and without writing; the next start reopens what was open at the end.
        Answerer watcher({});
        QVERIFY(sessionManagerEndsTheProgram());
        QCOMPARE(watcher.questions, 0);
        for (const QString& name : names) {
            if (!saved.contains(name))
                QCOMPARE(ShellEnvironment::contents(paths[name]), before[name]);
        }
        QCOMPARE(LastSession::storedPaths(), pathsOf(remembered));
        for (DrawingWindow* window : DrawingWindow::all())
            QVERIFY(!window->isVisible());
        QVERIFY(!RecentDrawingsWindow::shared().window() || !RecentDrawingsWindow::shared().window()->isVisible());
    }
};

QTEST_MAIN(TestSessionEnd)
#include "TestSessionEnd.moc"
