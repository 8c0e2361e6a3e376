#pragma once

#include "SnipEngine/SnipEntry.h"
#include "SnipEngine/SnipMemory.h"

#include <QList>
#include <QObject>
#include <QUuid>

#include <optional>

// The application-wide snip memory: the kit's memory of captures and imported images,
// newest first, with a signal for the menus that show it. Main thread only.
class SnipClipboard : public QObject
{
    Q_OBJECT

public:
    static SnipClipboard& shared();

    const QList<SnipEntry>& entries() const { return m_memory.entries(); }
    // The newest entry; absent while the memory is empty.
    std::optional<SnipEntry> latest() const { return m_memory.latest(); }
    // The entry with that id; absent once it has been forgotten.
    std::optional<SnipEntry> entry(const QUuid& id) const { return m_memory.entry(id); }

    // Puts an entry first; the oldest beyond the memory's capacity is forgotten. Remembering
    // the same entry twice keeps it twice. Counts as an internal copy: the system clipboard's
    // change count is recorded, so that an image already on it no longer counts as newer.
    void remember(const SnipEntry& entry);
    // The place of the newest entry among the program's internal copies (markup copies and
    // remembered snips): Paste takes the newer of the markup clipboard and the newest entry
    // by this number, never by the clock. 0 while the memory is empty.
    quint64 latestSequence() const { return m_memory.entries().isEmpty() ? 0 : m_latestSequence; }
    // Forgets everything (tests start from an empty memory).
    void clear();

signals:
    void changed();

private:
    SnipClipboard() = default;

    SnipMemory m_memory;
    quint64 m_latestSequence = 0;
};
