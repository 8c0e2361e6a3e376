// Text being typed when the drawing is written: Save, Save As, the close question's Save, an
// editable export and a print to a file each write what is typed into a new text box, a
// retyped text or a table cell, in the drawing's own pane or in a pane of another window,
// and the title says saved only when the file holds it. Every writer but the close leaves
// the editor open: typing goes on after Ctrl+S where it was, into the box or cell, and the
// whole edit stays one step. Typed text the drawing does not hold yet shows as an unsaved
// change, and the tool bar's Save saves it. Escape keeps text typed where nothing was
// stored (a new text box, callout or cloud note, an empty table cell) as one step Ctrl+Z
// takes back, removes what is new and empty, and drops retyped stored text.
#include "ImageComparison.h"
#include "OverlayInput.h"
#include "PrinterPapers.h"
#include "ShellTestSupport.h"
#include "TestMarkups.h"
#include "TestSettingsStore.h"

#include "Canvas/CanvasController.h"
#include "Canvas/PaneTextEdit.h"
#include "Output/PrintOptionsTab.h"
#include "SheetView/DrawingView.h"
#include "Shell/SplitController.h"
#include "Shell/ToolbarView.h"

#include "Export/PrintSettings.h"
#include "MarkupModel/TableGrid.h"
#include "Persistence/MarkupCollection.h"
#include "Persistence/MarkupStore.h"
#include "Persistence/UndoManager.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPushButton>
#include <QUndoStack>

#include <optional>

namespace {

// The stored text box, its box on the sheet, and the table's corners (two columns of 60
// points, two rows of 20).
const PageRect storedTextBox{80, 300, 120, 30};
const QList<PagePoint> tableCorners{{300, 300}, {420, 260}};

// Whether one of the markups holds text, as its text or in a table cell.
bool holdsText(const QList<Markup>& markups, const QString& text)
{
    for (const Markup& markup : markups) {
        if (markup.text == text)
            return true;
        if (markup.kind != MarkupKind::table)
            continue;
        const TableGrid grid = markup.tableGrid();
        for (qint64 row = 0; row < grid.rowCount(); ++row) {
            for (qint64 column = 0; column < grid.columnCount(); ++column) {
                if (markup.tableCellText({row, column}) == text)
                    return true;
            }
        }
    }
    return false;
}

// The pages of a PDF file as pictures.
QList<QImage> pictures(const QString& path)
{
    const QByteArray bytes = ShellEnvironment::contents(path);
    QList<QImage> pages;
    for (int index = 0; index < PdfDocument::openBytes(bytes, QStringLiteral("job.pdf")).pageCount(); ++index)
        pages.append(imagetest::popplerRender(bytes, index, 0.5));
    return pages;
}

} // namespace

class TestTextBeingTyped : public QObject
{
    Q_OBJECT

    std::unique_ptr<ShellEnvironment> m_env;
    int m_files = 0;

    // "Plan.pdf": two sheets, the text "Beam" and a table of two by two cells with "Door" in
    // its first, saved, so that the drawing opens unedited.
    AmbrelithDocument* openPlan()
    {
        const QString path = m_env->writeDrawing(QStringLiteral("Plan.pdf"));
        {
            MarkupCollection collection(PdfDocument::open(path));
            collection.add(textMarkup(0, storedTextBox, QStringLiteral("Beam")), QStringLiteral("Add"));
            Markup table = makeMarkup(MarkupKind::table, tableCorners);
            table.fontSize = 9;
            table.table = TableGrid::uniform(2, 2, 1);
            table.table->cells[0].text = QStringLiteral("Door");
            collection.add(table, QStringLiteral("Add"));
            MarkupStore::save(collection.document(), path);
        }
        AmbrelithDocument* plan = ShellEnvironment::open(path);
        if (plan) {
            DrawingWindow::windowOf(plan)->resize(1300, 900);
            ShellEnvironment::settle();
        }
        return plan;
    }

    // A new empty folder's file, so that no other name competes with the typed one in a panel.
    QString freshFile(const QString& name)
    {
        const QString folder = m_env->file(QStringLiteral("written/%1").arg(++m_files));
        QDir().mkpath(folder);
        return QDir(folder).filePath(name);
    }

    static QPointF at(CanvasController* pane, const PagePoint& point)
    {
        return pane->overlayPoint(point, 0).value_or(QPointF());
    }

    static QPointF cellCentre(CanvasController* pane, qint64 row, qint64 column)
    {
        Markup table = makeMarkup(MarkupKind::table, tableCorners);
        table.table = TableGrid::uniform(2, 2, 1);
        const PageRect cell = table.tableLayout(0).pageRect(row, column);
        return at(pane, {cell.x + cell.width / 2, cell.y + cell.height / 2});
    }

    static void doubleClick(CanvasController* pane, const QPointF& point)
    {
        OverlayInput::waitPastDoubleClick();
        OverlayInput::click(pane->overlay(), point);
        OverlayInput::click(pane->overlay(), point);
        ShellEnvironment::settle();
    }

    // Picks a tool with its letter on the sheet, as the user types it.
    static void pickTool(CanvasController* pane, Qt::Key letter)
    {
        QTest::keyClick(pane->pdfView(), letter);
        ShellEnvironment::settle();
    }

    // Opens an edit in the pane as the user does and types into it; the text then expected
    // in the drawing, trimmed as it is stored. An empty text types nothing.
    static std::optional<QString> openAndType(CanvasController* pane, const QString& what, const QString& text)
    {
        QString expected = text;
        if (what == QLatin1String("new text box")) {
            pickTool(pane, Qt::Key_T);
            OverlayInput::click(pane->overlay(), at(pane, {100, 150}));
        } else if (what == QLatin1String("callout")) {
            pickTool(pane, Qt::Key_C);
            OverlayInput::press(pane->overlay(), at(pane, {250, 120}));
            OverlayInput::dragTo(pane->overlay(), at(pane, {290, 100}));
            OverlayInput::dragTo(pane->overlay(), at(pane, {330, 80}));
            OverlayInput::release(pane->overlay(), at(pane, {330, 80}));
        } else if (what == QLatin1String("cloud note")) {
            // Three corners, closed on the first; the next click places its note.
            pickTool(pane, Qt::Key_D);
            for (const PagePoint& corner : {PagePoint{100, 250}, PagePoint{200, 250}, PagePoint{200, 180}}) {
                OverlayInput::waitPastDoubleClick();
                OverlayInput::click(pane->overlay(), at(pane, corner));
            }
            OverlayInput::waitPastDoubleClick();
            OverlayInput::click(pane->overlay(), at(pane, {100, 250}));
            ShellEnvironment::settle();
            OverlayInput::waitPastDoubleClick();
            OverlayInput::click(pane->overlay(), at(pane, {240, 200}));
        } else if (what == QLatin1String("retyped text")) {
            doubleClick(pane, at(pane, {storedTextBox.x + 20, storedTextBox.y + 15}));
            expected = QStringLiteral("Beam") + text;
        } else if (what == QLatin1String("empty table cell")) {
            doubleClick(pane, cellCentre(pane, 1, 1));
        } else if (what == QLatin1String("retyped table cell")) {
            doubleClick(pane, cellCentre(pane, 0, 0));
            expected = QStringLiteral("Door") + text;
        } else {
            return std::nullopt;
        }
        ShellEnvironment::settle();
        if (!pane->textSession())
            return std::nullopt;
        if (!text.isEmpty())
            QTest::keyClicks(pane->textSession()->editor(), text);
        return expected.trimmed();
    }

    static QFileDialog* visibleDialog(QWidget* window, const QString& name)
    {
        for (QFileDialog* panel : window->findChildren<QFileDialog*>(name)) {
            if (panel->isVisible())
                return panel;
        }
        return nullptr;
    }

    // Types the destination into the panel's name field and presses Return.
    static void confirm(QFileDialog* panel, const QString& destination)
    {
        panel->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(panel));
        auto* name = panel->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        QVERIFY(name);
        name->setFocus(Qt::OtherFocusReason);
        QTRY_VERIFY(name->hasFocus());
        name->setText(destination);
        QTest::keyClick(name, Qt::Key_Return);
        ShellEnvironment::settle();
    }

    // Print… with Ctrl+P on the widget, "Print to File (PDF)" chosen with the file, Print.
    static void printToFile(AmbrelithDocument* plan, QWidget* keys, const QString& path)
    {
        QTest::keyClick(keys, Qt::Key_P, Qt::ControlModifier);
        ShellEnvironment::settle();
        QPrintDialog* dialog = nullptr;
        for (QPrintDialog* shown : DrawingWindow::windowOf(plan)->findChildren<QPrintDialog*>()) {
            if (shown->isVisible())
                dialog = shown;
        }
        QVERIFY(dialog);
        auto* printers = dialog->findChild<QComboBox*>(QStringLiteral("printers"));
        QVERIFY(printers);
        printers->setCurrentIndex(printers->count() - 1);
        auto* file = dialog->findChild<QLineEdit*>(QStringLiteral("filename"));
        QVERIFY(file);
        file->setText(path);
        auto* buttons = dialog->findChild<QDialogButtonBox*>();
        QVERIFY(buttons);
        QAbstractButton* print = buttons->button(QDialogButtonBox::Ok);
        QTest::mouseClick(print, Qt::LeftButton, {}, QPoint(print->height() / 2, print->height() / 2));
        ShellEnvironment::settle();
        // The window takes the keys again, as it does once a window's dialog has closed.
        DrawingWindow* window = DrawingWindow::windowOf(plan);
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window));
    }

    // Runs the writer from the widget's window as the user does: its shortcut, then the
    // panel, the question or the dialog it brings up. The file written.
    QString write(const QString& writer, AmbrelithDocument* plan, QWidget* keys)
    {
        DrawingWindow* window = DrawingWindow::windowOf(plan);
        if (writer == QLatin1String("Save")) {
            QTest::keyClick(keys, Qt::Key_S, Qt::ControlModifier);
            ShellEnvironment::settle();
            return plan->filePath();
        }
        if (writer == QLatin1String("Save As")) {
            const QString destination = freshFile(QStringLiteral("Plan copy.pdf"));
            QTest::keyClick(keys, Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
            ShellEnvironment::settle();
            QFileDialog* panel = visibleDialog(window, QStringLiteral("savePanel"));
            if (!panel)
                return {};
            confirm(panel, destination);
            return destination;
        }
        if (writer == QLatin1String("close question's Save")) {
            const QString path = plan->filePath();
            QTest::keyClick(keys, Qt::Key_W, Qt::ControlModifier);
            ShellEnvironment::settle();
            QMessageBox* alert = ShellEnvironment::alertOf(plan, QStringLiteral("closeAlert"));
            if (!alert)
                return {};
            QTest::mouseClick(ShellEnvironment::button(alert, QStringLiteral("Save")), Qt::LeftButton);
            ShellEnvironment::settle();
            return path;
        }
        if (writer == QLatin1String("editable export")) {
            const QString destination = freshFile(QStringLiteral("Plan live.pdf"));
            QTest::keyClick(keys, Qt::Key_E, Qt::ControlModifier | Qt::ShiftModifier);
            ShellEnvironment::settle();
            QFileDialog* panel = visibleDialog(window, QStringLiteral("exportPanel"));
            if (!panel)
                return {};
            auto* flatten = panel->findChild<QCheckBox*>(QStringLiteral("exportFlatten"));
            if (flatten->isChecked())
                QTest::mouseClick(flatten, Qt::LeftButton, {}, QPoint(flatten->height() / 2, flatten->height() / 2));
            confirm(panel, destination);
            return destination;
        }
        if (writer == QLatin1String("print to file")) {
            const QString destination = freshFile(QStringLiteral("job.pdf"));
            printToFile(plan, keys, destination);
            return destination;
        }
        return {};
    }

private slots:
    void initTestCase()
    {
        m_env = std::make_unique<ShellEnvironment>();
        TestSettingsStore::turnDrawingAidsOff();
        offerOnlyA4Paper();
    }
    void cleanupTestCase()
    {
        PrintOptionsTab::paperLookup() = nullptr;
        m_env.reset();
    }
    void cleanup() { ShellEnvironment::clear(); }

    void everyWriterWritesTheTextBeingTyped_data()
    {
        QTest::addColumn<QString>("writer");
        QTest::addColumn<QString>("what");
        QTest::addColumn<bool>("inAnotherWindow");
        for (const char* writer : {"Save", "Save As", "close question's Save", "editable export", "print to file"}) {
            for (const char* what : {"new text box", "retyped text", "empty table cell"}) {
                for (const bool elsewhere : {false, true}) {
                    QTest::addRow("%s, %s%s", writer, what, elsewhere ? ", another window" : "")
                        << QString::fromLatin1(writer) << QString::fromLatin1(what) << elsewhere;
                }
            }
        }
    }

    // The writer runs from the drawing's window while the text is still in the editor: of
    // the drawing's own pane, or of the second pane of another drawing's window.
    void everyWriterWritesTheTextBeingTyped()
    {
        QFETCH(QString, writer);
        QFETCH(QString, what);
        QFETCH(bool, inAnotherWindow);
        AmbrelithDocument* plan = openPlan();
        QVERIFY(plan);
        QVERIFY(!plan->isDocumentEdited());
        DrawingWindow* window = DrawingWindow::windowOf(plan);
        // The close question's Save closes the drawing, and its pane goes with it.
        QPointer<CanvasController> pane = plan->split()->primary();
        if (inAnotherWindow) {
            AmbrelithDocument* other = m_env->openNew(QStringLiteral("Other.pdf"));
            QVERIFY(other);
            DrawingWindow* otherWindow = DrawingWindow::windowOf(other);
            QVERIFY(otherWindow->moveTabToNewWindow(otherWindow->indexOf(other)));
            ShellEnvironment::settle();
            other->showInSplit(plan);
            ShellEnvironment::settle();
            pane = other->split()->secondary();
            QVERIFY(pane);
            QCOMPARE(&pane->collection(), plan->collection().get());
            DrawingWindow::windowOf(other)->resize(1300, 900);
            ShellEnvironment::settle();
        }
        const bool prints = writer == QLatin1String("print to file");
        // What the print showed before anything was typed.
        QList<QImage> untyped;
        if (prints) {
            const QString before = freshFile(QStringLiteral("before.pdf"));
            printToFile(plan, plan->split()->primary()->pdfView(), before);
            untyped = pictures(before);
            QVERIFY(!untyped.isEmpty());
        }

        const std::optional<QString> typed = openAndType(pane, what, QStringLiteral(" 203 UB"));
        QVERIFY(typed);
        QVERIFY(!holdsText(plan->collection()->all(), *typed));
        // The keys go to the editor in the drawing's own pane; to the drawing's window, made
        // the active one, when the text is typed in another window.
        QWidget* keys = pane->textSession()->editor();
        if (inAnotherWindow) {
            window->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(window));
            keys = plan->split()->primary()->pdfView();
            QVERIFY(pane->textSession());
        }
        const std::shared_ptr<MarkupCollection> collection = plan->collection();
        const QPointer<AmbrelithDocument> open(plan);
        const QString written = write(writer, plan, keys);
        QVERIFY(!written.isEmpty());
        if (prints) {
            // The job holds the text: it differs from what printed before the text was typed,
            // and prints as the drawing does once the edit is over.
            const QList<QImage> job = pictures(written);
            QCOMPARE(job.size(), untyped.size());
            QVERIFY(job != untyped);
            QVERIFY(pane->textSession());
            pane->textSession()->commit();
            const QString again = freshFile(QStringLiteral("again.pdf"));
            printToFile(plan, plan->split()->primary()->pdfView(), again);
            QVERIFY(job == pictures(again));
        } else {
            QVERIFY(holdsText(MarkupStore::markups(PdfDocument::open(written)), *typed));
        }
        // The text is in the drawing.
        QVERIFY(holdsText(collection->all(), *typed));
        if (writer == QLatin1String("close question's Save")) {
            // Closing ends the edit, with the drawing.
            QVERIFY(!pane || !pane->textSession());
            QVERIFY(!open || open->isClosed());
            return;
        }
        // Any other writer only reads the drawing: the user types on in the open editor.
        if (!prints) {
            QVERIFY(pane->textSession());
            QCOMPARE(pane->textSession()->editor()->toPlainText().trimmed(), *typed);
        }
        // Saved, the title shows no change; otherwise the typed text is a change to save.
        const bool saved = writer == QLatin1String("Save") || writer == QLatin1String("Save As");
        QCOMPARE(plan->isDocumentEdited(), !saved);
        QCOMPARE(window->isWindowModified(), !saved);
    }

    void typingGoesOnThroughCtrlS_data()
    {
        QTest::addColumn<QString>("what");
        QTest::addColumn<QString>("stepName");
        QTest::addColumn<QString>("then");
        const QList<std::pair<const char*, const char*>> edits{{"new text box", "Add text"},
                                                               {"callout", "Add callout"},
                                                               {"retyped text", "Edit text"},
                                                               {"empty table cell", "Edit cell"},
                                                               {"retyped table cell", "Edit cell"}};
        for (const auto& [what, step] : edits) {
            for (const char* then : {"ends", "types on", "types on and saves"}) {
                QTest::addRow("%s, %s", what, then)
                    << QString::fromLatin1(what) << QString::fromLatin1(step) << QString::fromLatin1(then);
            }
        }
    }

    // "Hello worlf" typed, its last letter picked with Shift+Left, Ctrl+S in the editor: the
    // file holds the text, the editor stays open with the caret and the pick where they were
    // and the title says saved. The keys typed next land in the box or cell (a letter that is
    // a tool's key, Backspace, Left, Delete), never on the sheet; the title says edited again,
    // and saved after Ctrl+S again. Ended with a click on the sheet, the edit is one step named
    // as without the save, and Ctrl+Z takes it back whole; the title says edited exactly while
    // the drawing is not what the file holds, before and after the undo and the redo.
    void typingGoesOnThroughCtrlS()
    {
        QFETCH(QString, what);
        QFETCH(QString, stepName);
        QFETCH(QString, then);
        const bool goesOn = then != QLatin1String("ends");
        const bool savesAgain = then == QLatin1String("types on and saves");
        AmbrelithDocument* plan = openPlan();
        QVERIFY(plan);
        DrawingWindow* window = DrawingWindow::windowOf(plan);
        CanvasController* pane = plan->split()->primary();
        QUndoStack* undo = plan->undoManager()->stack();
        const QList<Markup> stored = sortedById(plan->collection()->all());
        const int steps = undo->count();

        const std::optional<QString> typed = openAndType(pane, what, QStringLiteral("Hello worlf"));
        QVERIFY(typed);
        QPointer<PaneTextEdit> session = pane->textSession();
        QPlainTextEdit* editor = session->editor();
        QTest::keyClick(editor, Qt::Key_Left, Qt::ShiftModifier);
        const QTextCursor picked = editor->textCursor();
        QCOMPARE(picked.selectedText(), QStringLiteral("f"));
        QVERIFY(plan->isDocumentEdited());
        QVERIFY(window->isWindowModified());
        const ToolKind tool = pane->activeToolKind();

        QTest::keyClick(editor, Qt::Key_S, Qt::ControlModifier);
        ShellEnvironment::settle();
        QVERIFY(holdsText(MarkupStore::markups(PdfDocument::open(plan->filePath())), *typed));
        QVERIFY(session);
        QCOMPARE(pane->textSession(), session.data());
        QCOMPARE(session->editor(), editor);
        QVERIFY(editor->hasFocus());
        QCOMPARE(editor->textCursor().anchor(), picked.anchor());
        QCOMPARE(editor->textCursor().position(), picked.position());
        QVERIFY(!plan->isDocumentEdited());
        QVERIFY(!window->isWindowModified());

        QString final = *typed;
        if (goesOn) {
            // "d" replaces the pick; Backspace and "d" again; Left, Delete and "d" once more.
            QTest::keyClicks(editor, QStringLiteral("d"));
            QTest::keyClick(editor, Qt::Key_Backspace);
            QTest::keyClicks(editor, QStringLiteral("d"));
            QTest::keyClick(editor, Qt::Key_Left);
            QTest::keyClick(editor, Qt::Key_Delete);
            QTest::keyClicks(editor, QStringLiteral("d"));
            ShellEnvironment::settle();
            final.chop(1);
            final += QLatin1Char('d');
            QCOMPARE(pane->textSession(), session.data());
            QCOMPARE(editor->toPlainText().trimmed(), final);
            QCOMPARE(pane->activeToolKind(), tool);
            QVERIFY(plan->isDocumentEdited());
            QVERIFY(window->isWindowModified());
        }
        const QString saved = savesAgain ? final : *typed;
        if (savesAgain) {
            QTest::keyClick(editor, Qt::Key_S, Qt::ControlModifier);
            ShellEnvironment::settle();
            QCOMPARE(pane->textSession(), session.data());
            QVERIFY(holdsText(MarkupStore::markups(PdfDocument::open(plan->filePath())), final));
            QVERIFY(!window->isWindowModified());
        }
        // Nothing was deleted or added meanwhile: the drawing holds what was saved.
        const bool adds = what == QLatin1String("new text box") || what == QLatin1String("callout");
        QCOMPARE(plan->collection()->all().size(), stored.size() + (adds ? 1 : 0));
        QVERIFY(holdsText(plan->collection()->all(), saved));

        OverlayInput::waitPastDoubleClick();
        OverlayInput::click(pane->overlay(), at(pane, {560, 30}));
        ShellEnvironment::settle();
        QVERIFY(!pane->textSession());
        QVERIFY(holdsText(plan->collection()->all(), final));
        QCOMPARE(undo->count(), steps + 1);
        QCOMPARE(undo->index(), steps + 1);
        QCOMPARE(undo->undoText(), stepName);
        // Edited only when the last typing was not saved.
        const bool unsaved = goesOn && !savesAgain;
        QCOMPARE(plan->isDocumentEdited(), unsaved);
        QCOMPARE(window->isWindowModified(), unsaved);

        QTest::keyClick(pane->pdfView(), Qt::Key_Z, Qt::ControlModifier);
        ShellEnvironment::settle();
        QCOMPARE(sortedById(plan->collection()->all()), stored);
        QVERIFY(plan->isDocumentEdited());
        QTest::keyClick(pane->pdfView(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        ShellEnvironment::settle();
        QVERIFY(holdsText(plan->collection()->all(), final));
        QCOMPARE(plan->isDocumentEdited(), unsaved);
        // The file still holds the text up to the last save.
        QVERIFY(holdsText(MarkupStore::markups(PdfDocument::open(plan->filePath())), saved));
    }

    // In a drawing with no other change, typing into a new box shows as a change at once (the
    // title's mark, the tool bar's Save) and no more once the typing is erased; the tool bar's
    // Save, clicked, writes the box's text.
    void theToolbarsSaveSavesTextBeingTyped()
    {
        AmbrelithDocument* plan = openPlan();
        QVERIFY(plan);
        DrawingWindow* window = DrawingWindow::windowOf(plan);
        CanvasController* pane = plan->split()->primary();
        auto* toolbar = plan->window()->findChild<ToolbarView*>();
        QVERIFY(toolbar);
        QToolButton* save = toolbar->saveButton();
        QVERIFY(!save->isEnabled());

        const std::optional<QString> typed = openAndType(pane, QStringLiteral("new text box"), QStringLiteral("Go"));
        QVERIFY(typed);
        QPlainTextEdit* editor = pane->textSession()->editor();
        ShellEnvironment::settle();
        QVERIFY(save->isEnabled());
        QVERIFY(window->isWindowModified());
        QTest::keyClick(editor, Qt::Key_Backspace);
        QTest::keyClick(editor, Qt::Key_Backspace);
        ShellEnvironment::settle();
        QVERIFY(!save->isEnabled());
        QVERIFY(!window->isWindowModified());
        QVERIFY(!plan->isDocumentEdited());

        QTest::keyClicks(editor, QStringLiteral("Check lintel"));
        ShellEnvironment::settle();
        QVERIFY(save->isEnabled());
        QVERIFY(window->isWindowModified());
        QTest::mouseClick(save, Qt::LeftButton);
        ShellEnvironment::settle();
        QVERIFY(holdsText(MarkupStore::markups(PdfDocument::open(plan->filePath())), QStringLiteral("Check lintel")));
        QVERIFY(!plan->isDocumentEdited());
        QVERIFY(!window->isWindowModified());
        QVERIFY(!save->isEnabled());
    }

    void escapeKeepsOnlyTextTypedWhereNothingWasStored_data()
    {
        QTest::addColumn<QString>("what");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("kept");
        for (const char* what : {"new text box", "callout", "cloud note", "empty table cell"}) {
            QTest::addRow("%s, typed in", what) << QString::fromLatin1(what) << QStringLiteral("Check lintel") << true;
            QTest::addRow("%s, left empty", what) << QString::fromLatin1(what) << QString() << false;
        }
        QTest::newRow("retyped text") << QStringLiteral("retyped text") << QStringLiteral(" 203") << false;
        QTest::newRow("retyped table cell") << QStringLiteral("retyped table cell") << QStringLiteral(" 2") << false;
    }

    // Escape with the keyboard, then Ctrl+Z on the sheet: what Escape kept goes as one step.
    // The title marks the typing as a change, and no more once Escape dropped it.
    void escapeKeepsOnlyTextTypedWhereNothingWasStored()
    {
        QFETCH(QString, what);
        QFETCH(QString, typed);
        QFETCH(bool, kept);
        AmbrelithDocument* plan = openPlan();
        QVERIFY(plan);
        DrawingWindow* window = DrawingWindow::windowOf(plan);
        CanvasController* pane = plan->split()->primary();
        QUndoStack* undo = plan->undoManager()->stack();
        const QList<Markup> stored = sortedById(plan->collection()->all());
        const std::optional<QString> expected = openAndType(pane, what, typed);
        QVERIFY(expected);
        // What the drawing holds while the edit is open (a cloud is drawn before its note).
        const QList<Markup> before = sortedById(plan->collection()->all());
        const int steps = undo->count();
        const bool cloudDrawn = what == QLatin1String("cloud note");
        QCOMPARE(window->isWindowModified(), cloudDrawn || !typed.isEmpty());

        QTest::keyClick(pane->textSession()->editor(), Qt::Key_Escape);
        ShellEnvironment::settle();
        QVERIFY(!pane->textSession());
        QCOMPARE(window->isWindowModified(), cloudDrawn || kept);
        if (!kept) {
            QCOMPARE(sortedById(plan->collection()->all()), before);
            QCOMPARE(undo->count(), steps);
            if (what.startsWith(QLatin1String("retyped")))
                QCOMPARE(before, stored);
            return;
        }
        QVERIFY(holdsText(plan->collection()->all(), *expected));
        QCOMPARE(undo->count(), steps + 1);
        QTest::keyClick(pane->pdfView(), Qt::Key_Z, Qt::ControlModifier);
        ShellEnvironment::settle();
        QCOMPARE(sortedById(plan->collection()->all()), before);
        QCOMPARE(undo->index(), steps);
    }
};

QTEST_MAIN(TestTextBeingTyped)
#include "TestTextBeingTyped.moc"
