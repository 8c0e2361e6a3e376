#include "FileManager.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>

void FileManager::reveal(const QString& path)
{
    reveal(QStringList{path});
}

void FileManager::reveal(const QStringList& paths)
{
    if (paths.isEmpty())
        return;
    const QString path = paths.first();
    // The desktop's file manager selects the file where one answers the freedesktop file
    // manager interface; when none answers (or dbus-send is missing) the folder opens
    // instead. Only a reply tells whether anyone answered, so the reply is awaited, without
    // holding up the event loop.
    const auto openFolder = [path] { QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(path).absolutePath())); };
    // dbus-send splits array items at commas, so a comma in a name stays encoded.
    QStringList uris;
    for (const QString& each : paths)
        uris.append(
            QUrl::fromLocalFile(each).toString(QUrl::FullyEncoded).replace(QLatin1Char(','), QStringLiteral("%2C")));
    const QString uri = uris.join(QLatin1Char(','));
    auto* process = new QProcess(qApp);
    QObject::connect(process, &QProcess::finished, process,
                     [process, openFolder](int exitCode, QProcess::ExitStatus status) {
                         if (status != QProcess::NormalExit || exitCode != 0)
                             openFolder();
                         process->deleteLater();
                     });
    QObject::connect(process, &QProcess::errorOccurred, process, [process, openFolder](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart)
            return;
        openFolder();
        process->deleteLater();
    });
    process->start(QStringLiteral("dbus-send"),
                   {QStringLiteral("--session"), QStringLiteral("--print-reply"),
                    QStringLiteral("--dest=org.freedesktop.FileManager1"), QStringLiteral("--type=method_call"),
                    QStringLiteral("/org/freedesktop/FileManager1"),
                    QStringLiteral("org.freedesktop.FileManager1.ShowItems"), QStringLiteral("array:string:") + uri,
                    QStringLiteral("string:")});
}
