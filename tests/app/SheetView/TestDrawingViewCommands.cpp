// The drawing view's menu commands: when each item is enabled, and that a command that
// would be disabled does nothing when its key is pressed anyway.
#include "CanvasPane.h"

#include "Editing/MarkupClipboard.h"
#include "Overlay/OverlaySession.h"
#include "RecordingSheetClient.h"
#include "Tools/MoveCopySession.h"
#include "Tools/TextEditingSession.h"

#include "Persistence/UndoManager.h"

#include <QAction>
#include <QMetaMethod>

// Each private slot is a separate test case run by QTEST_MAIN. Each test builds its own
// CanvasPane, so the only state that tests share is MarkupClipboard::shared().
class TestDrawingViewCommands : public QObject
{
    Q_OBJECT

private:
    // Asks the view whether a menu item for this command would be enabled. A throwaway QAction
    // carries the command name in the view's command property, and validateUserInterfaceItem
    // returns the verdict.
    static bool enabled(CanvasPane& pane, const QByteArray& command)
    {
        QAction item;
        item.setProperty(DrawingView::commandProperty, command);
        return pane.view->validateUserInterfaceItem(&item);
    }

    // Takes the markup by value, so it returns a pinned copy and leaves the caller's markup as it
    // was.
    static Markup pinned(Markup markup)
    {
        markup.pinned = true;
        return markup;
    }

private slots:
    // Copy-as-instance is offered only when the selection is non-empty and holds no pinned markup.
    // An empty selection and a mix of pinned and unpinned both disable it.
    void copyAsInstanceNeedsAnUnpinnedSelection()
    {
        CanvasPane pane(CanvasPane::drawing());
        const Markup box = CanvasPane::rectangle(0, 100, 100);
        const Markup fixed = pinned(CanvasPane::rectangle(0, 300, 100));
        pane.collection->add(box, QStringLiteral("Add"));
        pane.collection->add(fixed, QStringLiteral("Add"));

        QVERIFY(!enabled(pane, "copyMarkupsAsInstance"));
        // Calls the command directly, skipping validation, as a shortcut key would. A disabled
        // command must not start a MoveCopySession.
        pane.view->copyMarkupsAsInstance(); // the key pressed anyway
        QVERIFY(!pane.canvas->session<MoveCopySession>());

        pane.canvas->select({box.id, fixed.id});
        QVERIFY(!enabled(pane, "copyMarkupsAsInstance"));

        pane.canvas->select({box.id});
        QVERIFY(enabled(pane, "copyMarkupsAsInstance"));
        pane.view->copyMarkupsAsInstance();
        QVERIFY(pane.canvas->session<MoveCopySession>());
        // Once enabled, the command starts the move/copy session in instance-copy mode rather than
        // a plain copy.
        QCOMPARE(pane.canvas->session<MoveCopySession>()->mode, CanvasController::MoveCopyMode::copyInstance);
    }

    // The overlay toggle reports its state through the item's checked flag. PDF export needs an
    // open overlay session with at least one committed layer, and closing the overlay disables the
    // export again.
    void exportOverlayNeedsAnOverlayWithLayers()
    {
        CanvasPane pane(CanvasPane::drawing());
        // The same QAction is reused so that each validation writes the current checked state into
        // it. The enabled helper always starts from a fresh item instead.
        QAction item;
        item.setProperty(DrawingView::commandProperty, QByteArray("toggleOverlay"));
        QVERIFY(pane.view->validateUserInterfaceItem(&item));
        QVERIFY(!item.isChecked());
        QVERIFY(!enabled(pane, "exportOverlayPDF"));

        pane.view->toggleOverlay();
        QVERIFY(pane.canvas->session<OverlaySession>());
        QVERIFY(pane.view->validateUserInterfaceItem(&item));
        QVERIFY(item.isChecked());
        QVERIFY(!enabled(pane, "exportOverlayPDF")); // no layer yet
        OverlaySessionModel& model = pane.canvas->session<OverlaySession>()->model();
        // A pending layer does not enable export; only after commitPending does the session hold a
        // layer.
        model.setPending(OverlaySessionModel::PendingLayer::of(pane.collection->document(), 1, QStringLiteral("this set")));
        model.commitPending(OverlayCompositor::layerColors[0]);
        QVERIFY(enabled(pane, "exportOverlayPDF"));

        pane.view->toggleOverlay();
        QVERIFY(!pane.canvas->session<OverlaySession>());
        QVERIFY(!enabled(pane, "exportOverlayPDF"));
    }

    // CSV export needs a markup that yields a row: a length measurement and a callout with text
    // qualify, while a plain rectangle, a cloud without a note and a legend measurement do not.
    // The "nothing" row leaves the collection empty.
    void exportCSVNeedsARow_data()
    {
        QTest::addColumn<QString>("markup");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("nothing") << "" << false;
        QTest::newRow("rectangle") << "rectangle" << false;
        QTest::newRow("cloud without a note") << "cloud" << false;
        QTest::newRow("legend") << "legend" << false;
        QTest::newRow("length") << "length" << true;
        QTest::newRow("callout") << "callout" << true;
    }

    void exportCSVNeedsARow()
    {
        QFETCH(QString, markup);
        QFETCH(bool, enabled);
        CanvasPane pane(CanvasPane::drawing());
        // Every row starts from the same rectangle and changes only its kind and data, so the
        // "rectangle" row keeps it unchanged.
        Markup added = CanvasPane::rectangle(0, 100, 100);
        if (markup == "cloud") {
            added.kind = MarkupKind::cloud;
            added.points = {{100, 100}, {200, 100}, {200, 200}};
        } else if (markup == "callout") {
            added.kind = MarkupKind::callout;
            added.text = QStringLiteral("A");
        } else if (markup == "length" || markup == "legend") {
            added.kind = MarkupKind::measurement;
            added.measurement = MeasurementInfo{};
            added.measurement->type = markup == "length" ? MeasurementType::length : MeasurementType::legend;
        }
        if (!markup.isEmpty())
            pane.collection->add(added, QStringLiteral("Add"));
        // The qualified name is needed because the fetched local variable enabled hides the static
        // helper.
        QCOMPARE(TestDrawingViewCommands::enabled(pane, "exportCSV"), enabled);
    }

    // While a text edit is open, undo, ordering, grouping and similar-markup commands are disabled
    // and do nothing. Clipboard commands stay enabled but act on the text editor, leaving the
    // markups and the shared clipboard unchanged.
    void editingCommandsWaitForAnOpenTextEdit()
    {
        UndoManager undo;
        CanvasPane pane(CanvasPane::drawing(3, &undo));
        Markup box = CanvasPane::rectangle(0, 100, 100);
        pane.collection->add(box, QStringLiteral("Add"));
        Markup second = CanvasPane::rectangle(0, 300, 100);
        pane.collection->add(second, QStringLiteral("Add"));
        pane.canvas->select({box.id});
        QVERIFY(enabled(pane, "undo"));
        QVERIFY(enabled(pane, "bringMarkupsToFront"));
        // The box was added first, so it is already the bottom-most markup; the second rectangle
        // lies above it.
        QVERIFY(!enabled(pane, "sendMarkupsToBack")); // already at the back

        Markup text = CanvasPane::rectangle(0, 100, 200);
        text.kind = MarkupKind::text;
        text.text = QStringLiteral("Note");
        pane.collection->add(text, QStringLiteral("Add"));
        pane.canvas->beginTextSession(std::make_unique<TextEditingSession>(pane.canvas.get(), text, text));
        QVERIFY(pane.canvas->textSession());
        for (const QByteArray command : {"undo", "copyMarkupsAsInstance", "bringMarkupsToFront", "groupMarkups",
                                         "ungroupMarkups", "createSimilarMarkup"})
            QVERIFY2(!enabled(pane, command), command.constData());
        // The count includes the text markup. If the Ctrl+Z below reached the markups, it would
        // drop.
        const int markups = int(pane.collection->all().size());
        pane.view->undo(); // Ctrl+Z pressed anyway
        QCOMPARE(int(pane.collection->all().size()), markups);
        // Cut, copy, paste and duplicate stay offered, but belong to the text editor meanwhile.
        MarkupClipboard::shared().clear();
        pane.canvas->select({box.id});
        for (const QByteArray command : {"cut", "copy", "paste", "duplicateMarkups"})
            QVERIFY2(enabled(pane, command), command.constData());
        pane.view->copy();
        pane.view->cut();
        pane.view->duplicateMarkups();
        // Copy, cut and duplicate went to the text editor, so no markups reached the shared
        // clipboard.
        QVERIFY(!MarkupClipboard::shared().hasMarkups());
        // Fills the clipboard with a markup so that a paste into the drawing would add one. An
        // unchanged count shows the paste went to the editor.
        MarkupClipboard::shared().copy({second}, 0, pane.collection);
        pane.view->paste();
        QCOMPARE(int(pane.collection->all().size()), markups);
        MarkupClipboard::shared().clear();
        // Commands without a rule stay enabled.
        QVERIFY(enabled(pane, "exportPDF"));
        QVERIFY(enabled(pane, "toggleOverlay"));

        // Ending the edit restores undo, which now removes the last added markup and lowers the
        // count.
        pane.canvas->endTextSession();
        QVERIFY(enabled(pane, "undo"));
        pane.view->undo();
        QVERIFY(int(pane.collection->all().size()) < markups);
    }

    // Every command slot of the view is either the view's own or reaches the client under
    // its own name, both when it is validated and when it is performed.
    void eachCommandReachesTheClientByItsName()
    {
        // These slots are handled by the view itself and must never reach the client.
        const QSet<QByteArray> viewCommands = {"fitPage", "fitWidth", "previousView",   "nextView",
                                               "zoomIn",  "zoomOut",  "showMarkupsList"};
        CanvasPane pane(CanvasPane::drawing(), false);
        RecordingSheetClient client;
        pane.view->setClient(&client);
        const QMetaObject& meta = DrawingView::staticMetaObject;
        int clientCommands = 0;
        // Starting at methodOffset skips the methods inherited from base classes, so only
        // DrawingView's own methods are checked.
        for (int i = meta.methodOffset(); i < meta.methodCount(); ++i) {
            const QMetaMethod slot = meta.method(i);
            // Only public slots that take no arguments count as commands.
            if (slot.methodType() != QMetaMethod::Slot || slot.access() != QMetaMethod::Public ||
                slot.parameterCount() != 0)
                continue;
            const QByteArray command = slot.name();
            const bool own = viewCommands.contains(command);
            client.validated.clear();
            client.calls.clear();
            QAction item;
            item.setProperty(DrawingView::commandProperty, command);
            pane.view->validateUserInterfaceItem(&item);
            // The client is asked to validate only commands that are not the view's own and for
            // which isBuilt holds.
            const QList<QByteArray> asked =
                own || !DrawingView::isBuilt(command) ? QList<QByteArray>() : QList<QByteArray>{command};
            QCOMPARE(client.validated, asked);
            // showMarkupsList is not invoked, which is also why no client call is expected for it.
            if (command != "showMarkupsList") // writes the settings
                QVERIFY(slot.invoke(pane.view.get()));
            QCOMPARE(client.calls,
                     own || command == "showMarkupsList" ? QList<QByteArray>() : QList<QByteArray>{command});
            clientCommands += own ? 0 : 1;
        }
        // Counts every public command slot that is not the view's own. Adding or removing such a
        // slot changes the expected 22.
        QCOMPARE(clientCommands, 22);
    }

    // A view without a canvas disables the controller's commands. Paste follows isBuilt, the
    // view's own zoomIn stays enabled, and cut simply does nothing.
    void withoutACanvasTheControllerItemsAreDisabled()
    {
        DrawingView view;
        QAction item;
        for (const QByteArray command : {"exportCSV", "copyMarkupsAsInstance", "groupMarkups", "sendMarkupsToBack"}) {
            item.setProperty(DrawingView::commandProperty, command);
            QVERIFY2(!view.validateUserInterfaceItem(&item), command.constData());
        }
        item.setProperty(DrawingView::commandProperty, QByteArray("paste"));
        QCOMPARE(view.validateUserInterfaceItem(&item), DrawingView::isBuilt("paste"));
        item.setProperty(DrawingView::commandProperty, QByteArray("zoomIn"));
        QVERIFY(view.validateUserInterfaceItem(&item));
        view.cut(); // no canvas: nothing happens
    }
};

QTEST_MAIN(TestDrawingViewCommands)
#include "TestDrawingViewCommands.moc"
