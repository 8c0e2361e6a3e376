#include "UndoHistory.h"

#include "Persistence/UndoManager.h"

#include <QHash>
#include <QUndoStack>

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
    if (!undoManager || undoManager == m_undoManager)
        return;
    disconnect(m_stackConnection);
    m_undoManager = undoManager;
    m_stackConnection = connect(undoManager->stack(), &QUndoStack::indexChanged, this, &UndoHistory::reread);
    reread();
}

void UndoHistory::reread()
{
    QStringList undo, redo;
    if (m_undoManager) {
        const QUndoStack* stack = m_undoManager->stack();
        const auto name = [stack](int index) {
            const QString text = stack->text(index);
            return text.isEmpty() ? QStringLiteral("Change") : text;
        };
        for (int i = stack->index() - 1; i >= 0; --i)
            undo.append(name(i));
        for (int i = stack->index(); i < stack->count(); ++i)
            redo.append(name(i));
    }
    if (undo == m_undoSteps && redo == m_redoSteps)
        return;
    m_undoSteps = undo;
    m_redoSteps = redo;
    emit stepsChanged();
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
