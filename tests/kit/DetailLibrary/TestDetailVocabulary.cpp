// The vocabulary's rules: listing the values in use in a file browser's order, the target of
// a rename, and tag lists after a rename or a removal.
#include "DetailLibrary/DetailVocabulary.h"

#include <QLocale>
#include <QTest>

class TestDetailVocabulary : public QObject
{
    Q_OBJECT

private slots:
    // The default locale is set before any row runs, so the order checked below does not change
    // with the machine's locale settings.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom)); }
    void listed_data();
    void listed();
    void renameTarget_data();
    void renameTarget();
    void tags_data();
    void tags();
};

// Each row gives the raw values the details carry, whether blanks are dropped, and the list
// expected back. Duplicates collapse to one entry, values that differ only in letter case stay
// apart, and runs of digits compare by number, so "type 2" sorts before "Type 9" and "Type 10".
void TestDetailVocabulary::listed_data()
{
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<bool>("skipEmpty");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("letter case makes two companies")
        << QStringList{"acme", "Acme", "", "acme"} << true << QStringList{"acme", "Acme"};
    QTest::newRow("numbers by value") << QStringList{"Type 10", "type 2", "Type 9"} << true
                                      << QStringList{"type 2", "Type 9", "Type 10"};
    QTest::newRow("an empty tag is kept")
        << QStringList{"steel", "", "Beam"} << false << QStringList{"", "Beam", "steel"};
}

// The rows run twice, the second time with the input reversed, so the result is checked as a
// sorted list rather than one kept in the order values were first seen.
void TestDetailVocabulary::listed()
{
    QFETCH(QStringList, values);
    QFETCH(bool, skipEmpty);
    QFETCH(QStringList, expected);
    QCOMPARE(DetailVocabulary::listed(values, skipEmpty), expected);
    // The order does not depend on the order the details came in.
    std::reverse(values.begin(), values.end());
    QCOMPARE(DetailVocabulary::listed(values, skipEmpty), expected);
}

// Every row renames the value "Acme". The new value is trimmed of surrounding white space. An
// empty optional means no rename, either because nothing is left after trimming or because the
// trimmed value equals the old one exactly.
void TestDetailVocabulary::renameTarget_data()
{
    QTest::addColumn<QString>("newValue");
    QTest::addColumn<std::optional<QString>>("target");
    QTest::newRow("trimmed") << "  Acme Steel\n" << std::optional<QString>("Acme Steel");
    QTest::newRow("the same after trimming") << " Acme " << std::optional<QString>();
    QTest::newRow("blank") << " \n\t" << std::optional<QString>();
    QTest::newRow("other letter case is another value") << "ACME" << std::optional<QString>("ACME");
}

void TestDetailVocabulary::renameTarget()
{
    QFETCH(QString, newValue);
    QFETCH(std::optional<QString>, target);
    QCOMPARE(DetailVocabulary::renameTarget(QStringLiteral("Acme"), newValue), target);
}

// Each tag list is checked twice. In the renamed column "steel" becomes "beam" and only the first
// "beam" is kept, wherever it stood. In the removed column every "steel" goes. Matching is
// case-sensitive, so "Steel" survives both.
void TestDetailVocabulary::tags_data()
{
    QTest::addColumn<QStringList>("tags");
    QTest::addColumn<QStringList>("renamed"); // steel → beam
    QTest::addColumn<QStringList>("removed"); // less steel
    QTest::newRow("new tag already carried later")
        << QStringList{"steel", "beam", "bolt"} << QStringList{"beam", "bolt"} << QStringList{"beam", "bolt"};
    QTest::newRow("new tag already carried earlier")
        << QStringList{"beam", "steel"} << QStringList{"beam"} << QStringList{"beam"};
    QTest::newRow("repeated old tag") << QStringList{"steel", "a", "steel"} << QStringList{"beam", "a"}
                                      << QStringList{"a"};
    QTest::newRow("other letter case untouched")
        << QStringList{"Steel"} << QStringList{"Steel"} << QStringList{"Steel"};
}

void TestDetailVocabulary::tags()
{
    QFETCH(QStringList, tags);
    QFETCH(QStringList, renamed);
    QFETCH(QStringList, removed);
    QCOMPARE(DetailVocabulary::renamingTag(tags, QStringLiteral("steel"), QStringLiteral("beam")), renamed);
    QCOMPARE(DetailVocabulary::removingTag(tags, QStringLiteral("steel")), removed);
    // A tag that appears twice is removed in every place, whatever the rows above contain.
    QCOMPARE(DetailVocabulary::removingTag({"a", "b", "a"}, QStringLiteral("a")), QStringList{"b"});
}

// Only a core application is created, because these checks work on strings alone.
QTEST_GUILESS_MAIN(TestDetailVocabulary)
#include "TestDetailVocabulary.moc"
