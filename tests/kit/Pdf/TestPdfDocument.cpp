/*
 * Exercises the PDF layer's document and page classes through Qt Test. The tests open files from
 * disk or from bytes, read page geometry, rotation and annotations, check that errors name the
 * file, edit annotation dictionaries, and render pages directly or through a display list. Most
 * tests use fixtures from the shared test data tree or a sample set in the source tree. Several
 * write a document out and open it again, so that what is checked is the written output and not
 * the objects in memory. squarePage builds a minimal one-page PDF by hand, so that page entries
 * such as the user unit and the crop box can change from row to row.
 */
#include "Pdf/PdfContext.h"
#include "Pdf/PdfDisplayList.h"
#include "Pdf/PdfDocument.h"
#include "Pdf/PdfError.h"
#include "Pdf/PdfPage.h"
#include "TestData.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <cmath>

// Qt Test runs each private slot as one test. A slot ending in _data supplies the rows for the
// slot of the same name without that suffix, and QFETCH reads the current row's columns.
class TestPdfDocument : public QObject
{
    Q_OBJECT

private:
    // Turns a path relative to the shared test data directory into a full path through
    // testdata::path.
    static QString testdata(const QString& relative) { return testdata::path(relative); }
    // A sheet set kept in the source tree. customEntryRoundTripsNonAsciiText writes to its page 1,
    // so it needs at least two pages, and textCharsAreInUserSpace expects its first page to
    // contain the text S-101.
    static QString sample() { return QStringLiteral(AMBRELITH_SOURCE_DIR "/samples/structural-set.pdf"); }

private slots:
    // Workers reading sheet content share one snapshot of the document, renewed when the
    // page structure changes and only then.
    void theContentSnapshotFollowsThePageStructure()
    {
        QFile file(testdata(QStringLiteral("drawings/schematic_STMP157-LIME2_RevB1_5p.pdf")));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray read = file.readAll();
        // The name passed to openBytes only labels the document; the pages come from the bytes
        // just read.
        const PdfDocument doc = PdfDocument::openBytes(read, "Set.pdf");
        // Pages as read: the snapshot is what was read, not written out again.
        const QByteArray first = doc.contentSnapshot();
        // The constData pointers are compared, not the contents: the snapshot must be the very
        // buffer that was read, so nothing was copied or written out again.
        QCOMPARE(first.constData(), read.constData());
        // A second call with no structural change in between hands back the same buffer again.
        QCOMPARE(doc.contentSnapshot().constData(), first.constData());

        // Index 4 is the last of the five pages; the page is kept so that it can be inserted again
        // after its removal.
        const PdfPage last = doc.page(4);
        doc.removePage(4);
        // Removing a page renews the snapshot. Reopening it as a separate document shows that it
        // really holds 4 pages.
        const QByteArray fewer = doc.contentSnapshot();
        QCOMPARE(PdfDocument::openBytes(fewer, "copy.pdf").pageCount(), 4);
        // Putting the removed page back at the front gives five pages again, and page 0 of the new
        // snapshot must carry the moved page's media box.
        doc.insertPage(0, last);
        const QByteArray again = doc.contentSnapshot();
        QCOMPARE(PdfDocument::openBytes(again, "copy.pdf").pageCount(), 5);
        QCOMPARE(PdfDocument::openBytes(again, "copy.pdf").page(0).mediaBox(), last.mediaBox());

        // The collection says so after every page operation (a turn of a sheet included).
        doc.setDivergedFromDisk(true);
        // Marking the document as diverged from disk also renews the snapshot, even with no page
        // operation, so the buffer differs from the previous one.
        QVERIFY(doc.contentSnapshot().constData() != again.constData());
    }

    // Each row gives a fixture, its page count, the expected rotation of every page in order, and
    // the first page's media box size in points, which is matched to within one point.
    void opensSharedDrawings_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("pages");
        QTest::addColumn<QList<int>>("rotations");
        QTest::addColumn<QSizeF>("firstMediaSize");

        // Fixtures cover A2 and A1 landscape sheets, a portrait A2 sheet with dense content and a
        // five-page A4 landscape set, so sizes and orientations differ from row to row.
        QTest::newRow("A2 plan") << "drawings/interior-plan_A101_A2.pdf" << 1 << QList<int>{0} << QSizeF(1684, 1191);
        QTest::newRow("A1 elevations") << "drawings/interior-elevations_A201_A1.pdf" << 1 << QList<int>{0}
                                       << QSizeF(2384, 1684);
        QTest::newRow("dense schematic") << "drawings/schematic_A10-MICRO_RevB_A2_notext_dense.pdf" << 1
                                         << QList<int>{0} << QSizeF(1191, 1684);
        QTest::newRow("5-page schematic")
            << "drawings/schematic_STMP157-LIME2_RevB1_5p.pdf" << 5 << QList<int>{0, 0, 0, 0, 0} << QSizeF(842, 596);
        // Every page of this set has /Rotate 90, while its media box stays portrait at 595 × 842.
        QTest::newRow("pcb rotated") << "drawings/pcb-layers_jellybean_5p_rotate90.pdf" << 5
                                     << QList<int>{90, 90, 90, 90, 90} << QSizeF(595, 842);
        // A /Rotate of 360 must read as 0, so the fourth page reports 0 and not 360.
        QTest::newRow("rotate 360 reads as 0")
            << "unusual/rotate-90-180-270-360.pdf" << 4 << QList<int>{90, 180, 270, 0} << QSizeF(595.276, 841.89);
        // Encrypted with an owner password only, so the file must open without asking for a
        // password and still report its four rotations.
        QTest::newRow("owner password only") << "encrypted/rc4_owner-only_no-annots_4-rotations.pdf" << 4
                                             << QList<int>{0, 90, 180, 270} << QSizeF(595, 842);
        QTest::newRow("other program's annotations")
            << "annotations/openoffice_highlight-stamp-strikeout-text.pdf" << 1 << QList<int>{0} << QSizeF(595, 842);
    }

    void opensSharedDrawings()
    {
        QFETCH(QString, file);
        QFETCH(int, pages);
        QFETCH(QList<int>, rotations);
        QFETCH(QSizeF, firstMediaSize);

        // open reads from disk; a failure throws PdfError, which fails this test.
        const PdfDocument doc = PdfDocument::open(testdata(file));
        QCOMPARE(doc.pageCount(), pages);
        QList<int> found;
        // pages() lists pages in document order, so found lines up with the rotations column.
        for (const PdfPage& page : doc.pages())
            found.append(page.rotation());
        QCOMPARE(found, rotations);
        const QRectF media = doc.page(0).mediaBox();
        // Matching within one point absorbs non-integral boxes such as 595.276 × 841.89 in one
        // row.
        QVERIFY2(qAbs(media.width() - firstMediaSize.width()) < 1 && qAbs(media.height() - firstMediaSize.height()) < 1,
                 qPrintable(QStringLiteral("media box %1 x %2").arg(media.width()).arg(media.height())));
        // The crop box is only required to be valid, because the rows do not list an expected crop
        // box.
        QVERIFY(doc.page(0).cropBox().isValid());
    }

    void annotationListFollowsAnnotsArray()
    {
        const PdfDocument doc =
            PdfDocument::open(testdata("annotations/openoffice_highlight-stamp-strikeout-text.pdf"));
        QStringList subtypes;
        for (const PdfObject& annot : doc.page(0).annotations())
            subtypes.append(QString::fromLatin1(annot.name("Subtype").value_or("?")));
        // Popups are listed too: the array is the truth, not MuPDF's own annotation list.
        QVERIFY2(subtypes.contains("Popup"), qPrintable(subtypes.join(',')));
        QVERIFY(subtypes.contains("Highlight"));
        QVERIFY(subtypes.contains("Stamp"));
        QVERIFY(subtypes.contains("StrikeOut"));
        QVERIFY(subtypes.contains("Text"));
    }

    // Each row pairs a path with the PdfError kind it must raise, stored as an int so that it fits
    // a test column.
    void badFilesGiveErrorsNamingTheFile_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("kind");
        QTest::newRow("user password") << testdata("encrypted/aes128_user-pw_password.pdf")
                                       << int(PdfError::Kind::NeedsPassword);
        // A path that does not exist must give an I/O error, and its message must still include
        // Plan.pdf.
        QTest::newRow("missing") << QStringLiteral("/nonexistent/Plan.pdf") << int(PdfError::Kind::Io);
    }

    void badFilesGiveErrorsNamingTheFile()
    {
        QFETCH(QString, path);
        QFETCH(int, kind);
        try {
            PdfDocument::open(path);
            // Reaching QFAIL means that open returned instead of throwing.
            QFAIL("opened");
        } catch (const PdfError& e) {
            QCOMPARE(int(e.kind()), kind);
            // The message must contain the bare file name, so that the user can tell which drawing
            // failed.
            QVERIFY2(e.message().contains(QFileInfo(path).fileName()), qPrintable(e.message()));
        }
    }

    void emptyAndForeignFilesAreRefused_data()
    {
        // Each row is the whole content of a file that must be refused.
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("text") << QByteArray("These are not the drawings you are looking for.\n");
        // The length of 16 is passed explicitly because the header holds NUL bytes, which would
        // otherwise end the literal early.
        QTest::newRow("png header") << QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);
        // Starts like a PDF but stops inside the catalog dictionary, with no cross-reference table
        // or trailer.
        QTest::newRow("truncated pdf") << QByteArray("%PDF-1.7\n1 0 obj\n<< /Type /Catalog");
    }

    void emptyAndForeignFilesAreRefused()
    {
        QFETCH(QByteArray, content);
        // The temporary directory and the file in it are removed when the test ends.
        QTemporaryDir dir;
        // The file is always named Plan.pdf, so that the check on the message does not depend on
        // the row.
        const QString path = dir.filePath("Plan.pdf");
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
        f.close();
        try {
            PdfDocument::open(path);
            QFAIL("opened");
        } catch (const PdfError& e) {
            QVERIFY2(e.message().contains("Plan.pdf"), qPrintable(e.message()));
        }
        // The size is unchanged after the refused open, so opening did not write to or truncate
        // the file.
        QCOMPARE(QFileInfo(path).size(), qint64(content.size())); // nothing written
    }

    void damagedFilesOpenOrFailWithoutHanging_data()
    {
        QTest::addColumn<QString>("file");
        // Each row is a damaged file: one with a broken cross-reference keyword, and one whose
        // /Prev chain loops back on itself.
        QTest::newRow("bad xref keyword") << "damaged/bad-xref-keyword.pdf";
        QTest::newRow("xref prev loop") << "damaged/xref-prev-loop.pdf";
    }

    // Either outcome passes. If the file opens, every page must answer for its geometry, rotation
    // and annotations and render, and each call must return. If it fails, the error must name the
    // file.
    void damagedFilesOpenOrFailWithoutHanging()
    {
        QFETCH(QString, file);
        try {
            const PdfDocument doc = PdfDocument::open(testdata(file));
            for (const PdfPage& page : doc.pages()) {
                page.mediaBox();
                page.rotation();
                page.annotations();
                // Rendering at a quarter scale keeps the work small while the page content is
                // still drawn.
                page.render(0.25);
            }
        } catch (const PdfError& e) {
            QVERIFY2(e.message().contains(QFileInfo(file).fileName()), qPrintable(e.message()));
        }
    }

    void customEntryRoundTripsNonAsciiText()
    {
        // The text mixes letters outside Latin-1, symbols, typographic quotes, a backslash and an
        // unbalanced parenthesis. Each of these must survive being written into a PDF string and
        // read back.
        const QString text = QStringLiteral("Träger HEB 300 — Ø16 / 200 · 北 “quoted” \\ (paren");
        QTemporaryDir dir;
        const QString saved = dir.filePath("roundtrip.pdf");
        {
            // This document lives only inside the block, so it is gone before the saved file is
            // reopened.
            PdfDocument doc = PdfDocument::open(sample());
            PdfPage page = doc.page(1);
            // The new annotation sits on page 1 with the rectangle (10, 20, 100, 50), which is
            // checked after reopening.
            PdfObject annot = page.createAnnotation("Square", QRectF(10, 20, 100, 50));
            annot.putTextString("AmbrelithTest", text);
            // Saved with default options to a file in the temporary directory.
            doc.save(saved, {});
        }
        const PdfDocument reopened = PdfDocument::open(saved);
        const QList<PdfObject> annots = reopened.page(1).annotations();
        QVERIFY(!annots.isEmpty());
        // A newly created annotation is appended, so after reopening it is the last entry of the
        // page's annotation list.
        const PdfObject last = annots.last();
        QCOMPARE(last.textString("AmbrelithTest").value_or(QString()), text);
        QCOMPARE(last.rect("Rect").value_or(QRectF()), QRectF(10, 20, 100, 50));
        // /P must lead back to the page object of the reopened document, not just to some page.
        QVERIFY(last.get("P").sameAs(reopened.page(1).object()));
    }

    void removingAnAnnotationEditsTheArray()
    {
        PdfDocument doc = PdfDocument::open(sample());
        PdfPage page = doc.page(0);
        // Counts any annotations the sample already has, so the checks below are relative.
        const int before = page.annotations().size();
        PdfObject a = page.createAnnotation("Square", QRectF(0, 0, 1, 1));
        PdfObject b = page.createAnnotation("Square", QRectF(0, 0, 2, 2));
        QCOMPARE(page.annotations().size(), before + 2);
        // The first removal succeeds. The second finds a gone from /Annots and returns false.
        QVERIFY(page.removeAnnotation(a));
        QVERIFY(!page.removeAnnotation(a));
        QCOMPARE(page.annotations().size(), before + 1);
        // Only b remains of the two new ones, and it is still last, so the removal took out
        // exactly one entry.
        QVERIFY(page.annotations().last().sameAs(b));
    }

    void rectanglesWrittenByTheLayerCanBeEdited()
    {
        PdfDocument doc = PdfDocument::open(sample());
        PdfObject annot = doc.page(0).createAnnotation("Square", QRectF(1, 2, 3, 4));
        // /Rect is written as an array of four numbers, and that array must be editable in place
        // like any other array.
        PdfObject rect = annot.get("Rect");
        QCOMPARE(rect.size(), 4);
        rect.removeAt(0);
        QCOMPARE(rect.size(), 3);
    }

    // A dictionary "holds" a value only when writing it again would change nothing: a
    // carrier read back from a drawing skips those writes, so a false yes leaves stale data.
    void holdsOnlyWhatAWriteWouldPut()
    {
        PdfDocument doc = PdfDocument::open(sample());
        PdfObject annot = doc.page(0).createAnnotation("Square", QRectF(1, 2, 3, 4));
        // Fractional bounds: a change of only 0.01 in width must already count as different.
        const QRectF bounds(10.25, 20.5, 100.1, 50.3);
        annot.putRect("Rect", bounds);
        annot.putString("Data", QByteArray("{\"a\":1}"));
        // Read back from a written file, as an opened drawing has it.
        const PdfDocument reread = PdfDocument::openBytes(doc.toBytes({0, false}), doc.displayName());
        const QList<PdfObject> annotations = reread.page(0).annotations();
        const PdfObject read = annotations.last();

        QVERIFY(read.holdsRect("Rect", bounds));
        // Widening by 0.01 is not what is held, so the answer is no.
        QVERIFY(!read.holdsRect("Rect", bounds.adjusted(0, 0, 0.01, 0)));
        // Swapped corners give the same four numbers in another order, a rectangle of negative
        // size, which is not held.
        QVERIFY(!read.holdsRect("Rect", QRectF(bounds.bottomRight(), bounds.topLeft()))); // corners swapped
        // Data holds a string, and a missing key holds nothing, so neither holds a rectangle.
        QVERIFY(!read.holdsRect("Data", bounds));
        QVERIFY(!read.holdsRect("Missing", bounds));

        QVERIFY(read.holdsBytes("Data", QByteArray("{\"a\":1}")));
        QVERIFY(!read.holdsBytes("Data", QByteArray("{\"a\":2}")));
        // The byte comparison is exact, so one trailing space already differs.
        QVERIFY(!read.holdsBytes("Data", QByteArray("{\"a\":1} ")));
        // Subtype is a name object, so a string with the same letters is not held.
        QVERIFY(!read.holdsBytes("Subtype", QByteArray("Square"))); // a name, not a string

        QVERIFY(read.holdsName("Subtype", "Square"));
        // A prefix of the stored name does not match.
        QVERIFY(!read.holdsName("Subtype", "Squar"));
        QVERIFY(!read.holdsName("Data", "Square"));

        // The key list is taken from the read dictionary itself. holdsOnlyKeys must be true for
        // exactly that set and false once the last key is dropped.
        const QList<QByteArray> keys = read.keys();
        std::vector<const char*> all;
        for (const QByteArray& key : keys)
            all.push_back(key.constData());
        QVERIFY(read.holdsOnlyKeys(all));
        all.pop_back();
        QVERIFY(!read.holdsOnlyKeys(all));
        // Rect is an array, not a dictionary, so holdsOnlyKeys is false whatever keys are given.
        QVERIFY(!read.get("Rect").holdsOnlyKeys(all)); // not a dictionary
    }

    void rendersContentAtScaleAndClip()
    {
        const PdfDocument doc = PdfDocument::open(testdata("unusual/rotate-90-180-270-360.pdf"));
        // The box is 595.276 × 841.89 points with /Rotate 90, so the rendered image is wider than
        // tall.
        const PdfPage rotated = doc.page(0); // /Rotate 90: the image is landscape
        const QImage full = rotated.render(0.5);
        // At scale 0.5 the sides are 841.89 × 0.5 = 420.945 and 595.276 × 0.5 = 297.638, rounded
        // up to 421 × 298 pixels.
        QCOMPARE(full.size(), QSize(421, 298));
        // The clip is a rectangle in the pixels of the full render, so the tile is a 64 × 32
        // cutout of it.
        const QImage tile = rotated.render(0.5, QRect(100, 50, 64, 32));
        QCOMPARE(tile.size(), QSize(64, 32));
        // Pixel (0, 0) of the tile must be pixel (100, 50) of the full render: the clip does not
        // shift or rescale the content.
        QCOMPARE(tile.pixel(0, 0), full.pixel(100, 50));
        // displaySize is the turned size in points, 841.89 × 595.276, which rounds to 842 × 595.
        QCOMPARE(rotated.displaySize().toSize(), QSize(842, 595));
    }

    void displayListRendersLikeThePage()
    {
        const PdfDocument doc = PdfDocument::open(sample());
        const PdfPage page = doc.page(0);
        const QImage direct = page.render(0.2);
        const PdfDisplayList list = page.displayList();
        // The display list is replayed on a cloned context, as a worker thread would be, rather
        // than on the main one.
        auto worker = PdfContext::main().clone();
        // The clip covers the whole direct image, so both images have the same size and can be
        // compared pixel for pixel.
        const QImage viaList = list.render(*worker, 0.2, QRect(QPoint(0, 0), direct.size()));
        QCOMPARE(viaList, direct);
    }

    // One page of content: a black square filling user space (20..40, 2..6), and the page
    // dictionary's extra entries.
    static PdfDocument squarePage(const QByteArray& pageEntries)
    {
        // re takes x, y, width and height, so the square spans 20..40 by 2..6 in user space, and 0
        // g fills it black.
        const QByteArray content = "0 g 20 2 20 4 re f";
        // The list is the catalog, the page tree, the page with the extra entries, and the content
        // stream. Each object's number is its position plus one, which the references 2 0 R, 3 0 R
        // and 4 0 R depend on.
        QList<QByteArray> objects{"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                                  "<< /Type /Page /Parent 2 0 R /Contents 4 0 R " + pageEntries + " >>",
                                  "<< /Length " + QByteArray::number(content.size()) + " >>\nstream\n" + content +
                                      "\nendstream"};
        QByteArray out = "%PDF-1.7\n";
        QList<qsizetype> offsets;
        for (int i = 0; i < objects.size(); ++i) {
            // Each object's byte offset is recorded before it is appended, since the
            // cross-reference table lists where each object starts.
            offsets.append(out.size());
            out += QByteArray::number(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
        }
        // startxref must point at this offset, the start of the xref keyword.
        const qsizetype xref = out.size();
        // The table covers objects 0 to 4, and entry 0 is the head of the free list with
        // generation 65535.
        out += "xref\n0 5\n0000000000 65535 f \n";
        for (const qsizetype offset : offsets)
            out += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
        out += "trailer\n<< /Size 5 /Root 1 0 R >>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
        return PdfDocument::openBytes(out, "square.pdf");
    }

    void pageGeometry_data()
    {
        // Each row gives the page dictionary's extra entries, the expected display size in points
        // and where the square's centre lands on display at scale 1.
        QTest::addColumn<QByteArray>("entries");
        QTest::addColumn<QSizeF>("displaySize");
        QTest::addColumn<QPointF>("squareCentre"); // on display, scale 1
        // A user unit of 72: one unit is an inch, so a 120 × 10 unit sheet is 8,640 × 720 pt.
        QTest::newRow("user unit") << QByteArray("/MediaBox [0 0 120 10] /UserUnit 72") << QSizeF(8640, 720)
                                   << QPointF(30 * 72, 6 * 72);
        // Turned a quarter, the sizes swap to 720 × 8640. The centre lands at (4 × 72, 30 × 72):
        // the user y of 4 becomes the display x, and the user x of 30 becomes the display y.
        QTest::newRow("user unit, turned") << QByteArray("/MediaBox [0 0 120 10] /UserUnit 72 /Rotate 90")
                                           << QSizeF(720, 8640) << QPointF(4 * 72, 30 * 72);
        // A crop box beside the media box: the media box is shown, by one rule for all.
        QTest::newRow("crop box outside")
            << QByteArray("/MediaBox [0 0 120 10] /CropBox [500 500 600 600]") << QSizeF(120, 10) << QPointF(30, 6);
        // The crop box trims 10 units on the left, so the display is 110 wide and the centre moves
        // from x 30 to 20. Its y is 10 − 4 = 6, because display y runs down from the top of the
        // box.
        QTest::newRow("ordinary") << QByteArray("/MediaBox [0 0 120 10] /CropBox [10 0 120 10]") << QSizeF(110, 10)
                                  << QPointF(20, 6);
    }

    // Display size, the page-to-display map, rendering (also through a display list) and
    // text follow one rule, the user unit and the crop box included.
    void pageGeometry()
    {
        QFETCH(QByteArray, entries);
        QFETCH(QSizeF, displaySize);
        QFETCH(QPointF, squareCentre);
        const PdfDocument doc = squarePage(entries);
        const PdfPage page = doc.page(0);
        QCOMPARE(page.displaySize(), displaySize);
        // (30, 4) is the centre of the square in user space; the mapped point must match the row
        // within 1e-6.
        const QPointF mapped = page.userToDisplay().map(QPointF(30, 4));
        QVERIFY2(qAbs(mapped.x() - squareCentre.x()) < 1e-6 && qAbs(mapped.y() - squareCentre.y()) < 1e-6,
                 qPrintable(QStringLiteral("%1, %2").arg(mapped.x()).arg(mapped.y())));
        // Scales the longer display side to 160 pixels. For 8640 × 720 that is about 0.0185, which
        // makes the 1440 × 288 point square about 27 × 5 pixels, big enough to hit its centre.
        const double scale = 40.0 / std::max(displaySize.width(), displaySize.height()) * 4;
        const QImage image = page.render(scale);
        // One thousandth is taken off before rounding up, so that a product meant to be whole but
        // landing just above does not gain a pixel.
        QCOMPARE(image.size(), QSize(int(std::ceil(displaySize.width() * scale - 0.001)),
                                     int(std::ceil(displaySize.height() * scale - 0.001))));
        // The centre is rounded to the nearest pixel before the colour is sampled.
        const QPoint centre = (squareCentre * scale).toPoint();
        QCOMPARE(QColor(image.pixel(centre)), QColor(Qt::black));
        // Outside the square: a corner of the sheet stays white.
        QCOMPARE(QColor(image.pixel(0, 0)), QColor(Qt::white));
        // The display list, rendered on a cloned context over the same rectangle, must give the
        // same size and the same colours at the same two pixels.
        auto worker = PdfContext::main().clone();
        const QImage listed = page.displayList().render(*worker, scale, image.rect());
        QCOMPARE(listed.size(), image.size());
        QCOMPARE(QColor(listed.pixel(centre)), QColor(Qt::black));
        QCOMPARE(QColor(listed.pixel(0, 0)), QColor(Qt::white));
    }

    // A copied page's popups and replies point at the copies of their annotations.
    void graftedAnnotationsKeepTheirLinks()
    {
        const PdfDocument source =
            PdfDocument::open(testdata("annotations/openoffice_highlight-stamp-strikeout-text.pdf"));
        const PdfDocument target = PdfDocument::create();
        // graftPage copies the page and its objects into target, and insertPage then places the
        // copy in the page tree.
        const PdfPage copy = target.graftPage(source.page(0));
        target.insertPage(0, copy);
        const QList<PdfObject> annotations = copy.annotations();
        // Every annotation comes across, popups included.
        QCOMPARE(annotations.size(), source.page(0).annotations().size());
        int links = 0;
        for (const PdfObject& annotation : annotations) {
            // Popup, Parent and IRT are the keys that refer to other annotations. Each link that
            // is present must point into the copy's own list, not back into the source.
            for (const char* key : {"Popup", "Parent", "IRT"}) {
                const PdfObject linked = annotation.get(key);
                // Keys that are absent are skipped and not counted.
                if (linked.isNull())
                    continue;
                ++links;
                const bool onTheCopy = std::any_of(annotations.begin(), annotations.end(),
                                                   [&](const PdfObject& other) { return other.sameAs(linked); });
                QVERIFY2(onTheCopy, key);
            }
        }
        QVERIFY(links >= 2); // the note's popup, and the popup's parent
    }

    void textCharsAreInUserSpace()
    {
        const PdfDocument doc = PdfDocument::open(sample());
        const PdfPage page = doc.page(0);
        QString text;
        QRectF box;
        // textChars gives one entry per character with its code point and box.
        for (const PdfTextChar& c : page.textChars()) {
            // fromUcs4 with length 1 turns each code point into one or two UTF-16 units.
            text += QString::fromUcs4(&c.character, 1);
            // box stays null until the first S is met, so only the first S's box is kept.
            if (c.character == U'S' && box.isNull())
                box = c.box;
        }
        // On failure, the first 200 characters of the extracted text are shown.
        QVERIFY2(text.contains("S-101"), qPrintable(text.left(200)));
        // The title block sits at the bottom right: y up puts it near the bottom of the box.
        QVERIFY(page.mediaBox().contains(box));
    }
};

// Runs with a core application and no GUI, since nothing here opens a window.
QTEST_GUILESS_MAIN(TestPdfDocument)
#include "TestPdfDocument.moc"
