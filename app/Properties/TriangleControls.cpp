/*
 * Builds the triangle row. There is a pop-up for the solver case, three caption and field pairs
 * for the given values, a label with the other three solved values, a scale label and unit pop-up
 * for calibrated sheets, a Labels pull-down and the shared text size pop-up. The constructor
 * creates every widget once. refresh() then fills them from the markup's TriangleSpec and shows or
 * hides what the current case and scale need. Every choice or typed value is applied as a
 * MarkupAmendments step on the canvas.
 */
#include "TriangleControls.h"

#include "Widgets/BarNumber.h"
#include "BarParts.h"
#include "MarkupAmendments.h"
#include "MeasurementValueField.h"
#include "TextControls.h"

#include "Canvas/CanvasController.h"
#include "MarkupModel/TextBlanks.h"
#include "Measurement/PageCalibration.h"
#include "Widgets/UtilityWindowStyle.h"

#include <QHBoxLayout>
#include <QLabel>

std::optional<double> TriangleControls::typedValue(const QString& text)
{
    // For example, "3,5 °" loses the degree sign, its comma becomes a point, and the trimmed "3.5"
    // reads as 3.5.
    const QString rewritten = TextBlanks::trimmed(QString(text).remove(u'°').replace(u',', u'.')).toString();
    const std::optional<double> value = BarNumber::read(rewritten);
    // The negated comparison turns away zero, negative values and NaN alike; "0" and "-2" both
    // give nothing.
    if (!value || !(*value > 0))
        return std::nullopt;
    return value;
}

QList<PullDownMenu::Item> TriangleControls::labelItems(CanvasController& canvas, const TriangleSpec& spec)
{
    CanvasController* target = &canvas;
    const auto flip = [target](MarkupAmendments::TriangleLabel which) {
        // Each label item toggles one label through an amendment applied to the canvas, not to a
        // stored markup ID.
        return [target, which] { MarkupAmendments::toggleTriangleLabel(which).apply(*target); };
    };
    QList<PullDownMenu::Item> items;
    PullDownMenu::Item sides;
    sides.title = QStringLiteral("Side lengths");
    sides.checked = spec.labels.sides;
    sides.action = flip(MarkupAmendments::TriangleLabel::sides);
    PullDownMenu::Item angles;
    angles.title = QStringLiteral("Angles");
    angles.checked = spec.labels.angles;
    angles.action = flip(MarkupAmendments::TriangleLabel::angles);
    PullDownMenu::Item slope;
    slope.title = QStringLiteral("Slope");
    slope.checked = spec.labels.slope;
    slope.action = flip(MarkupAmendments::TriangleLabel::slope);
    items << sides << angles << slope << PullDownMenu::Item::separator();

    QList<PullDownMenu::Item> formats;
    // The submenu lists the slope formats in this fixed order and ticks the spec's current one.
    for (const TriangleSlopeFormat format :
         {TriangleSlopeFormat::ratio, TriangleSlopeFormat::percent, TriangleSlopeFormat::degrees}) {
        PullDownMenu::Item item;
        item.title = displayName(format);
        item.checked = spec.labels.slopeFormat == format;
        item.action = [target, format] { MarkupAmendments::slopeFormat(format).apply(*target); };
        formats.append(item);
    }
    PullDownMenu::Item slopeAs;
    slopeAs.title = QStringLiteral("Slope as");
    slopeAs.submenu = formats;
    slopeAs.action = [] {};
    items.append(slopeAs);
    return items;
}

TriangleControls::TriangleControls(CanvasController& canvas, const Markup& markup, QWidget* parent)
    : QWidget(parent), m_canvas(canvas)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    m_case = new BarPopUp(tr("Which three values you give — the other three are solved"), this);
    m_case->setLabel(tr("Given values"));
    row->addWidget(m_case);
    // All three pairs exist from the start; refresh() shows only as many as the current case has
    // keys.
    for (int i = 0; i < 3; ++i) {
        QLabel* caption = BarParts::caption(QString(), this);
        auto* field = new MeasurementValueField(QString(), QString(), true, this);
        // Return in a field gives focus back to the canvas.
        field->setOnReturn(BarParts::focusCanvasAction(m_canvas));
        m_captions.append(caption);
        m_fields.append(field);
        row->addWidget(caption);
        row->addWidget(field);
    }
    m_solved = new QLabel(this);
    m_solved->setFont(UtilityWindowStyle::monospaceFont(10));
    QPalette secondary = m_solved->palette();
    secondary.setColor(QPalette::WindowText, UtilityWindowStyle::secondaryText());
    m_solved->setPalette(secondary);
    m_solved->setToolTip(tr("Solved from the three you gave"));
    row->addWidget(m_solved);
    m_scale = BarParts::caption(QString(), this);
    m_scale->setFont(UtilityWindowStyle::font(11));
    m_scale->setToolTip(tr("The scale this triangle's sides are read at"));
    row->addWidget(m_scale);
    m_unit = new BarPopUp(tr("Unit for this triangle's sides"), this);
    m_unit->setLabel(tr("Triangle units"));
    row->addWidget(m_unit);
    row->addWidget(BarParts::divider(this));
    m_labels = new PullDownMenu(this);
    PullDownMenu::Face face;
    face.symbolName = QStringLiteral("textformat.size");
    face.title = tr("Labels");
    face.helpText = tr("What the triangle writes on the sheet");
    face.usesSystemInk = false;
    m_labels->setFace(face);
    row->addWidget(m_labels);
    m_fontSize = TextControls::makeFontSizeMenu(canvas, this);
    row->addWidget(m_fontSize);
    // Fills every widget for the markup the row was built for.
    refresh(markup);
}

void TriangleControls::refresh(const Markup& markup)
{
    m_markupID = markup.id;
    const QUuid id = markup.id;
    const TriangleSpec spec = markup.triangleSpec();
    const TriangleCase current = spec.solverCase();

    QList<BarPopUp::Item> cases;
    for (const TriangleCase& choice : TriangleCase::all())
        cases.append(BarPopUp::Item::choice(choice.menuTitle(), choice.id() == current.id(), [this, choice] {
            MarkupAmendments::triangleCase(choice).apply(m_canvas);
        }));
    m_case->setItems(cases);

    const QString idText = id.toString(QUuid::WithoutBraces).toUpper();
    for (int i = 0; i < 3; ++i) {
        // Pairs beyond the case's key count are hidden and keep their old text untouched.
        const bool present = i < current.keys.size();
        m_captions.at(i)->setVisible(present);
        m_fields.at(i)->setVisible(present);
        if (!present)
            continue;
        const TriangleValue value = current.keys.at(i);
        const QString letter = display(value);
        MeasurementValueField* field = m_fields.at(i);
        m_captions.at(i)->setText(letter);
        if (isAngle(value)) {
            field->setUnit(QStringLiteral("deg"));
            field->setToolTip(tr("Angle %1 in degrees — the triangle re-solves to it").arg(letter));
        } else {
            // A side carries the spec's unit only on a page-scaled triangle; otherwise it is in
            // plain "units".
            field->setUnit(spec.usesPageScale ? suffix(spec.unit) : QStringLiteral("units"));
            field->setToolTip(tr("Side %1 — the triangle re-solves to it, holding the other two").arg(letter));
        }
        // The markup's ID is captured, so a commit amends this triangle by ID; text that
        // typedValue rejects is dropped without a change.
        const auto commit = [this, id, value](const QString& text) {
            if (const std::optional<double> typed = typedValue(text))
                MarkupAmendments::triangleValue(value, *typed).apply(m_canvas, id);
        };
        // The first argument joins the markup ID, the value's letter and its shown text, so it
        // differs whenever any of the three changes.
        field->present(QStringLiteral("triangle-") + idText + u'-' + letter + u'-' +
                           markup.triangleValueText(value, true),
                       markup.triangleValueText(value, false), commit);
    }

    QStringList solved;
    for (const TriangleValue value : {TriangleValue::sideA, TriangleValue::sideB, TriangleValue::sideC,
                                      TriangleValue::angleA, TriangleValue::angleB, TriangleValue::angleC}) {
        // Only the three values that are not keys of the case are listed; given sideA, sideB and
        // angleC, it shows sideC, angleA and angleB in that order.
        if (!current.keys.contains(value))
            solved.append(display(value) + u' ' + markup.triangleValueText(value, true));
    }
    m_solved->setText(solved.join(QStringLiteral("  ")));

    m_scale->setVisible(spec.usesPageScale);
    m_unit->setVisible(spec.usesPageScale);
    // Only millimetres and metres are offered, and the spec's unit is ticked; on an uncalibrated
    // triangle the scale label and unit pop-up stay hidden and unfilled.
    if (spec.usesPageScale) {
        m_scale->setText(PageCalibration{spec.unitsPerPoint}.scaleLabel(
            m_canvas.pageUserUnit(CanvasController::sheetIndex(markup))));
        QList<BarPopUp::Item> units;
        for (const MeasurementUnit unit : {MeasurementUnit::millimetres, MeasurementUnit::metres})
            units.append(BarPopUp::Item::choice(suffix(unit), unit == spec.unit, [this, unit] {
                MarkupAmendments::triangleUnit(unit).apply(m_canvas);
            }));
        m_unit->setItems(units);
    }
    m_labels->setItems(labelItems(m_canvas, spec));
    TextControls::showFontSize(m_fontSize, m_canvas, markup);
}
