/*
 * Checks the watermark record: its JSON encoding with sorted keys, decoding that keeps any schema
 * version, rejection of malformed records, when a record counts as having content, the anchor
 * cases and their positions, and that equal records hash alike. draft builds one fully filled
 * record and draftJson is its expected encoding byte for byte. Most tests edit that text by plain
 * byte replacement and decode the result, so each fragment they replace must appear in draftJson
 * exactly as written.
 */
#include "MarkupModel/Watermark.h"
#include "TestMetaTypes.h"

#include <QTest>

#include <limits>

namespace {

// Every field but imageData is set, so draftJson has no imageData key; the tests depend on this
// record and that text staying in step.
WatermarkSpec draft()
{
    WatermarkSpec spec;
    spec.text = QStringLiteral("DRAFT");
    spec.color = {0.8, 0, 0, 1};
    spec.opacity = 0.25;
    spec.angleDegrees = 45;
    spec.anchor = WatermarkAnchor::center;
    spec.scale = 1.5;
    return spec;
}

// Keys are in sorted order with no spaces, at the top level and inside color, matching encodedJSON
// output exactly.
const QByteArray draftJson = R"({"anchor":"center","angleDegrees":45,"color":{"alpha":1,"blue":0,"green":0,"red":0.8},)"
                             R"("opacity":0.25,"scale":1.5,"schemaVersion":1,"text":"DRAFT"})";

} // namespace

class TestWatermark : public QObject
{
    Q_OBJECT

private slots:
    void encodesWithSortedKeysAndNoAbsentKeys()
    {
        QCOMPARE(draft().encodedJSON(), draftJson);
        WatermarkSpec withImage = draft();
        withImage.text = QStringLiteral("A/B");
        withImage.imageData = QByteArray(3, '\xff');
        const QByteArray json = withImage.encodedJSON();
        // Three 0xff bytes are "////" in Base64; finding it between imageData and opacity checks
        // the sorted position of the new key and that '/' is written without escaping, as the
        // "A/B" text check also shows.
        QVERIFY(json.contains("\"imageData\":\"////\",\"opacity\""));
        QVERIFY(json.contains(R"("text":"A/B")"));
        // The record with both text and image must come back equal after the round trip.
        QCOMPARE(WatermarkSpec::decode(json), withImage);
    }

    void readsAnyVersionAndKeepsIt()
    {
        QByteArray json = draftJson;
        // The version becomes 7 and an unknown key is added, which decode must ignore rather than
        // reject.
        json.replace(R"("schemaVersion":1)", R"("schemaVersion":7,"future":[1])");
        const WatermarkSpec spec = WatermarkSpec::decode(json);
        QCOMPARE(spec.schemaVersion, 7);
        // Only schemaVersion separates the two, so inequality shows the version takes part in
        // comparison.
        QVERIFY(spec != draft()); // differs only in its version
        QVERIFY(spec.encodedJSON().contains(R"("schemaVersion":7)"));
    }

    void nullTextReadsAsNoText()
    {
        QByteArray json = draftJson;
        // Null for both text and imageData is read as absent, leaving the record with no content.
        json.replace(R"("text":"DRAFT")", R"("text":null,"imageData":null)");
        const WatermarkSpec spec = WatermarkSpec::decode(json);
        QCOMPARE(spec.text, std::nullopt);
        QVERIFY(!spec.hasContent());
    }

    // Each row replaces one fragment of draftJson with another; an empty "to" deletes it. Every
    // edit must make decode throw JsonError.
    void unreadableRecords_data()
    {
        QTest::addColumn<QByteArray>("from");
        QTest::addColumn<QByteArray>("to");
        // Deleting the leading comma with the key keeps the JSON well formed, so the failure comes
        // from the missing key, not from bad syntax.
        QTest::newRow("no scale") << QByteArray(R"(,"scale":1.5)") << QByteArray();
        QTest::newRow("unknown anchor") << QByteArray(R"("center")") << QByteArray(R"("middle")");
        // Anchor names match case-sensitively, so "Center" is unknown.
        QTest::newRow("anchor in another case") << QByteArray(R"("center")") << QByteArray(R"("Center")");
        QTest::newRow("version with fraction") << QByteArray(R"("schemaVersion":1)") << QByteArray(R"("schemaVersion":1.5)");
        QTest::newRow("no version") << QByteArray(R"("schemaVersion":1,)") << QByteArray();
        QTest::newRow("colour without red") << QByteArray(R"(,"red":0.8)") << QByteArray();
        // Inserts an imageData value holding characters outside the Base64 alphabet before the
        // text key.
        QTest::newRow("bad Base64") << QByteArray(R"("text")") << QByteArray(R"("imageData":"***=","text")");
        QTest::newRow("opacity as text") << QByteArray(R"("opacity":0.25)") << QByteArray(R"("opacity":"0.25")");
    }
    void unreadableRecords()
    {
        QFETCH(QByteArray, from);
        QFETCH(QByteArray, to);
        QByteArray json = draftJson;
        // A row whose fragment no longer appears in draftJson fails here with that fragment named,
        // instead of as a decode that did not throw.
        QVERIFY2(json.contains(from), from.constData());
        json.replace(from, to);
        QVERIFY_THROWS_EXCEPTION(JsonError, WatermarkSpec::decode(json));
    }

    void nonFiniteNumbersFailTheEncode()
    {
        WatermarkSpec spec = draft();
        // Infinity has no JSON form, so encoding throws JsonError instead of writing the record.
        spec.scale = std::numeric_limits<double>::infinity();
        QVERIFY_THROWS_EXCEPTION(JsonError, spec.encodedJSON());
    }

    // Text made only of whitespace, including a tab, U+00A0 and U+2003, is no content, yet a lone
    // line break counts. An image that is present counts even with zero bytes.
    void hasContent_data()
    {
        QTest::addColumn<std::optional<QString>>("text");
        QTest::addColumn<std::optional<QByteArray>>("image");
        QTest::addColumn<bool>("content");
        QTest::newRow("nothing") << std::optional<QString>() << std::optional<QByteArray>() << false;
        QTest::newRow("empty text") << std::optional<QString>("") << std::optional<QByteArray>() << false;
        QTest::newRow("three spaces") << std::optional<QString>("   ") << std::optional<QByteArray>() << false;
        QTest::newRow("tabs and no-break spaces")
            << std::optional<QString>(QStringLiteral("\t\u00a0\u2003")) << std::optional<QByteArray>() << false;
        QTest::newRow("one line break") << std::optional<QString>("\n") << std::optional<QByteArray>() << true;
        QTest::newRow("word in spaces") << std::optional<QString>("  x ") << std::optional<QByteArray>() << true;
        QTest::newRow("empty image bytes") << std::optional<QString>() << std::optional<QByteArray>(QByteArray())
                                           << true;
    }
    void hasContent()
    {
        QFETCH(std::optional<QString>, text);
        QFETCH(std::optional<QByteArray>, image);
        QFETCH(bool, content);
        WatermarkSpec spec = draft();
        spec.text = text;
        spec.imageData = image;
        QCOMPARE(spec.hasContent(), content);
    }

    void anchors()
    {
        // Nine anchors are expected, running from topLeft to bottomRight.
        const auto anchors = allCases<WatermarkAnchor>();
        QCOMPARE(anchors.size(), 9u);
        QCOMPARE(anchors.front(), WatermarkAnchor::topLeft);
        QCOMPARE(anchors.back(), WatermarkAnchor::bottomRight);
        QCOMPARE(relativePosition(WatermarkAnchor::center), QPointF(0.5, 0.5));
        // The expected relative positions are 0.22 for bottomLeft and 0.78 for topRight on both
        // axes.
        QCOMPARE(relativePosition(WatermarkAnchor::bottomLeft), QPointF(0.22, 0.22));
        QCOMPARE(relativePosition(WatermarkAnchor::topRight), QPointF(0.78, 0.78));
        QCOMPARE(enumFromStoredName<WatermarkAnchor>(u"bottomRight"), std::optional(WatermarkAnchor::bottomRight));
        QCOMPARE(enumFromStoredName<WatermarkAnchor>(u"middle"), std::nullopt);
    }

    void equalRecordsHashAlike()
    {
        WatermarkSpec a = draft();
        WatermarkSpec b = draft();
        // 0.0 and -0.0 compare equal as doubles, so the records must be equal and their hashes
        // must match too.
        a.angleDegrees = 0.0;
        b.angleDegrees = -0.0;
        QCOMPARE(a, b);
        QCOMPARE(qHash(a), qHash(b));
    }
};

QTEST_GUILESS_MAIN(TestWatermark)
#include "TestWatermark.moc"
