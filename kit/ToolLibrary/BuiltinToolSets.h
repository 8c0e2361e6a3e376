#pragma once

#include "MarkupModel/Markup.h"
#include "MarkupModel/MarkupColor.h"
#include "MarkupModel/PagePoint.h"
#include "SavedTool.h"
#include "Symbols/BuiltinSymbol.h"
#include "Symbols/RebarShapes.h"
#include "Symbols/SteelProfiles.h"
#include "ToolSet.h"

#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QUuid>

#include <optional>

// The six read-only tool sets that ship with the program, built once per run at first use:
// stamps of the built-in symbols (profiles, connections), of the rebar bending shapes, the
// architectural stamps, and one section-picker tool per steel and timber section family.
// Only the set ids and the picker tool ids are fixed; every other id is new each run.
class BuiltinToolSets
{
public:
    BuiltinToolSets() = delete;

    // The colour of every markup of every built-in tool.
    static MarkupColor ink() { return MarkupColor{0.11, 0.122, 0.137, 1}; }
    // Points across a stamped symbol's 24-unit box; the long side of a picker's preview.
    static constexpr double placedBoxSide = 96;
    // Points along a rebar stamp's long side.
    static constexpr double rebarPlacedLongSide = 120;

    static QUuid sectionsSetID();
    static QUuid connectionsSetID();
    static QUuid rebarSetID();
    static QUuid architecturalSetID();
    static QUuid steelProfilesSetID();
    static QUuid timberProfilesSetID();
    // The fixed id of each family's picker tool.
    static const QMap<SteelProfiles::Family, QUuid>& profilePickerToolIDs();
    static QUuid universalBeamToolID();
    // The designation a picker tool's preview draws.
    static QString profilePreviewDesignation(SteelProfiles::Family family);

    // The six sets in order; none at all when no built-in symbol loaded.
    static const QList<ToolSet>& all();
    static const QSet<QUuid>& setIDs();

    // The family whose picker tool has this id; absent for every other tool.
    static std::optional<SteelProfiles::Family> profilePickerFamily(const QUuid& toolID);
    // The stamp of one section at true size on a sheet of mmPerPoint millimetres per point;
    // nothing for an unknown designation, a scale that is not positive and finite, or one so
    // small that the box in points is not finite.
    static std::optional<SavedTool> profileTool(const QString& designation, double mmPerPoint);

    // The sets built from these symbols (all() passes the loaded ones).
    static QList<ToolSet> make(const QList<BuiltinSymbol>& symbols);
    // One stamp of each kind.
    static SavedTool symbolTool(const BuiltinSymbol& symbol);
    static SavedTool rebarTool(const QString& code, const QString& name,
                               const std::optional<RebarShapes::Drawing>& drawing);
    static SavedTool profilePickerTool(SteelProfiles::Family family);

    // The sixteen architectural stamps (ArchitecturalStamps.cpp).
    static ToolSet architecturalSet();

private:
    static Markup boxMarkup(MarkupKind kind, double width, double height, double lineWidth);

    static SavedTool sectionMarker();
    static SavedTool elevationMarker();
    static SavedTool detailCallout();
    static SavedTool drawingReference();
    static SavedTool viewTitle();
    static SavedTool gridMarker();
    static SavedTool levelMarker();
    static SavedTool spotLevel();
    static SavedTool northArrow();
    static SavedTool wallTag();
    static SavedTool doorTag();
    static SavedTool windowTag();
    static SavedTool roomTag();
    static SavedTool keynoteTag();
    static SavedTool revisionTag();
    static SavedTool boundaryLine();
    static SavedTool outlineTag(const QList<PagePoint>& outline, const QString& text, const QString& name);

    static Markup circle(const PagePoint& center, double diameter, double lineWidth);
    static Markup polygon(const QList<PagePoint>& vertices, double lineWidth, bool filled);
    static Markup line(const PagePoint& from, const PagePoint& to, double lineWidth);
    static Markup centredText(const QString& text, double fontSize, const PagePoint& center, bool bold);
    static Markup leftText(const QString& text, double fontSize, double x0, double y0, bool bold);
    static QList<Markup> referenceBubble(const PagePoint& center, double diameter, const QString& upper);
    // Centres the markups on the origin; the prompt is the markup at that position.
    static SavedTool assemble(const QString& name, ToolPlacementMode mode, QList<Markup> markups,
                              std::optional<qsizetype> promptIndex);
};
