#include "UndoManager.h"

#include <QTimer>
#include <QUndoCommand>
#include <QUndoStack>

class UndoManager::Step : public QUndoCommand
{
public:
    Step(UndoManager* manager, const QString& name, Actions undoActions)
        : QUndoCommand(name), m_manager(manager), m_undo(std::move(undoActions))
    {
    }

    void undo() override { m_redo = m_manager->replay(m_undo, State::Undoing); }

    void redo() override
    {
        // QUndoStack::push calls redo at once, but the edit has already been applied.
        if (m_firstRedo) {
            m_firstRedo = false;
            return;
        }
        m_undo = m_manager->replay(m_redo, State::Redoing);
    }

private:
    UndoManager* m_manager;
    Actions m_undo;
    Actions m_redo;
    bool m_firstRedo = true;
};

UndoManager::UndoManager(QObject* parent) : QObject(parent), m_stack(new QUndoStack(this)) {}

UndoManager::~UndoManager() = default;

void UndoManager::setActionName(const QString& name)
{
    if (m_state != State::Idle)
        return; // inverse steps carry the name of the step they belong to
    m_pendingName = name;
    if (!m_closeScheduled) {
        m_closeScheduled = true;
        QTimer::singleShot(0, this, &UndoManager::closeGroup);
    }
}

void UndoManager::registerUndo(std::function<void()> inverse)
{
    if (m_collector) {
        m_collector->push_back(std::move(inverse));
        return;
    }
    m_pending.push_back(std::move(inverse));
    if (!m_closeScheduled) {
        m_closeScheduled = true;
        QTimer::singleShot(0, this, &UndoManager::closeGroup);
    }
}

void UndoManager::closeGroup()
{
    m_closeScheduled = false;
    const QString name = std::exchange(m_pendingName, QString());
    Actions actions = std::exchange(m_pending, Actions());
    if (actions.empty())
        return;
    m_stack->push(new Step(this, name, std::move(actions)));
}

UndoManager::Actions UndoManager::replay(const Actions& actions, State state)
{
    Actions registered;
    const State previousState = m_state;
    Actions* previousCollector = m_collector;
    m_state = state;
    m_collector = &registered;
    for (auto it = actions.rbegin(); it != actions.rend(); ++it)
        (*it)();
    m_state = previousState;
    m_collector = previousCollector;
    return registered;
}

bool UndoManager::canUndo() const { return !m_pending.empty() || m_stack->canUndo(); }
bool UndoManager::canRedo() const { return m_pending.empty() && m_stack->canRedo(); }

QString UndoManager::undoActionName() const { return m_pending.empty() ? m_stack->undoText() : m_pendingName; }
QString UndoManager::redoActionName() const { return m_stack->redoText(); }

void UndoManager::undo()
{
    closeGroup();
    m_stack->undo();
}

void UndoManager::redo()
{
    closeGroup();
    m_stack->redo();
}

bool UndoManager::isClean() const { return m_pending.empty() && m_stack->isClean(); }

void UndoManager::setClean()
{
    closeGroup();
    m_stack->setClean();
}
