#pragma once

#include "Widgets/PullDownMenu.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>

class SymbolButton;
class UndoHistory;

// The undo and redo buttons of the tool bar, each with its history menu beside it. The
// buttons name the step they would take; the menus list the steps newest first, and
// choosing row n takes n steps at once. Undo and redo go along the menu commands' route,
// so they act on the focused pane's drawing exactly as Edit ▸ Undo and Redo do.
class UndoRedoCluster : public QWidget
{
    Q_OBJECT

public:
    explicit UndoRedoCluster(QWidget* parent = nullptr);

    // The history of the focused pane's drawing; null shows nothing to undo or redo.
    void setHistory(UndoHistory* history);

    SymbolButton* undoButton() const { return m_undo; }
    SymbolButton* redoButton() const { return m_redo; }
    PullDownMenu* undoMenu() const { return m_undoMenu; }
    PullDownMenu* redoMenu() const { return m_redoMenu; }

    // The rows of a history menu: a header, the first 20 steps numbered from 1, and a last
    // header naming how many older steps are not listed. Row n runs perform(n).
    static QList<PullDownMenu::Item> historyItems(const QStringList& steps, const QString& verb,
                                                  const std::function<void(int)>& perform);

    void refresh();

private:
    void perform(const QByteArray& command, int times);

    QPointer<UndoHistory> m_history;
    QMetaObject::Connection m_historyConnection;
    SymbolButton* m_undo;
    PullDownMenu* m_undoMenu;
    SymbolButton* m_redo;
    PullDownMenu* m_redoMenu;
};
