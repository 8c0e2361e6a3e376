#pragma once

#include <QString>

#include <functional>
#include <memory>

// Makes the saves into one folder, in every running copy of the program, happen one after
// the other: a save holds it from before it looks at the file it replaces until after the
// rename, so that its check that nobody changed the file and its rename are one step
// against any other copy of the program. Two copies saving one drawing at the same moment
// then never silently replace each other: the second finds the first one's file and asks.
//
// - The lock is on the folder, not on the drawing: a save replaces the drawing's file by a
//   new one (rename), and a lock on the old file would be gone with it; the folder stays.
//   Nothing is made beside the drawing for it. It is an exclusive flock(2) on a descriptor
//   of the folder (a folder cannot be opened for writing, which a write lock of fcntl
//   needs): like an open file description lock it goes when the descriptor is closed or the
//   process ends however it ends, and two descriptors exclude each other within one process
//   too.
// - Waiting is unbounded: a save of another copy takes seconds at most, but that copy may
//   be stopped (a debugger, a frozen network folder). A program with a user interface
//   therefore tries for the lock without waiting (tryLock) and holds it around its save,
//   which then shares it: only that program's event loop knows how to wait and say so.
// - A save that starts while the same thread already holds the folder does not wait for
//   itself: it shares the lock. That is how a save runs inside the lock its program took
//   with tryLock; a save run from within another save (which only a test's flush does)
//   shares it too, and its rename then comes before the outer one's, whose check finds the
//   new file.
// - A folder that cannot be locked (a file system without locks) is saved into unlocked.
class SaveLock
{
public:
    // Locks folder, waiting while another save holds it.
    explicit SaveLock(const QString& folder);
    // Locks folder when no other save holds it, without waiting: null while another holds it.
    // As the constructor, it shares the lock of an outer save of this thread, and goes on
    // unlocked (a lock that holds nothing) in a folder that cannot be locked.
    static std::unique_ptr<SaveLock> tryLock(const QString& folder);
    // Releases the lock (unless it is shared with an outer save of this thread).
    ~SaveLock();
    SaveLock(const SaveLock&) = delete;
    SaveLock& operator=(const SaveLock&) = delete;

    // Called when another save holds the folder, just before waiting for it. Returns the one
    // it replaces; an empty one calls nothing. Only while no save runs.
    using Waiting = std::function<void()>;
    static Waiting setWaiting(Waiting waiting);

private:
    enum class Attempt { wait, once };
    SaveLock(const QString& folder, Attempt attempt);

    bool m_busy = false;
    int m_fd = -1;
    bool m_registered = false;
    unsigned long long m_device = 0;
    unsigned long long m_inode = 0;
};
