#pragma once

#include <QByteArray>
#include <QObject>

// The sheets copied for pasting into any open drawing of this process: one PDF holding the
// copied sheets in order, each with its markups, page metadata and watermark, so that a
// paste brings them back fully editable. One copy at a time, kept until the program quits;
// never saved and never the system clipboard. Main thread only.
class SheetClipboard : public QObject
{
    Q_OBJECT

public:
    static SheetClipboard& shared();

    const QByteArray& data() const { return m_data; }
    // How many sheets were asked to be copied (what the paste commands' titles count).
    int count() const { return m_count; }
    bool hasContent() const { return !m_data.isEmpty() && m_count > 0; }

    // Replaces the content; empty data or a count below 1 changes nothing.
    void copy(const QByteArray& data, int count);
    // Forgets the content (tests start from an empty clipboard).
    void clear();

signals:
    void changed();

private:
    SheetClipboard() = default;

    QByteArray m_data;
    int m_count = 0;
};
