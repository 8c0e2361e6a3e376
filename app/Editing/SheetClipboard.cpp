/*
 * Holds one process-wide sheet copy and its count: copy() replaces it, clear() empties it, and
 * each emits changed().
 */
#include "SheetClipboard.h"

SheetClipboard& SheetClipboard::shared()
{
    static SheetClipboard* clipboard = new SheetClipboard;
    return *clipboard;
}

void SheetClipboard::copy(const QByteArray& data, int count)
{
    if (data.isEmpty() || count < 1)
        return;
    m_data = data;
    m_count = count;
    emit changed();
}

void SheetClipboard::clear()
{
    m_data.clear();
    m_count = 0;
    emit changed();
}
