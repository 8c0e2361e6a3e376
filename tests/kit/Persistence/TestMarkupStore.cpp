/*
 * Tests MarkupStore end to end: markups are drawn into a MarkupCollection over a PdfDocument,
 * saved to a file with save or saveSmallest, reopened, and compared against what was drawn.
 * Appearances are checked by rendering with MuPDF through PdfPage and, where pdftoppm is
 * installed, with poppler. Other tests cover where a save may write: permission bits, symbolic
 * links, read-only modes, folders that cannot be written, a file changed by another program, and
 * faults injected at each step through PdfFaults. After each save, the tests also check that no
 * scratch file is left in the folder. The rest cover editableCopy, with its page selection and how
 * it treats snip sources, and show that pages with the same content, or with offset media boxes,
 * keep their identity and their markups' places.
 */
#include "BlankPdf.h"
#include "ImageComparison.h"
#include "MarkupModel/Markup.h"
#include "MarkupModel/StoredEnum.h"
#include "Pdf/PdfDocument.h"
#include "Pdf/PdfError.h"
#include "Pdf/PdfFaults.h"
#include "Pdf/PdfPage.h"
#include "Persistence/MarkupCarrier.h"
#include "Persistence/MarkupCollection.h"
#include "Persistence/MarkupStore.h"
#include "Persistence/PageMetadataAnnotation.h"
#include "Persistence/UndoManager.h"
#include "TestData.h"
#include "UndoableCollection.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

class TestMarkupStore : public QObject
{
    Q_OBJECT

private:
    // Gives a markup blue stroke of width 4. Line, arrow and the kinds under default get two
    // corner points; polygon, polyline and pen get three points; text gets a yellow fill and
    // "Note". The kinds under default are also filled blue.
    static Markup markupOf(MarkupKind kind, int page, double x, double y)
    {
        Markup m;
        m.pageIndex = page;
        m.kind = kind;
        m.style.color = MarkupColor{0, 0, 1, 1};
        m.style.lineWidth = 4;
        switch (kind) {
        case MarkupKind::line:
        case MarkupKind::arrow:
            m.points = {{x, y}, {x + 80, y + 60}};
            break;
        case MarkupKind::polygon:
        case MarkupKind::polyline:
        case MarkupKind::pen:
            m.points = {{x, y}, {x + 80, y}, {x + 40, y + 60}};
            break;
        case MarkupKind::text:
            m.points = {{x, y}, {x + 80, y + 60}};
            m.text = QStringLiteral("Note");
            m.style.fill = MarkupColor{1, 1, 0, 1};
            break;
        default:
            m.points = {{x, y}, {x + 80, y + 60}};
            m.style.fill = MarkupColor{0, 0, 1, 1};
        }
        return m;
    }

    // Pages that draw the same content from streams of identical bytes.
    static QByteArray sameContentPdf(int pages)
    {
        // Numbers the objects as catalog 1 and page tree 2, then page i as 3 + 2i with its content
        // stream at 4 + 2i; for three pages that is pages 3, 5, 7 and streams 4, 6, 8. Every
        // stream holds the same bytes.
        QList<QByteArray> objects{"<< /Type /Catalog /Pages 2 0 R >>"};
        QByteArray kids;
        for (int i = 0; i < pages; ++i)
            kids += QByteArray::number(3 + 2 * i) + " 0 R ";
        objects.append("<< /Type /Pages /Kids [" + kids + "] /Count " + QByteArray::number(pages) + " >>");
        const QByteArray content = "0 0 1 RG 4 w 50 50 m 500 700 l S";
        for (int i = 0; i < pages; ++i) {
            objects.append("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents " +
                           QByteArray::number(4 + 2 * i) + " 0 R >>");
            objects.append("<< /Length " + QByteArray::number(content.size()) + " >>\nstream\n" + content +
                           "\nendstream");
        }
        QByteArray out = "%PDF-1.7\n";
        QList<qsizetype> offsets;
        for (int i = 0; i < objects.size(); ++i) {
            // Each object's byte offset is recorded before the object is appended, so that it
            // becomes that object's cross-reference entry.
            offsets.append(out.size());
            out += QByteArray::number(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
        }
        const qsizetype xref = out.size();
        // The table counts objects + 1 entries, because entry 0 is the free head that every
        // cross-reference table starts with.
        out += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
        for (const qsizetype offset : offsets)
            out += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
        out += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
               QByteArray::number(xref) + "\n%%EOF\n";
        return out;
    }

    // count distinct page objects, each with annotations of its own: a markup added to one
    // sheet shows on that sheet alone.
    static void verifyDistinctSheets(const PdfDocument& doc, int count)
    {
        // Expects the sheets to carry no markups yet, since the counts below start at zero.
        QCOMPARE(doc.pageCount(), count);
        QSet<int> objects;
        QSet<int> annotations;
        int annotationCount = 0;
        for (const PdfPage& page : doc.pages()) {
            objects.insert(page.object().objectNumber());
            for (const PdfObject& annotation : page.annotations()) {
                annotations.insert(annotation.objectNumber());
                ++annotationCount;
            }
        }
        QCOMPARE(objects.size(), count);
        // The annotation sets and the counter agree only if no annotation object is shared between
        // pages.
        QCOMPARE(annotations.size(), annotationCount);
        MarkupCollection c(doc);
        for (int sheet = 0; sheet < count; ++sheet) {
            // After adding on sheet `sheet`, sheets 0 to `sheet` each hold exactly one markup and
            // the later ones hold none. A markup showing on two sheets breaks this count.
            c.add(markupOf(MarkupKind::rectangle, sheet, 10 + sheet, 10), "Add");
            for (int other = 0; other < count; ++other)
                QCOMPARE(MarkupStore::markups(doc.page(other)).size(), other <= sheet ? 1 : 0);
        }
    }

    static void writeFile(const QString& path, const QByteArray& bytes)
    {
        QFile file(path);
        // QVERIFY returns only from this helper, so a failed open does not stop the calling test
        // by itself.
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }

    static QByteArray readFile(const QString& path)
    {
        QFile file(path);
        // An unreadable file reads as an empty array.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    static int inkIn(const QImage& image, const QRect& area = QRect())
    {
        // A null area means the whole image; any other area is clipped to the image.
        const QRect box = area.isNull() ? image.rect() : area.intersected(image.rect());
        int ink = 0;
        for (int y = box.top(); y <= box.bottom(); ++y) {
            for (int x = box.left(); x <= box.right(); ++x) {
                const QColor c = image.pixelColor(x, y);
                // A pixel counts as ink only if it is visible and some channel is below 230, so
                // white, near-white and transparent pixels are not ink.
                if (c.alpha() > 0 && (c.red() < 230 || c.green() < 230 || c.blue() < 230))
                    ++ink;
            }
        }
        return ink;
    }

    static QStringList scratchFiles(const QString& folder)
    {
        // Saving writes through hidden files named by this pattern in the destination's folder.
        // Every test expects none to remain.
        return QDir(folder).entryList({QStringLiteral(".ambrelith-save-*")}, QDir::Files | QDir::Hidden);
    }

private slots:
    // Saving writes every markup; reopened, each is equal to what was saved; the live model
    // keeps working on the same objects (a later edit and save still holds).
    void saveAndReopen()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Plan.pdf"));
        UndoableCollection drawing(PdfDocument::openBytes(blankPdf(3), "Plan.pdf"));
        auto& [doc, undo, c] = drawing;
        QList<Markup> saved;
        const QList<MarkupKind> kinds = {MarkupKind::rectangle, MarkupKind::ellipse, MarkupKind::line,
                                         MarkupKind::arrow,     MarkupKind::polygon, MarkupKind::polyline,
                                         MarkupKind::pen,       MarkupKind::text,    MarkupKind::cloud};
        for (qsizetype i = 0; i < kinds.size(); ++i) {
            // Spreads the nine kinds over pages 0, 1 and 2 by i % 3, each moved further right and
            // down.
            saved.append(markupOf(kinds[i], int(i % 3), 50 + 60 * double(i), 100 + 40 * double(i)));
            c.add(saved.last(), "Add");
        }
        WatermarkSpec mark;
        mark.text = QStringLiteral("DRAFT");
        c.setWatermark(mark, {1}, "Watermark");
        c.setHidesAnnotations(true);
        // Each closeGroup ends an undo step, so the undo below reverts only the removal of page 2
        // and the save sees all three pages.
        undo.closeGroup();
        c.removePages({2}, "Remove");
        undo.closeGroup();
        undo.undo();

        c.withAnnotationsDisplayed([&] { MarkupStore::saveSmallest(doc, path); });
        c.noteSavedToDisk();
        // Saving inside withAnnotationsDisplayed must leave the hidden state as it was.
        QVERIFY(c.hidesAnnotations());
        QVERIFY(scratchFiles(dir.path()).isEmpty());

        PdfDocument reopened = PdfDocument::open(path);
        QCOMPARE(reopened.pageCount(), 3);
        // Written with appearances and the Print flag, for other readers.
        for (const Markup& m : saved) {
            const PdfObject annotation = MarkupStore::annotation(m.id, reopened);
            QVERIFY2(!annotation.get("AP").get("N").isNull(), qPrintable(storedName(m.kind)));
            // Bit value 4 of F is the Print flag of the PDF standard; an annotation without F
            // reads as 0 and fails here.
            QVERIFY(int(annotation.number("F").value_or(0)) & 4);
        }
        MarkupCollection back(reopened);
        QCOMPARE(c.all().size(), saved.size());
        // QList comparison includes order, so the reopened collection must list the markups in the
        // same order.
        QCOMPARE(back.all(), c.all());
        QVERIFY(c.watermark(1));
        QVERIFY(back.watermark(1));
        QCOMPARE(back.watermark(1)->encodedJSON(), c.watermark(1)->encodedJSON());

        // The live document still holds: edit and save again.
        c.remove(saved[0].id, "Remove");
        MarkupStore::save(doc, path);
        QCOMPARE(MarkupStore::markups(PdfDocument::open(path)).size(), saved.size() - 1);
        QVERIFY(scratchFiles(dir.path()).isEmpty());

        // A page removed, saved without it, then brought back by undo: garbage collection of
        // the live document must not have dropped what the undo step holds.
        undo.closeGroup();
        // Closing the group first keeps this removal as its own undo step.
        c.removePages({0}, "Remove");
        undo.closeGroup();
        c.withAnnotationsDisplayed([&] { MarkupStore::saveSmallest(doc, path); });
        // The saved file lacks the removed page, but the live document must still hold it for the
        // undo that follows.
        QCOMPARE(PdfDocument::open(path).pageCount(), 2);
        undo.undo();
        c.withAnnotationsDisplayed([&] { MarkupStore::saveSmallest(doc, path); });
        PdfDocument restored = PdfDocument::open(path);
        QCOMPARE(restored.pageCount(), 3);
        // One fewer, because saved[0] was removed before and stays removed.
        QCOMPARE(MarkupStore::markups(restored).size(), saved.size() - 1);
        MarkupCollection again(restored);
        QCOMPARE(again.all(), c.all());
    }

    // An independent reader shows the markups where they are drawn.
    void otherReadersShowTheMarkups()
    {
        const QString pdftoppm = QStandardPaths::findExecutable(QStringLiteral("pdftoppm"));
        if (pdftoppm.isEmpty())
            QSKIP("pdftoppm is not installed");
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Plan.pdf"));
        PdfDocument doc = PdfDocument::openBytes(blankPdf(1, QRectF(0, 0, 400, 400)), "Plan.pdf");
        MarkupCollection c(doc);
        c.setHidesAnnotations(true);
        // The markup is hidden in the collection, yet it must show in the file written inside
        // withAnnotationsDisplayed.
        Markup box = markupOf(MarkupKind::rectangle, 0, 100, 100); // blue fill, 100..180 × 100..160
        c.add(box, "Add");
        c.withAnnotationsDisplayed([&] { MarkupStore::saveSmallest(doc, path); });

        QProcess process;
        // At 72 dpi one pixel is one point, so the 400 × 400 page renders to 400 × 400 pixels in
        // out.png.
        process.start(pdftoppm, {QStringLiteral("-r"), QStringLiteral("72"), QStringLiteral("-png"),
                                 QStringLiteral("-singlefile"), path, dir.filePath(QStringLiteral("out"))});
        QVERIFY(process.waitForFinished(30000));
        const QImage image(dir.filePath(QStringLiteral("out.png")));
        QCOMPARE(image.size(), QSize(400, 400));
        // Page space is y up: the box's centre (140, 130) is pixel (140, 270).
        const QColor inside = image.pixelColor(140, 270);
        QVERIFY2(inside.blue() > 200 && inside.red() < 60, qPrintable(inside.name()));
        // Pixel (300, 100) is page point (300, 300), well outside the box.
        const QColor outside = image.pixelColor(300, 100);
        QCOMPARE(outside, QColor(Qt::white));
        // The page metadata annotation draws nothing (no border box at the corner).
        QCOMPARE(image.pixelColor(0, 399), QColor(Qt::white));
    }

    // A saved appearance stays while its markup is unchanged; a markup edited after reopening,
    // or on a sheet turned since, is drawn again, and every reader shows what the records say.
    void appearancesFollowTheRecords()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Plan.pdf"));
        Markup edited = markupOf(MarkupKind::rectangle, 0, 100, 100); // blue 100..180 × 100..160
        const Markup kept = markupOf(MarkupKind::rectangle, 1, 100, 100);
        const Markup turned = markupOf(MarkupKind::text, 2, 100, 100);
        {
            PdfDocument doc = PdfDocument::openBytes(blankPdf(3, QRectF(0, 0, 400, 400)), "Plan.pdf");
            MarkupCollection c(doc);
            c.setHidesAnnotations(true);
            // Three markups sit on three sheets: the first will be edited, the second left alone,
            // and the third's sheet rotated.
            for (const Markup& m : {edited, kept, turned})
                c.add(m, "Add");
            c.withAnnotationsDisplayed([&] { MarkupStore::saveSmallest(doc, path); });
        }

        PdfDocument doc = PdfDocument::open(path);
        MarkupCollection c(doc);
        c.setHidesAnnotations(true);
        // Returns the normal appearance stream of the markup's annotation, as found in doc at the
        // time of the call.
        const auto form = [&](const Markup& m) { return MarkupStore::annotation(m.id, doc).get("AP").get("N"); };
        const PdfObject editedBefore = form(edited);
        const PdfObject keptBefore = form(kept);
        const PdfObject turnedBefore = form(turned);
        QVERIFY(editedBefore.isDict() && keptBefore.isDict() && turnedBefore.isDict());

        // Nothing changed: every appearance read from the file stays.
        c.withAnnotationsDisplayed([&] { MarkupStore::writeAppearances(doc); });
        // sameAs checks that it is the same object as read from the file, not merely equal
        // content.
        QVERIFY(form(edited).sameAs(editedBefore));
        QVERIFY(form(kept).sameAs(keptBefore));
        QVERIFY(form(turned).sameAs(turnedBefore));

        Markup red = edited;
        red.style.fill = MarkupColor{1, 0, 0, 1};
        red.style.color = MarkupColor{1, 0, 0, 1};
        // The box moves to 250..330 × 250..310 and turns red.
        red.points = {{250, 250}, {330, 310}};
        c.update(red, edited, "Edit");
        // Rotating sheet 2 leaves its markup unchanged but still forces a new appearance for it.
        c.rotatePages({2}, 1, "Rotate");
        c.withAnnotationsDisplayed([&] { MarkupStore::saveSmallest(doc, path); });
        QVERIFY(!form(edited).sameAs(editedBefore));
        // The untouched markup on an unrotated sheet keeps the appearance object it was read with.
        QVERIFY(form(kept).sameAs(keptBefore));
        QVERIFY(!form(turned).sameAs(turnedBefore));

        // Read back by MuPDF and by poppler: the edit shows where it now is, and not where it was.
        const QByteArray bytes = readFile(path);
        const PdfDocument reopened = PdfDocument::openBytes(bytes, "Plan.pdf");
        QCOMPARE(MarkupStore::markups(reopened).size(), 3);
        const PdfPage first = reopened.page(0);
        // The MuPDF image is taken before the skip, but it is only checked when pdftoppm is there
        // too.
        const QImage mupdf = first.renderAnnotations(first.annotations(), 1, QRect(0, 0, 400, 400));
        if (QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty())
            QSKIP("pdftoppm is not installed");
        // Another reader that cannot read the file just saved is the fault this looks for.
        const QImage poppler = imagetest::popplerRender(bytes, 0, 1);
        QVERIFY2(!poppler.isNull(), "poppler's pdftoppm could not read the saved file");
        // Page space is y up: (290, 280) is pixel (290, 120); the old place (140, 130) is (140, 270).
        for (const QImage& image : {mupdf, poppler}) {
            const QColor now = image.pixelColor(290, 120);
            // The new box's centre must be opaque red in both renderings.
            QVERIFY2(now.alpha() > 200 && now.red() > 200 && now.blue() < 60, qPrintable(now.name()));
            // The 20 × 20 square around the old centre, pixel (140, 270), must hold no ink.
            QVERIFY(inkIn(image, QRect(130, 260, 20, 20)) == 0);
        }
        for (const int index : {1, 2}) {
            const PdfPage page = reopened.page(index);
            // The sheets with the kept and the rotated markups must still show plenty of ink in
            // both readers.
            QVERIFY2(inkIn(page.renderAnnotations(page.annotations(), 1, QRect(0, 0, 400, 400))) > 1000,
                     qPrintable(QString::number(index)));
            QVERIFY2(inkIn(imagetest::popplerRender(bytes, index, 1)) > 1000, qPrintable(QString::number(index)));
        }
    }

    void destinations()
    {
        QTemporaryDir dir;
        PdfDocument doc = PdfDocument::openBytes(blankPdf(1), "Plan.pdf");
        MarkupCollection c(doc);
        c.add(markupOf(MarkupKind::rectangle, 0, 10, 10), "Add");

        // Over an existing file: its permission bits stay.
        const QString existing = dir.filePath(QStringLiteral("Plan.pdf"));
        QVERIFY(QFile::copy(testdata::path("annotations/openoffice_highlight-stamp-strikeout-text.pdf"), existing));
        // Mode 0640 differs from a usual default, so a save that recreated the file with new bits
        // would show here.
        QVERIFY(::chmod(QFile::encodeName(existing).constData(), 0640) == 0);
        MarkupStore::saveSmallest(doc, existing);
        struct stat info;
        QVERIFY(::stat(QFile::encodeName(existing).constData(), &info) == 0);
        QCOMPARE(int(info.st_mode & 0777), 0640);
        QCOMPARE(MarkupStore::markups(PdfDocument::open(existing)).size(), 1);

        // A symbolic link stays a link; the file it points to is replaced.
        const QString link = dir.filePath(QStringLiteral("Link.pdf"));
        // The link points at the file written above, which then receives a second markup saved
        // through the link.
        QVERIFY(QFile::link(existing, link));
        c.add(markupOf(MarkupKind::ellipse, 0, 100, 10), "Add");
        MarkupStore::save(doc, link);
        QVERIFY(QFileInfo(link).isSymLink());
        // Counting on the target proves the write went through the link to the file it points to.
        QCOMPARE(MarkupStore::markups(PdfDocument::open(existing)).size(), 2);
        QVERIFY(scratchFiles(dir.path()).isEmpty());
    }

    // Which files Save must not replace without a word: the mode decides, also for root,
    // whom permissions never stop (access(2) says root may write anything). Through a
    // symbolic link, the file it points to decides; no file, or a folder, is nothing to
    // replace.
    void readOnlyFiles_data()
    {
        QTest::addColumn<QString>("what");
        // Mode is applied with chmod to the file itself, not to a link.
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("otherOwner");
        QTest::addColumn<bool>("readOnly");
        QTest::newRow("own file 0444") << "file" << 0444 << false << true;
        QTest::newRow("own file 0400") << "file" << 0400 << false << true;
        QTest::newRow("own file 0644") << "file" << 0644 << false << false;
        // The owner's bits alone make this file read-only for its owner, although its group may
        // write.
        QTest::newRow("own file 0464, group may write") << "file" << 0464 << false << true;
        QTest::newRow("link to own file 0444") << "link" << 0444 << false << true;
        QTest::newRow("link to own file 0644") << "link" << 0644 << false << false;
        // With no file there is nothing to chmod, so mode 0 is unused.
        QTest::newRow("no file") << "none" << 0 << false << false;
        QTest::newRow("folder 0555") << "folder" << 0555 << false << false;
        // Only root can give a file away, and only root may write another's file by its mode.
        if (::geteuid() == 0) {
            // For another's file, root counts as read-only the 0444 row only; a write bit for the
            // owner (0644) or for others (0446) makes it writable in these rows.
            QTest::newRow("root, another's file 0444") << "file" << 0444 << true << true;
            QTest::newRow("root, another's file 0644") << "file" << 0644 << true << false;
            QTest::newRow("root, another's file 0446") << "file" << 0446 << true << false;
        }
    }

    void readOnlyFiles()
    {
        QFETCH(QString, what);
        QFETCH(int, mode);
        QFETCH(bool, otherOwner);
        QFETCH(bool, readOnly);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("Plan.pdf"));
        QString destination = file;
        if (what == QLatin1String("folder")) {
            // A folder at the destination's path must not count as a read-only file, even at mode
            // 0555.
            QVERIFY(QDir().mkdir(file));
        } else if (what != QLatin1String("none")) {
            QFile out(file);
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write(blankPdf(1));
        }
        if (what == QLatin1String("link")) {
            destination = dir.filePath(QStringLiteral("Link.pdf"));
            // The link gets the destination's name, while chown and chmod below act on the file it
            // points to.
            QVERIFY(QFile::link(file, destination));
        }
        if (otherOwner)
            QVERIFY(::chown(QFile::encodeName(file).constData(), 65534, 65534) == 0);
        if (what != QLatin1String("none"))
            QVERIFY(::chmod(QFile::encodeName(file).constData(), mode_t(mode)) == 0);
        // A mode more open than any row is set back here, so removing the temporary folder is not
        // hindered.
        QCOMPARE(MarkupStore::isReadOnly(destination), readOnly);
        ::chmod(QFile::encodeName(file).constData(), 0755);
    }

    // A folder that cannot be written: the error names the file, nothing is left behind and
    // the destination keeps its bytes.
    void unwritableFolder()
    {
        PdfDocument doc = PdfDocument::openBytes(blankPdf(1), "Plan.pdf");
        QString missing;
        try {
            // The folder does not exist. The message names only the file's base name, not its
            // folder.
            MarkupStore::save(doc, QStringLiteral("/nonexistent-folder-of-a-test/Plan.pdf"));
        } catch (const MarkupStore::SaveError& error) {
            missing = error.description();
        }
        // If nothing is thrown, missing stays empty and this comparison fails.
        QCOMPARE(missing, QStringLiteral("Could not write the PDF to Plan.pdf."));
        if (::geteuid() == 0)
            QSKIP("root writes into any folder");
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Plan.pdf"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("old bytes");
        file.close();
        // Mode 0500 lets the folder be read and entered, but nothing can be created in it, so no
        // scratch file can be written there.
        QVERIFY(::chmod(QFile::encodeName(dir.path()).constData(), 0500) == 0);
        QString message;
        try {
            MarkupStore::saveSmallest(doc, path);
        } catch (const MarkupStore::SaveError& error) {
            message = error.description();
            QCOMPARE(error.kind(), MarkupStore::SaveError::Kind::writeFailed);
        }
        ::chmod(QFile::encodeName(dir.path()).constData(), 0700);
        QCOMPARE(message, QStringLiteral("Could not write the PDF to Plan.pdf."));
        // The failed save must have removed its own scratch file, which it could not create in the
        // first place.
        QVERIFY(scratchFiles(dir.path()).isEmpty());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("old bytes"));
    }

    // The smaller copy is the same document compacted: document-level entries (outline,
    // page labels) survive, and markups on a page whose media box does not start at the
    // origin do not move, however often the drawing is saved.
    void compactingKeepsTheCatalogAndMovesNothing()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Plan.pdf"));
        // The single page's media box starts at (10, 20), so any save that assumed an origin at
        // zero would move the markup.
        PdfDocument doc = PdfDocument::openBytes(blankPdf({QRectF(10, 20, 300, 300)}), "Plan.pdf");
        PdfObject labels = doc.newDictionary();
        PdfObject nums = doc.newArray();
        nums.appendNumber(0);
        PdfObject range = doc.newDictionary();
        range.putName("S", "D");
        nums.append(range);
        labels.put("Nums", nums);
        PdfObject catalog = doc.catalog();
        // The labels go in as an indirect object and the outline as a dictionary, both hung from
        // the catalog.
        catalog.put("PageLabels", doc.addObject(labels));
        PdfObject outline = doc.addDictionary();
        outline.putName("Type", "Outlines");
        catalog.put("Outlines", outline);
        {
            MarkupCollection c(doc);
            c.add(markupOf(MarkupKind::rectangle, 0, 50, 60), "Add");
        }
        const QList<Markup> before = MarkupStore::markups(doc);
        // Each round saves and then reopens the file it just wrote, so any shift would add up over
        // the three rounds.
        for (int round = 0; round < 3; ++round) {
            MarkupStore::saveSmallest(doc, path);
            doc = PdfDocument::open(path);
            MarkupCollection c(doc);
        }
        QCOMPARE(MarkupStore::markups(doc), before);
        QVERIFY(!doc.catalog().get("PageLabels").isNull());
        QVERIFY(!doc.catalog().get("Outlines").isNull());
    }

    void editableCopy()
    {
        // Only the third page is offset, with its media box starting at (10, 20).
        PdfDocument doc = PdfDocument::openBytes(
            blankPdf({QRectF(0, 0, 200, 200), QRectF(0, 0, 200, 200), QRectF(10, 20, 200, 200)}), "Plan.pdf");
        Markup on2 = markupOf(MarkupKind::rectangle, 2, 50, 60);
        Markup sourcedFrom1 = markupOf(MarkupKind::snip, 0, 10, 10);
        // Two snips on page 0 take their sources from pages 1 and 2, so the copy can show how it
        // treats a source that is dropped and one that is kept.
        sourcedFrom1.snipSourcePageIndex = 1;
        sourcedFrom1.snipSourceRect = PageRect{1, 1, 5, 5};
        Markup sourcedFrom2 = sourcedFrom1;
        sourcedFrom2.id = QUuid::createUuid();
        sourcedFrom2.snipSourcePageIndex = 2;
        {
            MarkupCollection c(doc);
            for (const Markup& m : {on2, sourcedFrom1, sourcedFrom2})
                c.add(m, "Add");
        }
        const QByteArray data = doc.toBytes({0, false});

        // An empty page list, indexes past the three pages, and bytes that are not a PDF each give
        // no copy.
        QVERIFY(!MarkupStore::editableCopy(data, QList<int>{}));
        QVERIFY(!MarkupStore::editableCopy(data, QList<int>{3, 7}));
        QVERIFY(!MarkupStore::editableCopy("not a pdf", std::nullopt));

        // The list repeats page 2 and puts it first. The copy has two pages, and its page 1
        // carries page 2's box, so pages follow document order and a repeat counts once.
        const std::optional<PdfDocument> copy = MarkupStore::editableCopy(data, QList<int>{2, 0, 2});
        QVERIFY(copy);
        QCOMPARE(copy->pageCount(), 2);
        QCOMPARE(copy->page(1).mediaBox(), QRectF(10, 20, 200, 200));
        // The copied page keeps its box: markups keep their points, and the annotation its place.
        const QList<Markup> onPage1 = MarkupStore::markups(copy->page(1));
        QCOMPARE(onPage1.size(), 1);
        // The markup from old page 2 now reports page index 1, with points unchanged because the
        // box came along.
        QCOMPARE(onPage1[0].pageIndex, 1);
        QCOMPARE(onPage1[0].points, on2.points);
        // The rectangle from (50, 60), drawn 4 wide, reaches half its width and a point more.
        QCOMPARE(MarkupStore::annotation(on2.id, *copy).rect("Rect")->topLeft(), QPointF(47, 57));
        for (const Markup& m : MarkupStore::markups(copy->page(0))) {
            if (m.id == sourcedFrom1.id) {
                // The snip whose source page 1 was left out loses both its source page and its
                // rectangle.
                QVERIFY(!m.snipSourcePageIndex && !m.snipSourceRect);
            } else {
                // The snip from old page 2 keeps its rectangle, and its source index becomes that
                // page's new index, 1.
                QCOMPARE(m.snipSourcePageIndex, 1);
                QCOMPARE(m.snipSourceRect, (PageRect{1, 1, 5, 5}));
            }
        }
    }

    // Sheets that look alike stay distinct sheets through saving (merging duplicate objects
    // must never merge pages or their annotations), copying and page operations: a markup
    // added to one shows on that one only.
    void alikeSheetsStayDistinct_data()
    {
        QTest::addColumn<QByteArray>("pdf");
        QTest::newRow("blank sheets") << blankPdf(3);
        // Identical content streams invite object merging; blank sheets are likewise identical to
        // each other.
        QTest::newRow("same content") << sameContentPdf(3);
    }

    void alikeSheetsStayDistinct()
    {
        QFETCH(QByteArray, pdf);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Plan.pdf"));
        {
            PdfDocument doc = PdfDocument::openBytes(pdf, "Plan.pdf");
            MarkupCollection c(doc);
            // Two blank pages at indexes 3 and 4 bring the three-page file to five.
            c.insertBlankPage(QSizeF(612, 792), 3, "Add sheet");
            c.insertBlankPage(QSizeF(612, 792), 4, "Add sheet");
            MarkupStore::saveSmallest(doc, path);
        }
        // Reopening and saving again twice shows that merging does not creep in over repeated
        // saves.
        for (int round = 0; round < 2; ++round) {
            PdfDocument doc = PdfDocument::open(path);
            MarkupCollection c(doc);
            MarkupStore::saveSmallest(doc, path);
        }
        verifyDistinctSheets(PdfDocument::open(path), 5);

        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray saved = file.readAll();
        const std::optional<PdfDocument> copy = MarkupStore::editableCopy(saved);
        QVERIFY(copy);
        verifyDistinctSheets(*copy, 5);
        // Pages 1 to 3 are extracted, and they too must stay three separate sheets.
        const std::optional<PdfDocument> extracted = MarkupStore::editableCopy(saved, QList<int>{1, 2, 3});
        QVERIFY(extracted);
        verifyDistinctSheets(*extracted, 3);

        PdfDocument target = PdfDocument::openBytes(blankPdf(1), "Target.pdf");
        MarkupCollection c(target);
        // Three sheets inserted at index 1 of a one-page drawing make four; the result is saved
        // and then saved again from the reopened file.
        QCOMPARE(c.insertPages(PdfDocument::open(path), {0, 1, 2}, 1, "Add sheets"), 3);
        const QString second = dir.filePath(QStringLiteral("Target.pdf"));
        MarkupStore::saveSmallest(target, second);
        MarkupStore::saveSmallest(PdfDocument::open(second), second);
        verifyDistinctSheets(PdfDocument::open(second), 4);
    }

    // The open drawing does not depend on its file: another program rewriting it changes
    // nothing in memory, and a save over it asks first (refuses unless told to overwrite).
    void fileChangedByAnotherProgram()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Plan.pdf"));
        writeFile(path, blankPdf(3));
        PdfDocument doc = PdfDocument::open(path);
        MarkupCollection c(doc);
        const Markup box = markupOf(MarkupKind::rectangle, 1, 40, 40);
        c.add(box, "Add");
        // Nothing rewrote the file between opening and this save, so it does not refuse.
        MarkupStore::saveSmallest(doc, path); // unchanged since opened: no question

        const QByteArray other = blankPdf(1, QRectF(0, 0, 300, 300));
        // Writes a different one-page file over the same path, as another program would.
        writeFile(path, other);
        std::optional<MarkupStore::SaveError::Kind> refused;
        try {
            MarkupStore::saveSmallest(doc, path);
        } catch (const MarkupStore::SaveError& error) {
            refused = error.kind();
            QCOMPARE(error.description(),
                     QStringLiteral("Plan.pdf was changed by another program since it was opened or last saved."));
        }
        // If no exception is thrown, refused stays empty and this check fails.
        QCOMPARE(refused, MarkupStore::SaveError::Kind::changedOnDisk);
        // The refused save must leave the other program's bytes and the drawing in memory
        // untouched.
        QCOMPARE(readFile(path), other);
        QCOMPARE(doc.pageCount(), 3);
        QCOMPARE(c.all().size(), 1);
        QVERIFY(scratchFiles(dir.path()).isEmpty());

        // Another destination is no question; the user's answer writes what they see.
        MarkupStore::saveSmallest(doc, dir.filePath(QStringLiteral("Copy.pdf")));
        // SaveOptions{true} writes over the changed file anyway, as when the user agrees to
        // overwrite.
        MarkupStore::saveSmallest(doc, path, MarkupStore::SaveOptions{true});
        PdfDocument reopened = PdfDocument::open(path);
        QCOMPARE(reopened.pageCount(), 3);
        QCOMPARE(MarkupStore::markups(reopened.page(1)), QList<Markup>{box});
        MarkupStore::saveSmallest(doc, path); // the file written last is the one it stands for
    }

    // An injected failure at any step of a save (a full disk, a MuPDF error) either leaves
    // the destination byte for byte as it was, with a message, or the save succeeds with
    // everything in it; never a scratch file left behind, whoever runs the test.
    void failedWriteLeavesTheDestination()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Plan.pdf"));
        const QByteArray original = blankPdf(2);
        int failures = 0;
        // failAfter arms a fault to fire after `after` steps. Each round starts from the original
        // file and a fresh document, and moves the fault one step later than the round before.
        for (int after = 0; after < 200; ++after) {
            writeFile(path, original);
            PdfDocument doc = PdfDocument::open(path);
            MarkupCollection c(doc);
            const Markup ellipse = markupOf(MarkupKind::ellipse, 0, 40, 40);
            c.add(ellipse, "Add");
            QString message;
            PdfFaults::failAfter(after);
            try {
                c.withAnnotationsDisplayed([&] { MarkupStore::saveSmallest(doc, path); });
            } catch (const MarkupStore::SaveError& error) {
                message = error.description();
                QVERIFY2(message.startsWith(QStringLiteral("Could not write the PDF to Plan.pdf")),
                         qPrintable(message));
            } catch (const PdfError& error) {
                // Preparing the appearances failed before anything was written.
                message = error.message();
            }
            // armed() is false once the fault has fired, so `injected` records whether this
            // round's fault went off.
            const bool injected = !PdfFaults::armed();
            // Faults are cleared before any check, because a failing check returns at once and
            // would leave a fault armed for later tests.
            PdfFaults::clear();
            QVERIFY(scratchFiles(dir.path()).isEmpty());
            if (!message.isEmpty()) {
                ++failures;
                // A failed save must leave the file exactly as it was; a save that succeeds
                // despite a fired fault must hold the ellipse.
                QCOMPARE(readFile(path), original);
            } else {
                QCOMPARE(MarkupStore::markups(PdfDocument::open(path)), QList<Markup>{ellipse});
            }
            // Once a whole save runs without its fault firing, later steps would not change the
            // outcome. Up to 200 rounds are tried.
            if (!injected)
                break; // the save ran to its end before the failure was due
        }
        // At least one fault must have made a save fail, or no step was exercised.
        QVERIFY(failures > 0);
    }

    // Every kind of markup goes through the real save path and reopens equal, twice.
    void everyKindRoundTrips()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Plan.pdf"));
        PdfDocument doc = PdfDocument::openBytes(blankPdf(2, QRectF(0, 0, 1200, 800)), "Plan.pdf");
        MarkupCollection c(doc);
        c.setHidesAnnotations(true);
        const auto& names = StoredEnumNames<MarkupKind>::names;
        const QUuid group = QUuid::createUuid();
        for (size_t k = 0; k < names.size(); ++k) {
            // Casts each index of the stored names to a MarkupKind, so kinds are taken as 0 to n −
            // 1. Markups alternate between the two pages and step 55 points to the right.
            Markup m = markupOf(MarkupKind(k), int(k % 2), 40 + 55 * double(k), 100 + 20 * double(k % 5));
            if (m.kind == MarkupKind::snip)
                m.snipData = blankPdf(1, QRectF(0, 0, 50, 50));
            if (k % 4 == 0)
                m.groupID = group;
            c.add(m, "Add");
        }
        const QList<Markup> before = c.all();
        QCOMPARE(before.size(), qsizetype(names.size()));
        c.withAnnotationsDisplayed([&] { MarkupStore::saveSmallest(doc, path); });
        // The second round reads the file written from the reopened document, so it shows that
        // reading and writing again changes nothing.
        for (int round = 0; round < 2; ++round) {
            PdfDocument reopened = PdfDocument::open(path);
            MarkupCollection back(reopened);
            QCOMPARE(back.all(), before);
            back.withAnnotationsDisplayed([&] { MarkupStore::saveSmallest(reopened, path); });
        }
    }

    // Other programs' annotations keep subtype, rectangle, contents, flags and order through
    // saving, reopening and saving again, with markups added on their page.
    void otherProgramsAnnotationsStay()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Plan.pdf"));
        QVERIFY(QFile::copy(testdata::path("annotations/openoffice_highlight-stamp-strikeout-text.pdf"), path));
        // The copy is made owner read-write so that saveSmallest can replace it.
        QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner));
        const auto foreign = [](const PdfDocument& doc) {
            QStringList result;
            for (const PdfObject& a : doc.page(0).annotations()) {
                // Markups and the page metadata annotation are skipped, leaving only other
                // programs' annotations.
                if (MarkupCarrier::markupFrom(a) || PageMetadataAnnotation::metadataFrom(a))
                    continue;
                const QRectF r = a.rect("Rect").value_or(QRectF());
                // Each foreign annotation becomes one line: subtype, rectangle to two decimals,
                // contents and flags, with −1 for a missing F. Comparing the lists in order shows
                // that order was also kept.
                result.append(QStringLiteral("%1 %2 %3 %4 %5 %6 %7")
                                  .arg(QString::fromLatin1(a.name("Subtype").value_or("?")))
                                  .arg(r.x(), 0, 'f', 2)
                                  .arg(r.y(), 0, 'f', 2)
                                  .arg(r.width(), 0, 'f', 2)
                                  .arg(r.height(), 0, 'f', 2)
                                  .arg(a.textString("Contents").value_or(QString()))
                                  .arg(a.number("F").value_or(-1)));
            }
            return result;
        };
        const QStringList expected = foreign(PdfDocument::open(path));
        QVERIFY(expected.size() >= 5);
        QList<Markup> added;
        for (int round = 0; round < 2; ++round) {
            PdfDocument doc = PdfDocument::open(path);
            MarkupCollection c(doc);
            c.setHidesAnnotations(true);
            // Round 0 adds a rectangle at x 100 and round 1 at x 200, so the markup count grows by
            // one each round.
            added.append(markupOf(MarkupKind::rectangle, 0, 100 + 100 * round, 100));
            c.add(added.last(), "Add");
            c.withAnnotationsDisplayed([&] { MarkupStore::saveSmallest(doc, path); });
            QCOMPARE(foreign(PdfDocument::open(path)), expected);
            QCOMPARE(MarkupStore::markups(PdfDocument::open(path)).size(), added.size());
        }
    }

    // On a sheet whose media box does not start at the origin, a markup stays where it was
    // drawn through every copy (export, extraction, insertion into another drawing), as
    // MuPDF and poppler draw it.
    void offsetSheetsKeepMarkupsInPlace()
    {
        QTemporaryDir dir;
        const QRectF box(100, 200, 400, 300);
        PdfDocument doc = PdfDocument::openBytes(blankPdf({QRectF(0, 0, 300, 300), box}), "Plan.pdf");
        // The square lies on the sheet whose media box starts at (100, 200) and spans 400 × 300.
        const Markup square = markupOf(MarkupKind::rectangle, 1, 300, 400); // 300..380 × 400..460
        {
            MarkupCollection c(doc);
            c.add(square, "Add");
        }
        const QByteArray data = doc.toBytes({0, false});
        QList<std::pair<QString, PdfDocument>> copies;
        // The export copies the whole drawing, the extraction takes only the offset sheet, and the
        // insertion puts that sheet at index 0 of another drawing.
        copies.append({QStringLiteral("export"), *MarkupStore::editableCopy(data)});
        copies.append({QStringLiteral("extraction"), *MarkupStore::editableCopy(data, QList<int>{1})});
        PdfDocument target = PdfDocument::openBytes(blankPdf(1), "Target.pdf");
        {
            MarkupCollection c(target);
            QCOMPARE(c.insertPages(PdfDocument::openBytes(data, "Plan.pdf"), {1}, 0, "Add sheets"), 1);
        }
        copies.append({QStringLiteral("insertion"), target});

        const QString pdftoppm = QStandardPaths::findExecutable(QStringLiteral("pdftoppm"));
        for (auto& [name, copy] : copies) {
            const QString path = dir.filePath(name + QStringLiteral(".pdf"));
            int sheet = -1;
            for (int i = 0; i < copy.pageCount(); ++i) {
                // The offset sheet is found by its media box, which is the only one equal to `box`
                // in each copy.
                if (copy.page(i).mediaBox() == box)
                    sheet = i;
            }
            QVERIFY2(sheet >= 0, qPrintable(name));
            {
                MarkupCollection c(copy);
                c.withAnnotationsDisplayed([&] { MarkupStore::saveSmallest(copy, path); });
            }
            PdfDocument saved = PdfDocument::open(path);
            const QList<Markup> markups = MarkupStore::markups(saved.page(sheet));
            QCOMPARE(markups.size(), 1);
            QCOMPARE(markups[0].points, square.points);
            // Page space (300..380, 400..460) is pixels (200..280, 40..100) of the sheet.
            const PdfPage page = saved.page(sheet);
            const QImage mupdf = page.renderAnnotations(page.annotations(), 1, QRect(0, 0, 400, 300));
            // The 40 × 40 square inside the drawn box must hold ink, and the rows from 120 down
            // must hold none.
            QVERIFY2(inkIn(mupdf, QRect(220, 50, 40, 40)) > 1000, qPrintable(name));
            QCOMPARE(inkIn(mupdf, QRect(0, 120, 400, 180)), 0);
            if (pdftoppm.isEmpty())
                continue;
            QProcess process;
            process.start(pdftoppm,
                          {QStringLiteral("-r"), QStringLiteral("72"), QStringLiteral("-png"), QStringLiteral("-f"),
                           QString::number(sheet + 1), QStringLiteral("-singlefile"), path, dir.filePath(name)});
            QVERIFY(process.waitForFinished(30000));
            const QImage poppler(dir.filePath(name + QStringLiteral(".png")));
            QCOMPARE(poppler.size(), QSize(400, 300));
            QVERIFY2(inkIn(poppler, QRect(220, 50, 40, 40)) > 1000, qPrintable(name));
            QCOMPARE(inkIn(poppler, QRect(0, 120, 400, 180)), 0);
        }
        // The skip comes after the loop, so MuPDF's drawing is still checked for every copy.
        if (pdftoppm.isEmpty())
            QSKIP("pdftoppm is not installed: poppler's drawing was not checked");
    }

    // An encrypted drawing that opens without a password saves into a file that opens again
    // with its sheets and markups, and that other readers draw.
    void encryptedDrawingSaves()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Plan.pdf"));
        // The file is encrypted but opens without a password.
        QVERIFY(QFile::copy(testdata::path("encrypted/rc4_owner-only_no-annots_4-rotations.pdf"), path));
        QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner));
        PdfDocument doc = PdfDocument::open(path);
        // Page 0 carries no markup, so its rendering must stay identical through every save.
        const QImage before = doc.page(0).render(0.5);
        MarkupCollection c(doc);
        const Markup box = markupOf(MarkupKind::rectangle, 2, 100, 100);
        c.add(box, "Add");
        c.withAnnotationsDisplayed([&] { MarkupStore::saveSmallest(doc, path); });
        for (int round = 0; round < 2; ++round) {
            PdfDocument reopened = PdfDocument::open(path);
            QCOMPARE(reopened.pageCount(), 4);
            QCOMPARE(MarkupStore::markups(reopened.page(2)), QList<Markup>{box});
            QCOMPARE(reopened.page(0).render(0.5), before);
            MarkupCollection again(reopened);
            // Each round saves again from the reopened file, so the second round reads a file
            // written from a reopened encrypted drawing.
            MarkupStore::saveSmallest(reopened, path);
        }
        const QString pdftoppm = QStandardPaths::findExecutable(QStringLiteral("pdftoppm"));
        if (pdftoppm.isEmpty())
            QSKIP("pdftoppm is not installed");
        QProcess process;
        // At 18 dpi only page 1 is rendered; any ink shows that poppler could open and draw the
        // saved file.
        process.start(pdftoppm,
                      {QStringLiteral("-r"), QStringLiteral("18"), QStringLiteral("-png"), QStringLiteral("-f"),
                       QStringLiteral("1"), QStringLiteral("-singlefile"), path, dir.filePath(QStringLiteral("out"))});
        QVERIFY(process.waitForFinished(30000));
        const QImage shown(dir.filePath(QStringLiteral("out.png")));
        QVERIFY(!shown.isNull());
        QVERIFY2(inkIn(shown) > 0, "poppler shows a blank page");
    }
};

QTEST_MAIN(TestMarkupStore)
#include "TestMarkupStore.moc"
