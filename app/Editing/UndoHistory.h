#pragma once

#include <QObject>
#include <QPointer>
#include <QStringList>

#include <memory>

class UndoManager;

// The named undo and redo steps of one undo manager, newest first, as the undo and redo
// buttons and their history menus show them. The names are read from the undo manager's
// stack itself, so the lists always hold every step the stack can undo or redo; a step
// without a name is listed as "Change". Every canvas of one document shows the same
// history: histories are kept in one process-wide table by undo manager and live as long
// as their undo manager.
class UndoHistory : public QObject
{
    Q_OBJECT

public:
    UndoHistory() = default;

    // Binds the history to an undo manager and follows its steps from then on.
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
    void reread();

    QPointer<UndoManager> m_undoManager;
    QMetaObject::Connection m_stackConnection;
    QStringList m_undoSteps;
    QStringList m_redoSteps;
};
