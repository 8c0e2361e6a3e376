/*
 * Builds and refreshes the properties bar row for a measurement markup. The constructor creates
 * every control once and adds it to one row. refresh shows only the controls that suit the
 * measurement type, fills the pop-ups with choices that apply amendments through the canvas, and
 * hands each typed field a key, its current text and a commit callback. Typed commits use the
 * id-checked apply, so a value typed for one markup never lands on another; pop-up and checkbox
 * choices apply to whatever is selected.
 */
#include "MeasurementControls.h"

#include "BarParts.h"
#include "MarkupAmendments.h"
#include "MeasurementLabelField.h"
#include "MeasurementValueField.h"
#include "TextControls.h"
#include "Widgets/BarNumber.h"

#include "Canvas/CanvasController.h"
#include "Measurement/DecimalFormat.h"
#include "Measurement/PageCalibration.h"
#include "Widgets/UtilityWindowStyle.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>

#include <cmath>

namespace {

QString countSymbolTitle(CountSymbol symbol)
{
    switch (symbol) {
    case CountSymbol::cross:
        return QStringLiteral("Cross");
    case CountSymbol::tick:
        return QStringLiteral("Tick");
    case CountSymbol::circle:
        return QStringLiteral("Circle");
    case CountSymbol::dot:
        return QStringLiteral("Dot");
    case CountSymbol::square:
        return QStringLiteral("Square");
    case CountSymbol::triangle:
        return QStringLiteral("Triangle");
    case CountSymbol::diamond:
        return QStringLiteral("Diamond");
    case CountSymbol::slash:
        return QStringLiteral("Slash");
    }
    // Reached only when symbol holds a value outside the listed cases, and then the title is
    // empty.
    return QString();
}

// "1", "0.1", "0.01", "0.001" for 0 to 3 decimals.
QString decimalsTitle(int decimals)
{
    return decimals == 0 ? QStringLiteral("1") : QStringLiteral("0.") + QString(decimals - 1, u'0') + u'1';
}

QString idText(const QUuid& id)
{
    // An upper-case id without braces; it starts every key handed to the fields' present().
    return id.toString(QUuid::WithoutBraces).toUpper();
}

} // namespace

QString MeasurementControls::numericValue(const Markup& markup, const MeasurementInfo& info)
{
    // The path length in points times mm per point gives millimetres, and metres divide by 1000.
    // Example: 2000 points at 0.25 mm per point is 500 mm, or 0.5 m, formatted at the stored
    // precision.
    double value = markup.measuredPointsLength() * info.mmPerPoint;
    if (info.unit == MeasurementUnit::metres)
        value /= 1000;
    return DecimalFormat::fixed(value, info.precision);
}

std::optional<double> MeasurementControls::typedLengthMM(const QString& text, const MeasurementInfo& info)
{
    // Commas are read as decimal points. A value that is missing, zero, negative or NaN gives
    // nothing, since !(x > 0) is also true for NaN.
    const std::optional<double> typed = BarNumber::read(QString(text).replace(u',', u'.'));
    if (!typed || !(*typed > 0))
        return std::nullopt;
    // A metre value too large to be a number of millimetres stays infinite, and the
    // amendment refuses it: no point can be stored at infinity.
    return info.unit == MeasurementUnit::metres ? *typed * 1000 : *typed;
}

std::optional<double> MeasurementControls::typedDepth(const QString& text)
{
    // Unlike typedLengthMM, the text is trimmed and no sign check is made here; thickness()
    // decides whether the value counts as a depth.
    return BarNumber::read(text.trimmed().replace(u',', u'.'));
}

MeasurementControls::MeasurementControls(CanvasController& canvas, const Markup& markup, QWidget* parent)
    : QWidget(parent), m_canvas(canvas)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    // One action shared by the three typed fields and run when Return is pressed in any of them.
    const std::function<void()> focusBack = BarParts::focusCanvasAction(m_canvas);

    m_scale = BarParts::caption(QString(), this);
    m_scale->setToolTip(tr("The scale this measurement was made at"));
    m_length = new MeasurementValueField(QStringLiteral("mm"),
                                         tr("Type a length — the dimension resizes to it on the drawing"), false, this);
    m_length->setOnReturn(focusBack);
    m_value = new QLabel(this);
    m_value->setFont(UtilityWindowStyle::monospaceFont(11));
    m_depth = new MeasurementValueField(
        QStringLiteral("thk mm"), tr("Depth in millimetres — fill this in and the area reports a volume"), false, this);
    m_depth->setOnReturn(focusBack);
    m_unit = new BarPopUp(tr("Unit for this measurement"), this);
    m_unit->setLabel(tr("Units"));
    m_precision = new BarPopUp(tr("Precision"), this);
    m_precision->setLabel(tr("Decimals"));
    m_symbol = new BarPopUp(tr("Count symbol"), this);
    m_symbol->setLabel(tr("Count symbol"));
    m_symbolSize = new BarPopUp(tr("Symbol size"), this);
    m_symbolSize->setLabel(tr("Count symbol size"));
    m_nameDivider = BarParts::divider(this);
    m_name = new MeasurementLabelField(tr("Name this measurement — shown in the legend"), this);
    m_name->setOnReturn(focusBack);
    m_showLabel = new QCheckBox(tr("Label on sheet"), this);
    m_showLabel->setFont(UtilityWindowStyle::font(11));
    m_showLabel->setFocusPolicy(Qt::NoFocus);
    m_showLabel->setToolTip(tr("Draw the label on the drawing, under the value"));
    m_fontDivider = BarParts::divider(this);
    m_fontSize = TextControls::makeFontSizeMenu(canvas, this);

    // The order here is the on-screen order of the row. Every part is added once, and refresh only
    // toggles visibility.
    for (QWidget* part : {static_cast<QWidget*>(m_scale), static_cast<QWidget*>(m_length),
                          static_cast<QWidget*>(m_value), static_cast<QWidget*>(m_depth), static_cast<QWidget*>(m_unit),
                          static_cast<QWidget*>(m_precision), static_cast<QWidget*>(m_symbol),
                          static_cast<QWidget*>(m_symbolSize), m_nameDivider, static_cast<QWidget*>(m_name),
                          static_cast<QWidget*>(m_showLabel), m_fontDivider, static_cast<QWidget*>(m_fontSize)})
        row->addWidget(part);

    connect(m_showLabel, &QCheckBox::clicked, this, [this](bool shown) {
        // A shown label is the default and is stored as no value; never as true.
        MarkupAmendments::showsLabel(shown).apply(m_canvas);
    });
    refresh(markup);
}

void MeasurementControls::refresh(const Markup& markup)
{
    // A markup without a measurement leaves the controls and the stored id as they were.
    if (!markup.measurement)
        return;
    m_markupID = markup.id;
    const QUuid id = markup.id;
    const MeasurementInfo& info = *markup.measurement;
    const MeasurementType type = info.type;
    const bool lengthLike = type == MeasurementType::length || type == MeasurementType::path;
    const bool area = type == MeasurementType::area;
    const bool count = type == MeasurementType::count;
    // Every type except legend gets the name field, the label checkbox and both dividers.
    const bool named = type != MeasurementType::legend;

    m_scale->setVisible(lengthLike || area);
    m_length->setVisible(lengthLike);
    m_value->setVisible(area);
    m_depth->setVisible(area);
    m_unit->setVisible(lengthLike || area);
    m_precision->setVisible(lengthLike || area);
    m_symbol->setVisible(count);
    m_symbolSize->setVisible(count);
    m_nameDivider->setVisible(named);
    m_name->setVisible(named);
    m_showLabel->setVisible(named);
    m_fontDivider->setVisible(named);

    const QString valueText = markup.measurementValueText().value_or(QString());
    if (lengthLike || area) {
        m_scale->setText(
            PageCalibration{info.mmPerPoint}.scaleLabel(m_canvas.pageUserUnit(CanvasController::sheetIndex(markup))));

        QList<BarPopUp::Item> units;
        for (const MeasurementUnit unit : {MeasurementUnit::millimetres, MeasurementUnit::metres}) {
            QString title = suffix(unit);
            // Area units get a superscript: cubed when the area reports a volume, squared
            // otherwise.
            if (area)
                title += info.reportsVolume() ? QStringLiteral("³") : QStringLiteral("²");
            units.append(BarPopUp::Item::choice(title, unit == info.unit,
                                                [this, unit] { MarkupAmendments::unit(unit).apply(m_canvas); }));
        }
        m_unit->setItems(units);

        QList<BarPopUp::Item> decimals;
        // Four precision choices, 0 to 3, the range decimalsTitle covers.
        for (int precision = 0; precision <= 3; ++precision)
            decimals.append(
                BarPopUp::Item::choice(decimalsTitle(precision), info.precision == precision,
                                       [this, precision] { MarkupAmendments::precision(precision).apply(m_canvas); }));
        m_precision->setItems(decimals);
    }

    if (lengthLike) {
        m_length->setUnit(info.unit == MeasurementUnit::metres ? QStringLiteral("m") : QStringLiteral("mm"));
        // info is captured by value, so the commit converts with the unit in force when the field
        // was presented, and id ties the write to this markup.
        const auto commit = [this, id, info](const QString& text) {
            if (const std::optional<double> mm = typedLengthMM(text, info))
                MarkupAmendments::measuredLength(*mm).apply(m_canvas, id);
        };
        // The key joins the id and the current value text, so it differs whenever the markup or
        // its displayed value does.
        m_length->present(idText(id) + u'-' + valueText, numericValue(markup, info), commit);
    }

    if (area) {
        m_value->setText(valueText);
        m_value->setToolTip(markup.measurementDerivationText().value_or(
            tr("The enclosed area — give it a thickness to read a volume")));
        // What is not a depth (nothing, words, 0, a negative number) clears the depth.
        const auto commit = [this, id](const QString& text) {
            MarkupAmendments::thickness(typedDepth(text)).apply(m_canvas, id);
        };
        const std::optional<double> depth = info.resolvedThickness();
        // The key joins the id and the stored thickness printed with 17 significant digits, so
        // distinct stored depths give distinct keys. The shown text is the resolved thickness, or
        // empty when there is none.
        m_depth->present(idText(id) + QStringLiteral("-thickness-") +
                             QString::number(info.thicknessMM.value_or(0), 'g', 17),
                         depth ? QString::asprintf("%g", *depth) : QString(), commit);
    }

    if (count) {
        QList<BarPopUp::Item> symbols;
        // Walks the enum from 0 up to slash, which relies on the symbols being numbered
        // consecutively with slash last.
        for (int raw = 0; raw <= int(CountSymbol::slash); ++raw) {
            const auto symbol = CountSymbol(raw);
            symbols.append(
                BarPopUp::Item::choice(countSymbolTitle(symbol), symbol == info.resolvedSymbol(),
                                       [this, symbol] { MarkupAmendments::countSymbol(symbol).apply(m_canvas); }));
        }
        m_symbol->setItems(symbols);
        QList<BarPopUp::Item> sizes;
        // Fixed sizes. One is ticked only when the resolved size equals it exactly, so a stored
        // size outside this list ticks nothing.
        for (const double size : {6.0, 8.0, 10.0, 14.0, 20.0})
            sizes.append(BarPopUp::Item::choice(
                BarParts::trimmed(size) + QStringLiteral(" pt"), size == info.resolvedSymbolSize(),
                [this, size] { MarkupAmendments::countSymbolSize(size).apply(m_canvas); }));
        m_symbolSize->setItems(sizes);
    }

    if (named) {
        // The typed name is passed untrimmed; measurementName stores it as typed, and an empty
        // name removes it.
        const auto commit = [this, id](const QString& text) {
            MarkupAmendments::measurementName(text).apply(m_canvas, id);
        };
        m_name->present(idText(id), markup.text.value_or(QString()), commit);
        // The checkbox shows the resolved value, so a label stored as absent appears checked.
        m_showLabel->setChecked(info.resolvedShowsLabel());
    }

    // The font size menu is refreshed for every measurement type; its visibility is not toggled
    // here.
    TextControls::showFontSize(m_fontSize, m_canvas, markup);
}
