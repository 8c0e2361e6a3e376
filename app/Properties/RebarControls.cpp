/*
 * Shows the properties-bar row for a rebar markup: a bold, secondary-coloured label with the shape
 * code, then a caption and a value field for each dimension of that catalogue shape. The
 * constructor sets up the layout and the code label, then calls refresh, which writes to that
 * label. refresh rebuilds the captions and fields only when the shape code changes, and keeps
 * m_captions and m_fields parallel to the shape's dimension list. On every call it hands each
 * field its current value and a commit callback. The callback parses typed text through typedValue
 * and applies a "Change bar dimension" amendment to the markup with the captured id.
 */
#include "RebarControls.h"

#include "BarParts.h"
#include "MarkupAmendments.h"
#include "MeasurementValueField.h"

#include "Canvas/CanvasController.h"
#include "MarkupModel/TextBlanks.h"
#include "Symbols/RebarShapes.h"
#include "Widgets/BarNumber.h"
#include "Widgets/UtilityWindowStyle.h"

#include <QHBoxLayout>
#include <QLabel>

#include <cmath>

bool RebarControls::appliesTo(const Markup& markup)
{
    return markup.kind == MarkupKind::rebar && markup.rebarShape && RebarShapes::shape(*markup.rebarShape);
}

std::optional<double> RebarControls::typedValue(const QString& text)
{
    QString rewritten = text;
    // QString::remove drops every occurrence, wherever it falls, so "1mm0" reads as 10 and " 90° "
    // as 90.
    rewritten.remove(u'°').remove(QStringLiteral("mm"));
    const std::optional<double> value = BarNumber::read(TextBlanks::trimmed(rewritten).toString());
    // The test !(*value > 0) also rejects NaN, so zero, negative, infinite and NaN input all give
    // no value.
    if (!value || !std::isfinite(*value) || !(*value > 0))
        return std::nullopt;
    return value;
}

RebarControls::RebarControls(CanvasController& canvas, const Markup& markup, QWidget* parent)
    : QWidget(parent), m_canvas(canvas)
{
    m_row = new QHBoxLayout(this);
    m_row->setContentsMargins(0, 0, 0, 0);
    m_row->setSpacing(6);
    m_code = new QLabel(this);
    m_code->setFont(UtilityWindowStyle::font(11, QFont::Bold));
    QPalette secondary = m_code->palette();
    secondary.setColor(QPalette::WindowText, UtilityWindowStyle::secondaryText());
    m_code->setPalette(secondary);
    m_row->addWidget(m_code);
    refresh(markup);
}

void RebarControls::refresh(const Markup& markup)
{
    const std::optional<RebarShapes::Shape> shape =
        markup.rebarShape ? RebarShapes::shape(*markup.rebarShape) : std::nullopt;
    // A missing or unknown shape leaves the label and fields showing what they showed before.
    if (!shape)
        return;
    m_code->setText(shape->code);
    m_code->setToolTip(shape->name);
    m_code->setAccessibleName(shape->code);
    m_code->setAccessibleDescription(shape->name);
    // A shape's fields are made once; another shape gets its own.
    if (m_builtFor != shape->code) {
        m_builtFor = shape->code;
        // Deleting the old widgets also takes them out of the layout before the new shape's
        // widgets are added.
        qDeleteAll(m_captions);
        qDeleteAll(m_fields);
        m_captions.clear();
        m_fields.clear();
        for (const RebarShapes::Dimension& dimension : shape->dimensions) {
            QLabel* caption = BarParts::caption(dimension.display, this);
            caption->setFont(UtilityWindowStyle::font(10));
            auto* field = new MeasurementValueField(
                dimension.isAngle ? QStringLiteral("deg") : QStringLiteral("mm"),
                dimension.isAngle
                    ? tr("Bend angle θ in degrees — the shape redraws to it")
                    : tr("Dimension %1 in millimetres — the leg redraws in proportion").arg(dimension.display),
                true, this);
            field->setAccessibleName(dimension.isAngle ? tr("Bend angle %1").arg(dimension.display)
                                                       : tr("Dimension %1").arg(dimension.display));
            field->setOnReturn(BarParts::focusCanvasAction(m_canvas));
            m_row->addWidget(caption);
            m_row->addWidget(field);
            m_captions.append(caption);
            m_fields.append(field);
        }
    }
    // A dimension the markup has not resolved shows the catalogue's default value instead.
    const QMap<QString, double> resolved = markup.rebarResolvedDimensions();
    const QUuid id = markup.id;
    const QString idText = id.toString(QUuid::WithoutBraces).toUpper();
    for (qsizetype i = 0; i < shape->dimensions.size(); ++i) {
        const RebarShapes::Dimension& dimension = shape->dimensions.at(i);
        const double value = resolved.value(dimension.key, dimension.defaultValue);
        const QString key = dimension.key;
        // The callback captures the id and key, not the markup, so it amends whichever markup has
        // that id when the text is committed; text that typedValue rejects changes nothing.
        const auto commit = [this, id, key](const QString& text) {
            const std::optional<double> typed = typedValue(text);
            if (!typed)
                return;
            MarkupAmendment{QStringLiteral("Change bar dimension"),
                            [key, value = *typed](Markup& m) { m = m.settingRebarDimension(key, value); }}
                .apply(m_canvas, id);
        };
        // The identity ends in the value at 17 significant digits, for example "rebar-<ID>-A-300",
        // so a value changed from elsewhere replaces the field's text, while an unchanged value
        // leaves typing alone.
        m_fields.at(i)->present(QStringLiteral("rebar-") + idText + u'-' + key + u'-' + QString::number(value, 'g', 17),
                                RebarShapes::labelText(value, false), commit);
    }
}
