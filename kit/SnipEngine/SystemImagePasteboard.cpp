/*
 * Reads images that other programs put on the clipboard and tracks the program's own copies in
 * process-wide state: the clipboard's change count at the last internal copy, a running copy
 * number and an optional replacement clipboard. In imageData and holdsImage, local file URLs take
 * precedence: when any are present, data types are never tried. holdsImage follows the same path
 * as imageData but looks only at metadata. holdsNewerImage compares the present change count with
 * the one recordInternalCopy stored, which SnipMemory::remember updates.
 */
#include "SystemImagePasteboard.h"

#include "QtSystemClipboard.h"
#include "SystemClipboard.h"

#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPointer>
#include <QUrl>

namespace {

// Stays -1 until recordInternalCopy finds a clipboard.
qint64 g_lastInternalCopy = -1;
quint64 g_internalCopies = 0;
// Set through setGeneral; it is not owned here.
SystemClipboard* g_general = nullptr;

// The local file URLs on the clipboard, in their order.
QList<QUrl> localFiles(const SystemClipboard& clipboard)
{
    QList<QUrl> files;
    for (const QUrl& url : clipboard.urls()) {
        if (url.isLocalFile())
            files.append(url);
    }
    return files;
}

// The first of the files with an image extension; absent when none has one.
std::optional<QString> firstImageFile(const QList<QUrl>& files)
{
    for (const QUrl& url : files) {
        const QString path = url.toLocalFile();
        // QFileInfo::suffix is the part after the last dot, lower-cased here, so "plan.v2.PNG"
        // matches "png".
        if (SystemImagePasteboard::imageExtensions().contains(QFileInfo(path).suffix().toLower()))
            return path;
    }
    return std::nullopt;
}

} // namespace

const QSet<QString>& SystemImagePasteboard::imageExtensions()
{
    static const QSet<QString> extensions{QStringLiteral("png"),  QStringLiteral("jpg"), QStringLiteral("jpeg"),
                                          QStringLiteral("tiff"), QStringLiteral("tif"), QStringLiteral("heic"),
                                          QStringLiteral("heif"), QStringLiteral("gif"), QStringLiteral("bmp"),
                                          QStringLiteral("webp")};
    return extensions;
}

const QList<QString>& SystemImagePasteboard::imageTypes()
{
    static const QList<QString> types{QStringLiteral("image/png"), QStringLiteral("image/tiff"),
                                      QStringLiteral("image/jpeg"), QString::fromLatin1(qtImageType)};
    return types;
}

std::optional<QByteArray> SystemImagePasteboard::imageData(const SystemClipboard& clipboard)
{
    const QList<QUrl> files = localFiles(clipboard);
    // Once any local file is on the clipboard, the data types are not looked at, even when no file
    // has an image extension.
    if (!files.isEmpty()) {
        const std::optional<QString> path = firstImageFile(files);
        if (!path)
            return std::nullopt;
        QFile file(*path);
        // The size is checked before the file is read. A missing file reports size 0 and then
        // fails to open, so it also gives absent.
        if (file.size() > largestImageFile || !file.open(QIODevice::ReadOnly))
            return std::nullopt;
        QByteArray bytes = file.readAll();
        // A readable empty file gives empty bytes rather than absent; only a read error makes it
        // absent.
        if (bytes.isEmpty() && file.error() != QFileDevice::NoError)
            return std::nullopt;
        return bytes;
    }
    for (const QString& type : imageTypes()) {
        // hasFormat is asked first so that types not on offer are never fetched. An empty result
        // moves on to the next type.
        if (!clipboard.hasFormat(type))
            continue;
        QByteArray bytes = clipboard.data(type);
        if (!bytes.isEmpty())
            return bytes;
    }
    return std::nullopt;
}

bool SystemImagePasteboard::holdsImage(const SystemClipboard& clipboard)
{
    const QList<QUrl> files = localFiles(clipboard);
    if (!files.isEmpty()) {
        const std::optional<QString> path = firstImageFile(files);
        if (!path)
            return false;
        const QFileInfo info(*path);
        // The same size limit as imageData applies, so both functions agree on large files.
        return info.isFile() && info.isReadable() && info.size() <= largestImageFile;
    }
    for (const QString& type : imageTypes()) {
        if (clipboard.hasFormat(type))
            return true;
    }
    return false;
}

bool SystemImagePasteboard::holdsNewerImage()
{
    const SystemClipboard* clipboard = general();
    // An unchanged change count means nothing new has arrived since the program's own last copy.
    if (!clipboard || clipboard->changeCount() == g_lastInternalCopy)
        return false;
    return holdsImage(*clipboard);
}

quint64 SystemImagePasteboard::recordInternalCopy()
{
    // Without a clipboard only the copy number advances, and the stored change count stays as it
    // was.
    if (const SystemClipboard* clipboard = general())
        g_lastInternalCopy = clipboard->changeCount();
    // The number is pre-incremented, so the first copy returns 1.
    return ++g_internalCopies;
}

quint64 SystemImagePasteboard::lastInternalCopySequence()
{
    return g_internalCopies;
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
    // A plain QCoreApplication offers no clipboard, so none is returned.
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
    // Because general checks g_general first, nullptr restores the application's clipboard.
    g_general = clipboard;
}
