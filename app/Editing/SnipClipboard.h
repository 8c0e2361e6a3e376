#pragma once

#include "SnipEngine/SnipEntry.h"

#include <QByteArray>
#include <QDateTime>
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
        // When it was captured or made, for display.
        QDateTime capturedAt = QDateTime::currentDateTimeUtc();
        // Taken from outside the drawing (an image another program copied): its bytes as
        // they came, to be placed as an image snip.
        bool isImportedImage = false;
        QByteArray imageData{};
        bool operator==(const Entry&) const = default;
    };

    static constexpr int kMaximumEntries = 8;

    static SnipClipboard& shared();

    const QList<Entry>& entries() const { return m_entries; }
    // The newest entry; absent while the memory is empty.
    std::optional<Entry> latest() const;

    // Puts a capture first; the oldest beyond the limit is forgotten. Remembering the same
    // capture twice keeps it twice. Counts as an internal copy: the system clipboard's change
    // count is recorded, so that an image already on it no longer counts as newer.
    void remember(const Entry& entry);
    // The place of the newest entry among the program's internal copies (markup copies and
    // remembered snips): Paste takes the newer of the markup clipboard and the newest entry
    // by this number, never by the clock. 0 while the memory is empty.
    quint64 latestSequence() const { return m_entries.isEmpty() ? 0 : m_latestSequence; }
    // Forgets everything (tests start from an empty memory).
    void clear();

signals:
    void changed();

private:
    SnipClipboard() = default;

    QList<Entry> m_entries;
    quint64 m_latestSequence = 0;
};
