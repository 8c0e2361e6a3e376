/*
 * Checks the text that MeasurementLegend::text builds from a sheet's markups. The text is a fixed
 * "Measurements" heading followed either by a line saying there are none or by one line per
 * measurement. The helper measured gives each markup a measurement of the chosen type, with a
 * factor of 2 and the chosen unit. The tests compare whole strings and feed the same markups in
 * more than one order, to show that the output does not depend on input order.
 */
#include "MarkupModel/Markup.h"
#include "Measurement/MeasurementLegend.h"
#include "TestMarkups.h"
#include "TestMetaTypes.h"

#include <QTest>

#include <algorithm>

namespace {

Markup measured(MeasurementType type, const QList<PagePoint>& points,
                MeasurementUnit unit = MeasurementUnit::millimetres, const QString& uuid = QString())
{
    Markup markup = makeMarkup(MarkupKind::measurement, points);
    // An empty uuid keeps whatever id makeMarkup gave, which these tests do not know, so only the
    // tests that order by id pass one.
    if (!uuid.isEmpty())
        markup.id = QUuid(uuid);
    markup.measurement = MeasurementInfo::make(type, 2, unit);
    return markup;
}

} // namespace

class TestMeasurementLegend : public QObject
{
    Q_OBJECT

private slots:
    void aSheetWithoutMeasurementsHasTheEmptyText_data()
    {
        QTest::addColumn<QList<Markup>>("markups");
        QTest::newRow("nothing") << QList<Markup>();
        // A legend markup is not listed itself, even when it carries its own measurement text, so
        // a sheet holding only legends and plain markups still reads as empty.
        Markup legend = measured(MeasurementType::legend, {{0, 0}, {50, 20}});
        legend.text = QStringLiteral("Measurements\nLength — 20 mm");
        QTest::newRow("legends and other markups only")
            << QList<Markup>{legend, rectangleMarkup(0, 10, 10), textMarkup(0, {0, 0, 40, 20}, QStringLiteral("Note"))};
    }

    void aSheetWithoutMeasurementsHasTheEmptyText()
    {
        QFETCH(QList<Markup>, markups);
        QCOMPARE(MeasurementLegend::text(markups), QStringLiteral("Measurements\nNo measurements on this sheet"));
    }

    // One line per measurement: areas, counts, lengths and paths in that order, each
    // under its name or its type word, with its own value; no trailing line feed.
    void linesAreNamedValuedAndOrderedByTypeThenId()
    {
        // The expected values read every page unit as 2 mm: this 100-unit length gives 200 mm, and
        // the path's 10 + 10 units give 40 mm.
        Markup length = measured(MeasurementType::length, {{0, 0}, {100, 0}});
        Markup slab =
            measured(MeasurementType::area, {{0, 0}, {1000, 0}, {1000, 500}, {0, 500}}, MeasurementUnit::metres);
        slab.text = QStringLiteral("Slab");
        // With a thickness the area is shown as a volume: 1000 × 500 units at 2 mm each is 2 m²,
        // and 2 m² times 0.2 m is 0.40 m³.
        slab.measurement->thicknessMM = 200;
        Markup count = measured(MeasurementType::count, QList<PagePoint>(12, PagePoint{5, 5}));
        Markup path = measured(MeasurementType::path, {{0, 0}, {10, 0}, {10, 10}});
        path.text = QString(); // an empty name reads as the type word
        Markup plainArea = measured(MeasurementType::area, {{0, 0}, {10, 0}, {10, 10}}, MeasurementUnit::metres);
        // A thickness of zero keeps this an area: the triangle's 50 square units are 200 mm²,
        // which rounds to 0.00 m².
        plainArea.measurement->thicknessMM = 0;

        const QString expected = QStringLiteral("Measurements\n"
                                                "Slab — 0.40 m³\n"
                                                "Area — 0.00 m²\n"
                                                "Count — 12\n"
                                                "Length — 200 mm\n"
                                                "Path — 40 mm");
        // Areas sort by id between themselves: fix the ids so the order is known.
        slab.id = QUuid(QStringLiteral("{00000000-0000-0000-0000-00000000000a}"));
        plainArea.id = QUuid(QStringLiteral("{00000000-0000-0000-0000-00000000000b}"));
        QList<Markup> markups{path, plainArea, count, length, slab};
        QCOMPARE(MeasurementLegend::text(markups), expected);
        // Reversing the list feeds the same markups in the opposite order, and the text must not
        // change.
        std::reverse(markups.begin(), markups.end());
        QCOMPARE(MeasurementLegend::text(markups), expected);
        QVERIFY(!MeasurementLegend::text(markups).endsWith(QLatin1Char('\n')));
    }

    // Two unnamed lengths are ordered by their ids, whatever order they come in.
    void lengthsOfOneTypeSortById()
    {
        // The id starting with 9 sorts before the one starting with a, so the 20-unit length (40
        // mm) is listed before the 10-unit one (20 mm).
        const Markup lowLetter = measured(MeasurementType::length, {{0, 0}, {10, 0}}, MeasurementUnit::millimetres,
                                          QStringLiteral("{a0000000-0000-0000-0000-000000000000}"));
        const Markup highDigit = measured(MeasurementType::length, {{0, 0}, {20, 0}}, MeasurementUnit::millimetres,
                                          QStringLiteral("{90000000-0000-0000-0000-000000000000}"));
        const QString expected = QStringLiteral("Measurements\nLength — 40 mm\nLength — 20 mm");
        QCOMPARE(MeasurementLegend::text({lowLetter, highDigit}), expected);
        QCOMPARE(MeasurementLegend::text({highDigit, lowLetter}), expected);
    }
};

QTEST_GUILESS_MAIN(TestMeasurementLegend)
#include "TestMeasurementLegend.moc"
