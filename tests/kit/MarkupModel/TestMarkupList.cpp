/*
 * Tests how markups are shown and ordered in a list. listTypeName gives a name built from the kind
 * and its detail fields. listText flattens the text into one line, and listTextShown cuts that
 * line to listTextShownLength with an ellipsis, never splitting a character. listLabel, listValue
 * and listNumber supply the other columns, and matchesListFilter searches them. Markup::markupList
 * filters first and then sorts by type, sheet or text, with ties broken by sheet and then by id.
 * Helpers build markups with a chosen kind, page and text, measurements at 1 mm per point, and
 * markups with fixed ids.
 */
#include "MarkupModel/Markup.h"
#include "TestMetaTypes.h"
#include "TextCutCases.h"

#include <QTest>

#include <algorithm>

using OptionalText = std::optional<QString>;

namespace {

// Every Markup gets a random id, so tests that check order replace it through withId.
Markup markupOf(MarkupKind kind, qint64 page = 0, OptionalText text = std::nullopt)
{
    Markup markup;
    markup.kind = kind;
    markup.pageIndex = page;
    markup.text = text;
    return markup;
}

// A polyline measurement at 1 mm per point, in millimetres, with precision 0. For example, a
// length from (0,0) to (3,4) reads as "5 mm".
Markup measured(MeasurementType type, const QList<PagePoint>& points = {}, std::optional<double> thickness = {})
{
    Markup markup = markupOf(MarkupKind::polyline);
    markup.points = points;
    MeasurementInfo info;
    info.type = type;
    info.mmPerPoint = 1;
    info.unit = MeasurementUnit::millimetres;
    info.precision = 0;
    info.thicknessMM = thickness;
    markup.measurement = info;
    return markup;
}

Markup withId(Markup markup, const char* id)
{
    markup.id = QUuid::fromString(QLatin1String(id));
    return markup;
}

QStringList namesOf(const QList<Markup>& markups)
{
    QStringList names;
    for (const Markup& markup : markups)
        names.append(markup.listTypeName());
    return names;
}

QList<QUuid> ids(const QList<Markup>& markups)
{
    QList<QUuid> result;
    for (const Markup& markup : markups)
        result.append(markup.id);
    return result;
}

} // namespace

class TestMarkupList : public QObject
{
    Q_OBJECT

private slots:
    // Stored names are lower case and matched case-sensitively, so u"Text" finds nothing. Display
    // names are capitalised, and there are exactly three sort cases.
    void sortNames()
    {
        QCOMPARE(storedName(MarkupListSort::type), QStringLiteral("type"));
        QCOMPARE(displayName(MarkupListSort::sheet), QStringLiteral("Sheet"));
        QCOMPARE(enumFromStoredName<MarkupListSort>(u"text"), std::optional(MarkupListSort::text));
        QVERIFY(!enumFromStoredName<MarkupListSort>(u"Text"));
        QCOMPARE(allCases<MarkupListSort>().size(), 3u);
    }

    // A name can depend on more than the kind. An area with a 150 mm thickness is named "Volume",
    // while a thickness of 0 stays "Area". An unknown symbol, rebar shape or section falls back to
    // the kind's own name. A table with no grid is named 3×3. A grid with two columns and no rows
    // is named 1×2, so an empty row list still counts as one row.
    void typeNames_data()
    {
        QTest::addColumn<Markup>("markup");
        QTest::addColumn<QString>("name");
        QTest::newRow("length on a polyline") << measured(MeasurementType::length) << QStringLiteral("Length");
        QTest::newRow("area") << measured(MeasurementType::area, {}, 0.0) << QStringLiteral("Area");
        QTest::newRow("volume") << measured(MeasurementType::area, {}, 150.0) << QStringLiteral("Volume");
        QTest::newRow("legend") << measured(MeasurementType::legend) << QStringLiteral("Legend");
        QTest::newRow("pen") << markupOf(MarkupKind::pen) << QStringLiteral("Pen");
        QTest::newRow("measurement kind without a measurement")
            << markupOf(MarkupKind::measurement) << QStringLiteral("Measurement");
        Markup symbol = markupOf(MarkupKind::symbol);
        symbol.symbolName = QStringLiteral("no-such-symbol");
        QTest::newRow("unknown symbol") << symbol << QStringLiteral("Symbol");
        Markup rebar = markupOf(MarkupKind::rebar);
        rebar.rebarShape = QStringLiteral("ZZ");
        QTest::newRow("unknown rebar shape") << rebar << QStringLiteral("Rebar");
        Markup steel = markupOf(MarkupKind::steelProfile);
        steel.profileDesignation = QStringLiteral("none");
        QTest::newRow("unknown section") << steel << QStringLiteral("Steel profile");
        QTest::newRow("table without a grid") << markupOf(MarkupKind::table) << QStringLiteral("Table 3\u00D73");
        Markup flat = markupOf(MarkupKind::table);
        flat.table = TableGrid{{0.5, 0.5}, {}, {}, std::nullopt};
        QTest::newRow("table without rows") << flat << QStringLiteral("Table 1\u00D72");
        Markup cloud = markupOf(MarkupKind::cloud);
        cloud.points = {{0, 0}, {10, 0}, {10, 10}, {20, 20}, {30, 30}};
        QTest::newRow("cloud") << cloud << QStringLiteral("Cloud");
        // The previous row already holds its own copy of cloud, so the two rows differ only in
        // cloudNoteStart.
        cloud.cloudNoteStart = 3;
        QTest::newRow("cloud with a note") << cloud << QStringLiteral("Cloud note");
        QTest::newRow("group frame") << markupOf(MarkupKind::groupFrame) << QStringLiteral("Group frame");
        QTest::newRow("text highlight") << markupOf(MarkupKind::textHighlight) << QStringLiteral("Highlight");
    }
    void typeNames()
    {
        QFETCH(Markup, markup);
        QFETCH(QString, name);
        QCOMPARE(markup.listTypeName(), name);
    }

    // Each line is trimmed and blank lines are dropped, so the example becomes "Check beam" and
    // "size" joined by a spaced middle dot. For a table, only the first row's cells are joined.
    // The empty cell is left out, the blank cell is kept untrimmed, and "second row" in cell 3 is
    // not shown.
    void listTexts_data()
    {
        QTest::addColumn<Markup>("markup");
        QTest::addColumn<OptionalText>("expected");
        QTest::newRow("lines trimmed, empty ones dropped")
            << markupOf(MarkupKind::text, 0, QStringLiteral("  Check beam \n\n\tsize  "))
            << OptionalText(QStringLiteral("Check beam \u00B7 size"));
        QTest::newRow("only blanks") << markupOf(MarkupKind::text, 0, QStringLiteral("  \n \t\n")) << OptionalText();
        QTest::newRow("no text") << markupOf(MarkupKind::callout) << OptionalText();
        Markup table = markupOf(MarkupKind::table);
        table.table = TableGrid::uniform(3, 2, std::nullopt);
        table.table->cells[0].text = QStringLiteral("Mark");
        table.table->cells[1].text = QString();
        table.table->cells[2].text = QStringLiteral("  ");
        table.table->cells[3].text = QStringLiteral("second row");
        QTest::newRow("table: first row, untrimmed") << table << OptionalText(QStringLiteral("Mark \u00B7   "));
        QTest::newRow("default table") << markupOf(MarkupKind::table) << OptionalText();
    }
    void listTexts()
    {
        QFETCH(Markup, markup);
        QFETCH(OptionalText, expected);
        // Both calls are checked because a text this short must be shown uncut.
        QCOMPARE(markup.listText(), expected);
        QCOMPARE(markup.listTextShown(), expected);
    }
    // The rows cover several ways a text can run long. One is a single word far over the limit.
    // Another is many lines that flatten into one long line. A third has thousands of blank lines,
    // which must be dropped before the cut. The surrogate row places the first pair at code units
    // L-1 and L, where L is listTextShownLength, so a cut after L units would split it. The last
    // row sits exactly at the limit and must not be cut.
    void longTextsShowTheirBeginning_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("a 2,000,000-character word") << QString(2'000'000, QLatin1Char('W'));
        QTest::newRow("200,000 lines") << QStringLiteral(" line\t\n\n").repeated(200'000);
        QTest::newRow("blank lines before the words") << QStringLiteral(" \n").repeated(3000) + QString(800, u'x');
        QString pairs = QString(Markup::listTextShownLength - 1, u'a');
        for (int i = 0; i < 300; ++i)
            pairs += QString::fromUcs4(U"\U0001F4D0");
        QTest::newRow("a pair of surrogates at the cut") << pairs;
        QTest::newRow("just short enough") << QString(Markup::listTextShownLength, u'q');
    }
    // A row shows the beginning of the list text with an ellipsis, never half a character;
    // the filter still looks in the whole text.
    void longTextsShowTheirBeginning()
    {
        QFETCH(QString, text);
        const Markup markup = markupOf(MarkupKind::text, 0, text);
        const QString whole = markup.listText().value();
        const QString shown = markup.listTextShown().value();
        if (whole.size() <= Markup::listTextShownLength) {
            QCOMPARE(shown, whole);
            return;
        }
        QVERIFY(shown.endsWith(QChar(0x2026)));
        const QString kept = shown.chopped(1);
        // One unit short of the limit happens only when keeping L units would end on a high
        // surrogate, as in the surrogate row.
        QVERIFY(kept.size() == Markup::listTextShownLength || kept.size() == Markup::listTextShownLength - 1);
        QVERIFY(whole.startsWith(kept));
        QVERIFY(!kept.back().isHighSurrogate());
        // The last 12 characters lie past the cut, so this match shows that the filter searches
        // listText, not the shown text.
        QVERIFY(markup.matchesListFilter(whole.right(12)));
    }

    void theCutKeepsEveryCharacterWhole_data()
    {
        // Each row gives a text and the number of UTF-16 units that should be kept before the
        // ellipsis.
        TextCutCases::addColumns();
        TextCutCases::addRows(int(Markup::listTextShownLength));
    }

    // The list text is cut between characters: a character that the cut would split (a
    // surrogate pair, a letter and its marks, a flag, an emoji sequence) is left out whole.
    void theCutKeepsEveryCharacterWhole()
    {
        QFETCH(QString, text);
        QFETCH(int, kept);
        const Markup markup = markupOf(MarkupKind::text, 0, text);
        // When every unit is kept, the text is shown whole with no ellipsis; otherwise the first
        // kept units are followed by U+2026.
        QCOMPARE(markup.listTextShown(), OptionalText(kept == text.size() ? text : text.left(kept) + QChar(0x2026)));
    }

    // An empty label on a measurement falls back to its text, but a non-empty label wins. A plain
    // text markup gets no label from its text. A count's value is the number of its points, here 7
    // default points. Legends and unmeasured lines have no value, and listNumber appears only once
    // number is set.
    void labelsValuesAndNumbers()
    {
        Markup length = measured(MeasurementType::length, {{0, 0}, {3, 4}});
        length.label = QString();
        length.text = QStringLiteral("Beam");
        QCOMPARE(length.listLabel(), OptionalText(QStringLiteral("Beam")));
        length.label = QStringLiteral("B1");
        QCOMPARE(length.listLabel(), OptionalText(QStringLiteral("B1")));
        QCOMPARE(length.listValue(), OptionalText(QStringLiteral("5 mm")));
        QCOMPARE(markupOf(MarkupKind::text, 0, QStringLiteral("note")).listLabel(), OptionalText());

        QCOMPARE(measured(MeasurementType::count, QList<PagePoint>(7)).listValue(), OptionalText(QStringLiteral("7")));
        QCOMPARE(measured(MeasurementType::legend).listValue(), OptionalText());
        QCOMPARE(markupOf(MarkupKind::line).listValue(), OptionalText());

        Markup callout = markupOf(MarkupKind::callout);
        QCOMPARE(callout.listNumber(), OptionalText());
        callout.number = 42;
        QCOMPARE(callout.listNumber(), OptionalText(QStringLiteral("42")));
    }

    // A search that is all whitespace matches everything. Otherwise the search is trimmed and
    // matched in any case against the type name, the list text across joined lines, the number,
    // the label and the value. Accents are not folded, so "facade" does not find "Façade".
    void filter_data()
    {
        QTest::addColumn<Markup>("markup");
        QTest::addColumn<QString>("search");
        QTest::addColumn<bool>("matches");
        const Markup rectangle = markupOf(MarkupKind::rectangle);
        QTest::newRow("blank search") << markupOf(MarkupKind::line) << QStringLiteral(" \t ") << true;
        QTest::newRow("type name, any case") << rectangle << QStringLiteral("  rECt ") << true;
        QTest::newRow("not in the type") << rectangle << QStringLiteral("ellipse") << false;
        QTest::newRow("list text") << markupOf(MarkupKind::text, 0, QStringLiteral("Check\nbeam"))
                                   << QStringLiteral("BEAM") << true;
        Markup callout = markupOf(MarkupKind::callout);
        callout.number = 317;
        QTest::newRow("number") << callout << QStringLiteral("317") << true;
        Markup labelled = markupOf(MarkupKind::arrow);
        labelled.label = QStringLiteral("Rect-1");
        QTest::newRow("label") << labelled << QStringLiteral("rect") << true;
        QTest::newRow("value") << measured(MeasurementType::length, {{0, 0}, {3, 4}}) << QStringLiteral("5 MM") << true;
        QTest::newRow("diacritics count")
            << markupOf(MarkupKind::text, 0, QStringLiteral("Façade")) << QStringLiteral("facade") << false;
    }
    void filter()
    {
        QFETCH(Markup, markup);
        QFETCH(QString, search);
        QFETCH(bool, matches);
        QCOMPARE(markup.matchesListFilter(search), matches);
    }

    void sortingByType()
    {
        Markup noteCloud = markupOf(MarkupKind::cloud);
        noteCloud.points = {{0, 0}, {10, 0}, {10, 10}, {20, 20}, {30, 30}};
        noteCloud.cloudNoteStart = 3;
        const QList<Markup> markups{noteCloud, markupOf(MarkupKind::cloud), markupOf(MarkupKind::callout),
                                    measured(MeasurementType::area)};
        // "Cloud" sorts before "Cloud note" because a name that is a prefix of another comes
        // first.
        QCOMPARE(namesOf(Markup::markupList(markups, MarkupListSort::type, QString())),
                 (QStringList{QStringLiteral("Area"), QStringLiteral("Callout"), QStringLiteral("Cloud"),
                              QStringLiteral("Cloud note")}));
        // Upper case before lower case; equal names by sheet.
        const Markup late = withId(markupOf(MarkupKind::line, 3), "00000000-0000-0000-0000-000000000001");
        // Both lines share the name "Line", so sheet decides: page 1 comes before page 3 even
        // though its id is larger.
        const Markup early = withId(markupOf(MarkupKind::line, 1), "00000000-0000-0000-0000-000000000002");
        const QList<Markup> sorted = Markup::markupList({late, early}, MarkupListSort::type, QString());
        QCOMPARE(ids(sorted), (QList<QUuid>{early.id, late.id}));
    }

    void sortingBySheet()
    {
        const Markup a = withId(markupOf(MarkupKind::line, 0), "b0000000-0000-0000-0000-000000000000");
        const Markup b = withId(markupOf(MarkupKind::line, 0), "a0000000-0000-0000-0000-000000000000");
        const Markup c = withId(markupOf(MarkupKind::line, -1), "f0000000-0000-0000-0000-000000000000");
        // Page -1 comes first. The two page-0 lines tie on sheet and are ordered by id, a0… before
        // b0…, whatever the input order.
        QCOMPARE(ids(Markup::markupList({a, b, c}, MarkupListSort::sheet, QString())),
                 (QList<QUuid>{c.id, b.id, a.id}));
        QCOMPARE(ids(Markup::markupList({b, c, a}, MarkupListSort::sheet, QString())),
                 (QList<QUuid>{c.id, b.id, a.id}));
    }

    void sortingByText()
    {
        const Markup none = withId(markupOf(MarkupKind::line, 0), "00000000-0000-0000-0000-000000000001");
        const Markup banana =
            withId(markupOf(MarkupKind::text, 5, QStringLiteral("Banana")), "00000000-0000-0000-0000-000000000002");
        const Markup apple =
            withId(markupOf(MarkupKind::text, 9, QStringLiteral("apple")), "00000000-0000-0000-0000-000000000003");
        const Markup cherry =
            withId(markupOf(MarkupKind::text, 0, QStringLiteral("cherry")), "00000000-0000-0000-0000-000000000004");
        // Exactly equal texts: by sheet, then identifier.
        const Markup apple2 =
            withId(markupOf(MarkupKind::text, 2, QStringLiteral("apple")), "00000000-0000-0000-0000-000000000005");
        // Text order ignores case, so "apple" comes before "Banana". The two "apple" texts are
        // ordered by sheet (2 before 9), and the markup with no text comes last.
        const QList<QUuid> expected{apple2.id, apple.id, banana.id, cherry.id, none.id};
        QCOMPARE(ids(Markup::markupList({none, banana, apple, cherry, apple2}, MarkupListSort::text, QString())),
                 expected);
        QCOMPARE(ids(Markup::markupList({apple2, cherry, none, apple, banana}, MarkupListSort::text, QString())),
                 expected);
    }

    // Texts that differ only in case are tied and fall through to the sheet order, so the
    // order is a strict weak ordering and does not depend on the input order.
    void textsDifferingInCaseFallThroughToTheSheet()
    {
        const Markup upper =
            withId(markupOf(MarkupKind::text, 4, QStringLiteral("NOTE")), "00000000-0000-0000-0000-000000000001");
        const Markup lower =
            withId(markupOf(MarkupKind::text, 1, QStringLiteral("note")), "00000000-0000-0000-0000-000000000002");
        const Markup mixed =
            withId(markupOf(MarkupKind::text, 1, QStringLiteral("Note")), "00000000-0000-0000-0000-000000000000");
        QList<Markup> markups{upper, lower, mixed};
        // All three texts tie. Sheet 1 comes before sheet 4, and within sheet 1 mixed (id …0)
        // comes before lower (id …1).
        const QList<QUuid> expected{mixed.id, lower.id, upper.id};
        // next_permutation walks up from the smallest arrangement, so sorting by id first makes
        // the loop visit all six input orders.
        std::sort(markups.begin(), markups.end(), [](const Markup& a, const Markup& b) { return a.id < b.id; });
        do {
            QCOMPARE(ids(Markup::markupList(markups, MarkupListSort::text, QString())), expected);
        } while (std::next_permutation(markups.begin(), markups.end(),
                                       [](const Markup& a, const Markup& b) { return a.id < b.id; }));
    }

    void filteringKeepsOnlyMatches()
    {
        const QList<Markup> markups{markupOf(MarkupKind::rectangle), markupOf(MarkupKind::line),
                                    markupOf(MarkupKind::text, 0, QStringLiteral("rectangular opening"))};
        // "rect" matches the rectangle by its type name and the text markup by its list text, but
        // not the line; a blank search keeps all three.
        QCOMPARE(Markup::markupList(markups, MarkupListSort::sheet, QStringLiteral("rect")).size(), 2);
        QCOMPARE(Markup::markupList(markups, MarkupListSort::sheet, QStringLiteral("  ")).size(), 3);
    }
};

// Runs the slots with a QCoreApplication, so the tests need no display.
QTEST_GUILESS_MAIN(TestMarkupList)
#include "TestMarkupList.moc"
