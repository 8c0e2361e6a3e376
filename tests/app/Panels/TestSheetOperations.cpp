/*
 * Checks SheetOperations removing, confirming, copying, pasting, extracting and adding sheets, and
 * the range parsing in SheetRangePrompt. Drawings come from numberedSheets, where each sheet's
 * width encodes its original number, so sheetOrder can read back where every sheet landed. Dialogs
 * that the operations open are found by object name with visibleDialog, after the event loop
 * settles. They are driven with key presses, button clicks or accept and reject. Static hooks such
 * as openDrawings and presentExtractedDocument are swapped for recording lambdas and reset, and
 * init empties the shared clipboard before each test.
 */
#include "CanvasPane.h"

#include "Editing/SheetClipboard.h"
#include "Navigation/SheetIndexer.h"
#include "Panels/SheetOperations.h"
#include "Panels/SheetRangePrompt.h"

#include "Persistence/UndoManager.h"

#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A drawing whose sheets differ in width (600 + 10 × n points), so a sheet can be told by
// its size wherever it lands.
std::shared_ptr<MarkupCollection> numberedSheets(int pages, UndoManager* undo, const QString& name = "drawing.pdf")
{
    QList<TestPage> list;
    for (int i = 0; i < pages; ++i)
        list.append(TestPage{QSizeF(600 + 10 * i, 400)});
    // The PDF is built in memory and opened under the given name; the undo manager is attached so
    // each operation leaves a named step to check.
    auto collection = std::make_shared<MarkupCollection>(PdfDocument::openBytes(makeTestPdf(list), name));
    collection->setUndoManager(undo);
    return collection;
}

// The original sheet numbers (1-based) in page order.
QList<int> sheetOrder(const MarkupCollection& collection)
{
    QList<int> result;
    for (const PdfPage& page : collection.document().pages())
        result.append(qRound((page.mediaBox().width() - 600) / 10) + 1);
    return result;
}

// Settles first so dialogs opened through the event loop are already shown. It returns the first
// visible child of the view with the given object name, skipping hidden ones left from earlier
// steps, or nullptr.
template <typename Dialog> Dialog* visibleDialog(const CanvasPane& pane, const char* name)
{
    CanvasPane::settle();
    for (Dialog* dialog : pane.view->findChildren<Dialog*>(QString::fromLatin1(name))) {
        if (dialog->isVisible())
            return dialog;
    }
    return nullptr;
}

QPushButton* dialogButton(QWidget* dialog, const QString& text)
{
    for (QPushButton* candidate : dialog->findChildren<QPushButton*>()) {
        // Button texts may carry & mnemonic markers, so these are stripped before comparing.
        if (candidate->text().remove(u'&') == text)
            return candidate;
    }
    return nullptr;
}

// Writes sheets 300 + 10 × n points wide and 300 high, widths unlike numberedSheets, and returns
// an empty path if the file can't be opened. The QFile closes as it goes out of scope, so the data
// is on disk once the path is returned.
QString writeSheetsPdf(const QTemporaryDir& folder, const QString& name, int pages)
{
    const QString path = folder.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    QList<TestPage> list;
    for (int i = 0; i < pages; ++i)
        list.append(TestPage{QSizeF(300 + 10 * i, 300)});
    file.write(makeTestPdf(list));
    return path;
}

} // namespace

class TestSheetOperations : public QObject
{
    Q_OBJECT

private slots:
    void init() { SheetClipboard::shared().clear(); }

    // current is the zero-based sheet shown first and removing the zero-based sheets to remove;
    // left is the original numbers that remain; an empty step means no undo step was recorded.
    void removingShowsTheNextSurvivor_data()
    {
        QTest::addColumn<int>("current");
        QTest::addColumn<QList<int>>("removing");
        QTest::addColumn<QList<int>>("left");
        QTest::addColumn<int>("shownSheet"); // 1-based original number; 0: nothing removed
        QTest::addColumn<QString>("step");
        // Removing the sheet on screen shows the next survivor, original sheet 4.
        QTest::newRow("the current sheet") << 2 << QList<int>{2} << QList<int>{1, 2, 4, 5} << 4 << "Remove sheet";
        // The indices are unordered; with nothing left after the current sheet, the one before it,
        // sheet 2, shows.
        QTest::newRow("it and every later one") << 2 << QList<int>{4, 2, 3} << QList<int>{1, 2} << 2 << "Remove sheets";
        // Removing earlier sheets keeps sheet 4 shown, even though its index drops from 3 to 1.
        QTest::newRow("others: the view stays") << 3 << QList<int>{0, 1} << QList<int>{3, 4, 5} << 4 << "Remove sheets";
        // Removing every sheet is refused and leaves the drawing and the undo history as they
        // were.
        QTest::newRow("every sheet: refused") << 0 << QList<int>{0, 1, 2, 3, 4} << QList<int>{1, 2, 3, 4, 5} << 1 << "";
        QTest::newRow("none") << 0 << QList<int>{} << QList<int>{1, 2, 3, 4, 5} << 1 << "";
    }
    void removingShowsTheNextSurvivor()
    {
        QFETCH(int, current);
        QFETCH(QList<int>, removing);
        QFETCH(QList<int>, left);
        QFETCH(int, shownSheet);
        QFETCH(QString, step);
        UndoManager undo;
        CanvasPane pane(numberedSheets(5, &undo));
        // The shown sheet must be in place before removal, so the event loop is settled after the
        // jump.
        pane.view->goToSheet(current);
        CanvasPane::settle();
        // Removes directly, without the confirmation alert.
        SheetOperations::remove(*pane.canvas, removing);
        CanvasPane::settle();
        QCOMPARE(sheetOrder(*pane.collection), left);
        // Maps the current page index back to an original sheet number.
        QCOMPARE(sheetOrder(*pane.collection).value(pane.view->currentPageIndex()), shownSheet);
        QCOMPARE(undo.undoActionName(), step);
        // Asking first: nothing to ask about shows no alert.
        SheetOperations::confirmRemove(*pane.canvas, removing);
        QMessageBox* alert = visibleDialog<QMessageBox>(pane, "removeSheetsAlert");
        // confirmRemove runs on the drawing after removal, which has left.size() sheets. An alert
        // is expected only for a non-empty list shorter than that count, so the three-index row
        // with two sheets left expects none.
        QCOMPARE(alert != nullptr, !removing.isEmpty() && removing.size() < left.size());
        if (alert)
            alert->reject();
    }

    // The alert names what goes; Cancel or Escape changes nothing, Remove removes.
    void removalIsConfirmed()
    {
        UndoManager undo;
        CanvasPane pane(numberedSheets(5, &undo));
        SheetOperations::confirmRemove(*pane.canvas, {2});
        QMessageBox* alert = visibleDialog<QMessageBox>(pane, "removeSheetsAlert");
        QVERIFY(alert);
        // Index 2 is the third sheet, so the alert names it as Sheet 3.
        QCOMPARE(alert->text(), QStringLiteral("Remove sheet Sheet 3?"));
        QCOMPARE(alert->informativeText(), QStringLiteral("Its markups go with it. Undo brings it back."));
        // Escape closes the alert the same way Cancel does, and all five sheets stay.
        QTest::keyClick(alert, Qt::Key_Escape);
        QVERIFY(!visibleDialog<QMessageBox>(pane, "removeSheetsAlert"));
        QCOMPARE(pane.collection->document().pageCount(), 5);

        // Zero-based 0, 3 and 4 are sheets 1, 4 and 5, so Remove leaves sheets 2 and 3, and one
        // undo brings all five back.
        SheetOperations::confirmRemove(*pane.canvas, {0, 3, 4});
        alert = visibleDialog<QMessageBox>(pane, "removeSheetsAlert");
        QVERIFY(alert);
        QCOMPARE(alert->text(), QStringLiteral("Remove 3 sheets?"));
        QCOMPARE(alert->informativeText(), QStringLiteral("Their markups go with them. Undo brings everything back."));
        QTest::mouseClick(dialogButton(alert, QStringLiteral("Remove")), Qt::LeftButton);
        CanvasPane::settle();
        QCOMPARE(sheetOrder(*pane.collection), (QList<int>{2, 3}));
        QVERIFY(undo.undo());
        QCOMPARE(sheetOrder(*pane.collection), (QList<int>{1, 2, 3, 4, 5}));
    }

    void rangeAnswers_data()
    {
        // sheetsOf returns no value for an answer it rejects; value_or turns that into the empty
        // list the rows use for rejection.
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QList<int>>("sheets"); // empty: rejected
        const QList<int> all{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
        QTest::newRow("all") << "all" << all;
        QTest::newRow("ALL padded") << " \tALL " << all;
        // An empty answer counts as all sheets.
        QTest::newRow("empty") << "" << all;
        // An open end runs to the last of the 12 sheets, and "-4" starts at sheet 1.
        QTest::newRow("from 3") << "3-" << QList<int>{2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
        QTest::newRow("to 4") << "-4" << QList<int>{0, 1, 2, 3};
        // Repeats collapse and the result comes back sorted: "2, 2, 1" gives zero-based 0 and 1.
        QTest::newRow("repeats") << "2, 2, 1" << QList<int>{0, 1};
        // Backwards ranges, sheet 0, empty items, words, numbers past 12 and a line break are each
        // rejected, though spaces, tabs and case are ignored.
        QTest::newRow("backwards") << "5-2" << QList<int>{};
        QTest::newRow("zero") << "0" << QList<int>{};
        QTest::newRow("empty item") << "1,,3" << QList<int>{};
        QTest::newRow("a word") << "some" << QList<int>{};
        QTest::newRow("beyond") << "13" << QList<int>{};
        QTest::newRow("a line break") << "all\n" << QList<int>{};
    }
    void rangeAnswers()
    {
        QFETCH(QString, answer);
        QFETCH(QList<int>, sheets);
        QCOMPARE(SheetRangePrompt::sheetsOf(answer, 12).value_or(QList<int>{}), sheets);
    }

    // The prompt opens with "all" selected in its field; an answer not understood asks again
    // with a note; the chosen sheets join in order as one step; Cancel adds nothing.
    void addingFromAFileAsksWhichSheets()
    {
        QTemporaryDir folder;
        const QString twelve = writeSheetsPdf(folder, QStringLiteral("Structure.pdf"), 12);
        UndoManager undo;
        CanvasPane pane(numberedSheets(3, &undo));
        // The window must be active for the prompt's field to take focus, which is checked below.
        pane.view->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(pane.view.get()));

        // Index 1 is where the chosen sheets go: between the drawing's first and second sheet.
        SheetOperations::addFromFile(*pane.canvas, twelve, 1);
        SheetRangePrompt* prompt = visibleDialog<SheetRangePrompt>(pane, "sheetRangePrompt");
        QVERIFY(prompt);
        QCOMPARE(prompt->message(), QStringLiteral("Which sheets of Structure.pdf?"));
        QCOMPARE(prompt->informativeText(), QStringLiteral("It has 12 sheets — all, or a range like 1-12, 15, 20-."));
        QCOMPARE(prompt->field()->text(), QStringLiteral("all"));
        // "all" starts selected, so typing replaces it rather than adding to it.
        QCOMPARE(prompt->field()->selectedText(), QStringLiteral("all"));
        QTRY_VERIFY(prompt->field()->hasFocus());
        // "1,,3" has an empty item, which rangeAnswers shows is rejected.
        QTest::keyClicks(prompt->field(), QStringLiteral("1,,3"));
        QTest::keyClick(prompt->field(), Qt::Key_Return);
        SheetRangePrompt* again = visibleDialog<SheetRangePrompt>(pane, "sheetRangePrompt");
        // A rejected answer closes the prompt and opens a new one, with a note before the text and
        // the field reset to "all"; nothing is added meanwhile.
        QVERIFY(again && again != prompt);
        QCOMPARE(
            again->informativeText(),
            QStringLiteral("That range wasn't understood. It has 12 sheets — all, or a range like 1-12, 15, 20-."));
        QCOMPARE(again->field()->text(), QStringLiteral("all"));
        QCOMPARE(pane.collection->document().pageCount(), 3);
        again->field()->setText(QStringLiteral("2-3"));
        QTest::mouseClick(dialogButton(again, QStringLiteral("Add")), Qt::LeftButton);
        CanvasPane::settle();
        // The file's sheets 2 and 3 are 310 and 320 points wide, which read as -28 and -27, and
        // they sit at index 1 in their own order.
        QCOMPARE(sheetOrder(*pane.collection), (QList<int>{1, -28, -27, 2, 3}));
        QCOMPARE(undo.undoActionName(), QStringLiteral("Add sheets"));

        SheetOperations::addFromFile(*pane.canvas, twelve, 0);
        prompt = visibleDialog<SheetRangePrompt>(pane, "sheetRangePrompt");
        QVERIFY(prompt);
        // Escape cancels the prompt, so the count stays at the 5 from the first add.
        QTest::keyClick(prompt->field(), Qt::Key_Escape);
        CanvasPane::settle();
        QCOMPARE(pane.collection->document().pageCount(), 5);

        // One sheet joins without a question.
        SheetOperations::addFromFile(*pane.canvas, writeSheetsPdf(folder, QStringLiteral("One.pdf"), 1), 5);
        QVERIFY(!visibleDialog<SheetRangePrompt>(pane, "sheetRangePrompt"));
        QCOMPARE(pane.collection->document().pageCount(), 6);
        QCOMPARE(undo.undoActionName(), QStringLiteral("Add sheet"));
    }

    // A file with text that isn't a PDF makes the add fail with an alert naming the file; no sheet
    // is added and no undo step is left.
    void anUnreadableFileAddsNothing()
    {
        QTemporaryDir folder;
        QFile notes(folder.filePath(QStringLiteral("notes.pdf")));
        QVERIFY(notes.open(QIODevice::WriteOnly));
        notes.write("these are not the sheets you are looking for");
        notes.close();
        UndoManager undo;
        CanvasPane pane(numberedSheets(2, &undo));
        SheetOperations::addFromFile(*pane.canvas, notes.fileName(), 0);
        QMessageBox* alert = visibleDialog<QMessageBox>(pane, "addSheetsFailedAlert");
        QVERIFY(alert);
        QCOMPARE(alert->text(), QStringLiteral("No sheets were added."));
        QCOMPARE(alert->informativeText(), QStringLiteral("notes.pdf could not be read as a PDF."));
        alert->accept();
        QCOMPARE(pane.collection->document().pageCount(), 2);
        QVERIFY(!undo.canUndo());
    }

    // Copied sheets paste into another drawing with their markups, calibrations, labels and
    // watermarks, once per paste; the pasted sheet shows.
    void copiedSheetsPasteWithEverythingOnThem()
    {
        UndoManager sourceUndo;
        CanvasPane source(numberedSheets(3, &sourceUndo));
        // Sheets 0 and 2 get a rectangle each; sheet 2 also gets a calibration and label, and
        // sheet 0 a watermark.
        source.collection->add(CanvasPane::rectangle(0, 10, 10), QStringLiteral("Add"));
        source.collection->add(CanvasPane::rectangle(2, 20, 20), QStringLiteral("Add"));
        PageMetadata metadata;
        metadata.calibrations = {PageCalibration{2.5}};
        metadata.sheetLabel = QStringLiteral("S-201");
        source.collection->setMetadata(metadata, 2, QStringLiteral("Calibrate"));
        WatermarkSpec mark;
        mark.text = QStringLiteral("DRAFT");
        source.collection->setWatermark(mark, {0}, QStringLiteral("Watermark"));
        // Copying leaves no undo step in the source, whose last step is still the watermark.
        SheetOperations::copy(*source.canvas, {2, 0});
        QCOMPARE(SheetClipboard::shared().count(), 2);
        QCOMPARE(sourceUndo.undoActionName(), QStringLiteral("Watermark"));

        UndoManager undo;
        CanvasPane target(numberedSheets(2, &undo));
        // Pasting twice at index 1 gives two separate steps, and the first pasted sheet shows each
        // time.
        for (int paste = 0; paste < 2; ++paste) {
            SheetOperations::paste(*target.canvas, 1);
            CanvasPane::settle();
            QCOMPARE(undo.undoActionName(), QStringLiteral("Paste sheets"));
            QCOMPARE(target.view->currentPageIndex(), 1);
        }
        // Though copied as {2, 0}, the sheets paste in document order, 1 then 3. The second paste
        // lands before the first, giving 1, 1, 3, 1, 3, 2.
        QCOMPARE(sheetOrder(*target.collection), (QList<int>{1, 1, 3, 1, 3, 2}));
        // Pages 1 and 2 hold the second paste and pages 3 and 4 the first; each pair carries the
        // watermark and markup of sheet 1, then the markup and metadata of sheet 3.
        for (const int page : {1, 3}) {
            QCOMPARE(target.collection->markups(page).size(), 1);
            QCOMPARE(target.collection->watermark(page)->text, QStringLiteral("DRAFT"));
            QCOMPARE(target.collection->markups(page + 1).size(), 1);
            QCOMPARE(target.collection->metadata(page + 1), metadata);
        }
        // Two independent copies: each markup once.
        QCOMPARE(target.collection->markups(1).first().id == target.collection->markups(3).first().id, false);
    }

    // Extraction hands over the sheets as a new drawing named after the source; the source
    // stays as it was.
    void extractedSheetsOpenAsANewDrawing()
    {
        QTemporaryDir folder;
        QFile plans(folder.filePath(QStringLiteral("Plans.pdf")));
        QVERIFY(plans.open(QIODevice::WriteOnly));
        plans.write(makeTestPdf(QList<TestPage>(5, TestPage{QSizeF(600, 400)})));
        plans.close();
        UndoManager undo;
        auto collection = std::make_shared<MarkupCollection>(PdfDocument::open(plans.fileName()));
        collection->setUndoManager(&undo);
        CanvasPane pane(collection);
        QList<std::pair<int, QString>> presented;
        // Hooked so the extracted document is recorded instead of opened: its sheet count and the
        // name given to it.
        CanvasController::presentExtractedDocument = [&presented](const PdfDocument& document, const QString& name) {
            presented.append({document.pageCount(), name});
        };
        // Three sheets are named "Plans 3 sheets" after the file name without .pdf; the single
        // zero-based 3 is named by its label, Sheet 4.
        SheetOperations::beginExtract(*pane.canvas, {4, 1, 2});
        SheetOperations::beginExtract(*pane.canvas, {3});
        CanvasController::presentExtractedDocument = nullptr;
        QCOMPARE(presented, (QList<std::pair<int, QString>>{{3, QStringLiteral("Plans 3 sheets")},
                                                            {1, QStringLiteral("Plans Sheet 4")}}));
        QCOMPARE(pane.collection->document().pageCount(), 5);
        // Extraction leaves the source drawing and its undo history untouched.
        QVERIFY(!undo.canUndo());
    }

    // Sheets of another open drawing join as copies; that drawing keeps its sheets and its
    // markups and is not marked as changed.
    void addingFromAnOpenDrawingLeavesItUnchanged()
    {
        UndoManager otherUndo;
        auto other = numberedSheets(4, &otherUndo, QStringLiteral("Other.pdf"));
        other->add(CanvasPane::rectangle(3, 10, 10), QStringLiteral("Add"));
        // Lists one open drawing with its name, document and a function that produces its bytes
        // with annotations shown, so its markups travel with the copied sheets.
        SheetOperations::openDrawings() = [other] {
            return QList<SheetOperations::Source>{
                {QStringLiteral("Other"), other->document(),
                 [other] { return other->withAnnotationsDisplayed([&] { return other->document().toBytes({}); }); }}};
        };
        UndoManager undo;
        CanvasPane pane(numberedSheets(2, &undo));
        const QList<SheetOperations::Source> sources = SheetOperations::openSources(*pane.canvas);
        QCOMPARE(sources.size(), 1);
        // Index 2 is the end of the two-sheet drawing.
        SheetOperations::beginAddFromOpen(*pane.canvas, sources.first(), 2);
        SheetRangePrompt* prompt = visibleDialog<SheetRangePrompt>(pane, "sheetRangePrompt");
        QVERIFY(prompt);
        // "4, 1" is added in sheet order, 1 then 4, giving 1, 2, 1, 4; sheet 4 at index 3 brings
        // the rectangle.
        prompt->field()->setText(QStringLiteral("4, 1"));
        prompt->accept();
        CanvasPane::settle();
        SheetOperations::openDrawings() = nullptr;
        QCOMPARE(sheetOrder(*pane.collection), (QList<int>{1, 2, 1, 4}));
        QCOMPARE(pane.collection->markups(3).size(), 1);
        QCOMPARE(undo.undoActionName(), QStringLiteral("Add sheets"));
        // The other drawing keeps its sheets and markup, has no new undo step, and isn't marked as
        // changed from its file on disk.
        QCOMPARE(sheetOrder(*other), (QList<int>{1, 2, 3, 4}));
        QCOMPARE(other->markups(3).size(), 1);
        QCOMPARE(otherUndo.undoActionName(), QStringLiteral("Add"));
        QVERIFY(!other->document().hasDivergedFromDisk());
    }
};

QTEST_MAIN(TestSheetOperations)
#include "TestSheetOperations.moc"
