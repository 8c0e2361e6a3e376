/*
 * Exercises the CanonicalJson helpers together with JsonObjectReader and JsonObjectWriter through
 * Qt Test slots, and each slot builds its own input. Writing is checked byte for byte: keys sorted
 * at every nesting level, no whitespace, numbers in the fewest digits that read back the same, and
 * minimal string escapes. A non-finite number must raise a JsonError that names its path. Reading
 * is checked for strictness: UUID text only in the bare hyphenated form, base64 only when padded
 * and in the standard alphabet, and input only when it is exactly one well-formed object. The
 * reader and writer slots pin the rules that records share about null values, absent keys and
 * wrong types.
 */
#include "MarkupModel/CanonicalJson.h"
#include "MarkupModel/JsonObjectReader.h"
#include "MarkupModel/JsonObjectWriter.h"
#include "TestMetaTypes.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QTest>

#include <cmath>
#include <cstring>
#include <limits>

class TestCanonicalJson : public QObject
{
    Q_OBJECT

private slots:
    void writesCompactWithKeysSortedAtEveryLevel()
    {
        QJsonObject inner;
        inner.insert(QStringLiteral("zeta"), 1);
        inner.insert(QStringLiteral("Alpha"), 2); // upper case sorts before lower case
        inner.insert(QStringLiteral("alpha"), 3);
        QJsonObject outer;
        outer.insert(QStringLiteral("b"), QJsonArray{inner, true, QJsonValue()});
        outer.insert(QStringLiteral("a"), QStringLiteral("x"));
        outer.insert(QStringLiteral("\u00e9"), 0); // non-ASCII after ASCII
        QCOMPARE(CanonicalJson::write(outer),
                 QByteArray(R"({"a":"x","b":[{"Alpha":2,"alpha":3,"zeta":1},true,null],)"
                            "\"\xc3\xa9\":0}"));
    }

    // Rows pin the number format. Whole values drop the fraction and negative zero prints as 0.
    // Fractions take the fewest digits that still read back as the same double: 1/3 needs sixteen
    // 3s and 25.4/72 needs seventeen significant digits. Very small or very large magnitudes
    // switch to exponent form with a sign and at least two exponent digits, as in 1e-07 and 1e+21.
    void writesNumbers_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("whole") << 2.0 << QByteArray("2");
        QTest::newRow("zero") << 0.0 << QByteArray("0");
        QTest::newRow("negative zero") << -0.0 << QByteArray("0");
        QTest::newRow("negative whole") << -17.0 << QByteArray("-17");
        QTest::newRow("tenth") << 0.1 << QByteArray("0.1");
        QTest::newRow("third") << 1.0 / 3 << QByteArray("0.3333333333333333");
        QTest::newRow("paper scale") << 25.4 / 72 << QByteArray("0.35277777777777775");
        QTest::newRow("small") << 1e-7 << QByteArray("1e-07");
        QTest::newRow("beyond 64 bits") << 1e21 << QByteArray("1e+21");
        QTest::newRow("largest") << std::numeric_limits<double>::max() << QByteArray("1.7976931348623157e+308");
    }
    void writesNumbers()
    {
        QFETCH(double, value);
        QFETCH(QByteArray, text);
        // Each value is wrapped in a one-element array, so the expected text is the row's text
        // between brackets.
        QCOMPARE(CanonicalJson::write(QJsonArray{value}), '[' + text + ']');
    }

    void writesIntegersExactly()
    {
        // qint64 max has 19 digits, more than a double's 53-bit mantissa holds exactly. The exact
        // 9223372036854775807 in the output shows that integer values are written from their
        // integer form.
        const qint64 big = std::numeric_limits<qint64>::max();
        QCOMPARE(CanonicalJson::write(QJsonArray{QJsonValue(big), QJsonValue(qint64(-3))}),
                 QByteArray("[9223372036854775807,-3]"));
    }

    void numbersReadBackAsTheSameDouble()
    {
        // Builds 2000 doubles from random 64-bit patterns, so subnormals, extreme exponents and
        // both signs are likely to appear. After writing and reparsing with QJsonDocument,
        // readDouble must return each exact value. The fixed seed gives the same sequence on every
        // run, so any failure repeats.
        QRandomGenerator random(20240611);
        QJsonArray values;
        QList<double> expected;
        while (expected.size() < 2000) {
            quint64 bits = random.generate64();
            double d;
            // memcpy reinterprets the 64 bits as a double without breaking aliasing rules.
            // Patterns with an all-ones exponent are NaN or infinity, and the next check drops
            // them.
            std::memcpy(&d, &bits, sizeof d);
            if (!std::isfinite(d))
                continue;
            expected.append(d);
            values.append(d);
        }
        const QJsonArray back = QJsonDocument::fromJson(CanonicalJson::write(values)).array();
        QCOMPARE(back.size(), expected.size());
        for (qsizetype i = 0; i < expected.size(); ++i) {
            const double read = CanonicalJson::readDouble(back.at(i), QString());
            // The comparison uses != with no tolerance, so a difference of one bit fails. The
            // message prints both values with 17 significant digits, which is enough to tell any
            // two doubles apart.
            if (read != expected.at(i))
                QFAIL(qPrintable(QStringLiteral("%1 came back as %2").arg(expected.at(i), 0, 'g', 17).arg(read, 0, 'g', 17)));
        }
    }

    void nonFiniteNumbersFailTheWholeWrite_data()
    {
        QTest::addColumn<double>("value");
        QTest::newRow("NaN") << std::numeric_limits<double>::quiet_NaN();
        QTest::newRow("infinity") << std::numeric_limits<double>::infinity();
        QTest::newRow("minus infinity") << -std::numeric_limits<double>::infinity();
    }
    void nonFiniteNumbersFailTheWholeWrite()
    {
        // The bad number sits inside the second point of an array, after a valid first point. The
        // test shows that write throws NotEncodable instead of returning text, and that the error
        // path joins keys with dots and gives zero-based indexes in brackets: points[1].y.
        QFETCH(double, value);
        QJsonObject point;
        point.insert(QStringLiteral("x"), 1);
        point.insert(QStringLiteral("y"), value);
        QJsonObject outer;
        outer.insert(QStringLiteral("points"), QJsonArray{QJsonObject{{QStringLiteral("x"), 0}, {QStringLiteral("y"), 0}}, point});
        try {
            CanonicalJson::write(outer);
            QFAIL("a non-finite number was written");
        } catch (const JsonError& error) {
            QCOMPARE(error.kind(), JsonError::Kind::NotEncodable);
            QCOMPARE(error.path(), QStringLiteral("points[1].y"));
        }
    }

    void writesStringsWithMinimalEscapes()
    {
        const QString text = QStringLiteral("a/b \"q\" back\\slash\nline\ttab\r\b\f") + QChar(1) + QChar(0x1f)
            + QStringLiteral("\u00e9\u2014") + QChar(0x7f);
        const QByteArray written = CanonicalJson::write(QJsonArray{text});
        QCOMPARE(written,
                 QByteArray("[\"a/b \\\"q\\\" back\\\\slash\\nline\\ttab\\r\\b\\f\\u0001\\u001f\xc3\xa9\xe2\x80\x94\x7f\"]"));
        QCOMPARE(QJsonDocument::fromJson(written).array().at(0).toString(), text);
    }

    void uuidText()
    {
        // uuidText gives the 36-character hyphenated form in upper case, with no braces.
        const QUuid uuid = QUuid::fromString(QStringLiteral("6ba7b810-9dad-11d1-80b4-00c04fd430c8"));
        QCOMPARE(CanonicalJson::uuidText(uuid), QStringLiteral("6BA7B810-9DAD-11D1-80B4-00C04FD430C8"));
    }

    void readsOnlyTheCanonicalUuidForm_data()
    {
        // Either letter case is accepted, but only in the bare 8-4-4-4-12 hyphenated layout.
        // Braces, missing or moved hyphens, a non-hex digit, short text, a trailing space and
        // empty text are all refused.
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::newRow("upper") << "6BA7B810-9DAD-11D1-80B4-00C04FD430C8" << true;
        QTest::newRow("lower") << "6ba7b810-9dad-11d1-80b4-00c04fd430c8" << true;
        QTest::newRow("nil") << "00000000-0000-0000-0000-000000000000" << true;
        QTest::newRow("braces") << "{6BA7B810-9DAD-11D1-80B4-00C04FD430C8}" << false;
        QTest::newRow("no hyphens") << "6BA7B8109DAD11D180B400C04FD430C8" << false;
        QTest::newRow("hyphen moved") << "6BA7B81-09DAD-11D1-80B4-00C04FD430C8" << false;
        QTest::newRow("not hex") << "6BA7B810-9DAD-11D1-80B4-00C04FD430CG" << false;
        QTest::newRow("short") << "6BA7B810-9DAD-11D1-80B4-00C04FD430C" << false;
        QTest::newRow("trailing space") << "6BA7B810-9DAD-11D1-80B4-00C04FD430C8 " << false;
        QTest::newRow("empty") << "" << false;
    }
    void readsOnlyTheCanonicalUuidForm()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        const auto uuid = CanonicalJson::uuidFromText(text);
        QCOMPARE(uuid.has_value(), valid);
        // Accepted text must convert back through uuidText to the input in upper case, so
        // lower-case input parses to the same UUID.
        if (valid)
            QCOMPARE(CanonicalJson::uuidText(*uuid), text.toUpper());
    }

    void base64IsPaddedWithoutLineBreaks()
    {
        // 100 bytes leave a remainder of 1 when divided by 3, so the encoding ends in padding.
        // Every byte is 0xff, so the output is mostly "/" characters. Finding no backslash in the
        // written JSON shows that base64 text needs no escaping.
        const QByteArray bytes(100, '\xff');
        const QString text = CanonicalJson::base64Text(bytes);
        QVERIFY(!text.contains(u'\n'));
        QVERIFY(text.endsWith(u'='));
        QCOMPARE(CanonicalJson::bytesFromBase64(text), std::optional<QByteArray>(bytes));
        QCOMPARE(CanonicalJson::write(QJsonArray{text}).count('\\'), 0);
    }

    void readsOnlyStrictBase64_data()
    {
        // Rows set the strict rules: the standard alphabet only, a length that is a multiple of
        // four, and padding only at the end of the last group, with at most two pads. Whitespace,
        // NUL and characters outside ASCII are refused, while empty text is accepted.
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::newRow("empty") << "" << true;
        QTest::newRow("padded") << "YQ==" << true;
        QTest::newRow("slashes") << "////" << true;
        QTest::newRow("unpadded") << "YQ" << false;
        QTest::newRow("bad length") << "YWJ" << false;
        QTest::newRow("line break") << "YQ==\n" << false;
        QTest::newRow("inner space") << "YW Jj" << false;
        QTest::newRow("url alphabet") << "-_-_" << false;
        QTest::newRow("padding inside") << "Y=Q=" << false;
        QTest::newRow("three pads") << "Y===" << false;
        QTest::newRow("pads only") << "====" << false;
        QTest::newRow("three pads after a group") << "YWJjY===" << false;
        QTest::newRow("pad in an earlier group") << "YQ==YWJj" << false;
        QTest::newRow("bad digit in the last group") << "YWJjY*==" << false;
        QTest::newRow("bad digit before one pad") << "YW*=" << false;
        QTest::newRow("NUL") << QStringView(u"YW\0j", 4).toString() << false;
        QTest::newRow("non-ASCII") << QString::fromUtf16(u"YW\u00e9j") << false;
        // Outside ASCII, though its low byte is the digit "A".
        QTest::newRow("wide character") << QString::fromUtf16(u"YW\u0141j") << false;
        QTest::newRow("two groups") << "YWJjZA==" << true;
        QTest::newRow("one pad") << "YWI=" << true;
    }
    void base64RoundTripsEveryLength()
    {
        // Against Qt's own encoder, every remainder of three and every byte value.
        QByteArray bytes;
        // Lengths 0 through 600 cover every remainder modulo 3 across many full groups. Each check
        // runs before the append, so the first pass tests empty input. The appended byte is
        // (length·167 + 13) mod 256, giving 13, then 180, and so on. Because 167 is odd, any 256
        // consecutive lengths produce all 256 byte values.
        for (int length = 0; length <= 600; ++length) {
            QCOMPARE(CanonicalJson::bytesFromBase64(QString::fromLatin1(bytes.toBase64())),
                     std::optional<QByteArray>(bytes));
            bytes.append(char((length * 167 + 13) & 0xff));
        }
    }
    void readsOnlyStrictBase64()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QCOMPARE(CanonicalJson::bytesFromBase64(text).has_value(), valid);
    }

    void parseObjectRefusesWhatIsNotOneObject_data()
    {
        QTest::addColumn<QByteArray>("json");
        // Each row is one way for input not to be exactly one JSON object: no bytes, cut-off text,
        // a top-level array or scalar, text after the object, a NaN token, or 1e400, which is
        // beyond the largest double near 1.8e308.
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("truncated") << QByteArray("{\"a\":");
        QTest::newRow("array") << QByteArray("[]");
        QTest::newRow("scalar") << QByteArray("3");
        QTest::newRow("trailing garbage") << QByteArray("{} x");
        QTest::newRow("NaN literal") << QByteArray("{\"a\":NaN}");
        QTest::newRow("number out of range") << QByteArray("{\"a\":1e400}");
    }
    void parseObjectRefusesWhatIsNotOneObject()
    {
        QFETCH(QByteArray, json);
        try {
            // Every row must raise JsonError of kind Malformed specifically, not some other kind.
            CanonicalJson::parseObject(json);
            QFAIL("accepted");
        } catch (const JsonError& error) {
            QCOMPARE(error.kind(), JsonError::Kind::Malformed);
        }
    }

    // The shared reading rules every record relies on.
    void objectReaderRules()
    {
        // The object has one key per case: a fraction, an integer, a string, a bool, an explicit
        // null, a mixed array and an unused nested object. The reader is built over the unused key
        // without any error.
        const QJsonObject object = CanonicalJson::parseObject(
            R"({"n":1.5,"i":2,"f":2.5,"s":"x","b":true,"nul":null,"arr":[1,"two"],"extra":{}})");
        // The second argument becomes the prefix of error paths, as the last check shows with
        // rec.arr[1].
        const JsonObjectReader reader(object, QStringLiteral("rec"));
        QCOMPARE(reader.required<double>(QStringLiteral("n")), 1.5);
        QCOMPARE(reader.required<double>(QStringLiteral("i")), 2.0); // integers read as doubles
        QCOMPARE(reader.required<qint64>(QStringLiteral("i")), 2);
        // An explicit null reads like an absent key: optional gives nullopt, has reports false,
        // and the required reads below throw MissingKey for both, not WrongType.
        QCOMPARE(reader.optional<QString>(QStringLiteral("nul")), std::nullopt);
        QCOMPARE(reader.optional<QString>(QStringLiteral("absent")), std::nullopt);
        QVERIFY(!reader.has(QStringLiteral("nul")));

        // kindOf runs one read and returns the kind of JsonError it throws, or nullopt if the read
        // returns normally. Each line below therefore states which failure that read must produce.
        const auto kindOf = [&](auto read) -> std::optional<JsonError::Kind> {
            try {
                read();
            } catch (const JsonError& error) {
                return error.kind();
            }
            return std::nullopt;
        };
        QCOMPARE(kindOf([&] { reader.required<QString>(QStringLiteral("nul")); }), JsonError::Kind::MissingKey);
        QCOMPARE(kindOf([&] { reader.required<QString>(QStringLiteral("absent")); }), JsonError::Kind::MissingKey);
        // 2.5 is refused as an integer, although 2 was accepted above. A number is not a bool and
        // a string is not a number. optional still throws when a present value has the wrong type.
        // A list of doubles fails as a whole when one element is a string.
        QCOMPARE(kindOf([&] { reader.required<qint64>(QStringLiteral("f")); }), JsonError::Kind::WrongType);
        QCOMPARE(kindOf([&] { reader.required<bool>(QStringLiteral("i")); }), JsonError::Kind::WrongType);
        QCOMPARE(kindOf([&] { reader.required<double>(QStringLiteral("s")); }), JsonError::Kind::WrongType);
        QCOMPARE(kindOf([&] { reader.optional<QString>(QStringLiteral("b")); }), JsonError::Kind::WrongType);
        QCOMPARE(kindOf([&] { reader.required<QList<double>>(QStringLiteral("arr")); }), JsonError::Kind::WrongType);

        // Repeats the failing list read to check that the error path points at the offending
        // element by its index.
        try {
            reader.required<QList<double>>(QStringLiteral("arr"));
        } catch (const JsonError& error) {
            QCOMPARE(error.path(), QStringLiteral("rec.arr[1]"));
        }
    }

    void writerOmitsAbsentOptionals()
    {
        // An empty optional leaves the key out rather than writing null, so "b" is missing from
        // the output. The keys come out sorted even though they were set in the order b, a, c.
        const QJsonObject object = JsonObjectWriter()
                                       .set(QStringLiteral("b"), std::optional<QString>())
                                       .set(QStringLiteral("a"), std::optional<double>(0.5))
                                       .set(QStringLiteral("c"), qint64(4))
                                       .object();
        QCOMPARE(CanonicalJson::write(object), QByteArray(R"({"a":0.5,"c":4})"));
    }
};

QTEST_GUILESS_MAIN(TestCanonicalJson)
#include "TestCanonicalJson.moc"
