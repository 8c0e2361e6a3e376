// The measurement row of the properties bar over a real pane: values typed into its fields
// with Return, its menus and switch chosen, and the undo steps they leave.
#include "PropertiesRowPane.h"

#include "Properties/MeasurementControls.h"
#include "Properties/MeasurementLabelField.h"
#include "Properties/MeasurementValueField.h"

#include <QCheckBox>
#include <QLabel>

#include <cmath>
#include <limits>

namespace {

// A sheet whose scale turns 100 × 50 points into 6.22 m².
constexpr double sheetScale = 35.27684563758389;

// Builds a measurement markup of the given type over the given points. A legend gets a scale of 0
// from MeasurementInfo::make, and every other type gets sheetScale, so sizes read in the chosen
// unit.
Markup measured(MeasurementType type, const QList<PagePoint>& points,
                   MeasurementUnit unit = MeasurementUnit::millimetres)
{
    Markup markup;
    markup.kind = MarkupKind::measurement;
    markup.points = points;
    markup.measurement = MeasurementInfo::make(type, type == MeasurementType::legend ? 0 : sheetScale, unit);
    return markup;
}

// A 100 × 50 point rectangle (x 100 to 200, y 100 to 150) shown in metres. At sheetScale the tests
// expect it to read "6.22 m²".
Markup measuredArea()
{
    return measured(MeasurementType::area, {{100, 100}, {200, 100}, {200, 150}, {100, 150}},
                       MeasurementUnit::metres);
}

Markup length(MeasurementUnit unit)
{
    return measured(MeasurementType::length, {{100, 100}, {300, 100}}, unit);
}

// Measured length in points times the measurement's millimetres per point, so lengths compare in
// one unit whatever unit the row shows. It dereferences measurement, so the markup must carry one.
double lengthMM(const Markup& markup)
{
    return markup.measuredPointsLength() * markup.measurement->mmPerPoint;
}

} // namespace

// Each slot builds its own PropertiesRowPane, calibrates it, adds a markup, and shows the row for
// it. It then acts on a field or menu and calls p.after(row) before reading the undo steps or the
// stored markup.
class TestMeasurementControls : public QObject
{
    Q_OBJECT

private slots:
    // Worked example: 6.22 m² × 150 mm = 6.22 × 0.15 = 0.933 m³, shown as "0.93 m³". Once a depth
    // is set, the unit menu moves from squared to cubed units.
    void anAreaReadsAsAVolumeOnceItHasADepth()
    {
        PropertiesRowPane p;
        p.calibrate(sheetScale);
        const Markup markup = p.add(measuredArea());
        auto* row = p.show<MeasurementControls>();
        QCOMPARE(row->valueText()->text(), QStringLiteral("6.22 m²"));
        QCOMPARE(row->valueText()->toolTip(),
                 QStringLiteral("The enclosed area — give it a thickness to read a volume"));
        QCOMPARE(PropertiesRowPane::titles(row->unitMenu()),
                 (QStringList{QStringLiteral("mm²"), QStringLiteral("m²")}));
        QCOMPARE(row->scaleCaption()->text(), QStringLiteral("1:100"));
        QVERIFY(!PropertiesRowPane::shows(row->lengthField()));
        QCOMPARE(row->depthField()->placeholderText(), QStringLiteral("thk mm"));

        // The count is taken after the markup is added, so only the row's own writes are compared.
        const int steps = p.steps();
        PropertiesRowPane::typeAndReturn(row->depthField(), QStringLiteral("150"));
        // Every typed value is followed by p.after(row) before anything is read back.
        p.after(row);
        QCOMPARE(p.steps(), steps + 1);
        QCOMPARE(p.lastStep(), QStringLiteral("Set thickness"));
        QCOMPARE(p.stored(markup.id).measurement->thicknessMM, std::optional<double>(150));
        QCOMPARE(row->valueText()->text(), QStringLiteral("0.93 m³"));
        QCOMPARE(row->valueText()->toolTip(), QStringLiteral("6.22 m² × 150 mm"));
        QCOMPARE(PropertiesRowPane::titles(row->unitMenu()),
                 (QStringList{QStringLiteral("mm³"), QStringLiteral("m³")}));
        QCOMPARE(row->depthField()->text(), QStringLiteral("150"));
        // Return gave the keyboard back to the sheet.
        QVERIFY(!row->depthField()->hasFocus());
        QVERIFY(p.pane.view->hasFocus());

        // An empty depth and Return clears it, once.
        PropertiesRowPane::typeAndReturn(row->depthField(), QString());
        p.after(row);
        QCOMPARE(p.steps(), steps + 2);
        QCOMPARE(p.lastStep(), QStringLiteral("Clear thickness"));
        QCOMPARE(p.stored(markup.id).measurement->thicknessMM, std::nullopt);
        QCOMPARE(row->valueText()->text(), QStringLiteral("6.22 m²"));
        // A second empty Return finds no depth left to clear, so the count stays at steps + 2.
        PropertiesRowPane::typeAndReturn(row->depthField(), QString());
        p.after(row);
        QCOMPARE(p.steps(), steps + 2);
    }

    // Every row starts from a stored depth of 200. A positive finite number sets the depth, with
    // blanks around it, a decimal comma or a leading plus accepted. Zero, blanks, words, a unit
    // suffix, a negative or an infinite value clear it. Typing 200 again writes no step.
    void aDepthIsSetOnlyByANumberAboveZeroAndClearedByAnythingElse_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<std::optional<double>>("depth"); // after typing over a depth of 200
        QTest::addColumn<QString>("step");                // empty: no step
        QTest::newRow("blanks around") << QStringLiteral(" 250 ") << std::optional<double>(250)
                                       << QStringLiteral("Set thickness");
        QTest::newRow("decimal comma") << QStringLiteral("12,5") << std::optional<double>(12.5)
                                       << QStringLiteral("Set thickness");
        QTest::newRow("leading plus") << QStringLiteral("+150") << std::optional<double>(150)
                                      << QStringLiteral("Set thickness");
        QTest::newRow("zero") << QStringLiteral("0") << std::optional<double>() << QStringLiteral("Clear thickness");
        QTest::newRow("blanks only") << QStringLiteral("   ") << std::optional<double>()
                                     << QStringLiteral("Clear thickness");
        QTest::newRow("words") << QStringLiteral("deep") << std::optional<double>()
                               << QStringLiteral("Clear thickness");
        QTest::newRow("a unit after") << QStringLiteral("150 mm") << std::optional<double>()
                                      << QStringLiteral("Clear thickness");
        QTest::newRow("negative") << QStringLiteral("-5") << std::optional<double>()
                                  << QStringLiteral("Clear thickness");
        // "1e999" is past the largest double, so it reads as infinite and is cleared rather than
        // stored.
        QTest::newRow("infinite") << QStringLiteral("1e999") << std::optional<double>()
                                  << QStringLiteral("Clear thickness");
        // An empty step name marks the case where no undo step is expected.
        QTest::newRow("the same") << QStringLiteral("200") << std::optional<double>(200) << QString();
    }

    // Runs one data row: it types over the depth of 200, presses Return, then checks the stored
    // depth and whether a step with the expected name was written.
    void aDepthIsSetOnlyByANumberAboveZeroAndClearedByAnythingElse()
    {
        QFETCH(QString, typed);
        QFETCH(std::optional<double>, depth);
        QFETCH(QString, step);
        PropertiesRowPane p;
        p.calibrate(sheetScale);
        Markup deep = measuredArea();
        // The depth is set before the markup is added, so the starting state already holds 200;
        // the "the same" row depends on this.
        deep.measurement->thicknessMM = 200;
        const Markup markup = p.add(deep);
        auto* row = p.show<MeasurementControls>();
        const int steps = p.steps();
        PropertiesRowPane::typeAndReturn(row->depthField(), typed);
        p.after(row);
        QCOMPARE(p.stored(markup.id).measurement->thicknessMM, depth);
        // An empty step name expects the count unchanged; any other expects exactly one more step,
        // carrying that name.
        QCOMPARE(p.steps(), step.isEmpty() ? steps : steps + 1);
        if (!step.isEmpty())
            QCOMPARE(p.lastStep(), step);
    }

    // The tooltip's derivation formats the depth to two decimals: 12.5 reads "12.50 mm". 0.004 is
    // above zero and so is set, yet the row expects it to read "0 mm".
    void theDerivationShowsTheDepthToTwoDecimals_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("depthText");
        QTest::newRow("12.5") << QStringLiteral("12.5") << QStringLiteral("12.50 mm");
        QTest::newRow("0.004") << QStringLiteral("0.004") << QStringLiteral("0 mm");
    }

    void theDerivationShowsTheDepthToTwoDecimals()
    {
        QFETCH(QString, typed);
        QFETCH(QString, depthText);
        PropertiesRowPane p;
        p.calibrate(sheetScale);
        p.add(measuredArea());
        auto* row = p.show<MeasurementControls>();
        PropertiesRowPane::typeAndReturn(row->depthField(), typed);
        p.after(row);
        // Only the end of the tooltip is checked, since the area part is fixed. On failure the
        // whole tooltip is printed.
        QVERIFY2(row->valueText()->toolTip().endsWith(QStringLiteral(" × ") + depthText),
                 qPrintable(row->valueText()->toolTip()));
        // The field keeps the text as typed, not the rounded form shown in the tooltip.
        QCOMPARE(row->depthField()->text(), typed);
    }

    // A 0 in the mm column means the text must be rejected. The length field is stricter than the
    // depth field: a leading or trailing blank rejects it. A comma reads as a decimal mark, so
    // "1,250" in metres is 1250 mm.
    void aTypedLengthResizesTheMeasurement_data()
    {
        QTest::addColumn<int>("unit");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<double>("mm"); // 0: unchanged
        // 1.5 m is 1500 mm.
        QTest::newRow("metres, decimal comma") << int(MeasurementUnit::metres) << QStringLiteral("1,5") << 1500.0;
        QTest::newRow("metres, a comma is never a thousands mark")
            << int(MeasurementUnit::metres) << QStringLiteral("1,250") << 1250.0;
        QTest::newRow("millimetres") << int(MeasurementUnit::millimetres) << QStringLiteral("2500") << 2500.0;
        QTest::newRow("exponent") << int(MeasurementUnit::millimetres) << QStringLiteral("2.5e3") << 2500.0;
        QTest::newRow("leading plus") << int(MeasurementUnit::millimetres) << QStringLiteral("+1200") << 1200.0;
        QTest::newRow("a trailing blank") << int(MeasurementUnit::metres) << QStringLiteral("1.5 ") << 0.0;
        QTest::newRow("a leading blank") << int(MeasurementUnit::metres) << QStringLiteral(" 1.5") << 0.0;
        QTest::newRow("a unit after") << int(MeasurementUnit::metres) << QStringLiteral("1500 mm") << 0.0;
        QTest::newRow("zero") << int(MeasurementUnit::millimetres) << QStringLiteral("0") << 0.0;
        QTest::newRow("negative") << int(MeasurementUnit::millimetres) << QStringLiteral("-100") << 0.0;
        QTest::newRow("not a number") << int(MeasurementUnit::millimetres) << QStringLiteral("nan") << 0.0;
        // 1e308 parses as a finite double, but scaled from metres to points it no longer fits in a
        // double, so it is rejected.
        QTest::newRow("beyond any number once in points")
            << int(MeasurementUnit::metres) << QStringLiteral("1e308") << 0.0;
    }

    // Runs one row against a 200-point length markup in the row's unit. The placeholder is
    // expected to name that unit.
    void aTypedLengthResizesTheMeasurement()
    {
        QFETCH(int, unit);
        QFETCH(QString, typed);
        QFETCH(double, mm);
        PropertiesRowPane p;
        p.calibrate(sheetScale);
        const Markup markup = p.add(length(MeasurementUnit(unit)));
        // Taken from the local copy, which matches what was stored by add.
        const double before = lengthMM(markup);
        auto* row = p.show<MeasurementControls>();
        QCOMPARE(row->lengthField()->placeholderText(),
                 MeasurementUnit(unit) == MeasurementUnit::metres ? QStringLiteral("m") : QStringLiteral("mm"));
        const int steps = p.steps();
        PropertiesRowPane::typeAndReturn(row->lengthField(), typed);
        p.after(row);
        const Markup after = p.stored(markup.id);
        // A rejected value writes no step and leaves the length as it was. The field keeps the
        // typed text so it can be corrected.
        if (mm == 0) {
            QCOMPARE(p.steps(), steps);
            QCOMPARE(lengthMM(after), before);
            QCOMPARE(row->lengthField()->text(), typed); // the typed text stays
            return;
        }
        QCOMPARE(p.steps(), steps + 1);
        QCOMPARE(p.lastStep(), QStringLiteral("Set length"));
        // A tolerance is used because the typed length goes through points and mmPerPoint before
        // it is read back in millimetres.
        QVERIFY(std::abs(lengthMM(after) - mm) < 1e-6);
        // The resize keeps the first point where it was.
        QCOMPARE(after.points.first(), markup.points.first());
        // After a write, the field shows the stored length as numericValue formats it, not the
        // text typed.
        QCOMPARE(row->lengthField()->text(), MeasurementControls::numericValue(after, *after.measurement));
    }

    // Leaving the length or depth field applies nothing; leaving the name field applies it.
    void onlyTheNameFieldCommitsWhenItLosesTheFocus()
    {
        PropertiesRowPane p;
        p.calibrate(sheetScale);
        const Markup markup = p.add(measuredArea());
        auto* row = p.show<MeasurementControls>();
        const int steps = p.steps();
        // The text is typed without Return, then the focus goes to the sheet.
        row->depthField()->setFocus();
        QTest::keyClicks(row->depthField(), QStringLiteral("300"));
        p.pane.view->setFocus();
        p.after(row);
        // Leaving the depth field applied nothing, yet the field keeps its text.
        QCOMPARE(p.steps(), steps);
        QCOMPARE(row->depthField()->text(), QStringLiteral("300"));

        row->nameField()->setFocus();
        QTest::keyClicks(row->nameField(), QStringLiteral("Slab"));
        p.pane.view->setFocus();
        p.after(row);
        QCOMPARE(p.steps(), steps + 1);
        QCOMPARE(p.lastStep(), QStringLiteral("Label measurement"));
        QCOMPARE(p.stored(markup.id).text, std::optional<QString>(QStringLiteral("Slab")));
        // The name commit did not carry along the 300 typed into the depth field earlier.
        QCOMPARE(p.stored(markup.id).measurement->thicknessMM, std::nullopt);
    }

    // The name is stored as typed, blanks and all; leaving the field commits it, typed in or
    // not, and an unchanged name writes no step.
    void theNameIsStoredAsTypedAndLeavingTheFieldCommits()
    {
        // The name is typed with blanks inside and around it and is expected back unchanged.
        // Blanks only are also stored, while an empty name clears it (see
        // theNameIsWrittenOnceByReturn).
        PropertiesRowPane p;
        p.calibrate(sheetScale);
        const Markup markup = p.add(length(MeasurementUnit::millimetres));
        auto* row = p.show<MeasurementControls>();
        const int steps = p.steps();
        PropertiesRowPane::typeAndReturn(row->nameField(), QStringLiteral(" Beam  B1 "));
        p.after(row);
        QCOMPARE(p.steps(), steps + 1);
        QCOMPARE(p.stored(markup.id).text, std::optional<QString>(QStringLiteral(" Beam  B1 ")));
        PropertiesRowPane::typeAndReturn(row->nameField(), QStringLiteral("   "));
        p.after(row);
        QCOMPARE(p.stored(markup.id).text, std::optional<QString>(QStringLiteral("   ")));

        // A field on its own, outside the row, whose callback records each commit. It shows that
        // focus loss alone commits the presented value "Wall" without anything typed.
        MeasurementLabelField field(QStringLiteral("Name"), p.host);
        QStringList committed;
        field.present(QStringLiteral("name"), QStringLiteral("Wall"),
                      [&](const QString& text) { committed.append(text); });
        field.show();
        field.setFocus();
        // Focus changes arrive through the event loop, so the test waits for them.
        QVERIFY(QTest::qWaitFor([&] { return field.hasFocus(); }));
        p.pane.view->setFocus();
        QVERIFY(QTest::qWaitFor([&] { return !field.hasFocus(); }));
        // Exactly one commit, carrying the text the field was presented with.
        QCOMPARE(committed, QStringList{QStringLiteral("Wall")});
    }

    // Return writes one "Label measurement" step. The focus loss that follows adds none, and an
    // empty name then clears the stored text.
    void theNameIsWrittenOnceByReturn()
    {
        PropertiesRowPane p;
        p.calibrate(sheetScale);
        const Markup markup = p.add(length(MeasurementUnit::millimetres));
        auto* row = p.show<MeasurementControls>();
        QCOMPARE(row->nameField()->placeholderText(), QStringLiteral("Label"));
        const int steps = p.steps();
        PropertiesRowPane::typeAndReturn(row->nameField(), QStringLiteral("Beam B1"));
        p.after(row);
        // Return moved the focus to the sheet; that focus loss wrote nothing more.
        QVERIFY(p.pane.view->hasFocus());
        QCOMPARE(p.steps(), steps + 1);
        QCOMPARE(p.lastStep(), QStringLiteral("Label measurement"));
        QCOMPARE(p.stored(markup.id).text, std::optional<QString>(QStringLiteral("Beam B1")));

        // An empty name is stored as no value, as a second step.
        PropertiesRowPane::typeAndReturn(row->nameField(), QString());
        p.after(row);
        QCOMPARE(p.steps(), steps + 2);
        QCOMPARE(p.stored(markup.id).text, std::nullopt);
    }

    // The same field names any markup for the markups list through the canvas's label
    // setter: Return writes once, the focus loss after it nothing.
    void theLabelFieldOfAnyMarkupWritesOnceByReturn()
    {
        // Any markup kind works here; a plain rectangle needs no calibration.
        PropertiesRowPane p;
        const Markup markup = p.add(rectangleMarkup(0, 100, 100));
        MeasurementLabelField field(QStringLiteral("Name this markup — shown in the markups list, never on the sheet"),
                                    p.host);
        // The field's key is "label-" plus the markup's id in upper case without braces. Its
        // commit goes to the canvas's setLabel for that id.
        field.present(QStringLiteral("label-") + markup.id.toString(QUuid::WithoutBraces).toUpper(), QString(),
                      [&p, id = markup.id](const QString& text) { p.canvas().setLabel(text, id); });
        // Return hands the keyboard to the sheet, and that focus loss must write nothing more.
        field.setOnReturn([&p] { p.pane.view->setFocus(); });
        field.show();
        const int steps = p.steps();
        PropertiesRowPane::typeAndReturn(&field, QStringLiteral(" Door D1 "));
        PropertiesRowPane::settle();
        // The group is closed so the label write counts as one finished step.
        p.undo.closeGroup();
        QVERIFY(!field.hasFocus());
        QCOMPARE(p.steps(), steps + 1);
        QCOMPARE(p.lastStep(), QStringLiteral("Label markup"));
        // Through setLabel the label is stored trimmed, unlike the measurement name, which is
        // stored as typed.
        QCOMPARE(p.stored(markup.id).label, std::optional<QString>(QStringLiteral("Door D1")));
    }

    // A field writes to the measurement it was shown for and to no other: once the
    // selection has moved on, what it commits is dropped.
    void aFieldWritesOnlyToTheMarkupItWasBuiltFor()
    {
        // The row is built for first. Adding other selects it while the row on screen still
        // belongs to first.
        PropertiesRowPane p;
        p.calibrate(sheetScale);
        const Markup first = p.add(length(MeasurementUnit::millimetres));
        auto* row = p.show<MeasurementControls>();
        Markup other = length(MeasurementUnit::millimetres);
        other.points = {{100, 300}, {400, 300}};
        p.add(other); // selected now; the row still shows the first
        const int steps = p.steps();
        row->nameField()->setFocus();
        QTest::keyClicks(row->nameField(), QStringLiteral("Wall"));
        // This focus loss commits "Wall" for first, but the selection has moved on, so the commit
        // is dropped.
        p.pane.view->setFocus();
        // The length typed for first is dropped for the same reason.
        PropertiesRowPane::typeAndReturn(row->lengthField(), QStringLiteral("5000"));
        p.after(row);
        QCOMPARE(p.steps(), steps);
        QCOMPARE(p.stored(other.id).text, std::nullopt);
        // Both markups are still exactly as they were added.
        QCOMPARE(p.stored(other.id), other);
        QCOMPARE(p.stored(first.id), first);
        // Built again for the selected one, the row shows its own empty name and writes to it.
        QCOMPARE(row->nameField()->text(), QString());
        PropertiesRowPane::typeAndReturn(row->nameField(), QStringLiteral("Wall"));
        p.after(row);
        QCOMPARE(p.stored(other.id).text, std::optional<QString>(QStringLiteral("Wall")));
        QCOMPARE(p.steps(), steps + 1);
    }

    // Precision follows the unit: millimetres start at "1" (0 decimals), and metres switch to
    // "0.01" (precision 2). Choosing "0.001" stores 3, and going back to millimetres sets 0 again.
    // The three picks write three steps, and picking the ticked values again writes none.
    void unitsAndDecimals()
    {
        PropertiesRowPane p;
        p.calibrate(sheetScale);
        const Markup markup = p.add(length(MeasurementUnit::millimetres));
        auto* row = p.show<MeasurementControls>();
        QCOMPARE(
            PropertiesRowPane::titles(row->precisionMenu()),
            (QStringList{QStringLiteral("1"), QStringLiteral("0.1"), QStringLiteral("0.01"), QStringLiteral("0.001")}));
        QCOMPARE(PropertiesRowPane::ticked(row->precisionMenu()), QStringList{QStringLiteral("1")});
        QCOMPARE(PropertiesRowPane::titles(row->unitMenu()), (QStringList{QStringLiteral("mm"), QStringLiteral("m")}));
        const int steps = p.steps();

        QVERIFY(PropertiesRowPane::pick(row->unitMenu(), QStringLiteral("m")));
        p.after(row);
        QCOMPARE(p.lastStep(), QStringLiteral("Change unit"));
        QCOMPARE(p.stored(markup.id).measurement->unit, MeasurementUnit::metres);
        // The precision changed with the unit inside the single "Change unit" step; the total of
        // three steps confirms it.
        QCOMPARE(p.stored(markup.id).measurement->precision, 2);
        QCOMPARE(PropertiesRowPane::ticked(row->precisionMenu()), QStringList{QStringLiteral("0.01")});
        QCOMPARE(row->lengthField()->placeholderText(), QStringLiteral("m"));

        QVERIFY(PropertiesRowPane::pick(row->precisionMenu(), QStringLiteral("0.001")));
        p.after(row);
        QCOMPARE(p.lastStep(), QStringLiteral("Change precision"));
        QCOMPARE(p.stored(markup.id).measurement->precision, 3);
        QCOMPARE(row->lengthField()->text(),
                 MeasurementControls::numericValue(p.stored(markup.id), *p.stored(markup.id).measurement));
        // At three decimals, the length text carries a decimal point.
        QVERIFY(row->lengthField()->text().contains(u'.'));

        QVERIFY(PropertiesRowPane::pick(row->unitMenu(), QStringLiteral("mm")));
        p.after(row);
        // Back in millimetres, the precision is 0 again.
        QCOMPARE(p.stored(markup.id).measurement->precision, 0);
        QCOMPARE(p.steps(), steps + 3);
        // The ticked value again: no step.
        QVERIFY(PropertiesRowPane::pick(row->unitMenu(), QStringLiteral("mm")));
        QVERIFY(PropertiesRowPane::pick(row->precisionMenu(), QStringLiteral("1")));
        p.after(row);
        QCOMPARE(p.steps(), steps + 3);
    }

    // Unticking stores false. Ticking again stores no value rather than true, so a shown label is
    // the unset state.
    void theLabelOnTheSheetIsHiddenByFalseAndShownByNoValue()
    {
        PropertiesRowPane p;
        p.calibrate(sheetScale);
        const Markup markup = p.add(length(MeasurementUnit::millimetres));
        auto* row = p.show<MeasurementControls>();
        QVERIFY(row->labelOnSheet()->isChecked());
        const int steps = p.steps();
        // The click lands 6 pixels from the left edge, at half the box's height.
        QTest::mouseClick(row->labelOnSheet(), Qt::LeftButton, {}, QPoint(6, row->labelOnSheet()->height() / 2));
        p.after(row);
        QCOMPARE(p.lastStep(), QStringLiteral("Hide label on sheet"));
        QCOMPARE(p.stored(markup.id).measurement->showsLabel, std::optional<bool>(false));
        QVERIFY(!row->labelOnSheet()->isChecked());
        QTest::mouseClick(row->labelOnSheet(), Qt::LeftButton, {}, QPoint(6, row->labelOnSheet()->height() / 2));
        p.after(row);
        QCOMPARE(p.lastStep(), QStringLiteral("Show label on sheet"));
        QCOMPARE(p.stored(markup.id).measurement->showsLabel, std::nullopt);
        QCOMPARE(p.steps(), steps + 2);
    }

    // A count shows a symbol menu of 8 choices, with "Cross" and "10 pt" ticked at first. It shows
    // no scale caption and no unit menu.
    void aCountChoosesItsSymbolAndSize()
    {
        PropertiesRowPane p;
        p.calibrate(sheetScale);
        const Markup markup = p.add(measured(MeasurementType::count, {{100, 100}, {150, 120}}));
        auto* row = p.show<MeasurementControls>();
        QVERIFY(PropertiesRowPane::shows(row->symbolMenu()));
        QVERIFY(!PropertiesRowPane::shows(row->scaleCaption()));
        QVERIFY(!PropertiesRowPane::shows(row->unitMenu()));
        QCOMPARE(PropertiesRowPane::titles(row->symbolMenu()).size(), 8);
        QCOMPARE(PropertiesRowPane::ticked(row->symbolMenu()), QStringList{QStringLiteral("Cross")});
        QCOMPARE(PropertiesRowPane::ticked(row->symbolSizeMenu()), QStringList{QStringLiteral("10 pt")});
        const int steps = p.steps();
        QVERIFY(PropertiesRowPane::pick(row->symbolMenu(), QStringLiteral("Diamond")));
        p.after(row);
        QCOMPARE(p.lastStep(), QStringLiteral("Change symbol"));
        QVERIFY(PropertiesRowPane::pick(row->symbolSizeMenu(), QStringLiteral("14 pt")));
        p.after(row);
        QCOMPARE(p.lastStep(), QStringLiteral("Change symbol size"));
        QCOMPARE(p.steps(), steps + 2);
        QCOMPARE(p.stored(markup.id).measurement->symbol, std::optional<CountSymbol>(CountSymbol::diamond));
        QCOMPARE(p.stored(markup.id).measurement->symbolSize, std::optional<double>(14));
    }

    // A legend is built with a scale of 0 and a font size of 10. Of the controls checked, only the
    // font size menu shows, and it reads "10 pt".
    void aLegendOffersOnlyItsTextSize()
    {
        PropertiesRowPane p;
        p.calibrate(sheetScale);
        Markup legend = measured(MeasurementType::legend, {{100, 100}, {200, 160}});
        legend.fontSize = 10;
        legend.text = QStringLiteral("Legend");
        p.add(legend);
        auto* row = p.show<MeasurementControls>();
        // Each pointer is cast to QWidget so the braced list has one element type.
        for (QWidget* hidden : {static_cast<QWidget*>(row->nameField()), static_cast<QWidget*>(row->labelOnSheet()),
                                static_cast<QWidget*>(row->lengthField()), static_cast<QWidget*>(row->depthField()),
                                static_cast<QWidget*>(row->unitMenu()), static_cast<QWidget*>(row->symbolMenu())})
            QVERIFY(!PropertiesRowPane::shows(hidden));
        QVERIFY(PropertiesRowPane::shows(row->fontSizeMenu()));
        QCOMPARE(row->fontSizeMenu()->shownTitle(), QStringLiteral("10 pt"));
    }
};

// QTEST_MAIN creates the application object and runs the slots. The .moc include is needed because
// the Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(TestMeasurementControls)
#include "TestMeasurementControls.moc"
