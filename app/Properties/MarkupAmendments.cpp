/*
 * Builds the named edits that the properties bar applies to a markup. Each factory captures its
 * arguments in a lambda that changes a Markup copy in place. apply hands the action name and that
 * lambda to CanvasController::amendSelection; the second overload first checks that the selected
 * markup still has the given id. Edits that depend on an optional style part (fill, hatch, corner,
 * line text, measurement) do nothing when that part is absent, so the copy stays equal and no step
 * is recorded.
 */
#include "MarkupAmendments.h"

#include "Canvas/CanvasController.h"

#include "TextLayout/TextList.h"

#include <cmath>

void MarkupAmendment::apply(CanvasController& canvas) const
{
    // No id check here: whichever markup is selected when this runs receives the edit.
    canvas.amendSelection(actionName, edit);
}

void MarkupAmendment::apply(CanvasController& canvas, const QUuid& onlyTo) const
{
    // Returns without writing when nothing is selected or another markup is selected, so a late
    // commit from a field built for one markup is dropped.
    const std::optional<Markup> selected = canvas.selectedMarkup();
    if (!selected || selected->id != onlyTo)
        return;
    canvas.amendSelection(actionName, edit);
}

namespace {

MarkupAmendment named(const char* name, std::function<void(Markup&)> edit)
{
    // The edit is moved into the result rather than copied again.
    return {QString::fromUtf8(name), std::move(edit)};
}

std::optional<LineEnding>& endingField(Markup& markup, MarkupAmendments::WhichEnd end)
{
    // Returns a reference into the markup so callers can assign the new ending in place; start
    // maps to startEnding, anything else to endEnding.
    return end == MarkupAmendments::WhichEnd::start ? markup.style.startEnding : markup.style.endEnding;
}

} // namespace

// --- Ink, line, fill and border ------------------------------------------------------------

MarkupAmendment MarkupAmendments::colour(const MarkupColor& colour)
{
    return named("Change colour", [colour](Markup& m) {
        // The old ink is copied into textColor only when textColor is unset, and this happens
        // before color changes. Example: a callout with red ink and no text colour, recoloured
        // blue, ends with blue ink and red text. A text colour that was already set is left alone.
        const bool keepsTextInk =
            m.kind == MarkupKind::callout || m.kind == MarkupKind::table || m.kind == MarkupKind::cloud;
        if (keepsTextInk && !m.style.textColor)
            m.style.textColor = m.style.color;
        m.style.color = colour;
    });
}

MarkupAmendment MarkupAmendments::lineWeight(double width)
{
    return named("Change line weight", [width](Markup& m) { m.style.lineWidth = width; });
}

MarkupAmendment MarkupAmendments::linePattern(std::optional<LinePattern> pattern)
{
    return named("Change line pattern", [pattern](Markup& m) { m.style.linePattern = pattern; });
}

MarkupAmendment MarkupAmendments::opacity(double opacity)
{
    return named("Change opacity", [opacity](Markup& m) { m.style.opacity = opacity; });
}

MarkupAmendment MarkupAmendments::removeFill()
{
    return named("Remove fill", [](Markup& m) { m.style.fill.reset(); });
}

MarkupAmendment MarkupAmendments::fill(const MarkupColor& colour)
{
    return named("Change fill", [colour](Markup& m) {
        // Example: a fill at alpha 0.5 changed to blue keeps 0.5. The alpha of the chosen colour
        // is never used.
        const double alpha = m.style.fill ? m.style.fill->alpha : 0.3;
        m.style.fill = MarkupColor{colour.red, colour.green, colour.blue, alpha};
    });
}

MarkupAmendment MarkupAmendments::fillAlpha(double alpha)
{
    return named("Change fill transparency", [alpha](Markup& m) {
        // On a markup without a fill the alpha is dropped; no fill is created.
        if (m.style.fill)
            m.style.fill->alpha = alpha;
    });
}

MarkupAmendment MarkupAmendments::hatch(std::optional<HatchKind> kind)
{
    return named("Change fill pattern", [kind](Markup& m) {
        // No kind removes the whole hatch, spacing and thickness included.
        if (!kind) {
            m.style.hatch.reset();
            return;
        }
        const double spacing = m.style.hatch ? m.style.hatch->spacing : 6;
        // Choosing the same kind again still rebuilds the Hatch with no thickness. A markup whose
        // thickness was set therefore changes, and a step is recorded.
        m.style.hatch = Hatch{*kind, spacing, std::nullopt};
    });
}

MarkupAmendment MarkupAmendments::hatchSpacing(double spacing)
{
    return named("Change hatch spacing", [spacing](Markup& m) {
        if (m.style.hatch)
            m.style.hatch->spacing = spacing;
    });
}

MarkupAmendment MarkupAmendments::hatchWidth(double width)
{
    return named("Change hatch thickness", [width](Markup& m) {
        if (m.style.hatch)
            m.style.hatch->lineWidth = width;
    });
}

MarkupAmendment MarkupAmendments::removeBorder()
{
    return named("Remove border", [](Markup& m) { m.style.borderColor.reset(); });
}

MarkupAmendment MarkupAmendments::border(const MarkupColor& colour)
{
    return named("Change border", [colour](Markup& m) { m.style.borderColor = colour; });
}

// --- Corners, line ends, callout numbers, clouds -----------------------------------------------

MarkupAmendment MarkupAmendments::corner(std::optional<CornerTreatment> treatment)
{
    return named("Change corners", [treatment](Markup& m) {
        if (!treatment) {
            // No treatment removes the corner style, size included.
            m.style.corner.reset();
            return;
        }
        const double size = m.style.corner ? m.style.corner->size : 6;
        m.style.corner = CornerStyle{*treatment, size};
    });
}

MarkupAmendment MarkupAmendments::cornerSize(double size)
{
    return named("Change corner size", [size](Markup& m) {
        if (m.style.corner)
            m.style.corner->size = size;
    });
}

LineEnding MarkupAmendments::currentEnding(const Markup& markup, WhichEnd end)
{
    if (end == WhichEnd::start)
        return markup.style.startEnding.value_or(LineEnding{LineEndingShape::none, 0});
    return markup.resolvedEndEnding();
}

MarkupAmendment MarkupAmendments::endingShape(LineEndingShape shape, WhichEnd end)
{
    return named("Change line ending", [shape, end](Markup& m) {
        // The size is read from the ending as drawn. Example: an unset start reports size 0, so
        // giving it a shape stores size 9; an end drawn at size 12 keeps 12.
        const double size = currentEnding(m, end).size;
        endingField(m, end) = LineEnding{shape, size > 0 ? size : 9};
    });
}

MarkupAmendment MarkupAmendments::endingSize(double size, WhichEnd end)
{
    return named("Change ending size", [size, end](Markup& m) {
        // The shape comes from currentEnding. An end that is only resolved, not stored, is
        // therefore written out with that shape and the new size.
        endingField(m, end) = LineEnding{currentEnding(m, end).shape, size};
    });
}

MarkupAmendment MarkupAmendments::numberCallout(qint64 number)
{
    return named("Number callout", [number](Markup& m) { m.number = number; });
}

MarkupAmendment MarkupAmendments::removeNumber()
{
    return named("Remove number", [](Markup& m) { m.number.reset(); });
}

MarkupAmendment MarkupAmendments::cloudArc(double arc)
{
    return named("Change cloud arc", [arc](Markup& m) { m.style.cloudArc = arc; });
}

// --- Text -------------------------------------------------------------------------------------

MarkupAmendment MarkupAmendments::fontSize(double size)
{
    return named("Change text size", [size](Markup& m) { m.fontSize = size; });
}

MarkupAmendment MarkupAmendments::font(const std::optional<QString>& family)
{
    return named("Change font", [family](Markup& m) { m.style.fontName = family; });
}

MarkupAmendment MarkupAmendments::alignment(MarkupTextAlignment alignment)
{
    return named("Change alignment", [alignment](Markup& m) {
        // Because left is stored as absent, choosing left on a markup with no alignment leaves it
        // equal and records nothing.
        m.style.textAlignment =
            alignment == MarkupTextAlignment::left ? std::nullopt : std::optional<MarkupTextAlignment>(alignment);
    });
}

MarkupAmendment MarkupAmendments::emphasis(Emphasis which, bool isOn)
{
    // The undo name follows the emphasis; anything that is not bold or italic counts as underline.
    const char* name = which == Emphasis::bold     ? "Toggle bold"
                       : which == Emphasis::italic ? "Toggle italic"
                                                   : "Toggle underline";
    return named(name, [which, isOn](Markup& m) {
        std::optional<bool>& field = which == Emphasis::bold     ? m.style.textBold
                                     : which == Emphasis::italic ? m.style.textItalic
                                                                 : m.style.textUnderline;
        // Flips the current state: isOn true clears the field, isOn false stores true. False is
        // never stored.
        field = isOn ? std::nullopt : std::optional<bool>(true);
    });
}

MarkupAmendment MarkupAmendments::textColourMatchingInk()
{
    return named("Change text colour", [](Markup& m) { m.style.textColor = m.style.color; });
}

MarkupAmendment MarkupAmendments::textColour(const MarkupColor& colour)
{
    return named("Change text colour", [colour](Markup& m) { m.style.textColor = colour; });
}

MarkupAmendment MarkupAmendments::toggleBullets()
{
    // A markup without text is treated as empty text, and whatever TextList returns is stored as
    // the new text.
    return named("Toggle bullets", [](Markup& m) { m.text = TextList::toggledBullets(m.text.value_or(QString())); });
}

MarkupAmendment MarkupAmendments::toggleNumbering()
{
    // Same handling as toggleBullets, with the numbering toggle.
    return named("Toggle numbering",
                 [](Markup& m) { m.text = TextList::toggledNumbering(m.text.value_or(QString())); });
}

// --- Line text ---------------------------------------------------------------------------------

MarkupAmendment MarkupAmendments::lineText(const QString& text)
{
    // Trimming happens once, when the amendment is built, so whitespace-only input trims to empty
    // and removes the line text.
    const QString trimmed = text.trimmed();
    return named("Change line text", [trimmed](Markup& m) {
        if (trimmed.isEmpty())
            m.style.lineText.reset();
        else if (m.style.lineText)
            m.style.lineText->text = trimmed;
        else
            m.style.lineText = LineText{trimmed, 80, 9};
    });
}

MarkupAmendment MarkupAmendments::lineTextSize(double size)
{
    return named("Change line text size", [size](Markup& m) {
        if (m.style.lineText)
            m.style.lineText->size = size;
    });
}

MarkupAmendment MarkupAmendments::lineTextSpacing(double spacing)
{
    return named("Change line text spacing", [spacing](Markup& m) {
        if (m.style.lineText)
            m.style.lineText->spacing = spacing;
    });
}

// --- Triangles ---------------------------------------------------------------------------------

MarkupAmendment MarkupAmendments::triangleCase(const TriangleCase& triangleCase)
{
    // The whole markup is replaced by what settingTriangleCase returns.
    return named("Change triangle inputs", [triangleCase](Markup& m) { m = m.settingTriangleCase(triangleCase); });
}

MarkupAmendment MarkupAmendments::triangleValue(TriangleValue key, double value)
{
    // The undo name is built from display(key). A value that is zero, negative, NaN or infinite
    // leaves the markup untouched, so no step is recorded.
    return {QStringLiteral("Set triangle ") + display(key), [key, value](Markup& m) {
                if (std::isfinite(value) && value > 0)
                    m = m.settingTriangleValue(key, value);
            }};
}

MarkupAmendment MarkupAmendments::toggleTriangleLabel(TriangleLabel which)
{
    return named("Change triangle labels", [which](Markup& m) {
        // Works on a copy of the spec and writes it back whole; any label other than sides or
        // angles flips slope.
        TriangleSpec spec = m.triangleSpec();
        bool& flag = which == TriangleLabel::sides    ? spec.labels.sides
                     : which == TriangleLabel::angles ? spec.labels.angles
                                                      : spec.labels.slope;
        flag = !flag;
        m.triangle = spec;
    });
}

MarkupAmendment MarkupAmendments::slopeFormat(TriangleSlopeFormat format)
{
    return named("Change slope format", [format](Markup& m) {
        TriangleSpec spec = m.triangleSpec();
        spec.labels.slopeFormat = format;
        // Picking a format also turns the slope label on, so a chosen format is never left hidden.
        spec.labels.slope = true;
        m.triangle = spec;
    });
}

MarkupAmendment MarkupAmendments::triangleUnit(MeasurementUnit unit)
{
    return named("Change unit", [unit](Markup& m) {
        TriangleSpec spec = m.triangleSpec();
        spec.unit = unit;
        spec.precision = unit == MeasurementUnit::millimetres ? 0 : 2;
        m.triangle = spec;
    });
}

// --- Measurements ------------------------------------------------------------------------------

MarkupAmendment MarkupAmendments::measuredLength(double millimetres)
{
    return named("Set length", [millimetres](Markup& m) {
        // No measurement, or a target that is NaN, infinite, zero or negative, leaves the markup
        // as it was.
        if (!m.measurement || !std::isfinite(millimetres) || millimetres <= 0)
            return;
        const double scale = m.measurement->mmPerPoint;
        // A zero, negative or NaN scale would make the division below meaningless, so it is
        // refused as well.
        if (!std::isfinite(scale) || scale <= 0)
            return;
        // Example: 500 mm at 0.5 mm per point gives 1000 points, which is the length handed to
        // scalingMeasuredLength.
        const double points = millimetres / scale;
        // A tiny scale can still carry a finite length to infinity.
        if (!std::isfinite(points))
            return;
        m = m.scalingMeasuredLength(points);
    });
}

MarkupAmendment MarkupAmendments::thickness(std::optional<double> millimetres)
{
    // The branch is chosen when the amendment is built, so the action name already tells a set
    // from a clear.
    if (millimetres && std::isfinite(*millimetres) && *millimetres > 0) {
        const double depth = *millimetres;
        return named("Set thickness", [depth](Markup& m) {
            if (m.measurement)
                m.measurement->thicknessMM = depth;
        });
    }
    return named("Clear thickness", [](Markup& m) {
        if (m.measurement)
            m.measurement->thicknessMM.reset();
    });
}

MarkupAmendment MarkupAmendments::measurementName(const QString& name)
{
    // Stored as typed: blanks are part of a name the legend shows.
    return named("Label measurement",
                 [name](Markup& m) { m.text = name.isEmpty() ? std::nullopt : std::optional<QString>(name); });
}

MarkupAmendment MarkupAmendments::showsLabel(bool shown)
{
    return named(shown ? "Show label on sheet" : "Hide label on sheet", [shown](Markup& m) {
        // Shown is stored as absent and hidden as false; true is never stored.
        if (m.measurement)
            m.measurement->showsLabel = shown ? std::nullopt : std::optional<bool>(false);
    });
}

MarkupAmendment MarkupAmendments::unit(MeasurementUnit unit)
{
    return named("Change unit", [unit](Markup& m) {
        if (!m.measurement)
            return;
        m.measurement->unit = unit;
        // Changing the unit also resets the precision: 0 decimals for millimetres, 2 for any other
        // unit.
        m.measurement->precision = unit == MeasurementUnit::millimetres ? 0 : 2;
    });
}

MarkupAmendment MarkupAmendments::precision(qint64 decimals)
{
    return named("Change precision", [decimals](Markup& m) {
        // The decimals are stored as given, with no range check here.
        if (m.measurement)
            m.measurement->precision = decimals;
    });
}

MarkupAmendment MarkupAmendments::countSymbol(CountSymbol symbol)
{
    return named("Change symbol", [symbol](Markup& m) {
        if (m.measurement)
            m.measurement->symbol = symbol;
    });
}

MarkupAmendment MarkupAmendments::countSymbolSize(double size)
{
    return named("Change symbol size", [size](Markup& m) {
        if (m.measurement)
            m.measurement->symbolSize = size;
    });
}
