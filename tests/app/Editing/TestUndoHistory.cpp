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

    void everyStepIsListedUndoneToTheLast()
    {
        // Nothing is capped: the lists always hold what the stack can undo and redo.
        UndoManager undo;
        const std::shared_ptr<UndoHistory> history = UndoHistory::forUndoManager(&undo);
        for (int i = 1; i <= 205; ++i)
            step(undo, QStringLiteral("Step %1").arg(i));
        QCOMPARE(history->undoSteps().size(), 205);
        QCOMPARE(history->undoSteps().last(), QStringLiteral("Step 1"));
        for (int i = 0; i < 205; ++i) {
            QVERIFY(!history->undoSteps().isEmpty());
            undo.undo();
        }
        QVERIFY(history->undoSteps().isEmpty());
        QCOMPARE(history->redoSteps().size(), 205);
        QCOMPARE(history->redoSteps().first(), QStringLiteral("Step 1"));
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
        // Steps made before the history existed are listed too: they are on the stack.
        UndoManager third;
        step(third, QStringLiteral("Add arrow"));
        QCOMPARE(UndoHistory::forUndoManager(&third)->undoSteps(), QStringList{"Add arrow"});
        first.reset();
        QCOMPARE(UndoHistory::loggedCount(), before + 2);
        QVERIFY(UndoHistory::forUndoManager(nullptr)->undoSteps().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestUndoHistory)
#include "TestUndoHistory.moc"
