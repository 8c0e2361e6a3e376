/*
 * Checks appendPdfNumber, which writes a double as PDF number text with a given number of
 * decimals, against a reference built from Qt's fixed-point conversion with trailing zeros and the
 * decimal point trimmed. A table of named cases pins down edge cases: carries from rounding,
 * negative zero, values that are not finite, and requests for more than six decimals. A seeded
 * random sweep then compares the two over twelve orders of magnitude, with many values placed on
 * exact halves where rounding is hardest.
 */
#include "Pdf/PdfNumber.h"

#include <QRandomGenerator>
#include <QtTest>

#include <cmath>
#include <limits>

namespace {

// The plain decimal conversion, trimmed: what every number must read as.
QByteArray expected(double value, int decimals)
{
    // NaN and the infinities have no PDF form, and the reference writes them as 0.
    if (!std::isfinite(value))
        return "0";
    // Fixed-point formatting rounds to the requested decimals: 1.23456 at 4 decimals gives 1.2346.
    QByteArray text = QByteArray::number(value, 'f', decimals);
    // Only text with a fractional part is trimmed, so 120 keeps its zero while 0.5000 becomes 0.5
    // and 12.0000 becomes 12.
    if (text.contains('.')) {
        while (text.endsWith('0'))
            text.chop(1);
        if (text.endsWith('.'))
            text.chop(1);
    }
    // A negative value that rounds to zero, such as -0.00004 at 4 decimals, prints as -0 and is
    // turned into 0.
    return text == "-0" ? QByteArray("0") : text;
}

// Collects what appendPdfNumber writes into a fresh, empty buffer.
QByteArray written(double value, int decimals)
{
    QByteArray out;
    appendPdfNumber(out, value, decimals);
    return out;
}

} // namespace

class TestPdfNumber : public QObject
{
    Q_OBJECT

private slots:
    void cases_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QByteArray>("text");
        const double inf = std::numeric_limits<double>::infinity();
        QTest::newRow("whole") << 12.0 << 4 << QByteArray("12");
        QTest::newRow("trailing zeros") << 0.5 << 4 << QByteArray("0.5");
        QTest::newRow("rounds up") << 1.23456 << 4 << QByteArray("1.2346");
        // 9.99996 rounds to 10.0000, so the carry must reach the whole part and the zeros must go.
        QTest::newRow("carries into the whole part") << 9.99996 << 4 << QByteArray("10");
        QTest::newRow("negative") << -3.25 << 3 << QByteArray("-3.25");
        QTest::newRow("negative rounding to zero") << -0.00004 << 4 << QByteArray("0");
        QTest::newRow("minus zero") << -0.0 << 4 << QByteArray("0");
        QTest::newRow("small") << 0.0007 << 4 << QByteArray("0.0007");
        QTest::newRow("no decimals") << 2.6 << 0 << QByteArray("3");
        // For halves that binary may not hold exactly, the expected text comes from the reference
        // instead of a literal.
        QTest::newRow("an exact half") << 0.125 << 2 << expected(0.125, 2);
        QTest::newRow("a half on the whole") << 2.5 << 0 << expected(2.5, 0);
        QTest::newRow("a half just below") << 1.005 << 2 << expected(1.005, 2);
        // A value of about 1.2e11, with the expected text again taken from the reference.
        QTest::newRow("too large to scale") << 123456789012.345 << 4 << expected(123456789012.345, 4);
        // Nine decimals are asked for but only six are written, so 0.123456789 becomes 0.123457.
        QTest::newRow("beyond six decimals") << 0.123456789 << 9 << QByteArray("0.123457");
        QTest::newRow("not a number") << std::nan("") << 4 << QByteArray("0");
        QTest::newRow("infinite") << -inf << 4 << QByteArray("0");
    }
    void cases()
    {
        QFETCH(double, value);
        QFETCH(int, decimals);
        QFETCH(QByteArray, text);
        QCOMPARE(written(value, decimals), text);
    }

    // Page coordinates, colours and widths of every size, and values made on halves: the
    // quick path must read exactly as the decimal conversion.
    void agreesWithTheDecimalConversion()
    {
        // The fixed seed makes a failure repeat on every run.
        QRandomGenerator random(20261213);
        int checked = 0;
        for (int i = 0; i < 200000; ++i) {
            // Between 0 and 6 decimals.
            const int decimals = int(random.bounded(7));
            // The exponent is drawn from [-4, 8), so magnitudes run from 1e-4 up to just under
            // 1e8, covering coordinates, colours and widths.
            const double magnitude = std::pow(10.0, random.bounded(12.0) - 4);
            double value = (random.generateDouble() * 2 - 1) * magnitude;
            // Every fourth value moves to the midpoint between two last-place steps. With 2
            // decimals, 3.141 becomes (314 + 0.5) / 100 = 3.145.
            if (i % 4 == 0) // on a half of the last place, as far as binary allows
                value = (std::floor(value * std::pow(10.0, decimals)) + 0.5) / std::pow(10.0, decimals);
            const QByteArray want = expected(value, decimals);
            if (written(value, decimals) != want)
                QFAIL(qPrintable(QStringLiteral("%1 at %2 decimals: %3, not %4")
                                     .arg(value, 0, 'g', 17)
                                     .arg(decimals)
                                     .arg(QString::fromLatin1(written(value, decimals)), QString::fromLatin1(want))));
            ++checked;
        }
        // QFAIL leaves the test at the first mismatch, so a count of 200000 means every value
        // matched.
        QCOMPARE(checked, 200000);
    }
};

// No application object is needed for a pure text conversion.
QTEST_APPLESS_MAIN(TestPdfNumber)
#include "TestPdfNumber.moc"
