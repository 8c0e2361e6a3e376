// The limits on what decoding one stored markup may allocate: records within them decode as
// before, records beyond them (points, text, values, nesting) are found without decoding, a
// snip's payload is not counted as text, and the stored kind is read from the record alone.

#include "MarkupModel/CanonicalJson.h"
#include "MarkupModel/Markup.h"
#include "MarkupModel/MarkupLimits.h"
#include "Persistence/MarkupCarrier.h"

#include <QRegularExpression>
#include <QTest>

#include <cstring>

namespace {

// Builds a pen stroke of `points` points with a fresh id, laid out in rows of 1000: point i is (i
// % 1000 + 0.5, i / 1000 + 0.25), so for example i = 2345 gives (345.5, 2.25).
Markup penOf(qsizetype points)
{
    Markup m;
    m.id = QUuid::createUuid();
    m.kind = MarkupKind::pen;
    m.points.reserve(points);
    for (qsizetype i = 0; i < points; ++i)
        m.points.append({double(i % 1000) + 0.5, double(i / 1000) + 0.25});
    return m;
}

// Builds a text markup with a fresh id, two corner points and a text of `length` letters 'w'.
Markup textOf(qsizetype length)
{
    Markup m;
    m.id = QUuid::createUuid();
    m.kind = MarkupKind::text;
    m.points = {{0, 0}, {100, 50}};
    m.text = QString(length, QLatin1Char('w'));
    return m;
}

// Inserts an "extra" key right after the record's opening brace, so the record must begin with
// '{'. Its value is `depth` nested lists around 1: depth 2 gives "extra":[[1]], and the rest of
// the record is left as it was.
QByteArray nested(int depth)
{
    Markup m = textOf(4);
    QByteArray json = m.encodedJSON();
    const QByteArray deep = QByteArray(depth, '[') + "1" + QByteArray(depth, ']');
    json.insert(1, "\"extra\":" + deep + ",");
    return json;
}

} // namespace

class TestMarkupLimits : public QObject
{
    Q_OBJECT

private slots:
    void recordsAreMeasuredWithoutDecoding_data()
    {
        // The excess column holds a word that the returned message must contain. The kind column
        // holds the name storedKind must read, and it stays empty where no kind can be read.
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("excess"); // empty: within the limits
        QTest::addColumn<QString>("kind");
        QTest::newRow("a pen stroke of a million points")
            << penOf(1'000'000).encodedJSON() << QString() << QStringLiteral("pen");
        // The limit plus 60 000 points, against the row above, tells an over-long stroke from a
        // merely large one.
        QTest::newRow("a pen stroke beyond the points") << penOf(MarkupLimits::maximumPoints + 60'000).encodedJSON()
                                                        << QStringLiteral("points") << QStringLiteral("pen");
        QTest::newRow("a two-million-character word")
            << textOf(2'000'000).encodedJSON() << QString() << QStringLiteral("text");
        QTest::newRow("a text beyond the characters") << textOf(MarkupLimits::maximumTextLength + 1).encodedJSON()
                                                      << QStringLiteral("characters") << QStringLiteral("text");
        // The payload is 100 bytes longer than the text limit, yet the row expects no excess:
        // snipData is not measured as text.
        Markup snip = textOf(1);
        snip.kind = MarkupKind::snip;
        snip.snipData = QByteArray(MarkupLimits::maximumTextLength + 100, 'p');
        QTest::newRow("a snip's large payload") << snip.encodedJSON() << QString() << QStringLiteral("snip");
        // One level past maximumDepth must be reported as too deep; the row after it, at 20
        // levels, must not.
        QTest::newRow("lists nested too deep")
            << nested(MarkupLimits::maximumDepth + 1) << QStringLiteral("deep") << QStringLiteral("text");
        QTest::newRow("lists nested within the limit") << nested(20) << QString() << QStringLiteral("text");
        // Neither row yields an excess or a kind: one is not JSON, and the other has a number
        // where the kind's name would be.
        QTest::newRow("no JSON") << QByteArray("not a record") << QString() << QString();
        QTest::newRow("a kind that is not text") << QByteArray("{\"kind\":3}") << QString() << QString();
    }
    void recordsAreMeasuredWithoutDecoding()
    {
        // Every row checks storedKind, whether or not the record is within the limits.
        QFETCH(QByteArray, json);
        QFETCH(QString, excess);
        QFETCH(QString, kind);
        const std::optional<QString> found = MarkupLimits::excess(json);
        if (excess.isEmpty()) {
            // On a failure, the unexpected message is printed.
            QVERIFY2(!found, qPrintable(found.value_or(QString())));
        } else {
            QVERIFY(found);
            QVERIFY2(found->contains(excess), qPrintable(*found));
            // Beyond the limits nothing is decoded.
            QVERIFY(!MarkupCarrier::decodeStored(json));
        }
        QCOMPARE(MarkupLimits::storedKind(json), kind);
    }

    // Within the limits, a record decodes as it always has: a long one, whose points are read
    // straight from its text, gives exactly the markup the whole parsed record gives (bit for
    // bit: a negative zero stays one), or fails as that does.
    void recordsWithinTheLimitsDecode_data()
    {
        // Each row is compared against parsing the whole record, so a row that fails is correct as
        // long as both ways fail together.
        QTest::addColumn<QByteArray>("json");
        QTest::newRow("a pen stroke of a million points") << penOf(1'000'000).encodedJSON();
        QTest::newRow("a two-million-character word") << textOf(2'000'000).encodedJSON();
        const QByteArray pen = penOf(5000).encodedJSON();
        // Pads every ",\"y\":" with white space, so a point reader must skip blanks and newlines
        // between its tokens.
        QTest::newRow("points with white space") << QByteArray(pen).replace(",\"y\":", " ,\n\t\"y\" :  ");
        // The expression swaps x and y in every point object, so the reader cannot rely on x
        // coming first.
        QTest::newRow("y before x") << QString::fromLatin1(pen)
                                           .replace(
                                               QRegularExpression(QStringLiteral("\\{\"x\":([^,]+),\"y\":([^}]+)\\}")),
                                               QStringLiteral("{\"y\":\\2,\"x\":\\1}"))
                                           .toLatin1();
        // Replaces the first point's '{' with {"z":1, giving that point a leading key the reader
        // must pass over.
        QTest::newRow("a point with another key") << QByteArray(pen).replace(pen.indexOf("{\"x\":"), 1, "{\"z\":1,");
        Markup odd = penOf(5000);
        // These are edge doubles: a negative zero, large and tiny exponents, and 2^53 + 1, which a
        // double cannot hold and which rounds to 2^53.
        odd.points[0] = {-0.0, 1e21};
        odd.points[1] = {123456789012345678.0, 2.5e-300};
        odd.points[2] = {9007199254740993.0, -1e-7};
        QTest::newRow("whole numbers, exponents and a negative zero") << odd.encodedJSON();
        QByteArray wrote = pen;
        // The byte one before the first "x" is that point's '{'. It becomes {"x":-0,"y":-0.0},{,
        // which puts a new first point in front with both zeros written negative.
        wrote.replace(pen.indexOf("\"x\":") - 1, 1, "{\"x\":-0,\"y\":-0.0},{");
        QTest::newRow("zeros written negative") << wrote;
        Markup named = penOf(5000);
        // The text carries a fragment shaped like a points list, plus unbalanced brackets, so a
        // reader scanning the raw bytes must not take it for the real points.
        named.text = QStringLiteral("\"points\":[{\"x\":1,\"y\":2}] and {[");
        QTest::newRow("a text that names points") << named.encodedJSON();
        // Cuts the first ,"y": (5 bytes), so the x number runs into y's digits and that point has
        // no y key.
        QTest::newRow("a point without its y") << QByteArray(pen).replace(pen.indexOf(",\"y\":"), 5, "");
        const qsizetype x = pen.indexOf("\"x\":") + 4;
        // Replaces the first x's number, up to the next comma, with 1e999, which is beyond the
        // range of a double.
        QTest::newRow("a number beyond a double") << QByteArray(pen).replace(x, pen.indexOf(',', x) - x, "1e999");
    }
    void recordsWithinTheLimitsDecode()
    {
        QFETCH(QByteArray, json);
        std::optional<Markup> whole;
        try {
            // Any exception from the whole-record parse counts as a failed decode.
            whole = Markup::fromJson(CanonicalJson::parseObject(json));
        } catch (...) {
        }
        const std::optional<MarkupCarrier::StoredMarkup> stored = MarkupCarrier::decodeStored(json);
        // The stored decode must succeed exactly when the whole parse does.
        QCOMPARE(bool(stored), bool(whole));
        if (!whole)
            return;
        QCOMPARE(stored->markup, *whole);
        // == on doubles treats -0.0 and 0.0 as equal, so the point arrays are also compared byte
        // for byte to tell the two zeros apart.
        QVERIFY(std::memcmp(stored->markup.points.constData(), whole->points.constData(),
                            std::size_t(whole->points.size()) * sizeof(PagePoint)) == 0);
    }
};

QTEST_GUILESS_MAIN(TestMarkupLimits)
#include "TestMarkupLimits.moc"
