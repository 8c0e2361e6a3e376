// The one reader of numbers typed into the properties bar: the whole text a finite number
// in C syntax, whatever the user's locale.
#include "Widgets/BarNumber.h"

#include <QTest>

#include <cmath>

// QTest runs reads once for each row that reads_data adds, and QFETCH pulls that row's text, reads
// flag and value columns.
class TestBarNumber : public QObject
{
    Q_OBJECT

private slots:
    void reads_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("reads");
        QTest::addColumn<double>("value");
        QTest::newRow("whole") << "150" << true << 150.0;
        QTest::newRow("decimal") << "12.5" << true << 12.5;
        QTest::newRow("point first") << ".5" << true << 0.5;
        QTest::newRow("negative") << "-3" << true << -3.0;
        QTest::newRow("exponent") << "1e3" << true << 1000.0;
        // 1e308 is still below the largest double, about 1.797e308, so it reads. 1e400 in the
        // overflow row lies above it and must be refused rather than read as infinity.
        QTest::newRow("large finite") << "1e308" << true << 1e308;
        QTest::newRow("empty") << "" << false << 0.0;
        // Whitespace is not trimmed on either side: the whole text has to be the number.
        QTest::newRow("leading space") << " 1" << false << 0.0;
        QTest::newRow("trailing space") << "1.5 " << false << 0.0;
        // A single leading plus is accepted, even before a bare point. A second sign of either
        // kind, or a plus with no digits, is not.
        QTest::newRow("plus") << "+1" << true << 1.0;
        QTest::newRow("plus decimal") << "+.5" << true << 0.5;
        QTest::newRow("two signs") << "+-1" << false << 0.0;
        QTest::newRow("two pluses") << "++1" << false << 0.0;
        QTest::newRow("plus alone") << "+" << false << 0.0;
        QTest::newRow("comma") << "1,5" << false << 0.0;
        QTest::newRow("unit") << "1500 mm" << false << 0.0;
        QTest::newRow("inf") << "inf" << false << 0.0;
        QTest::newRow("infinity") << "infinity" << false << 0.0;
        QTest::newRow("nan") << "nan" << false << 0.0;
        QTest::newRow("overflow") << "1e400" << false << 0.0;
        QTest::newRow("hex") << "0x10" << false << 0.0;
        QTest::newRow("two points") << "1.2.3" << false << 0.0;
        // Only ASCII digits count. Digits of other scripts, and a unit sign after the number, make
        // the whole text unreadable.
        QTest::newRow("arabic digits") << QString::fromUtf8("١٢") << false << 0.0;
        QTest::newRow("degrees") << QString::fromUtf8("90°") << false << 0.0;
    }
    void reads()
    {
        QFETCH(QString, text);
        QFETCH(bool, reads);
        QFETCH(double, value);
        // The optional is empty when the text is refused, so has_value carries the yes or no that
        // the reads column expects.
        const std::optional<double> read = BarNumber::read(text);
        QCOMPARE(read.has_value(), reads);
        // The value is compared only for rows that read, since dereferencing an empty optional is
        // undefined. QCOMPARE on doubles compares fuzzily.
        if (reads)
            QCOMPARE(*read, value);
    }
};

// QTEST_GUILESS_MAIN creates only a QCoreApplication, so this test needs no display.
QTEST_GUILESS_MAIN(TestBarNumber)
#include "TestBarNumber.moc"
