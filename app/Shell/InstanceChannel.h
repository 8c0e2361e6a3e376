#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

class QLocalServer;
class QLocalSocket;

// One running program per user and display. A launch first looks for the running program
// through a local socket in the user's runtime folder: when one answers, the launch hands
// it the files it was given and ends; otherwise the launch becomes the running program and
// listens for later launches. A self-test run takes no part either way.
//
// A message is a 4-byte big-endian length followed by that many bytes of UTF-8 JSON:
// {"version": 1, "paths": ["/absolute/path.pdf", …]}. The receiver answers "ok\n" and only
// then acts. Messages come from outside: anything malformed, too long or with too many
// paths is dropped without an answer. handOverOrListen() blocks while it looks for the
// running program; listening works through the event loop of the channel's thread.
class InstanceChannel : public QObject
{
    Q_OBJECT

public:
    enum class Outcome {
        handedOver, // the running program took the files: this launch ends
        listening,  // this launch is the running program now
        alone,      // no channel (self-test, no runtime folder, or no answer): run on its own
    };

    static constexpr qint64 maxMessageBytes = 256 * 1024;
    static constexpr int maxPaths = 256;

    explicit InstanceChannel(QObject* parent = nullptr);
    ~InstanceChannel() override;

    // The socket in the user's runtime folder, named for the display the program shows on;
    // empty without a usable runtime folder.
    static QString socketPath();

    // Hands the paths to the running program (relative ones made absolute against the
    // working folder), or, when none answers, removes a socket left behind and listens.
    Outcome handOverOrListen(const QStringList& paths);
    bool isListening() const;

    static QByteArray encode(const QStringList& absolutePaths);
    // The paths of a message body; nothing when it is not a well-formed message.
    static std::optional<QStringList> decode(const QByteArray& body);

signals:
    // A later launch handed these files over; none: it asked the program to come forward.
    void handedOver(const QStringList& paths);

private:
    enum class Attempt { delivered, noProgram, noAnswer };

    static Attempt deliver(const QString& path, const QStringList& absolutePaths);
    bool listen(const QString& path);
    void accept();
    void receive(QLocalSocket* socket);

    QLocalServer* m_server = nullptr;
};
