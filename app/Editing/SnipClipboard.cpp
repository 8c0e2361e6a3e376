#include "SnipClipboard.h"

#include "SnipEngine/SystemImagePasteboard.h"

SnipClipboard& SnipClipboard::shared()
{
    static SnipClipboard* memory = new SnipClipboard;
    return *memory;
}

std::optional<SnipClipboard::Entry> SnipClipboard::latest() const
{
    if (m_entries.isEmpty())
        return std::nullopt;
    return m_entries.first();
}

void SnipClipboard::remember(const Entry& entry)
{
    m_latestSequence = SystemImagePasteboard::recordInternalCopy();
    m_entries.prepend(entry);
    while (m_entries.size() > kMaximumEntries)
        m_entries.removeLast();
    emit changed();
}

void SnipClipboard::clear()
{
    if (m_entries.isEmpty())
        return;
    m_entries.clear();
    emit changed();
}
