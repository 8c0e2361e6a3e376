#include "LibraryController.h"

#include "Canvas/CanvasController.h"

// The pane reaches the library through these.
namespace {
[[maybe_unused]] const bool libraryHooksRegistered = [] {
    CanvasController::activeToolSet() = [] { return LibraryController::shared().activeSet(); };
    CanvasController::noteToolUsed() = [](const SavedTool& tool) { LibraryController::shared().noteUsed(tool); };
    return true;
}();
} // namespace

LibraryController& LibraryController::shared()
{
    static LibraryController library;
    return library;
}

void LibraryController::setUserSets(const QList<ToolSet>& sets, const std::optional<QUuid>& activeSetID)
{
    m_userSets = sets;
    m_activeSetID = activeSetID;
}

std::optional<ToolSet> LibraryController::activeSet() const
{
    if (m_activeSetID) {
        for (const ToolSet& set : m_userSets) {
            if (set.id == *m_activeSetID)
                return set;
        }
    }
    if (m_userSets.isEmpty())
        return std::nullopt;
    return m_userSets.first();
}

void LibraryController::noteUsed(const SavedTool& tool)
{
    m_recentTools.removeIf([&](const SavedTool& recent) { return recent.id == tool.id; });
    m_recentTools.prepend(tool);
    while (m_recentTools.size() > recentLimit)
        m_recentTools.removeLast();
}
