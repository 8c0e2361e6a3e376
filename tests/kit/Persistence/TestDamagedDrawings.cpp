#include "ImageComparison.h"
#include "MarkupModel/Markup.h"
#include "MarkupModel/StoredEnum.h"
#include "Pdf/PdfDocument.h"
#include "Pdf/PdfError.h"
#include "Pdf/PdfPage.h"
#include "Persistence/MarkupCarrier.h"
#include "Persistence/MarkupCollection.h"
#include "Persistence/MarkupStore.h"
#include "TestData.h"
#include "TestMarkups.h"
#include "TestPdfs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <random>

// Damaged variants of drawings made by other programs, made here from the shared files:
// whatever opens takes markups and saves them, and the saved file holds every one of them.
class TestDamagedDrawings : public QObject
{
    Q_OBJECT

private:
    static QByteArray readFile(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    static void writeFile(const QString& path, const QByteArray& bytes)
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(file.write(bytes), bytes.size());
    }

    // Bytes flipped at random places past the header, from a fixed seed.
    static QByteArray flipped(QByteArray bytes, unsigned seed, int count)
    {
        std::mt19937 random(seed);
        std::uniform_int_distribution<qsizetype> place(16, bytes.size() - 1);
        for (int i = 0; i < count; ++i)
            bytes[place(random)] = char(random() & 0xff);
        return bytes;
    }

    // Every value of /key replaced: an array value (a box) whole, else the token after it.
    static QByteArray mangled(const QByteArray& bytes, const QByteArray& key, const QByteArray& value)
    {
        const QRegularExpression pattern(
            QStringLiteral("/%1(\\s*\\[[^\\]]*\\]|\\s+[^/\\s>\\]]+)").arg(QString::fromLatin1(key)));
        QString text = QString::fromLatin1(bytes);
        text.replace(pattern, QStringLiteral("/%1 %2").arg(QString::fromLatin1(key), QString::fromLatin1(value)));
        return text.toLatin1();
    }

    static QString source(const char* relative) { return testdata::path(relative); }

    // Markups of several kinds on the first sheets.
    static QList<Markup> markupsFor(int pages)
    {
        QList<Markup> markups;
        for (int page = 0; page < std::min(pages, 4); ++page) {
            markups.append(rectangleMarkup(page, 40, 60));
            markups.append(textMarkup(page, PageRect{120, 80, 90, 40}, QStringLiteral("Check %1").arg(page + 1)));
            markups.append(makeMarkup(MarkupKind::polyline, {{30, 30}, {90, 50}, {150, 20}}, page));
        }
        return markups;
    }

    // Saves the drawing as the program does: as it is when it can, else repaired. The
    // repair report when it was repaired.
    static std::optional<MarkupStore::RepairReport> saveWithFallback(MarkupCollection& collection,
                                                                     const PdfDocument& document, const QString& path)
    {
        std::optional<MarkupStore::RepairReport> repaired;
        collection.withAnnotationsDisplayed([&] {
            try {
                MarkupStore::saveSmallest(document, path);
            } catch (const MarkupStore::SaveError& error) {
                if (!error.repair())
                    throw;
                repaired = MarkupStore::saveRepaired(document, path);
                // What the question named is what the save left out.
                if (!(*repaired == *error.repair()))
                    throw std::runtime_error("the repaired save left out more than it said");
            }
        });
        return repaired;
    }

    // One markup of each common kind on a sheet.
    static QList<Markup> everyKindOn(int page)
    {
        Markup length = makeMarkup(MarkupKind::measurement, {{30, 30}, {130, 30}}, page);
        length.measurement = MeasurementInfo::make(MeasurementType::length, 35.28, MeasurementUnit::millimetres);
        return {textMarkup(page, PageRect{120, 80, 90, 40}, QStringLiteral("Check")), rectangleMarkup(page, 40, 60),
                length, makeMarkup(MarkupKind::polyline, {{30, 30}, {90, 50}, {150, 20}}, page),
                makeMarkup(MarkupKind::arrow, {{60, 30}, {160, 90}}, page)};
    }

    // A page of 400 by 300 points whose annotation list is annots (none when empty).
    static QByteArray pageObject(const QByteArray& annots = QByteArray())
    {
        return "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 400 300] /Contents 4 0 R" +
               (annots.isEmpty() ? QByteArray() : " /Annots " + annots) + " >>";
    }

    // Objects 1 to 6 of a one-sheet drawing: catalog, pages, the page, its content, and two
    // annotations of another program (a note and a square); more follow from 7.
    static QList<QByteArray> oneSheet(const QByteArray& annots, const QByteArray& catalogExtra = QByteArray())
    {
        const QByteArray content = "2 w 10 10 380 280 re S\n";
        return {"<< /Type /Catalog /Pages 2 0 R" + catalogExtra + " >>",
                "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                pageObject(annots),
                "<< /Length " + QByteArray::number(content.size()) + " >>\nstream\n" + content + "endstream",
                "<< /Type /Annot /Subtype /Text /Rect [300 200 320 220] /Contents (Note) >>",
                "<< /Type /Annot /Subtype /Square /Rect [200 100 260 140] /C [0 0 1] >>"};
    }

    // The file with the cross-reference entry of object number pointing a few bytes past
    // the object: the table reads, and MuPDF repairs the file only when it meets that object.
    static QByteArray misplaced(QByteArray pdf, int number)
    {
        const qsizetype table = pdf.lastIndexOf("xref\n");
        const qsizetype entry = table + QByteArray("xref\n0 ").size();
        qsizetype line = pdf.indexOf('\n', entry) + 1 + qsizetype(number) * 20;
        const qint64 offset = pdf.mid(line, 10).toLongLong() + 3;
        pdf.replace(line, 10, QByteArray::number(offset).rightJustified(10, '0'));
        return pdf;
    }

    // Every sheet of the file at path opens in MuPDF and poppler, and the markups are there.
    static void verifyHeld(const QString& path, const QList<Markup>& drawn, const QStringList& foreign)
    {
        PdfDocument reopened = PdfDocument::open(path);
        const QByteArray bytes = readFile(path);
        for (int i = 0; i < reopened.pageCount(); ++i) {
            QVERIFY2(!reopened.page(i).object().get("Type").isNull(),
                     qPrintable(QStringLiteral("sheet %1").arg(i + 1)));
            QVERIFY2(!imagetest::popplerRender(bytes, i, 0.1).isNull(),
                     qPrintable(QStringLiteral("poppler, sheet %1").arg(i + 1)));
            QVERIFY2(!reopened.page(i).render(0.1).isNull(), qPrintable(QStringLiteral("MuPDF, sheet %1").arg(i + 1)));
        }
        QCOMPARE(sortedById(MarkupCollection(reopened).all()), sortedById(drawn));
        QStringList others;
        for (const PdfObject& annotation : reopened.page(0).annotations()) {
            if (!MarkupCarrier::markupFrom(annotation))
                others.append(QString::fromLatin1(annotation.name("Subtype").value_or(QByteArray())));
        }
        QCOMPARE(others, foreign);
    }

private slots:
    // A drawing that MuPDF repaired on opening but cannot write back whole: the save fails
    // (never reported done with markups missing), the destination stays as it was, the
    // failure says what a repaired save leaves out, and that save keeps every markup.
    void anUnwritableDrawingSavesRepaired_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("leftOut");
        // Its page and an annotation are one object.
        QTest::newRow("an annotation list naming its own page")
            << assemblePdf(oneSheet("[5 0 R 3 0 R]")) << QStringLiteral("Every sheet and markup is kept.");
        const QByteArray noted = readFile(source("annotations/openoffice_highlight-stamp-strikeout-text.pdf"));
        QTest::newRow("cut short, with bookmarks")
            << noted.left(noted.size() / 2)
            << QStringLiteral("Left out: 3 unreadable annotations of other programs; the document's bookmarks.");
    }

    void anUnwritableDrawingSavesRepaired()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, leftOut);
        QTemporaryDir dir;
        PdfDocument document = PdfDocument::openBytes(bytes, QStringLiteral("Plan.pdf"));
        MarkupCollection collection(document);
        for (const Markup& markup : markupsFor(document.pageCount()))
            collection.add(markup, QStringLiteral("Add"));
        QCOMPARE(collection.all().size(), 3 * std::min(document.pageCount(), 4));
        const QString path = dir.filePath(QStringLiteral("Plan.pdf"));
        writeFile(path, "the file as it was");
        std::optional<MarkupStore::SaveError> failure;
        collection.withAnnotationsDisplayed([&] {
            try {
                MarkupStore::saveSmallest(document, path);
            } catch (const MarkupStore::SaveError& error) {
                failure = error;
            }
        });
        QVERIFY(failure);
        QCOMPARE(readFile(path), QByteArray("the file as it was"));
        QVERIFY(failure->repair());
        QCOMPARE(failure->repair()->leftOutText(), leftOut);

        MarkupStore::RepairReport report;
        collection.withAnnotationsDisplayed([&] { report = MarkupStore::saveRepaired(document, path); });
        QCOMPARE(report, *failure->repair());
        PdfDocument reopened = PdfDocument::open(path);
        QCOMPARE(reopened.pageCount(), document.pageCount());
        QCOMPARE(MarkupCollection(reopened).all(), collection.all());
        QVERIFY(
            QDir(dir.path()).entryList({QStringLiteral(".ambrelith-save-*")}, QDir::Files | QDir::Hidden).isEmpty());
    }

    // Damaged drawings, each showing a kind of fault: opened, given one markup of each
    // common kind on every sheet, saved as the program saves (repaired when it must be),
    // reopened, saved again and reopened. Every sheet reads in MuPDF and poppler, every
    // markup is there, and a repair's question names what it left out.
    void damagedDrawingsRoundTrip_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("foreign");
        QTest::addColumn<QString>("leftOut"); // empty: saved without a repair

        QList<QByteArray> objects = oneSheet("[5 0 R 6 0 R]", " /Extra 7 0 R");
        objects.append("<< /Producer (Plotter) >>");
        // Read only when the file is written: a repair then, after the markups were added,
        // would build the objects again from the file, without them.
        QTest::newRow("an object the table misplaces")
            << misplaced(assemblePdf(objects), 7) << QStringList{"Text", "Square"} << QString();

        objects = oneSheet("[5 0 R 6 0 R]");
        objects[1] = "<< /Type /Pages /Kids [3 0 R 9 0 R] /Count 2 >>";
        QTest::newRow("a sheet whose page is missing")
            << assemblePdf(objects) << QStringList{"Text", "Square"} << QString();

        // The sheets counted: three; found: one, under a node whose Kids is no array.
        objects = oneSheet("[5 0 R 6 0 R]");
        objects[1] = "<< /Type /Pages /Kids [3 0 R 7 0 R] /Count 3 /MediaBox [0 0 500 500] >>";
        objects.append("<< /Type /Pages /Kids 12 /Count 2 >>");
        objects[2].replace("/MediaBox [0 0 400 300] ", "");
        QTest::newRow("a page tree that counts sheets it does not hold")
            << assemblePdf(objects) << QStringList{"Text", "Square"} << QString();

        objects = oneSheet("[null 5 0 R 99 0 R 7 6 0 R]");
        QTest::newRow("an annotation list with null, a dead reference and a number")
            << assemblePdf(objects) << QStringList{"Text", "Square"} << QString();

        objects = oneSheet("7 0 R");
        objects.append("[5 0 R null 6 0 R]");
        QTest::newRow("an indirect annotation list holding null")
            << assemblePdf(objects) << QStringList{"Text", "Square"} << QString();

        QTest::newRow("an annotation list that is a number")
            << assemblePdf(oneSheet("12")) << QStringList() << QString();
        QTest::newRow("an annotation list naming nothing")
            << assemblePdf(oneSheet("99 0 R")) << QStringList() << QString();

        // Repaired as it opens, it is written as it is.
        const QByteArray rotated = readFile(source("unusual/rotate-90-180-270-360.pdf"));
        QTest::newRow("cut short") << rotated.left(rotated.size() / 2) << QStringList() << QString();

        // The page and its annotation are one object: written as it is, one of them would be
        // lost; the repaired copy keeps both.
        QTest::newRow("an annotation list naming its own page")
            << assemblePdf(oneSheet("[5 0 R 3 0 R]")) << QStringList{"Text", ""}
            << QStringLiteral("Every sheet and markup is kept.");
    }

    void damagedDrawingsRoundTrip()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, foreign);
        QFETCH(QString, leftOut);
        QTemporaryDir dir;
        const QString damaged = dir.filePath(QStringLiteral("Damaged.pdf"));
        writeFile(damaged, bytes);
        PdfDocument document = PdfDocument::open(damaged);
        MarkupCollection collection(document);
        QStringList refusals;
        collection.setOnRefusal([&](const QString& message) { refusals.append(message); });
        for (int page = 0; page < document.pageCount(); ++page) {
            for (const Markup& markup : everyKindOn(page))
                collection.add(markup, QStringLiteral("Add"));
        }
        QCOMPARE(refusals, QStringList());
        const QList<Markup> drawn = collection.all();
        QCOMPARE(drawn.size(), 5 * document.pageCount());

        const QString saved = dir.filePath(QStringLiteral("Saved.pdf"));
        std::optional<MarkupStore::RepairReport> repaired;
        try {
            repaired = saveWithFallback(collection, document, saved);
        } catch (const std::exception& error) {
            QFAIL(error.what());
        }
        QCOMPARE(repaired ? repaired->leftOutText() : QString(), leftOut);
        // The drawing in memory still holds what the user drew.
        QCOMPARE(sortedById(MarkupStore::markups(document)), sortedById(drawn));
        verifyHeld(saved, drawn, foreign);
        if (QTest::currentTestFailed())
            return;

        PdfDocument again = PdfDocument::open(saved);
        MarkupCollection reopened(again);
        const QString savedAgain = dir.filePath(QStringLiteral("Again.pdf"));
        std::optional<MarkupStore::RepairReport> repairedAgain;
        try {
            repairedAgain = saveWithFallback(reopened, again, savedAgain);
        } catch (const std::exception& error) {
            QFAIL(error.what());
        }
        // A repaired file is an ordinary PDF: it saves again as it is.
        QVERIFY(!repairedAgain);
        verifyHeld(savedAgain, drawn, foreign);
    }

    // Entries of an annotation list that cannot be read go when a markup joins the list: they
    // are counted, and a repaired save names them.
    void unreadableAnnotationEntriesAreNamed()
    {
        PdfDocument document =
            PdfDocument::openBytes(assemblePdf(oneSheet("[null 5 0 R 99 0 R 7 6 0 R]")), QStringLiteral("Plan.pdf"));
        QCOMPARE(document.page(0).annotations().size(), 2);
        MarkupCollection collection(document);
        collection.add(rectangleMarkup(0, 40, 60), QStringLiteral("Add"));
        QCOMPARE(document.droppedAnnotationEntries(), 2);
        const PdfObject list = document.page(0).object().get("Annots");
        QCOMPARE(list.size(), 3);
        QTemporaryDir dir;
        MarkupStore::RepairReport report;
        collection.withAnnotationsDisplayed(
            [&] { report = MarkupStore::saveRepaired(document, dir.filePath(QStringLiteral("Plan.pdf"))); });
        QCOMPARE(report.leftOutText(), QStringLiteral("Left out: 2 unreadable annotations of other programs."));
    }

    void repairTextNamesWhatIsLeftOut()
    {
        MarkupStore::RepairReport report;
        QCOMPARE(report.leftOutText(), QStringLiteral("Every sheet and markup is kept."));
        QVERIFY(report.losesNothing());
        report.lostSheets = {4};
        report.sheetsWithoutDrawing = {0, 2};
        report.lostMarkups = 1;
        report.lostAnnotations = 2;
        report.lostDocumentParts = {QStringLiteral("bookmarks")};
        QVERIFY(!report.losesNothing());
        QCOMPARE(report.leftOutText(),
                 QStringLiteral("Left out: sheet 5 (unreadable); the unreadable drawing of sheets 1, 3 (their markups "
                                "are kept); 1 unreadable markup; 2 unreadable annotations of other programs; the "
                                "document's bookmarks."));
    }

    // A stored text of one two-million-character word at 144 pt in a small box, in every
    // kind that shows text, opens, draws its appearance and saves, and comes back whole.
    void hugeWordInASmallBoxSaves_data()
    {
        QTest::addColumn<MarkupKind>("kind");
        for (const MarkupKind kind : {MarkupKind::text, MarkupKind::callout, MarkupKind::cloud, MarkupKind::line,
                                      MarkupKind::arrow, MarkupKind::groupFrame, MarkupKind::rectangle})
            QTest::addRow("%s", qPrintable(storedName(kind))) << kind;
    }

    void hugeWordInASmallBoxSaves()
    {
        QFETCH(MarkupKind, kind);
        QTemporaryDir dir;
        PdfDocument document = PdfDocument::open(source("unusual/rotate-90-180-270-360.pdf"));
        MarkupCollection collection(document);
        Markup huge = textMarkup(0, PageRect{100, 100, 40, 20}, QString(2'000'000, QLatin1Char('W')), kind);
        huge.fontSize = 144;
        collection.add(huge, QStringLiteral("Add"));
        const QString path = dir.filePath(QStringLiteral("Huge.pdf"));
        collection.withAnnotationsDisplayed([&] { MarkupStore::saveSmallest(document, path); });
        const QList<Markup> back = MarkupCollection(PdfDocument::open(path)).all();
        QCOMPARE(back.size(), 1);
        QCOMPARE(back.first().text->size(), 2'000'000);
    }

    void variantsKeepTheirMarkups_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("bytes");

        const char* files[] = {
            "annotations/openoffice_highlight-stamp-strikeout-text.pdf",
            "drawings/interior-plan_A101_A2.pdf",
            "drawings/schematic_STMP157-LIME2_RevB1_5p.pdf",
            "encrypted/rc4_owner-only_no-annots_4-rotations.pdf",
            "unusual/rotate-90-180-270-360.pdf",
        };
        const QList<QByteArray> keys = {"Rect", "Length", "Count", "Rotate", "MediaBox", "Contents", "Annots"};
        const QList<QByteArray> values = {"-1", "1e300", "(x)", "99999999 0 R"};
        for (const char* file : files) {
            const QByteArray original = readFile(source(file));
            QVERIFY2(!original.isEmpty(), file);
            const QString name = QFileInfo(QString::fromLatin1(file)).baseName();
            for (const unsigned seed : {1u, 2u, 3u})
                QTest::addRow("%s flipped %u", qPrintable(name), seed) << name << flipped(original, seed, 12);
            for (const int percent : {20, 50, 80, 97})
                QTest::addRow("%s cut at %d%%", qPrintable(name), percent)
                    << name << original.left(original.size() * percent / 100);
            for (const QByteArray& key : keys) {
                for (const QByteArray& value : values) {
                    const QByteArray bytes = mangled(original, key, value);
                    if (bytes != original)
                        QTest::addRow("%s /%s %s", qPrintable(name), key.constData(), value.constData())
                            << name << bytes;
                }
            }
        }
        for (const char* file : {"damaged/bad-xref-keyword.pdf", "damaged/xref-prev-loop.pdf"})
            QTest::addRow("%s", file) << QFileInfo(QString::fromLatin1(file)).baseName() << readFile(source(file));
    }

    // A variant either refuses to open with a message naming it, or opens, takes markups,
    // saves (as it is, else repaired), and the saved file holds every markup on its sheet.
    void variantsKeepTheirMarkups()
    {
        QFETCH(QString, file);
        QFETCH(QByteArray, bytes);
        QTemporaryDir dir;
        const QString damaged = dir.filePath(file + QStringLiteral(".pdf"));
        writeFile(damaged, bytes);

        PdfDocument document;
        try {
            document = PdfDocument::open(damaged);
        } catch (const PdfError& error) {
            QVERIFY2(error.message().contains(file), qPrintable(error.message()));
            return;
        }
        MarkupCollection collection(document);
        for (const Markup& markup : markupsFor(document.pageCount()))
            collection.add(markup, QStringLiteral("Add"));
        const QList<Markup> drawn = collection.all();

        const QString saved = dir.filePath(QStringLiteral("Saved.pdf"));
        std::optional<MarkupStore::RepairReport> repaired;
        try {
            repaired = saveWithFallback(collection, document, saved);
        } catch (const std::exception& error) {
            QFAIL(error.what());
        }
        QVERIFY(
            QDir(dir.path()).entryList({QStringLiteral(".ambrelith-save-*")}, QDir::Files | QDir::Hidden).isEmpty());

        PdfDocument reopened = PdfDocument::open(saved);
        QList<Markup> back = MarkupCollection(reopened).all();
        const int lostByRepair = repaired ? repaired->lostMarkups : 0;
        int missing = 0;
        for (const Markup& markup : drawn) {
            const auto found =
                std::find_if(back.begin(), back.end(), [&](const Markup& m) { return m.id == markup.id; });
            if (found == back.end()) {
                ++missing;
                continue;
            }
            if (!repaired || repaired->lostSheets.isEmpty())
                QCOMPARE(*found, markup);
        }
        // A markup can go only when the repair said so: never one the user just drew.
        QVERIFY2(missing <= lostByRepair, qPrintable(QStringLiteral("%1 markups missing").arg(missing)));
        QCOMPARE(missing, 0);
    }
};

QTEST_MAIN(TestDamagedDrawings)
#include "TestDamagedDrawings.moc"
