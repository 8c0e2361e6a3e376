/*
 * Tests MarkupCollection, which on construction sorts a document's page annotations into its own
 * carriers (markups, page metadata, watermarks) and foreign ones, and then applies edits, undo and
 * redo to them. Source PDFs are built with storeMarkup, saved and reopened so the collection sees
 * them as a file presents them. The tests then check /Annots order, object numbers and what the
 * collection reports. Edit tests use UndoableCollection, which binds a document, an UndoManager
 * and a collection. Each change report is recorded together with the undo state at the moment it
 * arrived. Further tests cover decoding in pool threads, faults injected through PdfFaults during
 * undo and take-over, refusal of oversized records, hiding of annotations, and the
 * diverged-from-disk flag.
 */
#include "BlankPdf.h"
#include "MarkupModel/Markup.h"
#include "Pdf/PdfDocument.h"
#include "Pdf/PdfFaults.h"
#include "Pdf/PdfPage.h"
#include "Persistence/AnnotationJson.h"
#include "Persistence/MarkupCollection.h"
#include "Persistence/MarkupStore.h"
#include "Persistence/PageMetadataAnnotation.h"
#include "Persistence/UndoManager.h"
#include "Persistence/WatermarkAnnotation.h"
#include "TestData.h"
#include "UndoableCollection.h"

#include <QGuiApplication>
#include <QSemaphore>
#include <QThreadPool>
#include <QUndoStack>
#include <QtTest>

#include <memory>
#include <optional>
#include <stdexcept>

namespace {

// One onChange call: the regions to repaint, whether an undo step already existed when the report
// arrived, and that step's name.
struct Report
{
    QList<MarkupCollection::ChangedRegion> regions;
    bool undoRegistered = false;
    QString actionName;
};

} // namespace

class TestMarkupCollection : public QObject
{
    Q_OBJECT

private:
    static QString testdata(const QString& relative) { return testdata::path(relative); }

    // A 40 by 30 rectangle from (x, y). The label is set only when one is given, so an unlabelled
    // markup leaves the optional label empty.
    static Markup rectangle(int page, double x, double y, const QString& label = QString())
    {
        Markup m;
        m.pageIndex = page;
        m.kind = MarkupKind::rectangle;
        m.points = {{x, y}, {x + 40, y + 30}};
        if (!label.isEmpty())
            m.label = label;
        return m;
    }

    // An annotation as a saved drawing holds it: any subtype with the markup's JSON.
    static PdfObject storeMarkup(PdfPage page, const Markup& markup, const char* subtype = "Square")
    {
        // The Rect (1, 2, 3, 4) is deliberately unrelated to the markup. Opening must replace it
        // with the markup's own bounds, as openingSortsOwnFromForeign checks.
        PdfObject annot = page.createAnnotation(subtype, QRectF(1, 2, 3, 4));
        AnnotationJson::write(annot, MarkupCarrier::markupDataAnnotationKey, markup.encodedJSON());
        return annot;
    }

    static PdfDocument reopened(const PdfDocument& doc)
    {
        // Saves and parses the document again, so annotations built in memory are read the way a
        // stored file presents them.
        return PdfDocument::openBytes(doc.toBytes({0, false}), doc.displayName());
    }

    // Object numbers of the page's /Annots entries, in order.
    static QList<int> annotNumbers(const PdfDocument& doc, int page)
    {
        QList<int> numbers;
        for (const PdfObject& a : doc.page(page).annotations())
            numbers.append(a.objectNumber());
        return numbers;
    }

    static QList<int> carrierNumbers(const MarkupCollection& c, int page)
    {
        QList<int> numbers;
        for (const MarkupCarrier* carrier : c.markupAnnotationsInDrawOrder(page))
            numbers.append(carrier->objectNumber());
        return numbers;
    }

    static std::shared_ptr<QList<Report>> record(MarkupCollection& c, UndoManager* undo)
    {
        // The list is shared with the callback, so it stays valid for as long as the collection
        // may call it. Because the undo state is read inside the callback, the report shows
        // whether the step was registered before the report was sent. With no undo manager,
        // undoRegistered stays false.
        auto reports = std::make_shared<QList<Report>>();
        c.setOnChange([reports, undo](const QList<MarkupCollection::ChangedRegion>& regions) {
            reports->append({regions, undo && undo->canUndo(), undo ? undo->undoActionName() : QString()});
        });
        return reports;
    }

    static WatermarkSpec textMark(const QString& text)
    {
        // Only the text is set; every other field of the spec keeps its default.
        WatermarkSpec spec;
        spec.text = text;
        return spec;
    }

private slots:
    // Markups, metadata and watermarks become the program's annotations after the page's
    // other annotations; everything else stays exactly as it was.
    void openingSortsOwnFromForeign()
    {
        PdfDocument source = PdfDocument::openBytes(blankPdf(2), "mixed.pdf");
        PdfPage page = source.page(0);
        const Markup a = rectangle(0, 100, 100, "a");
        Markup b = rectangle(0, 300, 100, "b");
        b.kind = MarkupKind::textHighlight;
        Markup newer = rectangle(0, 10, 10);
        newer.schemaVersion = 3;
        Markup misplaced = rectangle(1, 50, 50, "stored for sheet 2, found on sheet 1");
        PageMetadata metadata;
        metadata.sheetLabel = QStringLiteral("A-101");

        // The annotations are created in this order, which the indices into before below rely on:
        // 0 note, 1 a as Circle, 2 broken, 3 b as Highlight, 4 number, 5 name, 6 version 3, 7
        // misplaced, 8 metadata, 9 watermark.
        PdfObject text = page.createAnnotation("Text", QRectF(5, 5, 20, 20));
        text.putTextString("Contents", QStringLiteral("a note"));
        storeMarkup(page, a, "Circle");
        PdfObject broken = storeMarkup(page, a);
        broken.putString(MarkupCarrier::markupDataAnnotationKey, "{\"id\": nonsense");
        storeMarkup(page, b, "Highlight");
        // A number or a name under the data key is not a string, so it cannot hold a record and
        // stays foreign.
        page.createAnnotation("Square", QRectF(0, 0, 9, 9)).putNumber(MarkupCarrier::markupDataAnnotationKey, 4);
        page.createAnnotation("Square", QRectF(0, 0, 9, 9)).putName(MarkupCarrier::markupDataAnnotationKey, "Data");
        storeMarkup(page, newer);
        PdfObject withExtras = storeMarkup(page, misplaced);
        withExtras.putTextString("NM", QStringLiteral("from another program"));
        withExtras.put("AP", source.newDictionary());
        PdfObject meta = page.createAnnotation("Square", QRectF(0, 0, 1, 1));
        AnnotationJson::write(meta, PageMetadataAnnotation::pageMetadataAnnotationKey, metadata.encodedJSON());
        PdfObject mark = page.createAnnotation("Square", QRectF(0, 0, 1, 1));
        AnnotationJson::write(mark, WatermarkAnnotation::watermarkAnnotationKey, textMark("DRAFT").encodedJSON());
        // A damaged /Annots: a number among the dictionaries.
        page.object().get("Annots").appendNumber(7);

        PdfDocument doc = reopened(source);
        const QList<int> before = annotNumbers(doc, 0);
        // The undecodable string is captured before the collection opens, to prove it is left byte
        // for byte.
        const QByteArray brokenBefore = doc.page(0).annotations()[2].get("MarkupData").toTextString()->toUtf8();

        MarkupCollection c(doc);
        const QList<PdfObject> after = doc.page(0).annotations();
        // Foreign: the text note, the undecodable one, the number, the name, version 3.
        const QList<int> foreign{before[0], before[2], before[4], before[5], before[6]};
        QCOMPARE(annotNumbers(doc, 0).mid(0, 5), foreign);
        // All ten annotation dictionaries remain; the stray number is not counted among them.
        QCOMPARE(after.size(), 10);
        QCOMPARE(*after[1].textString("MarkupData"), QString::fromUtf8(brokenBefore));
        QCOMPARE(after[0].textString("Contents"), QStringLiteral("a note"));
        QCOMPARE(*after[2].number("MarkupData"), 4.0);
        QCOMPARE(after[3].name("MarkupData"), QByteArray("Data"));

        // Ours follow, in the order they were found, but for the watermark found above the
        // markups: it goes beneath them, where the sheet shows it.
        QVERIFY(WatermarkAnnotation::specFrom(after[5]));
        QCOMPARE(after[6].name("Subtype"), QByteArray("Square"));
        QCOMPARE(MarkupCarrier::markupFrom(after[6]), a);
        QCOMPARE(after[7].name("Subtype"), QByteArray("Highlight"));
        QCOMPARE(MarkupCarrier::markupFrom(after[8]), misplaced);
        QVERIFY(after[8].get("NM").isNull());
        QVERIFY(after[8].get("AP").isNull());
        QVERIFY(PageMetadataAnnotation::metadataFrom(after[9]));
        QCOMPARE(PageRect::fromQRectF(*after[6].rect("Rect")), a.renderBounds());
        // A carrier takes over the object of the annotation it replaces: none is left behind.
        QCOMPARE(after[6].objectNumber(), before[1]);
        QVERIFY(after[6].get("AP").isNull());
        // Each of the program's own annotations, moved or taken over, keeps /P pointing at its
        // page.
        for (int i = 5; i < 10; ++i)
            QVERIFY(after[i].get("P").sameAs(doc.page(0).object()));

        // a, b and misplaced are filed. The version 3 record is refused, and the broken copy of a
        // does not count.
        QCOMPARE(c.all().size(), 3);
        QCOMPARE(c.markup(a.id), a);
        QCOMPARE(c.markup(b.id), b);
        QVERIFY(!c.markup(newer.id));
        QCOMPARE(c.markups(0).size(), 2);
        QCOMPARE(c.markups(1), QList<Markup>{misplaced}); // filed under its stored page
        QCOMPARE(c.markupsInDrawOrder(0).size(), 3);      // but it lies on sheet 1
        QCOMPARE(c.metadata(0), metadata);
        QCOMPARE(c.metadata(1), PageMetadata());
        QCOMPARE(c.watermark(0), textMark("DRAFT"));
        QVERIFY(c.hasAnyWatermark());
        QVERIFY(!c.hidesAnnotations());
        // The five foreign annotations of page 0. Page 2 is beyond the two-page document and gives
        // an empty list.
        QCOMPARE(c.foreignAnnotations(0).size(), 5);
        QVERIFY(c.foreignAnnotations(2).isEmpty());
    }

    // Enough records that they are decoded on other threads, in batches: each markup still
    // lands on its own annotation and sheet, in order, and refused records stay foreign,
    // also where they sit at the edge of a batch.
    void manyRecordsKeepTheirPlaces()
    {
        PdfDocument source = PdfDocument::openBytes(blankPdf(3), "many.pdf");
        // 1305 records: sheet 0 holds seen 0 to 699, sheet 1 holds 700 to 1299, and sheet 2 holds
        // 1300 to 1304.
        const int perSheet[] = {700, 600, 5};
        QList<QList<Markup>> expected(3);
        int foreignOnSheet[3] = {0, 0, 0};
        int seen = 0;
        for (int sheet = 0; sheet < 3; ++sheet) {
            PdfPage page = source.page(sheet);
            for (int k = 0; k < perSheet[sheet]; ++k, ++seen) {
                // A grid of 50 columns, 10 units apart. The label records the running number, so
                // each expected markup is distinct.
                Markup m = rectangle(sheet, k % 50 * 10, k / 50 * 10, QString::number(seen));
                // 511 and 512 are adjacent on sheet 0, 1023 lies on sheet 1, and 1299 is the last
                // record on sheet 1. The two refusal kinds, undecodable and version 3, come before
                // the every-97th Text note, and seen 0 is such a note.
                if (seen == 511 || seen == 1023) {
                    storeMarkup(page, m).putString(MarkupCarrier::markupDataAnnotationKey, "{\"id\": [");
                    ++foreignOnSheet[sheet];
                } else if (seen == 512 || seen == 1299) {
                    m.schemaVersion = 3;
                    storeMarkup(page, m);
                    ++foreignOnSheet[sheet];
                } else if (seen % 97 == 0) {
                    page.createAnnotation("Text", QRectF(5, 5, 20, 20));
                    ++foreignOnSheet[sheet];
                } else {
                    storeMarkup(page, m);
                    expected[sheet].append(m);
                }
            }
        }
        PdfDocument doc = reopened(source);
        MarkupCollection c(doc);
        qsizetype total = 0;
        for (int sheet = 0; sheet < 3; ++sheet) {
            QCOMPARE(c.markupsInDrawOrder(sheet), expected[sheet]);
            QCOMPARE(c.foreignAnnotations(sheet).size(), foreignOnSheet[sheet]);
            for (const MarkupCarrier* carrier : c.markupAnnotationsInDrawOrder(sheet))
                QCOMPARE(MarkupCarrier::markupFrom(carrier->dictionary()), carrier->markup());
            total += expected[sheet].size();
        }
        QCOMPARE(c.all().size(), total);
    }

    // Opening while every thread of the shared pool is busy with something else (another
    // window's work) still ends: the batches nobody has started are decoded here.
    void opensWhileThePoolIsBusy()
    {
        PdfDocument source = PdfDocument::openBytes(blankPdf(1), "busy.pdf");
        QList<Markup> expected;
        for (int k = 0; k < 1100; ++k) {
            const Markup m = rectangle(0, k % 50 * 10, k / 50 * 10);
            storeMarkup(source.page(0), m);
            expected.append(m);
        }
        const PdfDocument doc = reopened(source);
        QThreadPool* pool = QThreadPool::globalInstance();
        QSemaphore release;
        QSemaphore started;
        // One blocking task per pool thread. Each signals started and then waits on release, which
        // occupies the whole pool.
        const int threads = pool->maxThreadCount();
        for (int i = 0; i < threads; ++i) {
            pool->start([&] {
                started.release();
                release.acquire();
            });
        }
        // Waiting for every start guarantees that no pool thread is free when the collection
        // opens.
        started.acquire(threads);
        const MarkupCollection c(doc);
        // Let the pool go before anything can end the test.
        release.release(threads);
        pool->waitForDone();
        QCOMPARE(c.markupsInDrawOrder(0), expected);
    }

    // What a carrier holds after opening: the stored text itself when it is plain ASCII of
    // the current format (unknown keys go at the next write), else the record re-encoded.
    void storedJsonAfterOpening_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<bool>("kept");
        QTest::newRow("current format, ASCII, unknown key") << "current" << true;
        QTest::newRow("format 1") << "version1" << false;
        QTest::newRow("UTF-16 string") << "utf16" << false;
    }

    void storedJsonAfterOpening()
    {
        QFETCH(QString, form);
        QFETCH(bool, kept);
        PdfDocument source = PdfDocument::openBytes(blankPdf(1), "stored.pdf");
        Markup m = rectangle(0, 10, 10);
        // The non-ASCII letter means the UTF-16 row really stores UTF-16 and the ASCII rows really
        // need escapes.
        m.text = QStringLiteral("Stahlträger");
        if (form == "version1")
            m.schemaVersion = 1;
        QByteArray json = m.encodedJSON();
        PdfObject annot = source.page(0).createAnnotation("Square", QRectF(0, 0, 1, 1));
        if (form == "utf16") {
            annot.putTextString(MarkupCarrier::markupDataAnnotationKey, QString::fromUtf8(json));
        } else {
            // Both ASCII rows store escaped JSON with an unknown "future" member right after the
            // brace. Only the current-format row should keep that text unchanged.
            json = AnnotationJson::escapedToAscii(json);
            json.insert(1, "\"future\":[1,2],");
            annot.putString(MarkupCarrier::markupDataAnnotationKey, json);
        }
        PdfDocument doc = reopened(source);
        MarkupCollection c(doc);
        // Every row reads back as version 2, the version 1 row after migration.
        m.schemaVersion = 2;
        QCOMPARE(c.markup(m.id), m);
        const PdfObject value = c.annotation(m.id)->dictionary().get(MarkupCarrier::markupDataAnnotationKey);
        const QByteArray stored = *value.toBytes();
        // In the rows that are not kept, the stored bytes differ from json because the record was
        // encoded afresh.
        QCOMPARE(stored == json, kept);
        QVERIFY(AnnotationJson::isPlainAscii(stored));
        QCOMPARE(MarkupCarrier::markupFrom(c.annotation(m.id)->dictionary()), m);

        // stage writes the current encoding, which drops the unknown key, so the stored bytes
        // become the escaped fresh JSON.
        c.stage(m);
        QCOMPARE(*c.annotation(m.id)->dictionary().get(MarkupCarrier::markupDataAnnotationKey).toBytes(),
                 AnnotationJson::escapedToAscii(m.encodedJSON()));
    }

    // A damaged /Annots that lists one markup annotation twice still opens; the second
    // entry becomes a carrier of its own, as a duplicate id would.
    void annotationListedTwice()
    {
        PdfDocument source = PdfDocument::openBytes(blankPdf(1), "twice.pdf");
        const Markup m = rectangle(0, 10, 10);
        const PdfObject annot = storeMarkup(source.page(0), m);
        // The same object is appended to /Annots a second time, so the page lists it twice.
        source.page(0).object().get("Annots").append(annot);
        PdfDocument doc = reopened(source);
        QCOMPARE(doc.page(0).annotations().size(), 2);
        MarkupCollection c(doc);
        // One record by id, but two carriers drawn. Removing by id takes away one carrier and
        // leaves the other.
        QCOMPARE(c.all(), QList<Markup>{m});
        QCOMPARE(c.markupsInDrawOrder(0), (QList<Markup>{m, m}));
        c.remove(m.id, "Delete markup");
        QCOMPARE(c.markupsInDrawOrder(0).size(), 1);
    }

    void openingRealForeignAnnotations()
    {
        const PdfDocument doc =
            PdfDocument::open(testdata("annotations/openoffice_highlight-stamp-strikeout-text.pdf"));
        QStringList subtypes;
        QList<QByteArray> flagsBefore;
        for (const PdfObject& a : doc.page(0).annotations()) {
            subtypes.append(QString::fromLatin1(*a.name("Subtype")));
            // A missing /F is recorded as -1, so a flag added later would also show up as a
            // difference.
            flagsBefore.append(QByteArray::number(a.number("F").value_or(-1)));
        }
        const QList<int> before = annotNumbers(doc, 0);

        MarkupCollection c(doc);
        QVERIFY(c.all().isEmpty());
        QCOMPARE(annotNumbers(doc, 0), before);
        QCOMPARE(c.foreignAnnotations(0).size(), before.size());

        // Hiding keeps only highlights displayed; the canvas draws the rest itself.
        c.setHidesAnnotations(true);
        QStringList drawn;
        for (const PdfObject& a : c.canvasDrawnForeignAnnotations(0)) {
            drawn.append(QString::fromLatin1(*a.name("Subtype")));
            // Annotations the canvas draws itself must not also be drawn by the page renderer.
            QVERIFY(!c.shouldDisplay(a));
        }
        QStringList expected = subtypes;
        expected.removeAll("Highlight");
        QCOMPARE(drawn, expected);
        for (const PdfObject& a : doc.page(0).annotations())
            QCOMPARE(c.shouldDisplay(a), MarkupCollection::blendsWithPageBeneath(a));
        c.setHidesAnnotations(false);
        for (const PdfObject& a : doc.page(0).annotations())
            QVERIFY(c.shouldDisplay(a));
        // The display flag lives in memory: the file's /F is untouched.
        QList<QByteArray> flagsAfter;
        for (const PdfObject& a : doc.page(0).annotations())
            flagsAfter.append(QByteArray::number(a.number("F").value_or(-1)));
        QCOMPARE(flagsAfter, flagsBefore);

        // A markup added here is written after them and read back after a save.
        const Markup m = rectangle(0, 200, 300);
        c.add(m, "Add markup");
        const PdfDocument again = reopened(doc);
        const QList<int> saved = annotNumbers(again, 0);
        MarkupCollection d(again);
        QCOMPARE(annotNumbers(again, 0), saved); // already in order: /Annots is left as it is
        // /P of the saved markup points at the page of the reopened document.
        QVERIFY(d.annotation(m.id)->dictionary().get("P").sameAs(again.page(0).object()));
        QCOMPARE(d.all(), QList<Markup>{m});
        QCOMPARE(d.foreignAnnotations(0).size(), before.size());
        QCOMPARE(again.page(0).annotations().size(), before.size() + 1);
        QCOMPARE(MarkupCarrier::markupFrom(again.page(0).annotations().last()), m);
    }

    // The list of a page's other-program annotations is kept between paints: it follows
    // annotations put on the page, markups added and removed, and pages that move, go and
    // come back.
    void foreignListsFollowTheirPages()
    {
        PdfDocument doc = PdfDocument::openBytes(blankPdf(2), "lists.pdf");
        const PdfObject note = doc.page(0).createAnnotation("Text", QRectF(0, 0, 5, 5));
        MarkupCollection c(doc);
        UndoManager undo;
        c.setUndoManager(&undo);
        const auto listed = [&](int page) {
            QList<int> numbers;
            for (const PdfObject& a : c.foreignAnnotations(page))
                numbers.append(a.objectNumber());
            return numbers;
        };
        QCOMPARE(listed(0), QList<int>{note.objectNumber()});
        QCOMPARE(listed(1), QList<int>());

        // The annotation is created after the collection exists. The foreign list still picks it
        // up, so it follows the page and not a snapshot taken at opening.
        const PdfObject circle = doc.page(1).createAnnotation("Circle", QRectF(0, 0, 5, 5));
        QCOMPARE(listed(1), QList<int>{circle.objectNumber()});
        const Markup added = rectangle(1, 40, 40);
        c.add(added, "Add");
        QCOMPARE(listed(1), QList<int>{circle.objectNumber()});
        c.remove(added.id, "Delete");
        QCOMPARE(listed(1), QList<int>{circle.objectNumber()});

        // Our own markups, read in draw order from the same walk, follow too: an add, a
        // restack and its undo, a delete.
        const auto ours = [&](int page) {
            QList<QString> names;
            for (const MarkupCarrier* carrier : c.markupAnnotationsInDrawOrder(page))
                names.append(carrier->storedMarkup().label.value_or(QString()));
            return names;
        };
        const Markup low = rectangle(1, 10, 10, "low"), high = rectangle(1, 20, 20, "high");
        c.add(low, "Add");
        c.add(high, "Add");
        // closeGroup ends each step, so the undo below reverts only the restack.
        undo.closeGroup();
        QCOMPARE(ours(1), (QList<QString>{"low", "high"}));
        c.restack({low.id}, MarkupCollection::StackingChange::toFront, "Bring to front");
        undo.closeGroup();
        QCOMPARE(ours(1), (QList<QString>{"high", "low"}));
        QCOMPARE(listed(1), QList<int>{circle.objectNumber()});
        undo.stack()->undo();
        QCOMPARE(ours(1), (QList<QString>{"low", "high"}));
        c.remove(high.id, "Delete");
        undo.closeGroup();
        QCOMPARE(ours(1), QList<QString>{"low"});
        QCOMPARE(ours(0), QList<QString>());

        // Page 1 moves to the front, taking the circle and "low" with it; the note's page becomes
        // page 1.
        c.movePages({1}, 0, "Move");
        undo.closeGroup();
        QCOMPARE(listed(0), QList<int>{circle.objectNumber()});
        QCOMPARE(listed(1), QList<int>{note.objectNumber()});
        QCOMPARE(ours(0), QList<QString>{"low"});
        QCOMPARE(ours(1), QList<QString>());
        // Removing page 0 deletes the moved page, so the note's page is at index 0 again. The undo
        // restores the page together with its circle and its markup.
        c.removePages({0}, "Delete sheet");
        undo.closeGroup();
        QCOMPARE(listed(0), QList<int>{note.objectNumber()});
        QCOMPARE(listed(1), QList<int>());
        QCOMPARE(ours(0), QList<QString>());
        undo.stack()->undo();
        QCOMPARE(listed(0), QList<int>{circle.objectNumber()});
        QCOMPARE(listed(1), QList<int>{note.objectNumber()});
        QCOMPARE(ours(0), QList<QString>{"low"});
    }

    void hiddenInFileStaysHidden()
    {
        PdfDocument doc = PdfDocument::openBytes(blankPdf(1), "flags.pdf");
        PdfPage page = doc.page(0);
        PdfObject hidden = page.createAnnotation("Highlight", QRectF(0, 0, 5, 5));
        // In the PDF annotation flags, the value 2 is the Hidden bit.
        hidden.putInt("F", 2);
        PdfObject circle = page.createAnnotation("Circle", QRectF(0, 0, 5, 5));
        MarkupCollection c(doc);
        // Only one of the two annotations is listed as foreign, before and after hiding is
        // toggled.
        QCOMPARE(c.foreignAnnotations(0).size(), 1);
        c.setHidesAnnotations(true);
        QVERIFY(!c.shouldDisplay(hidden));
        QVERIFY(!c.shouldDisplay(circle));
        c.setHidesAnnotations(false);
        // Turning hiding off does not show an annotation the file marks hidden, and its /F is left
        // at 2.
        QVERIFY(!c.shouldDisplay(hidden));
        QVERIFY(c.shouldDisplay(circle));
        QCOMPARE(c.foreignAnnotations(0).size(), 1);
        QCOMPARE(*hidden.number("F"), 2.0);
    }

    void duplicateIdsFromFile()
    {
        PdfDocument source = PdfDocument::openBytes(blankPdf(2), "dup.pdf");
        Markup first = rectangle(0, 10, 10, "first");
        // A copy keeps the id, so both pages hold the same id.
        Markup second = first;
        second.label = QStringLiteral("second");
        storeMarkup(source.page(0), first);
        storeMarkup(source.page(1), second);
        PdfDocument doc = reopened(source);
        MarkupCollection c(doc);
        QCOMPARE(c.all(), QList<Markup>{second}); // the one examined last
        // Page 0's carrier is still drawn, although the map files only page 1's record.
        QCOMPARE(c.markupsInDrawOrder(0), QList<Markup>{first});
        c.setHidesAnnotations(true);
        // With hiding on, only the carrier of the filed record, on page 1, suppresses rendering.
        QVERIFY(!c.markupAnnotationsInDrawOrder(0).first()->suppressesRendering());
        QVERIFY(c.markupAnnotationsInDrawOrder(1).first()->suppressesRendering());
    }

    // The edit road: one named step per edit, its inverse as the undo, the inverse's inverse
    // as the redo, and the regions reported once the step is registered.
    void addUndoRedo()
    {
        UndoableCollection drawing(PdfDocument::openBytes(blankPdf(2), "edit.pdf"));
        // doc, undo and c are references into the one UndoableCollection, so edits through c
        // register on undo.
        auto& [doc, undo, c] = drawing;
        auto reports = record(c, &undo);

        const Markup a = rectangle(0, 100, 100);
        c.add(a, "Add markup");
        QCOMPARE(reports->size(), 1);
        QCOMPARE(reports->at(0).regions.size(), 1);
        QCOMPARE(reports->at(0).regions[0].pageIndex, 0);
        QCOMPARE(reports->at(0).regions[0].bounds, a.renderBounds());
        // The step exists before the report, so a listener can already read its name.
        QVERIFY(reports->at(0).undoRegistered);
        QCOMPARE(reports->at(0).actionName, QStringLiteral("Add markup"));
        // closeGroup ends the step; after it the stack holds exactly one named command.
        undo.closeGroup();
        QCOMPARE(undo.stack()->count(), 1);
        QCOMPARE(undo.undoActionName(), QStringLiteral("Add markup"));
        QVERIFY(!undo.isClean());
        QCOMPARE(c.markup(a.id), a);
        QCOMPARE(PageRect::fromQRectF(c.annotation(a.id)->bounds()), a.renderBounds());

        // Something else lands on the page; redo puts the markup back on top of it.
        PdfPage page = doc.page(0);
        // The note is added outside undo. Undo removes only the markup, and redo appends the
        // markup after the note, as the last entry.
        const PdfObject note = page.createAnnotation("Text", QRectF(0, 0, 5, 5));

        undo.undo();
        QVERIFY(!c.markup(a.id));
        QCOMPARE(annotNumbers(doc, 0), QList<int>{note.objectNumber()});
        QCOMPARE(reports->size(), 2);
        QCOMPARE(reports->at(1).regions[0].bounds, a.renderBounds());
        // Undoing the only step returns the stack to its clean state.
        QVERIFY(undo.isClean());

        undo.redo();
        QCOMPARE(c.markup(a.id), a);
        QCOMPARE(annotNumbers(doc, 0).size(), 2);
        QCOMPARE(annotNumbers(doc, 0).last(), c.annotation(a.id)->objectNumber());
        QCOMPARE(undo.stack()->count(), 1);
        QCOMPARE(undo.undoActionName(), QStringLiteral("Add markup"));

        // Removing and undoing brings the markup back on top of its page.
        const Markup b = rectangle(0, 300, 300);
        c.add(b, "Add markup");
        undo.closeGroup();
        c.remove(a.id, "Delete markup");
        undo.closeGroup();
        QVERIFY(!c.markup(a.id));
        QCOMPARE(reports->last().regions[0].bounds, a.renderBounds());
        undo.undo();
        // Undoing the delete puts a back as the last, topmost markup, after b.
        QCOMPARE(c.markupsInDrawOrder(0), (QList<Markup>{b, a}));
        undo.redo();
        QCOMPARE(c.markupsInDrawOrder(0), QList<Markup>{b});
    }

    void editsThatDoNotApplyDoNothing()
    {
        UndoableCollection drawing(PdfDocument::openBytes(blankPdf(3), "three.pdf"));
        auto& [doc, undo, c] = drawing;
        auto reports = record(c, &undo);
        int pageChanges = 0;
        c.setOnPagesChange([&] { ++pageChanges; });

        // Pages 3 and -1 lie outside the three-page document; the id removed and the markup
        // updated and staged were never added; page 5 does not exist; the watermark's pages are
        // all out of range.
        c.add(rectangle(3, 0, 0), "Add markup");
        c.add(rectangle(-1, 0, 0), "Add markup");
        c.remove(QUuid::createUuid(), "Delete markup");
        const Markup stranger = rectangle(0, 0, 0);
        c.update(stranger, stranger, "Move markup");
        c.stage(stranger);
        c.setMetadata(PageMetadata(), 5, "Calibrate");
        c.setWatermark(textMark("DRAFT"), {-1, 5}, "Set watermark");
        undo.closeGroup();
        // None of these edits reports, changes pages, makes a step or touches an annotation.
        QVERIFY(reports->isEmpty());
        QCOMPARE(pageChanges, 0);
        QCOMPARE(undo.stack()->count(), 0);
        QVERIFY(c.all().isEmpty());
        QVERIFY(!c.hasAnyWatermark());
        for (int i = 0; i < 3; ++i)
            QVERIFY(doc.page(i).annotations().isEmpty());
    }

    // An id that is already filed replaces the earlier carrier instead of leaving it on the
    // page outside the map; undo brings the earlier one back.
    void addOfFiledIdReplaces()
    {
        UndoableCollection drawing(PdfDocument::openBytes(blankPdf(2), "dup.pdf"));
        auto& [doc, undo, c] = drawing;
        auto reports = record(c, &undo);

        const Markup first = rectangle(0, 10, 10, "first");
        c.add(first, "Add markup");
        undo.closeGroup();
        Markup second = first;
        second.pageIndex = 1;
        second.label = QStringLiteral("second");
        // Reports are cleared here so that only the paste is counted: one report for page 0, where
        // first's carrier is removed, and one for page 1, where second's is added.
        reports->clear();
        c.add(second, "Paste markup");
        undo.closeGroup();

        QCOMPARE(c.all(), QList<Markup>{second});
        QVERIFY(doc.page(0).annotations().isEmpty());
        QCOMPARE(doc.page(1).annotations().size(), 1);
        QCOMPARE(reports->size(), 2);
        QCOMPARE(reports->at(0).regions[0].pageIndex, 0);
        QCOMPARE(reports->at(1).regions[0].pageIndex, 1);
        // Two steps: the add and the paste. Undoing the paste restores first's carrier on page 0.
        QCOMPARE(undo.stack()->count(), 2);

        undo.undo();
        QCOMPARE(c.all(), QList<Markup>{first});
        QCOMPARE(doc.page(0).annotations().size(), 1);
        QVERIFY(doc.page(1).annotations().isEmpty());
        undo.redo();
        QCOMPARE(c.all(), QList<Markup>{second});
        QVERIFY(doc.page(0).annotations().isEmpty());
        QCOMPARE(doc.page(1).annotations().size(), 1);
    }

    void updateAndStage()
    {
        UndoableCollection drawing(PdfDocument::openBytes(blankPdf(2), "update.pdf"));
        auto& [doc, undo, c] = drawing;
        const Markup before = rectangle(0, 10, 10);
        c.add(before, "Add markup");
        undo.closeGroup();
        // Recording starts after the add, so only the update is reported.
        auto reports = record(c, &undo);

        Markup after = before;
        after.points = {{200, 200}, {260, 220}};
        after.pageIndex = 1; // the carrier stays where it lies; regions go under the new index
        c.update(after, before, "Move markup");
        undo.closeGroup();
        QCOMPARE(reports->size(), 1);
        // One report with two regions: the old bounds under page 0, then the new bounds under page
        // 1.
        QCOMPARE(reports->at(0).regions.size(), 2);
        QCOMPARE(reports->at(0).regions[0].bounds, before.renderBounds());
        QCOMPARE(reports->at(0).regions[1].bounds, after.renderBounds());
        QCOMPARE(reports->at(0).regions[1].pageIndex, 1);
        QVERIFY(reports->at(0).undoRegistered);
        QCOMPARE(c.markup(after.id), after);
        // The carrier is still on page 0 even though the markup now says page 1.
        QCOMPARE(doc.page(0).annotations().size(), 1);
        QCOMPARE(PageRect::fromQRectF(c.annotation(after.id)->bounds()), after.renderBounds());
        QCOMPARE(undo.undoActionName(), QStringLiteral("Move markup"));

        undo.undo();
        QCOMPARE(c.markup(before.id), before);
        undo.redo();
        QCOMPARE(c.markup(before.id), after);

        // Stage: the same change and report, no step; equal rectangles still give two.
        const int steps = undo.stack()->count();
        reports->clear();
        c.stage(after);
        undo.closeGroup();
        QCOMPARE(undo.stack()->count(), steps);
        QCOMPARE(reports->size(), 1);
        QCOMPARE(reports->at(0).regions.size(), 2);
        // stage changes the markup without a step. Here after equals the stored markup, and it
        // still reports both regions.
        QCOMPARE(reports->at(0).regions[0].bounds, reports->at(0).regions[1].bounds);
    }

    void pageMetadataEdits()
    {
        // The first page's media box starts at (10, 20), which the calibration report must keep:
        // its region is the whole page rect.
        UndoableCollection drawing(
            PdfDocument::openBytes(blankPdf({QRectF(10, 20, 500, 400), QRectF(0, 0, 100, 100)}), "m.pdf"));
        auto& [doc, undo, c] = drawing;
        auto reports = record(c, &undo);
        int pageChanges = 0;
        c.setOnPagesChange([&] { ++pageChanges; });

        PageMetadata calibrated;
        calibrated.calibrations = {PageCalibration{17.64}};
        c.setMetadata(calibrated, 0, "Calibrate sheet");
        undo.closeGroup();
        QCOMPARE(c.calibration(0), PageCalibration{17.64});
        QCOMPARE(reports->last().regions[0].bounds, (PageRect{10, 20, 500, 400}));
        // A calibration alone does not count as a page change.
        QCOMPARE(pageChanges, 0);

        PageMetadata labelled = calibrated;
        labelled.sheetLabel = QStringLiteral("S-201");
        c.setMetadata(labelled, 0, "Rename sheet");
        undo.closeGroup();
        // A new sheet label does count as a page change.
        QCOMPARE(pageChanges, 1);
        // The same value again still makes a step, but the label did not change.
        c.setMetadata(labelled, 0, "Rename sheet");
        undo.closeGroup();
        QCOMPARE(pageChanges, 1);
        QCOMPARE(undo.stack()->count(), 3);
        QCOMPARE(doc.page(0).annotations().size(), 1);

        undo.undo();
        undo.undo();
        // The first undo reverts the repeated label, with no page change; the second reverts the
        // rename, which makes pageChanges 2.
        QCOMPARE(pageChanges, 2);
        QCOMPARE(c.metadata(0), calibrated);
        undo.undo();
        // Undoing the first metadata leaves the annotation with the default record.
        QCOMPARE(c.metadata(0), PageMetadata());
        QVERIFY(!c.calibration(0));
        // The metadata annotation stays on the page, holding the default record.
        QCOMPARE(doc.page(0).annotations().size(), 1);
        QVERIFY(PageMetadataAnnotation::metadataFrom(doc.page(0).annotations()[0]));

        PageMetadata empty;
        // Setting empty metadata on page 1 gives no calibration.
        c.setMetadata(empty, 1, "Calibrate sheet");
        QVERIFY(!c.calibration(1));
    }

    void watermarkEdits()
    {
        UndoableCollection drawing(PdfDocument::openBytes(blankPdf(3), "wm.pdf"));
        auto& [doc, undo, c] = drawing;
        auto reports = record(c, &undo);
        int pageChanges = 0;
        c.setOnPagesChange([&] { ++pageChanges; });

        c.setWatermark(textMark("DRAFT"), {0, 1, 2}, "Set watermark");
        undo.closeGroup();
        QCOMPARE(undo.stack()->count(), 1);
        QCOMPARE(undo.undoActionName(), QStringLiteral("Set watermark"));
        // One step, but one report and one page change per page. Each region covers the whole 612
        // by 792 page.
        QCOMPARE(reports->size(), 3);
        QCOMPARE(pageChanges, 3);
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(c.watermark(i), textMark("DRAFT"));
            QCOMPARE(reports->at(i).regions[0].pageIndex, i);
            QCOMPARE(reports->at(i).regions[0].bounds, (PageRect{0, 0, 612, 792}));
        }

        // Equal specs, and a page given twice: nothing for those pages.
        reports->clear();
        c.setWatermark(textMark("DRAFT"), {1, 1}, "Set watermark");
        undo.closeGroup();
        // An equal spec and a repeated page make no new step and no report.
        QCOMPARE(undo.stack()->count(), 1);
        QVERIFY(reports->isEmpty());

        c.setWatermark(textMark("COPY"), {2, 2}, "Set watermark");
        undo.closeGroup();
        QCOMPARE(reports->size(), 1);
        // Page 2, given twice, still gets a single watermark annotation and one report.
        QCOMPARE(doc.page(2).annotations().size(), 1);

        // Spaces only clear; a single line break counts as content.
        c.setWatermark(textMark("  \t "), {0}, "Remove watermark");
        undo.closeGroup();
        QVERIFY(!c.watermark(0));
        QVERIFY(doc.page(0).annotations().isEmpty());
        c.setWatermark(textMark("\n"), {0}, "Set watermark");
        undo.closeGroup();
        QCOMPARE(c.watermark(0), textMark("\n"));

        // The undos revert the "\n" mark and then the removal, then COPY on page 2, then the first
        // step, which leaves all pages without watermarks. The redo brings DRAFT back on page 1.
        undo.undo();
        undo.undo();
        QCOMPARE(c.watermark(0), textMark("DRAFT"));
        undo.undo();
        QCOMPARE(c.watermark(2), textMark("DRAFT"));
        undo.undo();
        QVERIFY(!c.hasAnyWatermark());
        for (int i = 0; i < 3; ++i)
            QVERIFY(doc.page(i).annotations().isEmpty());
        undo.redo();
        QCOMPARE(c.watermark(1), textMark("DRAFT"));
    }

    void displayModeAndWithAnnotationsDisplayed()
    {
        PdfDocument doc = PdfDocument::openBytes(blankPdf(1), "display.pdf");
        MarkupCollection c(doc);
        c.add(rectangle(0, 10, 10), "Add markup");
        c.setWatermark(textMark("DRAFT"), {0}, "Set watermark");
        c.setHidesAnnotations(true);
        const Markup later = rectangle(0, 50, 50);
        c.add(later, "Add markup"); // a carrier added while hidden starts suppressed
        for (const MarkupCarrier* carrier : c.markupAnnotationsInDrawOrder(0))
            QVERIFY(carrier->suppressesRendering());

        MarkupCarrier* carrier = c.annotation(later.id);
        PdfObject dict = carrier->dictionary();
        dict.put("AP", doc.newDictionary()); // an appearance drawn earlier
        // withAnnotationsDisplayed lifts hiding while the callback runs, then passes on the
        // callback's return value. Q_ASSERT is used because QVERIFY cannot return from a lambda
        // that returns an int.
        const int result = c.withAnnotationsDisplayed([&] {
            Q_ASSERT(!c.hidesAnnotations());
            Q_ASSERT(!carrier->suppressesRendering());
            return 42;
        });
        QCOMPARE(result, 42);
        // The appearance stays: a save draws again only what changed since it was drawn.
        QVERIFY(dict.get("AP").isDict());
        QVERIFY(c.hidesAnnotations());
        QVERIFY(carrier->suppressesRendering());

        // After a throwing callback, hiding and suppression are back, so restoring also happens
        // when the callback throws.
        bool threw = false;
        try {
            c.withAnnotationsDisplayed([] { throw std::runtime_error("disk full"); });
        } catch (const std::runtime_error&) {
            threw = true;
        }
        QVERIFY(threw);
        QVERIFY(c.hidesAnnotations());
        QVERIFY(carrier->suppressesRendering());
    }

    void withoutUndoManagerEditsApplyAndReport()
    {
        PdfDocument doc = PdfDocument::openBytes(blankPdf(1), "plain.pdf");
        MarkupCollection c(doc);
        auto reports = record(c, nullptr);
        const Markup m = rectangle(0, 10, 10);
        // Without an undo manager, each edit applies at once and reports.
        c.add(m, "Add markup");
        c.remove(m.id, "Delete markup");
        QCOMPARE(reports->size(), 2);
        QVERIFY(c.all().isEmpty());

        // An undo manager that outlives its collection: its steps do nothing.
        UndoManager undo;
        {
            MarkupCollection shortLived(doc);
            shortLived.setUndoManager(&undo);
            shortLived.add(m, "Add markup");
            undo.closeGroup();
        }
        undo.undo();
        undo.redo();
        // After the collection is gone, the steps do nothing and the added annotation stays.
        QCOMPARE(doc.page(0).annotations().size(), 1);
    }

    void emptyDocument()
    {
        // A document with no pages: queries for page 0 give empty or default answers.
        const PdfDocument doc = PdfDocument::create();
        MarkupCollection c(doc);
        QVERIFY(c.all().isEmpty());
        QVERIFY(c.markups(0).isEmpty());
        QCOMPARE(c.metadata(0), PageMetadata());
        QVERIFY(!c.watermark(0));
        QVERIFY(c.foreignAnnotations(0).isEmpty());
        QVERIFY(c.markupAnnotationsInDrawOrder(0).isEmpty());
        c.setWatermark(textMark("DRAFT"), {0}, "Set watermark");
        // A watermark for a page that does not exist is not applied.
        QVERIFY(!c.hasAnyWatermark());
    }

    // Diverged from disk is a flag on the document itself, shared by its copies.
    // Undoing a page operation that fails inside MuPDF (at whatever step) leaves the drawing
    // as it was before the undo, reports why, and the same undo works once MuPDF does.
    void failingUndoKeepsTheDrawing()
    {
        for (int after = 0; after < 12; ++after) {
            UndoableCollection drawing(PdfDocument::openBytes(
                blankPdf(QList<QRectF>{QRectF(0, 0, 100, 100), QRectF(0, 0, 101, 100), QRectF(0, 0, 102, 100)}),
                "Plan.pdf"));
            auto& [doc, undo, c] = drawing;
            // The markup on page 2, then the move of page 2 to the front. The width of each media
            // box identifies its page: 100, 101, 102.
            c.add(rectangle(2, 10, 10), "Add");
            undo.closeGroup();
            c.movePages({2}, 0, "Move sheet");
            undo.closeGroup();
            const auto widths = [&] {
                QList<int> result;
                for (const PdfPage& page : doc.pages())
                    result.append(int(page.mediaBox().width()));
                return result;
            };
            int failures = 0;
            // Counts stepFailed signals; a failed undo must emit exactly one.
            connect(&undo, &UndoManager::stepFailed, this, [&] { ++failures; });
            // The fault is armed only around this undo and cleared right after, so the retry below
            // runs without faults.
            PdfFaults::failAfter(after);
            const bool undone = undo.undo();
            PdfFaults::clear();
            QVERIFY(!undo.isUndoing());
            // Once after is large enough for the undo to finish before the fault, the original
            // order returns and the markup is back on page 2.
            if (undone) {
                QCOMPARE(widths(), (QList<int>{100, 101, 102}));
                QCOMPARE(c.all().first().pageIndex, 2);
                continue;
            }
            QCOMPARE(failures, 1);
            // A failed undo leaves the moved order, 102, 100, 101, with the markup and its carrier
            // at index 0.
            QCOMPARE(widths(), (QList<int>{102, 100, 101}));
            QCOMPARE(c.all().first().pageIndex, 0);
            QCOMPARE(c.annotation(c.all().first().id)->page().index(), 0);
            QVERIFY(undo.undo());
            QCOMPARE(widths(), (QList<int>{100, 101, 102}));
            QCOMPARE(c.all().first().pageIndex, 2);
        }
    }

    // Opening takes over a stored markup's annotation object; when MuPDF fails half-way
    // through (at whatever step), the annotation keeps everything it held and stays another
    // program's, or it becomes the markup: never an emptied dictionary.
    void failedTakeOverKeepsTheAnnotation()
    {
        PdfDocument original = PdfDocument::openBytes(blankPdf(1), "Plan.pdf");
        const Markup m = rectangle(0, 10, 10);
        // Stored in a Circle with Contents: neither may be lost if the take-over fails.
        PdfObject annot = storeMarkup(original.page(0), m, "Circle");
        annot.putTextString("Contents", QStringLiteral("kept"));
        // The bytes are saved once, so each fault point starts from the same file.
        const QByteArray bytes = original.toBytes({0, false});
        bool sawFailure = false;
        for (int after = 0; after < 16; ++after) {
            PdfDocument doc = PdfDocument::openBytes(bytes, "Plan.pdf");
            PdfFaults::failAfter(after);
            std::optional<MarkupCollection> c;
            // emplace builds the collection between arming and clearing the faults, so only
            // opening runs under them.
            c.emplace(doc);
            PdfFaults::clear();
            const PdfObject entry = doc.page(0).annotations().value(0);
            // Where the take-over finished, the record reads back as m.
            if (c->markup(m.id)) {
                QCOMPARE(*c->markup(m.id), m);
                continue;
            }
            sawFailure = true;
            QCOMPARE(entry.name("Subtype"), QByteArray("Circle"));
            QCOMPARE(entry.textString("Contents"), QStringLiteral("kept"));
            // Where it failed, the entry is still the Circle with its Contents and a readable
            // record.
            QVERIFY(MarkupCarrier::markupFrom(entry));
        }
        // At least one fault point must hit the take-over, or the loop would prove nothing.
        QVERIFY(sawFailure);
    }

    // What could not be read back is never written: a markup or watermark whose record is
    // too large is refused with a message, and nothing changes.
    void recordsTooLargeToReadBackAreRefused()
    {
        UndoableCollection drawing(PdfDocument::openBytes(blankPdf(1), "Plan.pdf"));
        auto& [doc, undo, c] = drawing;
        QStringList refusals;
        c.setOnRefusal([&](const QString& message) { refusals.append(message); });
        const Markup small = rectangle(0, 10, 10);
        c.add(small, "Add");
        undo.closeGroup();

        // 50 MiB of data: its Base64 alone exceeds what is read back.
        const QByteArray big(50 * 1024 * 1024, 'x');
        Markup snip = rectangle(0, 100, 100);
        snip.kind = MarkupKind::snip;
        snip.snipData = big;
        c.add(snip, "Add snip");
        Markup grown = small;
        grown.kind = MarkupKind::snip;
        grown.snipData = big;
        // The update turns the small markup into an oversized snip; it is refused like the add.
        c.update(grown, small, "Paste");
        WatermarkSpec mark;
        mark.imageData = big;
        c.setWatermark(mark, {0}, "Watermark");
        undo.closeGroup();

        // The add, the update and the watermark each give one refusal.
        QCOMPARE(refusals.size(), 3);
        QVERIFY2(refusals[0].startsWith(QStringLiteral("The markup is too large to keep in the drawing (")),
                 qPrintable(refusals[0]));
        QVERIFY(refusals[2].startsWith(QStringLiteral("The watermark is too large")));
        QCOMPARE(c.all(), QList<Markup>{small});
        // MarkupStore reads the document itself and finds only small, so nothing was written.
        QCOMPARE(MarkupStore::markups(doc), QList<Markup>{small});
        QVERIFY(!c.watermark(0));
        // Only the first add made a step.
        QCOMPARE(undo.stack()->count(), 1);
    }

    void divergedFromDisk()
    {
        const PdfDocument doc = PdfDocument::openBytes(blankPdf(1), "pages.pdf");
        const PdfDocument other = PdfDocument::openBytes(blankPdf(1), "other.pdf");
        QVERIFY(!MarkupCollection::hasDivergedFromDisk(doc));
        // Set before opening: constructing the collection clears it.
        doc.setDivergedFromDisk(true);
        MarkupCollection c(doc);
        QVERIFY(!MarkupCollection::hasDivergedFromDisk(doc));
        PdfDocument copy = doc;
        // Setting the flag through a copy is seen through doc, while the unrelated document stays
        // unaffected.
        copy.setDivergedFromDisk(true);
        QVERIFY(MarkupCollection::hasDivergedFromDisk(doc));
        QVERIFY(!MarkupCollection::hasDivergedFromDisk(other));
        c.add(rectangle(0, 1, 1), "Add markup"); // markup edits leave it
        QVERIFY(MarkupCollection::hasDivergedFromDisk(doc));
        // noteSavedToDisk clears the flag, and the copy sees that too.
        c.noteSavedToDisk();
        QVERIFY(!MarkupCollection::hasDivergedFromDisk(copy));
    }
};

QTEST_MAIN(TestMarkupCollection)
#include "TestMarkupCollection.moc"
