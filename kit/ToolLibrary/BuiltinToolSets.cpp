/*
 * Builds the six built-in tool sets. Most are made once per run in all() from the loaded symbols,
 * the rebar shapes, the architectural stamps and one picker tool per section family. Set ids and
 * picker tool ids come from a shared prefix plus four fixed characters, so they stay the same
 * across runs. pickerEntries gives the family, id ending and preview designation of each picker
 * tool. The id table, the preview lookup and make all read it.
 */
#include "BuiltinToolSets.h"

#include "Symbols/BuiltinSymbols.h"

#include <cmath>

namespace {

QUuid fixedID(const char* lastFour)
{
    // Set ids end in 000x and picker ids in 10xx, so no two built-in ids share an ending.
    return QUuid::fromString(QStringLiteral("C77A64F2-1A52-4F2B-9B31-5E0D4A8B") + QLatin1String(lastFour));
}

struct PickerEntry
{
    SteelProfiles::Family family;
    const char* idEnd;
    const char* preview;
};

const QList<PickerEntry>& pickerEntries()
{
    using F = SteelProfiles::Family;
    // Each family appears once, and this order is the order of the picker tools in the steel and
    // timber sets.
    static const QList<PickerEntry> entries{
        {F::universalBeam, "1001", "310UB40.4"},
        {F::universalColumn, "1002", "200UC52.2"},
        {F::weldedBeam, "1003", "900WB218"},
        {F::weldedColumn, "1004", "400WC270"},
        {F::taperedFlangeBeam, "1005", "125TFB"},
        {F::parallelFlangeChannel, "1006", "250PFC"},
        {F::universalBearingPile, "1007", "310UBP110"},
        {F::equalAngle, "1008", "100x100x10EA"},
        {F::unequalAngle, "1009", "150x100x10UA"},
        {F::structuralBolt, "1010", "M20-plan-detailed"},
        {F::lvl, "1011", "240x45LVL"},
        {F::timberIBeam, "1012", "300x63IJ"},
        {F::hardwood, "1013", "150x50HW"},
        {F::softwood, "1014", "90x45SW"},
    };
    return entries;
}

} // namespace

QUuid BuiltinToolSets::sectionsSetID()
{
    static const QUuid id = fixedID("0001");
    return id;
}

QUuid BuiltinToolSets::connectionsSetID()
{
    static const QUuid id = fixedID("0002");
    return id;
}

QUuid BuiltinToolSets::rebarSetID()
{
    static const QUuid id = fixedID("0003");
    return id;
}

QUuid BuiltinToolSets::architecturalSetID()
{
    static const QUuid id = fixedID("0004");
    return id;
}

QUuid BuiltinToolSets::steelProfilesSetID()
{
    static const QUuid id = fixedID("0005");
    return id;
}

QUuid BuiltinToolSets::timberProfilesSetID()
{
    static const QUuid id = fixedID("0006");
    return id;
}

const QMap<SteelProfiles::Family, QUuid>& BuiltinToolSets::profilePickerToolIDs()
{
    // Built once, on first call. Because each family is listed once, no insert overwrites another.
    static const QMap<SteelProfiles::Family, QUuid> ids = [] {
        QMap<SteelProfiles::Family, QUuid> table;
        for (const PickerEntry& entry : pickerEntries())
            table.insert(entry.family, fixedID(entry.idEnd));
        return table;
    }();
    return ids;
}

QUuid BuiltinToolSets::universalBeamToolID()
{
    // QMap::value gives a null QUuid for a missing key; the family is in the table, so this
    // returns its fixed id.
    return profilePickerToolIDs().value(SteelProfiles::Family::universalBeam);
}

QString BuiltinToolSets::profilePreviewDesignation(SteelProfiles::Family family)
{
    for (const PickerEntry& entry : pickerEntries()) {
        if (entry.family == family)
            return QLatin1String(entry.preview);
    }
    // An empty string for a family without a picker entry.
    return QString();
}

std::optional<SteelProfiles::Family> BuiltinToolSets::profilePickerFamily(const QUuid& toolID)
{
    const QMap<SteelProfiles::Family, QUuid>& ids = profilePickerToolIDs();
    // A linear reverse lookup over the fourteen entries. Any id that is not a picker tool's gives
    // nothing.
    for (auto it = ids.cbegin(); it != ids.cend(); ++it) {
        if (it.value() == toolID)
            return it.key();
    }
    return std::nullopt;
}

Markup BuiltinToolSets::boxMarkup(MarkupKind kind, double width, double height, double lineWidth)
{
    Markup markup;
    markup.kind = kind;
    // The box is centred on the origin. For example, width 96 and height 48 give (-48, -24) to
    // (48, 24).
    markup.points = {PagePoint{-width / 2, -height / 2}, PagePoint{width / 2, height / 2}};
    markup.style.color = ink();
    markup.style.lineWidth = lineWidth;
    markup.style.opacity = 1;
    return markup;
}

SavedTool BuiltinToolSets::symbolTool(const BuiltinSymbol& symbol)
{
    // Converts symbol units to points. With a 24-unit box, s is 4, and an ink box of 12 by 6 is
    // placed at 48 by 24.
    const double s = placedBoxSide / SymbolGeometry::boxSide;
    Markup markup = boxMarkup(MarkupKind::symbol, s * symbol.inkBox.width(), s * symbol.inkBox.height(), 1);
    markup.symbolName = symbol.key;
    SavedTool tool;
    tool.name = symbol.name;
    tool.markups = {markup};
    return tool;
}

SavedTool BuiltinToolSets::rebarTool(const QString& code, const QString& name,
                                     const std::optional<RebarShapes::Drawing>& drawing)
{
    double w = rebarPlacedLongSide;
    double h = rebarPlacedLongSide;
    if (drawing) {
        const QRectF ink = drawing->inkBox();
        if (ink.width() > 0 && ink.height() > 0) {
            // The longer side is scaled to 120 points. For example, an ink box of 30 by 10 gives s
            // = 4 and a 120 by 40 stamp.
            const double s = rebarPlacedLongSide / std::max(ink.width(), ink.height());
            w = ink.width() * s;
            h = ink.height() * s;
        }
    }
    // Without a drawing, or with an ink box that has zero width or height, the stamp stays a
    // 120-point square.
    Markup markup = boxMarkup(MarkupKind::rebar, w, h, 1.5);
    markup.rebarShape = code;
    SavedTool tool;
    tool.name = code + QStringLiteral(" — ") + name;
    tool.markups = {markup};
    return tool;
}

SavedTool BuiltinToolSets::profilePickerTool(SteelProfiles::Family family)
{
    const QString designation = profilePreviewDesignation(family);
    double w = placedBoxSide;
    double h = placedBoxSide;
    if (const std::optional<SteelProfiles::Drawing> drawing = SteelProfiles::drawing(designation)) {
        // The preview's longer side becomes 96 points. An ink box of 300 by 150 gives 96 by 48. An
        // unknown designation or an empty ink box keeps the 96-point square.
        const double longer = std::max(drawing->inkBox.width(), drawing->inkBox.height());
        if (longer > 0) {
            w = drawing->inkBox.width() * placedBoxSide / longer;
            h = drawing->inkBox.height() * placedBoxSide / longer;
        }
    }
    Markup markup = boxMarkup(MarkupKind::steelProfile, w, h, 1);
    markup.profileDesignation = designation;
    SavedTool tool;
    // Picker tools take their fixed id, so profilePickerFamily can recognise them later.
    tool.id = profilePickerToolIDs().value(family);
    tool.name = SteelProfiles::rawValue(family) + QStringLiteral(" — ") + SteelProfiles::displayName(family);
    tool.markups = {markup};
    return tool;
}

std::optional<SavedTool> BuiltinToolSets::profileTool(const QString& designation, double mmPerPoint)
{
    const std::optional<SteelProfiles::Section> section = SteelProfiles::section(designation);
    // !(mmPerPoint > 0) also rejects NaN, which fails every comparison.
    if (!section || !(mmPerPoint > 0) || !std::isfinite(mmPerPoint))
        return std::nullopt;
    const QSizeF envelope = SteelProfiles::envelope(section->outline);
    const double width = envelope.width() / mmPerPoint;
    // Millimetres divided by millimetres per point gives points. For example, a 304 by 165 mm
    // envelope at 2 mm per point becomes 152 by 82.5.
    const double height = envelope.height() / mmPerPoint;
    // A scale so small that the box runs past every number (a calibration typed as a tiny
    // fraction of a millimetre) would place a section that no save could store.
    if (!std::isfinite(width) || !std::isfinite(height))
        return std::nullopt;
    Markup markup = boxMarkup(MarkupKind::steelProfile, width, height, 1);
    markup.profileDesignation = designation;
    SavedTool tool;
    tool.name = section->displayName;
    tool.markups = {markup};
    return tool;
}

QList<ToolSet> BuiltinToolSets::make(const QList<BuiltinSymbol>& symbols)
{
    // Without the symbols the program is incomplete: it offers no built-in set at all rather
    // than some of them.
    if (symbols.isEmpty())
        return {};
    ToolSet sections{sectionsSetID(), QStringLiteral("Steel sections"), {}};
    ToolSet connections{connectionsSetID(), QStringLiteral("Steel connections"), {}};
    for (const BuiltinSymbol& symbol : symbols)
        (symbol.group == SymbolGroup::profile ? sections : connections).tools.append(symbolTool(symbol));
    ToolSet rebar{rebarSetID(), QStringLiteral("Rebar"), {}};
    for (const RebarShapes::Shape& shape : RebarShapes::all())
        rebar.tools.append(rebarTool(shape.code, shape.name, RebarShapes::drawing(shape.code, std::nullopt)));
    ToolSet steel{steelProfilesSetID(), QStringLiteral("Standard steel profiles"), {}};
    ToolSet timber{timberProfilesSetID(), QStringLiteral("Timber standard profiles"), {}};
    for (const PickerEntry& entry : pickerEntries()) {
        const bool isTimber = SteelProfiles::timberFamilies().contains(entry.family);
        (isTimber ? timber : steel).tools.append(profilePickerTool(entry.family));
    }
    // The order here is the order all() returns.
    return {sections, connections, rebar, architecturalSet(), steel, timber};
}

const QList<ToolSet>& BuiltinToolSets::all()
{
    // A function-local static, so make runs once per run, on the first call.
    static const QList<ToolSet> sets = make(BuiltinSymbols::all());
    return sets;
}

const QSet<QUuid>& BuiltinToolSets::setIDs()
{
    static const QSet<QUuid> ids = [] {
        QSet<QUuid> result;
        // Calls all(), so the first call builds the sets if they do not exist yet. The result is
        // empty when no symbol loaded.
        for (const ToolSet& set : all())
            result.insert(set.id);
        return result;
    }();
    return ids;
}
