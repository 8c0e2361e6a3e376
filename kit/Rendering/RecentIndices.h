#pragma once

#include <QtGlobal>

#include <list>
#include <memory>
#include <mutex>

// Indexes of markups recently drawn, the most recent first, shared by every thread that
// draws: bounded by their number and by their total size (Index::size()). An index is
// built outside the lock; when another thread built the same one meanwhile, that one is
// kept and returned. A markup gone from the drawing lives on here until pushed out.
template <typename Index> class RecentIndices
{
public:
    RecentIndices(qsizetype maximumEntries, qsizetype maximumSize)
        : m_maximumEntries(maximumEntries), m_maximumSize(maximumSize)
    {
    }

    // The kept index for which holds(index) is true, else the one build() makes, kept.
    template <typename Holds, typename Build> std::shared_ptr<const Index> find(Holds holds, Build build)
    {
        {
            const std::lock_guard lock(m_mutex);
            if (auto found = kept(holds))
                return found;
        }
        std::shared_ptr<const Index> built = build();
        const std::lock_guard lock(m_mutex);
        if (auto found = kept(holds))
            return found;
        m_entries.push_front(built);
        m_size += built->size();
        while (m_entries.size() > 1 && (qsizetype(m_entries.size()) > m_maximumEntries || m_size > m_maximumSize)) {
            m_size -= m_entries.back()->size();
            m_entries.pop_back();
        }
        return built;
    }

private:
    template <typename Holds> std::shared_ptr<const Index> kept(Holds& holds)
    {
        for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
            if (holds(**it)) {
                m_entries.splice(m_entries.begin(), m_entries, it);
                return m_entries.front();
            }
        }
        return nullptr;
    }

    const qsizetype m_maximumEntries;
    const qsizetype m_maximumSize;
    std::mutex m_mutex;
    std::list<std::shared_ptr<const Index>> m_entries;
    qsizetype m_size = 0;
};
