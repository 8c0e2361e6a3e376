#include "InstanceChannel.h"

#include "OverlaySelfTest.h"

#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QPointer>
#include <QStandardPaths>
#include <QTimer>
#include <QtEndian>

namespace {

constexpr int kVersion = 1;
constexpr int kHeaderBytes = 4;
const QByteArray kAcknowledgement = QByteArrayLiteral("ok\n");
// A launch waits this long for the running program; a stranger's connection is dropped
// after it.
constexpr int kConnectMilliseconds = 1000;
constexpr int kAnswerMilliseconds = 5000;
// Connections being read at once; more are refused.
constexpr int kMaxConnections = 16;

// The display the program shows on, made fit for a file name: a program on one display
// never takes files launched on another.
QString displayKey()
{
    QString platform = QGuiApplication::platformName();
    QString display;
    if (platform == QLatin1String("xcb"))
        display = qEnvironmentVariable("DISPLAY");
    else if (platform == QLatin1String("wayland"))
        display = qEnvironmentVariable("WAYLAND_DISPLAY", QStringLiteral("wayland-0"));
    QString key = platform.isEmpty() ? QStringLiteral("default") : platform;
    if (!display.isEmpty())
        key += QLatin1Char('-') + display;
    for (QChar& c : key) {
        if (!(c.isLetterOrNumber() && c.unicode() < 128) && c != QLatin1Char('-') && c != QLatin1Char('.'))
            c = QLatin1Char('_');
    }
    return key;
}

QStringList absolute(const QStringList& paths)
{
    QStringList list;
    list.reserve(paths.size());
    const QDir current = QDir::current();
    for (const QString& path : paths)
        list.append(QDir::cleanPath(current.absoluteFilePath(path)));
    return list;
}

} // namespace

InstanceChannel::InstanceChannel(QObject* parent) : QObject(parent)
{
}

InstanceChannel::~InstanceChannel() = default;

QString InstanceChannel::socketPath()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty() || !QDir(folder).exists())
        return {};
    return QDir(folder).filePath(QStringLiteral("ambrelith-%1.socket").arg(displayKey()));
}

bool InstanceChannel::isListening() const
{
    return m_server && m_server->isListening();
}

InstanceChannel::Outcome InstanceChannel::handOverOrListen(const QStringList& paths)
{
    // A self-test run must never reach, nor be reached by, a program the user has open.
    if (OverlaySelfTest::isRequested())
        return Outcome::alone;
    const QString path = socketPath();
    if (path.isEmpty())
        return Outcome::alone;

    // Two launches at the same moment must not both find nothing and both listen: looking
    // and listening happen under a lock (one a dead process left behind is taken over).
    QLockFile lock(path + QStringLiteral(".lock"));
    lock.tryLock(kAnswerMilliseconds);

    switch (deliver(path, absolute(paths))) {
    case Attempt::delivered:
        return Outcome::handedOver;
    case Attempt::noAnswer:
        // A program is there but does not answer: leave its socket alone and open the
        // files here rather than lose them.
        qWarning("Ambrelith: the running program did not answer; opening the files in a new one.");
        return Outcome::alone;
    case Attempt::noProgram:
        break;
    }
    return listen(path) ? Outcome::listening : Outcome::alone;
}

InstanceChannel::Attempt InstanceChannel::deliver(const QString& path, const QStringList& absolutePaths)
{
    QLocalSocket socket;
    socket.connectToServer(path);
    if (!socket.waitForConnected(kConnectMilliseconds)) {
        // No socket, or one that refuses: nobody listens. Anything else (a connection that
        // times out) may be a busy program, whose socket must stay.
        const QLocalSocket::LocalSocketError error = socket.error();
        return error == QLocalSocket::ServerNotFoundError || error == QLocalSocket::ConnectionRefusedError
                   ? Attempt::noProgram
                   : Attempt::noAnswer;
    }

    const QByteArray body = encode(absolutePaths);
    QByteArray message(kHeaderBytes, Qt::Uninitialized);
    qToBigEndian<quint32>(quint32(body.size()), message.data());
    message += body;
    socket.write(message);
    while (socket.bytesToWrite() > 0) {
        if (!socket.waitForBytesWritten(kAnswerMilliseconds))
            return Attempt::noAnswer;
    }
    QByteArray answer;
    while (answer.size() < kAcknowledgement.size()) {
        if (!socket.bytesAvailable() && !socket.waitForReadyRead(kAnswerMilliseconds))
            return Attempt::noAnswer;
        answer += socket.read(kAcknowledgement.size() - answer.size());
    }
    socket.disconnectFromServer();
    return answer == kAcknowledgement ? Attempt::delivered : Attempt::noAnswer;
}

bool InstanceChannel::listen(const QString& path)
{
    // Nobody answered, so a socket lying there is one that a program which ended without
    // tidying up (a crash, a kill) left behind.
    QLocalServer::removeServer(path);
    auto* server = new QLocalServer(this);
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(path)) {
        qWarning("Ambrelith: cannot listen for later launches: %s", qPrintable(server->errorString()));
        delete server;
        return false;
    }
    m_server = server;
    connect(server, &QLocalServer::newConnection, this, &InstanceChannel::accept);
    // While quitting, a later launch must not wait for a program that no longer reads.
    if (QCoreApplication* application = QCoreApplication::instance())
        connect(application, &QCoreApplication::aboutToQuit, server, &QLocalServer::close);
    return true;
}

void InstanceChannel::accept()
{
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        if (m_server->findChildren<QLocalSocket*>(Qt::FindDirectChildrenOnly).size() > kMaxConnections) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        socket->setReadBufferSize(kHeaderBytes + maxMessageBytes);
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { receive(socket); });
        // A connection that never finishes its message does not stay.
        QTimer::singleShot(kAnswerMilliseconds, socket, [socket] {
            socket->abort();
            socket->deleteLater();
        });
        if (socket->bytesAvailable())
            receive(socket);
    }
}

void InstanceChannel::receive(QLocalSocket* socket)
{
    if (socket->property("answered").toBool()) {
        socket->readAll();
        return;
    }
    const auto drop = [socket] {
        socket->abort();
        socket->deleteLater();
    };
    if (socket->bytesAvailable() < kHeaderBytes)
        return;
    char header[kHeaderBytes];
    socket->peek(header, kHeaderBytes);
    const quint32 length = qFromBigEndian<quint32>(header);
    if (length == 0 || length > maxMessageBytes)
        return drop();
    if (socket->bytesAvailable() < kHeaderBytes + qint64(length))
        return;
    if (socket->bytesAvailable() > kHeaderBytes + qint64(length))
        return drop();
    socket->skip(kHeaderBytes);
    const std::optional<QStringList> paths = decode(socket->read(length));
    // A launch that gave up waiting opens its files itself: they must not open here too.
    if (!paths || socket->state() != QLocalSocket::ConnectedState)
        return drop();

    socket->setProperty("answered", true);
    socket->write(kAcknowledgement);
    socket->flush();
    socket->disconnectFromServer();
    // The files open on the next turn, so an alert about one of them never runs inside
    // the socket's own signal.
    QPointer<InstanceChannel> self(this);
    QTimer::singleShot(0, this, [self, list = *paths] {
        if (self)
            emit self->handedOver(list);
    });
}

QByteArray InstanceChannel::encode(const QStringList& absolutePaths)
{
    QJsonObject message;
    message.insert(QStringLiteral("version"), kVersion);
    message.insert(QStringLiteral("paths"), QJsonArray::fromStringList(absolutePaths));
    return QJsonDocument(message).toJson(QJsonDocument::Compact);
}

std::optional<QStringList> InstanceChannel::decode(const QByteArray& body)
{
    if (body.isEmpty() || body.size() > maxMessageBytes)
        return std::nullopt;
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject message = document.object();
    const QJsonValue version = message.value(QStringLiteral("version"));
    const QJsonValue paths = message.value(QStringLiteral("paths"));
    if (!version.isDouble() || version.toDouble() != kVersion || !paths.isArray())
        return std::nullopt;
    const QJsonArray array = paths.toArray();
    if (array.size() > maxPaths)
        return std::nullopt;
    QStringList list;
    list.reserve(array.size());
    for (const QJsonValue& value : array) {
        const QString path = value.toString();
        if (!value.isString() || path.isEmpty() || !QDir::isAbsolutePath(path) || path.contains(QChar(0)))
            return std::nullopt;
        list.append(path);
    }
    return list;
}
