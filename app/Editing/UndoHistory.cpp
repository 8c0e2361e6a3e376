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
    const bool changed = !m_undoSteps.isEmpty() || !m_redoSteps.isEmpty();
    m_undoSteps.clear();
    m_redoSteps.clear();
    m_unnamedRedo = 0;
    remember();
    m_stackConnection = connect(undoManager->stack(), &QUndoStack::indexChanged, this, &UndoHistory::follow);
    if (changed)
        emit stepsChanged();
}

void UndoHistory::remember()
{
    const QUndoStack* stack = m_undoManager->stack();
    m_index = stack->index();
    m_count = stack->count();
    m_nextRedo = m_index < m_count ? stack->command(m_index) : nullptr;
}

void UndoHistory::follow(int index)
{
    if (!m_undoManager)
        return;
    const QUndoStack* stack = m_undoManager->stack();
    QStringList undo = m_undoSteps, redo = m_redoSteps;
    const QUndoCommand* top = index > 0 && index <= stack->count() ? stack->command(index - 1) : nullptr;
    if (index == m_index + 1 && top && top != m_nextRedo) {
        // A new step: what could be redone is gone.
        const QString name = top->text();
        undo.prepend(name.isEmpty() ? QStringLiteral("Change") : name);
        if (undo.size() > maximumSteps)
            undo.resize(maximumSteps);
        redo.clear();
        m_unnamedRedo = 0;
    } else if (stack->count() == m_count) {
        // Undone or redone through. A step the history never named (made before it was
        // bound, or beyond the names it keeps) moves no name, but is counted, so that its
        // redo moves none either.
        for (int i = m_index; i > index; --i) {
            if (undo.isEmpty())
                ++m_unnamedRedo;
            else
                redo.prepend(undo.takeFirst());
        }
        for (int i = m_index; i < index; ++i) {
            if (m_unnamedRedo > 0)
                --m_unnamedRedo;
            else if (!redo.isEmpty())
                undo.prepend(redo.takeFirst());
        }
        if (redo.size() > maximumSteps)
            redo.resize(maximumSteps);
    }
    // A stack that dropped its steps (cleared) drops their names.
    if (!stack->canUndo())
        undo.clear();
    if (!stack->canRedo()) {
        redo.clear();
        m_unnamedRedo = 0;
    }
    remember();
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
