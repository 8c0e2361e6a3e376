#include "UndoManager.h"

#include <QTimer>
#include <QUndoCommand>
#include <QUndoStack>

#include <exception>
#include <utility>

class UndoManager::Step : public QUndoCommand
{
public:
    Step(UndoManager* manager, const QString& name, Actions undoActions, quint64 number)
        : QUndoCommand(name), m_manager(manager), m_undo(std::move(undoActions)), m_number(number)
    {
    }

    quint64 number() const { return m_number; }

    // Errors never cross Qt's undo stack: a failure is kept for the manager, which puts the
    // stack back where it was and reports it.
    void undo() override
    {
        if (std::exchange(m_skipNextUndo, false))
            return;
        try {
            m_redo = m_manager->replay(m_undo, State::Undoing);
        } catch (...) {
            m_manager->m_failure = std::current_exception();
            m_skipNextRedo = true;
        }
    }

    void redo() override
    {
        // QUndoStack::push calls redo at once, but the edit has already been applied.
        if (m_firstRedo) {
            m_firstRedo = false;
            return;
        }
        if (std::exchange(m_skipNextRedo, false))
            return;
        try {
            m_undo = m_manager->replay(m_redo, State::Redoing);
        } catch (...) {
            m_manager->m_failure = std::current_exception();
            m_skipNextUndo = true;
        }
    }

private:
    UndoManager* m_manager;
    Actions m_undo;
    Actions m_redo;
    quint64 m_number;
    bool m_firstRedo = true;
    bool m_skipNextUndo = false;
    bool m_skipNextRedo = false;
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
    if (m_closing)
        return;
    if (!m_pending.empty()) {
        // Registrations made by the receivers land in m_pending; the close already
        // scheduled (or under way) takes them, so none is scheduled meanwhile.
        m_closing = true;
        const bool scheduled = std::exchange(m_closeScheduled, true);
        emit stepClosing();
        m_closeScheduled = scheduled;
        m_closing = false;
    }
    m_closeScheduled = false;
    const QString name = std::exchange(m_pendingName, QString());
    Actions actions = std::exchange(m_pending, Actions());
    if (actions.empty())
        return;
    m_stack->push(new Step(this, name, std::move(actions), ++m_stepsClosed));
}

quint64 UndoManager::lastStep() const
{
    if (!m_pending.empty() || m_stack->index() == 0)
        return 0;
    const auto* step = dynamic_cast<const Step*>(m_stack->command(m_stack->index() - 1));
    return step ? step->number() : 0;
}

UndoManager::Actions UndoManager::replay(const Actions& actions, State state)
{
    // The manager's state comes back whatever happens, so that a failed step leaves it usable.
    struct Restore
    {
        UndoManager* manager;
        State state;
        Actions* collector;
        ~Restore()
        {
            manager->m_state = state;
            manager->m_collector = collector;
        }
    } restore{this, m_state, m_collector};

    Actions registered;
    m_state = state;
    m_collector = &registered;
    emit replayStarting();
    try {
        for (auto it = actions.rbegin(); it != actions.rend(); ++it)
            (*it)();
    } catch (...) {
        // A step that fails half-way is taken back: the inverses of what already ran put the
        // document where it was before the step, which stays where it is on the stack.
        Actions discarded;
        m_state = state == State::Undoing ? State::Redoing : State::Undoing;
        m_collector = &discarded;
        for (auto it = registered.rbegin(); it != registered.rend(); ++it) {
            try {
                (*it)();
            } catch (...) {
            }
        }
        // The receivers are told while what they change is still collected (and dropped).
        try {
            emit replayFinishing();
        } catch (...) {
        }
        throw;
    }
    emit replayFinishing();
    return registered;
}

bool UndoManager::canUndo() const { return !m_pending.empty() || m_stack->canUndo(); }
bool UndoManager::canRedo() const { return m_pending.empty() && m_stack->canRedo(); }

QString UndoManager::undoActionName() const { return m_pending.empty() ? m_stack->undoText() : m_pendingName; }
QString UndoManager::redoActionName() const { return m_stack->redoText(); }

bool UndoManager::undo()
{
    closeGroup();
    const bool done = perform(true);
    emit stepReplayed();
    return done;
}

bool UndoManager::redo()
{
    closeGroup();
    const bool done = perform(false);
    emit stepReplayed();
    return done;
}

bool UndoManager::perform(bool undoing)
{
    const int index = m_stack->index();
    if (undoing ? !m_stack->canUndo() : !m_stack->canRedo())
        return false;
    const QString name = undoing ? m_stack->undoText() : m_stack->redoText();
    m_failure = nullptr;
    if (undoing)
        m_stack->undo();
    else
        m_stack->redo();
    const std::exception_ptr failure = std::exchange(m_failure, nullptr);
    if (!failure)
        return true;
    // The step was taken back; the stack goes back to it without running it again.
    m_stack->setIndex(index);
    QString message;
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& error) {
        message = QString::fromUtf8(error.what());
    } catch (...) {
    }
    if (message.isEmpty())
        message = tr("An unknown error occurred.");
    emit stepFailed(undoing ? tr("Could not undo %1.").arg(name) : tr("Could not redo %1.").arg(name), message);
    return false;
}

bool UndoManager::isClean() const { return m_pending.empty() && m_stack->isClean(); }

void UndoManager::setClean()
{
    closeGroup();
    m_stack->setClean();
}
