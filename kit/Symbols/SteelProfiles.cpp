/*
 * Names the section families through a fixed table and answers catalogue lookups over one
 * concatenated section list. Each family's raw suffix, display name and plural come from the table
 * row its enumerator indexes, so the row order is part of the contract. Family lists, bolt views
 * and the whole catalogue are function-local statics, filled by their first reader and then only
 * read; every lookup by text or designation is a linear scan of them. The file also gives an
 * outline's bounding size and formats masses and rounds property values.
 */
#include "SteelProfiles.h"

#include <array>
#include <cmath>

namespace {

struct FamilyNames
{
    SteelProfiles::Family family;
    const char* raw;
    const char* display;
    const char* plural;
};

// Rows must stay in the enum's declaration order, one per enumerator, because namesOf indexes this
// array by the enumerator's value; adding a family means adding a row at the matching position.
constexpr std::array<FamilyNames, 14> familyNames{{
    {SteelProfiles::Family::universalBeam, "UB", "Universal beam", "Universal beams"},
    {SteelProfiles::Family::universalColumn, "UC", "Universal column", "Universal columns"},
    {SteelProfiles::Family::weldedBeam, "WB", "Welded beam", "Welded beams"},
    {SteelProfiles::Family::weldedColumn, "WC", "Welded column", "Welded columns"},
    {SteelProfiles::Family::taperedFlangeBeam, "TFB", "Tapered flange beam", "Tapered flange beams"},
    {SteelProfiles::Family::parallelFlangeChannel, "PFC", "Parallel flange channel", "Parallel flange channels"},
    {SteelProfiles::Family::universalBearingPile, "UBP", "Universal bearing pile", "Universal bearing piles"},
    {SteelProfiles::Family::equalAngle, "EA", "Equal angle", "Equal angles"},
    {SteelProfiles::Family::unequalAngle, "UA", "Unequal angle", "Unequal angles"},
    {SteelProfiles::Family::structuralBolt, "M", "Structural bolt", "Structural bolts"},
    {SteelProfiles::Family::lvl, "LVL", "LVL", "LVL sections"},
    {SteelProfiles::Family::timberIBeam, "IJ", "Timber I-beam", "Timber I-beams"},
    {SteelProfiles::Family::hardwood, "HW", "Hardwood", "Hardwood sections"},
    {SteelProfiles::Family::softwood, "SW", "Softwood", "Softwood sections"},
}};

const FamilyNames& namesOf(SteelProfiles::Family family)
{
    // No bounds check beyond the array's own: the cast is only valid because every enumerator has
    // a row at its own index.
    return familyNames[static_cast<size_t>(family)];
}

} // namespace

const QList<SteelProfiles::Family>& SteelProfiles::allFamilies()
{
    static const QList<Family> families = [] {
        QList<Family> list;
        for (const FamilyNames& names : familyNames)
            list.append(names.family);
        return list;
    }();
    return families;
}

const QList<SteelProfiles::Family>& SteelProfiles::steelFamilies()
{
    // The first ten families in catalogue order, universal beam through structural bolt;
    // reordering the enum changes what this holds.
    static const QList<Family> families = allFamilies().mid(0, 10);
    return families;
}

const QList<SteelProfiles::Family>& SteelProfiles::timberFamilies()
{
    static const QList<Family> families{Family::lvl, Family::timberIBeam, Family::hardwood, Family::softwood};
    return families;
}

QString SteelProfiles::rawValue(Family family)
{
    return QString::fromLatin1(namesOf(family).raw);
}

QString SteelProfiles::displayName(Family family)
{
    return QString::fromLatin1(namesOf(family).display);
}

QString SteelProfiles::pluralName(Family family)
{
    return QString::fromLatin1(namesOf(family).plural);
}

std::optional<SteelProfiles::Family> SteelProfiles::family(const QString& rawValue)
{
    for (const FamilyNames& names : familyNames) {
        // Exact, case-sensitive comparison with the raw suffix, so "ub" finds nothing.
        if (rawValue == QLatin1String(names.raw))
            return names.family;
    }
    return std::nullopt;
}

const QList<SteelProfiles::BoltView>& SteelProfiles::allBoltViews()
{
    static const QList<BoltView> views{BoltView::plan, BoltView::elevation};
    return views;
}

QString SteelProfiles::rawValue(BoltView view)
{
    return view == BoltView::plan ? QStringLiteral("plan") : QStringLiteral("elevation");
}

QString SteelProfiles::displayName(BoltView view)
{
    return view == BoltView::plan ? QStringLiteral("Plan") : QStringLiteral("Elevation");
}

std::optional<SteelProfiles::BoltView> SteelProfiles::boltView(const QString& rawValue)
{
    for (BoltView view : allBoltViews()) {
        if (rawValue == SteelProfiles::rawValue(view))
            return view;
    }
    return std::nullopt;
}

QSizeF SteelProfiles::envelope(const Outline& outline)
{
    if (const auto* s = std::get_if<ISection>(&outline))
        return {s->bf, s->d};
    if (const auto* s = std::get_if<TaperedISection>(&outline))
        return {s->bf, s->d};
    if (const auto* s = std::get_if<Channel>(&outline))
        return {s->bf, s->d};
    // An angle's b1 leg stands upright, so b2 is the width and b1 the height.
    if (const auto* s = std::get_if<Angle>(&outline))
        return {s->b2, s->b1};
    if (const auto* s = std::get_if<RectangleSection>(&outline))
        return {s->b, s->d};
    // Every other alternative has returned by now, so the outline is a bolt.
    const Bolt& bolt = std::get<Bolt>(outline);
    const BoltSpec& b = bolt.spec;
    if (bolt.view == BoltView::plan) {
        // An undetailed plan draws centre lines reaching 0.65·washerOD each side of the centre, so
        // its box is 1.3·washerOD square.
        const double side = bolt.detailed ? b.washerOD : 1.3 * b.washerOD;
        return {side, side};
    }
    // The height is a default grip of 2·d plus the same stack boltStack adds up in the drawing
    // code: head, nut, two washers and a thread end of 0.3·d.
    if (bolt.detailed)
        return {b.washerOD, 2 * b.d + b.k + b.m + 2 * b.washerT + 0.3 * b.d};
    return {b.af, 2 * b.d + b.k + b.m};
}

const QList<SteelProfiles::Section>& SteelProfiles::all()
{
    // Built once by the first reader on any thread (a function-local static is initialised
    // exactly once), immutable afterwards.
    static const QList<Section> table = [] {
        QList<Section> sections;
        // The families are appended in Family order, so sections(family) and all() both keep each
        // family's own table order.
        for (const QList<Section>& family :
             {universalBeams(), universalColumns(), weldedBeams(), weldedColumns(), taperedFlangeBeams(),
              parallelFlangeChannels(), universalBearingPiles(), equalAngles(), unequalAngles(), structuralBolts(),
              lvlSections(), timberIBeams(), hardwoodSections(), softwoodSections()})
            sections.append(family);
        return sections;
    }();
    return table;
}

QList<SteelProfiles::Section> SteelProfiles::sections(Family family)
{
    QList<Section> found;
    for (const Section& s : all()) {
        if (s.family == family)
            found.append(s);
    }
    return found;
}

std::optional<SteelProfiles::Section> SteelProfiles::section(const QString& designation)
{
    for (const Section& s : all()) {
        // Returns the first match; a later section with the same designation is never reached.
        if (s.designation == designation)
            return s;
    }
    return std::nullopt;
}

QString SteelProfiles::massText(double mass)
{
    if (mass >= 100)
        return QString::number(static_cast<qint64>(mass));
    // QString::number never follows the user's locale.
    return QString::number(mass, 'f', 1);
}

double SteelProfiles::roundedToThreeFigures(double value)
{
    // Zero would make log10 minus infinity, so it, infinities and NaN come back unchanged.
    if (value == 0 || !std::isfinite(value))
        return value;
    // The exponent of the third significant digit: 0.6834 has floor(log10) −1, so −3; 12345 has 4,
    // so 2.
    const double exponent = std::floor(std::log10(std::abs(value))) - 2;
    // Dividing by a whole power of ten keeps 0.683 the double nearest to 0.683.
    if (exponent < 0) {
        const double factor = std::pow(10.0, -exponent);
        // With exponent −3 the factor is 1000: round(683.4) / 1000 gives 0.683. Multiplying by
        // 10⁻³ instead would not land on that double.
        return std::round(value * factor) / factor;
    }
    const double step = std::pow(10.0, exponent);
    // For 12345 the step is 100: round(123.45) is 123, giving 12300; std::round takes halves away
    // from zero.
    return step * std::round(value / step);
}
