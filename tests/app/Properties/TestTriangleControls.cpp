// The triangle row of the properties bar over a real pane: values typed into its fields,
// the solving case, unit and labels chosen, and the undo steps they leave.
#include "PropertiesRowPane.h"

#include "Properties/MeasurementValueField.h"
#include "Properties/TriangleControls.h"

#include <QLabel>

#include <cmath>

namespace {

// A right triangle: A (100, 100), B (400, 500), C (100, 500); the right angle is at C.
Markup triangle(std::optional<double> mmPerPoint)
{
    // Distances in page units: B to C is 300, C to A is 400, A to B is 500.
    Markup markup = makeMarkup(MarkupKind::triangle, {{100, 100}, {400, 500}, {100, 500}});
    // The spec starts from the page side lengths and the optional mm-per-point scale; the
    // dereference relies on three points giving sides.
    markup.triangle = Markup::triangleInitialSpec(*markup.trianglePageSides(), mmPerPoint);
    return markup;
}

double value(const Markup& markup, TriangleValue key)
{
    return markup.triangleValues().value(key);
}

// Callers fetch the items again after each action, so each check reads the menu as it is then.
const QList<PullDownMenu::Item>& labelItems(TriangleControls* row)
{
    return row->labelsMenu()->items();
}

} // namespace

class TestTriangleControls : public QObject
{
    Q_OBJECT

private slots:
    // field indexes case 1's three keys; index 2 is the angle. Expected 0 means the entry is
    // rejected. A decimal comma is accepted here, unlike in the rotation field; a unit, zero, a
    // negative value and the overflowing 1e999 are rejected.
    void theFieldsTakeTypedValuesAsTheyAreWritten_data()
    {
        QTest::addColumn<int>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<double>("expected"); // 0: ignored
        QTest::newRow("decimal comma") << 2 << QStringLiteral("12,5") << 12.5;
        QTest::newRow("degree sign") << 2 << QStringLiteral("90°") << 90.0;
        QTest::newRow("blanks around") << 0 << QStringLiteral(" 800 ") << 800.0;
        QTest::newRow("a unit after") << 0 << QStringLiteral("1200 mm") << 0.0;
        QTest::newRow("zero") << 1 << QStringLiteral("0") << 0.0;
        QTest::newRow("negative") << 1 << QStringLiteral("-3") << 0.0;
        QTest::newRow("not finite") << 1 << QStringLiteral("1e999") << 0.0;
    }

    void theFieldsTakeTypedValuesAsTheyAreWritten()
    {
        QFETCH(int, field);
        QFETCH(QString, typed);
        QFETCH(double, expected);
        PropertiesRowPane p;
        // Ten times the paper mm per point, which the bar shows as 1:10 (compare 50 giving "1:50"
        // below).
        p.calibrate(PageCalibration::paperMMPerPoint * 10);
        // Given b, c and the angle A between them.
        Markup shape = triangle(PageCalibration::paperMMPerPoint * 10);
        shape.triangle->given = TriangleCase::all().at(1).keys;
        const Markup markup = p.add(shape);
        auto* row = p.show<TriangleControls>();
        const TriangleValue key = TriangleCase::all().at(1).keys.at(field);
        // Counted here so that only steps made by this entry are compared.
        const int steps = p.steps();
        PropertiesRowPane::typeAndReturn(row->valueFields().at(field), typed);
        p.after(row);
        // A rejected entry leaves no step and the stored markup equal to the one added.
        if (expected == 0) {
            QCOMPARE(p.steps(), steps);
            QCOMPARE(p.stored(markup.id), markup);
            return;
        }
        QCOMPARE(p.steps(), steps + 1);
        // The undo text ends with the letter shown for the edited key.
        QCOMPARE(p.lastStep(), QStringLiteral("Set triangle ") + display(key));
        QVERIFY(std::abs(value(p.stored(markup.id), key) - expected) < 1e-6);
    }

    // Picking a right-angle case is one "Change triangle inputs" step; field 1 becomes angle A
    // with a "deg" placeholder. Setting A to 30 keeps C at 90, yet C's own field still takes 80.
    void aRightAngleCaseTakesAnglesInDegrees()
    {
        PropertiesRowPane p;
        Markup markup = triangle(std::nullopt);
        markup = p.add(markup);
        auto* row = p.show<TriangleControls>();
        QVERIFY(PropertiesRowPane::pick(row->caseMenu(), QStringLiteral("Right angle: leg + angle (b, A, C)")));
        p.after(row);
        QCOMPARE(p.lastStep(), QStringLiteral("Change triangle inputs"));
        QCOMPARE(row->valueCaptions().at(1)->text(), QStringLiteral("A"));
        QCOMPARE(row->valueFields().at(1)->placeholderText(), QStringLiteral("deg"));
        const int steps = p.steps();
        PropertiesRowPane::typeAndReturn(row->valueFields().at(1), QStringLiteral("30°"));
        p.after(row);
        QCOMPARE(p.steps(), steps + 1);
        QCOMPARE(p.lastStep(), QStringLiteral("Set triangle A"));
        QVERIFY(std::abs(value(p.stored(markup.id), TriangleValue::angleA) - 30) < 1e-6);
        QVERIFY(std::abs(value(p.stored(markup.id), TriangleValue::angleC) - 90) < 1e-6);
        // The right angle's own field takes a value like any other.
        PropertiesRowPane::typeAndReturn(row->valueFields().at(2), QStringLiteral("80°"));
        p.after(row);
        QCOMPARE(p.steps(), steps + 2);
        QCOMPARE(p.lastStep(), QStringLiteral("Set triangle C"));
        QVERIFY(std::abs(value(p.stored(markup.id), TriangleValue::angleC) - 80) < 1e-6);
        // The field shows the stored angle without the degree sign.
        QCOMPARE(row->valueFields().at(2)->text(), QStringLiteral("80"));
    }

    // Return writes the value once and hands the keyboard to the sheet; the focus loss
    // that follows writes nothing. Leaving a field by a click commits it too.
    void returnWritesOnceAndLeavingCommits()
    {
        PropertiesRowPane p;
        const Markup markup = p.add(triangle(std::nullopt));
        auto* row = p.show<TriangleControls>();
        const int steps = p.steps();
        PropertiesRowPane::typeAndReturn(row->valueFields().at(0), QStringLiteral("900"));
        p.after(row);
        // Return hands focus to the view, and the write before it is the only step.
        QVERIFY(p.pane.view->hasFocus());
        QCOMPARE(p.steps(), steps + 1);
        // The field was built anew for the new value.
        QCOMPARE(row->valueFields().at(0)->text(), QStringLiteral("900"));
        // A field only passed through keeps the stored value, which it shows rounded.
        row->valueFields().at(2)->setFocus();
        p.pane.view->setFocus();
        p.after(row);
        QCOMPARE(p.steps(), steps + 1);
        // Typing into field 1 and then moving focus away commits b = 700 as a second step.
        row->valueFields().at(1)->setFocus();
        row->valueFields().at(1)->selectAll();
        QTest::keyClicks(row->valueFields().at(1), QStringLiteral("700"));
        p.pane.view->setFocus();
        p.after(row);
        QCOMPARE(p.steps(), steps + 2);
        QCOMPARE(p.lastStep(), QStringLiteral("Set triangle b"));
        QVERIFY(std::abs(value(p.stored(markup.id), TriangleValue::sideB) - 700) < 1e-6);
    }

    void theCaseMenuAndTheFieldsFollowTheGivenValues()
    {
        PropertiesRowPane p;
        Markup markup = triangle(std::nullopt);
        // The keys are listed c, a, b, yet the case ticked is "Three sides" and the captions read
        // a, b, c, so the order in which given keys are stored does not matter.
        markup.triangle->given = {TriangleValue::sideC, TriangleValue::sideA, TriangleValue::sideB};
        markup = p.add(markup);
        auto* row = p.show<TriangleControls>();
        QCOMPARE(PropertiesRowPane::ticked(row->caseMenu()), QStringList{QStringLiteral("Three sides (a, b, c)")});
        // Eight cases; an uncalibrated sheet shows "units" as the placeholder and hides the scale
        // and unit menu.
        QCOMPARE(PropertiesRowPane::titles(row->caseMenu()).size(), 8);
        QStringList letters;
        for (QLabel* caption : row->valueCaptions())
            letters.append(caption->text());
        QCOMPARE(letters, (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}));
        QCOMPARE(row->valueFields().at(0)->placeholderText(), QStringLiteral("units"));
        // The solved line lists the values not given (here A and B), separated by two spaces.
        QVERIFY(row->solvedText()->text().startsWith(QStringLiteral("A ")));
        QVERIFY(row->solvedText()->text().contains(QStringLiteral("  B ")));
        // No scale and no unit on an uncalibrated sheet.
        QVERIFY(!PropertiesRowPane::shows(row->scaleText()));
        QVERIFY(!PropertiesRowPane::shows(row->unitMenu()));

        // Switching to A, B, a leaves b, c and C as the solved values, b first.
        QVERIFY(PropertiesRowPane::pick(row->caseMenu(), QStringLiteral("Two angles + a side (A, B, a)")));
        p.after(row);
        QCOMPARE(row->solvedText()->text().left(2), QStringLiteral("b "));
        QVERIFY(row->solvedText()->text().contains(QStringLiteral("  c ")));
        QVERIFY(row->solvedText()->text().contains(QStringLiteral("  C ")));
    }

    void aRightAngleCaseSetsCToNinetyDegrees()
    {
        PropertiesRowPane p;
        // C at 80°: not a right triangle at C.
        Markup markup = makeMarkup(MarkupKind::triangle, {{100, 100}, {400, 100}, {180, 350}});
        markup.triangle = Markup::triangleInitialSpec(*markup.trianglePageSides(), std::nullopt);
        markup = p.add(markup);
        auto* row = p.show<TriangleControls>();
        const int steps = p.steps();
        QVERIFY(PropertiesRowPane::pick(row->caseMenu(), QStringLiteral("Right angle: two legs (a, b, C)")));
        p.after(row);
        QCOMPARE(p.steps(), steps + 1);
        QCOMPARE(p.lastStep(), QStringLiteral("Change triangle inputs"));
        // Picking a right-angle case writes C = 90 in the same single step, even though the drawn
        // angle at C was 80.
        QVERIFY(std::abs(value(p.stored(markup.id), TriangleValue::angleC) - 90) < 1e-6);
    }

    void onACalibratedSheetTheSidesHaveAScaleAndUnit()
    {
        PropertiesRowPane p;
        // At 1:50 the sides default to whole millimetres; picking "m" stores precision 2 and shows
        // two decimals.
        const double scale = PageCalibration::paperMMPerPoint * 50;
        p.calibrate(scale);
        const Markup markup = p.add(triangle(scale));
        auto* row = p.show<TriangleControls>();
        QVERIFY(PropertiesRowPane::shows(row->scaleText()));
        QCOMPARE(row->scaleText()->text(), QStringLiteral("1:50"));
        QCOMPARE(row->valueFields().at(0)->placeholderText(), QStringLiteral("mm"));
        QCOMPARE(PropertiesRowPane::ticked(row->unitMenu()), QStringList{QStringLiteral("mm")});
        QVERIFY(!row->valueFields().at(0)->text().contains(u'.'));
        QVERIFY(PropertiesRowPane::pick(row->unitMenu(), QStringLiteral("m")));
        p.after(row);
        QCOMPARE(p.lastStep(), QStringLiteral("Change unit"));
        QCOMPARE(p.stored(markup.id).triangle->precision, 2);
        QCOMPARE(row->valueFields().at(0)->placeholderText(), QStringLiteral("m"));
        QCOMPARE(row->valueFields().at(0)->text().section(u'.', 1).size(), 2);
    }

    void theLabelsMenu()
    {
        PropertiesRowPane p;
        Markup markup = triangle(std::nullopt);
        // With no spec the row reads defaults; the first write stores one.
        markup.triangle.reset(); // read as the default spec; a write stores one
        markup = p.add(markup);
        auto* row = p.show<TriangleControls>();
        QCOMPARE(row->labelsMenu()->face().title, std::optional<QString>(QStringLiteral("Labels")));
        // Five label items; item 2 is the slope label and is ticked by default, and item 4 is the
        // "Slope as" submenu.
        QCOMPARE(labelItems(row).size(), 5);
        QVERIFY(labelItems(row).at(2).checked);
        const int steps = p.steps();
        labelItems(row).at(2).action(); // Slope off
        p.after(row);
        QCOMPARE(p.lastStep(), QStringLiteral("Change triangle labels"));
        QVERIFY(p.stored(markup.id).triangle.has_value());
        QVERIFY(!p.stored(markup.id).triangle->labels.slope);
        const PullDownMenu::Item slopeAs = labelItems(row).at(4);
        QCOMPARE(slopeAs.title, QStringLiteral("Slope as"));
        QCOMPARE(slopeAs.submenu->at(1).title, QStringLiteral("Percent (5%)"));
        // Choosing percent also turns the slope label back on, as the checks below show.
        slopeAs.submenu->at(1).action();
        p.after(row);
        QCOMPARE(p.lastStep(), QStringLiteral("Change slope format"));
        QVERIFY(p.stored(markup.id).triangle->labels.slope);
        QCOMPARE(p.stored(markup.id).triangle->labels.slopeFormat, TriangleSlopeFormat::percent);
        // Turning slope off and choosing a format make two steps.
        QCOMPARE(p.steps(), steps + 2);
        QVERIFY(labelItems(row).at(4).submenu->at(1).checked);
    }
};

QTEST_MAIN(TestTriangleControls)
#include "TestTriangleControls.moc"
