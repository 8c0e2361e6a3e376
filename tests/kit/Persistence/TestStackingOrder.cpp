/*
 * Qt Test suite for how selected markups are restacked within one page's draw order. Letters stand
 * for markup ids, and in the table strings a capital marks a selected markup. The pure restacking
 * function is checked first against tables. Then restack runs on a real collection over a blank
 * PDF, checking the resulting order, the single undo step, the change reports, and that carriers
 * stay above a foreign annotation and a watermark. Last come the selections that must be refused,
 * and a file whose duplicate carrier must stay in place.
 */
#include "BlankPdf.h"
#include "MarkupModel/Markup.h"
#include "Pdf/PdfDocument.h"
#include "Pdf/PdfPage.h"
#include "Persistence/AnnotationJson.h"
#include "Persistence/MarkupCollection.h"
#include "Persistence/UndoManager.h"
#include "UndoableCollection.h"

#include <QGuiApplication>
#include <QUndoStack>
#include <QtTest>

using Change = MarkupCollection::StackingChange;
// Registering the enum lets QTest::addColumn<Change> and QFETCH carry it through the data tables.
Q_DECLARE_METATYPE(MarkupCollection::StackingChange)

class TestStackingOrder : public QObject
{
    Q_OBJECT

private:
    // Ids named by letters; capitals are selected.
    static QList<QUuid> ids(const QString& letters)
    {
        QList<QUuid> result;
        // Lowercasing maps 'A' and 'a' to the same id, so case only marks selection and never
        // changes identity.
        for (const QChar c : letters)
            result.append(idFor(c.toLower()));
        return result;
    }
    // A name-based v5 uuid under the null namespace gives the same id on every call, so ids built
    // separately by ids(), selection() and markup() compare equal.
    static QUuid idFor(QChar letter) { return QUuid::createUuidV5(QUuid(), QString(letter)); }
    static QSet<QUuid> selection(const QString& letters)
    {
        QSet<QUuid> result;
        for (const QChar c : letters) {
            if (c.isUpper())
                result.insert(idFor(c.toLower()));
        }
        return result;
    }

    static Markup markup(QChar letter, int page = 0)
    {
        Markup m;
        m.id = idFor(letter);
        m.pageIndex = page;
        m.kind = MarkupKind::ellipse;
        // Each letter is offset along the diagonal so markups get distinct bounds: 'c' gives x =
        // 40, points (40,40) and (70,50).
        const double x = 20 * (letter.unicode() - 'a');
        m.points = {{x, x}, {x + 30, x + 10}};
        return m;
    }

    static QString order(const MarkupCollection& c, int page)
    {
        QString letters;
        for (const Markup& m : c.markupsInDrawOrder(page)) {
            // Maps each drawn id back to its letter by trying 'a' through 'z'; a markup whose id
            // matches no letter adds nothing to the string.
            for (QChar l = 'a'; l <= 'z'; l = QChar(l.unicode() + 1)) {
                if (idFor(l) == m.id)
                    letters += l;
            }
        }
        return letters;
    }

private slots:
    void restacking_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<Change>("change");
        QTest::addColumn<QString>("after");

        // The end of the list is drawn last, so it is the top. Forward lifts each selected item
        // over its unselected neighbour above: A passes b and C passes d, giving bAdC.
        QTest::newRow("forward AbCd") << "AbCd" << Change::forward << "bAdC";
        QTest::newRow("backward AbCd") << "AbCd" << Change::backward << "ACbd";
        QTest::newRow("to front AbCd") << "AbCd" << Change::toFront << "bdAC";
        QTest::newRow("to back AbCd") << "AbCd" << Change::toBack << "ACbd";
        // The selected run AB passes c together and keeps its inner order.
        QTest::newRow("forward moves a run as a block") << "ABc" << Change::forward << "cAB";
        QTest::newRow("backward moves a run as a block") << "aBC" << Change::backward << "BCa";
        // Rows here and below cover the edges where nothing may move: already at the top or
        // bottom, everything selected, or nothing selected.
        QTest::newRow("forward at the top stays") << "abC" << Change::forward << "abC";
        QTest::newRow("backward at the bottom stays") << "Abc" << Change::backward << "Abc";
        QTest::newRow("everything selected") << "ABC" << Change::toBack << "ABC";
        QTest::newRow("nothing selected") << "abc" << Change::toFront << "abc";
    }

    void restacking()
    {
        QFETCH(QString, before);
        QFETCH(Change, change);
        QFETCH(QString, after);
        QSet<QUuid> moving = selection(before);
        // A random id not present in the list must not change the result.
        moving.insert(QUuid::createUuid()); // ids outside the list play no part
        QCOMPARE(MarkupCollection::restacking(ids(before), moving, change), ids(after));
    }

    // A, b, C, d on a page that also holds another program's annotation: every direction,
    // with the carriers staying above it, and undo and redo of each.
    void restackOnPage_data()
    {
        QTest::addColumn<Change>("change");
        QTest::addColumn<QString>("after");
        QTest::newRow("forward") << Change::forward << "badc";
        QTest::newRow("backward") << Change::backward << "acbd";
        QTest::newRow("to front") << Change::toFront << "bdac";
        QTest::newRow("to back") << Change::toBack << "acbd";
    }

    void restackOnPage()
    {
        QFETCH(Change, change);
        QFETCH(QString, after);

        // The structured binding gives the document, its undo manager and the markup collection
        // over a two-page blank PDF.
        UndoableCollection drawing(PdfDocument::openBytes(blankPdf(2), "stack.pdf"));
        auto& [doc, undo, c] = drawing;
        for (const QChar l : QStringLiteral("abcd"))
            c.add(markup(l), "Add markup");
        PdfPage page = doc.page(0);
        // This annotation is created on the page directly rather than through the collection, so
        // it stands for an annotation the collection does not own.
        const PdfObject foreign = page.createAnnotation("Ink", QRectF(0, 0, 50, 50));
        WatermarkSpec draft;
        draft.text = QStringLiteral("DRAFT");
        c.setWatermark(draft, {0}, "Set watermark");
        // Closing the group seals the setup steps so their count can serve as the baseline for the
        // single restack step.
        undo.closeGroup();
        const int steps = undo.stack()->count();

        QList<QList<MarkupCollection::ChangedRegion>> reports;
        c.setOnChange([&](const QList<MarkupCollection::ChangedRegion>& regions) { reports.append(regions); });

        const QSet<QUuid> selected = selection("AbCd");
        QVERIFY(c.canRestack(selected, change));
        c.restack(selected, change, "Bring forward");
        undo.closeGroup();
        QCOMPARE(order(c, 0), after);
        QCOMPARE(undo.stack()->count(), steps + 1);
        QCOMPARE(undo.undoActionName(), QStringLiteral("Bring forward"));

        // Carriers lie above the foreign and watermark annotations.
        const QList<PdfObject> annots = page.annotations();
        // Six annotations: the foreign one, the watermark, and four markup carriers after them.
        QCOMPARE(annots.size(), 6);
        QVERIFY(annots[0].sameAs(foreign));
        QCOMPARE(annots[1].name("Subtype"), QByteArray("Square")); // the watermark
        QCOMPARE(reports.size(), 1);
        // One report arrives with one region per markup; the first region matches the bottom-drawn
        // markup's render bounds.
        QCOMPARE(reports[0].size(), 4);
        QCOMPARE(reports[0][0].bounds, c.markupsInDrawOrder(0)[0].renderBounds());

        undo.undo();
        QCOMPARE(order(c, 0), QStringLiteral("abcd"));
        // Undo restores the letters and leaves the foreign annotation at the bottom.
        QVERIFY(page.annotations()[0].sameAs(foreign));
        undo.redo();
        QCOMPARE(order(c, 0), after);
    }

    void whatCannotRestack()
    {
        UndoableCollection drawing(PdfDocument::openBytes(blankPdf(2), "stack.pdf"));
        auto& [doc, undo, c] = drawing;
        c.add(markup('a'), "Add markup");
        c.add(markup('b'), "Add markup");
        c.add(markup('c', 1), "Add markup");
        undo.closeGroup();
        const int steps = undo.stack()->count();
        int reports = 0;
        c.setOnChange([&](const QList<MarkupCollection::ChangedRegion>&) { ++reports; });

        // Every refused case is checked in each direction. Calling restack with markups on two
        // pages must change nothing, which the zero report count and unchanged step count confirm
        // at the end.
        for (const Change change : {Change::toFront, Change::forward, Change::backward, Change::toBack}) {
            QVERIFY(!c.canRestack({}, change));
            QVERIFY(!c.canRestack({QUuid::createUuid()}, change));
            QVERIFY(!c.canRestack({idFor('a'), idFor('c')}, change)); // two pages
            // Selecting every markup on a page is refused, since no reordering could result.
            QVERIFY(!c.canRestack({idFor('a'), idFor('b')}, change)); // the whole page
            c.restack({idFor('a'), idFor('c')}, change, "Bring to front");
        }
        // A single markup already on top.
        QVERIFY(!c.canRestack({idFor('b')}, Change::toFront));
        QVERIFY(!c.canRestack({idFor('b')}, Change::forward));
        QVERIFY(c.canRestack({idFor('b')}, Change::backward));
        QVERIFY(c.canRestack({idFor('b')}, Change::toBack));
        undo.closeGroup();
        QCOMPARE(reports, 0);
        QCOMPARE(undo.stack()->count(), steps);
    }

    // A second carrier of the same id read from a file counts in the draw order but is
    // never moved.
    void unfiledDuplicateStaysPut()
    {
        PdfDocument source = PdfDocument::openBytes(blankPdf(1), "dup.pdf");
        PdfPage sourcePage = source.page(0);
        // Carriers are written directly, so the file holds two carriers with the id of 'a' and one
        // with the id of 'b'.
        for (const QChar l : QStringLiteral("aab")) {
            PdfObject annot = sourcePage.createAnnotation("Square", QRectF(0, 0, 1, 1));
            AnnotationJson::write(annot, MarkupCarrier::markupDataAnnotationKey, markup(l).encodedJSON());
        }
        // Reopening from the saved bytes makes the collection read the carriers from the file,
        // duplicate included.
        PdfDocument doc = PdfDocument::openBytes(source.toBytes({0, false}), "dup.pdf");
        MarkupCollection c(doc);
        QCOMPARE(order(c, 0), QStringLiteral("aab"));
        // The object number of the bottom 'a' carrier identifies it after the move.
        const int stray = c.markupAnnotationsInDrawOrder(0)[0]->objectNumber();
        c.restack({idFor('a')}, Change::toFront, "Bring to front");
        // Only one 'a' reaches the front; the bottom carrier still counts in the draw order but
        // stays put, as its unchanged object number confirms.
        QCOMPARE(order(c, 0), QStringLiteral("aba"));
        QCOMPARE(c.markupAnnotationsInDrawOrder(0)[0]->objectNumber(), stray);
    }
};

// Generates main, which runs each private slot and feeds every _data table into its matching test
// row by row.
QTEST_MAIN(TestStackingOrder)
#include "TestStackingOrder.moc"
