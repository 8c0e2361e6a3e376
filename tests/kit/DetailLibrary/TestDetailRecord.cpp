// The detail record and its file: the exact bytes, what reads and what does not, migration,
// capture from a sheet, the capture scale and the tool that places the detail.
#include "DetailLibrary/DetailRecord.h"

#include "MarkupModel/CanonicalJson.h"
#include "MarkupModel/JsonError.h"

#include "TestMarkups.h"

#include <QTest>
#include <QTimeZone>

namespace {

DetailRecord minimal()
{
    // The fixed id and capture time make the encoded bytes predictable. The slash in the name
    // checks that names are stored unchanged in JSON, unlike in file names.
    DetailRecord record;
    record.id = QUuid::fromString(QStringLiteral("3f2504e0-4f89-11d3-9a0c-0305e82c3301"));
    record.name = QStringLiteral("Eaves/ridge");
    record.extractedText = QStringLiteral("Beam B1");
    record.capturedAt = 787654321.123456;
    return record;
}

// A snip markup with its source scale set, or left empty when mmPerPoint is nullopt; the scale
// rows build records from these.
Markup snipAt(std::optional<double> mmPerPoint)
{
    Markup snip = makeMarkup(MarkupKind::snip, {{0, 0}, {10, 10}});
    snip.snipSourceMMPerPoint = mmPerPoint;
    return snip;
}

} // namespace

class TestDetailRecord : public QObject
{
    Q_OBJECT

private slots:
    void minimalFile();
    void readsBackByteForByte();
    void reading_data();
    void reading();
    void migration();
    void capture();
    void scales_data();
    void scales();
    void dates();
};

void TestDetailRecord::minimalFile()
{
    // The encoding is canonical: keys sorted, no whitespace, the id in upper case, empty lists
    // written as [] and schemaVersion 1. Optional fields left unset, such as company or notes, are
    // omitted.
    QCOMPARE(minimal().encoded(), QByteArray("{\"capturedAt\":787654321.123456,\"extractedText\":\"Beam B1\",\"id\":"
                                             "\"3F2504E0-4F89-11D3-9A0C-0305E82C3301\",\"markups\":[],\"name\":"
                                             "\"Eaves/ridge\",\"schemaVersion\":1,\"tags\":[]}"));
}

void TestDetailRecord::readsBackByteForByte()
{
    // Every optional field is filled so that a round trip must reproduce equal records, the same
    // bytes and the same hash.
    DetailRecord record = minimal();
    record.tags = {QStringLiteral("steel"), QStringLiteral("roof")};
    record.company = QStringLiteral("Acme");
    record.detailType = QStringLiteral("Type 9");
    record.notes = QStringLiteral("See S-201");
    record.modifiedAt = 787654999.5;
    record.sourceDocumentName = QStringLiteral("Plans.pdf");
    record.sourceSheetLabel = QStringLiteral("S-201");
    record.markups = {textMarkup(0, PageRect{-20, -10, 40, 20}, QStringLiteral("Beam B1"))};
    const QByteArray bytes = record.encoded();
    const DetailRecord read = DetailRecord::decode(bytes);
    QCOMPARE(read, record);
    QCOMPARE(read.encoded(), bytes);
    QCOMPARE(qHash(read), qHash(record));
    DetailRecord later = read;
    // A change to modifiedAt alone makes the records unequal, so modifiedAt takes part in
    // equality.
    later.modifiedAt = 787655000.0;
    QVERIFY(later != record);
}

void TestDetailRecord::reading_data()
{
    // A leading "-" names a key to drop, and anything after the key is spliced in right after "{".
    // The trailing comma keeps the JSON valid because existing keys follow.
    QTest::addColumn<QByteArray>("change"); // a key and its value spliced in, or a key to drop
    QTest::addColumn<bool>("reads");
    // A null company reads as absent and unknown keys are ignored. A missing extractedText or
    // tags, or a wrong type for capturedAt or id, must make decode throw.
    QTest::newRow("company null") << QByteArray("\"company\":null,") << true;
    QTest::newRow("an extra key") << QByteArray("\"colour\":\"red\",") << true;
    QTest::newRow("no extractedText") << QByteArray("-extractedText") << false;
    QTest::newRow("no tags") << QByteArray("-tags") << false;
    QTest::newRow("a date that is no number") << QByteArray("-capturedAt\"capturedAt\":\"today\",") << false;
    QTest::newRow("an id that is no UUID") << QByteArray("-id\"id\":\"3F2504E0\",") << false;
}

void TestDetailRecord::reading()
{
    QFETCH(QByteArray, change);
    QFETCH(bool, reads);
    QJsonObject object = minimal().toJson();
    QByteArray splice = change;
    if (change.startsWith('-')) {
        // The key runs from index 1 up to the first quote. For "-id\"id\":\"3F2504E0\",", end is
        // 3, so the key is mid(1, 2) = "id" and the splice is mid(3).
        const qsizetype end = change.indexOf('"');
        const QByteArray key = end < 0 ? change.mid(1) : change.mid(1, end - 1);
        object.remove(QString::fromLatin1(key));
        splice = end < 0 ? QByteArray() : change.mid(end);
    }
    QByteArray bytes = CanonicalJson::write(object);
    // Index 1 is just past the opening brace of the written object.
    bytes.insert(1, splice);
    if (reads) {
        const DetailRecord read = DetailRecord::decode(bytes);
        QCOMPARE(read, minimal());
        QCOMPARE(read.encoded(), minimal().encoded()); // an extra key is lost when written again
    } else {
        QVERIFY_THROWS_EXCEPTION(JsonError, DetailRecord::decode(bytes));
    }
}

void TestDetailRecord::migration()
{
    DetailRecord record = minimal();
    record.schemaVersion = 2;
    try {
        // A record newer than the supported format throws, and the error carries both numbers and
        // the message shown to the user.
        DetailLibrarySchema::migrate(record);
        QFAIL("migrated");
    } catch (const MarkupSchema::MigrationError& error) {
        QCOMPARE(error.found(), qint64(2));
        QCOMPARE(error.supported(), qint64(1));
        QCOMPARE(error.description(), QStringLiteral("This markup was saved by a newer version of Ambrelith (format 2; "
                                                     "this version reads up to 1). Update Ambrelith to open it."));
    }
    record.schemaVersion = 0;
    // An older version, here 0, is brought up to 1 and returned.
    QCOMPARE(DetailLibrarySchema::migrate(record).schemaVersion, 1);

    record.schemaVersion = 1;
    Markup newer = makeMarkup(MarkupKind::line, {{0, 0}, {1, 1}});
    newer.schemaVersion = 3;
    record.markups = {makeMarkup(MarkupKind::line, {{0, 0}, {1, 1}}), newer};
    try {
        // The record's own version is fine, but each markup is checked against the markup schema
        // too. That schema reports 2 as supported, so record and markup versions are counted
        // apart.
        DetailLibrarySchema::migrate(record);
        QFAIL("migrated");
    } catch (const MarkupSchema::MigrationError& error) {
        QCOMPARE(error.found(), 3);
        QCOMPARE(error.supported(), 2);
    }
}

void TestDetailRecord::capture()
{
    const Markup text = textMarkup(3, PageRect{100, 100, 80, 20}, QStringLiteral("  Beam   B1 "));
    const Markup line = makeMarkup(MarkupKind::line, {{100, 200}, {300, 200}}, 3);
    // The markups come from page 3 and are stored on the page index passed in, here 0.
    const DetailRecord record = DetailRecord::capturing(
        QStringLiteral("Eaves"), {text, line}, 0, QStringLiteral("Plans.pdf"), QStringLiteral("S-201"),
        QStringLiteral("Beam B1\ngrid 3"), 10.5, {QStringLiteral("roof")});
    QCOMPARE(record.schemaVersion, 1);
    QCOMPARE(record.extractedText, QStringLiteral("Beam B1\ngrid 3"));
    QCOMPARE(record.markups.size(), 2);
    QCOMPARE(record.markups[0].pageIndex, 0);
    const PageRect bounds = record.bounds();
    // The captured markups are shifted so that the centre of their combined bounds lies at the
    // origin.
    QCOMPARE(bounds.x + bounds.width / 2, 0.0);
    QCOMPARE(bounds.y + bounds.height / 2, 0.0);
    QCOMPARE(record.sourceSheetLabel, std::optional<QString>("S-201"));
    QCOMPARE(record.company, std::nullopt);
    QCOMPARE(record.modifiedAt, std::nullopt);
    // When no text is passed and there is no text markup, extractedText stays empty.
    QCOMPARE(DetailRecord::capturing(QStringLiteral("Line"), {line}, 0, {}, {}, {}, 0, {}).extractedText, QString());

    // The tool shares the record's id, name and markups and has no prompt markup. A second asTool
    // call gives an equal tool.
    const SavedTool tool = record.asTool();
    QCOMPARE(tool.id, record.id);
    QCOMPARE(tool.name, record.name);
    QCOMPARE(tool.markups, record.markups);
    QCOMPARE(tool.promptMarkupID, std::nullopt);
    QCOMPARE(record.asTool(), tool);
}

void TestDetailRecord::scales_data()
{
    // capturedMMPerPoint returns the first snip scale that is set, skipping snips with none. The
    // factor is captured / destination only when both are present and both are above zero: 0.5 /
    // 0.25 = 2.0.
    QTest::addColumn<QList<std::optional<double>>>("captured");
    QTest::addColumn<std::optional<double>>("destination");
    QTest::addColumn<std::optional<double>>("capturedScale");
    QTest::addColumn<std::optional<double>>("factor");
    using O = std::optional<double>;
    using L = QList<O>;
    QTest::newRow("first stored scale") << L{O(), O(0.5), O(0.25)} << O(0.25) << O(0.5) << O(2.0);
    QTest::newRow("zero destination") << L{O(0.5)} << O(0.0) << O(0.5) << O();
    QTest::newRow("negative destination") << L{O(0.5)} << O(-1.0) << O(0.5) << O();
    QTest::newRow("no destination") << L{O(0.5)} << O() << O(0.5) << O();
    QTest::newRow("no captured scale") << L{O(), O()} << O(0.25) << O() << O();
    // A stored zero is still returned as the captured scale, but no factor is given for it.
    QTest::newRow("a stored zero is returned") << L{O(0.0)} << O(0.25) << O(0.0) << O();
}

void TestDetailRecord::scales()
{
    QFETCH(QList<std::optional<double>>, captured);
    QFETCH(std::optional<double>, destination);
    QFETCH(std::optional<double>, capturedScale);
    QFETCH(std::optional<double>, factor);
    DetailRecord record = minimal();
    for (const std::optional<double>& scale : captured)
        record.markups.append(snipAt(scale));
    QCOMPARE(record.capturedMMPerPoint(), capturedScale);
    QCOMPARE(record.trueScaleFactor(destination), factor);
}

void TestDetailRecord::dates()
{
    // Reference seconds count from 2001-01-01 00:00 UTC, and negative values fall before it: -0.5
    // gives 500 ms earlier.
    const QDateTime reference(QDate(2001, 1, 1), QTime(0, 0), QTimeZone::utc());
    QCOMPARE(DetailRecord::referenceSeconds(reference), 0.0);
    QCOMPARE(DetailRecord::referenceSeconds(reference.addSecs(90)), 90.0);
    QCOMPARE(DetailRecord::dateFromReferenceSeconds(-0.5), reference.addMSecs(-500));
}

QTEST_GUILESS_MAIN(TestDetailRecord)
#include "TestDetailRecord.moc"
