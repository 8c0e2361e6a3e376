/*
 * A single process-wide holder of value copies of the last copied markups and of where they came
 * from. copy stores them and restarts the nudge count, pasteOffset staggers repeated pastes back
 * onto the source sheet, and clear empties everything. Static helpers make independent copies and
 * test scales.
 */
#include "MarkupClipboard.h"

#include "Persistence/MarkupCollection.h"
#include "SnipEngine/SystemImagePasteboard.h"

#include <cmath>

MarkupClipboard& MarkupClipboard::shared()
{
    // Allocated once and never deleted, so the reference stays valid for the rest of the process.
    static MarkupClipboard* clipboard = new MarkupClipboard;
    return *clipboard;
}

void MarkupClipboard::copy(const QList<Markup>& markups, int pageIndex,
                           const std::shared_ptr<MarkupCollection>& collection)
{
    if (markups.isEmpty())
        return;
    m_markups = markups;
    m_copiedAt = QDateTime::currentDateTimeUtc();
    m_sourcePageIndex = pageIndex;
    m_source = collection;
    m_samePageNudges = 0;
    m_copySequence = SystemImagePasteboard::recordInternalCopy();
    emit changed();
}

bool MarkupClipboard::cameFrom(const MarkupCollection& collection) const
{
    const std::shared_ptr<MarkupCollection> source = m_source.lock();
    return source && source.get() == &collection;
}

double MarkupClipboard::pasteOffset(const MarkupCollection& collection, int pageIndex)
{
    if (!cameFrom(collection) || m_sourcePageIndex != pageIndex)
        return 0;
    // The first paste back onto the source sheet moves 12 points, the second 24; pastes elsewhere
    // return 0 and do not count.
    ++m_samePageNudges;
    return 12.0 * double(m_samePageNudges);
}

void MarkupClipboard::clear()
{
    m_markups.clear();
    m_copiedAt.reset();
    m_copySequence = 0;
    m_sourcePageIndex.reset();
    m_source.reset();
    m_samePageNudges = 0;
    emit changed();
}

Markup MarkupClipboard::independentCopy(const Markup& markup, QHash<QUuid, QUuid>& groups,
                                        std::optional<qint64> pageIndex)
{
    Markup copy = markup;
    copy.instanceID.reset();
    copy.instanceMemberID.reset();
    copy.instanceFrame.reset();
    copy.id = QUuid::createUuid();
    if (copy.groupID) {
        // The first copy of a source group creates its new ID; later copies in the same operation
        // reuse it through groups.
        auto mapped = groups.find(*copy.groupID);
        if (mapped == groups.end())
            mapped = groups.insert(*copy.groupID, QUuid::createUuid());
        copy.groupID = *mapped;
    }
    if (pageIndex)
        copy.pageIndex = *pageIndex;
    copy.pinned.reset();
    return copy;
}

bool MarkupClipboard::isUsableScale(const std::optional<double>& mmPerPoint)
{
    return mmPerPoint && std::isfinite(*mmPerPoint) && *mmPerPoint > 0;
}

