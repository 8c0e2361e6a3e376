/*
 * Tests the JSON form of a Markup. encodedJSON writes compact text with each object's keys sorted,
 * and Markup::decode reads it back; a round trip must give back an equal value, an equal hash and
 * the same bytes. minimalMarkup has an encoding fixed byte for byte, and fullMarkup sets every
 * optional field. Data-driven tests change one of them per row. A non-finite number must make the
 * encode throw, and each kind of bad input must make the decode throw a JsonError of the expected
 * kind. A schema version above the supported one must instead throw MarkupSchema::MigrationError.
 */
#include "MarkupModel/Markup.h"
#include "TestMetaTypes.h"

#include <QTest>

#include <functional>
#include <limits>

using Mutation = std::function<void(Markup&)>;
// Registering the alias lets a QTest data column carry a lambda that edits one field of a Markup
// per row.
Q_DECLARE_METATYPE(Mutation)

namespace {

// A fixed identifier replaces the random one each new Markup gets, so encoded text can be compared
// byte for byte.
const QUuid fixedId = QUuid::fromString(QStringLiteral("6ba7b810-9dad-11d1-80b4-00c04fd430c8"));

// The exact bytes encodedJSON must give for minimalMarkup(): keys sorted, no whitespace, the UUID
// in upper case without braces, whole doubles without a fraction, and unset optionals left out.
// The decode-failure rows edit this text by substring replacement, so each of their "from" strings
// must appear here verbatim.
const QByteArray minimalJson =
    R"({"id":"6BA7B810-9DAD-11D1-80B4-00C04FD430C8","kind":"rectangle","pageIndex":0,"points":[],)"
    R"("schemaVersion":2,"style":{"color":{"alpha":1,"blue":0,"green":0,"red":1},"lineWidth":1,"opacity":1}})";

// Sets only the id, the kind and the three style fields that a decode requires; pageIndex, points
// and schemaVersion keep their defaults but are still written, as minimalJson shows.
Markup minimalMarkup()
{
    Markup markup;
    markup.id = fixedId;
    markup.kind = MarkupKind::rectangle;
    markup.style.color = {1, 0, 0, 1};
    markup.style.lineWidth = 1;
    markup.style.opacity = 1;
    return markup;
}

// Every field present, nested records with every field of their own present.
Markup fullMarkup()
{
    // Every optional style member gets a non-default value, so each nested record (hatch, both
    // endings, corner, lineText) is written and read back.
    MarkupStyle style{.color = {0.1, 0.2, 0.3, 0.4},
                      .lineWidth = 2.5,
                      .opacity = 0.75,
                      .linePattern = LinePattern::dashDot,
                      .fill = MarkupColor{1, 1, 0, 0.5},
                      .hatch = Hatch{HatchKind::earth2, 6, 0.25},
                      .startEnding = LineEnding{LineEndingShape::reverseClosedArrow, 9},
                      .endEnding = LineEnding{LineEndingShape::slash, 4.5},
                      .borderColor = MarkupColor{0, 0, 1, 1},
                      .fontName = QStringLiteral("Helvetica Neue"),
                      .textBold = true,
                      .textItalic = false,
                      .textUnderline = true,
                      .textColor = MarkupColor{0.5, 0.5, 0.5, 1},
                      .corner = CornerStyle{CornerTreatment::chamfer, 3},
                      .textAlignment = MarkupTextAlignment::right,
                      .lineText = LineText{QStringLiteral("GAS"), 40, 8},
                      .cloudArc = 14};
    // The values are chosen to stress the encoder. They include negative and tiny coordinates, and
    // text with a newline, quotes and a slash. snipData holds 12 raw bytes that end in non-UTF-8
    // bytes and must go through Base64. mmPerPoint values carry enough digits that any loss in the
    // double round trip would show. rebarDims has keys B and A, which must be written as A then B.
    // pinned is set explicitly so that a false boolean is written.
    Markup m{
        .schemaVersion = 2,
        .id = fixedId,
        .groupID = QUuid::fromString(QStringLiteral("00000000-0000-0000-0000-0000000000a1")),
        .pageIndex = 7,
        .kind = MarkupKind::measurement,
        .points = {{0, 0}, {100.5, -20.25}, {1e-3, 7}},
        .style = style,
        .text = QStringLiteral("Line one\nline \"two\" / three"),
        .label = QStringLiteral("Slab"),
        .fontSize = 12.5,
        .number = 3,
        .pinned = false,
        .measurement = MeasurementInfo{MeasurementType::area, 0.35277777777777775, MeasurementUnit::metres, 2,
                                       CountSymbol::diamond, 12, 150, false},
        .symbolName = QStringLiteral("north-arrow"),
        .symbolTurns = 3,
        .symbolFlipped = true,
        .rotation = 33.3,
        .snipData = QByteArray("%PDF-1.7\n\xff\xfe\xfd", 12),
        .snipSourcePageIndex = 2,
        .snipSourceRect = PageRect{1, 2, 300, 400},
        .snipSourcePolygon = QList<PagePoint>{{1, 1}, {2, 3}, {4, 1}},
        .snipRemovesBackground = true,
        .snipTint = MarkupColor{0, 0.5, 0, 1},
        .rebarShape = QStringLiteral("21"),
        .profileDesignation = QStringLiteral("UB 305x165x40"),
        .cloudNoteStart = 4,
        .table = TableGrid{{0.25, 0.75},
                           {1},
                           {TableCell{QStringLiteral("A"), MarkupTextAlignment::center, true, 2, 1}, TableCell{}},
                           1},
        .triangle = TriangleSpec{{TriangleValue::sideB, TriangleValue::sideC, TriangleValue::angleA},
                                 0.5,
                                 true,
                                 MeasurementUnit::metres,
                                 3,
                                 TriangleLabels{true, false, true, TriangleSlopeFormat::percent}},
        .rebarDims = QMap<QString, double>{{QStringLiteral("B"), 450}, {QStringLiteral("A"), 1200.5}},
        .snipSourceMMPerPoint = 3.5277777777777777,
        .groupName = QStringLiteral("Core"),
        .groupMMPerPoint = 17.638888888888889,
        .groupFramed = true,
        .instanceID = QUuid::fromString(QStringLiteral("00000000-0000-0000-0000-0000000000b2")),
        .instanceMemberID = QUuid::fromString(QStringLiteral("00000000-0000-0000-0000-0000000000c3")),
        .instanceFrame = InstanceFrame{{10, 20}, -90, true},
    };
    return m;
}

// The keys of every JSON object in the text, in the order they are written, outermost
// object first. Relies on the text being compact JSON.
QList<QStringList> objectKeys(const QByteArray& json)
{
    // Each '{' appends an empty key list to result and pushes that list's index onto open. Each
    // '[' pushes -1, and each closing bracket pops, so open.last() always names the innermost
    // container.
    QList<QStringList> result;
    QList<qsizetype> open; // index into result of each open object, -1 for arrays
    qsizetype i = 0;
    // True only straight after '{', or after a comma whose innermost container is an object, so
    // the next string read is a key. Example: in {"a":[1,"b"],"c":2} the string "b" follows a
    // comma while open.last() is -1, so only "a" and "c" are recorded.
    bool expectKey = false;
    while (i < json.size()) {
        const char c = json.at(i);
        if (c == '"') {
            qsizetype end = i + 1;
            // Steps two bytes past a backslash so that an escaped quote \" does not end the string
            // early.
            while (json.at(end) != '"')
                end += json.at(end) == '\\' ? 2 : 1;
            if (expectKey)
                result[open.last()].append(QString::fromUtf8(json.mid(i + 1, end - i - 1)));
            // Clearing the flag here means a string value after a colon is not taken for a key.
            // Numbers, colons and literals fall through and are skipped one byte at a time.
            expectKey = false;
            i = end + 1;
            continue;
        }
        if (c == '{') {
            open.append(result.size());
            result.append(QStringList());
            expectKey = true;
        } else if (c == '[') {
            open.append(-1);
        } else if (c == '}' || c == ']') {
            open.removeLast();
        } else if (c == ',') {
            expectKey = !open.isEmpty() && open.last() >= 0;
        }
        ++i;
    }
    return result;
}

// Returns the kind of the JsonError that decode throws. A decode that succeeds throws
// std::logic_error, so a row whose JSON still decodes fails instead of returning a kind.
// Exceptions of other types propagate unchanged.
JsonError::Kind decodeErrorKind(const QByteArray& json)
{
    try {
        Markup::decode(json);
    } catch (const JsonError& error) {
        return error.kind();
    }
    throw std::logic_error("decoded");
}

} // namespace

class TestMarkupJson : public QObject
{
    Q_OBJECT

private slots:
    // Checks both directions: the minimal markup encodes to exactly minimalJson, and decoding that
    // text gives back an equal Markup.
    void minimalMarkupEncodesExactly()
    {
        QCOMPARE(minimalMarkup().encodedJSON(), minimalJson);
        QCOMPARE(Markup::decode(minimalJson), minimalMarkup());
    }

    // Two default-constructed markups must differ in id, have non-null ids, start at
    // MarkupSchema::current and leave every group and instance optional unset.
    void newMarkupStartsInTheCurrentFormatWithAFreshId()
    {
        const Markup a;
        const Markup b;
        QCOMPARE(a.schemaVersion, MarkupSchema::current);
        QVERIFY(!a.id.isNull());
        QVERIFY(a.id != b.id);
        QVERIFY(!a.groupID && !a.instanceID && !a.instanceMemberID && !a.instanceFrame);
    }

    void everyFieldRoundTripsWithSortedKeys()
    {
        const Markup markup = fullMarkup();
        const QByteArray json = markup.encodedJSON();
        const Markup back = Markup::decode(json);
        // Equal hashes after the round trip check that qHash agrees with operator==. Re-encoding
        // the decoded value to the same bytes shows that the encoding is deterministic and that
        // decode keeps everything the encoder writes.
        QCOMPARE(back, markup);
        QCOMPARE(qHash(back), qHash(markup));
        QCOMPARE(back.encodedJSON(), json);

        const QList<QStringList> keys = objectKeys(json);
        // The top-level key list is spelled out literally, so any field added to the encoding must
        // be added here. The loop then checks that every object, nested ones included, is in
        // ascending QString order. That compares UTF-16 code units, so "groupID" comes before
        // "groupMMPerPoint" because 'I' < 'M'.
        QCOMPARE(keys.first(),
                 QStringList({"cloudNoteStart", "fontSize", "groupFramed", "groupID", "groupMMPerPoint",
                              "groupName", "id", "instanceFrame", "instanceID", "instanceMemberID", "kind",
                              "label", "measurement", "number", "pageIndex", "pinned", "points",
                              "profileDesignation", "rebarDims", "rebarShape", "rotation", "schemaVersion",
                              "snipData", "snipRemovesBackground", "snipSourceMMPerPoint", "snipSourcePageIndex",
                              "snipSourcePolygon", "snipSourceRect", "snipTint", "style", "symbolFlipped",
                              "symbolName", "symbolTurns", "table", "text", "triangle"}));
        for (const QStringList& object : keys) {
            QStringList sorted = object;
            std::sort(sorted.begin(), sorted.end());
            QCOMPARE(object, sorted);
        }
        // Nested records with every field present write every key.
        QVERIFY(json.contains(R"("measurement":{"mmPerPoint":0.35277777777777775,"precision":2,)"
                              R"("showsLabel":false,"symbol":"diamond","symbolSize":12,"thicknessMM":150,)"
                              R"("type":"area","unit":"metres"})"));
        QVERIFY(json.contains(R"("instanceFrame":{"anchor":{"x":10,"y":20},"degrees":-90,"flipped":true})"));
        QVERIFY(json.contains(R"("rebarDims":{"A":1200.5,"B":450})"));
        // Optional UUIDs are written like id: upper case, hyphenated, no braces.
        QVERIFY(json.contains(R"("groupID":"00000000-0000-0000-0000-0000000000A1")"));
        QVERIFY(json.contains(R"("pinned":false)"));
        // No key anywhere in the fully populated markup is written with a null value.
        QVERIFY(!json.contains("null"));
    }

    // JSON lets a writer escape '/' as "\/". The encoder must write it plainly, both in ordinary
    // text and in Base64 snipData, and the last check rules out "\/" anywhere in the output.
    void slashesAreWrittenUnescaped()
    {
        Markup markup = minimalMarkup();
        markup.text = QStringLiteral("1/2");
        markup.snipData = QByteArray(3, '\xff'); // Base64 "////"
        const QByteArray json = markup.encodedJSON();
        QVERIFY(json.contains(R"("text":"1/2")"));
        QVERIFY(json.contains("\"snipData\":\"////\""));
        QVERIFY(!json.contains("\\/"));
    }

    // Each row sets one double to NaN or to plus or minus infinity. The double sits at the top
    // level, in a nested record, in a list or in a map. JSON has no literal for these values, so
    // encodedJSON must throw rather than write them. The lambdas capture nan and inf by value, so
    // the values still exist when the test runs after this function returns.
    void nonFiniteNumbersFailTheEncode_data()
    {
        QTest::addColumn<Mutation>("mutate");
        const double nan = std::numeric_limits<double>::quiet_NaN();
        const double inf = std::numeric_limits<double>::infinity();
        QTest::newRow("fontSize") << Mutation([=](Markup& m) { m.fontSize = nan; });
        QTest::newRow("point") << Mutation([=](Markup& m) { m.points = {{0, 0}, {inf, 1}}; });
        QTest::newRow("lineWidth") << Mutation([=](Markup& m) { m.style.lineWidth = nan; });
        QTest::newRow("hatch spacing") << Mutation([=](Markup& m) { m.style.hatch = Hatch{HatchKind::dots, -inf, {}}; });
        QTest::newRow("mmPerPoint") << Mutation([=](Markup& m) {
            m.measurement = MeasurementInfo::make(MeasurementType::length, nan, MeasurementUnit::millimetres);
        });
        QTest::newRow("rebarDims") << Mutation([=](Markup& m) { m.rebarDims = QMap<QString, double>{{"A", inf}}; });
        QTest::newRow("table column") << Mutation([=](Markup& m) { m.table = TableGrid{{nan}, {1}, {TableCell{}}, {}}; });
        QTest::newRow("rotation") << Mutation([=](Markup& m) { m.rotation = nan; });
    }
    void nonFiniteNumbersFailTheEncode()
    {
        QFETCH(Mutation, mutate);
        // The minimal markup encodes without error, so any throw can come only from the field the
        // row changed.
        Markup markup = minimalMarkup();
        mutate(markup);
        QVERIFY_THROWS_EXCEPTION(JsonError, markup.encodedJSON());
    }

    // The edits add unknown keys at the top level and inside style, one of them an object holding
    // an array, and set the optional text, label and hatch to null. Decoding must skip the unknown
    // keys and treat each null as unset. Re-encoding to exactly minimalJson shows that none of the
    // extra input is kept.
    void readingIgnoresUnknownKeysAndNullOptionals()
    {
        QByteArray json = minimalJson;
        json.replace(R"("kind")", R"("futureField":{"x":[1,2]},"text":null,"label":null,"kind")");
        json.replace(R"("opacity":1})", R"("opacity":1,"sparkle":true,"hatch":null})");
        const Markup markup = Markup::decode(json);
        QCOMPARE(markup, minimalMarkup());
        QCOMPARE(markup.encodedJSON(), minimalJson);
    }

    // The id is written in upper case, but lower case must also decode. A double written as 1.0
    // must read equal to 1.
    void readingAcceptsEitherUuidCaseAndWholeNumbersForDoubles()
    {
        QByteArray json = minimalJson;
        json.replace("6BA7B810-9DAD-11D1-80B4-00C04FD430C8", "6ba7b810-9dad-11d1-80b4-00c04fd430c8");
        json.replace(R"("lineWidth":1)", R"("lineWidth":1.0)");
        QCOMPARE(Markup::decode(json), minimalMarkup());
    }

    // Each row replaces one substring of minimalJson ("from") with another ("to") and names the
    // JsonError kind expected. An empty "to" deletes a required key together with its comma, and
    // replacing "kind" inserts an optional key in front of it. The kinds split as follows.
    // Malformed means unparsable text. MissingKey means a required key is absent or null.
    // WrongType means the JSON type is wrong, including a fraction where an integer is needed.
    // InvalidValue means the type is right but the value is not: enum names are case-sensitive,
    // UUIDs must be hyphenated without braces, and Base64 must be padded and free of line breaks.
    void readingFailsTheWholeMarkup_data()
    {
        QTest::addColumn<QByteArray>("from");
        QTest::addColumn<QByteArray>("to");
        QTest::addColumn<JsonError::Kind>("kind");
        using K = JsonError::Kind;
        const auto row = [](const char* name, const char* from, const char* to, K kind) {
            QTest::newRow(name) << QByteArray(from) << QByteArray(to) << kind;
        };
        // The replacement drops the comma between two members, so the text no longer parses.
        row("not JSON", R"("kind":"rectangle",)", R"("kind":"rectangle" )", K::Malformed);
        row("no schemaVersion", R"("schemaVersion":2,)", "", K::MissingKey);
        // A required object given as null counts as missing, not as the wrong type.
        row("null style", R"("style":{"color":{"alpha":1,"blue":0,"green":0,"red":1},"lineWidth":1,"opacity":1})",
            R"("style":null)", K::MissingKey);
        row("no points", R"("points":[],)", "", K::MissingKey);
        row("style without lineWidth", R"("lineWidth":1,)", "", K::MissingKey);
        row("colour without alpha", R"("alpha":1,)", "", K::MissingKey);
        row("kind in another case", R"("kind":"rectangle")", R"("kind":"Rectangle")", K::InvalidValue);
        row("unknown kind", R"("kind":"rectangle")", R"("kind":"square")", K::InvalidValue);
        row("uuid in braces", R"("id":"6BA7B810-9DAD-11D1-80B4-00C04FD430C8")",
            R"("id":"{6BA7B810-9DAD-11D1-80B4-00C04FD430C8}")", K::InvalidValue);
        row("uuid without hyphens", R"("id":"6BA7B810-9DAD-11D1-80B4-00C04FD430C8")",
            R"("id":"6BA7B8109DAD11D180B400C04FD430C8")", K::InvalidValue);
        row("bad groupID", R"("kind")", R"("groupID":"not-a-uuid","kind")", K::InvalidValue);
        row("pageIndex with fraction", R"("pageIndex":0)", R"("pageIndex":0.5)", K::WrongType);
        row("pageIndex as text", R"("pageIndex":0)", R"("pageIndex":"0")", K::WrongType);
        row("points as object", R"("points":[])", R"("points":{})", K::WrongType);
        row("point without y", R"("points":[])", R"("points":[{"x":1}])", K::MissingKey);
        // Unlike a null required key, a null element inside the points array is reported as
        // WrongType.
        row("null point", R"("points":[])", R"("points":[null])", K::WrongType);
        row("text as number", R"("kind")", R"("text":5,"kind")", K::WrongType);
        row("pinned as text", R"("kind")", R"("pinned":"true","kind")", K::WrongType);
        row("schemaVersion with fraction", R"("schemaVersion":2)", R"("schemaVersion":2.5)", K::WrongType);
        row("hatch kind in another case", R"("opacity":1})",
            R"("opacity":1,"hatch":{"kind":"Diagonal","spacing":4}})", K::InvalidValue);
        row("line pattern in another case", R"("opacity":1})", R"("opacity":1,"linePattern":"Dashed"})",
            K::InvalidValue);
        row("ending shape in another case", R"("opacity":1})",
            R"("opacity":1,"endEnding":{"shape":"ClosedArrow","size":4}})", K::InvalidValue);
        row("text alignment in another case", R"("opacity":1})", R"("opacity":1,"textAlignment":"Center"})",
            K::InvalidValue);
        row("corner treatment in another case", R"("opacity":1})",
            R"("opacity":1,"corner":{"treatment":"Fillet","size":2}})", K::InvalidValue);
        row("unit in another case", R"("kind")",
            R"("measurement":{"type":"length","mmPerPoint":1,"unit":"Millimetres","precision":0},"kind")",
            K::InvalidValue);
        row("measurement without precision", R"("kind")",
            R"("measurement":{"type":"length","mmPerPoint":1,"unit":"metres"},"kind")", K::MissingKey);
        row("unknown count symbol", R"("kind")",
            R"("measurement":{"type":"count","mmPerPoint":0,"unit":"metres","precision":0,"symbol":"star"},"kind")",
            K::InvalidValue);
        // "YQ" without its "==" padding must be refused, not read leniently.
        row("unpadded Base64", R"("kind")", R"("snipData":"YQ","kind")", K::InvalidValue);
        row("Base64 with a line break", R"("kind")", R"("snipData":"YQ==\n","kind")", K::InvalidValue);
        row("table without cells", R"("kind")", R"("table":{"columns":[1],"rows":[1]},"kind")", K::MissingKey);
        // "x" is not one of the triangle value names, so the whole markup fails, not just that
        // entry.
        row("triangle with unknown letter", R"("kind")",
            R"("triangle":{"given":["a","b","x"],"unitsPerPoint":1,"usesPageScale":false,"unit":"millimetres",)"
            R"("precision":0,"labels":{"sides":true,"angles":true,"slope":true,"slopeFormat":"ratio"}},"kind")",
            K::InvalidValue);
        row("instance frame without degrees", R"("kind")", R"("instanceFrame":{"anchor":{"x":0,"y":0}},"kind")",
            K::MissingKey);
        row("rebarDims value as text", R"("kind")", R"("rebarDims":{"A":"12"},"kind")", K::WrongType);
    }
    void readingFailsTheWholeMarkup()
    {
        QFETCH(QByteArray, from);
        QFETCH(QByteArray, to);
        QFETCH(JsonError::Kind, kind);
        QByteArray json = minimalJson;
        // Fails with the row's "from" text if it no longer appears in minimalJson; without this
        // check the replace would do nothing and decodeErrorKind would throw logic_error instead.
        QVERIFY2(json.contains(from), from.constData());
        json.replace(from, to);
        QCOMPARE(decodeErrorKind(json), kind);
    }

    // The error path joins the keys from the root down to the bad value with dots; here the
    // wrongly cased "Diagonal" sits at style, hatch, kind.
    void decodeErrorsNameThePath()
    {
        QByteArray json = minimalJson;
        json.replace(R"("opacity":1})", R"("opacity":1,"hatch":{"kind":"Diagonal","spacing":4}})");
        try {
            Markup::decode(json);
            QFAIL("decoded");
        } catch (const JsonError& error) {
            QCOMPARE(error.path(), QStringLiteral("style.hatch.kind"));
        }
    }

    // Version 3 is above the supported 2 and must raise MigrationError with case tooNew, both
    // version numbers and a user-facing description that what() also returns. The separate
    // JsonError handler makes the test fail if a too-new file is reported as malformed input.
    void newerFormatIsTellableFromNotAMarkup()
    {
        QByteArray json = minimalJson;
        json.replace(R"("schemaVersion":2)", R"("schemaVersion":3)");
        try {
            Markup::decode(json);
            QFAIL("decoded");
        } catch (const MarkupSchema::MigrationError& error) {
            QCOMPARE(error.errorCase(), MarkupSchema::MigrationError::Case::tooNew);
            QCOMPARE(error.found(), 3);
            QCOMPARE(error.supported(), 2);
            QCOMPARE(error.description(),
                     QStringLiteral("This markup was saved by a newer version of Ambrelith (format 3; this "
                                    "version reads up to 2). Update Ambrelith to open it."));
            QCOMPARE(QString::fromStdString(error.what()), error.description());
        } catch (const JsonError&) {
            QFAIL("a newer format was reported as not a markup");
        }
    }
};

// Runs the slots with a QCoreApplication, so the tests need no display.
QTEST_GUILESS_MAIN(TestMarkupJson)
#include "TestMarkupJson.moc"
