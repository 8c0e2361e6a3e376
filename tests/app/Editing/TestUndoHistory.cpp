#include "Editing/UndoHistory.h"

#include "Persistence/UndoManager.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTest>
#include <QUndoStack>

#include <memory>

namespace {

// One named step, closed at once (as the end of an event-loop turn would).
void step(UndoManager& undo, const QString& name)
{
    undo.setActionName(name);
    undo.registerUndo([] {});
    undo.closeGroup();
}

} // namespace

class TestUndoHistory : public QObject
{
    Q_OBJECT

private slots:
    void namesFollowStepsUndoAndRedo()
    {
        UndoManager undo;
        const std::shared_ptr<UndoHistory> history = UndoHistory::forUndoManager(&undo);
        QSignalSpy changed(history.get(), &UndoHistory::stepsChanged);
        step(undo, QStringLiteral("Add line"));
        step(undo, QStringLiteral("Move markup"));
        step(undo, QString());
        QCOMPARE(history->undoSteps(), (QStringList{"Change", "Move markup", "Add line"}));
        QVERIFY(history->redoSteps().isEmpty());
        undo.undo();
        undo.undo();
        QCOMPARE(history->undoSteps(), QStringList{"Add line"});
        QCOMPARE(history->redoSteps(), (QStringList{"Move markup", "Change"}));
        undo.redo();
        QCOMPARE(history->undoSteps(), (QStringList{"Move markup", "Add line"}));
        // A new step after undos leaves nothing to redo.
        step(undo, QStringLiteral("Delete markup"));
        QCOMPARE(history->undoSteps(), (QStringList{"Delete markup", "Move markup", "Add line"}));
        QVERIFY(history->redoSteps().isEmpty());
        // Told only of real changes: one signal per step, undo and redo above.
        QCOMPARE(changed.count(), 7);
        // Clearing the stack empties both lists.
        undo.stack()->clear();
        QVERIFY(history->undoSteps().isEmpty());
        QVERIFY(history->redoSteps().isEmpty());
    }

    void theLastTwoHundredNamesAreListed()
    {
        UndoManager undo;
        const std::shared_ptr<UndoHistory> history = UndoHistory::forUndoManager(&undo);
        for (int i = 1; i <= 205; ++i)
            step(undo, QStringLiteral("Step %1").arg(i));
        QCOMPARE(history->undoSteps().size(), 200);
        QCOMPARE(history->undoSteps().first(), QStringLiteral("Step 205"));
        QCOMPARE(history->undoSteps().last(), QStringLiteral("Step 6"));
        undo.undo();
        QCOMPARE(history->undoSteps().size(), 199);
        QCOMPARE(history->redoSteps(), QStringList{"Step 205"});
        undo.redo();
        QCOMPARE(history->undoSteps().first(), QStringLiteral("Step 205"));
        QVERIFY(history->redoSteps().isEmpty());
        // Undone past the names it keeps, the stack still undoes; no name moves.
        for (int i = 0; i < 205; ++i)
            QVERIFY(undo.undo());
        QVERIFY(history->undoSteps().isEmpty());
        QCOMPARE(history->redoSteps().size(), 200);
        QCOMPARE(history->redoSteps().first(), QStringLiteral("Step 6"));
        QVERIFY(!undo.canUndo());
    }

    void oneHistoryPerUndoManager()
    {
        auto first = std::make_unique<UndoManager>();
        UndoManager second;
        const int before = UndoHistory::loggedCount();
        const std::shared_ptr<UndoHistory> a = UndoHistory::forUndoManager(first.get());
        QCOMPARE(UndoHistory::forUndoManager(first.get()), a);
        QVERIFY(UndoHistory::forUndoManager(&second) != a);
        QCOMPARE(UndoHistory::loggedCount(), before + 2);
        // Steps made before the history existed are not listed; they still undo, and the
        // history follows the steps made after it.
        UndoManager third;
        step(third, QStringLiteral("Add arrow"));
        const std::shared_ptr<UndoHistory> late = UndoHistory::forUndoManager(&third);
        QVERIFY(late->undoSteps().isEmpty());
        step(third, QStringLiteral("Move markup"));
        QCOMPARE(late->undoSteps(), QStringList{"Move markup"});
        third.undo();
        third.undo();
        QVERIFY(late->undoSteps().isEmpty());
        QCOMPARE(late->redoSteps(), QStringList{"Move markup"});
        third.redo(); // the unnamed step comes back, no name moves
        QVERIFY(late->undoSteps().isEmpty());
        QCOMPARE(late->redoSteps(), QStringList{"Move markup"});
        third.redo();
        QCOMPARE(late->undoSteps(), QStringList{"Move markup"});
        QVERIFY(late->redoSteps().isEmpty());
        first.reset();
        QCOMPARE(UndoHistory::loggedCount(), before + 2);
        QVERIFY(UndoHistory::forUndoManager(nullptr)->undoSteps().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestUndoHistory)
#include "TestUndoHistory.moc"
