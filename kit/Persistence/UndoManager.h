#pragma once

#include <QObject>
#include <QString>

#include <exception>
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
    // Just before, stepClosing is sent: what its receivers change still joins this step.
    void closeGroup();
    // The name last set for the step being collected this turn; empty when none is.
    QString pendingActionName() const { return m_pendingName; }
    // Names the step Undo would take back next, while no step is being collected: steps are
    // numbered as they close, a later one higher, and keep their number through undo and
    // redo. 0 when there is no such step. An edit that must know whether its own step is
    // still the last one done compares this with what it read just after closing it.
    quint64 lastStep() const;

    bool canUndo() const;
    bool canRedo() const;
    QString undoActionName() const;
    QString redoActionName() const;
    // A step whose actions fail (a PDF error, out of memory) is taken back as far as it
    // ran and stays the next step to undo or redo; stepFailed then tells why and these
    // return false (also when there is nothing to undo or redo).
    bool undo();
    bool redo();

    // The document's edited state is the stack's clean state.
    bool isClean() const;
    void setClean();

signals:
    // A step could not be undone or redone: what ("Could not undo Move.") and why, for the
    // user. The document is as it was before the attempt.
    void stepFailed(const QString& what, const QString& reason);
    // An undo or redo is about to run its actions, and has run them (also when one failed
    // and the step was taken back). Whatever receivers of replayFinishing change still
    // belongs to the step being replayed: the follow-up of many changes can be done once
    // for all of them there.
    void replayStarting();
    void replayFinishing();
    // A step is about to be closed: follow-up edits that keep the document consistent (kept
    // in step with what the user changed) made now become part of the same step.
    void stepClosing();
    // An undo or redo has run (also one that failed and was taken back).
    void stepReplayed();

private:
    class Step;
    enum class State { Idle, Undoing, Redoing };
    using Actions = std::vector<std::function<void()>>;

    // Runs actions last-registered-first and returns what they registered in turn. When one
    // throws, runs the inverses of those that ran and rethrows.
    Actions replay(const Actions& actions, State state);

    QUndoStack* m_stack;
    State m_state = State::Idle;
    QString m_pendingName;
    Actions m_pending;          // the step being collected this turn
    Actions* m_collector = nullptr; // where registrations go while undoing or redoing
    bool m_closeScheduled = false;
    bool m_closing = false;
    quint64 m_stepsClosed = 0;
    std::exception_ptr m_failure; // what the step being run threw

    bool perform(bool undoing);
};
