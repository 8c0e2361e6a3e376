// The rebar and section rows of the properties bar over a real pane: bending dimensions typed
// into their fields, a section chosen from the pop-up, and the undo steps they leave.
#include "PropertiesRowPane.h"
#include "Screenshots.h"

#include "Canvas/PaneBarContent.h"
#include "Properties/MeasurementValueField.h"
#include "Properties/RebarControls.h"
#include "Properties/SectionControls.h"

#include "Symbols/SteelProfiles.h"

#include <QLabel>

#include <cmath>

namespace {

// A rebar markup over two points with the given shape code. With dims left as nullopt, nothing is
// stored and the row shows the catalogue's defaults.
Markup rebar(const QString& code, std::optional<QMap<QString, double>> dims = std::nullopt)
{
    Markup markup = makeMarkup(MarkupKind::rebar, {{100, 100}, {400, 250}});
    markup.rebarShape = code;
    markup.rebarDims = dims;
    return markup;
}

// Sizes a steel profile by its section: the outline's envelope in millimetres, divided by
// mmPerPoint, gives page points from (300, 300). For example, 612 mm at 1 mm per point spans 612
// points. section() is dereferenced, so the designation must be in the catalogue.
Markup profile(const QString& designation, double mmPerPoint)
{
    const QSizeF envelope = SteelProfiles::envelope(SteelProfiles::section(designation)->outline) / mmPerPoint;
    Markup markup =
        makeMarkup(MarkupKind::steelProfile, {{300, 300}, {300 + envelope.width(), 300 + envelope.height()}});
    markup.profileDesignation = designation;
    return markup;
}

// The texts of the row's dimension captions, in field order, so a whole row can be compared with
// one list.
QStringList captions(RebarControls* row)
{
    QStringList texts;
    for (const QLabel* caption : row->dimensionCaptions())
        texts.append(caption->text());
    return texts;
}

} // namespace

class TestRebarSectionControls : public QObject
{
    Q_OBJECT

private slots:
    // A shape's caption and one field per dimension, showing the stored values or, with
    // none stored, the catalogue's defaults.
    void rebarFieldsFollowTheShape()
    {
        PropertiesRowPane p;
        p.add(rebar(QStringLiteral("L")));
        auto* row = p.show<RebarControls>();
        QCOMPARE(row->shapeCaption()->text(), QStringLiteral("L"));
        QCOMPARE(row->shapeCaption()->toolTip(), QStringLiteral("L-shape"));
        QCOMPARE(captions(row), (QStringList{"A", "B"}));
        // Nothing is stored for L, so 300 and 1000 are the catalogue's defaults for A and B.
        QCOMPARE(row->dimensionFields().at(0)->text(), QStringLiteral("300"));
        QCOMPARE(row->dimensionFields().at(1)->text(), QStringLiteral("1000"));
        QCOMPARE(row->dimensionFields().at(0)->placeholderText(), QStringLiteral("mm"));
        QCOMPARE(row->dimensionFields().at(0)->toolTip(),
                 QStringLiteral("Dimension A in millimetres — the leg redraws in proportion"));
        QVERIFY(!row->dimensionFields().at(0)->accessibleName().isEmpty());

        PropertiesRowPane v;
        // Only A is stored: A shows 750, while θ, not stored, falls back to its default of 30.
        // Stored values and defaults mix field by field.
        v.add(rebar(QStringLiteral("V"), QMap<QString, double>{{QStringLiteral("A"), 750}}));
        row = v.show<RebarControls>();
        QCOMPARE(captions(row), (QStringList{"A", "B", "θ"}));
        QCOMPARE(row->dimensionFields().at(0)->text(), QStringLiteral("750"));
        QCOMPARE(row->dimensionFields().at(2)->text(), QStringLiteral("30"));
        QCOMPARE(row->dimensionFields().at(2)->placeholderText(), QStringLiteral("deg"));
        Screenshots::save(v.host, QStringLiteral("rebar-fields-V.png"));
        QCOMPARE(row->dimensionFields().at(2)->toolTip(),
                 QStringLiteral("Bend angle θ in degrees — the shape redraws to it"));

        // No row for a bar whose shape the catalogue does not know.
        QVERIFY(!RebarControls::appliesTo(rebar(QStringLiteral("ZZ"))));
        Markup noShape = rebar(QStringLiteral("L"));
        // An empty optional shape code: a bar with no shape at all.
        noShape.rebarShape.reset();
        QVERIFY(!RebarControls::appliesTo(noShape));
    }

    void typedDimensions_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("field");
        QTest::addColumn<QString>("typed");
        // A stored value of 0 means the row must record no step and leave the markup equal to the
        // one added.
        QTest::addColumn<double>("stored"); // 0: nothing changes
        QTest::newRow("450mm") << "L" << 1 << "450mm" << 450.0;
        QTest::newRow("blanks around") << "L" << 1 << " 450 " << 450.0;
        QTest::newRow("450 mm") << "L" << 1 << "450 mm" << 450.0;
        // "1,5" is not read as 1.5, so nothing is stored.
        QTest::newRow("a decimal comma is not read") << "L" << 1 << "1,5" << 0.0;
        QTest::newRow("zero") << "L" << 0 << "0" << 0.0;
        QTest::newRow("too short is held at 10") << "L" << 0 << "2" << 10.0;
        QTest::newRow("angle above the range") << "V" << 2 << "95°" << 85.0;
        QTest::newRow("angle below the range") << "V" << 2 << "3" << 5.0;
    }

    // A typed value is one step "Change bar dimension", clamped as the catalogue clamps it;
    // what does not read as a number above 0 changes nothing.
    void typedDimensions()
    {
        QFETCH(QString, code);
        QFETCH(int, field);
        QFETCH(QString, typed);
        QFETCH(double, stored);
        PropertiesRowPane p;
        const Markup markup = p.add(rebar(code));
        auto* row = p.show<RebarControls>();
        // The key comes from the catalogue, so the check reads the dimension the field edits;
        // field 1 of L is B.
        const QString key = RebarShapes::shape(code)->dimensions.at(field).key;
        // Counted before typing, so a change shows as exactly one more step.
        const int steps = p.steps();
        PropertiesRowPane::typeAndReturn(row->dimensionFields().at(field), typed);
        p.after(row);
        // With nothing expected, both the step count and the whole stored markup must be
        // unchanged.
        if (stored == 0) {
            QCOMPARE(p.steps(), steps);
            QCOMPARE(p.stored(markup.id), markup);
            return;
        }
        QCOMPARE(p.steps(), steps + 1);
        QCOMPARE(p.lastStep(), QStringLiteral("Change bar dimension"));
        QCOMPARE(p.stored(markup.id).rebarDims->value(key), stored);
        // The field reads back the clamped value as labelText formats it, not the text typed.
        QCOMPARE(row->dimensionFields().at(field)->text(), RebarShapes::labelText(stored, false));
    }

    // Typing a value and clicking elsewhere applies it.
    void leavingAFieldApplies()
    {
        PropertiesRowPane p;
        const Markup markup = p.add(rebar(QStringLiteral("L")));
        auto* row = p.show<RebarControls>();
        // Field 1 of L edits B.
        MeasurementValueField* field = row->dimensionFields().at(1);
        field->setFocus(Qt::MouseFocusReason);
        field->selectAll();
        // Only keys are sent and Return is never pressed, so the step at 291 can come only from
        // the field losing focus at 289.
        QTest::keyClicks(field, QStringLiteral("640"));
        p.pane.view->setFocus(Qt::MouseFocusReason);
        p.after(row);
        QCOMPARE(p.lastStep(), QStringLiteral("Change bar dimension"));
        QCOMPARE(p.stored(markup.id).rebarDims->value(QStringLiteral("B")), 640.0);
    }

    // The pop-up lists the family's sections with the markup's own ticked; another redraws
    // it at the same scale as one step, the ticked one records nothing.
    void swappingTheSection()
    {
        PropertiesRowPane p;
        // 1:50 in millimetres per point, written out as 50 × 25.4 / 72, about 17.64.
        const double fifty = 50 * 25.4 / 72;
        const Markup markup = p.add(profile(QStringLiteral("310UB40.4"), fifty));
        auto* row = p.show<SectionControls>();
        BarPopUp* menu = row->sectionMenu();
        QCOMPARE(menu->toolTip(), QStringLiteral("Section designation — the profile redraws at its size"));
        const QStringList titles = PropertiesRowPane::titles(menu);
        QCOMPARE(titles.size(), SteelProfiles::sections(SteelProfiles::Family::universalBeam).size());
        // The universal beam family holds 28 sections.
        QCOMPARE(titles.size(), 28);
        // Menu titles are spaced, "310 UB 40.4", while the stored designation is not, "310UB40.4".
        QCOMPARE(PropertiesRowPane::ticked(menu), QStringList{QStringLiteral("310 UB 40.4")});

        int steps = p.steps();
        // Picking the section already ticked returns true but records no step.
        QVERIFY(PropertiesRowPane::pick(menu, QStringLiteral("310 UB 40.4")));
        p.after(row);
        QCOMPARE(p.steps(), steps);

        QVERIFY(PropertiesRowPane::pick(menu, QStringLiteral("610 UB 125")));
        p.after(row);
        QCOMPARE(p.steps(), steps + 1);
        QCOMPARE(p.lastStep(), QStringLiteral("Change section"));
        const Markup swapped = p.stored(markup.id);
        QCOMPARE(swapped.profileDesignation, QStringLiteral("610UB125"));
        // Redrawn at the same scale: the bounds times fifty give millimetres, 612 deep and 229
        // wide for 610 UB 125, each within 1e-6.
        const PageRect box = swapped.geometryBounds();
        QVERIFY2(std::abs(box.height * fifty - 612) < 1e-6 && std::abs(box.width * fifty - 229) < 1e-6,
                 qPrintable(QStringLiteral("%1 × %2").arg(box.height * fifty).arg(box.width * fifty)));
        QCOMPARE(PropertiesRowPane::ticked(menu), QStringList{QStringLiteral("610 UB 125")});
        Screenshots::save(p.host, QStringLiteral("section-row.png"));
    }

    // A column lists only columns; a designation the catalogue does not know lists universal
    // beams with nothing ticked, and choosing one names it.
    void theFamilyListed()
    {
        PropertiesRowPane p;
        // A scale of 1 is used, since only the listing is checked here.
        p.add(profile(QStringLiteral("200UC46.2"), 1));
        auto* row = p.show<SectionControls>();
        for (const BarPopUp::Item& item : row->sectionMenu()->items())
            QVERIFY2(item.title.contains(QStringLiteral(" UC ")), qPrintable(item.title));
        QCOMPARE(PropertiesRowPane::ticked(row->sectionMenu()), QStringList{QStringLiteral("200 UC 46.2")});

        PropertiesRowPane q;
        Markup unknown = profile(QStringLiteral("310UB40.4"), 1);
        // Set after profile() has sized the markup, since profile() dereferences the catalogue's
        // section and needs a known designation.
        unknown.profileDesignation = QStringLiteral("999XX1");
        const Markup stored = q.add(unknown);
        row = q.show<SectionControls>();
        // An unknown designation falls back to the universal beams, all 28 of them, with none
        // ticked.
        QCOMPARE(PropertiesRowPane::titles(row->sectionMenu()).size(), 28);
        QVERIFY(PropertiesRowPane::ticked(row->sectionMenu()).isEmpty());
        QVERIFY(PropertiesRowPane::pick(row->sectionMenu(), QStringLiteral("310 UB 40.4")));
        q.after(row);
        QCOMPARE(q.stored(stored.id).profileDesignation, QStringLiteral("310UB40.4"));
    }

    // The bar's detail row shows the rows for a selected bar and a selected section.
    void theBarShowsThem()
    {
        PropertiesRowPane p;
        p.add(rebar(QStringLiteral("L")));
        PaneBarContent* bar = p.pane.overlay->propertiesBar();
        QVERIFY(bar);
        // The bar comes as a PaneBarContent and is cast to QWidget to search its children.
        QWidget* barWidget = dynamic_cast<QWidget*>(bar);
        QVERIFY(barWidget);
        // QTRY_VERIFY keeps processing events until the rebar row appears or its timeout passes.
        QTRY_VERIFY(barWidget->findChild<RebarControls*>());
        p.add(profile(QStringLiteral("310UB40.4"), 1));
        QTRY_VERIFY(barWidget->findChild<SectionControls*>());
    }
};

QTEST_MAIN(TestRebarSectionControls)
#include "TestRebarSectionControls.moc"
