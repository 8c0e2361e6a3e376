#include "Persistence/UndoManager.h"

#include <QCoreApplication>
#include <QUndoStack>
#include <QtTest>

#include <stdexcept>
#include <utility>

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

    // The number of the step Undo takes back next: none while a step is collected or none is
    // done, the same through undo and redo, a new higher one for a step made after an undo.
    // A step saved and then taken back and replaced leaves no clean state: the file holds
    // what neither the earlier nor the later state is.
    void theLastStepIsNumberedAndFollowsUndoAndRedo()
    {
        UndoManager manager;
        Counter c;
        c.undo = &manager;
        QCOMPARE(manager.lastStep(), quint64(0));
        c.add("a", "Add markup");
        QCOMPARE(manager.lastStep(), quint64(0));
        manager.closeGroup();
        const quint64 first = manager.lastStep();
        QVERIFY(first != 0);
        c.add("b", "Add markup");
        manager.closeGroup();
        const quint64 second = manager.lastStep();
        QVERIFY(second > first);
        manager.setClean();
        QVERIFY(manager.undo());
        QCOMPARE(manager.lastStep(), first);
        QVERIFY(manager.redo());
        QCOMPARE(manager.lastStep(), second);
        QVERIFY(manager.isClean());

        QVERIFY(manager.undo());
        c.add("c", "Add markup");
        manager.closeGroup();
        QVERIFY(manager.lastStep() > second);
        QCOMPARE(c.items, QStringList({"a", "c"}));
        QVERIFY(!manager.isClean());
        QVERIFY(manager.undo());
        QCOMPARE(manager.lastStep(), first);
        QVERIFY(!manager.isClean());
        QVERIFY(manager.undo());
        QCOMPARE(manager.lastStep(), quint64(0));
    }

    // A step whose inverse throws half-way is taken back as far as it ran: the model is as
    // before the attempt, the step stays where it was, the reason is reported, and the
    // manager goes on working (no undoing state or collector left behind).
    void failingStepLeavesTheManagerUsable()
    {
        UndoManager manager;
        Counter c;
        c.undo = &manager;
        QStringList failures;
        connect(&manager, &UndoManager::stepFailed, this,
                [&](const QString& what, const QString& why) { failures.append(what + QLatin1Char('|') + why); });
        c.add("a", "Add markup");
        manager.closeGroup();
        bool failNext = true;
        manager.setActionName("Add two");
        c.performAdd("b");
        manager.registerUndo([&] {
            if (std::exchange(failNext, false))
                throw std::runtime_error("disk on fire");
        });
        c.performAdd("c");
        manager.closeGroup();

        QVERIFY(!manager.undo());
        QCOMPARE(c.items, (QStringList{"a", "b", "c"}));
        QCOMPARE(failures, QStringList{"Could not undo Add two.|disk on fire"});
        QVERIFY(!manager.isUndoing() && !manager.isRedoing());
        QCOMPARE(manager.stack()->index(), 2);
        QCOMPARE(manager.undoActionName(), QStringLiteral("Add two"));

        // The same step undoes once the cause is gone, redoes, and new edits still record.
        QVERIFY(manager.undo());
        QCOMPARE(c.items, QStringList{"a"});
        QVERIFY(manager.redo());
        QCOMPARE(c.items, (QStringList{"a", "b", "c"}));
        c.add("d", "Add markup");
        manager.closeGroup();
        QCOMPARE(manager.stack()->count(), 3);
        QVERIFY(manager.undo());
        QCOMPARE(c.items, (QStringList{"a", "b", "c"}));
    }

    void aReplayIsAnnouncedAndItsFollowUpJoinsTheStep()
    {
        UndoManager manager;
        Counter c;
        c.undo = &manager;
        c.add("a", "Add markup");
        c.add("b", "Add markup");
        manager.closeGroup();
        // Whoever follows the changes up does it once, as the replay finishes: an undo brings
        // a derived item in, and it goes again with the redo.
        QStringList seen;
        connect(&manager, &UndoManager::replayStarting, this, [&] { seen.append(QStringLiteral("start")); });
        connect(&manager, &UndoManager::replayFinishing, this, [&] {
            seen.append(QStringLiteral("finish ") + c.items.join(QLatin1Char(',')));
            if (manager.isUndoing())
                c.performAdd("derived");
        });
        QVERIFY(manager.undo());
        QCOMPARE(seen, (QStringList{"start", "finish "}));
        QCOMPARE(c.items, QStringList{"derived"});
        QVERIFY(manager.redo());
        QCOMPARE(c.items, (QStringList{"a", "b"}));
        QCOMPARE(manager.stack()->count(), 1);

        // A replay that fails is announced as finished too.
        seen.clear();
        manager.setActionName("Broken");
        manager.registerUndo([] { throw std::runtime_error("no"); });
        manager.closeGroup();
        QVERIFY(!manager.undo());
        QCOMPARE(seen.size(), 2);
        QVERIFY(!manager.isUndoing());
    }

    // What receivers of stepClosing change joins the closing step, under its name; an undo
    // or redo of it brings all back and tells stepReplayed, and nothing new is pushed.
    void followUpEditsJoinTheClosingStep()
    {
        UndoManager manager;
        Counter c;
        c.undo = &manager;
        int closings = 0;
        QString pendingSeen;
        connect(&manager, &UndoManager::stepClosing, this, [&] {
            ++closings;
            pendingSeen = manager.pendingActionName();
            if (!c.items.contains("follow"))
                c.add("follow", manager.pendingActionName());
        });
        int replays = 0;
        connect(&manager, &UndoManager::stepReplayed, this, [&] { ++replays; });
        c.add("a", "Change colour");
        QCoreApplication::processEvents();
        QCOMPARE(closings, 1);
        QCOMPARE(pendingSeen, QStringLiteral("Change colour"));
        QCOMPARE(manager.stack()->count(), 1);
        QCOMPARE(manager.undoActionName(), QStringLiteral("Change colour"));
        QCOMPARE(c.items, (QStringList{"a", "follow"}));
        QVERIFY(manager.undo());
        QCOMPARE(c.items, QStringList());
        QCOMPARE(replays, 1);
        QVERIFY(manager.redo());
        QCOMPARE(c.items, (QStringList{"a", "follow"}));
        QCOMPARE(replays, 2);
        QCoreApplication::processEvents();
        QCOMPARE(manager.stack()->count(), 1);
        QCOMPARE(closings, 1); // nothing pending: undo and redo close no new step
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
