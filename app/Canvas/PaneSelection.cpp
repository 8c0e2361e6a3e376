/*
 * Keeps the selected markup ids and reads them against a markup collection, caching the last
 * per-sheet read of selected markups.
 */
#include "PaneSelection.h"

#include "Persistence/MarkupCarrier.h"
#include "Persistence/MarkupCollection.h"

std::optional<QUuid> PaneSelection::single() const
{
    // Zero or several selected ids both give nullopt.
    if (m_ids.size() != 1)
        return std::nullopt;
    return *m_ids.cbegin();
}

bool PaneSelection::set(const QSet<QUuid>& ids)
{
    // An equal set returns false and leaves the selection and its cache untouched.
    if (ids == m_ids)
        return false;
    m_ids = ids;
    return true;
}

QSet<QUuid> PaneSelection::existingIn(const MarkupCollection& collection) const
{
    QSet<QUuid> kept;
    for (const QUuid& id : m_ids) {
        if (collection.markup(id))
            kept.insert(id);
    }
    return kept;
}

bool PaneSelection::containsPinned(const MarkupCollection& collection) const
{
    for (const QUuid& id : m_ids) {
        if (const std::optional<Markup> markup = collection.markup(id); markup && markup->isPinned())
            return true;
    }
    return false;
}

QList<Markup> PaneSelection::onSheet(const MarkupCollection& collection, int pageIndex,
                                     const std::optional<DrawingState>& state) const
{
    if (m_ids.isEmpty())
        return {};
    // The cached list is reused only when a drawing state was given and state, sheet and ids all
    // match the last read.
    if (state && m_lastRead && m_lastRead->state == *state && m_lastRead->pageIndex == pageIndex &&
        m_lastRead->ids == m_ids)
        return m_lastRead->markups;
    QList<Markup> result;
    for (const MarkupCarrier* carrier : collection.markupAnnotationsInDrawOrder(pageIndex)) {
        if (m_ids.contains(carrier->storedMarkup().id))
            result.append(carrier->storedMarkup());
    }
    // Without a state the cache is dropped, so a later call with a state reads afresh.
    if (state)
        m_lastRead = SheetRead{*state, pageIndex, m_ids, result};
    else
        m_lastRead.reset();
    return result;
}
