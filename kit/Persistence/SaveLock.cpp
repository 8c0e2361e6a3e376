/*
 * Takes an exclusive flock on a descriptor of the save folder, counted per thread by device and
 * inode, so a nested save on the same thread shares the outer lock instead of blocking on itself.
 * tryLock makes one non-blocking attempt and turns a busy folder into null; the waiting
 * constructor calls the Waiting callback, then blocks. The destructor drops the count and closes
 * the descriptor, which releases the lock.
 */
#include "SaveLock.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <map>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

// The folders this thread holds locked, by device and inode, with the number of saves that
// share each lock.
std::map<std::pair<unsigned long long, unsigned long long>, int>& foldersHeldByThisThread()
{
    // Thread-local, so another thread saving into the same folder waits on its own descriptor
    // instead of sharing this lock.
    thread_local std::map<std::pair<unsigned long long, unsigned long long>, int> held;
    return held;
}

SaveLock::Waiting& waitingInPlace()
{
    static SaveLock::Waiting waiting;
    return waiting;
}

} // namespace

SaveLock::SaveLock(const QString& folder) : SaveLock(folder, Attempt::wait)
{
}

std::unique_ptr<SaveLock> SaveLock::tryLock(const QString& folder)
{
    std::unique_ptr<SaveLock> lock(new SaveLock(folder, Attempt::once));
    if (lock->m_busy)
        return nullptr;
    return lock;
}

SaveLock::SaveLock(const QString& folder, Attempt attempt)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // An unopenable folder leaves m_fd at -1 and nothing registered, so the lock holds nothing.
    if (fd < 0)
        return;
    struct stat info;
    if (::fstat(fd, &info) != 0) {
        ::close(fd);
        return;
    }
    m_device = info.st_dev;
    m_inode = info.st_ino;
    auto& held = foldersHeldByThisThread();
    const auto key = std::make_pair(m_device, m_inode);
    // Sharing takes no flock and keeps no descriptor, so only the outer lock's destructor releases
    // the folder.
    if (const auto outer = held.find(key); outer != held.end()) {
        ++outer->second;
        m_registered = true;
        ::close(fd);
        return;
    }
    // Trying without blocking first lets the Waiting callback run only when another holder really
    // exists.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        int error = errno;
        if (error == EWOULDBLOCK && attempt == Attempt::once) {
            m_busy = true;
            ::close(fd);
            return;
        }
        if (error == EWOULDBLOCK) {
            if (const Waiting& waiting = waitingInPlace())
                waiting();
            // Retries the blocking flock when a signal interrupts it.
            do {
                error = ::flock(fd, LOCK_EX) == 0 ? 0 : errno;
            } while (error == EINTR);
        }
        // A file system without locks: the save goes on unlocked.
        if (error != 0) {
            ::close(fd);
            return;
        }
    }
    m_fd = fd;
    held.emplace(key, 1);
    m_registered = true;
}

SaveLock::~SaveLock()
{
    if (m_registered) {
        auto& held = foldersHeldByThisThread();
        const auto entry = held.find(std::make_pair(m_device, m_inode));
        if (entry != held.end() && --entry->second == 0)
            held.erase(entry);
    }
    // Closing the only descriptor of the lock releases it.
    if (m_fd >= 0)
        ::close(m_fd);
}

SaveLock::Waiting SaveLock::setWaiting(Waiting waiting)
{
    Waiting previous = std::move(waitingInPlace());
    waitingInPlace() = std::move(waiting);
    return previous;
}
