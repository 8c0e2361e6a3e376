/*
 * Checks DecimalReader::read, which turns a whole string into a double or nullopt. The table
 * accepts an optional sign, digits with a point before, after or between them, and an exponent
 * written with either letter case. It rejects everything else, including spaces on either side, a
 * decimal comma, inf, infinity and nan, hexadecimal floats, values beyond double range and
 * non-ASCII digits.
 */
#include "Measurement/DecimalReader.h"
#include "TestMetaTypes.h"

#include <QTest>

#include <optional>


class TestDecimalReader : public QObject
{
    Q_OBJECT

private slots:
    void reads_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<std::optional<double>>("expected");
        // Rows expecting none must be rejected rather than read as a number.
        const std::optional<double> none;
        QTest::newRow("integer") << "40" << std::optional<double>(40);
        QTest::newRow("decimal") << "12.5" << std::optional<double>(12.5);
        QTest::newRow("leading point") << ".5" << std::optional<double>(0.5);
        QTest::newRow("trailing point") << "5." << std::optional<double>(5);
        QTest::newRow("plus") << "+3" << std::optional<double>(3);
        QTest::newRow("minus") << "-5" << std::optional<double>(-5);
        QTest::newRow("exponent") << "1.5e2" << std::optional<double>(150);
        QTest::newRow("negative exponent") << "25E-1" << std::optional<double>(2.5);
        QTest::newRow("empty") << "" << none;
        QTest::newRow("sign alone") << "-" << none;
        QTest::newRow("point alone") << "." << none;
        // A comma is never taken as a decimal separator, whatever the locale.
        QTest::newRow("comma") << "12,5" << none;
        QTest::newRow("space before") << " 4" << none;
        QTest::newRow("space after") << "4 " << none;
        QTest::newRow("exponent without digits") << "1e" << none;
        QTest::newRow("two points") << "1.2.3" << none;
        QTest::newRow("inf") << "inf" << none;
        QTest::newRow("infinity") << "Infinity" << none;
        QTest::newRow("nan") << "nan" << none;
        QTest::newRow("hexadecimal") << "0x1p3" << none;
        // 1e400 is above the largest double, about 1.8e308, so it is rejected instead of becoming
        // infinity.
        QTest::newRow("overflow") << "1e400" << none;
        QTest::newRow("arabic-indic digit") << QString::fromUtf8("\u0664") << none;
    }

    void reads()
    {
        QFETCH(QString, text);
        QFETCH(std::optional<double>, expected);
        QCOMPARE(DecimalReader::read(text), expected);
    }
};

QTEST_GUILESS_MAIN(TestDecimalReader)
#include "TestDecimalReader.moc"
