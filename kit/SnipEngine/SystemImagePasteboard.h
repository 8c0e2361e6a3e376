#pragma once

#include <QByteArray>
#include <QSet>
#include <QString>

#include <optional>

class SystemClipboard;

// Images another program put on the system clipboard, and whether such an image is newer
// than the program's own last copy (a markup copy, or a snip remembered). Main thread only.
class SystemImagePasteboard
{
public:
    SystemImagePasteboard() = delete;

    // A copied file larger than this is not read.
    static constexpr qint64 largestImageFile = qint64(512) * 1024 * 1024;

    // Lower-case extensions of copied files read as images.
    static const QSet<QString>& imageExtensions();

    // The bytes of an image on the clipboard, unchecked: when it holds local file URLs, the
    // first of them with an image extension, read whole (absent when that file cannot be
    // read or is too large, and when none has an image extension); otherwise its PNG, TIFF
    // or JPEG data, in that order.
    static std::optional<QByteArray> imageData(const SystemClipboard& clipboard);

    // Whether the general clipboard holds an image put there after the last internal copy.
    static bool holdsNewerImage();
    // Records the general clipboard's change count as that of the last internal copy.
    static void recordInternalCopy();
    // -1 until the first internal copy.
    static qint64 changeCountAtLastInternalCopy();
    static void setChangeCountAtLastInternalCopy(qint64 count);

    // The general clipboard: the one set here, else the application's (through Qt) when a
    // QGuiApplication runs, else none.
    static SystemClipboard* general();
    // Replaces the general clipboard (tests install a fake); nullptr returns to the default.
    // The caller keeps the object alive while it is set.
    static void setGeneral(SystemClipboard* clipboard);
};
