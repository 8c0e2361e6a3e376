#pragma once

#include <QString>

#include <functional>

// The file a save writes beside its destination before it takes the destination's place:
// ".ambrelith-save-<UUID>.pdf" in the destination's folder (a name other tools are told to
// leave alone, so it stays as it is). Every drawing reaches its file through here:
//
// - The file is made new, never taken over, and locked for as long as it lives under its
//   name. The lock is an open file description lock (fcntl F_OFD_SETLK): it goes when the
//   file is closed or its process ends however it ends, it is not dropped when some other
//   descriptor of the same file is closed, and it holds against a cleaner in the same
//   process too. A scratch file whose lock can be taken was left by a save that never
//   finished (the program was killed), and removeAbandoned removes it.
// - What was written is flushed to disk (fsync) before it takes the destination's place
//   with rename(2), and the folder is flushed after the rename, so that a drawing reported
//   saved is on the disk and survives a power cut.
// - A scratch file that does not take a place is removed, on every failure.
class ScratchFile
{
public:
    // Makes a new, empty scratch file in folder, open for writing and locked. isOpen() is
    // false when it could not be made (errno then says why).
    explicit ScratchFile(const QString& folder);
    // Removes the file unless it took a destination's place.
    ~ScratchFile();
    ScratchFile(ScratchFile&& other) noexcept;
    ScratchFile& operator=(ScratchFile&& other) noexcept;
    ScratchFile(const ScratchFile&) = delete;
    ScratchFile& operator=(const ScratchFile&) = delete;

    bool isOpen() const { return m_fd >= 0; }
    // The open file, written through nothing else; -1 when there is none.
    int fileDescriptor() const { return m_fd; }
    QString path() const { return m_path; }

    // Flushes what was written to the disk; false when the disk refused it (a full disk
    // shows here at the latest).
    bool flush();

    struct Replacement
    {
        bool replaced = false; // the file now stands at the target
        int error = 0;         // why it could not take the place, or why the folder could
                               // not be flushed after it did (errno); 0 when all went well
    };
    // Takes target's place: target's permission bits first, then rename(2), which replaces
    // the old file in one step, then the folder flushed. The file is removed when the
    // rename fails. A folder that cannot be flushed at all (a file system that does not
    // flush folders, a folder that cannot be read) is no error; one whose flush fails is.
    Replacement replace(const QString& target);
    // Removes the file now.
    void remove();

    // Whether a file name is that of a scratch file: ".ambrelith-save-", an upper-case UUID,
    // ".pdf", and nothing else.
    static bool isScratchName(const QString& fileName);
    // Removes the scratch files in folder (not below it) that no running save holds: regular
    // files only, never through a symbolic link. Whatever cannot be removed stays, silently.
    static void removeAbandoned(const QString& folder);

    // How a file or a folder reaches the disk: fsync(2) unless a test has put another in place.
    enum class Flushed { file, folder };
    // Returns 0 when flushed, else an errno.
    using Flush = std::function<int(int fileDescriptor, Flushed what, const QString& path)>;
    static int systemFlush(int fileDescriptor, Flushed what, const QString& path);
    // Puts flush in place of systemFlush for every later flush (an empty one puts
    // systemFlush back); returns the one it replaces. Only while no save runs.
    static Flush setFlush(Flush flush);

private:
    void close();

    int m_fd = -1;
    QString m_path;
};
