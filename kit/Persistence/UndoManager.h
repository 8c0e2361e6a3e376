#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <vector>

class QUndoStack;

// Undo with named steps over Qt's QUndoStack, so that Qt's undo actions, views and clean
// state work unchanged. An edit sets the action name, applies itself, and registers its
// inverse as a closure; everything registered during one turn of the event loop becomes
// one step named by the last action name set. When an inverse runs (undo), whatever it
// registers becomes the redo, and the other way round. A name set in a turn that
// registers nothing is dropped. Without an UndoManager, edits simply apply.
class UndoManager : public QObject
{
    Q_OBJECT
public:
    explicit UndoManager(QObject* parent = nullptr);
    ~UndoManager() override;

    QUndoStack* stack() const { return m_stack; }

    void setActionName(const QString& name);
    void registerUndo(std::function<void()> inverse);

    bool isUndoing() const { return m_state == State::Undoing; }
    bool isRedoing() const { return m_state == State::Redoing; }

    // Ends the step being collected now instead of at the end of this turn of the event loop.
    void closeGroup();

    bool canUndo() const;
    bool canRedo() const;
    QString undoActionName() const;
    QString redoActionName() const;
    void undo();
    void redo();

    // The document's edited state is the stack's clean state.
    bool isClean() const;
    void setClean();

private:
    class Step;
    enum class State { Idle, Undoing, Redoing };
    using Actions = std::vector<std::function<void()>>;

    // Runs actions last-registered-first and returns what they registered in turn.
    Actions replay(const Actions& actions, State state);

    QUndoStack* m_stack;
    State m_state = State::Idle;
    QString m_pendingName;
    Actions m_pending;          // the step being collected this turn
    Actions* m_collector = nullptr; // where registrations go while undoing or redoing
    bool m_closeScheduled = false;
};
