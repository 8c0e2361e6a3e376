#include "Persistence/UndoManager.h"

#include <QCoreApplication>
#include <QUndoStack>
#include <QtTest>

// A tiny model whose edits follow the pattern the live document model uses: set the name,
// apply, register the inverse (which registers its own inverse when it runs).
struct Counter
{
    UndoManager* undo = nullptr;
    QStringList items;

    void add(const QString& item, const QString& actionName)
    {
        if (undo)
            undo->setActionName(actionName);
        performAdd(item);
    }
    void performAdd(const QString& item)
    {
        items.append(item);
        if (undo)
            undo->registerUndo([this, item] { performRemove(item); });
    }
    void performRemove(const QString& item)
    {
        items.removeOne(item);
        if (undo)
            undo->registerUndo([this, item] { performAdd(item); });
    }
};

class TestUndoManager : public QObject
{
    Q_OBJECT

private slots:
    void oneTurnIsOneNamedStep()
    {
        UndoManager manager;
        Counter c;
        c.undo = &manager;
        c.add("a", "Add markup");
        c.add("b", "Add markup");
        c.add("c", "Add markup");
        QCoreApplication::processEvents();
        QCOMPARE(manager.stack()->count(), 1);
        QCOMPARE(manager.undoActionName(), QStringLiteral("Add markup"));
        manager.undo();
        QCOMPARE(c.items, QStringList());
        QCOMPARE(manager.redoActionName(), QStringLiteral("Add markup"));
        manager.redo();
        QCOMPARE(c.items, (QStringList{"a", "b", "c"}));
        manager.undo();
        manager.redo();
        QCOMPARE(c.items, (QStringList{"a", "b", "c"}));
        QCOMPARE(manager.stack()->count(), 1);
    }

    void separateTurnsAreSeparateSteps()
    {
        UndoManager manager;
        Counter c;
        c.undo = &manager;
        c.add("a", "Add text");
        QCoreApplication::processEvents();
        c.add("b", "Add line");
        QCoreApplication::processEvents();
        QCOMPARE(manager.stack()->count(), 2);
        QCOMPARE(manager.undoActionName(), QStringLiteral("Add line"));
        manager.undo();
        QCOMPARE(c.items, QStringList{"a"});
        QCOMPARE(manager.undoActionName(), QStringLiteral("Add text"));
    }

    void undoClosesTheOpenStepFirst()
    {
        UndoManager manager;
        Counter c;
        c.undo = &manager;
        c.add("a", "Add markup");
        QVERIFY(manager.canUndo());
        manager.undo(); // same turn: the step is closed, then undone
        QCOMPARE(c.items, QStringList());
        QVERIFY(manager.canRedo());
    }

    void aNameWithoutRegistrationIsDropped()
    {
        UndoManager manager;
        manager.setActionName("Nothing happened");
        QCoreApplication::processEvents();
        QCOMPARE(manager.stack()->count(), 0);
        QVERIFY(manager.isClean());
    }

    void nothingIsPushedWhileUndoing()
    {
        UndoManager manager;
        Counter c;
        c.undo = &manager;
        c.add("a", "Add markup");
        manager.closeGroup();
        manager.undo();
        QCoreApplication::processEvents();
        QCOMPARE(manager.stack()->count(), 1);
        QCOMPARE(manager.stack()->index(), 0);
    }

    void cleanStateFollowsTheStack()
    {
        UndoManager manager;
        Counter c;
        c.undo = &manager;
        QVERIFY(manager.isClean());
        c.add("a", "Add markup");
        QVERIFY(!manager.isClean());
        manager.setClean();
        QVERIFY(manager.isClean());
        manager.undo();
        QVERIFY(!manager.isClean());
        manager.redo();
        QVERIFY(manager.isClean());
    }

    void editsApplyWithoutAManager()
    {
        Counter c;
        c.add("a", "Add markup");
        QCOMPARE(c.items, QStringList{"a"});
    }
};

QTEST_GUILESS_MAIN(TestUndoManager)
#include "TestUndoManager.moc"
