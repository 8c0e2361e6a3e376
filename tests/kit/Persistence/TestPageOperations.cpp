/*
 * Tests MarkupCollection's page operations: moving, removing, inserting from another document,
 * adding blank pages, rotating and renaming. It checks that markups, page metadata, PDF page
 * labels, undo and the page-structure generation follow each operation. UndoableCollection unpacks
 * into document, undo manager and collection. Tests call closeGroup after each edit so that it
 * forms one undo step that can be counted. Refused or no-op operations are checked to leave the
 * page order, the undo stack and hasDivergedFromDisk untouched.
 */
#include "BlankPdf.h"
#include "MarkupModel/Markup.h"
#include "Navigation/SheetIndexer.h"
#include "Pdf/PdfDocument.h"
#include "Pdf/PdfPage.h"
#include "Pdf/PdfPageLabels.h"
#include "Persistence/BlankSheet.h"
#include "Persistence/MarkupCollection.h"
#include "Persistence/MarkupStore.h"
#include "Persistence/UndoManager.h"
#include "TestData.h"
#include "UndoableCollection.h"

#include <QGuiApplication>
#include <QUndoStack>
#include <QtTest>

// Pages are told apart by their media box width: page i of a test document is 100 + i wide.
class TestPageOperations : public QObject
{
    Q_OBJECT

private:
    // Page i gets width 100 + i, so numbered(3) yields widths 100, 101, 102, which order() reads
    // back as 0, 1, 2.
    static PdfDocument numbered(int count)
    {
        QList<QRectF> boxes;
        for (int i = 0; i < count; ++i)
            boxes.append(QRectF(0, 0, 100 + i, 200));
        return PdfDocument::openBytes(blankPdf(boxes), "pages.pdf");
    }

    // Turns each width back into the page's original index, for example width 103 to 3, giving the
    // current page order.
    static QList<int> order(const PdfDocument& doc)
    {
        QList<int> result;
        for (const PdfPage& page : doc.pages())
            result.append(int(page.mediaBox().width()) - 100);
        return result;
    }

    static Markup rectangle(int page, double x = 10)
    {
        Markup m;
        m.pageIndex = page;
        m.kind = MarkupKind::rectangle;
        m.points = {{x, 10}, {x + 20, 30}};
        return m;
    }

    // Fills in the snip source page, rectangle and polygon, so tests can see whether each one is
    // remapped or cleared.
    static Markup snip(int page, int sourcePage)
    {
        Markup m = rectangle(page);
        m.kind = MarkupKind::snip;
        m.snipSourcePageIndex = sourcePage;
        m.snipSourceRect = PageRect{1, 2, 3, 4};
        m.snipSourcePolygon = QList<PagePoint>{{1, 2}, {3, 4}, {5, 2}};
        return m;
    }

    // Every markup's page as the collection reads it, and the page its carrier lies on.
    static void verifyCarriersOnTheirPages(const MarkupCollection& c)
    {
        for (const Markup& m : c.all())
            QCOMPARE(c.annotation(m.id)->page().index(), int(m.pageIndex));
    }

private slots:
    void moves_data()
    {
        QTest::addColumn<QList<int>>("moving");
        QTest::addColumn<int>("position");
        QTest::addColumn<QList<int>>("expected");
        QTest::newRow("[3] before 1") << QList<int>{3} << 1 << QList<int>{0, 3, 1, 2, 4};
        QTest::newRow("[0] before 5") << QList<int>{0} << 5 << QList<int>{1, 2, 3, 4, 0};
        // Moved pages land in ascending index order, not the order listed: [3, 1] before 0 gives
        // 1, 3, then 0, 2, 4.
        QTest::newRow("[3, 1] before 0") << QList<int>{3, 1} << 0 << QList<int>{1, 3, 0, 2, 4};
        // An empty expected list marks rows that change nothing. Moving 1 and 2 before 2
        // reproduces the same order, so it counts as no move.
        QTest::newRow("[1, 2] before 2: unchanged") << QList<int>{1, 2} << 2 << QList<int>();
        // A position of 5, the page count, means "at the end" (see the [0] row); 6 is past it.
        QTest::newRow("position past the end") << QList<int>{1} << 6 << QList<int>();
        QTest::newRow("no valid index") << QList<int>{7, -1} << 0 << QList<int>();
    }

    // Pages, markups, metadata and watermarks move together; undo and redo restore both
    // orders; a move that changes nothing leaves no undo step and no report.
    void moves()
    {
        QFETCH(QList<int>, moving);
        QFETCH(int, position);
        QFETCH(QList<int>, expected);
        UndoableCollection drawing(numbered(5));
        auto& [doc, undo, c] = drawing;
        QList<Markup> markups;
        for (int i = 0; i < 5; ++i) {
            // Page 4 holds a snip whose source is page 3, so a move must remap the source index as
            // well as the page index.
            markups.append(i == 4 ? snip(i, 3) : rectangle(i));
            c.add(markups.last(), "Add");
        }
        PageMetadata metadata;
        metadata.sheetLabel = QStringLiteral("S3");
        // Labels original page 3, so its metadata can be found again at its new index.
        c.setMetadata(metadata, 3, "Label");
        undo.closeGroup();
        // Baseline undo count after the setup steps are sealed; a no-op move must not add to it.
        const int steps = undo.stack()->count();
        int pageReports = 0;
        // Registered after setup, so only the move itself can be reported.
        c.setOnPagesChange([&] { ++pageReports; });

        c.movePages(moving, position, "Move sheets");
        undo.closeGroup();
        if (expected.isEmpty()) {
            QCOMPARE(order(doc), (QList<int>{0, 1, 2, 3, 4}));
            QCOMPARE(undo.stack()->count(), steps);
            QCOMPARE(pageReports, 0);
            // A move that changes nothing does not mark the document as differing from disk.
            QVERIFY(!MarkupCollection::hasDivergedFromDisk(doc));
            return;
        }
        QCOMPARE(order(doc), expected);
        QCOMPARE(pageReports, 1);
        QCOMPARE(undo.undoActionName(), QStringLiteral("Move sheets"));
        QVERIFY(MarkupCollection::hasDivergedFromDisk(doc));
        verifyCarriersOnTheirPages(c);
        // Original page 3's new index is where 3 appears in expected: with [3] before 1 that is 1.
        const int labelled = int(expected.indexOf(3));
        QCOMPARE(c.metadata(labelled).sheetLabel, QStringLiteral("S3"));
        QCOMPARE(c.markup(markups[4].id)->snipSourcePageIndex, qint64(labelled));
        // Nothing else of a markup changes.
        Markup moved = *c.markup(markups[0].id);
        // markups[0] was on page 0. Resetting the page index before comparing proves that nothing
        // else of the markup changed.
        moved.pageIndex = 0;
        QCOMPARE(moved, markups[0]);

        // Undo must give back every markup exactly as added, including the snip's source page 3.
        undo.undo();
        QCOMPARE(order(doc), (QList<int>{0, 1, 2, 3, 4}));
        for (const Markup& m : std::as_const(markups))
            QCOMPARE(*c.markup(m.id), m);
        QCOMPARE(c.metadata(3).sheetLabel, QStringLiteral("S3"));
        // Even after undo, the document still counts as differing from disk.
        QVERIFY(MarkupCollection::hasDivergedFromDisk(doc));
        undo.redo();
        QCOMPARE(order(doc), expected);
        verifyCarriersOnTheirPages(c);
    }

    void removingEveryPageIsRefused_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QList<int>>("indices");
        QTest::newRow("the only page") << 1 << QList<int>{0};
        QTest::newRow("all three") << 3 << QList<int>{0, 1, 2};
        // Duplicates and out-of-range indices are ignored, yet the valid ones still cover all
        // three pages, so the removal is refused.
        QTest::newRow("all three, repeated and out of range") << 3 << QList<int>{2, 0, 1, 1, 9, -3};
    }

    void removingEveryPageIsRefused()
    {
        QFETCH(int, count);
        QFETCH(QList<int>, indices);
        UndoableCollection drawing(numbered(count));
        auto& [doc, undo, c] = drawing;
        c.removePages(indices, "Remove sheets");
        // A refused removal leaves the page count, the undo stack and the on-disk state as they
        // were.
        QCOMPARE(doc.pageCount(), count);
        QVERIFY(!undo.canUndo());
        QVERIFY(!MarkupCollection::hasDivergedFromDisk(doc));
    }

    // Removing page 1 of four: later markups move down, snips sourced from the removed page
    // lose their source, others follow theirs; undo brings everything back as it was.
    void removingRenumbers()
    {
        UndoableCollection drawing(numbered(4));
        auto& [doc, undo, c] = drawing;
        // on0's source is page 1, the page to be removed; on3's source is its own page 3.
        const Markup on0 = snip(0, 1);
        const Markup on1 = rectangle(1);
        const Markup on2 = rectangle(2);
        const Markup on3 = snip(3, 3);
        for (const Markup& m : {on0, on1, on2, on3})
            c.add(m, "Add");
        undo.closeGroup();

        c.removePages({1}, "Remove sheets");
        undo.closeGroup();
        QCOMPARE(order(doc), (QList<int>{0, 2, 3}));
        QVERIFY(!c.markup(on1.id));
        QCOMPARE(c.markup(on2.id)->pageIndex, 1);
        QCOMPARE(c.markup(on3.id)->pageIndex, 2);
        // on3 and its source both shift down from 3 to 2.
        QCOMPARE(c.markup(on3.id)->snipSourcePageIndex, 2);
        const Markup lost = *c.markup(on0.id);
        // Losing the source page clears all three snip-source fields together, not just the index.
        QVERIFY(!lost.snipSourcePageIndex && !lost.snipSourceRect && !lost.snipSourcePolygon);
        verifyCarriersOnTheirPages(c);

        undo.undo();
        QCOMPARE(order(doc), (QList<int>{0, 1, 2, 3}));
        for (const Markup& m : {on0, on1, on2, on3})
            QCOMPARE(*c.markup(m.id), m);
        verifyCarriersOnTheirPages(c);
        undo.redo();
        QCOMPARE(order(doc), (QList<int>{0, 2, 3}));
        QVERIFY(!c.markup(on1.id));
    }

    // Pages come from another document with new markup ids, one new group id per old one,
    // no instance links and no snip source; existing markups shift; undo and redo.
    void insertingFromAnotherDocument()
    {
        UndoableCollection drawing(numbered(3));
        auto& [doc, undo, c] = drawing;
        const Markup on1 = rectangle(1);
        const Markup on2 = rectangle(2);
        c.add(on1, "Add");
        c.add(on2, "Add");
        undo.closeGroup();

        PdfDocument source = numbered(3);
        const QUuid group = QUuid::createUuid();
        {
            // The source's markups are added through a collection of its own that is gone before
            // insertPages runs, yet insertPages picks them up from the source.
            MarkupCollection other(source);
            // a, on source page 0, is a snip from page 2 and has an instance ID. b is on source
            // page 2. Both share one group.
            Markup a = snip(0, 2);
            a.groupID = group;
            a.instanceID = QUuid::createUuid();
            Markup b = rectangle(2);
            b.groupID = group;
            other.add(a, "Add");
            other.add(b, "Add");
        }
        // Source pages 2 then 0 go in before position 1 in the listed order, giving 0, 2, 0, 1, 2;
        // the call returns how many arrived.
        const int inserted = c.insertPages(source, {2, 0}, 1, "Add sheets");
        undo.closeGroup();
        QCOMPARE(inserted, 2);
        // Inserted pages leave the source document: 3 − 2 leaves 1.
        QCOMPARE(source.pageCount(), 1);
        QCOMPARE(order(doc), (QList<int>{0, 2, 0, 1, 2}));
        // Existing markups shift up by the two inserted pages: 1 to 3 and 2 to 4.
        QCOMPARE(c.markup(on1.id)->pageIndex, 3);
        QCOMPARE(c.markup(on2.id)->pageIndex, 4);
        // The incoming pages sit at indices 1 and 2, carrying b and a respectively.
        const QList<Markup> incoming = c.markups(1) + c.markups(2);
        QCOMPARE(incoming.size(), 2);
        // Both incoming markups share one newly made group ID, different from the one they had in
        // the source.
        QVERIFY(incoming[0].groupID && incoming[0].groupID == incoming[1].groupID && incoming[0].groupID != group);
        for (const Markup& m : incoming) {
            QVERIFY(!m.instanceID && !m.snipSourcePageIndex && !m.snipSourceRect);
            QVERIFY(m.id != on1.id && m.id != on2.id);
        }
        verifyCarriersOnTheirPages(c);

        undo.undo();
        QCOMPARE(order(doc), (QList<int>{0, 1, 2}));
        QCOMPARE(*c.markup(on1.id), on1);
        // Undo removes the incoming markups along with their pages, leaving only the original two.
        QCOMPARE(c.all().size(), 2);
        undo.redo();
        QCOMPARE(order(doc), (QList<int>{0, 2, 0, 1, 2}));
        QCOMPARE(c.all().size(), 4);
        verifyCarriersOnTheirPages(c);
    }

    // The collection's own document as the source would strip its pages without undo.
    void insertingFromItselfIsRefused()
    {
        PdfDocument doc = numbered(3);
        MarkupCollection c(doc);
        QCOMPARE(c.insertPages(doc, {0}, 1, "Add sheets"), 0);
        // No valid source index (5 and −1 on a two-page source) inserts nothing.
        QCOMPARE(c.insertPages(numbered(2), {5, -1}, 1, "Add sheets"), 0);
        // Position 4 lies past the end of this three-page drawing, whose last valid position is 3.
        QCOMPARE(c.insertPages(numbered(2), {0}, 4, "Add sheets"), 0);
        QCOMPARE(order(doc), (QList<int>{0, 1, 2}));
        QVERIFY(!MarkupCollection::hasDivergedFromDisk(doc));
    }

    void insertingFromADamagedSource_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("broken xref subsection") << "annotations/openoffice_highlight-stamp-strikeout-text.pdf";
        QTest::newRow("bad xref keyword") << "damaged/bad-xref-keyword.pdf";
        QTest::newRow("xref loop") << "damaged/xref-prev-loop.pdf";
    }

    // A damaged source: an error when it cannot be opened, otherwise its readable pages or a
    // refusal; the open drawing stays whole either way.
    void insertingFromADamagedSource()
    {
        QFETCH(QString, file);
        PdfDocument doc = numbered(2);
        MarkupCollection c(doc);
        c.add(rectangle(1), "Add");
        PdfDocument damaged;
        try {
            damaged = PdfDocument::open(testdata::path(file));
        } catch (const std::exception&) {
            QCOMPARE(doc.pageCount(), 2);
            return;
        }
        // Asks for three pages; a damaged source may yield fewer or none, and the page count must
        // grow by exactly the number returned.
        const int inserted = c.insertPages(damaged, {0, 1, 2}, 1, "Add sheets");
        QCOMPARE(doc.pageCount(), 2 + inserted);
        // Inserting at 1 keeps the drawing's own first page in front.
        QCOMPARE(order(doc).first(), 0);
        verifyCarriersOnTheirPages(c);
        // Other programs' annotations arrive with their page, without the source's pages.
        if (file.startsWith(QLatin1String("annotations/")))
            QVERIFY(!c.foreignAnnotations(1).isEmpty());
        // Writes the drawing and reopens the bytes, checking that the result still parses with the
        // same page count.
        const QByteArray written = doc.toBytes({0, true});
        QCOMPARE(PdfDocument::openBytes(written, "written.pdf").pageCount(), doc.pageCount());
    }

    // A sheet label from the PDF's page labels is kept with its sheet when pages move, and
    // an incoming page keeps its label as its sheet label.
    void pageLabelsFollowTheirSheets()
    {
        PdfDocument doc = numbered(3);
        PdfObject labels = doc.newDictionary();
        PdfObject nums = doc.newArray();
        nums.appendNumber(0);
        PdfObject range = doc.newDictionary();
        range.putName("S", "D");
        range.putTextString("P", QStringLiteral("A-"));
        range.putInt("St", 101);
        nums.append(range);
        labels.put("Nums", nums);
        PdfObject catalog = doc.catalog();
        // One label range from page 0 with decimal style, prefix A- and start 101, so the pages
        // read A-101, A-102, A-103.
        catalog.put("PageLabels", doc.addObject(labels));

        MarkupCollection c(doc);
        // After page 2 moves to the front it still shows A-103, and the old page 0 still shows
        // A-101.
        c.movePages({2}, 0, "Move sheets");
        QCOMPARE(order(doc), (QList<int>{2, 0, 1}));
        QCOMPARE(SheetIndexer::label(doc.page(0)), QStringLiteral("A-103"));
        QCOMPARE(SheetIndexer::label(doc.page(1)), QStringLiteral("A-101"));

        PdfDocument source = numbered(1);
        PdfObject sourceLabels = source.newDictionary();
        PdfObject sourceNums = source.newArray();
        sourceNums.appendNumber(0);
        PdfObject sourceRange = source.newDictionary();
        // No style, so the label is the prefix alone. Its surrounding spaces are trimmed when it
        // becomes the sheet label E-7.
        sourceRange.putTextString("P", QStringLiteral(" E-7 "));
        sourceNums.append(sourceRange);
        sourceLabels.put("Nums", sourceNums);
        PdfObject sourceCatalog = source.catalog();
        sourceCatalog.put("PageLabels", source.addObject(sourceLabels));
        // Position 3 is the end of this three-page drawing.
        QCOMPARE(c.insertPages(source, {0}, 3, "Add sheets"), 1);
        QCOMPARE(c.metadata(3).sheetLabel, QStringLiteral("E-7"));
    }

public:
    // Page label ranges for a test document: (first page, style, prefix, start).
    struct LabelRange
    {
        int first;
        const char* style;
        const char* prefix;
        int start;
    };

private:
    // Writes a PageLabels Nums array into the catalog. A null style or prefix omits S or P, and a
    // start of 1 omits St, the PDF default.
    static void putLabels(const PdfDocument& doc, const QList<LabelRange>& ranges)
    {
        PdfObject nums = doc.newArray();
        for (const LabelRange& r : ranges) {
            nums.appendInt(r.first);
            PdfObject range = doc.newDictionary();
            if (r.style)
                range.putName("S", r.style);
            if (r.prefix)
                range.putTextString("P", QString::fromLatin1(r.prefix));
            if (r.start != 1)
                range.putInt("St", r.start);
            nums.append(range);
        }
        PdfObject labels = doc.newDictionary();
        labels.put("Nums", nums);
        PdfObject catalog = doc.catalog();
        catalog.put("PageLabels", doc.addObject(labels));
    }

    // What each sheet shows in this program and in another reader (the PDF's own labels,
    // blank where that is just the page number).
    static QStringList shownLabels(const PdfDocument& doc)
    {
        QStringList result;
        for (int i = 0; i < doc.pageCount(); ++i) {
            const QString ours = SheetIndexer::label(doc.page(i)).value_or(QString());
            QString theirs = PdfPageLabels::label(doc, i).value_or(QString());
            // A reader's label equal to the 1-based page number counts as no label. In mixed,
            // label "1" at index 2 is kept, since the page number there is 3.
            if (theirs == QString::number(i + 1))
                theirs.clear();
            // Agreeing labels show once. A mismatch shows as "ours / theirs", so it fails the
            // comparison visibly.
            result.append(ours == theirs ? ours : ours + QStringLiteral(" / ") + theirs);
        }
        return result;
    }

private slots:
    void labelsStayWithTheirSheets_data()
    {
        QTest::addColumn<QList<LabelRange>>("ranges");
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QStringList>("expected");
        const QList<LabelRange> uniform{{0, "D", "A-", 101}};
        // i, ii, 1, 2, then C-1: the sheet labelled "2" sits at position 4.
        const QList<LabelRange> mixed{{0, "r", nullptr, 1}, {2, "D", nullptr, 1}, {4, "D", "C-", 1}};
        // Page 0 is labelled Cover with no numbering. From page 1 on, uppercase letters with
        // prefix S- give S-A, S-B, S-C.
        const QList<LabelRange> prefixed{{0, nullptr, "Cover", 1}, {1, "A", "S-", 1}};
        // A blank sheet shows no label, and every other sheet keeps its own.
        QTest::newRow("uniform, blank sheet in front")
            << uniform << "blank at 0" << QStringList{"", "A-101", "A-102", "A-103", "A-104"};
        QTest::newRow("uniform, remove") << uniform << "remove 1" << QStringList{"A-101", "A-103", "A-104"};
        QTest::newRow("uniform, move") << uniform << "move 3 to 0" << QStringList{"A-104", "A-101", "A-102", "A-103"};
        QTest::newRow("mixed, remove") << mixed << "remove 0" << QStringList{"ii", "1", "2", "C-1"};
        QTest::newRow("mixed, move") << mixed << "move 3 to 0" << QStringList{"2", "i", "ii", "1", "C-1"};
        QTest::newRow("mixed, blank sheet") << mixed << "blank at 2" << QStringList{"i", "ii", "", "1", "2", "C-1"};
        QTest::newRow("prefixed, remove") << prefixed << "remove 0" << QStringList{"S-A", "S-B", "S-C"};
        QTest::newRow("prefixed, move") << prefixed << "move 0 to 4" << QStringList{"S-A", "S-B", "S-C", "Cover"};
        // Copies come out in document order: listing 3 then 1 yields page 1's A-102 before page
        // 3's A-104.
        QTest::newRow("uniform, copy") << uniform << "copy 3, 1" << QStringList{"A-102", "A-104"};
        // After the move, page 0 is the sheet labelled 2 and page 4 is C-1.
        QTest::newRow("mixed, copy after a move") << mixed << "move 3 to 0, copy 0, 4" << QStringList{"2", "C-1"};
    }

    // A sheet keeps exactly the label it showed, here and in other readers, through page
    // operations and copies; a new sheet shows none of its own.
    void labelsStayWithTheirSheets()
    {
        QFETCH(QList<LabelRange>, ranges);
        QFETCH(QString, operation);
        QFETCH(QStringList, expected);
        // Only mixed has a range starting at page 4 and needs five pages; the others use four.
        const int count = ranges.last().first == 4 ? 5 : 4;
        PdfDocument doc = numbered(count);
        putLabels(doc, ranges);
        MarkupCollection c(doc);
        // Steps are separated by ", ". A step that is only a number continues the preceding copy
        // list.
        const QStringList steps = operation.split(QStringLiteral(", "));
        std::optional<PdfDocument> copied;
        QList<int> copying;
        for (const QString& step : steps) {
            const QStringList words = step.split(QLatin1Char(' '));
            // "blank at N" reads N from the third word; "move A to B" reads A from the second word
            // and B from the fourth.
            if (words[0] == QLatin1String("blank"))
                c.insertBlankPage(QSizeF(200, 200), words[2].toInt(), "Add sheet");
            else if (words[0] == QLatin1String("remove"))
                c.removePages({words[1].toInt()}, "Remove");
            else if (words[0] == QLatin1String("move"))
                c.movePages({words[1].toInt()}, words[3].toInt(), "Move");
            else if (words[0] == QLatin1String("copy"))
                copying.append(words[1].toInt());
            else
                copying.append(words[0].toInt());
        }
        if (!copying.isEmpty()) {
            // The copy is made from the saved bytes with only the listed pages, and its labels are
            // checked instead of the drawing's.
            copied = MarkupStore::editableCopy(doc.toBytes({0, false}), copying);
            QVERIFY(copied);
            QCOMPARE(shownLabels(*copied), expected);
        } else {
            QCOMPARE(shownLabels(doc), expected);
        }
    }

    void blankPage()
    {
        UndoableCollection drawing(numbered(2));
        auto& [doc, undo, c] = drawing;
        const Markup on1 = rectangle(1);
        c.add(on1, "Add");
        undo.closeGroup();
        // A zero width and a position past the end (3 on two pages) are both refused, so the page
        // count stays 2.
        c.insertBlankPage(QSizeF(0, 100), 1, "Add sheet");
        c.insertBlankPage(QSizeF(100, 100), 3, "Add sheet");
        QCOMPARE(doc.pageCount(), 2);
        c.insertBlankPage(QSizeF(300, 400), 1, "Add sheet");
        undo.closeGroup();
        QCOMPARE(doc.pageCount(), 3);
        QCOMPARE(doc.page(1).mediaBox(), QRectF(0, 0, 300, 400));
        QCOMPARE(c.markup(on1.id)->pageIndex, 2);
        // Measurable at once: drawn size equals real size.
        QVERIFY(c.calibration(1));
        // One point is 1/72 inch, so 25.4 / 72 ≈ 0.3528 mm per point.
        QCOMPARE(c.calibration(1)->mmPerPoint, 25.4 / 72);
        QVERIFY(!c.metadata(1).sheetLabel);
        undo.undo();
        QCOMPARE(order(doc), (QList<int>{0, 1}));
        QCOMPARE(c.markup(on1.id)->pageIndex, 1);

        // A negative size yields no document.
        QVERIFY(!BlankSheet::makeDocument(QSizeF(-1, 5)));
        const std::optional<PdfDocument> made = BlankSheet::makeDocument(QSizeF(842, 595));
        QVERIFY(made);
        QCOMPARE(made->pageCount(), 1);
        QCOMPARE(made->page(0).mediaBox(), QRectF(0, 0, 842, 595));
    }

    void rotation_data()
    {
        QTest::addColumn<int>("turns");
        QTest::addColumn<int>("expected");
        // The page starts at 270 and each turn adds 90 modulo 360: 270 + 90 gives 0, 270 + 450
        // gives 720, which is 0, and 270 − 90 gives 180.
        QTest::newRow("1") << 1 << 0;
        QTest::newRow("-3") << -3 << 0;
        QTest::newRow("5") << 5 << 0;
        QTest::newRow("-1") << -1 << 180;
        // Four turns come back to 270, so nothing changes and no undo step is made; −1 in expected
        // marks this row.
        QTest::newRow("4 does nothing") << 4 << -1;
    }

    void rotation()
    {
        QFETCH(int, turns);
        QFETCH(int, expected);
        UndoableCollection drawing(PdfDocument::openBytes(blankPdf({QRectF(0, 0, 100, 100)}, {270}), "r.pdf"));
        auto& [doc, undo, c] = drawing;
        // Page 0 is listed twice and 4 is out of range, yet the page turns only once; with one
        // turn it ends at 0, not 90.
        c.rotatePages({0, 0, 4}, turns, "Rotate sheets");
        undo.closeGroup();
        if (expected < 0) {
            QCOMPARE(doc.page(0).rotation(), 270);
            QVERIFY(!undo.canUndo());
            return;
        }
        QCOMPARE(doc.page(0).rotation(), expected);
        undo.undo();
        QCOMPARE(doc.page(0).rotation(), 270);
    }

    // What remembers a sheet by its index checks the generation: every structural change
    // moves it on, also its undo and redo; edits that leave the pages where they are do not.
    void pageStructureGeneration_data()
    {
        QTest::addColumn<int>("operation");
        QTest::newRow("move") << 0;
        QTest::newRow("remove") << 1;
        QTest::newRow("insert blank") << 2;
        QTest::newRow("rotate") << 3;
    }

    void pageStructureGeneration()
    {
        QFETCH(int, operation);
        UndoableCollection drawing(numbered(3));
        auto& [doc, undo, c] = drawing;
        const quint64 start = c.pageStructureGeneration();
        c.add(rectangle(0), "Add");
        c.renamePage(1, QStringLiteral("A-2"), "Rename sheet");
        undo.closeGroup();
        // Adding a markup and renaming a sheet leave the pages where they are, so the generation
        // stays at its start value.
        QCOMPARE(c.pageStructureGeneration(), start);

        switch (operation) {
        case 0: c.movePages({2}, 0, "Move sheets"); break;
        case 1: c.removePages({1}, "Remove sheet"); break;
        case 2: c.insertBlankPage(QSizeF(200, 100), 1, "Add sheet"); break;
        default: c.rotatePages({0}, 1, "Rotate sheet"); break;
        }
        undo.closeGroup();
        const quint64 changed = c.pageStructureGeneration();
        QVERIFY(changed > start);
        undo.undo();
        // Undo and redo each move the generation further on instead of restoring an earlier value.
        QVERIFY(c.pageStructureGeneration() > changed);
        const quint64 undone = c.pageStructureGeneration();
        undo.redo();
        QVERIFY(c.pageStructureGeneration() > undone);

        // Every opened drawing is one of its own, whatever its file.
        const MarkupCollection again(numbered(3));
        QVERIFY(!c.drawingID().isNull());
        QVERIFY(again.drawingID() != c.drawingID());
    }

    void renaming()
    {
        UndoableCollection drawing(numbered(2));
        auto& [doc, undo, c] = drawing;
        // Surrounding spaces and the newline are trimmed, giving A-1.
        c.renamePage(0, QStringLiteral("  A-1\n"), "Rename sheet");
        undo.closeGroup();
        QCOMPARE(c.metadata(0).sheetLabel, QStringLiteral("A-1"));
        c.renamePage(0, QStringLiteral("A-1"), "Rename sheet");
        c.renamePage(5, QStringLiteral("X"), "Rename sheet");
        undo.closeGroup();
        // Renaming to the same label and renaming a nonexistent page 5 add no undo step, so only
        // the first rename is on the stack.
        QCOMPARE(undo.stack()->count(), 1);
        c.renamePage(0, QStringLiteral("   "), "Rename sheet");
        QVERIFY(!c.metadata(0).sheetLabel);
        // Renames leave hasDivergedFromDisk false, unlike the move in moves().
        QVERIFY(!MarkupCollection::hasDivergedFromDisk(doc));
    }
};

QTEST_MAIN(TestPageOperations)
#include "TestPageOperations.moc"
