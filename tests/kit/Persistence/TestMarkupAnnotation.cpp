/*
 * Tests how markup records are stored in PDF annotation dictionaries and read back from them.
 * Before each test, init opens a fresh one-page blank PDF. The rectangle and highlight helpers
 * build Markup values, which are written through MarkupAnnotation, TextHighlightAnnotation or raw
 * PdfObject puts, and MarkupCarrier::markupFrom decodes them again. Data-driven rows cover string
 * encodings, schema versions and malformed entries. Other tests check the carrier's Rect,
 * QuadPoints, colour and opacity, how a carrier keeps its previous JSON when the new one cannot be
 * encoded, which carrier class each kind gets, and the text format of debug numbers and lines.
 */
#include "BlankPdf.h"
#include "MarkupModel/Markup.h"
#include "Pdf/PdfDocument.h"
#include "Pdf/PdfPage.h"
#include "Persistence/AnnotationJson.h"
#include "Persistence/MarkupAnnotation.h"
#include "Persistence/MarkupCarrier.h"
#include "Persistence/TextHighlightAnnotation.h"

#include <QGuiApplication>
#include <QtTest>

#include <cmath>
#include <limits>

// Qt Test fixture: QTEST_MAIN runs every private slot as a test, and Qt Test calls init before
// each one.
class TestMarkupAnnotation : public QObject
{
    Q_OBJECT

private:
    // Replaced by init before every test, so annotations written by one test never reach the next.
    PdfDocument m_doc;

    // Two points at opposite corners: rectangle(100, 200, 50, 40) gives (100, 200) and (150, 240)
    // on page 0, with line width 2.
    static Markup rectangle(double x, double y, double w, double h)
    {
        Markup m;
        m.pageIndex = 0;
        m.kind = MarkupKind::rectangle;
        m.points = {{x, y}, {x + w, y + h}};
        m.style.lineWidth = 2;
        return m;
    }

    // Each run adds two points, its lower-left and upper-right corners, so a highlight of n runs
    // holds 2n points. pageIndex is left at the Markup default.
    static Markup highlight(const QList<PageRect>& runs)
    {
        Markup m;
        m.kind = MarkupKind::textHighlight;
        for (const PageRect& r : runs)
            m.points += {{r.x, r.y}, {r.x + r.width, r.y + r.height}};
        m.style.color = {1, 0.9, 0, 1};
        m.style.opacity = 0.35;
        return m;
    }

    // A bare Square annotation on page 0, to hold whatever value a test puts in it.
    PdfObject foreignSquare() { return m_doc.page(0).createAnnotation("Square", QRectF(10, 10, 20, 20)); }

    // A non-numeric element becomes NaN, which never compares equal, so any such element makes a
    // QCOMPARE against a list of numbers fail.
    static QList<double> numbers(const PdfObject& array)
    {
        QList<double> result;
        for (int i = 0; i < array.size(); ++i)
            result.append(array.at(i).toNumber().value_or(std::nan("")));
        return result;
    }

private slots:
    void init() { m_doc = PdfDocument::openBytes(blankPdf(1), "blank.pdf"); }

    // Reading a markup back from any annotation: only a decodable string of a supported
    // format yields one.
    void readsMarkupFromAnnotation_data()
    {
        // form selects how the entry is written below; yields says whether markupFrom must return
        // a markup equal to m.
        QTest::addColumn<QString>("form");
        QTest::addColumn<bool>("yields");

        QTest::newRow("valid JSON in a Square") << "valid" << true;
        QTest::newRow("valid JSON in a Text annotation") << "valid-text-subtype" << true;
        QTest::newRow("UTF-16 text string") << "utf16" << true;
        QTest::newRow("PDFDocEncoding byte above 0x7F") << "pdfdoc" << true;
        QTest::newRow("schemaVersion 1 migrates") << "version1" << true;
        QTest::newRow("schemaVersion 3") << "version3" << false;
        QTest::newRow("number") << "number" << false;
        QTest::newRow("name") << "name" << false;
        QTest::newRow("dictionary") << "dict" << false;
        QTest::newRow("no entry") << "none" << false;
        QTest::newRow("not JSON") << "garbage" << false;
        QTest::newRow("JSON of another record") << "other-json" << false;
        QTest::newRow("required key of wrong type") << "wrong-type" << false;
        QTest::newRow("deeply nested") << "nested" << false;
    }

    void readsMarkupFromAnnotation()
    {
        QFETCH(QString, form);
        QFETCH(bool, yields);

        // The text has a two-byte UTF-8 letter, a three-byte dash and a character outside the
        // Basic Multilingual Plane, so a round trip covers multibyte and surrogate-pair encoding.
        Markup m = rectangle(100, 200, 50, 40);
        m.text = QStringLiteral("Wand \u00e9 \u2014 \U0001F600");
        // One row uses a Text annotation, which shows that the subtype does not decide whether a
        // markup is read.
        PdfObject annot =
            form == "valid-text-subtype" ? m_doc.page(0).createAnnotation("Text", QRectF(0, 0, 5, 5)) : foreignSquare();
        const char* key = MarkupCarrier::markupDataAnnotationKey;
        if (form == "valid" || form == "valid-text-subtype") {
            AnnotationJson::write(annot, key, m.encodedJSON());
        } else if (form == "utf16") {
            annot.putTextString(key, QString::fromUtf8(m.encodedJSON()));
            QVERIFY(annot.get(key).stringLength() > m.encodedJSON().size()); // really UTF-16
        } else if (form == "pdfdoc") {
            // Only one non-ASCII character is left, so a single byte replacement turns the UTF-8
            // JSON into its PDFDocEncoding form. The expected m carries this same text.
            m.text = QStringLiteral("caf\u00e9");
            QByteArray json = m.encodedJSON();
            json.replace("caf\xc3\xa9", "caf\xe9"); // é in PDFDocEncoding is one byte
            annot.putString(key, json);
        } else if (form == "version1" || form == "version3") {
            // The record is written as version 1 or 3, then m is set back to version 2. Version 1
            // must therefore read back migrated to the current version, and a version 3 record
            // yields nothing.
            m.schemaVersion = form == "version1" ? 1 : 3;
            AnnotationJson::write(annot, key, m.encodedJSON());
            m.schemaVersion = 2;
        } else if (form == "number") {
            annot.putNumber(key, 12);
        } else if (form == "name") {
            annot.putName(key, "Markup");
        } else if (form == "dict") {
            // A dictionary rather than a string, even though it holds a schemaVersion key.
            PdfObject dict = m_doc.newDictionary();
            dict.putInt("schemaVersion", 2);
            annot.put(key, dict);
        } else if (form == "garbage") {
            // JSON cut off after a key, so it cannot be parsed.
            annot.putString(key, "{\"schemaVersion\": 2, \"id\": ");
        } else if (form == "other-json") {
            // Valid JSON, but of a record without the markup's keys.
            annot.putString(key, "{\"calibrations\":[],\"schemaVersion\":1}");
        } else if (form == "wrong-type") {
            QByteArray json = m.encodedJSON();
            // The replace depends on encodedJSON writing "pageIndex":0 with no spaces. pageIndex
            // then holds a string, which must refuse the whole record.
            json.replace("\"pageIndex\":0", "\"pageIndex\":\"0\"");
            annot.putString(key, json);
        } else if (form == "nested") {
            // 100000 opening brackets: nesting far deeper than any record, which must be refused
            // and not crash the reader.
            annot.putString(key, QByteArray(100000, '['));
        }

        const std::optional<Markup> read = MarkupCarrier::markupFrom(annot);
        QCOMPARE(read.has_value(), yields);
        if (yields)
            QCOMPARE(*read, m);
    }

    void hugeStringIsNotRead()
    {
        PdfObject annot = foreignSquare();
        const Markup m = rectangle(0, 0, 10, 10);
        QByteArray json = m.encodedJSON();
        // The padding is inserted right after the opening brace, so the JSON stays valid with one
        // unknown key and its length exceeds maximumLength. Only the length can cause the refusal.
        json.insert(1, "\"padding\":\"" + QByteArray(AnnotationJson::maximumLength, 'x') + "\",");
        annot.putString(MarkupCarrier::markupDataAnnotationKey, json);
        QVERIFY(!MarkupCarrier::markupFrom(annot));
    }

    // Non-ASCII text is stored as \u escapes, so the string stays a literal of plain bytes
    // and reads back as the same record.
    void storesJsonAsAsciiEscapes()
    {
        Markup m = rectangle(0, 0, 10, 10);
        m.text = QStringLiteral("\u00c4rger \u2014 \U0001F600 \u007f end");
        MarkupAnnotation carrier(m_doc, m);
        const PdfObject value = carrier.dictionary().get(MarkupCarrier::markupDataAnnotationKey);
        QVERIFY(value.isString());
        const QString stored = *value.toTextString();
        // Every UTF-16 unit must be printable ASCII, 0x20 to 0x7E, so even DEL (0x7F) has to be
        // escaped.
        for (const QChar c : stored)
            QVERIFY2(c.unicode() >= 0x20 && c.unicode() < 0x7f, qPrintable(stored));
        QVERIFY(stored.contains(QStringLiteral("\\u00c4rger \\u2014 \\ud83d\\ude00 \\u007f end")));
        // A length equal to the character count means one byte per character, which rules out a
        // UTF-16 string.
        QCOMPARE(value.stringLength(), stored.size());
        QCOMPARE(MarkupCarrier::markupFrom(carrier.dictionary()), m);

        // Written out, the value is a literal string, not hex.
        PdfPage page = m_doc.page(0);
        carrier.addToPage(page);
        // The saved bytes show the string's syntax in the file: parentheses for a literal string,
        // angle brackets for hex.
        const QByteArray bytes = m_doc.toBytes({0, false});
        QVERIFY(bytes.contains("/MarkupData("));
        QVERIFY(!bytes.contains("/MarkupData<"));
    }

    void carrierRectangleFollowsMarkup()
    {
        const Markup first = rectangle(100, 200, 50, 40);
        // With an explicit rectangle, bounds() reports that rectangle and not the markup's extent.
        MarkupAnnotation made(m_doc, first, QRectF(0, 0, 1, 1));
        QCOMPARE(made.bounds(), QRectF(0, 0, 1, 1));
        QCOMPARE(made.dictionary().name("Subtype"), QByteArray("Square"));
        // The bounds kept with the markup are the markup's own, whatever the rectangle says.
        QCOMPARE(made.renderBounds(), first.renderBounds().qRectF());

        // A reader sharing the stored markup (a thread drawing it) keeps it as it was.
        const std::shared_ptr<const Markup> shared = made.sharedMarkup();
        // The same address shows that sharedMarkup hands out the stored object itself, not a copy.
        QCOMPARE(&*shared, &made.storedMarkup());
        Markup moved = first;
        moved.points = {{300, 400}, {320, 430}};
        // setMarkup installs a new object, so the earlier shared pointer still holds first. From
        // now on the bounds follow the new markup instead of the rectangle given to the
        // constructor.
        made.setMarkup(moved);
        QCOMPARE(*shared, first);
        QCOMPARE(*made.sharedMarkup(), moved);
        QCOMPARE(PageRect::fromQRectF(made.bounds()), moved.renderBounds());
        QCOMPARE(made.renderBounds(), moved.renderBounds().qRectF());
        // A carrier built by makeAnnotation from the same markup gets the same render bounds.
        const auto read = MarkupCarrier::makeAnnotation(moved, m_doc);
        QCOMPARE(read->renderBounds(), moved.renderBounds().qRectF());
        QCOMPARE(made.markup(), moved);
        QCOMPARE(MarkupCarrier::markupFrom(made.dictionary()), moved);
        QVERIFY(!made.suppressesRendering());
    }

    void unencodableMarkupKeepsPreviousJson()
    {
        const Markup good = rectangle(10, 10, 20, 20);
        MarkupAnnotation carrier(m_doc, good);
        Markup bad = good;
        // An infinite fontSize cannot be written as a JSON number, so encoding fails.
        bad.fontSize = std::numeric_limits<double>::infinity();
        carrier.setMarkup(bad);
        // The failed setMarkup leaves the previous JSON in the dictionary, so reading still gives
        // good.
        QCOMPARE(MarkupCarrier::markupFrom(carrier.dictionary()), good);

        MarkupAnnotation fresh(m_doc, bad);
        // A carrier built from an unencodable markup gets no data entry at all.
        QVERIFY(fresh.dictionary().get(MarkupCarrier::markupDataAnnotationKey).isNull());
    }

    void makeAnnotationPicksClassByKind()
    {
        // A rectangle gets a MarkupAnnotation, built but not yet on any page, so page() is null.
        const auto square = MarkupCarrier::makeAnnotation(rectangle(0, 0, 5, 5), m_doc);
        QVERIFY(dynamic_cast<MarkupAnnotation*>(square.get()));
        QVERIFY(square->page().isNull());
        // A textHighlight gets a TextHighlightAnnotation with Subtype /Highlight.
        const auto hl = MarkupCarrier::makeAnnotation(highlight({{100, 200, 50, 10}}), m_doc);
        QVERIFY(dynamic_cast<TextHighlightAnnotation*>(hl.get()));
        QCOMPARE(hl->dictionary().name("Subtype"), QByteArray("Highlight"));
    }

    void highlightKeepsColourAndQuadPoints()
    {
        const Markup m = highlight({{100, 200, 50, 10}, {100, 185, 30, 10}});
        TextHighlightAnnotation annot(m_doc, m);
        const PdfObject dict = annot.dictionary();

        // /C holds only the three RGB components. The colour's alpha is not in it, and the opacity
        // of 0.35 goes to /CA.
        const QList<double> color = numbers(dict.get("C"));
        QCOMPARE(color.size(), 3);
        QCOMPARE(color[0], 1.0);
        // 0.9 is checked with a tolerance because the value read back from the PDF number may not
        // equal the double literal exactly.
        QVERIFY(qAbs(color[1] - 0.9) < 1e-6);
        QCOMPARE(color[2], 0.0);
        QVERIFY(qAbs(*dict.number("CA") - 0.35) < 1e-6);

        // PDF user space, upper left, upper right, lower left, lower right per run.
        const QList<double> expected{100, 210, 150, 210, 100, 200, 150, 200, 100, 195, 130, 195, 100, 185, 130, 185};
        QCOMPARE(numbers(dict.get("QuadPoints")), expected);
        QCOMPARE(PageRect::fromQRectF(annot.bounds()), m.renderBounds());
        QCOMPARE(MarkupCarrier::markupFrom(dict), m);

        // Moved runs replace every quadrilateral.
        const Markup moved = highlight({{10, 20, 5, 5}});
        annot.setMarkup(moved);
        // The run (10, 20, 5, 5) spans x 10 to 15 and y 20 to 25, which gives the quad 10 25, 15
        // 25, 10 20, 15 20. It replaces both earlier quads.
        QCOMPARE(numbers(dict.get("QuadPoints")), (QList<double>{10, 25, 15, 25, 10, 20, 15, 20}));
        QCOMPARE(PageRect::fromQRectF(annot.bounds()), moved.renderBounds());

        annot.setSuppressesRendering(true);
        QVERIFY(annot.suppressesRendering());
    }

    void debugNumbers_data()
    {
        // Whole numbers keep ".0". Going by the rows, 0.0001 and 1e16 are still written out in
        // full, while 0.00001 and 1e20 switch to exponent form.
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("one") << 1.0 << "1.0";
        QTest::newRow("negative whole") << -612.0 << "-612.0";
        QTest::newRow("half") << 0.5 << "0.5";
        QTest::newRow("small") << 0.0001 << "0.0001";
        QTest::newRow("smaller") << 0.00001 << "1e-05";
        QTest::newRow("tenth") << 0.1 << "0.1";
        QTest::newRow("zero") << 0.0 << "0.0";
        QTest::newRow("fraction") << 123.456 << "123.456";
        QTest::newRow("large") << 1e16 << "10000000000000000.0";
        QTest::newRow("huge") << 1e20 << "1e+20";
        // 1/3 shows 16 significant digits.
        QTest::newRow("third") << 1.0 / 3 << "0.3333333333333333";
    }

    void debugNumbers()
    {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(MarkupAnnotation::debugNumber(value), text);
    }

    void debugLine()
    {
        // A translation of (-100, -200) with identity scale. Each matrix entry, and each of the
        // clip's and the bounds' x, y, width and height, is written in the debugNumber format.
        const QString line = MarkupAnnotation::drawDebugLine(MarkupKind::line, QTransform(1, 0, 0, 1, -100, -200),
                                                             QRectF(100, 200, 50, 40), QRectF(100, 200, 50, 40));
        QCOMPARE(line, QStringLiteral("DRAWDEBUG kind=line ctm=[a:1.0 b:0.0 c:0.0 d:1.0 tx:-100.0 ty:-200.0] "
                                      "clip=(100.0, 200.0, 50.0, 40.0) bounds=(100.0, 200.0, 50.0, 40.0)"));
    }
};

QTEST_MAIN(TestMarkupAnnotation)
#include "TestMarkupAnnotation.moc"
