#pragma once

#include "SnipEngine/SnipEntry.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QUuid>

#include <optional>

// The application-wide snip memory: the captures remembered for pasting again, newest
// first. Observers follow changed(). Main thread only.
class SnipClipboard : public QObject
{
    Q_OBJECT

public:
    struct Entry
    {
        QUuid id = QUuid::createUuid();
        // The menu text, such as "Sheet 3 · 60 × 40 mm".
        QString label;
        // What was captured, for filing it as a detail; absent while the capture is not kept.
        std::optional<SnipEntry> capture;
        bool operator==(const Entry&) const = default;
    };

    static constexpr int kMaximumEntries = 8;

    static SnipClipboard& shared();

    const QList<Entry>& entries() const { return m_entries; }
    // The newest entry; absent while the memory is empty.
    std::optional<Entry> latest() const;

    // Puts a capture first; the oldest beyond the limit is forgotten. Remembering the same
    // capture twice keeps it twice.
    void remember(const Entry& entry);
    // Forgets everything (tests start from an empty memory).
    void clear();

signals:
    void changed();

private:
    SnipClipboard() = default;

    QList<Entry> m_entries;
};
