#include "UndoHistory.h"

#include "Persistence/UndoManager.h"

#include <QHash>

namespace {

// Keys are held non-owning: an entry leaves the table when its undo manager is destroyed.
QHash<const UndoManager*, std::shared_ptr<UndoHistory>>& logs()
{
    static QHash<const UndoManager*, std::shared_ptr<UndoHistory>> table;
    return table;
}

} // namespace

void UndoHistory::observe(UndoManager* undoManager)
{
    m_undoManager = undoManager;
}

std::shared_ptr<UndoHistory> UndoHistory::forUndoManager(UndoManager* undoManager)
{
    if (!undoManager)
        return std::make_shared<UndoHistory>();
    auto& table = logs();
    const auto found = table.constFind(undoManager);
    if (found != table.constEnd())
        return *found;
    auto history = std::make_shared<UndoHistory>();
    history->observe(undoManager);
    table.insert(undoManager, history);
    QObject::connect(undoManager, &QObject::destroyed, [undoManager] { logs().remove(undoManager); });
    return history;
}

int UndoHistory::loggedCount()
{
    return int(logs().size());
}
