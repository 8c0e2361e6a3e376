/*
 * Checks how annotations of other programs become markups: each test opens a fresh one-page 600 by
 * 600 blank document, creates a FreeText, Square, Circle, Highlight or Ink annotation with chosen
 * keys, and compares the Markup that ForeignConversion::markup returns. The colour in a FreeText
 * style string is tested on its own through hexColor. The last test converts annotations of a real
 * file through a MarkupCollection with an UndoManager. It follows the page's annotation list, the
 * collection's list of foreign annotations and the undo stack through convert, undo and redo.
 */
#include "BlankPdf.h"
#include "MarkupModel/Markup.h"
#include "Pdf/PdfDocument.h"
#include "Pdf/PdfPage.h"
#include "Persistence/ForeignConversion.h"
#include "Persistence/MarkupCollection.h"
#include "Persistence/UndoManager.h"
#include "TestData.h"

#include <QGuiApplication>
#include <QUndoStack>
#include <QtTest>

// Each slot builds its own document, so no annotation or undo state passes from one test to the
// next.
class TestForeignConversion : public QObject
{
    Q_OBJECT

private:
    // Builds a PDF array of numbers owned by doc, as the RD, CL, QuadPoints, IC, C and InkList
    // entries below need.
    static PdfObject numbers(const PdfDocument& doc, const QList<double>& values)
    {
        PdfObject array = doc.newArray();
        for (const double v : values)
            array.appendNumber(v);
        return array;
    }

    // A new blank document for each call, so annotations created by one test never show up in
    // another.
    static PdfDocument page() { return PdfDocument::openBytes(blankPdf(1, QRectF(0, 0, 600, 600)), "foreign.pdf"); }

private slots:
    void freeText()
    {
        PdfDocument doc = page();
        PdfPage p = doc.page(0);
        PdfObject note = p.createAnnotation("FreeText", QRectF(100, 100, 200, 50));
        // The rectangle spans 100 to 300 across and 100 to 150 up; RD insets every side by 5, so
        // the text box checked below is 105,105 to 295,145.
        note.put("RD", numbers(doc, {5, 5, 5, 5}));
        note.putTextString("Contents", QStringLiteral("Check"));
        note.putTextString("DS", QStringLiteral("font: Helvetica 14.5pt; background-color:#FFFFFF; color:#FF0000"));
        std::optional<Markup> m = ForeignConversion::markup(note, p, 0);
        QVERIFY(m);
        QCOMPARE(m->kind, MarkupKind::text);
        QCOMPARE(m->points, (QList<PagePoint>{{105, 105}, {295, 145}}));
        QCOMPARE(m->text, QStringLiteral("Check"));
        QCOMPARE(m->fontSize, 14.5);
        QCOMPARE(m->style.textColor, (MarkupColor{1, 0, 0, 1})); // the color property, not the background
        QCOMPARE(m->schemaVersion, 2);

        // CL holds three points, yet only the first two are added after the two box corners.
        note.put("CL", numbers(doc, {10, 20, 30, 40, 50, 60}));
        m = ForeignConversion::markup(note, p, 0);
        QCOMPARE(m->kind, MarkupKind::callout);
        QCOMPARE(m->points, (QList<PagePoint>{{105, 105}, {295, 145}, {10, 20}, {30, 40}}));
        // Insets of 100 on the left and 100 on the right would take the whole 200-point width, and
        // the box stays the full rectangle instead.
        note.put("RD", numbers(doc, {100, 0, 100, 0}));
        note.remove("DS");
        note.remove("CL");
        m = ForeignConversion::markup(note, p, 0);
        QCOMPARE(m->points, (QList<PagePoint>{{100, 100}, {300, 150}}));
        QCOMPARE(m->style.textColor, (MarkupColor{1, 0, 0, 1}));
        // With DS gone the font size falls back to 12.
        QCOMPARE(m->fontSize, 12.0);
    }

    // The text colour is the color property itself, wherever it stands among the others.
    void textColourFromTheStyle_data()
    {
        QTest::addColumn<QString>("style");
        QTest::addColumn<std::optional<MarkupColor>>("expected");
        const MarkupColor red{1, 0, 0, 1};
        QTest::newRow("alone") << QStringLiteral("color:#FF0000") << std::optional(red);
        QTest::newRow("after a background")
            << QStringLiteral("background-color:#FFFFFF;color:#ff0000") << std::optional(red);
        QTest::newRow("spaced") << QStringLiteral("font: Helvetica 12pt; color : #FF0000") << std::optional(red);
        QTest::newRow("before a background")
            << QStringLiteral("color:#FF0000; background-color:#00FF00") << std::optional(red);
        // Only the color property itself counts: background-color and border-color give no colour.
        QTest::newRow("only a background")
            << QStringLiteral("background-color:#FFFFFF") << std::optional<MarkupColor>();
        QTest::newRow("border colour") << QStringLiteral("border-color:#00FF00") << std::optional<MarkupColor>();
    }

    void textColourFromTheStyle()
    {
        QFETCH(QString, style);
        QFETCH(std::optional<MarkupColor>, expected);
        QCOMPARE(ForeignConversion::hexColor(style), expected);
    }

    void boxes()
    {
        PdfDocument doc = page();
        PdfPage p = doc.page(0);
        PdfObject square = p.createAnnotation("Square", QRectF(10, 10, 50, 40));
        // The page index passed in is used as given, even though this page is the document's only
        // one.
        std::optional<Markup> m = ForeignConversion::markup(square, p, 3);
        QVERIFY(m);
        QCOMPARE(m->kind, MarkupKind::rectangle);
        QCOMPARE(m->pageIndex, 3);
        // A square given nothing but its rectangle converts to a red rectangle with a 1-point line
        // and no fill.
        QCOMPARE(m->style.color, (MarkupColor{1, 0, 0, 1}));
        QCOMPARE(m->style.lineWidth, 1.0);
        QVERIFY(!m->style.fill);

        PdfObject circle = p.createAnnotation("Circle", QRectF(10, 10, 50, 40));
        circle.put("IC", numbers(doc, {0, 0, 1}));
        circle.putNumber("CA", 0.5);
        PdfObject bs = doc.newDictionary();
        bs.putNumber("W", 3);
        circle.put("BS", bs);
        m = ForeignConversion::markup(circle, p, 0);
        QCOMPARE(m->kind, MarkupKind::ellipse);
        // The fill takes its colour from IC and its alpha from CA, and BS/W gives the line width
        // of 3.
        QCOMPARE(m->style.fill, (MarkupColor{0, 0, 1, 0.5}));
        QCOMPARE(m->style.lineWidth, 3.0);

        // A box 0.1 wide is refused and one 0.11 wide converts, so the smallest accepted width
        // lies between the two.
        PdfObject thin = p.createAnnotation("Square", QRectF(10, 10, 0.1, 40));
        QVERIFY(!ForeignConversion::markup(thin, p, 0));
        PdfObject thinButEnough = p.createAnnotation("Square", QRectF(10, 10, 0.11, 40));
        QVERIFY(ForeignConversion::markup(thinButEnough, p, 0));
    }

    void highlights()
    {
        PdfDocument doc = page();
        PdfPage p = doc.page(0);
        PdfObject upright = p.createAnnotation("Highlight", QRectF(100, 100, 200, 40));
        // Two upright quadrilaterals in the reader's order (top left, top right, bottom left,
        // bottom right).
        upright.put("QuadPoints", numbers(doc, {100, 140, 300, 140, 100, 125, 300, 125, //
                                                100, 120, 200, 120, 100, 100, 200, 100}));
        std::optional<Markup> m = ForeignConversion::markup(upright, p, 0);
        QVERIFY(m);
        QCOMPARE(m->kind, MarkupKind::textHighlight);
        // Each upright quadrilateral gives two opposite corners, so two quadrilaterals give four
        // points.
        QCOMPARE(m->points.size(), 4); // two runs, two corners each
        QCOMPARE(m->style.color, (MarkupColor{1, 0.85, 0, 1}));

        PdfObject turned = p.createAnnotation("Highlight", QRectF(100, 100, 100, 100));
        // The four corners form a square turned 45 degrees, so they are not an upright text run;
        // the highlight becomes a snip that removes its background.
        turned.put("QuadPoints", numbers(doc, {150, 200, 200, 150, 100, 150, 150, 100}));
        m = ForeignConversion::markup(turned, p, 0);
        QVERIFY(m);
        QCOMPARE(m->kind, MarkupKind::snip);
        QCOMPARE(m->snipRemovesBackground, true);
    }

    // An ink drawing becomes a snip whose PDF page is exactly the annotation's bounds.
    void inkBecomesASnip()
    {
        PdfDocument doc = page();
        PdfPage p = doc.page(0);
        PdfObject ink = p.createAnnotation("Ink", QRectF(200, 300, 80, 50));
        PdfObject list = doc.newArray();
        list.append(numbers(doc, {205, 305, 275, 345}));
        ink.put("InkList", list);
        ink.put("C", numbers(doc, {0, 0, 1}));
        std::optional<Markup> m = ForeignConversion::markup(ink, p, 0);
        QVERIFY(m);
        QCOMPARE(m->kind, MarkupKind::snip);
        // The points are the annotation's rectangle, 200,300 to 280,350, not the ink stroke's
        // 205,305 to 275,345; the snip page is that rectangle's 80 by 50 size.
        QCOMPARE(m->points, (QList<PagePoint>{{200, 300}, {280, 350}}));
        QVERIFY(!m->snipRemovesBackground);
        const PdfDocument snip = PdfDocument::openBytes(*m->snipData, "snip.pdf");
        QCOMPARE(snip.pageCount(), 1);
        QCOMPARE(snip.page(0).mediaBox(), QRectF(0, 0, 80, 50));
    }

    // The real file's annotations: each converts, and a converted one takes its popup along;
    // undo brings both back on top of the page, redo converts to the same markup.
    void realFileWithUndo()
    {
        PdfDocument doc;
        try {
            doc = PdfDocument::open(testdata::path("annotations/openoffice_highlight-stamp-strikeout-text.pdf"));
        } catch (const std::exception& error) {
            QFAIL(error.what()); // the fixture is part of the test: unreadable is a failure
        }
        MarkupCollection c(doc);
        UndoManager undo;
        c.setUndoManager(&undo);
        c.setHidesAnnotations(true);
        const QList<PdfObject> before = doc.page(0).annotations();
        PdfObject withPopup;
        // Keeps the last annotation that has a Popup entry, and checks that every annotation other
        // than a popup converts.
        for (const PdfObject& a : before) {
            if (!a.get("Popup").isNull())
                withPopup = a;
            if (a.name("Subtype") != QByteArray("Popup"))
                QVERIFY2(ForeignConversion::markup(a, doc.page(0), 0), a.name("Subtype")->constData());
        }
        QVERIFY(!withPopup.isNull());
        const PdfObject popup = withPopup.get("Popup");

        // The page's list of other programs' annotations follows each step (it is kept
        // between paints).
        const auto listsWithPopup = [&] {
            const QList<PdfObject> foreign = c.foreignAnnotations(0);
            return std::any_of(foreign.begin(), foreign.end(), [&](const PdfObject& a) { return a.sameAs(withPopup); });
        };
        QVERIFY(listsWithPopup());

        const std::optional<Markup> m = c.convertForeignAnnotation(withPopup, 0, "Convert");
        // Closing the group makes the conversion the step that the single undo below takes back.
        undo.closeGroup();
        QVERIFY(m);
        QVERIFY(!listsWithPopup());
        const QList<PdfObject> after = doc.page(0).annotations();
        // The annotation and its popup leave the list and the markup's own annotation joins it at
        // the end, so the list is one shorter.
        QCOMPARE(after.size(), before.size() - 1);
        for (const PdfObject& a : after)
            QVERIFY(!a.sameAs(withPopup) && !a.sameAs(popup));
        QVERIFY(after.last().sameAs(c.annotation(m->id)->dictionary()));

        undo.undo();
        const QList<PdfObject> restored = doc.page(0).annotations();
        QCOMPARE(restored.size(), before.size());
        // Undo puts the annotation and then its popup back at the end of the list, where the
        // markup's annotation was.
        QVERIFY(restored[restored.size() - 2].sameAs(withPopup));
        QVERIFY(restored.last().sameAs(popup));
        QVERIFY(!c.markup(m->id));
        QVERIFY(listsWithPopup());
        undo.redo();
        QCOMPARE(c.markup(m->id), m);
        QVERIFY(!listsWithPopup());

        // Ours and annotations of other pages are refused without an action name.
        const int steps = undo.stack()->count();
        QVERIFY(!c.convertForeignAnnotation(c.annotation(m->id)->dictionary(), 0, "Convert"));
        QVERIFY(!c.convertForeignAnnotation(restored.first(), 1, "Convert"));
        undo.closeGroup();
        // An unchanged count shows that neither refused conversion pushed a step onto the undo
        // stack.
        QCOMPARE(undo.stack()->count(), steps);
    }
};

QTEST_MAIN(TestForeignConversion)
#include "TestForeignConversion.moc"
