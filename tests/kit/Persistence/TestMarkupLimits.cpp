// The limits on what decoding one stored markup may allocate: records within them decode as
// before, records beyond them (points, text, values, nesting) are found without decoding, a
// snip's payload is not counted as text, and the stored kind is read from the record alone.

#include "MarkupModel/Markup.h"
#include "MarkupModel/MarkupLimits.h"
#include "Persistence/MarkupCarrier.h"

#include <QTest>

namespace {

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

Markup textOf(qsizetype length)
{
    Markup m;
    m.id = QUuid::createUuid();
    m.kind = MarkupKind::text;
    m.points = {{0, 0}, {100, 50}};
    m.text = QString(length, QLatin1Char('w'));
    return m;
}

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
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("excess"); // empty: within the limits
        QTest::addColumn<QString>("kind");
        QTest::newRow("a pen stroke of a million points")
            << penOf(1'000'000).encodedJSON() << QString() << QStringLiteral("pen");
        QTest::newRow("a pen stroke beyond the points") << penOf(MarkupLimits::maximumPoints + 60'000).encodedJSON()
                                                        << QStringLiteral("points") << QStringLiteral("pen");
        QTest::newRow("a two-million-character word")
            << textOf(2'000'000).encodedJSON() << QString() << QStringLiteral("text");
        QTest::newRow("a text beyond the characters") << textOf(MarkupLimits::maximumTextLength + 1).encodedJSON()
                                                      << QStringLiteral("characters") << QStringLiteral("text");
        Markup snip = textOf(1);
        snip.kind = MarkupKind::snip;
        snip.snipData = QByteArray(MarkupLimits::maximumTextLength + 100, 'p');
        QTest::newRow("a snip's large payload") << snip.encodedJSON() << QString() << QStringLiteral("snip");
        QTest::newRow("lists nested too deep")
            << nested(MarkupLimits::maximumDepth + 1) << QStringLiteral("deep") << QStringLiteral("text");
        QTest::newRow("lists nested within the limit") << nested(20) << QString() << QStringLiteral("text");
        QTest::newRow("no JSON") << QByteArray("not a record") << QString() << QString();
        QTest::newRow("a kind that is not text") << QByteArray("{\"kind\":3}") << QString() << QString();
    }
    void recordsAreMeasuredWithoutDecoding()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, excess);
        QFETCH(QString, kind);
        const std::optional<QString> found = MarkupLimits::excess(json);
        if (excess.isEmpty()) {
            QVERIFY2(!found, qPrintable(found.value_or(QString())));
        } else {
            QVERIFY(found);
            QVERIFY2(found->contains(excess), qPrintable(*found));
            // Beyond the limits nothing is decoded.
            QVERIFY(!MarkupCarrier::decodeStored(json));
        }
        QCOMPARE(MarkupLimits::storedKind(json), kind);
    }

    // Within the limits, a record decodes as it always has.
    void recordsWithinTheLimitsDecode()
    {
        for (const Markup& m : {penOf(1'000'000), textOf(2'000'000)}) {
            const std::optional<MarkupCarrier::StoredMarkup> stored = MarkupCarrier::decodeStored(m.encodedJSON());
            QVERIFY(stored);
            QCOMPARE(stored->markup, m);
        }
    }
};

QTEST_GUILESS_MAIN(TestMarkupLimits)
#include "TestMarkupLimits.moc"
