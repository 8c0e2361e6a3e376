#pragma once

#include "InstanceFrame.h"
#include "JsonError.h"
#include "LineEnding.h"
#include "LineText.h"
#include "MarkupColor.h"
#include "MarkupKind.h"
#include "MarkupListSort.h"
#include "MarkupSchema.h"
#include "MarkupStyle.h"
#include "Measurement/MeasurementInfo.h"
#include "PagePoint.h"
#include "PageRect.h"
#include "Symbols/RebarShapes.h"
#include "Symbols/SteelProfiles.h"
#include "TableCellRange.h"
#include "TableCellRef.h"
#include "TableGrid.h"
#include "TableLayout.h"
#include "TriangleSolver.h"
#include "TriangleSpec.h"

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QPainterPath>
#include <QString>
#include <QTransform>
#include <QUuid>

#include <algorithm>
#include <cstddef>
#include <functional>
#include <optional>
#include <utility>

// The one record that describes every markup on a drawing, whatever its kind. A value:
// copied, changed and compared as a whole, identified across edits by its id. Positions
// are page space (PagePoint). What points holds depends on the kind:
//   text, rectangle, ellipse, groupFrame, table, snip, symbol, rebar, steelProfile:
//       the two corners of the box (either order)
//   pen, highlighter, polyline: the points of an open path; polygon: a closed outline
//   line, arrow: start and end
//   callout: the text box's two corners, then one (head, elbow) pair per leader
//   cloud: the outline, then from cloudNoteStart the note's two corners and its
//       (head, elbow) pairs
//   measurement: by measurement->type: length start and end; path an open path; area a
//       closed outline; count one point per item; legend the text box's two corners
//   triangle: the three vertices A, B, C
//   textHighlight: two corners per highlighted run
//
// Fields are declared in the stored order, which is also the order of equality and
// hashing; the JSON key of each field is its name. A new markup is default-constructed and
// given the fields its kind uses:
//   Markup markup;
//   markup.pageIndex = page;
//   markup.kind = MarkupKind::rectangle;
//   markup.points = {a, b};
//   markup.style = style;
// schemaVersion starts at MarkupSchema::current and id at a new random UUID; every optional
// field starts absent. The three instance fields are set by the instance commands only.
struct Markup
{
    qint64 schemaVersion = MarkupSchema::current;    // 1  format version
    QUuid id = QUuid::createUuid();                  // 2  identity, kept through every edit
    std::optional<QUuid> groupID;                    // 3  markups sharing it form one group
    qint64 pageIndex = 0;                            // 4  0-based sheet index
    MarkupKind kind = MarkupKind::text;              // 5
    QList<PagePoint> points;                         // 6  unrotated page space; may be empty
    MarkupStyle style;                               // 7
    std::optional<QString> text;                     // 8  text box, callout, cloud note, highlighted text
    std::optional<QString> label;                    // 9  the user's name for it (a measurement's name)
    std::optional<double> fontSize;                  // 10 points; each use has its own default
    std::optional<qint64> number;                    // 11 a callout's running number
    std::optional<bool> pinned;                      // 12 commands refuse to change a pinned markup
    std::optional<MeasurementInfo> measurement;      // 13
    std::optional<QString> symbolName;               // 14 key of a built-in symbol
    std::optional<qint64> symbolTurns;               // 15 content quarter turns, ccw: 1, 2 or 3
    std::optional<bool> symbolFlipped;               // 16 content mirrored
    std::optional<double> rotation;                  // 17 degrees ccw about the points' bounds centre
    std::optional<QByteArray> snipData;              // 18 a one-page PDF
    std::optional<qint64> snipSourcePageIndex;       // 19
    std::optional<PageRect> snipSourceRect;          // 20 in the source page's space
    std::optional<QList<PagePoint>> snipSourcePolygon; // 21 for a snip cut along a polygon
    std::optional<bool> snipRemovesBackground;       // 22 white ground lets what lies beneath show
    std::optional<MarkupColor> snipTint;             // 23 colour of the snip's dark linework
    std::optional<QString> rebarShape;               // 24 shape code
    std::optional<QString> profileDesignation;       // 25 steel or timber section
    std::optional<qint64> cloudNoteStart;            // 26 index of the note's first corner
    std::optional<TableGrid> table;                  // 27
    std::optional<TriangleSpec> triangle;            // 28
    std::optional<QMap<QString, double>> rebarDims;  // 29 mm (or degrees) by dimension key
    std::optional<double> snipSourceMMPerPoint;      // 30 scale of the snip's source page
    std::optional<QString> groupName;                // 31
    std::optional<double> groupMMPerPoint;           // 32 the group's own scale
    std::optional<bool> groupFramed;                 // 33
    std::optional<QUuid> instanceID;                 // 34 shared by one family of linked copies
    std::optional<QUuid> instanceMemberID;           // 35 the same member across the copies
    std::optional<InstanceFrame> instanceFrame;      // 36 placement of the copy

    // Only a present true counts as pinned.
    bool isPinned() const { return pinned.value_or(false); }
    // The title a group frame draws: the group name and the group scale's label ("1:50"),
    // the non-empty ones joined by " — "; absent when neither is left.
    std::optional<QString> groupFrameTitle() const;

    // The normal forms the model's rotating and mirroring store: turns 1, 2 or 3 (absent
    // for none, negative counts wrap); a rotation in [0.000001, 359.999999] degrees (absent
    // for none, near 0 or 360, or not finite).
    static std::optional<qint64> normalizedSymbolTurns(qint64 turns);
    static std::optional<double> normalizedRotation(double degrees);

    // --- JSON ---
    // The markup as canonical JSON (see CanonicalJson). Throws JsonError (NotEncodable)
    // when any number, nested ones included, is NaN or infinite; nothing is written then.
    QByteArray encodedJSON() const;
    // Decodes one markup and migrates it. Throws JsonError when the bytes are not a markup
    // (not JSON, a missing or null required key, a wrong type, a bad UUID, bad Base64, an
    // unknown name) and MarkupSchema::MigrationError when a newer format wrote it. Nothing
    // is partly decoded.
    static Markup decode(const QByteArray& json);
    // The object form, for files that embed markups. fromJson does not migrate: pass the
    // result through MarkupSchema::migrate().
    QJsonObject toJson() const;
    static Markup fromJson(const QJsonValue& value, const QString& path = QString());

    // --- Measurement values (defined with the measurement code) ---
    bool isMeasurement() const { return measurement.has_value(); }
    // Sum of the straight distances between consecutive points (open path), page points.
    double measuredPointsLength() const;
    // Area of the polygon through all points, closed, in square page points; never negative.
    double measuredPointsArea() const;
    // Where an area's readout goes: the polygon's centroid, or the first point for fewer
    // than three points, or the centre of the points' bounds when they enclose no area.
    std::optional<PagePoint> measuredAreaLabelAnchor() const;
    // A copy stretched about the first point so that measuredPointsLength() becomes
    // targetPoints; unchanged when either length is not above 0.
    Markup scalingMeasuredLength(double targetPoints) const;
    // "400 mm² × 100 mm" for an area with a thickness; absent for everything else.
    std::optional<QString> measurementDerivationText() const;
    // The text drawn under a measurement's value: its text, unless a legend, hidden or empty.
    std::optional<QString> measurementOnSheetLabel() const;
    // The measurement's value: a length or path formatted as a length, an area as its
    // volume (with a thickness) or area, a count as the number of points; absent for a
    // legend and without a measurement.
    std::optional<QString> measurementValueText() const;

    // --- Frame: rotation, bounds, text box and leaders (MarkupFrame.cpp) ---
    // Points are stored unrotated (model space). A markup with a rotation θ is drawn turned
    // θ degrees counter-clockwise about the centre of geometryBounds(). Every operation here
    // and below is pure: it returns a new value, or the markup unchanged when it does not
    // apply.

    // One leader of a callout or cloud note as stored: its head and its elbow.
    struct CalloutLeaderPair
    {
        PagePoint head;
        PagePoint elbow;
        bool operator==(const CalloutLeaderPair&) const = default;
    };
    // One leader as drawn: tail (on the text box) → elbow → head.
    struct CalloutLeader
    {
        PagePoint tail;
        PagePoint elbow;
        PagePoint head;
        bool operator==(const CalloutLeader&) const = default;
    };

    // The font size the default elbows assume when fontSize is absent.
    static constexpr double defaultElbowFontSize = 12;

    double rotationDegrees() const { return rotation.value_or(0); }
    bool isRotated() const { return rotation && *rotation != 0; }
    // The centre of geometryBounds(): the pivot of the markup's own rotation.
    PagePoint rotationCenter() const;
    // Model to page space: p ↦ c + R(θ)·(p − c); the identity when not rotated.
    QTransform rotationTransform() const;
    PagePoint pagePoint(const PagePoint& fromModel) const;
    PagePoint modelPoint(const PagePoint& fromPage) const;
    QList<PagePoint> pageSpacePoints() const;
    // The bounds of the stored points, unrotated; the zero rectangle without points.
    PageRect geometryBounds() const;
    // The page-space bounding box of a model-space rectangle's four corners.
    PageRect pageBounds(const PageRect& ofModelRect) const;
    PageRect rotatedGeometryBounds() const { return pageBounds(geometryBounds()); }

    // Where the text box's two corners start in points: 0, except for a cloud, whose note
    // follows its outline. A negative cloudNoteStart counts as 0.
    qsizetype textBoxIndex() const;
    // The rectangle the two text-box corners span; the zero rectangle when they are missing.
    PageRect textBox() const;
    // A copy whose text-box corners are (x, y) and (x + width, y + height) of box; a cloud
    // without a note is returned unchanged.
    Markup settingBox(const PageRect& box) const;
    // A callout, or a cloud with a note.
    bool carriesLeaders() const;
    // The leaders as stored, one by one, without making a list of them (a callout may carry
    // very many): visit(tail, elbow, head), the tail being the elbow clamped into the text
    // box. Stops when visit returns false.
    template <typename Visit> void forEachLeader(Visit&& visit) const
    {
        if (!carriesLeaders())
            return;
        const PageRect box = textBox();
        for (qsizetype head = textBoxIndex() + 2; head + 1 < points.size(); head += 2) {
            const PagePoint& elbow = points.at(head + 1);
            const PagePoint tail{std::clamp(elbow.x, box.x, box.x + box.width),
                                 std::clamp(elbow.y, box.y, box.y + box.height)};
            if (!visit(tail, elbow, points.at(head)))
                return;
        }
    }
    QList<CalloutLeaderPair> calloutLeaderPairs() const;
    QList<PagePoint> calloutHeads() const;
    // Each leader with its tail: the elbow clamped into the text box.
    QList<CalloutLeader> calloutLeaders() const;
    // After an edit (this) of previous: elbows that sat on their default place (within 0.01)
    // move to the default place for the new box and heads; others stay.
    Markup autoAdjustingElbows(const Markup& previous) const;
    // Where a new leader's elbow goes: beside the box on the side facing the head, half the
    // gap away (between 4 and 1.5 × fontSize).
    static PagePoint defaultCalloutElbow(const PageRect& box, const PagePoint& head, double fontSize);
    // A cloud with cloudNoteStart set and both note corners present.
    bool cloudHasNote() const;
    // A cloud's outline vertices: the points before the note.
    QList<PagePoint> cloudOutline() const;

    // --- Geometry: drawn bounds, transforms, hit tests, segments (MarkupGeometry.cpp) ---
    // One editable straight segment: from points[index] to the next point (the first for a
    // polygon's closing edge).
    struct DimensionSegment
    {
        qsizetype index = 0;
        PagePoint from;
        PagePoint to;
        bool operator==(const DimensionSegment&) const = default;
    };

    // Font sizes assumed when fontSize is absent: text boxes, callouts and their number
    // badges 12; measurement and triangle labels 10; group frame titles 9.
    static constexpr double defaultCalloutFontSize = 12;
    static constexpr double defaultLabelFontSize = 10;
    static constexpr double defaultGroupTitleFontSize = 9;

    // The page-space rectangle the drawing occupies: the rotated point bounds grown by room
    // for the stroke, endings, line text, scallops, badges and labels. Measures label text.
    PageRect renderBounds() const;

    Markup translated(double x, double y) const;
    // Moves the markup as a whole so its centre turns about pivot, and adds to rotation; the
    // point shapes are not turned. Unchanged for whole turns.
    Markup rotated(double byDegrees, const PagePoint& about) const;
    // Turns the points themselves a quarter turn; symbol-like kinds count their turns.
    Markup rotated90(bool clockwise, const PagePoint& about) const;
    Markup mirrored(bool horizontally, const PagePoint& about) const;
    // Scales the points about pivot and the sizes with them (applyUniformSizeScale).
    Markup scaled(double by, const PagePoint& about) const;
    Markup settingRotation(double degrees) const;
    // Keeps a rotated markup visually in place after an edit moved its unrotated centre.
    Markup reanchored(const Markup& previous) const;
    // Scales line width, font size, ending, hatch and line-text sizes, cloud arc, count
    // symbol size and a triangle's own scale. The one operation that changes its receiver.
    void applyUniformSizeScale(double factor);

    double arrowheadLength() const;
    LineEnding resolvedStartEnding() const;
    LineEnding resolvedEndEnding() const;
    bool carriesLineText() const;
    std::optional<LineText> resolvedLineText() const;
    double calloutNumberRadius() const;

    bool hitTest(const PagePoint& point, double tolerance) const;
    // Distance to the segment a–b (to a when it has no length).
    static double distance(const PagePoint& from, const PagePoint& a, const PagePoint& b);
    // Distance to a path of segments; infinite without points.
    static double distance(const PagePoint& from, const QList<PagePoint>& path, bool closed);
    // Even–odd rule; false for fewer than three vertices.
    static bool polygonContains(const PagePoint& point, const QList<PagePoint>& vertices);

    QList<DimensionSegment> dimensionSegments() const;
    Markup settingSegmentLength(double toPoints, qsizetype segmentIndex) const;

    // --- Revision clouds (MarkupCloud.cpp) ---
    // style.cloudArc, or 12.
    double cloudArcSize() const;
    PageRect cloudOutlineBounds() const;
    // The scalloped outline (CloudGeometry::path).
    QPainterPath cloudPath() const;
    std::optional<PagePoint> nearestCloudOutlinePoint(const PagePoint& to) const;
    // A cloud without a note gets one: an empty box at boxAt, a leader from the nearest
    // outline point, the given font size and text.
    Markup addingCloudNote(const PagePoint& boxAt, double fontSize, const std::optional<QString>& text) const;
    Markup removingCloudNote() const;
    // Point edits that keep a cloud's cloudNoteStart on the note's first point.
    Markup insertingNode(const PagePoint& point, qsizetype at) const;
    Markup removingNode(qsizetype at) const;

    // --- Instances (MarkupInstance.cpp) ---
    bool isInstanced() const { return instanceID.has_value(); }
    Markup clearingInstanceLink() const;
    // From a copy's page position back to the shared definition, and out again.
    Markup inDefinitionSpace(const InstanceFrame& of) const;
    Markup placed(const InstanceFrame& in) const;

    // --- Text highlights (TextHighlightGeometry.cpp) ---
    // The highlighted runs, two corners per run; empty for other kinds.
    QList<PageRect> textHighlightRects() const;
    // Every kind but textHighlight may be turned freely.
    bool supportsFreeRotation() const { return kind != MarkupKind::textHighlight; }

    // --- Text boxes (MarkupTextFitting.cpp) ---
    // Text and callout markups, a cloud with a note and a measurement legend.
    bool carriesTextBox() const;
    // A copy whose text box is as tall as its text wrapped at the box's displayed width
    // (less the margins), keeping its displayed top edge.
    Markup fittingBoxHeightToText(int pageRotation) const;
    // A copy whose text box takes the text's natural size (its unwrapped width and height,
    // plus the margins), keeping its displayed top-left corner.
    Markup fittingBoxToText(int pageRotation) const;
    // A copy whose text box has the given displayed width and height, keeping its displayed
    // top-left corner.
    Markup settingDisplaySize(double width, double height, int pageRotation) const;

    // --- Triangles (MarkupTriangle.cpp) ---
    // Vertices A, B, C are the first three points; side a lies opposite A (B to C), b
    // opposite B (C to A), c opposite C (A to B). Further points are ignored.
    struct TriangleVertices
    {
        PagePoint A;
        PagePoint B;
        PagePoint C;
        bool operator==(const TriangleVertices&) const = default;
    };
    // The triangle record, or the default one when absent.
    TriangleSpec triangleSpec() const;
    // Nothing unless a triangle with at least three points.
    std::optional<TriangleVertices> triangleVertices() const;
    // The side lengths in page points.
    std::optional<TriangleSolver::Sides> trianglePageSides() const;
    // All six values: sides in the record's units (page sides × pointsToUnit), angles in
    // degrees; empty for a flat triangle or anything else.
    QMap<TriangleValue, double> triangleValues() const;
    // "1200" or "1200 mm" for a side, "36.9" or "36.9°" for an angle; empty when the
    // value cannot be computed. A side's unit shows only on the page scale.
    QString triangleValueText(TriangleValue key, bool withSuffix) const;
    // The longest side (ties go to the earlier letter).
    std::optional<TriangleValue> triangleSlopeSide() const;
    // A side's two ends as stored: a (B, C), b (C, A), c (A, B); nothing for an angle.
    std::optional<std::pair<PagePoint, PagePoint>> triangleSideEnds(TriangleValue side) const;
    // The slope of the longest side as the sheet is displayed: "1:20", "5%", "2.9°",
    // "level" or "vertical"; nothing when hidden or without a longest side.
    std::optional<QString> triangleSlopeText(int pageRotation) const;
    // A copy solved again with one value typed in; the first vertex and the direction of
    // the first side stay. Unchanged when the value does not apply.
    Markup settingTriangleValue(TriangleValue key, double value) const;
    // A copy solved by another case; the case's fixed values are applied as edits.
    Markup settingTriangleCase(const TriangleCase& triangleCase) const;
    // The record of a new triangle: on the sheet's scale when mmPerPoint is above 0, else
    // on a free scale that makes the longest side read 1000.
    static TriangleSpec triangleInitialSpec(const TriangleSolver::Sides& pageSides,
                                            std::optional<double> mmPerPoint);

    // --- Tables (MarkupTable.cpp) ---
    // A table's box is its textBox(); its grid holds fractions of the box as the page is
    // displayed. Every query reads the grid normalised, and a markup without a grid reads
    // as 3 × 3 empty cells with one header row.
    bool isTable() const { return kind == MarkupKind::table; }
    TableGrid tableGrid() const;
    // A copy holding the grid normalised; the box stays.
    Markup settingTable(const TableGrid& grid) const;
    // The grid laid out in textBox() on a page displayed at pageRotation degrees; the
    // markup's own rotation plays no part.
    TableLayout tableLayout(int pageRotation) const;
    // Column widths left to right and row heights top to bottom, page points as displayed.
    QList<double> tableColumnWidths(int pageRotation) const;
    QList<double> tableRowHeights(int pageRotation) const;
    // The visible cell under a page point: the anchor of the merged block covering the
    // slot. Absent outside the box and for anything but a table.
    std::optional<TableCellRef> tableCell(const PagePoint& at, int pageRotation) const;
    // The text stored in that very slot (no merge lookup).
    std::optional<QString> tableCellText(const TableCellRef& ref) const;
    // The style a cell's text is drawn and measured with: the cell's own emphasis and
    // alignment over the markup's style; a header row is bold unless its cell says not.
    MarkupStyle tableCellStyle(qint64 row, qint64 column) const;
    // The same read from the markup's grid already at hand (tableGrid()), for loops over
    // every cell that would otherwise rebuild the grid once per cell.
    MarkupStyle tableCellStyle(const TableGrid& grid, qint64 row, qint64 column) const;

    // --- Table editing (MarkupTableEditing.cpp) ---
    // Each returns a changed copy, or the markup unchanged when it is not a table or the
    // change does not apply. Operations that add, remove or fit rows and columns resize the
    // box, keeping its top-left corner as displayed; the others share out the size it has.
    // Indices for inserting and removing are clamped into the grid.
    Markup insertingTableColumn(qint64 at, int pageRotation) const;
    Markup insertingTableRow(qint64 at, int pageRotation) const;
    bool canRemoveTableColumn() const;
    bool canRemoveTableRow() const;
    Markup removingTableColumn(qint64 at, int pageRotation) const;
    Markup removingTableRow(qint64 at, int pageRotation) const;
    Markup distributingTableColumns() const;
    Markup distributingTableRows() const;
    // Moves the interior edge left of column `edge` (above row `edge`) to a local position;
    // the two neighbours share their combined size, keeping the minimum size each.
    Markup settingTableColumnEdge(qint64 edge, double toLocalU, int pageRotation) const;
    Markup settingTableRowEdge(qint64 edge, double toLocalV, int pageRotation) const;
    // Merging keeps every slot's text: the hidden ones show again when the cell is split.
    Markup mergingTableCells(const TableCellRange& range) const;
    Markup splittingTableCell(const TableCellRef& at) const;
    bool tableCellIsMerged(const TableCellRef& ref) const;
    // The edit is applied to the cell stored at that slot itself (pass an anchor).
    Markup settingTableCell(const TableCellRef& ref, const std::function<void(TableCell&)>& edit) const;
    // An empty text is stored as none.
    Markup settingTableCellText(const std::optional<QString>& text, const TableCellRef& ref) const;
    // None below 1; at most the row count.
    Markup settingTableHeaderRows(std::optional<qint64> headerRows) const;

    // --- Tables fitted to their text (MarkupTableFitting.cpp) ---
    // Each row as high as the tallest one-row cell text in it wraps to (at least 10); rows
    // only grow unless tight.
    Markup fittingTableRowsToText(int pageRotation, bool tight) const;
    // Each column as wide as its widest one-column cell text on one line (at least 14),
    // then the rows fitted tightly.
    Markup fittingTableToText(int pageRotation) const;

    // --- Steel sections and rebar shapes from the catalogues (MarkupCatalogues.cpp) ---
    // A steelProfile markup names its section by profileDesignation and draws it fitted into
    // the box of its first two points; a rebar markup draws its rebarShape with rebarDims.

    // The section a steelProfile markup names; nothing for other kinds or unknown names.
    std::optional<SteelProfiles::Section> profileSection() const;
    // The section's drawing, with the box's aspect (height ÷ width in the section's own
    // frame, the sides swapped for odd turns) setting the grip of a bolt in elevation; no
    // aspect when a box side is zero.
    std::optional<SteelProfiles::Drawing> profileDrawing() const;
    // A bolt in elevation, whose drawn length follows the box height.
    bool profileHasAdjustableLength() const;
    // A copy whose box is scaled about its centre so that the section's width measures true
    // at mmPerPoint; unchanged for other markups, bad scales or boxes within 0.05 % of it.
    Markup sizedToTrueScale(double mmPerPoint) const;
    // The markup read at a scale: length, path and area measurements take it, triangles that
    // follow the page scale take it, content drawn at true size is resized to read true.
    Markup rescaled(double mmPerPoint) const;
    // A copy naming another section, its box resized about its centre so that the new
    // drawing keeps the old one's millimetres-to-points scale. Unchanged when either
    // designation is unknown.
    Markup settingProfileDesignation(const QString& designation) const;

    std::optional<RebarShapes::Drawing> rebarDrawing() const;
    std::optional<RebarShapes::Shape> rebarShapeDefinition() const;
    // Every dimension of the shape as drawn; empty without a known shape.
    QMap<QString, double> rebarResolvedDimensions() const;
    // A copy with one dimension changed (clamped), every dimension of the shape stored, and
    // the box resized about its centre so that the bar keeps its points per millimetre.
    // Unchanged for an unknown key or shape, another kind or fewer than two points.
    Markup settingRebarDimension(const QString& key, double value) const;

    // --- Markups list (MarkupListPresentation.cpp) ---
    // The row of the markups list: the type ("Length", "Table 3×3", "Cloud note", a
    // symbol's or section's name), the text (its lines trimmed, or a table's first-row
    // cells, joined by " · "), the measured value, the label and the running number.
    QString listTypeName() const;
    std::optional<QString> listText() const;
    // The list text as far as a row can show it: its first listTextShownLength characters,
    // and an ellipsis when it goes on. Looks at no more of a long text than that.
    static constexpr qsizetype listTextShownLength = 500;
    std::optional<QString> listTextShown() const;
    std::optional<QString> listValue() const { return measurementValueText(); }
    std::optional<QString> listLabel() const;
    std::optional<QString> listNumber() const;
    // The search text, trimmed, occurs case-insensitively in the type name, label, list
    // text, value or number; an empty search matches everything.
    bool matchesListFilter(const QString& search) const;
    // The markups that match the search, stably sorted: by sheet (page, then identifier),
    // by type name or by list text (case-insensitive, in the user's locale; markups without
    // text last), ties in type or text falling through to the sheet order.
    static QList<Markup> markupList(const QList<Markup>& markups, MarkupListSort sortedBy, const QString& matching);

    bool operator==(const Markup&) const = default;

private:
    // How far a rebar markup's labels may reach beyond its box.
    double rebarLabelReach() const;
    Markup settingTableSizes(QList<double> columnWidths, QList<double> rowHeights, const QList<TableCell>& cells,
                             std::optional<qint64> headerRows, int pageRotation) const;

    bool triangleWantsObtuse(const QList<TriangleValue>& keys) const;
    Markup triangleRebuilt(const TriangleSolver::Sides& unitSides) const;
    static QString triangleTrimmed(double value);
};

size_t qHash(const Markup& markup, size_t seed = 0) noexcept;
