#pragma once

#include "ToolLibrary/ToolSet.h"

#include <QList>
#include <QObject>
#include <QUuid>

#include <optional>

// The application-wide tool library. So far it holds the user's tool sets in memory and
// knows which one is active; the library file, the built-in sets and the panel come with
// the tool library itself.
class LibraryController : public QObject
{
    Q_OBJECT

public:
    static LibraryController& shared();

    const QList<ToolSet>& userSets() const { return m_userSets; }
    void setUserSets(const QList<ToolSet>& sets, const std::optional<QUuid>& activeSetID);

    // The set whose id is the active-set id; else the first user set; absent without any.
    std::optional<ToolSet> activeSet() const;

    // Moves the tool to the front of the recently used tools (an entry with its id goes
    // first), keeping at most recentLimit.
    void noteUsed(const SavedTool& tool);
    const QList<SavedTool>& recentTools() const { return m_recentTools; }
    static constexpr int recentLimit = 6;

private:
    QList<ToolSet> m_userSets;
    std::optional<QUuid> m_activeSetID;
    QList<SavedTool> m_recentTools;
};
