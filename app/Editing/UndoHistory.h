#pragma once

#include <QObject>
#include <QPointer>
#include <QStringList>

#include <memory>

class QUndoCommand;
class UndoManager;

// The named undo and redo steps of one undo manager, newest first, as the undo and redo
// buttons and their history menus show them: at most the last 200 names. The history
// follows the steps from the moment it is bound: a new step puts its name first (a step
// without a name is listed as "Change") and leaves nothing to redo, an undo or redo moves
// one name across, and a stack that can no longer undo or redo empties that list. Steps
// made before it was bound are not listed (they still undo). Every canvas of one document
// shows the same history: histories are kept in one process-wide table by undo manager and
// live as long as their undo manager.
class UndoHistory : public QObject
{
    Q_OBJECT

public:
    // The most names the two lists hold together.
    static constexpr int maximumSteps = 200;

    UndoHistory() = default;

    // Binds the history to an undo manager and follows its steps from then on; both lists
    // start empty.
    void observe(UndoManager* undoManager);
    UndoManager* undoManager() const { return m_undoManager; }

    // What undo would revert and redo would re-apply, the next one first.
    const QStringList& undoSteps() const { return m_undoSteps; }
    const QStringList& redoSteps() const { return m_redoSteps; }

    // The history of an undo manager from the process-wide table, made and entered on first
    // use; a private history observing nothing when there is no undo manager.
    static std::shared_ptr<UndoHistory> forUndoManager(UndoManager* undoManager);
    // How many histories the table holds (for tests).
    static int loggedCount();

signals:
    // Sent only when a list really changed.
    void stepsChanged();

private:
    // The stack moved to an index: one step pushed, or undone and redone through.
    void follow(int index);
    void remember();

    QPointer<UndoManager> m_undoManager;
    QMetaObject::Connection m_stackConnection;
    QStringList m_undoSteps;
    QStringList m_redoSteps;
    // Where the stack stood when last seen, and the step redo would have run then: a push
    // puts a new step where a redo would put that one.
    int m_index = 0;
    int m_count = 0;
    const QUndoCommand* m_nextRedo = nullptr;
    // Unnamed steps that redo would run before the first named one.
    int m_unnamedRedo = 0;
};
