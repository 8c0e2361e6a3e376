#include "TriangleControls.h"

#include "BarParts.h"
#include "MarkupAmendment.h"
#include "MeasurementValueField.h"
#include "TextControls.h"

#include "Canvas/CanvasController.h"
#include "Measurement/PageCalibration.h"
#include "Widgets/UtilityWindowStyle.h"

#include <QHBoxLayout>
#include <QLabel>

namespace {

QString trimmedBlanks(const QString& text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    const auto blank = [](QChar c) { return c == u' ' || c == u'\t'; };
    while (start < end && blank(text.at(start)))
        ++start;
    while (end > start && blank(text.at(end - 1)))
        --end;
    return text.mid(start, end - start);
}

} // namespace

std::optional<double> TriangleControls::typedValue(const QString& text)
{
    const QString rewritten = trimmedBlanks(QString(text).remove(u'°').replace(u',', u'.'));
    const std::optional<double> value = MeasurementValueField::readNumber(rewritten);
    if (!value || !(*value > 0))
        return std::nullopt;
    return value;
}

QList<PullDownMenu::Item> TriangleControls::labelItems(CanvasController& canvas, const TriangleSpec& spec)
{
    CanvasController* target = &canvas;
    // Every write stores the whole spec, so a triangle without one gains it.
    const auto flip = [target](bool TriangleLabels::*flag) {
        return [target, flag] {
            target->amendSelection(QStringLiteral("Change triangle labels"), [flag](Markup& m) {
                TriangleSpec changed = m.triangleSpec();
                changed.labels.*flag = !(changed.labels.*flag);
                m.triangle = changed;
            });
        };
    };
    QList<PullDownMenu::Item> items;
    PullDownMenu::Item sides;
    sides.title = QStringLiteral("Side lengths");
    sides.checked = spec.labels.sides;
    sides.action = flip(&TriangleLabels::sides);
    PullDownMenu::Item angles;
    angles.title = QStringLiteral("Angles");
    angles.checked = spec.labels.angles;
    angles.action = flip(&TriangleLabels::angles);
    PullDownMenu::Item slope;
    slope.title = QStringLiteral("Slope");
    slope.checked = spec.labels.slope;
    slope.action = flip(&TriangleLabels::slope);
    items << sides << angles << slope << PullDownMenu::Item::separator();

    QList<PullDownMenu::Item> formats;
    for (const TriangleSlopeFormat format :
         {TriangleSlopeFormat::ratio, TriangleSlopeFormat::percent, TriangleSlopeFormat::degrees}) {
        PullDownMenu::Item item;
        item.title = displayName(format);
        item.checked = spec.labels.slopeFormat == format;
        item.action = [target, format] {
            // Picking a format also shows the slope.
            target->amendSelection(QStringLiteral("Change slope format"), [format](Markup& m) {
                TriangleSpec changed = m.triangleSpec();
                changed.labels.slopeFormat = format;
                changed.labels.slope = true;
                m.triangle = changed;
            });
        };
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
    for (int i = 0; i < 3; ++i) {
        QLabel* caption = BarParts::caption(QString(), this);
        auto* field = new MeasurementValueField(QString(), QString(), true, this);
        field->setOnReturn([this] { BarParts::focusCanvas(m_canvas); });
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
            m_canvas.amendSelection(QStringLiteral("Change triangle inputs"),
                                    [choice](Markup& m) { m = m.settingTriangleCase(choice); });
        }));
    m_case->setItems(cases);

    const QString idText = id.toString(QUuid::WithoutBraces).toUpper();
    for (int i = 0; i < 3; ++i) {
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
            field->setUnit(spec.usesPageScale ? suffix(spec.unit) : QStringLiteral("units"));
            field->setToolTip(tr("Side %1 — the triangle re-solves to it, holding the other two").arg(letter));
        }
        const auto commit = [this, id, value, letter](const QString& text) {
            const std::optional<double> typed = typedValue(text);
            if (!typed)
                return;
            const double number = *typed;
            MarkupAmendment::amend(m_canvas, id, QStringLiteral("Set triangle ") + letter,
                                   [value, number](Markup& m) { m = m.settingTriangleValue(value, number); });
        };
        field->present(QStringLiteral("triangle-") + idText + u'-' + letter + u'-' +
                           markup.triangleValueText(value, true),
                       markup.triangleValueText(value, false), commit);
    }

    QStringList solved;
    for (const TriangleValue value : {TriangleValue::sideA, TriangleValue::sideB, TriangleValue::sideC,
                                      TriangleValue::angleA, TriangleValue::angleB, TriangleValue::angleC}) {
        if (!current.keys.contains(value))
            solved.append(display(value) + u' ' + markup.triangleValueText(value, true));
    }
    m_solved->setText(solved.join(QStringLiteral("  ")));

    m_scale->setVisible(spec.usesPageScale);
    m_unit->setVisible(spec.usesPageScale);
    if (spec.usesPageScale) {
        m_scale->setText(PageCalibration{spec.unitsPerPoint}.scaleLabel());
        QList<BarPopUp::Item> units;
        for (const MeasurementUnit unit : {MeasurementUnit::millimetres, MeasurementUnit::metres})
            units.append(BarPopUp::Item::choice(suffix(unit), unit == spec.unit, [this, unit] {
                m_canvas.amendSelection(QStringLiteral("Change unit"), [unit](Markup& m) {
                    TriangleSpec changed = m.triangleSpec();
                    changed.unit = unit;
                    changed.precision = defaultPrecision(unit);
                    m.triangle = changed;
                });
            }));
        m_unit->setItems(units);
    }
    m_labels->setItems(labelItems(m_canvas, spec));
    TextControls::showFontSize(m_fontSize, m_canvas, markup);
}
