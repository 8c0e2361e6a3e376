// Each row of the properties bar built over a real drawing for the markups it serves, so
// that they can be looked at: with AMBRELITH_SCREENSHOT_DIR set (under Xvfb) the rows and
// the pane are saved as pictures. Without it the rows are still built and checked to
// show their parts.
#include "PropertiesRowPane.h"
#include "Screenshots.h"
#include "TestData.h"

#include "Properties/LineTextControls.h"
#include "Properties/MeasurementControls.h"
#include "Properties/TextControls.h"
#include "Properties/TriangleControls.h"

#include "Measurement/PageCalibration.h"

#include <QLabel>

namespace {

// Path of the drawing every case opens its pane over, resolved through testdata::path.
QString drawing()
{
    return testdata::path("drawings/interior-plan_A101_A2.pdf");
}

// Real millimetres per page point at 1:50, the paper millimetres per point times 50. It is used
// both to calibrate the pane and as each measurement's own scale, so the two always agree.
const double atFifty = PageCalibration::paperMMPerPoint * 50;

// Builds a red measurement markup, 1.5 wide, over the given points, in metres. A legend gets 0 as
// its scale; every other type carries atFifty.
Markup picturedMeasurement(MeasurementType type, const QList<PagePoint>& points)
{
    Markup markup = makeMarkup(MarkupKind::measurement, points);
    markup.style.color = MarkupColor{0.85, 0.1, 0.1, 1};
    markup.style.lineWidth = 1.5;
    markup.measurement =
        MeasurementInfo::make(type, type == MeasurementType::legend ? 0 : atFifty, MeasurementUnit::metres);
    return markup;
}

// One case: name tags the data row and names the saved pictures. markup builds the markup anew on
// each run, so no case shares state with another.
struct Picture
{
    const char* name;
    std::function<Markup()> markup;
};

// A function-local static, built on the first call. The data function and the test function then
// read the same cases by index.
const QList<Picture>& pictures()
{
    static const QList<Picture> list = {
        {"text-box",
         [] {
             Markup m =
                 textMarkup(0, PageRect{700, 600, 180, 40}, QStringLiteral("Check the door swing\nwith the client"));
             m.style.color = MarkupColor{0.16, 0.32, 0.85, 1};
             m.style.borderColor = m.style.color;
             m.style.textBold = true;
             return m;
         }},
        {"callout",
         [] {
             Markup m =
                 textMarkup(0, PageRect{700, 600, 150, 30}, QStringLiteral("New partition"), MarkupKind::callout);
             // The callout's leader: two points appended after the points that textMarkup gave the
             // box.
             m.points += QList<PagePoint>{{620, 520}, {660, 560}};
             m.style.color = MarkupColor{0.85, 0.1, 0.1, 1};
             m.fontSize = 14;
             return m;
         }},
        {"line-with-line-text",
         [] {
             Markup m = makeMarkup(MarkupKind::line, {{500, 500}, {1000, 560}});
             m.style.color = MarkupColor{0, 0.55, 0.24, 1};
             m.style.lineText = LineText{QStringLiteral("SW"), 80, 9};
             return m;
         }},
        {"length",
         [] {
             Markup m = picturedMeasurement(MeasurementType::length, {{500, 500}, {900, 500}});
             m.text = QStringLiteral("Corridor");
             return m;
         }},
        {"area-with-depth",
         [] {
             Markup m = picturedMeasurement(MeasurementType::area, {{500, 400}, {800, 400}, {800, 650}, {500, 650}});
             // A 150 mm thickness gives the area the depth its case name speaks of.
             m.measurement->thicknessMM = 150;
             m.text = QStringLiteral("Slab S1");
             return m;
         }},
        {"count",
         [] {
             Markup m = picturedMeasurement(MeasurementType::count, {{500, 500}, {560, 520}, {640, 480}});
             m.measurement->symbol = CountSymbol::circle;
             return m;
         }},
        {"legend",
         [] {
             Markup m = picturedMeasurement(MeasurementType::legend, {{500, 500}, {700, 560}});
             m.text = QStringLiteral("Corridor  12.35 m");
             m.fontSize = 10;
             return m;
         }},
        {"triangle",
         [] {
             Markup m = makeMarkup(MarkupKind::triangle, {{500, 400}, {800, 600}, {500, 600}});
             m.style.color = MarkupColor{0.5, 0.2, 0.75, 1};
             // The triangle's spec starts from its page sides at the 1:50 scale. trianglePageSides
             // is dereferenced, so the three points must yield sides.
             m.triangle = Markup::triangleInitialSpec(*m.trianglePageSides(), atFifty);
             return m;
         }},
    };
    return list;
}

} // namespace

class TestPropertiesRowPictures : public QObject
{
    Q_OBJECT

private slots:
    // One data row per case, tagged with its name and carrying only its index into pictures().
    void eachRowOverADrawing_data()
    {
        QTest::addColumn<int>("index");
        for (int i = 0; i < pictures().size(); ++i)
            QTest::newRow(pictures().at(i).name) << i;
    }

    void eachRowOverADrawing()
    {
        QFETCH(int, index);
        // Each run gets a fresh pane over the drawing, calibrated at 1:50 like the measurements.
        PropertiesRowPane p(drawing());
        p.calibrate(atFifty);
        const Markup markup = p.add(pictures().at(index).markup());
        QWidget* row = nullptr;
        // The first appliesTo that accepts picks the row, in this order: triangle, measurement,
        // line text, then text for all the rest. A markup that more than one accepts gets the
        // earlier row.
        if (TriangleControls::appliesTo(markup))
            row = p.show<TriangleControls>();
        else if (MeasurementControls::appliesTo(markup))
            row = p.show<MeasurementControls>();
        else if (LineTextControls::appliesTo(markup))
            row = p.show<LineTextControls>();
        else
            row = p.show<TextControls>();
        QVERIFY(row);
        // A width over 60 and a height of at least 16 show that the row was laid out with visible
        // parts.
        QVERIFY(row->width() > 60);
        QVERIFY(row->height() >= 16);
        // The row fits one line of the bar.
        QVERIFY2(row->height() < 40, qPrintable(QString::number(row->height())));
        const QString name = QString::fromLatin1(pictures().at(index).name);
        // Files are named by case, so the legend case saves "row-legend.png" of the host and
        // "pane-legend.png" of the pane's view.
        Screenshots::save(p.host, QStringLiteral("row-") + name + QStringLiteral(".png"));
        Screenshots::save(p.pane.view.get(), QStringLiteral("pane-") + name + QStringLiteral(".png"));
    }
};

QTEST_MAIN(TestPropertiesRowPictures)
#include "TestPropertiesRowPictures.moc"
