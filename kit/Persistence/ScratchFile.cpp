#include "ScratchFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>
#include <QUuid>

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// Why a cleaner never removes the scratch file of a live save, although making a file and
// locking it are two steps: both sides lock first and then check that the name still
// names the file they locked, and their locks exclude each other (the save's is a write
// lock, the cleaner's a read lock).
// - A cleaner removes a name only while it holds the lock on the file under that name.
// - A save writes only once it holds the lock and its name still names its file; when the
//   lock is taken (a cleaner is at the file) or the name is gone (a cleaner removed it
//   between the two steps), it starts again under a new name.
// So whoever locks first wins, and neither acts on a file the other holds. This needs no
// clock: a rule such as "leave files younger than a few seconds" would trust the time a
// network file system gives the file, and still let a save stopped between its two steps
// for longer (a debugger, SIGSTOP) lose its file.

namespace {

// Tries a lock of the whole file without waiting: 0, or errno (EAGAIN: someone holds one).
int lockWhole(int fd, short type)
{
    struct flock lock = {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0;
    lock.l_len = 0;
    return ::fcntl(fd, F_OFD_SETLK, &lock) == 0 ? 0 : errno;
}

bool heldByOther(int error)
{
    return error == EAGAIN || error == EACCES;
}

// Whether name in the folder dir (AT_FDCWD: name is a path) is the file fd has open.
bool namesTheFile(int dir, const char* name, int fd)
{
    struct stat named;
    struct stat held;
    return ::fstatat(dir, name, &named, AT_SYMLINK_NOFOLLOW) == 0 && ::fstat(fd, &held) == 0 &&
           named.st_dev == held.st_dev && named.st_ino == held.st_ino;
}

ScratchFile::Flush& flushInPlace()
{
    static ScratchFile::Flush flush;
    return flush;
}

int flushThrough(int fd, ScratchFile::Flushed what, const QString& path)
{
    const ScratchFile::Flush& flush = flushInPlace();
    return flush ? flush(fd, what, path) : ScratchFile::systemFlush(fd, what, path);
}

// Flushes the folder's entries (a rename in it) to disk: 0, or the errno of a failed flush.
int flushFolder(const QString& folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // A folder that cannot be read cannot be flushed by anyone: nothing more can be done.
    if (fd < 0)
        return 0;
    const int error = flushThrough(fd, ScratchFile::Flushed::folder, folder);
    ::close(fd);
    // File systems that do not flush folders say so.
    if (error == EINVAL || error == ENOTSUP || error == EOPNOTSUPP)
        return 0;
    return error;
}

} // namespace

ScratchFile::ScratchFile(const QString& folder)
{
    // A name is new with each try; a few tries are plenty, the race they meet is rare.
    for (int attempt = 0; attempt < 8; ++attempt) {
        const QString uuid = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
        const QString path = QDir(folder).filePath(QStringLiteral(".ambrelith-save-") + uuid + QStringLiteral(".pdf"));
        const QByteArray name = QFile::encodeName(path);
        // Close-on-exec: a program started meanwhile must not inherit the lock and hold it.
        const int fd = ::open(name.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            return;
        }
        // A cleaner at the file removes it. Any other failure is a file system without
        // locks, where the save goes on unlocked: no cleaner can lock the file there
        // either, so none removes it.
        if (heldByOther(lockWhole(fd, F_WRLCK))) {
            ::close(fd);
            continue;
        }
        // A cleaner removed the name before the lock was taken.
        if (!namesTheFile(AT_FDCWD, name.constData(), fd)) {
            ::close(fd);
            continue;
        }
        m_fd = fd;
        m_path = path;
        return;
    }
    errno = EEXIST;
}

ScratchFile::~ScratchFile()
{
    remove();
}

ScratchFile::ScratchFile(ScratchFile&& other) noexcept : m_fd(other.m_fd), m_path(std::move(other.m_path))
{
    other.m_fd = -1;
    other.m_path.clear();
}

ScratchFile& ScratchFile::operator=(ScratchFile&& other) noexcept
{
    if (this != &other) {
        remove();
        m_fd = other.m_fd;
        m_path = std::move(other.m_path);
        other.m_fd = -1;
        other.m_path.clear();
    }
    return *this;
}

void ScratchFile::close()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_path.clear();
}

void ScratchFile::remove()
{
    // Removed while still locked, so that no cleaner finds it unlocked under its name.
    if (m_fd >= 0)
        ::unlink(QFile::encodeName(m_path).constData());
    close();
}

bool ScratchFile::flush()
{
    return m_fd >= 0 && flushThrough(m_fd, Flushed::file, m_path) == 0;
}

ScratchFile::Replacement ScratchFile::replace(const QString& target)
{
    if (m_fd < 0)
        return {false, EBADF};
    const QByteArray targetName = QFile::encodeName(target);
    struct stat info;
    if (::stat(targetName.constData(), &info) == 0)
        ::fchmod(m_fd, info.st_mode & 07777);
    if (::rename(QFile::encodeName(m_path).constData(), targetName.constData()) != 0) {
        const int error = errno;
        remove();
        return {false, error};
    }
    // The name is the target's now: closing releases the lock and removes nothing.
    close();
    return {true, flushFolder(QFileInfo(target).absolutePath())};
}

bool ScratchFile::isScratchName(const QString& fileName)
{
    static const QRegularExpression pattern(
        QStringLiteral("\\A\\.ambrelith-save-[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\.pdf\\z"));
    return pattern.match(fileName).hasMatch();
}

void ScratchFile::removeAbandoned(const QString& folder)
{
    const int dir = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0)
        return;
    // The names first: the folder changes as files go.
    QList<QByteArray> names;
    if (DIR* listing = ::fdopendir(::dup(dir))) {
        while (const dirent* entry = ::readdir(listing)) {
            const bool maybeFile = entry->d_type == DT_REG || entry->d_type == DT_UNKNOWN;
            if (maybeFile && isScratchName(QFile::decodeName(entry->d_name)))
                names.append(QByteArray(entry->d_name));
        }
        ::closedir(listing);
    }
    for (const QByteArray& name : std::as_const(names)) {
        // Never through a link, never blocking on something that is no file.
        const int fd = ::openat(dir, name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat info;
        // A scratch file has one name; a file with others is not one this program made.
        const bool ours = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_nlink == 1;
        if (ours && lockWhole(fd, F_RDLCK) == 0 && namesTheFile(dir, name.constData(), fd))
            ::unlinkat(dir, name.constData(), 0);
        ::close(fd);
    }
    ::close(dir);
}

int ScratchFile::systemFlush(int fileDescriptor, Flushed, const QString&)
{
    return ::fsync(fileDescriptor) == 0 ? 0 : errno;
}

ScratchFile::Flush ScratchFile::setFlush(Flush flush)
{
    Flush previous = std::move(flushInPlace());
    flushInPlace() = std::move(flush);
    return previous;
}
