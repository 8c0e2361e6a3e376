#pragma once

#include <QObject>
#include <QPointer>

#include <memory>

class UndoManager;

// The named undo and redo steps of one undo manager, shown by the tool bar. Every canvas
// of one document shows the same history: histories are kept in one process-wide table by
// undo manager and live as long as their undo manager.
class UndoHistory : public QObject
{
    Q_OBJECT

public:
    UndoHistory() = default;

    // Binds the history to an undo manager and follows its steps from then on.
    void observe(UndoManager* undoManager);
    UndoManager* undoManager() const { return m_undoManager; }

    // The history of an undo manager from the process-wide table, made and entered on first
    // use; a private history observing nothing when there is no undo manager.
    static std::shared_ptr<UndoHistory> forUndoManager(UndoManager* undoManager);
    // How many histories the table holds (for tests).
    static int loggedCount();

private:
    QPointer<UndoManager> m_undoManager;
};
