#include "SnipClipboard.h"

#include "SnipEngine/SystemImagePasteboard.h"

SnipClipboard& SnipClipboard::shared()
{
    static SnipClipboard* memory = new SnipClipboard;
    return *memory;
}

void SnipClipboard::remember(const SnipEntry& entry)
{
    // The memory records the internal copy; its place in the order is kept for Paste.
    m_memory.remember(entry);
    m_latestSequence = SystemImagePasteboard::lastInternalCopySequence();
    emit changed();
}

void SnipClipboard::clear()
{
    if (m_memory.entries().isEmpty())
        return;
    m_memory.clear();
    emit changed();
}
