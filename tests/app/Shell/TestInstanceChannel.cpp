// The hand-over between launches on a runtime folder of the test's own: a later launch
// finds the running program and delivers its files as absolute paths, a socket that a
// program left behind is replaced, malformed or oversized messages are dropped without an
// answer, and a self-test run takes no part.
#include "Shell/InstanceChannel.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalSocket>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <cstring>
#include <future>
#include <memory>
#include <thread>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

using Outcome = InstanceChannel::Outcome;

// A later launch, on a thread of its own: it blocks until the running program, served by
// this thread's event loop, answers. A launch that has not ended within ten seconds fails
// the test (its thread is left behind, so that the test itself does not hang).
Outcome launch(const QStringList& paths)
{
    auto promise = std::make_shared<std::promise<Outcome>>();
    std::future<Outcome> outcome = promise->get_future();
    std::thread([promise, paths] {
        InstanceChannel channel;
        promise->set_value(channel.handOverOrListen(paths));
    }).detach();
    const bool ended = QTest::qWaitFor(
        [&outcome] { return outcome.wait_for(std::chrono::milliseconds(0)) == std::future_status::ready; }, 10000);
    if (!ended) {
        QTest::qFail("the later launch did not end within ten seconds", __FILE__, __LINE__);
        return Outcome::alone;
    }
    return outcome.get();
}

// What a program that was killed leaves: a socket file that nobody listens on.
bool leaveDeadSocket(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (size_t(name.size()) >= sizeof(address.sun_path))
        return false;
    std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd < 0)
        return false;
    const bool bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
    ::close(fd);
    return bound && QFileInfo::exists(path);
}

QByteArray framed(const QByteArray& body, qint64 declared = -1)
{
    QByteArray header(4, Qt::Uninitialized);
    qToBigEndian<quint32>(quint32(declared < 0 ? body.size() : declared), header.data());
    return header + body;
}

QByteArray json(const QJsonValue& paths, const QJsonValue& version = 1)
{
    QJsonObject message;
    if (!version.isUndefined())
        message.insert(QStringLiteral("version"), version);
    message.insert(QStringLiteral("paths"), paths);
    return QJsonDocument(message).toJson(QJsonDocument::Compact);
}

} // namespace

class TestInstanceChannel : public QObject
{
    Q_OBJECT

    QTemporaryDir m_runtime;
    QTemporaryDir m_work;

private slots:
    void initTestCase()
    {
        QVERIFY(m_runtime.isValid());
        QFile::setPermissions(m_runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_runtime.path()));
        qunsetenv("AMBRELITH_OVERLAY_SELFTEST");
        QVERIFY(InstanceChannel::socketPath().startsWith(m_runtime.path() + QLatin1Char('/')));
        QDir(m_work.path()).mkpath(QStringLiteral("sub"));
        QVERIFY(QDir::setCurrent(m_work.path()));
    }

    void cleanup() { QVERIFY(!QFileInfo::exists(InstanceChannel::socketPath())); }

    void aLaterLaunchHandsItsFilesToTheRunningProgram_data()
    {
        QTest::addColumn<QStringList>("given");
        QTest::addColumn<QStringList>("received");
        const QString here = QDir::currentPath();
        QTest::newRow("absolute") << QStringList{QStringLiteral("/drawings/Plan.pdf")}
                                  << QStringList{QStringLiteral("/drawings/Plan.pdf")};
        QTest::newRow("relative, in order")
            << QStringList{QStringLiteral("Plan.pdf"), QStringLiteral("sub/../Sections.pdf"),
                           QStringLiteral("./sub/Détail 3.pdf")}
            << QStringList{here + QStringLiteral("/Plan.pdf"), here + QStringLiteral("/Sections.pdf"),
                           here + QStringLiteral("/sub/Détail 3.pdf")};
        // Without files the program is asked to come forward.
        QTest::newRow("none") << QStringList() << QStringList();
    }

    void aLaterLaunchHandsItsFilesToTheRunningProgram()
    {
        QFETCH(QStringList, given);
        QFETCH(QStringList, received);
        InstanceChannel running;
        QCOMPARE(running.handOverOrListen({QStringLiteral("First.pdf")}), Outcome::listening);
        QVERIFY(running.isListening());
        QSignalSpy handedOver(&running, &InstanceChannel::handedOver);

        QCOMPARE(launch(given), Outcome::handedOver);
        QTRY_COMPARE(handedOver.size(), 1);
        QCOMPARE(handedOver.first().first().toStringList(), received);

        // It goes on taking the files of further launches.
        QCOMPARE(launch({QStringLiteral("/drawings/Later.pdf")}), Outcome::handedOver);
        QTRY_COMPARE(handedOver.size(), 2);
        QCOMPARE(handedOver.last().first().toStringList(), QStringList{QStringLiteral("/drawings/Later.pdf")});
    }

    void aSocketLeftBehindIsReplaced()
    {
        QVERIFY(leaveDeadSocket(InstanceChannel::socketPath()));
        InstanceChannel running;
        QCOMPARE(running.handOverOrListen({}), Outcome::listening);
        QSignalSpy handedOver(&running, &InstanceChannel::handedOver);
        QCOMPARE(launch({QStringLiteral("/drawings/Plan.pdf")}), Outcome::handedOver);
        QTRY_COMPARE(handedOver.size(), 1);
    }

    void aMalformedMessageIsDropped_data()
    {
        QTest::addColumn<QByteArray>("message");
        const QJsonArray one{QStringLiteral("/drawings/Plan.pdf")};
        QTest::newRow("not JSON") << framed("open /drawings/Plan.pdf");
        QTest::newRow("not UTF-8") << framed("{\"version\":1,\"paths\":[\"/\xff\xfe.pdf\"]}");
        QTest::newRow("a list, not an object") << framed(QJsonDocument(one).toJson());
        QTest::newRow("no version") << framed(json(one, QJsonValue::Undefined));
        QTest::newRow("another version") << framed(json(one, 2));
        QTest::newRow("paths not a list") << framed(json(QStringLiteral("/drawings/Plan.pdf")));
        QTest::newRow("a relative path") << framed(json(QJsonArray{QStringLiteral("Plan.pdf")}));
        QTest::newRow("an empty path") << framed(json(QJsonArray{QString()}));
        QTest::newRow("a path that is not text") << framed(json(QJsonArray{QStringLiteral("/a.pdf"), 3}));
        QJsonArray many;
        for (int i = 0; i <= InstanceChannel::maxPaths; ++i)
            many.append(QStringLiteral("/drawings/%1.pdf").arg(i));
        QTest::newRow("too many paths") << framed(json(many));
        QTest::newRow("empty") << framed(QByteArray());
        QTest::newRow("longer than allowed") << framed(QByteArray(InstanceChannel::maxMessageBytes + 1, ' '));
        QTest::newRow("claims to be longer than allowed") << framed(json(one), 0xffffffffLL);
        QTest::newRow("more than it claims") << framed(json(one)) + "{}";
    }

    void aMalformedMessageIsDropped()
    {
        QFETCH(QByteArray, message);
        InstanceChannel running;
        QCOMPARE(running.handOverOrListen({}), Outcome::listening);
        QSignalSpy handedOver(&running, &InstanceChannel::handedOver);

        QLocalSocket stranger;
        stranger.connectToServer(InstanceChannel::socketPath());
        QVERIFY(stranger.waitForConnected(1000));
        stranger.write(message);
        // The program hangs up without an answer and opens nothing.
        QTRY_COMPARE(stranger.state(), QLocalSocket::UnconnectedState);
        QCOMPARE(stranger.readAll(), QByteArray());
        QCOMPARE(handedOver.size(), 0);

        // A launch is still heard afterwards, and what it hands over is all the program got.
        QCOMPARE(launch({QStringLiteral("/drawings/Plan.pdf")}), Outcome::handedOver);
        QTRY_COMPARE(handedOver.size(), 1);
        QCOMPARE(handedOver.first().first().toStringList(), QStringList{QStringLiteral("/drawings/Plan.pdf")});
        QCoreApplication::processEvents();
        QCOMPARE(handedOver.size(), 1);
    }

    void theSelfTestTakesNoPart()
    {
        qputenv("AMBRELITH_OVERLAY_SELFTEST", "1");
        auto unset = qScopeGuard([] { qunsetenv("AMBRELITH_OVERLAY_SELFTEST"); });
        {
            // It does not listen…
            InstanceChannel selfTest;
            QCOMPARE(selfTest.handOverOrListen({}), Outcome::alone);
            QVERIFY(!selfTest.isListening());
            QVERIFY(!QFileInfo::exists(InstanceChannel::socketPath()));
        }
        qunsetenv("AMBRELITH_OVERLAY_SELFTEST");
        InstanceChannel running;
        QCOMPARE(running.handOverOrListen({}), Outcome::listening);
        QSignalSpy handedOver(&running, &InstanceChannel::handedOver);
        // … nor hand anything to a program that runs.
        qputenv("AMBRELITH_OVERLAY_SELFTEST", "1");
        QCOMPARE(launch({QStringLiteral("/drawings/Plan.pdf")}), Outcome::alone);
        // The next launch that takes part is the first the program hears of.
        qunsetenv("AMBRELITH_OVERLAY_SELFTEST");
        QCOMPARE(launch({QStringLiteral("/drawings/Later.pdf")}), Outcome::handedOver);
        QTRY_COMPARE(handedOver.size(), 1);
        QCOMPARE(handedOver.first().first().toStringList(), QStringList{QStringLiteral("/drawings/Later.pdf")});
    }
};

QTEST_MAIN(TestInstanceChannel)
#include "TestInstanceChannel.moc"
