#pragma once

#include <QByteArray>
#include <QList>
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
    // The data types read as images, in the order they are tried: PNG, TIFF, JPEG, then an
    // image Qt holds as such (offered as PNG data).
    static constexpr const char* qtImageType = "application/x-qt-image";
    static const QList<QString>& imageTypes();

    // The bytes of an image on the clipboard, unchecked: when it holds local file URLs, the
    // first of them with an image extension (in any case), read whole (absent when that file
    // cannot be read or is too large, and when none has an image extension); otherwise its
    // data of the first image type on offer.
    static std::optional<QByteArray> imageData(const SystemClipboard& clipboard);
    // Whether imageData would find something to read, decided from the URLs, the files'
    // metadata and the types on offer alone: no file and no image is fetched.
    static bool holdsImage(const SystemClipboard& clipboard);

    // Whether the general clipboard holds an image put there after the last internal copy,
    // without fetching it.
    static bool holdsNewerImage();
    // Records the general clipboard's change count as that of the last internal copy (a
    // markup copy or a snip remembered) and returns the copy's place in the order of all
    // internal copies: 1 for the first, higher for each later one. Copies are ordered by
    // this number, never by the clock, which may be set back.
    static quint64 recordInternalCopy();
    // The number of the last internal copy; 0 before the first.
    static quint64 lastInternalCopySequence();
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
