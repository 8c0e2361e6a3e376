#pragma once

#include "MarkupModel/CornerStyle.h"
#include "MarkupModel/Hatch.h"
#include "MarkupModel/LineEnding.h"
#include "MarkupModel/LinePattern.h"
#include "MarkupModel/Markup.h"
#include "MarkupModel/MarkupColor.h"
#include "MarkupModel/MarkupTextAlignment.h"
#include "MarkupModel/TriangleCase.h"
#include "MarkupModel/TriangleLabels.h"
#include "MarkupModel/TriangleValue.h"
#include "Measurement/CountSymbol.h"
#include "Measurement/MeasurementUnit.h"

#include <QString>
#include <QUuid>

#include <functional>
#include <optional>

class CanvasController;

// Every edit the properties bar makes to the one selected markup, each with the name of
// its undo step. An amendment only describes the change: it is applied through the canvas
// (CanvasController::amendSelection), which refuses a pinned or missing markup, writes
// nothing when the edit leaves the markup as it was, refits text boxes and callout elbows
// and records one undo step. Conditions such as "only when a line text exists" are part of
// the edit: when they fail the copy stays equal and nothing is recorded.
struct MarkupAmendment
{
    QString actionName;
    std::function<void(Markup&)> edit;

    // Hands the amendment to the canvas for its single selected markup.
    void apply(CanvasController& canvas) const;
    // The same, only while the markup with that id is the single selection: a field built
    // for one markup never writes to another that got selected meanwhile.
    void apply(CanvasController& canvas, const QUuid& onlyTo) const;
};

class MarkupAmendments
{
public:
    enum class WhichEnd { start, end };
    enum class Emphasis { bold, italic, underline };
    enum class TriangleLabel { sides, angles, slope };

    // --- Ink, line, fill and border ---
    // A callout, table or cloud whose text colour was never set keeps its text in the old
    // ink: the old ink becomes its text colour in the same step.
    static MarkupAmendment colour(const MarkupColor& colour);
    static MarkupAmendment lineWeight(double width);
    // Absent: solid.
    static MarkupAmendment linePattern(std::optional<LinePattern> pattern);
    static MarkupAmendment opacity(double opacity);
    static MarkupAmendment removeFill();
    // The colour's red, green and blue with the current fill's alpha, or 0.3 without one.
    static MarkupAmendment fill(const MarkupColor& colour);
    // Only when a fill exists.
    static MarkupAmendment fillAlpha(double alpha);
    // Absent: no hatch ("Solid"). A new pattern keeps the spacing (6 without a hatch) and
    // drops a chosen thickness.
    static MarkupAmendment hatch(std::optional<HatchKind> kind);
    // Only when a hatch exists.
    static MarkupAmendment hatchSpacing(double spacing);
    static MarkupAmendment hatchWidth(double width);
    static MarkupAmendment removeBorder();
    static MarkupAmendment border(const MarkupColor& colour);

    // --- Corners, line ends, callout numbers, clouds ---
    // Absent: sharp. A treatment keeps the current size, or 6 without a corner style.
    static MarkupAmendment corner(std::optional<CornerTreatment> treatment);
    // Only when a corner style exists.
    static MarkupAmendment cornerSize(double size);
    // The end takes the shape with its current size when above 0, else 9.
    static MarkupAmendment endingShape(LineEndingShape shape, WhichEnd end);
    // The end keeps its current shape (as drawn) and takes the size.
    static MarkupAmendment endingSize(double size, WhichEnd end);
    // The ending as the markup draws it now: the stored start (else none, 0), the resolved end.
    static LineEnding currentEnding(const Markup& markup, WhichEnd end);
    static MarkupAmendment numberCallout(qint64 number);
    static MarkupAmendment removeNumber();
    static MarkupAmendment cloudArc(double arc);

    // --- Text ---
    static MarkupAmendment fontSize(double size);
    // Absent: the default font.
    static MarkupAmendment font(const std::optional<QString>& family);
    // Left stores absent.
    static MarkupAmendment alignment(MarkupTextAlignment alignment);
    // isOn: whether the emphasis is on now; on it is removed, off it is stored as true.
    static MarkupAmendment emphasis(Emphasis which, bool isOn);
    static MarkupAmendment textColourMatchingInk();
    static MarkupAmendment textColour(const MarkupColor& colour);
    static MarkupAmendment toggleBullets();
    static MarkupAmendment toggleNumbering();

    // --- Line text ---
    // Trimmed; empty removes the line text; an existing one keeps its spacing and size;
    // a new one gets spacing 80 and size 9.
    static MarkupAmendment lineText(const QString& text);
    // Only when a line text exists.
    static MarkupAmendment lineTextSize(double size);
    static MarkupAmendment lineTextSpacing(double spacing);

    // --- Triangles ---
    static MarkupAmendment triangleCase(const TriangleCase& triangleCase);
    // "Set triangle a" … "Set triangle C"; only a finite value above 0.
    static MarkupAmendment triangleValue(TriangleValue key, double value);
    static MarkupAmendment toggleTriangleLabel(TriangleLabel which);
    // Also shows the slope.
    static MarkupAmendment slopeFormat(TriangleSlopeFormat format);
    // Precision 0 for millimetres, 2 for metres.
    static MarkupAmendment triangleUnit(MeasurementUnit unit);

    // --- Measurements (each only when the markup carries a measurement) ---
    // Stretches the measured path to a length in millimetres; only a finite length above 0
    // on a measurement with a scale above 0 (an infinite target cannot be stored).
    static MarkupAmendment measuredLength(double millimetres);
    // A finite depth above 0 is stored ("Set thickness"); anything else (absent, 0,
    // negative, not finite) clears it ("Clear thickness").
    static MarkupAmendment thickness(std::optional<double> millimetres);
    // The measurement's name (its text), as typed; empty removes it.
    static MarkupAmendment measurementName(const QString& name);
    static MarkupAmendment showsLabel(bool shown);
    static MarkupAmendment unit(MeasurementUnit unit);
    static MarkupAmendment precision(qint64 decimals);
    static MarkupAmendment countSymbol(CountSymbol symbol);
    static MarkupAmendment countSymbolSize(double size);
};
