#include "SystemImagePasteboard.h"

#include "QtSystemClipboard.h"
#include "SystemClipboard.h"

#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPointer>
#include <QUrl>

namespace {

qint64 g_lastInternalCopy = -1;
SystemClipboard* g_general = nullptr;

} // namespace

const QSet<QString>& SystemImagePasteboard::imageExtensions()
{
    static const QSet<QString> extensions{QStringLiteral("png"),  QStringLiteral("jpg"), QStringLiteral("jpeg"),
                                          QStringLiteral("tiff"), QStringLiteral("tif"), QStringLiteral("heic"),
                                          QStringLiteral("heif"), QStringLiteral("gif"), QStringLiteral("bmp"),
                                          QStringLiteral("webp")};
    return extensions;
}

std::optional<QByteArray> SystemImagePasteboard::imageData(const SystemClipboard& clipboard)
{
    QList<QUrl> files;
    for (const QUrl& url : clipboard.urls()) {
        if (url.isLocalFile())
            files.append(url);
    }
    if (!files.isEmpty()) {
        for (const QUrl& url : files) {
            const QString path = url.toLocalFile();
            if (!imageExtensions().contains(QFileInfo(path).suffix().toLower()))
                continue;
            QFile file(path);
            if (file.size() > largestImageFile || !file.open(QIODevice::ReadOnly))
                return std::nullopt;
            QByteArray bytes = file.readAll();
            if (bytes.isEmpty() && file.error() != QFileDevice::NoError)
                return std::nullopt;
            return bytes;
        }
        return std::nullopt;
    }
    for (const QString& type :
         {QStringLiteral("image/png"), QStringLiteral("image/tiff"), QStringLiteral("image/jpeg")}) {
        QByteArray bytes = clipboard.data(type);
        if (!bytes.isEmpty())
            return bytes;
    }
    return std::nullopt;
}

bool SystemImagePasteboard::holdsNewerImage()
{
    const SystemClipboard* clipboard = general();
    if (!clipboard || clipboard->changeCount() == g_lastInternalCopy)
        return false;
    return imageData(*clipboard).has_value();
}

void SystemImagePasteboard::recordInternalCopy()
{
    if (const SystemClipboard* clipboard = general())
        g_lastInternalCopy = clipboard->changeCount();
}

qint64 SystemImagePasteboard::changeCountAtLastInternalCopy()
{
    return g_lastInternalCopy;
}

void SystemImagePasteboard::setChangeCountAtLastInternalCopy(qint64 count)
{
    g_lastInternalCopy = count;
}

SystemClipboard* SystemImagePasteboard::general()
{
    if (g_general)
        return g_general;
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return nullptr;
    // Made again should the application be replaced (its children go with it).
    static QPointer<QtSystemClipboard> application;
    if (!application)
        application = new QtSystemClipboard(QGuiApplication::clipboard(), qApp);
    return application.data();
}

void SystemImagePasteboard::setGeneral(SystemClipboard* clipboard)
{
    g_general = clipboard;
}
