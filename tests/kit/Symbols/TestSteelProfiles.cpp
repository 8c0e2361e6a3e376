// The section catalogue: families and designations in order, lookups, the rows given in
// full against the computed properties, timber and bolt rows, and the section drawings.
#include "Symbols/SectionProperties.h"
#include "Symbols/SteelProfiles.h"
#include "Near.h"

#include <QTest>

#include <cmath>

// Registers Family with the meta-type system so it can be a QTest data column read back with
// QFETCH.
Q_DECLARE_METATYPE(SteelProfiles::Family)

namespace {

// Scans the section's properties in order and returns the first value whose symbol matches
// exactly. It returns nullopt when none matches, so callers can tell an absent property from a
// zero.
std::optional<double> valueOf(const SteelProfiles::Section& section, const QString& symbol)
{
    for (const SteelProfiles::Property& p : section.properties) {
        if (p.symbol == symbol)
            return p.value;
    }
    return std::nullopt;
}

// The rows whose every property the catalogue gives rather than computes.
const QStringList& fullRows()
{
    // Built once on the first call and returned by reference. Every designation listed must exist
    // in the catalogue, or computedPropertiesMatchTheFullRows fails at its lookup check.
    static const QStringList rows{"610UB125",    "530UB82.0",    "150UB14.0",    "310UC158",  "310UC96.8",
                                  "100UC14.8",   "310UBP149",    "200UBP122",    "1200WB455", "700WB115",
                                  "500WC440",    "350WC197",     "125TFB",       "100TFB",    "380PFC",
                                  "75PFC",       "200x200x26EA", "150x150x16EA", "25x25x3EA", "150x100x12UA",
                                  "150x90x16UA", "65x50x5UA"};
    return rows;
}

// The computed value of a property symbol, in the catalogue's units.
std::optional<double> computed(const SectionProperties& p, const QString& symbol)
{
    // Maps catalogue symbols to pointers to SectionProperties members, so one lookup selects the
    // computed field to compare. Symbols not in the map, such as "Mass" or "d", yield nullopt and
    // the caller skips them.
    static const QMap<QString, double SectionProperties::*> fields{
        {"Ag", &SectionProperties::ag},   {"pB", &SectionProperties::pB},
        {"xL", &SectionProperties::xL},   {"Ix", &SectionProperties::ix},
        {"Iy", &SectionProperties::iy},   {"Zx", &SectionProperties::zx},
        {"Zy", &SectionProperties::zy},   {"ZyL", &SectionProperties::zyL},
        {"ZyR", &SectionProperties::zyR}, {"Sx", &SectionProperties::sx},
        {"Sy", &SectionProperties::sy},   {"rx", &SectionProperties::rx},
        {"ry", &SectionProperties::ry},   {"J", &SectionProperties::j},
        {"Iw", &SectionProperties::iw},   {QStringLiteral("tan \u03B1"), &SectionProperties::tanAlpha}};
    const auto it = fields.constFind(symbol);
    if (it == fields.constEnd())
        return std::nullopt;
    // Dereferencing the iterator gives the member pointer, and .* applies it to p to read that
    // field.
    return p.*(*it);
}

} // namespace

class TestSteelProfiles : public QObject
{
    Q_OBJECT

private slots:
    void familiesHoldTheirSectionsInOrder_data();
    void familiesHoldTheirSectionsInOrder();
    void lookups_data();
    void lookups();
    void familiesAndViewsByRawValue();
    void massText_data();
    void massText();
    void steelRowsAreConsistent();
    void computedPropertiesMatchTheFullRows();
    void timberAndBoltRows();
    void envelopes_data();
    void envelopes();
    void sectionOutlines();
    void boltDrawings_data();
    void boltDrawings();
    void outlinesFillTheirInkBox();
};

// Each row gives a family, its raw value and its full designation list. Comparing whole lists
// checks membership and order together.
void TestSteelProfiles::familiesHoldTheirSectionsInOrder_data()
{
    QTest::addColumn<SteelProfiles::Family>("family");
    QTest::addColumn<QString>("raw");
    QTest::addColumn<QStringList>("designations");
    // The expected order runs from deepest to shallowest and, within a depth, from heaviest to
    // lightest, e.g. 610UB125 before 610UB113.
    QTest::newRow("UB") << SteelProfiles::Family::universalBeam << QStringLiteral("UB")
                        << QStringList{"610UB125",  "610UB113",  "610UB101",  "530UB92.4", "530UB82.0", "460UB82.1",
                                       "460UB74.6", "460UB67.1", "410UB59.7", "410UB53.7", "360UB56.7", "360UB50.7",
                                       "360UB44.7", "310UB46.2", "310UB40.4", "310UB32.0", "250UB37.3", "250UB31.4",
                                       "250UB25.7", "200UB29.8", "200UB25.4", "200UB22.3", "200UB18.2", "180UB22.2",
                                       "180UB18.1", "180UB16.1", "150UB18.0", "150UB14.0"};
    QTest::newRow("UC") << SteelProfiles::Family::universalColumn << QStringLiteral("UC")
                        << QStringList{"310UC158",  "310UC137",  "310UC118",  "310UC96.8", "250UC89.5",
                                       "250UC72.9", "200UC59.5", "200UC52.2", "200UC46.2", "150UC37.2",
                                       "150UC30.0", "150UC23.4", "100UC14.8"};
    QTest::newRow("WB") << SteelProfiles::Family::weldedBeam << QStringLiteral("WB")
                        << QStringList{"1200WB455", "1200WB423", "1200WB392", "1200WB342", "1200WB317", "1200WB278",
                                       "1200WB249", "1000WB322", "1000WB296", "1000WB258", "1000WB215", "900WB282",
                                       "900WB257",  "900WB218",  "900WB175",  "800WB192",  "800WB168",  "800WB146",
                                       "800WB122",  "700WB173",  "700WB150",  "700WB130",  "700WB115"};
    QTest::newRow("WC") << SteelProfiles::Family::weldedColumn << QStringLiteral("WC")
                        << QStringList{"500WC440", "500WC414", "500WC383", "500WC340", "500WC290", "500WC267",
                                       "500WC228", "400WC361", "400WC328", "400WC303", "400WC270", "400WC212",
                                       "400WC181", "400WC144", "350WC280", "350WC258", "350WC230", "350WC197"};
    QTest::newRow("TFB") << SteelProfiles::Family::taperedFlangeBeam << QStringLiteral("TFB")
                         << QStringList{"125TFB", "100TFB"};
    QTest::newRow("PFC") << SteelProfiles::Family::parallelFlangeChannel << QStringLiteral("PFC")
                         << QStringList{"380PFC", "300PFC", "250PFC", "230PFC", "200PFC",
                                        "180PFC", "150PFC", "125PFC", "100PFC", "75PFC"};
    QTest::newRow("UBP") << SteelProfiles::Family::universalBearingPile << QStringLiteral("UBP")
                         << QStringList{"310UBP149", "310UBP110", "310UBP78.8", "200UBP122"};
    QTest::newRow("EA") << SteelProfiles::Family::equalAngle << QStringLiteral("EA")
                        << QStringList{"200x200x26EA", "200x200x20EA", "200x200x18EA", "200x200x16EA", "200x200x13EA",
                                       "150x150x19EA", "150x150x16EA", "150x150x12EA", "150x150x10EA", "125x125x16EA",
                                       "125x125x12EA", "125x125x10EA", "125x125x8EA",  "100x100x12EA", "100x100x10EA",
                                       "100x100x8EA",  "100x100x6EA",  "90x90x10EA",   "90x90x8EA",    "90x90x6EA",
                                       "75x75x10EA",   "75x75x8EA",    "75x75x6EA",    "75x75x5EA",    "65x65x10EA",
                                       "65x65x8EA",    "65x65x6EA",    "65x65x5EA",    "55x55x6EA",    "55x55x5EA",
                                       "50x50x8EA",    "50x50x6EA",    "50x50x5EA",    "50x50x3EA",    "45x45x6EA",
                                       "45x45x5EA",    "45x45x3EA",    "40x40x6EA",    "40x40x5EA",    "40x40x3EA",
                                       "30x30x6EA",    "30x30x5EA",    "30x30x3EA",    "25x25x6EA",    "25x25x5EA",
                                       "25x25x3EA"};
    QTest::newRow("UA") << SteelProfiles::Family::unequalAngle << QStringLiteral("UA")
                        << QStringList{"150x100x12UA", "150x100x10UA", "150x90x16UA", "150x90x12UA", "150x90x10UA",
                                       "150x90x8UA",   "125x75x12UA",  "125x75x10UA", "125x75x8UA",  "125x75x6UA",
                                       "100x75x10UA",  "100x75x8UA",   "100x75x6UA",  "75x50x8UA",   "75x50x6UA",
                                       "75x50x5UA",    "65x50x8UA",    "65x50x6UA",   "65x50x5UA"};
    // Six bolt sizes each appear in four drawings, plan and elevation each simple and detailed,
    // giving 24 entries.
    QTest::newRow("M") << SteelProfiles::Family::structuralBolt << QStringLiteral("M")
                       << QStringList{
                              "M12-plan-simple", "M12-plan-detailed", "M12-elevation-simple", "M12-elevation-detailed",
                              "M16-plan-simple", "M16-plan-detailed", "M16-elevation-simple", "M16-elevation-detailed",
                              "M20-plan-simple", "M20-plan-detailed", "M20-elevation-simple", "M20-elevation-detailed",
                              "M24-plan-simple", "M24-plan-detailed", "M24-elevation-simple", "M24-elevation-detailed",
                              "M30-plan-simple", "M30-plan-detailed", "M30-elevation-simple", "M30-elevation-detailed",
                              "M36-plan-simple", "M36-plan-detailed", "M36-elevation-simple", "M36-elevation-detailed"};
    QTest::newRow("LVL") << SteelProfiles::Family::lvl << QStringLiteral("LVL")
                         << QStringList{"130x45LVL", "150x45LVL", "170x45LVL", "200x45LVL", "240x45LVL", "300x45LVL",
                                        "360x45LVL", "400x45LVL", "240x63LVL", "300x63LVL", "360x63LVL", "400x63LVL",
                                        "450x63LVL", "400x75LVL", "450x75LVL", "600x75LVL"};
    QTest::newRow("IJ") << SteelProfiles::Family::timberIBeam << QStringLiteral("IJ")
                        << QStringList{"200x45IJ", "240x45IJ", "240x63IJ", "300x63IJ", "360x63IJ",
                                       "240x90IJ", "300x90IJ", "360x90IJ", "400x90IJ"};
    QTest::newRow("HW") << SteelProfiles::Family::hardwood << QStringLiteral("HW")
                        << QStringList{"100x50HW", "125x50HW", "150x50HW", "175x50HW", "200x50HW", "250x50HW",
                                       "300x50HW", "100x75HW", "150x75HW", "200x75HW", "250x75HW", "300x75HW"};
    QTest::newRow("SW") << SteelProfiles::Family::softwood << QStringLiteral("SW")
                        << QStringList{"70x35SW",  "70x45SW",  "90x35SW",  "90x45SW",  "120x35SW", "120x45SW",
                                       "140x35SW", "140x45SW", "190x35SW", "190x45SW", "240x35SW", "240x45SW",
                                       "290x35SW", "290x45SW", "70x70SW",  "90x90SW"};
}

// Besides the list, each section's own family field must equal the family it was listed under.
void TestSteelProfiles::familiesHoldTheirSectionsInOrder()
{
    QFETCH(SteelProfiles::Family, family);
    QFETCH(QString, raw);
    QFETCH(QStringList, designations);
    QCOMPARE(SteelProfiles::rawValue(family), raw);
    QStringList found;
    for (const SteelProfiles::Section& s : SteelProfiles::sections(family)) {
        found.append(s.designation);
        QCOMPARE(s.family, family);
    }
    QCOMPARE(found, designations);
}

// An empty displayName marks a designation that must not be found.
void TestSteelProfiles::lookups_data()
{
    QTest::addColumn<QString>("designation");
    QTest::addColumn<QString>("displayName"); // empty: not found
    QTest::newRow("310UB40.4") << "310UB40.4"
                               << "310 UB 40.4";
    // Bolt display names use an em dash. The detailed drawing appends "(detailed)" while the
    // simple one adds nothing, as the next row shows.
    QTest::newRow("bolt") << "M20-plan-detailed" << QStringLiteral("M20 \u2014 Plan (detailed)");
    QTest::newRow("bolt in elevation") << "M20-elevation-simple" << QStringLiteral("M20 \u2014 Elevation");
    QTest::newRow("angle") << "200x200x26EA"
                           << "200 x 200 x 26 EA";
    QTest::newRow("channel") << "380PFC"
                             << "380 PFC";
    QTest::newRow("softwood") << "90x45SW"
                              << "90 x 45 SW";
    QTest::newRow("joist") << "240x63IJ"
                           << "240 x 63 IJ";
    // Lookup is case-sensitive, so lower-case "ub" finds nothing.
    QTest::newRow("lower case") << "310ub40.4"
                                << "";
    // Designations match exactly as text: "530UB82" does not find "530UB82.0".
    QTest::newRow("mass without its decimal") << "530UB82"
                                              << "";
    QTest::newRow("empty") << ""
                           << "";
}

// section() and drawing() must agree: both find a designation or neither does.
void TestSteelProfiles::lookups()
{
    QFETCH(QString, designation);
    QFETCH(QString, displayName);
    const auto section = SteelProfiles::section(designation);
    QCOMPARE(section.has_value(), !displayName.isEmpty());
    if (section) {
        QCOMPARE(section->designation, designation);
        QCOMPARE(section->displayName, displayName);
    }
    QCOMPARE(SteelProfiles::drawing(designation).has_value(), !displayName.isEmpty());
}

// The data rows above sum to the 240 expected here: 28 + 13 + 23 + 18 + 2 + 10 + 4 + 46 + 19 + 24
// + 16 + 9 + 12 + 16.
void TestSteelProfiles::familiesAndViewsByRawValue()
{
    QCOMPARE(SteelProfiles::all().size(), 240);
    // Family lookup by raw value is case-sensitive and rejects the empty string.
    QCOMPARE(SteelProfiles::family("M"), SteelProfiles::Family::structuralBolt);
    QVERIFY(!SteelProfiles::family("m"));
    QVERIFY(!SteelProfiles::family(""));
    QCOMPARE(SteelProfiles::allFamilies().size(), 14);
    QCOMPARE(SteelProfiles::steelFamilies().size(), 10);
    // The ten steel families end with the bolts, and the four timber families follow in the order
    // listed.
    QCOMPARE(SteelProfiles::steelFamilies().last(), SteelProfiles::Family::structuralBolt);
    QCOMPARE(SteelProfiles::timberFamilies(),
             (QList<SteelProfiles::Family>{SteelProfiles::Family::lvl, SteelProfiles::Family::timberIBeam,
                                           SteelProfiles::Family::hardwood, SteelProfiles::Family::softwood}));
    QCOMPARE(SteelProfiles::displayName(SteelProfiles::Family::timberIBeam), QString("Timber I-beam"));
    QCOMPARE(SteelProfiles::pluralName(SteelProfiles::Family::lvl), QString("LVL sections"));
    // boltView is case-sensitive in the same way, so "Plan" is rejected.
    QCOMPARE(SteelProfiles::boltView("elevation"), SteelProfiles::BoltView::elevation);
    QVERIFY(!SteelProfiles::boltView("Plan"));
    // No family may be empty.
    for (SteelProfiles::Family family : SteelProfiles::allFamilies())
        QVERIFY(!SteelProfiles::sections(family).isEmpty());
}

// Per these rows, masses of 100 or more print without decimals, while smaller ones keep one
// decimal, so 82 becomes "82.0" as in 530UB82.0.
void TestSteelProfiles::massText_data()
{
    QTest::addColumn<double>("mass");
    QTest::addColumn<QString>("text");
    QTest::newRow("100") << 100.0 << "100";
    QTest::newRow("125") << 125.0 << "125";
    QTest::newRow("82") << 82.0 << "82.0";
    QTest::newRow("14") << 14.0 << "14.0";
    QTest::newRow("96.8") << 96.8 << "96.8";
}

void TestSteelProfiles::massText()
{
    QFETCH(double, mass);
    QFETCH(QString, text);
    QCOMPARE(SteelProfiles::massText(mass), text);
}

void TestSteelProfiles::steelRowsAreConsistent()
{
    // The property list of each family: its length, and the outline's own dimensions in it.
    const QMap<SteelProfiles::Family, int> counts{{SteelProfiles::Family::universalBeam, 17},
                                                  {SteelProfiles::Family::universalColumn, 17},
                                                  {SteelProfiles::Family::universalBearingPile, 17},
                                                  {SteelProfiles::Family::weldedBeam, 16},
                                                  {SteelProfiles::Family::weldedColumn, 16},
                                                  {SteelProfiles::Family::taperedFlangeBeam, 18},
                                                  {SteelProfiles::Family::parallelFlangeChannel, 19},
                                                  {SteelProfiles::Family::equalAngle, 16},
                                                  {SteelProfiles::Family::unequalAngle, 18},
                                                  {SteelProfiles::Family::structuralBolt, 8},
                                                  {SteelProfiles::Family::lvl, 7},
                                                  {SteelProfiles::Family::hardwood, 7},
                                                  {SteelProfiles::Family::softwood, 7},
                                                  {SteelProfiles::Family::timberIBeam, 4}};
    // A family missing from counts gets 0 from value(), so its rows would fail the size check.
    for (const SteelProfiles::Section& s : SteelProfiles::all()) {
        const QByteArray name = s.designation.toUtf8();
        QVERIFY2(s.properties.size() == counts.value(s.family), name);
        // Only steel sections other than bolts carry a positive mass equal to their Mass property.
        // Bolts and timber have mass 0 and no Mass entry.
        const bool steel =
            SteelProfiles::steelFamilies().contains(s.family) && s.family != SteelProfiles::Family::structuralBolt;
        if (steel) {
            QVERIFY2(valueOf(s, "Mass") == s.mass && s.mass > 0, name);
        } else {
            QVERIFY2(s.mass == 0 && !valueOf(s, "Mass"), name);
        }
        // Every property must be finite and strictly positive, so a zero value fails.
        for (const SteelProfiles::Property& p : s.properties)
            QVERIFY2(std::isfinite(p.value) && p.value > 0, name + " " + p.symbol.toUtf8());
        // I-section and angle outlines are checked against their dimension properties. Other
        // outline kinds are not cross-checked here.
        if (const auto* o = std::get_if<SteelProfiles::ISection>(&s.outline)) {
            QVERIFY2(valueOf(s, "d") == o->d && valueOf(s, "bf") == o->bf && valueOf(s, "tf") == o->tf &&
                         valueOf(s, "tw") == o->tw,
                     name);
        } else if (const auto* a = std::get_if<SteelProfiles::Angle>(&s.outline)) {
            // An equal angle lists one leg width b, and both outline legs must equal it. An
            // unequal angle lists b1 and b2 separately.
            if (s.family == SteelProfiles::Family::equalAngle)
                QVERIFY2(valueOf(s, "b") == a->b1 && a->b1 == a->b2, name);
            else
                QVERIFY2(valueOf(s, "b1") == a->b1 && valueOf(s, "b2") == a->b2, name);
            QVERIFY2(valueOf(s, "t") == a->t && valueOf(s, "r1") == a->r1 && valueOf(s, "r2") == a->r2, name);
        }
    }
    // The designation carries the nominal thickness, the outline the actual one.
    const auto angle = SteelProfiles::section("150x150x16EA");
    QVERIFY(angle);
    // The nominal 16 in the designation becomes 15.8 in both the outline and the t property. Exact
    // comparison works because both are stored values.
    QCOMPARE(std::get<SteelProfiles::Angle>(angle->outline).t, 15.8);
    QCOMPARE(valueOf(*angle, "t").value_or(0), 15.8);
    // Equal angles have no tan α property, while unequal angles do (0.438 for 150x100x12UA).
    QVERIFY(!valueOf(*angle, QStringLiteral("tan \u03B1")));
    QCOMPARE(valueOf(*SteelProfiles::section("150x100x12UA"), QStringLiteral("tan \u03B1")).value_or(0), 0.438);
    QCOMPARE(valueOf(*SteelProfiles::section("610UB125"), "Ix").value_or(0), 986.0);
}

void TestSteelProfiles::computedPropertiesMatchTheFullRows()
{
    // Every property the catalogue computes for its other rows, computed for the rows it
    // gives in full, lies within 3 % of the given value (a channel's warping constant 5 %).
    QStringList misses;
    for (const QString& designation : fullRows()) {
        const auto section = SteelProfiles::section(designation);
        QVERIFY2(section, qPrintable(designation));
        // The properties are computed from the outline alone and then compared with the
        // catalogue's given values.
        const SectionProperties p = SectionProperties::of(section->outline);
        int checked = 0;
        for (const SteelProfiles::Property& given : section->properties) {
            const std::optional<double> value = computed(p, given.symbol);
            // Given symbols with no computed counterpart are skipped and do not count toward the
            // check.
            if (!value)
                continue;
            ++checked;
            const bool channelIw =
                section->family == SteelProfiles::Family::parallelFlangeChannel && given.symbol == "Iw";
            // The tolerance is relative to the given value: for Ix 986, 3 % accepts values from
            // 956.42 to 1015.58.
            const double tolerance = channelIw ? 0.05 : 0.03;
            if (std::abs(*value - given.value) > tolerance * given.value)
                misses.append(
                    QStringLiteral("%1 %2: %3 against %4").arg(designation, given.symbol).arg(*value).arg(given.value));
        }
        // At least ten computed properties must be compared per row, so a row whose symbols mostly
        // fail to map cannot pass vacuously.
        QVERIFY2(checked >= 10, qPrintable(designation));
    }
    // Misses from all rows are collected and reported together instead of stopping at the first.
    QVERIFY2(misses.isEmpty(), qPrintable(misses.join("; ")));
}

void TestSteelProfiles::timberAndBoltRows()
{
    // Collects a section's property values in catalogue order, so the comparisons below check
    // order as well as values.
    const auto values = [](const QString& designation) {
        QList<double> list;
        const std::optional<SteelProfiles::Section> section = SteelProfiles::section(designation);
        for (const SteelProfiles::Property& p : section->properties)
            list.append(p.value);
        return list;
    };
    // For 90 × 45 softwood the values follow from the rectangle: area 90·45 = 4050 mm² gives 4.05,
    // Ix = 45·90³/12 = 2733750 gives 2.73, and Zx = 45·90²/6 = 60750 gives 60.8. The weak-axis
    // values give 0.683 and 30.4, each in the units checked at the end of this test.
    QCOMPARE(values("90x45SW"), (QList<double>{90, 45, 4.05, 2.73, 60.8, 0.683, 30.4}));
    // The same rules for 600 × 75 LVL: area 45000 gives 45, Ix = 75·600³/12 = 1.35e9 gives 1350,
    // Zx = 4.5e6 gives 4500, Iy = 21093750 gives 21.1, and Zy = 562500 gives 563.
    QCOMPARE(values("600x75LVL"), (QList<double>{600, 75, 45, 1350, 4500, 21.1, 563}));
    QCOMPARE(values("240x63IJ"), (QList<double>{240, 63, 35, 6.3}));
    // The I-joist outline is an ISection whose first four fields repeat its four properties, with
    // 0 as the last field.
    QCOMPARE(SteelProfiles::section("240x63IJ")->outline,
             (SteelProfiles::Outline{SteelProfiles::ISection{240, 63, 35, 6.3, 0}}));
    QCOMPARE(values("M20-elevation-detailed"), (QList<double>{20, 34, 39.3, 12.5, 20.7, 42, 4, 22}));

    // e, the width across corners to one decimal, for M12 to M36.
    QList<double> e;
    // Each bolt spec's name plus "-plan-simple" forms a designation. The values are gathered in
    // boltSpecs order, from M12 to M36.
    for (const SteelProfiles::BoltSpec& spec : SteelProfiles::boltSpecs())
        e.append(valueOf(*SteelProfiles::section(spec.name + "-plan-simple"), "e").value_or(0));
    QCOMPARE(e, (QList<double>{20.8, 31.2, 39.3, 47.3, 57.7, 69.3}));

    QStringList units;
    const std::optional<SteelProfiles::Section> timber = SteelProfiles::section("90x45SW");
    for (const SteelProfiles::Property& p : timber->properties)
        units.append(p.unit);
    // Units follow the property order: two lengths in mm, then area, second moment and section
    // modulus with their powers-of-ten factors.
    QCOMPARE(units,
             (QStringList{"mm", "mm", QStringLiteral("\u00D710\u00B3 mm\u00B2"),
                          QStringLiteral("\u00D710\u2076 mm\u2074"), QStringLiteral("\u00D710\u00B3 mm\u00B3"),
                          QStringLiteral("\u00D710\u2076 mm\u2074"), QStringLiteral("\u00D710\u00B3 mm\u00B3")}));
    // Three significant figures are kept with the sign: -0.68345 becomes -0.683, 1234.5 becomes
    // 1230, and 0 stays 0.
    QCOMPARE(SteelProfiles::roundedToThreeFigures(0), 0.0);
    QCOMPARE(SteelProfiles::roundedToThreeFigures(-0.68345), -0.683);
    QCOMPARE(SteelProfiles::roundedToThreeFigures(1234.5), 1230.0);
}

void TestSteelProfiles::envelopes_data()
{
    QTest::addColumn<QString>("designation");
    QTest::addColumn<QSizeF>("size");
    QTest::newRow("I-section") << "310UB40.4" << QSizeF(165, 304);
    QTest::newRow("channel") << "380PFC" << QSizeF(100, 380);
    // An unequal angle's b2 gives the width and b1 the height, so 150x90 is 90 wide and 150 high.
    QTest::newRow("unequal angle: b2 wide, b1 high") << "150x90x16UA" << QSizeF(90, 150);
    QTest::newRow("timber") << "100x50HW" << QSizeF(50, 100);
    QTest::newRow("bolt plan simple") << "M20-plan-simple" << QSizeF(54.6, 54.6);
    QTest::newRow("bolt plan detailed") << "M20-plan-detailed" << QSizeF(42, 42);
    QTest::newRow("bolt elevation simple") << "M20-elevation-simple" << QSizeF(34, 73.2);
    QTest::newRow("bolt elevation detailed") << "M20-elevation-detailed" << QSizeF(42, 87.2);
}

// The ink box must have the envelope's size and be centred on the origin. For 310UB40.4, 165 × 304
// puts its corner at (-82.5, -152).
void TestSteelProfiles::envelopes()
{
    QFETCH(QString, designation);
    QFETCH(QSizeF, size);
    const auto section = SteelProfiles::section(designation);
    const QSizeF envelope = SteelProfiles::envelope(section->outline);
    QVERIFY(near(envelope.width(), size.width()) && near(envelope.height(), size.height()));
    const QRectF ink = SteelProfiles::drawing(designation)->inkBox;
    QVERIFY(near(ink.x(), -size.width() / 2) && near(ink.y(), -size.height() / 2));
    QVERIFY(near(ink.width(), size.width()) && near(ink.height(), size.height()));
}

void TestSteelProfiles::sectionOutlines()
{
    // 310UB40.4: twelve corners, the web's four rounded with the root radius, the path
    // starting at the middle of the bottom flange's left edge.
    const auto beam = SteelProfiles::section("310UB40.4");
    const QList<SteelProfiles::Corner> corners = SteelProfiles::corners(beam->outline);
    QCOMPARE(corners.size(), 12);
    QList<double> radii;
    for (const SteelProfiles::Corner& c : corners)
        radii.append(c.radius);
    // The root radius 11.4 sits on corners 3, 4, 9 and 10. All other corners are sharp.
    QCOMPARE(radii, (QList<double>{0, 0, 0, 11.4, 11.4, 0, 0, 0, 0, 11.4, 11.4, 0}));
    const QPainterPath path = SteelProfiles::path(corners);
    const QPainterPath::Element first = path.elementAt(0);
    // The path begins at x -82.5, half the 165 width, and y -152 + 5.1 = -146.9, half the 10.2
    // flange thickness in from the edge.
    QVERIFY(first.isMoveTo() && near(first.x, -82.5) && near(first.y, -152 + 10.2 / 2));

    // 125TFB: the flange is 8.5 − Δ thick at its tips and 8.5 + Δ at the web.
    const double delta = (65 - 5) / 4.0 * 0.14054083470239143;
    const QList<SteelProfiles::Corner> tapered = SteelProfiles::corners(SteelProfiles::section("125TFB")->outline);
    // Heights are measured from the edge at -62.5. The tip corner has radius 4 and the web corner
    // radius 8.
    QVERIFY(near(tapered[2].point.y() - (-62.5), 8.5 - delta) && tapered[2].radius == 4);
    QVERIFY(near(tapered[3].point.y() - (-62.5), 8.5 + delta) && tapered[3].radius == 8);

    // A toe radius above the leg thickness rounds with the thickness.
    const QList<SteelProfiles::Corner> angle =
        SteelProfiles::corners(SteelProfiles::Outline{SteelProfiles::Angle{50, 50, 3, 6, 5}});
    // The six angle corners carry radii 3, 6, 3: the value 5 is reduced to the thickness 3, and 6
    // is kept.
    QCOMPARE(angle.size(), 6);
    QCOMPARE(angle[2].radius, 3.0);
    QCOMPARE(angle[3].radius, 6.0);
    QCOMPARE(angle[4].radius, 3.0);
    // Two corners are too few for an outline, so the path built from them is empty.
    QVERIFY(SteelProfiles::path(angle.mid(0, 2)).isEmpty());

    // 100x50HW: the 50 × 100 rectangle and both diagonals.
    const auto timber = SteelProfiles::drawing("100x50HW");
    // The ink box and the path's bounds are both the 50 × 100 rectangle centred on the origin.
    QCOMPARE(timber->inkBox, QRectF(-25, -50, 50, 100));
    QCOMPARE(timber->path.boundingRect(), QRectF(-25, -50, 50, 100));
    // Three subpaths, for the rectangle and each diagonal.
    QVERIFY(timber->path.toSubpathPolygons().size() == 3);
}

void TestSteelProfiles::boltDrawings_data()
{
    QTest::addColumn<QString>("designation");
    // This column holds the aspect ratio passed to drawing(); 0 stands for no aspect.
    QTest::addColumn<double>("aspect"); // 0: none
    QTest::addColumn<QSizeF>("ink");
    // With no aspect the height is 73.2, and the grip of 2 × 20 = 40 leaves 33.2 for the rest of
    // the drawing.
    QTest::newRow("elevation without an aspect: grip 2·d") << "M20-elevation-simple" << 0.0 << QSizeF(34, 73.2);
    // At aspect 3 the height is 3 × 34 = 102, so the grip is 102 − 33.2 = 68.8.
    QTest::newRow("aspect 3: grip 68.8") << "M20-elevation-simple" << 3.0 << QSizeF(34, 102);
    // Aspect 0.1 would want a height of 3.4, but the grip cannot drop below d/2 = 10, giving 33.2
    // + 10 = 43.2.
    QTest::newRow("aspect 0.1: grip at least d/2") << "M20-elevation-simple" << 0.1 << QSizeF(34, 43.2);
    // An infinite aspect is treated like no aspect and gives the default 73.2.
    QTest::newRow("infinite aspect is none") << "M20-elevation-simple" << qInf() << QSizeF(34, 73.2);
    // The detailed view at aspect 3 is 3 × 42 = 126 high.
    QTest::newRow("detailed, aspect 3") << "M20-elevation-detailed" << 3.0 << QSizeF(42, 126);
    QTest::newRow("plan ignores the aspect") << "M20-plan-simple" << 3.0 << QSizeF(54.6, 54.6);
}

void TestSteelProfiles::boltDrawings()
{
    QFETCH(QString, designation);
    QFETCH(double, aspect);
    QFETCH(QSizeF, ink);
    // The 0 in the data column becomes nullopt, the no-aspect call.
    const auto drawing =
        SteelProfiles::drawing(designation, aspect == 0 ? std::nullopt : std::optional<double>(aspect));
    QVERIFY(drawing);
    QVERIFY2(near(drawing->inkBox.width(), ink.width()) && near(drawing->inkBox.height(), ink.height()),
             qPrintable(QStringLiteral("%1 × %2").arg(drawing->inkBox.width()).arg(drawing->inkBox.height())));
    // The drawing spans its ink box exactly (a plan's centre lines reach its edges).
    const QRectF bounds = drawing->path.boundingRect();
    QVERIFY(near(bounds.width(), ink.width(), 1e-6) && near(bounds.height(), ink.height(), 1e-6));
    QVERIFY(near(bounds.center().x(), 0, 1e-6) && near(bounds.center().y(), 0, 1e-6));
}

void TestSteelProfiles::outlinesFillTheirInkBox()
{
    // Every catalogue outline's tight bounds are its ink box (arcs included), so sections
    // fitted into a box touch its sides.
    for (const SteelProfiles::Section& s : SteelProfiles::all()) {
        const SteelProfiles::Drawing d = SteelProfiles::drawing(s);
        const QRectF b = d.path.boundingRect();
        // Each side of the path's bounds is compared with the ink box separately, within 1e-6.
        QVERIFY2(near(b.left(), d.inkBox.left(), 1e-6) && near(b.right(), d.inkBox.right(), 1e-6) &&
                     near(b.top(), d.inkBox.top(), 1e-6) && near(b.bottom(), d.inkBox.bottom(), 1e-6),
                 qPrintable(s.designation));
    }
}

// Runs the tests without a GUI application. The .moc include is needed because the Q_OBJECT class
// is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestSteelProfiles)
#include "TestSteelProfiles.moc"
