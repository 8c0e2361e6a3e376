/*
 * Exercises the text-editing session on a canvas: opening a new text box with the text tool,
 * re-editing a stored text or table cell, and closing by a click elsewhere, by Escape or by a
 * change of focus, each time checking the markup collection, the selection, the active tool and
 * the undo stack. The TextPane fixture builds a pane over a blank drawing with its own
 * UndoManager, sets a zoom, activates the window and focuses the view. Its helpers type a new box,
 * commit a stored text and clear the stack, so each test counts only its own steps. After any
 * input that ends a session, tests call CanvasPane::settle before they read the stack or the
 * collection.
 */
#include "CanvasPane.h"
#include "OverlayInput.h"
#include "TestSettingsStore.h"

#include "Canvas/MarkupOverlayView.h"
#include "Foundation/AppSettings.h"
#include "Tools/TextEditingSession.h"
#include "Tools/Tools.h"

#include "MarkupModel/TableGrid.h"
#include "Persistence/UndoManager.h"

#include <QLineEdit>
#include <QLineF>
#include <QPlainTextEdit>
#include <QTest>
#include <QUndoStack>

#include <cmath>
#include <memory>

namespace {

// A pane over a blank drawing with its own undo manager, at a zoom, the window active.
struct TextPane
{
    // Members are built in declaration order, so the undo manager exists before the pane takes its
    // address and is destroyed after it.
    UndoManager undo;
    CanvasPane pane;

    // The zoom becomes the view's scale factor; the width checks in theEditorFollowsTheZoom rely
    // on it (400 pixels at 2, 200 at 1).
    explicit TextPane(double zoom = 1) : pane(CanvasPane::drawing(2, &undo))
    {
        CanvasPane::settle();
        pane.view->zoomIn();
        pane.view->setScaleFactor(zoom);
        pane.view->goToPage(0);
        // The wait's outcome is not checked; a window that never becomes active shows up later as
        // a failed focus check rather than here.
        pane.view->activateWindow();
        (void)QTest::qWaitForWindowActive(pane.view.get());
        pane.view->setFocus();
        // A second settle lets activation and focus events arrive before a test sends its first
        // click.
        CanvasPane::settle();
    }

    CanvasController& canvas() { return *pane.canvas; }
    QWidget* overlay() { return pane.overlay; }
    QPointF at(const PagePoint& p) { return pane.overlayPointOf(p, 0); }
    QUndoStack* stack() { return undo.stack(); }
    // Null whenever no session is open, so tests can assert that a commit or a cancel closed the
    // editor.
    QPlainTextEdit* editor() { return canvas().textSession() ? canvas().textSession()->editor() : nullptr; }
    void click(const PagePoint& p) { OverlayInput::click(overlay(), at(p)); }
    // Opens a new text box with the text tool and types into it.
    void typeNewText(const PagePoint& p, const QString& text)
    {
        // Set on every call, because closing a session returns the canvas to the select tool
        // (aClickTypesANewTextBox checks this).
        canvas().setActiveToolKind(ToolKind::text);
        click(p);
        // If the click opened no session the keys are skipped, and the caller's own QVERIFY on
        // editor() reports the failure.
        if (editor())
            QTest::keyClicks(editor(), text);
    }
    // A stored text box, committed as a first step.
    Markup storedText(const QString& text, const PagePoint& corner = {100, 500})
    {
        typeNewText(corner, text);
        // A click at {400, 100}, away from any box these tests place, closes and commits the
        // session.
        click({400, 100});
        CanvasPane::settle();
        // Clearing drops the "Add text" step, so a test's stack count covers only its own edit.
        stack()->clear();
        // value(0) gives a default Markup rather than failing if nothing was stored.
        return pane.collection->markups(0).value(0);
    }
    void edit(const Markup& markup)
    {
        // The session is opened by the markup's id; the settle lets the editor appear and take
        // focus before keys are sent.
        canvas().beginEditingText(markup.id);
        CanvasPane::settle();
    }
};

} // namespace

class TestTextEditingSession : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestSettingsStore> m_store;

private slots:
    // One settings store is held for the whole run, across every test.
    void initTestCase() { m_store = std::make_unique<TestSettingsStore>(); }
    // Reset before each test rather than once, so no test can leave the setting changed for the
    // next.
    void init() { AppSettings::instance().setValue(AppSettings::snapToLineworkKey, false); }

    void aClickTypesANewTextBox()
    {
        TextPane p;
        p.typeNewText({100, 500}, QStringLiteral("Hello"));
        QVERIFY(p.editor());
        QVERIFY(p.editor()->hasFocus());
        // The editor's top-left corner lands exactly on the clicked page point {100, 500} mapped
        // into overlay pixels.
        QCOMPARE(p.editor()->geometry().topLeft(), p.at({100, 500}).toPoint());
        p.click({400, 100});
        CanvasPane::settle();
        // All five typed letters make one undo step, not one per key.
        QCOMPARE(p.stack()->count(), 1);
        QCOMPARE(p.stack()->undoText(), QStringLiteral("Add text"));
        const QList<Markup> markups = p.pane.collection->markups(0);
        QCOMPARE(markups.size(), 1);
        QCOMPARE(markups[0].kind, MarkupKind::text);
        QCOMPARE(markups[0].text, std::optional<QString>(QStringLiteral("Hello")));
        // Allowed within one page unit, since the point goes from page to overlay pixels and back.
        QVERIFY(std::abs(markups[0].textBox().x - 100) < 1);
        QCOMPARE(p.canvas().selectedIDs(), QSet<QUuid>{markups[0].id});
        // Committing a new box returns to the select tool, closes the session and hands focus back
        // to the view.
        QCOMPARE(p.canvas().activeToolKind(), ToolKind::select);
        QVERIFY(!p.canvas().textSession());
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(p.pane.view.get()));
    }

    void theEditorFollowsTheZoom()
    {
        // Scale factor 2, so one page unit spans two pixels.
        TextPane p(2);
        p.typeNewText({100, 500}, QString());
        QVERIFY(p.editor());
        // 400 pixels at scale 2 and 200 at scale 1 give an editor 200 page units wide times the
        // scale factor.
        QCOMPARE(p.editor()->width(), 400);
        // The height with one line, compared after Return and a second letter add another.
        const int oneLine = p.editor()->height();
        QTest::keyClicks(p.editor(), QStringLiteral("a"));
        QTest::keyClick(p.editor(), Qt::Key_Return);
        QTest::keyClicks(p.editor(), QStringLiteral("b"));
        QVERIFY(p.editor()->height() > oneLine);
        // Zooming lays it out again.
        p.pane.view->setScaleFactor(1);
        CanvasPane::settle();
        QCOMPARE(p.editor()->width(), 200);
    }

    // Escape keeps what was typed into a new box, as a click elsewhere does, and removes a
    // new box left empty; retyping a stored text it throws away.
    void escapeKeepsOnlyNewText()
    {
        TextPane p;
        // Two spaces count as empty, so Escape removes the new box and records nothing.
        p.typeNewText({150, 450}, QStringLiteral("  "));
        QVERIFY(p.editor());
        QTest::keyClick(p.editor(), Qt::Key_Escape);
        CanvasPane::settle();
        QVERIFY(!p.canvas().textSession());
        QCOMPARE(p.stack()->count(), 0);
        QVERIFY(p.pane.collection->markups(0).isEmpty());
        // The tool returns to select even when nothing is kept.
        QCOMPARE(p.canvas().activeToolKind(), ToolKind::select);

        p.typeNewText({250, 350}, QStringLiteral("Hello"));
        QVERIFY(p.editor());
        QTest::keyClick(p.editor(), Qt::Key_Escape);
        CanvasPane::settle();
        QVERIFY(!p.canvas().textSession());
        QCOMPARE(p.stack()->count(), 1);
        QCOMPARE(p.stack()->undoText(), QStringLiteral("Add text"));
        QCOMPARE(p.pane.collection->markups(0).size(), 1);
        QCOMPARE(p.pane.collection->markups(0).first().text, std::optional<QString>(QStringLiteral("Hello")));
        QCOMPARE(p.canvas().activeToolKind(), ToolKind::select);
        // Undo removes the box, showing that the kept text was a single step; the clear leaves an
        // empty stack for the stored-text part.
        p.stack()->undo();
        QVERIFY(p.pane.collection->markups(0).isEmpty());
        p.stack()->clear();

        const Markup stored = p.storedText(QStringLiteral("Kept"));
        p.edit(stored);
        QVERIFY(p.editor());
        QTest::keyClicks(p.editor(), QStringLiteral(" and changed"));
        QTest::keyClick(p.editor(), Qt::Key_Escape);
        CanvasPane::settle();
        // The whole markup equals the stored one: " and changed" is dropped and no step is
        // recorded.
        QCOMPARE(*p.pane.collection->markup(stored.id), stored);
        QCOMPARE(p.stack()->count(), 0);
    }

    void anEditedTextIsOneStep()
    {
        TextPane p;
        const Markup stored = p.storedText(QStringLiteral("Beam"));
        p.edit(stored);
        // The cursor starts after the existing text: "Beam" plus " 203" is stored as "Beam 203".
        QTest::keyClicks(p.editor(), QStringLiteral(" 203"));
        p.click({400, 100});
        CanvasPane::settle();
        QCOMPARE(p.stack()->count(), 1);
        // Re-editing a stored text is labelled "Edit text", unlike the "Add text" of a new box.
        QCOMPARE(p.stack()->undoText(), QStringLiteral("Edit text"));
        QCOMPARE(p.pane.collection->markup(stored.id)->text, std::optional<QString>(QStringLiteral("Beam 203")));
    }

    // A turned text is edited turned: the editor shows at the markup's angle on the screen,
    // centred where the markup draws its box, keeps the keyboard while typed in, and the
    // edit keeps the markup's place and turn. An unturned text's editor is never turned.
    void theEditorOfATurnedTextTurnsWithIt()
    {
        TextPane p;
        const Markup stored = p.storedText(QStringLiteral("Beam"));
        QVERIFY(!p.editor());
        p.edit(stored);
        QVERIFY(p.canvas().textSession());
        // An unturned text gets no separate host widget and a rotation of 0 degrees.
        QVERIFY(!qobject_cast<TextEditingSession*>(p.canvas().textSession())->editorHost());
        QCOMPARE(qobject_cast<TextEditingSession*>(p.canvas().textSession())->editorRotationDegrees(), 0.0);
        // Cancelled so the rotation below starts from the stored, unedited markup.
        p.canvas().textSession()->cancel();
        CanvasPane::settle();

        Markup turned = *p.pane.collection->markup(stored.id);
        turned.rotation = 30;
        // The turn goes through the collection with the new and the current markup, so it lands on
        // the undo stack, which is cleared next.
        p.pane.collection->update(turned, *p.pane.collection->markup(stored.id), QStringLiteral("Rotate"));
        CanvasPane::settle();
        p.stack()->clear();
        p.edit(turned);
        auto* session = qobject_cast<TextEditingSession*>(p.canvas().textSession());
        QVERIFY(session);
        QWidget* host = session->editorHost();
        QVERIFY(host);
        QVERIFY(host->isVisible());
        // Anticlockwise on the sheet is clockwise on a screen whose y runs down.
        QVERIFY2(std::abs(session->editorRotationDegrees() + 30) < 0.5,
                 qPrintable(QString::number(session->editorRotationDegrees())));
        const PageRect box = turned.textBox();
        // The box centre is taken into the markup's turned frame with pagePoint and then into
        // overlay pixels, where the host should be centred.
        const QPointF centre = p.at(turned.pagePoint({box.x + box.width / 2, box.y + box.height / 2}));
        // The editor may be a few pixels taller than the box where the font it finds on this
        // machine needs more room than the markup's: it grows from its first line.
        QVERIFY2(
            QLineF(QRectF(host->geometry()).center(), centre).length() < 4,
            qPrintable(QStringLiteral("%1,%2").arg(host->geometry().center().x()).arg(host->geometry().center().y())));
        // Focus may arrive a few events later, so it is polled rather than checked once.
        QTRY_VERIFY(p.editor()->hasFocus());
        QTest::keyClicks(p.editor(), QStringLiteral(" B2"));
        CanvasPane::settle();
        // Typing in a turned editor must not close the session.
        QVERIFY(p.canvas().textSession());
        p.click({400, 100});
        CanvasPane::settle();
        QVERIFY(!p.canvas().textSession());
        const Markup after = *p.pane.collection->markup(stored.id);
        QCOMPARE(after.text, std::optional<QString>(QStringLiteral("Beam B2")));
        // The edit keeps the 30 degree turn and, within one unit, the box's x position.
        QCOMPARE(after.rotationDegrees(), 30.0);
        QVERIFY2(std::abs(after.textBox().x - box.x) < 1, qPrintable(QString::number(after.textBox().x)));
    }

    // Non-round zooms and the off-grid corner {101.3, 503.7} check that mapping the box to pixels
    // and back is not taken for a change.
    void anUnchangedTextWritesNothing_data()
    {
        QTest::addColumn<double>("zoom");
        QTest::addRow("1") << 1.0;
        QTest::addRow("1.37") << 1.37;
        QTest::addRow("0.63") << 0.63;
    }

    void anUnchangedTextWritesNothing()
    {
        QFETCH(double, zoom);
        TextPane p;
        const Markup stored = p.storedText(QStringLiteral("Unchanged"), {101.3, 503.7});
        p.pane.view->setScaleFactor(zoom);
        CanvasPane::settle();
        p.edit(stored);
        p.click({400, 100});
        CanvasPane::settle();
        // Opening and closing without typing writes no step and leaves the markup identical.
        QCOMPARE(p.stack()->count(), 0);
        QCOMPARE(*p.pane.collection->markup(stored.id), stored);
    }

    void anEmptiedTextIsDeleted()
    {
        TextPane p;
        const Markup stored = p.storedText(QStringLiteral("Gone"));
        p.edit(stored);
        p.editor()->selectAll();
        QTest::keyClick(p.editor(), Qt::Key_Delete);
        // After clearing the text only two spaces remain, which counts as empty, so the commit
        // deletes the markup.
        QTest::keyClicks(p.editor(), QStringLiteral("  "));
        p.click({400, 100});
        CanvasPane::settle();
        QCOMPARE(p.stack()->undoText(), QStringLiteral("Delete text"));
        QVERIFY(!p.pane.collection->markup(stored.id));
        // The deleted markup also leaves the selection.
        QVERIFY(p.canvas().selectedIDs().isEmpty());
    }

    void anEmptiedCloudNoteIsRemovedUnlessPinned_data()
    {
        QTest::addColumn<bool>("pinned");
        QTest::addRow("free") << false;
        QTest::addRow("pinned") << true;
    }

    void anEmptiedCloudNoteIsRemovedUnlessPinned()
    {
        QFETCH(bool, pinned);
        TextPane p;
        Markup cloud;
        cloud.kind = MarkupKind::cloud;
        cloud.points = {{100, 300}, {200, 300}, {200, 400}};
        cloud = cloud.addingCloudNote({250, 450}, 12, QStringLiteral("Note"));
        // A three-point cloud carrying the note "Note" and a set box, added through the collection
        // so it can be looked up by id.
        cloud = cloud.settingBox(PageRect{250, 430, 80, 20});
        if (pinned)
            cloud.pinned = true;
        p.pane.collection->add(cloud, QStringLiteral("Add"));
        CanvasPane::settle();
        p.stack()->clear();
        // Pinned markups are not edited from the sheet: open the session directly.
        p.canvas().beginTextSession(std::make_unique<TextEditingSession>(&p.canvas(), cloud));
        CanvasPane::settle();
        QVERIFY(p.editor());
        p.editor()->selectAll();
        QTest::keyClick(p.editor(), Qt::Key_Backspace);
        p.click({400, 100});
        CanvasPane::settle();
        // A pinned cloud keeps its note: nothing is written and it compares equal to what was
        // added.
        if (pinned) {
            QCOMPARE(p.stack()->undoText(), QString());
            QCOMPARE(p.stack()->count(), 0);
            QCOMPARE(*p.pane.collection->markup(cloud.id), cloud);
            return;
        }
        // A free cloud loses only its note; it stays in the collection with all three points.
        QCOMPARE(p.stack()->undoText(), QStringLiteral("Remove note"));
        const Markup after = *p.pane.collection->markup(cloud.id);
        QVERIFY(!after.cloudHasNote());
        QCOMPARE(after.points.size(), 3);
    }

    void keysTypedInTheEditorStayThere()
    {
        TextPane p;
        const Markup stored = p.storedText(QStringLiteral("Keep"));
        p.edit(stored);
        QTest::keyClicks(p.editor(), QStringLiteral("r"));
        // Ctrl+Z, Delete and Backspace are all taken by the editor; none of them reaches the
        // canvas's undo stack or the stored markup.
        QTest::keyClick(p.editor(), Qt::Key_Z, Qt::ControlModifier);
        QTest::keyClick(p.editor(), Qt::Key_Delete);
        QTest::keyClick(p.editor(), Qt::Key_Backspace);
        QCOMPARE(p.editor()->toPlainText(), QStringLiteral("Keep"));
        QCOMPARE(p.stack()->count(), 0);
        QCOMPARE(*p.pane.collection->markup(stored.id), stored);
        QCOMPARE(p.canvas().activeToolKind(), ToolKind::select); // "r" picked no tool
        // None of these keys closed the session.
        QVERIFY(p.canvas().textSession());
    }

    void returnContinuesALisT_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("after");
        // "9. x" continues as "10. ", so the number is incremented and not only copied; a line
        // that is only the prefix "2. " gets a plain line feed instead of "3. ".
        QTest::addRow("numbered") << QStringLiteral("1. one") << QStringLiteral("1. one\n2. ");
        QTest::addRow("nine") << QStringLiteral("9. x") << QStringLiteral("9. x\n10. ");
        QTest::addRow("bullet") << QStringLiteral("• a") << QStringLiteral("• a\n• ");
        QTest::addRow("prefix only") << QStringLiteral("2. ") << QStringLiteral("2. \n");
        QTest::addRow("plain") << QStringLiteral("plain") << QStringLiteral("plain\n");
    }

    void returnContinuesALisT()
    {
        QFETCH(QString, line);
        QFETCH(QString, after);
        TextPane p;
        p.typeNewText({100, 500}, QString());
        // The line is inserted in one go; only Return passes through the editor's key handling.
        p.editor()->insertPlainText(line);
        QTest::keyClick(p.editor(), Qt::Key_Return);
        QCOMPARE(p.editor()->toPlainText(), after);
        // Shift-Return is a plain line feed.
        QTest::keyClick(p.editor(), Qt::Key_Return, Qt::ShiftModifier);
        QCOMPARE(p.editor()->toPlainText(), after + QLatin1Char('\n'));
    }

    void focusTakenByAnotherWidgetCommits()
    {
        TextPane p;
        // A line edit inside the view's window, so focus can move to it without leaving the
        // window.
        QLineEdit field(p.pane.view.get());
        field.show();
        p.typeNewText({100, 500}, QStringLiteral("Typed"));
        // Focus moving to another widget commits the session as "Add text".
        field.setFocus(Qt::OtherFocusReason);
        CanvasPane::settle();
        QVERIFY(!p.canvas().textSession());
        QCOMPARE(p.stack()->undoText(), QStringLiteral("Add text"));
    }

    void aWindowSwitchLeavesTheSessionOpen()
    {
        TextPane p;
        p.typeNewText({100, 500}, QStringLiteral("Typed"));
        // A synthetic focus-out with the window-switch reason, as when another window is
        // activated.
        QFocusEvent out(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
        QApplication::sendEvent(p.editor(), &out);
        CanvasPane::settle();
        QVERIFY(p.canvas().textSession());
        // That reason leaves the session open with nothing committed, unlike the focus move in
        // focusTakenByAnotherWidgetCommits.
        QCOMPARE(p.stack()->count(), 0);
    }

    void aDoubleClickOnATextEditsIt()
    {
        TextPane p;
        const Markup stored = p.storedText(QStringLiteral("Beam"), {100, 500});
        QCOMPARE(p.canvas().activeToolKind(), ToolKind::select);
        // A page point a little off the box corner {100, 500}, inside the stored text.
        const QPointF inside = p.at({110, 495});
        OverlayInput::click(p.overlay(), inside + QPointF(40, 40)); // away first: a fresh count
        OverlayInput::click(p.overlay(), inside);
        OverlayInput::click(p.overlay(), inside);
        CanvasPane::settle();
        QVERIFY(p.canvas().textSession());
        // The double click opens a session on the stored markup, with its text already in the
        // editor.
        QCOMPARE(p.canvas().textSession()->existing()->id, stored.id);
        QCOMPARE(p.editor()->toPlainText(), QStringLiteral("Beam"));
    }

    void typingWalksThroughTableCells()
    {
        TextPane p;
        Markup table = CanvasPane::rectangle(0, 100, 300, 300, 100);
        table.kind = MarkupKind::table;
        // A 2 by 2 grid.
        table.table = TableGrid::uniform(2, 2, std::nullopt);
        p.pane.collection->add(table, QStringLiteral("Add"));
        CanvasPane::settle();
        p.stack()->clear();
        // Reads from the collection, so checks see what the session has written, not what the
        // editor shows.
        const auto cell = [&](qint64 row, qint64 column) {
            return p.pane.collection->markup(table.id)->tableCellText(TableCellRef{row, column});
        };
        const auto editedCell = [&] {
            return p.canvas().textSession() ? p.canvas().textSession()->editedCell() : std::nullopt;
        };

        p.canvas().beginCellEdit(table.id, TableCellRef{0, 0});
        CanvasPane::settle();
        QVERIFY(p.editor());
        QTest::keyClicks(p.editor(), QStringLiteral("A"));
        QTest::keyClick(p.editor(), Qt::Key_Tab);
        // Tab moves to (0, 1) and writes "A" to (0, 0) at once.
        QCOMPARE(editedCell(), std::optional<TableCellRef>(TableCellRef{0, 1}));
        QCOMPARE(cell(0, 0), std::optional<QString>(QStringLiteral("A")));
        CanvasPane::settle();
        QCOMPARE(p.stack()->undoText(), QStringLiteral("Edit cell"));
        // Return goes down, Shift-Tab left; Alt-Return is a line break in the cell.
        QTest::keyClicks(p.editor(), QStringLiteral("B"));
        QTest::keyClick(p.editor(), Qt::Key_Return, Qt::AltModifier);
        QTest::keyClicks(p.editor(), QStringLiteral("b"));
        QTest::keyClick(p.editor(), Qt::Key_Return);
        // Return moves from (0, 1) down to (1, 1), and the Alt-Return break is stored as "B\nb".
        QCOMPARE(editedCell(), std::optional<TableCellRef>(TableCellRef{1, 1}));
        QCOMPARE(cell(0, 1), std::optional<QString>(QStringLiteral("B\nb")));
        QTest::keyClick(p.editor(), Qt::Key_Backtab, Qt::ShiftModifier);
        // Shift-Tab moves from (1, 1) left to (1, 0).
        QCOMPARE(editedCell(), std::optional<TableCellRef>(TableCellRef{1, 0}));
        // Escape keeps what was typed into an empty cell and leaves a retyped cell as it was;
        // past the last row the sheet takes the keys.
        CanvasPane::settle();
        QTest::keyClicks(p.editor(), QStringLiteral("C"));
        QTest::keyClick(p.editor(), Qt::Key_Escape);
        // Escape closes the session but keeps "C" typed into the empty cell.
        QVERIFY(!p.canvas().textSession());
        QCOMPARE(cell(1, 0), std::optional<QString>(QStringLiteral("C")));
        CanvasPane::settle();
        p.canvas().beginCellEdit(table.id, TableCellRef{0, 0});
        CanvasPane::settle();
        QTest::keyClicks(p.editor(), QStringLiteral("dropped"));
        QTest::keyClick(p.editor(), Qt::Key_Escape);
        // The retyped cell keeps "A"; "dropped" is discarded.
        QCOMPARE(cell(0, 0), std::optional<QString>(QStringLiteral("A")));
        p.canvas().beginCellEdit(table.id, TableCellRef{1, 1});
        CanvasPane::settle();
        // Return in the last row closes the session instead of moving down.
        QTest::keyClick(p.editor(), Qt::Key_Return);
        QVERIFY(!p.canvas().textSession());
        CanvasPane::settle();
        // Three steps, one each for "A", "B\nb" and "C"; the discarded edit and the empty Return
        // add none.
        QCOMPARE(p.stack()->count(), 3);
    }

    void aSessionThatNeverShowedWritesNothing()
    {
        // No overlay: the editor never shows and holds no text of the markup's.
        UndoManager undo;
        // Only a collection and a controller are built, with no pane or overlay.
        auto collection = CanvasPane::drawing(1, &undo);
        CanvasController canvas(collection);
        Markup text = CanvasPane::rectangle(0, 10, 10);
        text.kind = MarkupKind::text;
        text.text = QStringLiteral("Stays");
        collection->add(text, QStringLiteral("Add"));
        CanvasPane::settle();
        canvas.beginTextSession(std::make_unique<TextEditingSession>(&canvas, text));
        // The session is committed at once, without its editor ever being shown.
        canvas.textSession()->commit();
        QVERIFY(!canvas.textSession());
        CanvasPane::settle();
        QCOMPARE(*collection->markup(text.id), text);
        // The one step is the "Add" above, so the commit wrote nothing.
        QCOMPARE(undo.stack()->count(), 1);
    }
};

// QTEST_MAIN supplies main and runs each private slot as a test; the moc include is needed because
// Q_OBJECT is declared in a .cpp file.
QTEST_MAIN(TestTextEditingSession)
#include "TestTextEditingSession.moc"
