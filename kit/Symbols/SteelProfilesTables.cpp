// The section tables: one table per family, one row per section in catalogue order. Each
// steel row gives the mass and the outline dimensions; the rows that come with their full
// property list carry it after the outline, every other row's properties are computed from
// its outline (SectionProperties).
#include "SteelProfiles.h"

#include "SectionProperties.h"

#include <cmath>
#include <initializer_list>

namespace {

using Family = SteelProfiles::Family;
using Property = SteelProfiles::Property;
using Section = SteelProfiles::Section;

// Unit labels shared by every property built below. The scaled labels mean a stored value is
// already in that scale: an Ix of 986 with e6mm4 stands for 986×10⁶ mm⁴, and the timber formulas
// divide by 1e6 or 1000 to match.
const QString mm = QStringLiteral("mm");
const QString kgPerM = QStringLiteral("kg/m");
const QString mm2 = QStringLiteral("mm\u00B2");
const QString e3mm2 = QStringLiteral("\u00D710\u00B3 mm\u00B2");
const QString e6mm4 = QStringLiteral("\u00D710\u2076 mm\u2074");
const QString e3mm3 = QStringLiteral("\u00D710\u00B3 mm\u00B3");
const QString e3mm4 = QStringLiteral("\u00D710\u00B3 mm\u2074");
const QString e9mm6 = QStringLiteral("\u00D710\u2079 mm\u2076");

// A steel row of the I-section families, tapered flange beams and channels: the nominal depth
// written in the designation, the mass, the outline and, for a row given in full, the
// properties after Mass in the family's order.
template <typename Outline> struct DepthRow
{
    // The depth used only in the designation. It can differ from the outline's d: the first
    // universal beam row is nominal 610 but d = 612.
    int nominalDepth;
    double mass;
    Outline outline;
    // Empty by default. An empty list makes the builders compute the properties from the outline
    // with SectionProperties.
    QList<double> given{};
};

// An angle row: the legs and the nominal thickness written in the designation, the mass, the
// outline (whose thickness may differ from the nominal one) and the properties given in full.
struct AngleRow
{
    int b1;
    int b2;
    // Written into the designation only. The outline's t can be smaller, for example nominal 16
    // with t = 15.8 in the 150 x 150 equal angle.
    int nominalT;
    double mass;
    SteelProfiles::Angle outline;
    QList<double> given{};
};

// The properties after Mass: the row's own when given in full, else computed; both lists
// name their values in the same order.
QList<Property> further(const QList<std::pair<QString, QString>>& symbols, const QList<double>& given,
                        const QList<double>& computed)
{
    // A non-empty given list wins, and computed is then ignored. Callers pass an empty computed
    // list in that case, so SectionProperties is never run for a row given in full.
    const QList<double>& values = given.isEmpty() ? computed : given;
    // The row's list must have exactly one value per symbol: 11 for I-sections, 13 for channels,
    // 11 for equal angles and 12 for unequal angles. Q_ASSERT checks this only in debug builds.
    Q_ASSERT(values.size() == symbols.size());
    QList<Property> properties;
    for (qsizetype i = 0; i < symbols.size(); ++i)
        properties.append({symbols[i].first, values[i], symbols[i].second});
    return properties;
}

// Built once, on the first call, as a function-local static. Both iSections and taperedSections
// read it, and iValues must return its values in the same order.
const QList<std::pair<QString, QString>>& iSymbols()
{
    static const QList<std::pair<QString, QString>> symbols{
        {QStringLiteral("Ag"), mm2},   {QStringLiteral("Ix"), e6mm4}, {QStringLiteral("Zx"), e3mm3},
        {QStringLiteral("Sx"), e3mm3}, {QStringLiteral("rx"), mm},    {QStringLiteral("Iy"), e6mm4},
        {QStringLiteral("Zy"), e3mm3}, {QStringLiteral("Sy"), e3mm3}, {QStringLiteral("ry"), mm},
        {QStringLiteral("J"), e3mm4},  {QStringLiteral("Iw"), e9mm6}};
    return symbols;
}

QList<double> iValues(const SectionProperties& p)
{
    // The order must match iSymbols entry for entry, because further pairs the two lists by index.
    return {p.ag, p.ix, p.zx, p.sx, p.rx, p.iy, p.zy, p.sy, p.ry, p.j, p.iw};
}

QList<Section> iSections(Family family, std::initializer_list<DepthRow<SteelProfiles::ISection>> rows)
{
    // Welded families have no root radius. Their rows carry 0 in the r1 slot, and that value is
    // not listed as a property.
    const bool rolled = family != Family::weldedBeam && family != Family::weldedColumn;
    const QString raw = SteelProfiles::rawValue(family);
    QList<Section> sections;
    for (const auto& row : rows) {
        const auto& o = row.outline;
        // The mass text goes into both names. Nominal depths repeat within a family (three 610
        // rows among the universal beams), so the mass keeps the designations apart.
        const QString mass = SteelProfiles::massText(row.mass);
        QList<Property> properties{{QStringLiteral("d"), o.d, mm},
                                   {QStringLiteral("bf"), o.bf, mm},
                                   {QStringLiteral("tf"), o.tf, mm},
                                   {QStringLiteral("tw"), o.tw, mm}};
        if (rolled)
            properties.append({QStringLiteral("r1"), o.r1, mm});
        properties.append({QStringLiteral("Mass"), row.mass, kgPerM});
        // The computed list is built only when the row has no given values. Otherwise an empty
        // list is passed and further uses the given one.
        properties.append(
            further(iSymbols(), row.given, row.given.isEmpty() ? iValues(SectionProperties::of(o)) : QList<double>()));
        // The designation joins depth, family code and mass with no separators, while the display
        // name puts spaces between them. The remaining fields are family, mass, outline and the
        // property list, in that order.
        sections.append({QString::number(row.nominalDepth) + raw + mass,
                         QString::number(row.nominalDepth) + u' ' + raw + u' ' + mass, family, row.mass, o,
                         properties});
    }
    return sections;
}

QList<Section> taperedSections(std::initializer_list<DepthRow<SteelProfiles::TaperedISection>> rows)
{
    const QString raw = SteelProfiles::rawValue(Family::taperedFlangeBeam);
    QList<Section> sections;
    for (const auto& row : rows) {
        const auto& o = row.outline;
        // Tapered flange beams list both root radii r1 and r2 before Mass, and always include r1,
        // unlike welded I-sections.
        QList<Property> properties{{QStringLiteral("d"), o.d, mm},
                                   {QStringLiteral("bf"), o.bf, mm},
                                   {QStringLiteral("tf"), o.tf, mm},
                                   {QStringLiteral("tw"), o.tw, mm},
                                   {QStringLiteral("r1"), o.r1, mm},
                                   {QStringLiteral("r2"), o.r2, mm},
                                   {QStringLiteral("Mass"), row.mass, kgPerM}};
        properties.append(
            further(iSymbols(), row.given, row.given.isEmpty() ? iValues(SectionProperties::of(o)) : QList<double>()));
        // No mass is written into the names. The only two tapered rows have different nominal
        // depths, 125 and 100, so the depth alone tells them apart.
        sections.append({QString::number(row.nominalDepth) + raw, QString::number(row.nominalDepth) + u' ' + raw,
                         Family::taperedFlangeBeam, row.mass, o, properties});
    }
    return sections;
}

QList<Section> channelSections(std::initializer_list<DepthRow<SteelProfiles::Channel>> rows)
{
    // The channel symbols add xL and split Zy into ZyL and ZyR. That makes 13 entries, matching
    // the 13-value given lists in the channel table.
    static const QList<std::pair<QString, QString>> symbols{
        {QStringLiteral("Ag"), mm2},   {QStringLiteral("xL"), mm},     {QStringLiteral("Ix"), e6mm4},
        {QStringLiteral("Zx"), e3mm3}, {QStringLiteral("Sx"), e3mm3},  {QStringLiteral("rx"), mm},
        {QStringLiteral("Iy"), e6mm4}, {QStringLiteral("ZyL"), e3mm3}, {QStringLiteral("ZyR"), e3mm3},
        {QStringLiteral("Sy"), e3mm3}, {QStringLiteral("ry"), mm},     {QStringLiteral("J"), e3mm4},
        {QStringLiteral("Iw"), e9mm6}};
    const QString raw = SteelProfiles::rawValue(Family::parallelFlangeChannel);
    QList<Section> sections;
    for (const auto& row : rows) {
        const auto& o = row.outline;
        QList<Property> properties{{QStringLiteral("d"), o.d, mm},   {QStringLiteral("bf"), o.bf, mm},
                                   {QStringLiteral("tf"), o.tf, mm}, {QStringLiteral("tw"), o.tw, mm},
                                   {QStringLiteral("r1"), o.r1, mm}, {QStringLiteral("Mass"), row.mass, kgPerM}};
        QList<double> computed;
        if (row.given.isEmpty()) {
            const SectionProperties p = SectionProperties::of(o);
            // The order must follow the channel symbols above, because further pairs names with
            // values by index.
            computed = {p.ag, p.xL, p.ix, p.zx, p.sx, p.rx, p.iy, p.zyL, p.zyR, p.sy, p.ry, p.j, p.iw};
        }
        properties.append(further(symbols, row.given, computed));
        sections.append({QString::number(row.nominalDepth) + raw, QString::number(row.nominalDepth) + u' ' + raw,
                         Family::parallelFlangeChannel, row.mass, o, properties});
    }
    return sections;
}

QList<Section> angleSections(Family family, std::initializer_list<AngleRow> rows)
{
    static const QList<std::pair<QString, QString>> symbols{
        {QStringLiteral("Ag"), mm2},   {QStringLiteral("pB"), mm},    {QStringLiteral("Ix"), e6mm4},
        {QStringLiteral("Zx"), e3mm3}, {QStringLiteral("Sx"), e3mm3}, {QStringLiteral("rx"), mm},
        {QStringLiteral("Iy"), e6mm4}, {QStringLiteral("Zy"), e3mm3}, {QStringLiteral("Sy"), e3mm3},
        {QStringLiteral("ry"), mm},    {QStringLiteral("J"), e3mm4}};
    // Unequal angles add tan α, which has no unit, hence the empty string. Both lists are built
    // once, as function-local statics.
    static const QList<std::pair<QString, QString>> unequalSymbols =
        symbols + QList<std::pair<QString, QString>>{{QStringLiteral("tan \u03B1"), QString()}};
    // An equal angle lists one leg b, taken from o.b1. An unequal angle lists both legs, b1 and
    // b2.
    const bool equal = family == Family::equalAngle;
    const QString raw = SteelProfiles::rawValue(family);
    QList<Section> sections;
    for (const AngleRow& row : rows) {
        const auto& o = row.outline;
        QList<Property> properties;
        if (equal) {
            properties.append({QStringLiteral("b"), o.b1, mm});
        } else {
            properties.append({QStringLiteral("b1"), o.b1, mm});
            properties.append({QStringLiteral("b2"), o.b2, mm});
        }
        // The thickness property is the outline's t, not the nominal one written in the
        // designation. For example, nominal 10 is listed as t = 9.5.
        properties.append({{QStringLiteral("t"), o.t, mm},
                           {QStringLiteral("r1"), o.r1, mm},
                           {QStringLiteral("r2"), o.r2, mm},
                           {QStringLiteral("Mass"), row.mass, kgPerM}});
        QList<double> computed;
        if (row.given.isEmpty()) {
            const SectionProperties p = SectionProperties::of(o);
            computed = {p.ag, p.pB, p.ix, p.zx, p.sx, p.rx, p.iy, p.zy, p.sy, p.ry, p.j};
            // tan α is appended only for unequal angles. This keeps the computed list the same
            // length as unequalSymbols, at 12 values against 11 for equal angles.
            if (!equal)
                computed.append(p.tanAlpha);
        }
        properties.append(further(equal ? symbols : unequalSymbols, row.given, computed));
        // For example, the row 150, 90, 16 gives the designation "150x90x16" followed by the
        // family code, and the display name "150 x 90 x 16 " followed by the code. Both use the
        // nominal thickness.
        const QString legs = QString::number(row.b1) + u'x' + QString::number(row.b2) + u'x';
        const QString spacedLegs =
            QString::number(row.b1) + QStringLiteral(" x ") + QString::number(row.b2) + QStringLiteral(" x ");
        sections.append({legs + QString::number(row.nominalT) + raw,
                         spacedLegs + QString::number(row.nominalT) + u' ' + raw, family, row.mass, o, properties});
    }
    return sections;
}

// A solid timber rectangle d deep and b wide, with its properties to three figures.
Section timberRect(Family family, int d, int b)
{
    const QString raw = SteelProfiles::rawValue(family);
    // Converting to double before multiplying avoids int overflow. For a 600 x 75 section, d³·b =
    // 16.2×10⁹ exceeds a 32-bit int.
    const double dd = d;
    const double bb = b;
    // Every derived timber property passes through this rounding to three significant figures. The
    // dimensions d and b are listed as they are.
    const auto three = SteelProfiles::roundedToThreeFigures;
    // Traced for the LVL 130 x 45: A = 5850/1000 = 5.85, Ix = 130³·45/12/1e6 = 8.23875 → 8.24, Zx
    // = 130²·45/6/1000 = 126.75 → 127, Iy = 45³·130/12/1e6 ≈ 0.987, and Zy = 45²·130/6/1000 =
    // 43.875 → 43.9.
    return {QString::number(d) + u'x' + QString::number(b) + raw,
            QString::number(d) + QStringLiteral(" x ") + QString::number(b) + u' ' + raw,
            family,
            0,
            SteelProfiles::RectangleSection{dd, bb},
            {{QStringLiteral("d"), dd, mm},
             {QStringLiteral("b"), bb, mm},
             {QStringLiteral("A"), three(dd * bb / 1000), e3mm2},
             {QStringLiteral("Ix"), three(dd * dd * dd * bb / 12 / 1e6), e6mm4},
             {QStringLiteral("Zx"), three(dd * dd * bb / 6 / 1000), e3mm3},
             {QStringLiteral("Iy"), three(bb * bb * bb * dd / 12 / 1e6), e6mm4},
             {QStringLiteral("Zy"), three(bb * bb * dd / 6 / 1000), e3mm3}}};
}

QList<Section> timberRects(Family family, std::initializer_list<std::pair<int, int>> sizes)
{
    QList<Section> sections;
    // Each pair is (d, b), depth first. The sections keep the order of the list.
    for (const auto& [d, b] : sizes)
        sections.append(timberRect(family, d, b));
    return sections;
}

// A timber I-joist: 35 mm flanges, a 6.3 mm web, no root radius.
Section timberI(int d, int bf)
{
    const QString raw = SteelProfiles::rawValue(Family::timberIBeam);
    // Only the four outline dimensions are listed; no section properties are computed for
    // I-joists. The fixed flange thickness of 35 and web of 6.3 are written both into the outline
    // and into the listed tf and tw.
    return {QString::number(d) + u'x' + QString::number(bf) + raw,
            QString::number(d) + QStringLiteral(" x ") + QString::number(bf) + u' ' + raw,
            Family::timberIBeam,
            0,
            SteelProfiles::ISection{double(d), double(bf), 35, 6.3, 0},
            {{QStringLiteral("d"), double(d), mm},
             {QStringLiteral("bf"), double(bf), mm},
             {QStringLiteral("tf"), 35, mm},
             {QStringLiteral("tw"), 6.3, mm}}};
}

Section bolt(const SteelProfiles::BoltSpec& spec, SteelProfiles::BoltView view, bool detailed)
{
    // For example, spec M20 with detailed false gives "M20-" + the view code + "-simple". The
    // detailed and simple variants of the same spec and view therefore differ in designation.
    const QString designation = spec.name + u'-' + SteelProfiles::rawValue(view) + u'-' +
                                (detailed ? QStringLiteral("detailed") : QStringLiteral("simple"));
    // The display name separates the spec name and view name with an em dash, and appends "
    // (detailed)" only for the detailed variant.
    const QString displayName = spec.name + QStringLiteral(" \u2014 ") + SteelProfiles::displayName(view) +
                                (detailed ? QStringLiteral(" (detailed)") : QString());
    // Halves away from zero, as std::round does.
    const double e = std::round(spec.acrossCorners() * 10) / 10;
    return {designation,
            displayName,
            Family::structuralBolt,
            0,
            SteelProfiles::Bolt{spec, view, detailed},
            {{QStringLiteral("d"), spec.d, mm},
             {QStringLiteral("s"), spec.af, mm},
             {QStringLiteral("e"), e, mm},
             {QStringLiteral("k"), spec.k, mm},
             {QStringLiteral("m"), spec.m, mm},
             {QStringLiteral("\u2300W"), spec.washerOD, mm},
             {QStringLiteral("tW"), spec.washerT, mm},
             {QStringLiteral("Hole"), spec.hole, mm}}};
}

} // namespace

// Six specs, built once as a function-local static. The entries are in increasing diameter, and
// structuralBolts walks them in this order.
const QList<SteelProfiles::BoltSpec>& SteelProfiles::boltSpecs()
{
    // name, d, af, k, m, washer OD, washer thickness, hole
    static const QList<BoltSpec> specs{
        {QStringLiteral("M12"), 12, 18, 7.5, 10.8, 24, 2.5, 14}, {QStringLiteral("M16"), 16, 27, 10, 17.1, 34, 4, 18},
        {QStringLiteral("M20"), 20, 34, 12.5, 20.7, 42, 4, 22},  {QStringLiteral("M24"), 24, 41, 15, 24.2, 50, 4, 26},
        {QStringLiteral("M30"), 30, 50, 18.7, 30.7, 60, 4, 33},  {QStringLiteral("M36"), 36, 60, 22.5, 36.6, 72, 5, 39},
    };
    return specs;
}

// Three rows are given in full: 610 at 125, 530 at 82 and 150 at 14. Every other row is computed
// from its outline. Rows with the same nominal depth are told apart by mass.
QList<SteelProfiles::Section> SteelProfiles::universalBeams()
{
    // nominal depth, mass, (d, bf, tf, tw, r1)[, Ag, Ix, Zx, Sx, rx, Iy, Zy, Sy, ry, J, Iw]
    return iSections(
        Family::universalBeam,
        {
            {610, 125, {612, 229, 19.6, 11.9, 14}, {16000, 986, 3230, 3680, 249, 39.3, 343, 536, 49.6, 1560, 3450}},
            {610, 113, {607, 228, 17.3, 11.2, 14}},
            {610, 101, {602, 228, 14.8, 10.6, 14}},
            {530, 92.4, {533, 209, 15.6, 10.2, 14}},
            {530, 82, {528, 209, 13.2, 9.6, 14}, {10500, 477, 1810, 2070, 213, 20.1, 193, 301, 43.8, 526, 1330}},
            {460, 82.1, {460, 191, 16, 9.9, 11.4}},
            {460, 74.6, {457, 190, 14.5, 9.1, 11.4}},
            {460, 67.1, {454, 190, 12.7, 8.5, 11.4}},
            {410, 59.7, {406, 178, 12.8, 7.8, 11.4}},
            {410, 53.7, {403, 178, 10.9, 7.6, 11.4}},
            {360, 56.7, {359, 172, 13, 8, 11.4}},
            {360, 50.7, {356, 171, 11.5, 7.3, 11.4}},
            {360, 44.7, {352, 171, 9.7, 6.9, 11.4}},
            {310, 46.2, {307, 166, 11.8, 6.7, 11.4}},
            {310, 40.4, {304, 165, 10.2, 6.1, 11.4}},
            {310, 32, {298, 149, 8, 5.5, 13}},
            {250, 37.3, {256, 146, 10.9, 6.4, 8.9}},
            {250, 31.4, {252, 146, 8.6, 6.1, 8.9}},
            {250, 25.7, {248, 124, 8, 5, 12}},
            {200, 29.8, {207, 134, 9.6, 6.3, 8.9}},
            {200, 25.4, {203, 133, 7.8, 5.8, 8.9}},
            {200, 22.3, {202, 133, 7, 5, 8.9}},
            {200, 18.2, {198, 99, 7, 4.5, 11}},
            {180, 22.2, {179, 90, 10, 6, 8.9}},
            {180, 18.1, {175, 90, 8, 5, 8.9}},
            {180, 16.1, {173, 90, 7, 4.5, 8.9}},
            {150, 18, {155, 75, 9.5, 6, 8}},
            {150, 14, {150, 75, 7, 5, 8}, {1780, 6.66, 88.8, 102, 61.1, 0.495, 13.2, 20.8, 16.6, 28.1, 2.53}},
        });
}

// Rows given in full are 310 at 158, 310 at 96.8 and 100 at 14.8. The rest are computed from their
// outlines.
QList<SteelProfiles::Section> SteelProfiles::universalColumns()
{
    // nominal depth, mass, (d, bf, tf, tw, r1)[, Ag, Ix, Zx, Sx, rx, Iy, Zy, Sy, ry, J, Iw]
    return iSections(
        Family::universalColumn,
        {
            {310, 158, {327, 311, 25, 15.7, 16.5}, {20100, 388, 2370, 2680, 139, 125, 807, 1230, 78.9, 3810, 2860}},
            {310, 137, {321, 309, 21.7, 13.8, 16.5}},
            {310, 118, {315, 307, 18.7, 11.9, 16.5}},
            {310, 96.8, {308, 305, 15.4, 9.9, 16.5}, {12400, 223, 1450, 1600, 134, 72.9, 478, 725, 76.7, 928, 1560}},
            {250, 89.5, {260, 256, 17.3, 10.5, 14}},
            {250, 72.9, {254, 254, 14.2, 8.6, 14}},
            {200, 59.5, {210, 205, 14.2, 9.3, 11.4}},
            {200, 52.2, {206, 204, 12.5, 8, 11.4}},
            {200, 46.2, {203, 203, 11, 7.3, 11.4}},
            {150, 37.2, {162, 154, 11.5, 8.1, 8.9}},
            {150, 30, {158, 153, 9.4, 6.6, 8.9}},
            {150, 23.4, {152, 152, 6.8, 6.1, 8.9}},
            {100, 14.8, {97, 99, 7, 5, 10}, {1890, 3.18, 65.6, 74.4, 41.1, 1.14, 22.9, 35.2, 24.5, 34.9, 2.3}},
        });
}

// Welded beams pass r1 = 0 and iSections lists no r1 for them. Only the first and last rows are
// given in full, and their Iw values reach 280000 ×10⁹ mm⁶.
QList<SteelProfiles::Section> SteelProfiles::weldedBeams()
{
    // nominal depth, mass, (d, bf, tf, tw, 0)[, Ag, Ix, Zx, Sx, rx, Iy, Zy, Sy, ry, J, Iw]
    return iSections(
        Family::weldedBeam,
        {
            {1200, 455, {1200, 500, 40, 16, 0}, {57900, 15300, 25600, 28200, 515, 834, 3330, 5070, 120, 22000, 280000}},
            {1200, 423, {1192, 500, 36, 16, 0}},
            {1200, 392, {1184, 500, 32, 16, 0}},
            {1200, 342, {1184, 400, 32, 16, 0}},
            {1200, 317, {1176, 400, 28, 16, 0}},
            {1200, 278, {1170, 350, 25, 16, 0}},
            {1200, 249, {1170, 275, 25, 16, 0}},
            {1000, 322, {1024, 400, 32, 16, 0}},
            {1000, 296, {1016, 400, 28, 16, 0}},
            {1000, 258, {1010, 350, 25, 16, 0}},
            {1000, 215, {1000, 300, 20, 16, 0}},
            {900, 282, {924, 400, 32, 12, 0}},
            {900, 257, {916, 400, 28, 12, 0}},
            {900, 218, {910, 350, 25, 12, 0}},
            {900, 175, {900, 300, 20, 12, 0}},
            {800, 192, {816, 300, 28, 10, 0}},
            {800, 168, {810, 275, 25, 10, 0}},
            {800, 146, {800, 275, 20, 10, 0}},
            {800, 122, {792, 250, 16, 10, 0}},
            {700, 173, {716, 275, 28, 10, 0}},
            {700, 150, {710, 250, 25, 10, 0}},
            {700, 130, {700, 250, 20, 10, 0}},
            {700, 115, {692, 250, 16, 10, 0}, {14600, 1150, 3330, 3790, 281, 41.7, 334, 516, 53.5, 888, 4770}},
        });
}

// Web thickness can equal flange thickness here (40 and 40 in the first row). The outline keeps tf
// and tw separate, so each is taken as written.
QList<SteelProfiles::Section> SteelProfiles::weldedColumns()
{
    // nominal depth, mass, (d, bf, tf, tw, 0)[, Ag, Ix, Zx, Sx, rx, Iy, Zy, Sy, ry, J, Iw]
    return iSections(
        Family::weldedColumn,
        {
            {500, 440, {480, 500, 40, 40, 0}, {56000, 2150, 8980, 10400, 196, 835, 3340, 5160, 122, 30100, 40400}},
            {500, 414, {480, 500, 40, 32, 0}},
            {500, 383, {472, 500, 36, 32, 0}},
            {500, 340, {514, 500, 32, 25, 0}},
            {500, 290, {506, 500, 28, 20, 0}},
            {500, 267, {500, 500, 25, 20, 0}},
            {500, 228, {490, 500, 20, 20, 0}},
            {400, 361, {430, 400, 40, 40, 0}},
            {400, 328, {430, 400, 40, 28, 0}},
            {400, 303, {422, 400, 36, 28, 0}},
            {400, 270, {414, 400, 32, 25, 0}},
            {400, 212, {400, 400, 25, 20, 0}},
            {400, 181, {390, 400, 20, 20, 0}},
            {400, 144, {382, 400, 16, 16, 0}},
            {350, 280, {355, 350, 40, 28, 0}},
            {350, 258, {347, 350, 36, 28, 0}},
            {350, 230, {339, 350, 32, 25, 0}},
            {350, 197, {331, 350, 28, 20, 0}, {25100, 486, 2940, 3350, 139, 200, 1140, 1740, 89.3, 5750, 4600}},
        });
}

// Both tapered rows are given in full, so SectionProperties is not called for this family.
QList<SteelProfiles::Section> SteelProfiles::taperedFlangeBeams()
{
    // nominal depth, mass, (d, bf, tf, tw, r1, r2)[, Ag, Ix, Zx, Sx, rx, Iy, Zy, Sy, ry, J, Iw]
    return taperedSections({
        {125, 13.1, {125, 65, 8.5, 5, 8, 4}, {1670, 4.34, 69.4, 80.3, 50.9, 0.337, 10.4, 17.2, 14.2, 40.2, 1.14}},
        {100, 7.2, {100, 45, 6, 4, 7, 3}, {917, 1.46, 29.2, 34.1, 39.9, 0.0795, 3.53, 6, 9.31, 11.6, 0.176}},
    });
}

// Only the 380 and 75 rows are given in full, with 13 values each, in the channel symbol order.
// The other channels are computed.
QList<SteelProfiles::Section> SteelProfiles::parallelFlangeChannels()
{
    // nominal depth, mass, (d, bf, tf, tw, r1)[, Ag, xL, Ix, Zx, Sx, rx, Iy, ZyL, ZyR, Sy, ry, J, Iw]
    return channelSections({
        {380, 55.2, {380, 100, 17.5, 10, 14}, {7030, 27.5, 152, 798, 946, 147, 6.48, 236, 89.4, 161, 30.4, 491, 152}},
        {300, 40.1, {300, 90, 16, 8, 14}},
        {250, 35.5, {250, 90, 15, 8, 12}},
        {230, 25.1, {230, 75, 12, 6.5, 12}},
        {200, 22.9, {200, 75, 12, 6, 12}},
        {180, 20.9, {180, 75, 11, 6, 12}},
        {150, 17.7, {150, 75, 9.5, 6, 10}},
        {125, 11.9, {125, 65, 7.5, 4.7, 8}},
        {100, 8.33, {100, 50, 6.7, 4.2, 8}},
        {75,
         5.92,
         {75, 40, 6.1, 3.8, 8},
         {754, 13.7, 0.683, 18.2, 21.4, 30.1, 0.12, 8.71, 4.56, 8.2, 12.6, 8.42, 0.103}},
    });
}

// Nominal depth 200 has a d of 230. The designation uses the nominal depth and the listed d uses
// the outline.
QList<SteelProfiles::Section> SteelProfiles::universalBearingPiles()
{
    // nominal depth, mass, (d, bf, tf, tw, r1)[, Ag, Ix, Zx, Sx, rx, Iy, Zy, Sy, ry, J, Iw]
    return iSections(
        Family::universalBearingPile,
        {
            {310, 149, {318, 316, 20.6, 20.5, 16.5}, {19000, 330, 2080, 2370, 132, 109, 691, 1070, 75.8, 2970, 2410}},
            {310, 110, {308, 311, 15.4, 15.3, 16.5}},
            {310, 78.8, {299, 306, 11.1, 11.1, 16.5}},
            {200, 122, {230, 220, 25, 25, 11.4}, {15600, 129, 1120, 1340, 91, 44.6, 406, 635, 53.5, 3540, 469}},
        });
}

// The leg appears twice per row because the row and outline share the unequal-angle layout. Only
// b1 is listed for equal angles. Given rows have 11 values, with no tan α.
QList<SteelProfiles::Section> SteelProfiles::equalAngles()
{
    // b, b, nominal t, mass, (b, b, t, r1, r2)[, Ag, pB, Ix, Zx, Sx, rx, Iy, Zy, Sy, ry, J]
    return angleSections(
        Family::equalAngle,
        {
            {200, 200, 26, 76.8, {200, 200, 26, 18, 5}, {9780, 59.3, 56.8, 402, 643, 76.2, 14.9, 178, 329, 39, 2250}},
            {200, 200, 20, 60.1, {200, 200, 20, 18, 5}},
            {200, 200, 18, 54.4, {200, 200, 18, 18, 5}},
            {200, 200, 16, 48.7, {200, 200, 16, 18, 5}},
            {200, 200, 13, 40, {200, 200, 13, 18, 5}},
            {150, 150, 19, 42.1, {150, 150, 19, 13, 5}},
            {150, 150, 16, 35.4, {150, 150, 15.8, 13, 5}, {4520, 43, 15.1, 142, 225, 57.8, 3.91, 64.2, 115, 29.4, 386}},
            {150, 150, 12, 27.3, {150, 150, 12, 13, 5}},
            {150, 150, 10, 21.9, {150, 150, 9.5, 13, 5}},
            {125, 125, 16, 29.1, {125, 125, 15.8, 10, 5}},
            {125, 125, 12, 22.5, {125, 125, 12, 10, 5}},
            {125, 125, 10, 18, {125, 125, 9.5, 10, 5}},
            {125, 125, 8, 14.9, {125, 125, 7.8, 10, 5}},
            {100, 100, 12, 17.7, {100, 100, 12, 8, 5}},
            {100, 100, 10, 14.2, {100, 100, 9.5, 8, 5}},
            {100, 100, 8, 11.8, {100, 100, 7.8, 8, 5}},
            {100, 100, 6, 9.16, {100, 100, 6, 8, 5}},
            {90, 90, 10, 12.7, {90, 90, 9.5, 8, 5}},
            {90, 90, 8, 10.6, {90, 90, 7.8, 8, 5}},
            {90, 90, 6, 8.22, {90, 90, 6, 8, 5}},
            {75, 75, 10, 10.5, {75, 75, 9.5, 8, 5}},
            {75, 75, 8, 8.73, {75, 75, 7.8, 8, 5}},
            {75, 75, 6, 6.81, {75, 75, 6, 8, 5}},
            {75, 75, 5, 5.27, {75, 75, 4.6, 8, 5}},
            {65, 65, 10, 9.02, {65, 65, 9.5, 6, 3}},
            {65, 65, 8, 7.51, {65, 65, 7.8, 6, 3}},
            {65, 65, 6, 5.87, {65, 65, 6, 6, 3}},
            {65, 65, 5, 4.56, {65, 65, 4.6, 6, 3}},
            {55, 55, 6, 4.93, {55, 55, 6, 6, 3}},
            {55, 55, 5, 3.84, {55, 55, 4.6, 6, 3}},
            {50, 50, 8, 5.68, {50, 50, 7.8, 6, 3}},
            {50, 50, 6, 4.46, {50, 50, 6, 6, 3}},
            {50, 50, 5, 3.48, {50, 50, 4.6, 6, 3}},
            {50, 50, 3, 2.31, {50, 50, 3, 6, 3}},
            {45, 45, 6, 3.97, {45, 45, 6, 5, 3}},
            {45, 45, 5, 3.1, {45, 45, 4.6, 5, 3}},
            {45, 45, 3, 2.06, {45, 45, 3, 5, 3}},
            {40, 40, 6, 3.5, {40, 40, 6, 5, 3}},
            {40, 40, 5, 2.73, {40, 40, 4.6, 5, 3}},
            {40, 40, 3, 1.83, {40, 40, 3, 5, 3}},
            {30, 30, 6, 2.56, {30, 30, 6, 5, 3}},
            {30, 30, 5, 2.01, {30, 30, 4.6, 5, 3}},
            {30, 30, 3, 1.35, {30, 30, 3, 5, 3}},
            {25, 25, 6, 2.08, {25, 25, 6, 5, 3}},
            {25, 25, 5, 1.65, {25, 25, 4.6, 5, 3}},
            {25,
             25,
             3,
             1.12,
             {25, 25, 3, 5, 3},
             {143, 7.07, 0.0121, 0.685, 1.13, 9.22, 0.00319, 0.319, 0.583, 4.73, 0.515}},
        });
}

// Given rows carry 12 values, ending with tan α. The three rows given in full are 150 x 100 x 12,
// 150 x 90 x 16 and 65 x 50 x 5.
QList<SteelProfiles::Section> SteelProfiles::unequalAngles()
{
    // b1, b2, nominal t, mass, (b1, b2, t, r1, r2)[, Ag, pB, Ix, Zx, Sx, rx, Iy, Zy, Sy, ry, J, tan α]
    return angleSections(Family::unequalAngle,
                         {
                             {150,
                              100,
                              12,
                              22.5,
                              {150, 100, 12, 10, 5},
                              {2870, 49.1, 7.51, 73.5, 127, 51.2, 1.35, 25.5, 51.7, 21.7, 141, 0.438}},
                             {150, 100, 10, 18, {150, 100, 9.5, 10, 5}},
                             {150,
                              90,
                              16,
                              27.9,
                              {150, 90, 15.8, 10, 5},
                              {3550, 52.5, 8.8, 88.4, 154, 49.8, 1.32, 26.5, 55.9, 19.3, 300, 0.353}},
                             {150, 90, 12, 21.6, {150, 90, 12, 10, 5}},
                             {150, 90, 10, 17.3, {150, 90, 9.5, 10, 5}},
                             {150, 90, 8, 14.3, {150, 90, 7.8, 10, 5}},
                             {125, 75, 12, 17.7, {125, 75, 12, 8, 5}},
                             {125, 75, 10, 14.2, {125, 75, 9.5, 8, 5}},
                             {125, 75, 8, 11.8, {125, 75, 7.8, 8, 5}},
                             {125, 75, 6, 9.16, {125, 75, 6, 8, 5}},
                             {100, 75, 10, 12.4, {100, 75, 9.5, 8, 5}},
                             {100, 75, 8, 10.3, {100, 75, 7.8, 8, 5}},
                             {100, 75, 6, 7.98, {100, 75, 6, 8, 5}},
                             {75, 50, 8, 7.23, {75, 50, 7.8, 7, 3}},
                             {75, 50, 6, 5.66, {75, 50, 6, 7, 3}},
                             {75, 50, 5, 4.4, {75, 50, 4.6, 7, 3}},
                             {65, 50, 8, 6.59, {65, 50, 7.8, 6, 3}},
                             {65, 50, 6, 5.16, {65, 50, 6, 6, 3}},
                             {65,
                              50,
                              5,
                              4.02,
                              {65, 50, 4.6, 6, 3},
                              {512, 19.8, 0.267, 5.89, 9.92, 22.8, 0.0587, 2.46, 4.66, 10.7, 3.87, 0.577}},
                         });
}

QList<SteelProfiles::Section> SteelProfiles::structuralBolts()
{
    // The output is grouped by spec, then by view, with the simple variant before the detailed
    // one. The count is the number of specs times the number of views times two.
    QList<Section> sections;
    for (const BoltSpec& spec : boltSpecs()) {
        for (BoltView view : allBoltViews()) {
            sections.append(bolt(spec, view, false));
            sections.append(bolt(spec, view, true));
        }
    }
    return sections;
}

QList<SteelProfiles::Section> SteelProfiles::lvlSections()
{
    // Sixteen (d, b) sizes, built through timberRect, which rounds their properties.
    return timberRects(Family::lvl, {{130, 45},
                                     {150, 45},
                                     {170, 45},
                                     {200, 45},
                                     {240, 45},
                                     {300, 45},
                                     {360, 45},
                                     {400, 45},
                                     {240, 63},
                                     {300, 63},
                                     {360, 63},
                                     {400, 63},
                                     {450, 63},
                                     {400, 75},
                                     {450, 75},
                                     {600, 75}});
}

// Nine (d, bf) sizes. The flange thickness and web come from timberI, not from this list.
QList<SteelProfiles::Section> SteelProfiles::timberIBeams()
{
    QList<Section> sections;
    for (const auto& [d, bf] : std::initializer_list<std::pair<int, int>>{
             {200, 45}, {240, 45}, {240, 63}, {300, 63}, {360, 63}, {240, 90}, {300, 90}, {360, 90}, {400, 90}})
        sections.append(timberI(d, bf));
    return sections;
}

QList<SteelProfiles::Section> SteelProfiles::hardwoodSections()
{
    // Twelve (d, b) sizes. They share timberRect's formulas and rounding with the LVL and softwood
    // tables.
    return timberRects(Family::hardwood, {{100, 50},
                                          {125, 50},
                                          {150, 50},
                                          {175, 50},
                                          {200, 50},
                                          {250, 50},
                                          {300, 50},
                                          {100, 75},
                                          {150, 75},
                                          {200, 75},
                                          {250, 75},
                                          {300, 75}});
}

QList<SteelProfiles::Section> SteelProfiles::softwoodSections()
{
    // Sixteen (d, b) sizes, ending with two square sections, 70 x 70 and 90 x 90, for which Ix
    // equals Iy and Zx equals Zy.
    return timberRects(Family::softwood, {{70, 35},
                                          {70, 45},
                                          {90, 35},
                                          {90, 45},
                                          {120, 35},
                                          {120, 45},
                                          {140, 35},
                                          {140, 45},
                                          {190, 35},
                                          {190, 45},
                                          {240, 35},
                                          {240, 45},
                                          {290, 35},
                                          {290, 45},
                                          {70, 70},
                                          {90, 90}});
}
