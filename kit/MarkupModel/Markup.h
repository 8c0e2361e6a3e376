#pragma once

#include "InstanceFrame.h"
#include "JsonError.h"
#include "MarkupColor.h"
#include "MarkupKind.h"
#include "MarkupSchema.h"
#include "MarkupStyle.h"
#include "Measurement/MeasurementInfo.h"
#include "PagePoint.h"
#include "PageRect.h"
#include "TableGrid.h"
#include "TriangleSolver.h"
#include "TriangleSpec.h"

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QString>
#include <QUuid>

#include <cstddef>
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

    bool operator==(const Markup&) const = default;

private:
    bool triangleWantsObtuse(const QList<TriangleValue>& keys) const;
    Markup triangleRebuilt(const TriangleSolver::Sides& unitSides) const;
    static QString triangleTrimmed(double value);
};

size_t qHash(const Markup& markup, size_t seed = 0) noexcept;
