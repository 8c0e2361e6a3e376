/*
 * Tests how tool defaults are read and written: built-in styles and font sizes, per-tool entries
 * stored as one JSON text under a single settings key, and fallbacks for scalar settings that are
 * absent or of the wrong type. Most checks go through the ToolDefaults and CanvasController
 * readers rather than the stored text, so they pin down what callers see. init() clears every key
 * the tests touch, because each test function writes to the same shared AppSettings instance. The
 * storedDefaults() helper decodes the raw setting, so tests can check which JSON members a write
 * left behind.
 */
#include "TestSettingsStore.h"

#include "Canvas/CanvasController.h"
#include "Foundation/AppSettings.h"
#include "Canvas/ToolDefaults.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <memory>

namespace {

// Parses the stored text back into an object. QJsonDocument::fromJson yields a null document on
// malformed text, and object() of that is an empty QJsonObject, so a missing or broken setting
// reads as no members.
QJsonObject storedDefaults()
{
    return QJsonDocument::fromJson(
               AppSettings::instance().value(ToolDefaults::toolStyleDefaultsKey).toString().toUtf8())
        .object();
}

// A fixed non-default style that tests store and then compare against, so a read can be told apart
// from the built-in style.
MarkupStyle blue()
{
    MarkupStyle style;
    style.color = {0, 0, 1, 1};
    style.lineWidth = 3;
    return style;
}

} // namespace

class TestToolDefaults : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestSettingsStore> m_store;

private slots:
    // The store is created once and held in m_store for the whole run, so every test function
    // works against it.
    void initTestCase() { m_store = std::make_unique<TestSettingsStore>(); }
    void init()
    {
        // init() runs before every test function and every data row. Removing these keys keeps an
        // entry written by one test, such as storedDefaults_ storing blue() for several tools,
        // from changing what the next test reads.
        for (const QString& key : {ToolDefaults::toolStyleDefaultsKey, ToolDefaults::countSymbolDefaultKey,
                                   ToolDefaults::countSymbolSizeDefaultKey, ToolDefaults::tableHasHeaderRowDefaultKey,
                                   AppSettings::angleLockStepDegreesKey, AppSettings::snapToLineworkKey})
            AppSettings::instance().remove(key);
    }

    void toolKinds()
    {
        // Pins the number of ToolKind cases, so adding a kind fails here until its names and
        // mappings are checked.
        QCOMPARE(allCases<ToolKind>().size(), std::size_t(21));
        QCOMPARE(ToolKindInfo::displayName(ToolKind::measureLength), QStringLiteral("Measure"));
        QCOMPARE(ToolKindInfo::shortcutKey(ToolKind::ellipse), QChar(u'o'));
        QCOMPARE(ToolKindInfo::symbolName(ToolKind::rectangle), QStringLiteral("rectangle"));
        QCOMPARE(ToolKindInfo::symbolName(ToolKind::count), QStringLiteral("number.circle"));
        QCOMPARE(ToolKindInfo::markupKind(ToolKind::select), std::nullopt);
        // The mapping is not one-to-one: snipPolygon gives MarkupKind::snip, but snip maps back to
        // ToolKind::snip. groupFrame and select have no counterpart.
        QCOMPARE(ToolKindInfo::markupKind(ToolKind::snipPolygon), std::optional(MarkupKind::snip));
        QCOMPARE(ToolKindInfo::tool(MarkupKind::measurement), std::optional(ToolKind::measureLength));
        QCOMPARE(ToolKindInfo::tool(MarkupKind::snip), std::optional(ToolKind::snip));
        QCOMPARE(ToolKindInfo::tool(MarkupKind::groupFrame), std::nullopt);
        // Stored names are matched exactly: "Select" with a capital is refused, while
        // "textHighlight" matches its case.
        QCOMPARE(enumFromStoredName<ToolKind>(u"Select"), std::nullopt);
        QCOMPARE(enumFromStoredName<ToolKind>(u"textHighlight"), std::optional(ToolKind::textHighlight));
    }

    void settingsRead_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QVariant>("expected");
        // An invalid QVariant marks a row where nothing is written, so the reader sees the key as
        // absent.
        const QVariant absent;
        // 20 is not accepted as a step and reads as the 15 degree fallback, while 22.5 is kept as
        // stored.
        QTest::newRow("angle step 20 gives 15")
            << AppSettings::angleLockStepDegreesKey << QVariant(20) << QVariant(15.0);
        QTest::newRow("angle step 22.5 stays")
            << AppSettings::angleLockStepDegreesKey << QVariant(22.5) << QVariant(22.5);
        QTest::newRow("angle step absent gives 15") << AppSettings::angleLockStepDegreesKey << absent << QVariant(15.0);
        QTest::newRow("snapping absent is on") << AppSettings::snapToLineworkKey << absent << QVariant(true);
        QTest::newRow("snapping stored off") << AppSettings::snapToLineworkKey << QVariant(false) << QVariant(false);
        // An unknown symbol name such as "star" falls back to CountSymbol::cross. Symbols are
        // compared as ints because the row columns hold QVariants.
        QTest::newRow("count symbol unknown gives cross")
            << ToolDefaults::countSymbolDefaultKey << QVariant(QStringLiteral("star"))
            << QVariant(int(CountSymbol::cross));
        QTest::newRow("count symbol stored")
            << ToolDefaults::countSymbolDefaultKey << QVariant(QStringLiteral("diamond"))
            << QVariant(int(CountSymbol::diamond));
        // Only a real bool counts for the header-row flag. The text "false" is not read as false,
        // and the default true is returned.
        QTest::newRow("header row as text gives true")
            << ToolDefaults::tableHasHeaderRowDefaultKey << QVariant(QStringLiteral("false")) << QVariant(true);
        QTest::newRow("header row stored off")
            << ToolDefaults::tableHasHeaderRowDefaultKey << QVariant(false) << QVariant(false);
    }

    void settingsRead()
    {
        QFETCH(QString, key);
        QFETCH(QVariant, stored);
        QFETCH(QVariant, expected);
        // Absent rows skip the write. Since init() removed the key, the reader then takes its
        // fallback path.
        if (stored.isValid())
            AppSettings::instance().setValue(key, stored);
        QVariant read;
        // Each key is routed to the reader that owns it. The final else serves the table header
        // key, so a row with any other key needs its own branch here.
        if (key == AppSettings::angleLockStepDegreesKey)
            read = CanvasController::angleLockStep();
        else if (key == AppSettings::snapToLineworkKey)
            read = CanvasController::snapsToLinework();
        else if (key == ToolDefaults::countSymbolDefaultKey)
            read = int(ToolDefaults::countSymbol());
        else
            read = ToolDefaults::tableHasHeaderRow();
        QCOMPARE(read, expected);
    }

    void builtInStylesAndFontSizes()
    {
        // The arrow's built-in style carries a closed arrow ending of size 9 at the end only.
        const MarkupStyle arrow = ToolDefaults::style(ToolKind::arrow);
        QCOMPARE(arrow.endEnding, std::optional(LineEnding{LineEndingShape::closedArrow, 9}));
        QVERIFY(!arrow.startEnding);
        QCOMPARE(ToolDefaults::style(ToolKind::rectangle).lineWidth, 1.5);
        // Text highlights use the highlighter's built-in style exactly, including its 0.4 opacity.
        QCOMPARE(ToolDefaults::style(ToolKind::textHighlight), ToolDefaults::style(ToolKind::highlighter));
        QCOMPARE(ToolDefaults::style(ToolKind::highlighter).opacity, 0.4);
        QCOMPARE(ToolDefaults::fontSize(ToolKind::rectangle), 12.0);
        QCOMPARE(ToolDefaults::fontSize(ToolKind::table), 9.0);
        QCOMPARE(ToolDefaults::fontSize(ToolKind::count), 10.0);
    }

    void storedDefaults_()
    {
        // An entry without a font size falls back to the built-in size, else 12.
        ToolDefaults::setDefault(blue(), std::nullopt, ToolKind::cloud);
        // Worked cases: cloud and line have no built-in font size of their own and read 12. Table
        // keeps its built-in 9, even though the stored entry has no size.
        ToolDefaults::setDefault(blue(), std::nullopt, ToolKind::line);
        ToolDefaults::setDefault(blue(), std::nullopt, ToolKind::table);
        QCOMPARE(ToolDefaults::style(ToolKind::cloud), blue());
        QCOMPARE(ToolDefaults::fontSize(ToolKind::cloud), 12.0);
        QCOMPARE(ToolDefaults::fontSize(ToolKind::line), 12.0);
        QCOMPARE(ToolDefaults::fontSize(ToolKind::table), 9.0);
        // A size given explicitly overrides the built-in size, so arrow reads 16.
        ToolDefaults::setDefault(blue(), 16, ToolKind::arrow);
        QCOMPARE(ToolDefaults::fontSize(ToolKind::arrow), 16.0);

        // Text highlights share the highlighter's entry, both ways.
        ToolDefaults::setDefault(blue(), std::nullopt, ToolKind::textHighlight);
        // The write for textHighlight lands under the "highlighter" member, and no "textHighlight"
        // member is created.
        QVERIFY(storedDefaults().contains(QStringLiteral("highlighter")));
        QVERIFY(!storedDefaults().contains(QStringLiteral("textHighlight")));
        QCOMPARE(ToolDefaults::style(ToolKind::highlighter), blue());
    }

    void unreadableMembersStay()
    {
        // A member named after no tool and one whose style does not read: both kept as they
        // are through a later write, and only the broken one falls back to the built-in style.
        QJsonObject stored;
        stored.insert(QStringLiteral("someoneElse"), QJsonObject{{QStringLiteral("x"), 1}});
        stored.insert(QStringLiteral("rectangle"), QJsonObject{{QStringLiteral("style"), QStringLiteral("red")}});
        QJsonObject pen;
        pen.insert(QStringLiteral("style"), blue().toJson());
        stored.insert(QStringLiteral("pen"), pen);
        // The whole set of defaults is one JSON text stored as a string, so the test writes the
        // serialized document directly.
        AppSettings::instance().setValue(ToolDefaults::toolStyleDefaultsKey,
                                         QString::fromUtf8(QJsonDocument(stored).toJson()));
        // "rectangle" holds a string where a style object is expected, so its read falls back to
        // builtIn(rectangle).style.
        QCOMPARE(ToolDefaults::style(ToolKind::rectangle), ToolDefaults::builtIn(ToolKind::rectangle).style);
        QCOMPARE(ToolDefaults::style(ToolKind::pen), blue());

        // Writing one tool's entry rewrites the whole stored object. The checks below show the
        // unknown member and the unreadable one survive byte for byte beside the new ellipse
        // entry.
        ToolDefaults::setDefault(blue(), 10, ToolKind::ellipse);
        const QJsonObject after = storedDefaults();
        QCOMPARE(after.value(QStringLiteral("someoneElse")), stored.value(QStringLiteral("someoneElse")));
        QCOMPARE(after.value(QStringLiteral("rectangle")), stored.value(QStringLiteral("rectangle")));
        QCOMPARE(ToolDefaults::style(ToolKind::pen), blue());
        QCOMPARE(ToolDefaults::style(ToolKind::ellipse), blue());

        // Not JSON at all reads as empty.
        AppSettings::instance().setValue(ToolDefaults::toolStyleDefaultsKey, QStringLiteral("{oops"));
        // Once the whole text fails to parse, pen loses its stored blue style and reads the
        // built-in one.
        QCOMPARE(ToolDefaults::style(ToolKind::pen), ToolDefaults::builtIn(ToolKind::pen).style);
    }

    void countDefaultsInPagePoints()
    {
        // Before any write there is no stored size, and the reader returns nullopt instead of a
        // number.
        QCOMPARE(ToolDefaults::countSymbolSizePoints(), std::nullopt);
        ToolDefaults::setCountDefaults(CountSymbol::square, 8.5);
        QCOMPARE(ToolDefaults::countSymbol(), CountSymbol::square);
        QCOMPARE(ToolDefaults::countSymbolSizePoints(), std::optional(8.5));
        // The symbol is stored by its name, "square", not by its enum value, which matches how
        // settingsRead feeds names such as "diamond".
        QCOMPARE(AppSettings::instance().value(ToolDefaults::countSymbolDefaultKey).toString(),
                 QStringLiteral("square"));
    }
};

// QTEST_MAIN supplies main() and runs each private slot in turn. The .moc include is needed
// because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestToolDefaults)
#include "TestToolDefaults.moc"
