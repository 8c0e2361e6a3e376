#pragma once

#include <QList>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <optional>
#include <variant>

// The catalogue of structural sections: hot-rolled and welded steel I-sections, tapered
// flange beams, channels, bearing piles, angles, structural bolts and timber sections, each
// known by its designation ("310UB40.4", "90x45SW", "M20-elevation-detailed"). The tables are
// built once, by their first reader on any thread, and never change; every lookup is a
// linear scan. Lengths are millimetres, masses kilograms per metre. Drawings are built in
// millimetres, y up, centred on the origin (SteelProfilesDrawing.cpp).
class SteelProfiles
{
public:
    SteelProfiles() = delete;

    // The section families, in catalogue order. The raw value is the suffix written in
    // designations ("UB", "M"); matching it is case-sensitive.
    enum class Family {
        universalBeam,
        universalColumn,
        weldedBeam,
        weldedColumn,
        taperedFlangeBeam,
        parallelFlangeChannel,
        universalBearingPile,
        equalAngle,
        unequalAngle,
        structuralBolt,
        lvl,
        timberIBeam,
        hardwood,
        softwood,
    };
    static const QList<Family>& allFamilies();
    // Half the flange outstand times tan 8°: how much a tapered flange thickens towards its
    // web (mm).
    static double taperRise(double bf, double tw) { return (bf - tw) * 0.5 * 0.5 * 0.14054083470239143; }
    static const QList<Family>& steelFamilies();  // universal beam … structural bolt
    static const QList<Family>& timberFamilies(); // LVL, timber I-beam, hardwood, softwood
    static QString rawValue(Family family);
    static QString displayName(Family family); // "Universal beam"
    static QString pluralName(Family family);  // "Universal beams"
    static std::optional<Family> family(const QString& rawValue);

    // One named property of a section as the picker shows it: "Ix" 986 "×10⁶ mm⁴".
    struct Property
    {
        QString symbol;
        double value = 0;
        QString unit; // empty for a ratio

        bool operator==(const Property&) const = default;
    };

    // A structural bolt size with its head, nut, washer and hole.
    struct BoltSpec
    {
        QString name;  // "M20"
        double d = 0;  // shank diameter
        double af = 0; // head and nut across flats
        double k = 0;  // head height
        double m = 0;  // nut height
        double washerOD = 0;
        double washerT = 0;
        double hole = 0;

        // The hexagon's width across its corners.
        double acrossCorners() const { return af * 2 / 1.7320508075688772; }
        bool operator==(const BoltSpec&) const = default;
    };

    enum class BoltView { plan, elevation };
    static const QList<BoltView>& allBoltViews();
    static QString rawValue(BoltView view);    // "plan", "elevation"
    static QString displayName(BoltView view); // "Plan", "Elevation"
    static std::optional<BoltView> boltView(const QString& rawValue);

    // The outline parameters a section is drawn from (millimetres).
    struct ISection
    {
        double d = 0, bf = 0, tf = 0, tw = 0, r1 = 0; // r1 0 for welded sections and joists
        bool operator==(const ISection&) const = default;
    };
    // tf is the flange thickness at the middle of its outstand; the inner face slopes at 8°.
    struct TaperedISection
    {
        double d = 0, bf = 0, tf = 0, tw = 0, r1 = 0, r2 = 0;
        bool operator==(const TaperedISection&) const = default;
    };
    // Web on the left, flanges pointing right.
    struct Channel
    {
        double d = 0, bf = 0, tf = 0, tw = 0, r1 = 0;
        bool operator==(const Channel&) const = default;
    };
    // Leg b1 stands upright on the left, leg b2 lies along the bottom.
    struct Angle
    {
        double b1 = 0, b2 = 0, t = 0, r1 = 0, r2 = 0;
        bool operator==(const Angle&) const = default;
    };
    struct RectangleSection
    {
        double d = 0, b = 0;
        bool operator==(const RectangleSection&) const = default;
    };
    struct Bolt
    {
        BoltSpec spec;
        BoltView view = BoltView::plan;
        bool detailed = false;
        bool operator==(const Bolt&) const = default;
    };
    using Outline = std::variant<ISection, TaperedISection, Channel, Angle, RectangleSection, Bolt>;

    // The outline's bounding width and height in millimetres (a bolt in elevation with the
    // grip of 2·d).
    static QSizeF envelope(const Outline& outline);

    struct Section
    {
        QString designation; // the key stored in markups
        QString displayName; // "610 UB 125"
        Family family = Family::universalBeam;
        double mass = 0; // kg/m; 0 for bolts and timber
        Outline outline;
        QList<Property> properties; // in the family's fixed order

        bool operator==(const Section&) const = default;
    };

    // Every section: the families' lists concatenated in family order.
    static const QList<Section>& all();
    static QList<Section> sections(Family family);
    // The first section whose designation equals the text exactly; nothing otherwise.
    static std::optional<Section> section(const QString& designation);
    // The six bolt sizes, M12 to M36.
    static const QList<BoltSpec>& boltSpecs();

    // A mass as designations write it: 100 and above as a whole number ("125"), below with
    // one decimal ("82.0"); never in the user's locale.
    static QString massText(double mass);
    // Three significant figures, halves away from zero; 0 stays 0.
    static double roundedToThreeFigures(double value);

    // --- Drawing (SteelProfilesDrawing.cpp) ---

    // A section's drawing: its path in millimetres, centred on the origin, y up, and the box
    // it occupies (origin −size/2, size the envelope, for a bolt in elevation with the
    // height its grip gives).
    struct Drawing
    {
        QPainterPath path;
        QRectF inkBox;
    };

    struct Corner
    {
        QPointF point;
        double radius = 0; // 0: sharp
        bool operator==(const Corner&) const = default;
    };

    // The outline's polygon, anticlockwise, with the rounding at each vertex; empty for
    // rectangles and bolts.
    static QList<Corner> corners(const Outline& outline);
    // The closed path through the corners, each rounded with its radius; it starts at the
    // middle of the last-to-first edge. Empty for fewer than three corners.
    static QPainterPath path(const QList<Corner>& corners);
    // A bolt in plan (washer circle, then the nut and shank or centre lines) or in
    // elevation (head at the top, then shank of length grip, nut; detailed adds washers,
    // thread end and their lines).
    static QPainterPath boltPath(const BoltSpec& spec, BoltView view, bool detailed, double grip);
    // The drawing of a catalogue section; aspect (box height ÷ width in the section's own
    // frame) sets the grip of a bolt in elevation. Nothing for an unknown designation.
    static std::optional<Drawing> drawing(const QString& designation, std::optional<double> aspect = std::nullopt);
    static Drawing drawing(const Section& section, std::optional<double> aspect = std::nullopt);

private:
    // The family tables (SteelProfilesTables.cpp).
    static QList<Section> universalBeams();
    static QList<Section> universalColumns();
    static QList<Section> weldedBeams();
    static QList<Section> weldedColumns();
    static QList<Section> taperedFlangeBeams();
    static QList<Section> parallelFlangeChannels();
    static QList<Section> universalBearingPiles();
    static QList<Section> equalAngles();
    static QList<Section> unequalAngles();
    static QList<Section> structuralBolts();
    static QList<Section> lvlSections();
    static QList<Section> timberIBeams();
    static QList<Section> hardwoodSections();
    static QList<Section> softwoodSections();
};
