/*
 * Checks MeasurementCSV, which turns markups into comma-separated rows under the header Sheet,
 * Type, Number, Label, Text, Value, Unit, Thickness. The helpers build measurement, callout and
 * noted-cloud markups. rowOf runs csv on one markup and strips the header and the final line feed,
 * so each case compares a single data row. The cases cover rounding and units, volumes, quoting,
 * which markups give a row at all, and the order in which rows are sorted.
 */
#include "Export/MeasurementCSV.h"

#include <QTest>

#include <clocale>
#include <cstdio>

namespace {

// 1,234.6 mm along a line at 1 mm per point.
const QList<PagePoint> longLine{{0, 0}, {1234.6, 0}};
// 100 × 100 points: 10,000 square points.
const QList<PagePoint> square100{{0, 0}, {100, 0}, {100, 100}, {0, 100}};

// The value scales with mmPerPoint, and a thickness, when given, turns an area into a volume.
Markup measured(MeasurementType type, const QList<PagePoint>& points, MeasurementUnit unit, qint64 precision,
                double mmPerPoint = 1, std::optional<double> thickness = std::nullopt)
{
    Markup markup;
    markup.kind = MarkupKind::measurement;
    markup.points = points;
    markup.measurement = MeasurementInfo::make(type, mmPerPoint, unit, precision);
    markup.measurement->thicknessMM = thickness;
    return markup;
}

Markup callout(std::optional<qint64> number, std::optional<QString> text = std::nullopt, int page = 0)
{
    Markup markup;
    markup.kind = MarkupKind::callout;
    markup.points = {{0, 0}, {10, 10}};
    markup.number = number;
    markup.text = std::move(text);
    markup.pageIndex = page;
    return markup;
}

Markup notedCloud()
{
    Markup markup;
    markup.kind = MarkupKind::cloud;
    markup.points = {{0, 0}, {50, 0}, {50, 50}, {60, 60}, {90, 80}};
    markup.cloudNoteStart = 3;
    markup.label = QStringLiteral("Rev B");
    markup.text = QStringLiteral("Moved door");
    return markup;
}

// Sheet names count from one, so index 0 prints as S-1.
QString sheetName(int index)
{
    return QStringLiteral("S-%1").arg(index + 1);
}

// The one row the markup gives.
QString rowOf(const Markup& markup)
{
    const QString text = MeasurementCSV::csv({markup}, sheetName);
    const QString head = MeasurementCSV::header() + u'\n';
    // A missing header or final line feed comes back as text that matches no expected row, so the
    // failure shows what went wrong.
    if (!text.startsWith(head) || !text.endsWith(u'\n'))
        return QStringLiteral("<no header or no final line feed>");
    // Strips the header and the trailing line feed, so a quoted field that holds a line feed still
    // stays inside the one row.
    return text.sliced(head.size(), text.size() - head.size() - 1);
}

} // namespace

// Registers Markup so that it can be a QTest data column.
Q_DECLARE_METATYPE(Markup)

class TestMeasurementCSV : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The second run sets a decimal-comma locale; make sure the C library follows it,
        // so that the texts below are checked against it.
        std::setlocale(LC_ALL, "");
        if (qEnvironmentVariable("LC_ALL").startsWith(QStringLiteral("de_DE"))) {
            char buffer[16];
            std::snprintf(buffer, sizeof buffer, "%.1f", 1.5);
            QCOMPARE(QByteArray(buffer), QByteArray("1,5"));
        }
    }

    void rows_data()
    {
        QTest::addColumn<Markup>("markup");
        QTest::addColumn<QString>("row");
        using T = MeasurementType;
        using U = MeasurementUnit;
        // 1234.6 mm with no decimals prints as 1235. In metres, 1.2346 with two decimals prints as
        // 1.23.
        QTest::newRow("length in mm, no decimals")
            << measured(T::length, longLine, U::millimetres, 0) << "S-1,Length,,,,1235,mm,";
        QTest::newRow("length in m, two decimals")
            << measured(T::length, longLine, U::metres, 2) << "S-1,Length,,,,1.23,m,";
        // 125 points at 1 mm per point is exactly 0.125 m, which prints as 0.12.
        QTest::newRow("half rounds to even as printf does")
            << measured(T::length, {{0, 0}, {125, 0}}, U::metres, 2) << "S-1,Length,,,,0.12,m,";
        // A path's length is the sum of its segments: 5 from (0, 0) to (3, 4), then 6.4 up to (3,
        // 10.4), giving 11.4, which prints as 11 because a negative precision means no decimals.
        QTest::newRow("negative precision is none")
            << measured(T::path, {{0, 0}, {3, 4}, {3, 10.4}}, U::millimetres, -2) << "S-1,Path,,,,11,mm,";
        QTest::newRow("too few points measure zero")
            << measured(T::length, {{5, 5}}, U::millimetres, 1) << "S-1,Length,,,,0.0,mm,";
        // 10,000 square points at 2 mm per point is 10,000 × 4 = 40,000 mm².
        QTest::newRow("area") << measured(T::area, square100, U::millimetres, 0, 2) << "S-1,Area,,,,40000,mm²,";
        // At 20 mm per point: 10,000 × 400 = 4,000,000 mm², which is 4 m², printed with three
        // decimals.
        QTest::newRow("area in m²") << measured(T::area, square100, U::metres, 3, 20) << "S-1,Area,,,,4.000,m²,";
        QTest::newRow("zero thickness is an area")
            << measured(T::area, square100, U::millimetres, 0, 1, 0.0) << "S-1,Area,,,,10000,mm²,";
        // 10,000 mm² × 150 mm = 1,500,000 mm³, and the Thickness column repeats 150.
        QTest::newRow("volume") << measured(T::area, square100, U::millimetres, 0, 1, 150.0)
                                << "S-1,Volume,,,,1500000,mm³,150";
        // At 10 mm per point the area is 1,000,000 mm², or 1 m², which multiplied by a 0.0125 m
        // thickness gives 0.0125 m³.
        QTest::newRow("volume in m³, fractional thickness")
            << measured(T::area, square100, U::metres, 4, 10, 12.5) << "S-1,Volume,,,,0.0125,m³,12.5";
        // A count is the number of points, here 7. It has no unit and ignores the precision.
        QTest::newRow("count") << measured(T::count, {{1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {6, 6}, {7, 7}},
                                           U::millimetres, 2)
                               << "S-1,Count,,,,7,,";

        Markup labelled = measured(T::length, longLine, U::millimetres, 0);
        labelled.label = QStringLiteral("Wall");
        labelled.text = QStringLiteral("ignored");
        // When a measurement has both a label and text, the Label column takes the label and the
        // text is dropped.
        QTest::newRow("measurement label wins") << labelled << "S-1,Length,,Wall,,1235,mm,";
        Markup texted = measured(T::length, longLine, U::millimetres, 0);
        texted.text = QStringLiteral("Beam");
        QTest::newRow("measurement text goes to Label") << texted << "S-1,Length,,Beam,,1235,mm,";

        QTest::newRow("callout with number and text")
            << callout(4, QStringLiteral("Check")) << "S-1,Callout,4,,Check,,,";
        // A field holding a comma or a quote is wrapped in quotes, with each inner quote doubled.
        QTest::newRow("comma and quote are quoted") << callout(std::nullopt, QStringLiteral("Say \"hi\", then go"))
                                                    << "S-1,Callout,,,\"Say \"\"hi\"\", then go\",,,";
        QTest::newRow("line feed is quoted") << callout(1, QStringLiteral("a\nb")) << "S-1,Callout,1,,\"a\nb\",,,";
        QTest::newRow("carriage return is quoted")
            << callout(1, QStringLiteral("a\rb")) << "S-1,Callout,1,,\"a\rb\",,,";
        // A leading "=" is written unchanged, without any escaping.
        QTest::newRow("formula signs stay as they are")
            << callout(1, QStringLiteral("=1+2")) << "S-1,Callout,1,,=1+2,,,";
        QTest::newRow("noted cloud") << notedCloud() << "S-1,Cloud,,Rev B,Moved door,,,";
    }

    void rows()
    {
        QFETCH(Markup, markup);
        QFETCH(QString, row);
        QCOMPARE(rowOf(markup), row);
    }

    // None of these gives a row: a pen, a legend measurement, a cloud without a note start, and a
    // cloud whose note start leaves only one point. csv still writes the header line on its own.
    void onlyRowMarkupsCount()
    {
        Markup pen;
        pen.kind = MarkupKind::pen;
        pen.points = {{0, 0}, {1, 1}};
        Markup legend = measured(MeasurementType::legend, {{0, 0}, {10, 10}}, MeasurementUnit::millimetres, 0);
        Markup bareCloud = notedCloud();
        bareCloud.cloudNoteStart.reset();
        Markup shortNote = notedCloud();
        shortNote.cloudNoteStart = 4; // the note's second corner is missing
        const QList<Markup> none{pen, legend, bareCloud, shortNote};
        QVERIFY(!MeasurementCSV::hasRows(none));
        QCOMPARE(MeasurementCSV::csv(none, sheetName),
                 QStringLiteral("Sheet,Type,Number,Label,Text,Value,Unit,Thickness\n"));

        QVERIFY(MeasurementCSV::hasRows(none + QList<Markup>{callout(std::nullopt)}));
        QVERIFY(MeasurementCSV::hasRows(none + QList<Markup>{notedCloud()}));
        // A measurement gives a row whatever the markup's kind.
        Markup countOnShape = measured(MeasurementType::count, {{0, 0}}, MeasurementUnit::millimetres, 0);
        countOnShape.kind = MarkupKind::rectangle;
        QVERIFY(MeasurementCSV::hasRows({countOnShape}));
    }

    // Rows sort by sheet, then by type name, then by number, with numbered rows first, and
    // unnumbered rows by id. In this data the type names fall alphabetically: Callout, Count,
    // Length.
    void sortsBySheetTypeNumberAndId()
    {
        Markup second = callout(2, QStringLiteral("two"));
        Markup first = callout(1, QStringLiteral("one"));
        Markup unnumbered = callout(std::nullopt, QStringLiteral("none"));
        Markup laterSheet = measured(MeasurementType::area, square100, MeasurementUnit::millimetres, 0);
        laterSheet.pageIndex = 1;
        Markup length = measured(MeasurementType::length, longLine, MeasurementUnit::millimetres, 0);
        Markup count = measured(MeasurementType::count, {{0, 0}}, MeasurementUnit::millimetres, 0);
        Markup idB = callout(std::nullopt, QStringLiteral("id b"));
        idB.id = QUuid(QStringLiteral("{bbbbbbbb-0000-0000-0000-000000000000}"));
        // The unnumbered callout gets the id that sorts first, so it must come before idB even
        // though it comes later in the input.
        unnumbered.id = QUuid(QStringLiteral("{aaaaaaaa-0000-0000-0000-000000000000}"));

        const QString text =
            MeasurementCSV::csv({laterSheet, length, idB, unnumbered, second, count, first}, sheetName);
        const QString expected = QStringLiteral("Sheet,Type,Number,Label,Text,Value,Unit,Thickness\n"
                                                "S-1,Callout,1,,one,,,\n"
                                                "S-1,Callout,2,,two,,,\n"
                                                "S-1,Callout,,,none,,,\n"
                                                "S-1,Callout,,,id b,,,\n"
                                                "S-1,Count,,,,1,,\n"
                                                "S-1,Length,,,,1235,mm,\n"
                                                "S-2,Area,,,,10000,mm²,\n");
        QCOMPARE(text, expected);
        // UTF-8 without a byte-order mark: the superscript two is its two bytes.
        const QByteArray bytes = text.toUtf8();
        QVERIFY(bytes.startsWith("Sheet,"));
        QVERIFY(bytes.contains("mm\xC2\xB2,\n"));
    }
};

QTEST_APPLESS_MAIN(TestMeasurementCSV)
#include "TestMeasurementCSV.moc"
