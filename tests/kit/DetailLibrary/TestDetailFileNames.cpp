// How details and folders are named on disk: safe characters, trimmed, at most 80
// characters, never hidden, and within the 255 bytes a file name may take.
#include "DetailLibrary/DetailLibraryStore.h"

#include <QTest>

class TestDetailFileNames : public QObject
{
    Q_OBJECT

private slots:
    void sanitized_data();
    void sanitized();
    void fileName();
    void longNamesFitTheFileSystem();
};

void TestDetailFileNames::sanitized_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected");
    QTest::newRow("slashes and colons") << "Wall/Floor: junction"
                                        << "Wall-Floor- junction";
    QTest::newRow("blank") << " \n\t "
                           << "Detail";
    QTest::newRow("empty") << ""
                           << "Detail";
    // The CR LF pair gives one space, not two, and each other control or separator gives one, so
    // the words end one space apart.
    QTest::newRow("line breaks and controls inside")
        << QStringLiteral("A\r\nB\tC") + QChar(0x2028) + u'D' + QChar(0) + u'E' + QChar(0x7F) + u'F' << "A B C D E F";
    QTest::newRow("100 characters keep 80") << QString(100, u'x') << QString(80, u'x');
    // Each e with a combining accent is two UTF-16 units but one character to a reader, so 90
    // pairs are cut to 80 pairs rather than to 80 units.
    QTest::newRow("80 characters counted as the reader sees them")
        << QString::fromUtf16(u"e\u0301").repeated(90) << QString::fromUtf16(u"e\u0301").repeated(80);
    // Leading full stops become underscores so no name makes a hidden file; . and .. turn wholly
    // into underscores.
    QTest::newRow("a leading full stop") << ".5m slab edge"
                                         << "_5m slab edge";
    QTest::newRow("dot") << "."
                         << "_";
    QTest::newRow("dot dot") << ".."
                             << "__";
    // Full stops after the first character are kept.
    QTest::newRow("full stops inside stay") << "Detail 2.5"
                                            << "Detail 2.5";
}

void TestDetailFileNames::sanitized()
{
    QFETCH(QString, name);
    QFETCH(QString, expected);
    QCOMPARE(DetailLibraryStore::sanitizedComponent(name), expected);
}

void TestDetailFileNames::fileName()
{
    const QUuid id = QUuid::fromString(QStringLiteral("3f2504e0-4f89-11d3-9a0c-0305e82c3301"));
    // The id part is the first eight hex digits of the id, upper-cased, after one space.
    QCOMPARE(DetailLibraryStore::fileName(QStringLiteral("Eaves detail"), id),
             QStringLiteral("Eaves detail 3F2504E0.ambrelithdetail"));
    // An empty name falls back to Detail here too.
    QCOMPARE(DetailLibraryStore::fileName(QString(), id), QStringLiteral("Detail 3F2504E0.ambrelithdetail"));
}

void TestDetailFileNames::longNamesFitTheFileSystem()
{
    // 80 CJK characters take 240 bytes: with the id part they would pass 255.
    const QString name = QString::fromUtf16(u"\u5efa").repeated(80);
    const QString file = DetailLibraryStore::fileName(name, QUuid::createUuid());
    QVERIFY2(file.toUtf8().size() <= 255, qPrintable(QString::number(file.toUtf8().size())));
    // 76 characters are kept: 228 bytes, a space, 8 id digits and the 16-byte extension make 253;
    // a 77th character would make 256.
    QVERIFY(file.startsWith(QString::fromUtf16(u"\u5efa").repeated(76) + u' '));
    QVERIFY(file.endsWith(QLatin1String(".ambrelithdetail")));
    // A folder name keeps all 240 bytes; a cut never splits a character.
    QCOMPARE(DetailLibraryStore::sanitizedComponent(name), name);
    const QString accents = QString::fromUtf16(u"e\u0301").repeated(80); // 3 bytes each
    // With a 10-byte cap each pair is 3 bytes, so three pairs take 9 and a fourth would pass 10;
    // the cut falls between pairs.
    QCOMPARE(DetailLibraryStore::sanitizedComponent(accents, 10), QString::fromUtf16(u"e\u0301").repeated(3));
}

QTEST_GUILESS_MAIN(TestDetailFileNames)
#include "TestDetailFileNames.moc"
