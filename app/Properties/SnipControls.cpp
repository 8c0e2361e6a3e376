/*
 * Provides one widget class for three parts of a snip markup's properties, chosen by Part at
 * construction. The tint part has an original-colours button and palette dots; the tools part has
 * a background check box, crop and 3-point-scale buttons; the scale part has a percent field, a
 * cut-at menu, the sheet's scale and a match button. The constructor builds only the chosen part
 * and then calls refresh, which dispatches to the same part's refresh. Every edit goes through
 * amend, which applies a named MarkupAmendment to the markup with m_snipID. Static helpers match
 * preset scales, parse typed percentages and decide whether a match to the sheet is offered.
 */
#include "SnipControls.h"

#include "BarParts.h"
#include "MarkupAmendments.h"
#include "MarkupPalette.h"
#include "MeasurementValueField.h"
#include "Widgets/BarNumber.h"

#include "Canvas/CanvasController.h"
#include "Measurement/PageCalibration.h"
#include "Persistence/MarkupCollection.h"
#include "SnipEngine/SnipGeometry.h"
#include "Snips/SnipAlignSession.h"
#include "Snips/SnipCropSession.h"
#include "Widgets/BarPopUp.h"
#include "Widgets/UtilityWindowStyle.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QToolButton>

#include <cmath>

namespace {

QString snipIDText(const QUuid& id)
{
    return id.toString(QUuid::WithoutBraces).toUpper();
}

// A circle struck through: the snip's own colours, no tint.
QIcon originalColoursIcon(const QColor& ink)
{
    // 28 pixels at device pixel ratio 2 give 14 logical points, the buttons' fixed size. The
    // painter draws in those logical units, so the circle spans 1.5 to 12.5.
    QPixmap pixmap(28, 28);
    pixmap.setDevicePixelRatio(2);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(ink, 1.3));
    painter.drawEllipse(QRectF(1.5, 1.5, 11, 11));
    painter.drawLine(QPointF(3.2, 10.8), QPointF(10.8, 3.2));
    return QIcon(pixmap);
}

QToolButton* snipPlainButton(const QString& name, const QString& help, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setToolTip(help);
    button->setAutoRaise(true);
    // NoFocus keeps keyboard focus where it was when the button is clicked.
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

// A borderless button with a caption-sized text.
QToolButton* snipTextButton(const QString& name, const QString& text, const QString& help, QWidget* parent)
{
    QToolButton* button = snipPlainButton(name, help, parent);
    button->setText(text);
    button->setFont(UtilityWindowStyle::font(11));
    button->setStyleSheet(QStringLiteral("QToolButton { color: rgb(235, 235, 235); border: none; padding: 1px 3px; }"
                                         "QToolButton:pressed { color: white; }"));
    return button;
}

QHBoxLayout* snipRowOf(QWidget* widget, int spacing)
{
    auto* row = new QHBoxLayout(widget);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(spacing);
    return row;
}

} // namespace

const QList<int>& SnipControls::presetScales()
{
    // Each entry n stands for a 1:n drawing scale; matchedPreset and the cut-at menu both iterate
    // this list.
    static const QList<int> scales{1, 2, 5, 10, 20, 25, 50, 100, 200, 500};
    return scales;
}

std::optional<int> SnipControls::matchedPreset(double mmPerPoint)
{
    // The relative tolerance is 0.2%. For n = 50, a source of 50.05 times paperMMPerPoint gives a
    // ratio of 1.001, which matches. Neighbouring presets differ by at least 25%, so at most one
    // can match.
    for (int n : presetScales()) {
        if (std::fabs(mmPerPoint / (n * PageCalibration::paperMMPerPoint) - 1) < 0.002)
            return n;
    }
    return std::nullopt;
}

std::optional<double> SnipControls::typedScale(const QString& text)
{
    // Every "%" is removed before trimming, so "150%" gives 150 and a scale of 1.5. Zero, negative
    // and NaN input give no value.
    const std::optional<double> percent = BarNumber::read(QString(text).remove(u'%').trimmed());
    if (!percent || !(*percent > 0))
        return std::nullopt;
    const double scale = *percent / 100;
    // Checked again because an infinite percentage passes the first test but is not finite.
    if (!std::isfinite(scale) || !(scale > 0))
        return std::nullopt;
    return scale;
}

QString SnipControls::matchPercent(double scale)
{
    // From 0.1 up, the percentage is a whole number, so 0.456 shows "46". Below that it keeps one
    // decimal, so 0.0312 shows "3.1".
    if (scale >= 0.1)
        return QString::number(std::llround(scale * 100));
    return QString::number(scale * 100, 'f', 1);
}

std::optional<double> SnipControls::offeredMatch(const CanvasController& canvas, const Markup& snip)
{
    const std::optional<PageCalibration> sheet = canvas.collection().calibration(int(snip.pageIndex));
    if (!sheet)
        return std::nullopt;
    const std::optional<double> matching = SnipGeometry::snipScaleMatchingSheet(snip, sheet->mmPerPoint);
    const std::optional<double> present = SnipGeometry::snipScale(snip);
    // A match is offered only for a calibrated page where both scales are known and the matching
    // scale is finite and positive.
    if (!matching || !present || !(*matching > 0) || !std::isfinite(*matching))
        return std::nullopt;
    // The difference is measured against the matching scale. With matching 0.8, a present 0.8032
    // (0.4% off) is not offered, while 0.81 (1.25% off) is; a NaN difference is not offered
    // either.
    if (!(std::fabs(*matching - *present) / *matching > 0.005))
        return std::nullopt;
    return matching;
}

SnipControls::SnipControls(CanvasController& canvas, const Markup& snip, Part part, QWidget* parent)
    : QWidget(parent), m_canvas(canvas), m_part(part), m_snipID(snip.id)
{
    switch (part) {
    case Part::tint:
        buildTint();
        break;
    case Part::tools:
        buildTools();
        break;
    case Part::scale:
        buildScale();
        break;
    }
    refresh(snip);
}

void SnipControls::amend(const QString& actionName, const std::function<void(Markup&)>& edit)
{
    MarkupAmendment{actionName, edit}.apply(m_canvas, m_snipID);
}

void SnipControls::refresh(const Markup& snip)
{
    // The id is updated on each refresh, so later clicks amend the snip shown most recently.
    m_snipID = snip.id;
    switch (m_part) {
    case Part::tint:
        refreshTint(snip);
        break;
    case Part::tools:
        refreshTools(snip);
        break;
    case Part::scale:
        refreshScale(snip);
        break;
    }
}

// --- Tint ---------------------------------------------------------------------------------------

void SnipControls::buildTint()
{
    QHBoxLayout* row = snipRowOf(this, 5);
    m_original = snipPlainButton(QStringLiteral("snipOriginalColours"), tr("Original colours"), this);
    m_original->setAccessibleName(tr("Original colours"));
    m_original->setFixedSize(14, 14);
    m_original->setIconSize(QSize(14, 14));
    connect(m_original, &QToolButton::clicked, this,
            [this] { amend(QStringLiteral("Restore snip colours"), [](Markup& m) { m.snipTint.reset(); }); });
    row->addWidget(m_original);
    for (const MarkupPalette::Entry& entry : MarkupPalette::colors()) {
        const QString help = tr("All linework in ") + entry.name.toLower();
        QToolButton* dot = snipPlainButton(QStringLiteral("snipTint-") + entry.name, help, this);
        dot->setAccessibleName(help);
        dot->setFixedSize(14, 14);
        dot->setIconSize(QSize(14, 14));
        const MarkupColor colour = entry.color;
        connect(dot, &QToolButton::clicked, this, [this, colour] {
            // A tinted snip is linework in one ink: its white ground goes with it.
            amend(QStringLiteral("Recolour snip"), [colour](Markup& m) {
                m.snipTint = colour;
                m.snipRemovesBackground = true;
            });
        });
        row->addWidget(dot);
        // m_dots is appended in palette order, and refreshTint pairs each dot with the palette
        // entry of the same index.
        m_dots.append(dot);
    }
}

void SnipControls::refreshTint(const Markup& snip)
{
    // The struck circle is white when the snip has no tint, marking that state as the current one;
    // any tint greys it.
    m_original->setIcon(originalColoursIcon(snip.snipTint ? UtilityWindowStyle::secondaryText() : QColor(Qt::white)));
    const QList<MarkupPalette::Entry>& colours = MarkupPalette::colors();
    // The loop runs over m_dots and reads the palette at each index, so it needs the palette to
    // hold at least as many entries as it had at build time.
    for (int i = 0; i < m_dots.size(); ++i) {
        const MarkupColor& colour = colours.at(i).color;
        m_dots.at(i)->setIcon(BarParts::inkDot(colour, snip.snipTint && *snip.snipTint == colour));
    }
}

// --- Tools --------------------------------------------------------------------------------------

void SnipControls::buildTools()
{
    QHBoxLayout* row = snipRowOf(this, 10);
    m_background = new QCheckBox(tr("Remove background"), this);
    m_background->setObjectName(QStringLiteral("snipRemoveBackground"));
    m_background->setFont(UtilityWindowStyle::font(11));
    m_background->setFocusPolicy(Qt::NoFocus);
    m_background->setToolTip(tr("Draw the snip so any white background in it disappears"));
    // clicked fires only on user action, not on setChecked, so refreshTools updating the box never
    // triggers an amendment.
    connect(m_background, &QCheckBox::clicked, this, [this](bool removes) {
        // Only a removed background is stored; a kept one is the absent field, never false.
        if (removes)
            amend(QStringLiteral("Remove snip background"), [](Markup& m) { m.snipRemovesBackground = true; });
        else
            amend(QStringLiteral("Keep snip background"), [](Markup& m) { m.snipRemovesBackground.reset(); });
    });
    m_borderSlot = new QWidget(this);
    m_borderSlot->setObjectName(QStringLiteral("snipBorderSlot"));
    snipRowOf(m_borderSlot, 10);
    m_toolsDivider = BarParts::divider(this);
    m_crop = snipTextButton(QStringLiteral("snipAdjustCrop"), tr("Adjust crop"),
                        tr("Drag the corners to show more or less of the source sheet"), this);
    connect(m_crop, &QToolButton::clicked, this, [this] { SnipCropSession::begin(m_canvas, m_snipID); });
    m_align = snipTextButton(QStringLiteral("snipThreePointScale"), tr("3-point scale"),
                         tr("Click three points on the snip and the three places on the drawing they belong to"), this);
    connect(m_align, &QToolButton::clicked, this, [this] { SnipAlignSession::begin(m_canvas, m_snipID); });
    // The widgets are added in this order: background box, border slot, divider, crop, then align.
    for (QWidget* part : {static_cast<QWidget*>(m_background), m_borderSlot, m_toolsDivider,
                          static_cast<QWidget*>(m_crop), static_cast<QWidget*>(m_align)})
        row->addWidget(part);
}

void SnipControls::refreshTools(const Markup& snip)
{
    // An absent field shows unchecked.
    m_background->setChecked(snip.snipRemovesBackground.value_or(false));
    const bool crops = SnipCropSession::canCrop(m_canvas, snip);
    const bool aligns = SnipAlignSession::canAlign(snip);
    // The divider shows only when there is a button after it to separate.
    m_toolsDivider->setVisible(crops || aligns);
    m_crop->setVisible(crops);
    m_align->setVisible(aligns);
}

// --- Scale --------------------------------------------------------------------------------------

void SnipControls::buildScale()
{
    QHBoxLayout* row = snipRowOf(this, 10);
    row->addWidget(BarParts::caption(tr("Scale"), this));
    m_percent = new MeasurementValueField(QStringLiteral("%"), tr("Size against the capture — 100% is exactly as cut"),
                                          true, this);
    m_percent->setObjectName(QStringLiteral("snipScaleField"));
    m_percent->setAccessibleName(tr("Snip scale"));
    m_percent->setOnReturn(BarParts::focusCanvasAction(m_canvas));
    row->addWidget(m_percent);
    m_cutAt = new BarPopUp(tr("The drawing scale of what was captured — set it when the app could not know (a "
                              "detail's printed scale, or an uncalibrated source sheet)"),
                           this);
    m_cutAt->setObjectName(QStringLiteral("snipCutAtMenu"));
    m_cutAt->setFocusPolicy(Qt::NoFocus);
    m_cutAt->setLabel(tr("Snip cut at"));
    m_cutAt->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    row->addWidget(m_cutAt);
    m_sheet = BarParts::caption(QString(), this);
    m_sheet->setObjectName(QStringLiteral("snipSheetScale"));
    m_sheet->setToolTip(tr("This sheet's calibrated drawing scale"));
    row->addWidget(m_sheet);
    m_match = snipTextButton(QStringLiteral("snipMatchSheet"), QString(), QString(), this);
    // The scale is read when the button is clicked; it was stored by the last refreshScale, and
    // with none stored the click does nothing.
    connect(m_match, &QToolButton::clicked, this, [this] {
        if (const std::optional<double> scale = m_matchScale)
            amend(QStringLiteral("Match sheet scale"),
                  [scale](Markup& m) { m = SnipGeometry::settingSnipScale(m, *scale); });
    });
    row->addWidget(m_match);
}

void SnipControls::refreshScale(const Markup& snip)
{
    // The percent field: its identity carries the rounded percentage, so a resize from
    // elsewhere shows the new size while typing survives any other rebuild.
    const std::optional<double> scale = SnipGeometry::snipScale(snip);
    // The text is empty when the scale is unknown or not finite; otherwise it is rounded, so 0.756
    // shows "76".
    const QString percent =
        scale && std::isfinite(*scale * 100) ? QString::number(std::llround(*scale * 100)) : QString();
    const QString identity =
        snipIDText(snip.id) + QStringLiteral("-scale-") + (percent.isEmpty() ? QStringLiteral("0") : percent);
    // The commit captures the snip's id by value and ignores any text that typedScale rejects.
    m_percent->present(identity, percent, [this, id = snip.id](const QString& typed) {
        if (const std::optional<double> wanted = typedScale(typed))
            MarkupAmendment{QStringLiteral("Scale snip"),
                            [wanted](Markup& m) { m = SnipGeometry::settingSnipScale(m, *wanted); }}
                .apply(m_canvas, id);
    });

    // The scale it was cut at: a preset ticked, or an item of its own for any other.
    const std::optional<double> source = snip.snipSourceMMPerPoint;
    // A preset is looked for only when a source scale is stored.
    const std::optional<int> preset = source ? matchedPreset(*source) : std::nullopt;
    const auto setSource = [this](std::optional<double> mmPerPoint) {
        amend(QStringLiteral("Set snip source scale"),
              [mmPerPoint](Markup& m) { m.snipSourceMMPerPoint = mmPerPoint; });
    };
    QList<BarPopUp::Item> items;
    // "Cut at —" is ticked when no source scale is stored; choosing it clears the stored scale.
    items.append(BarPopUp::Item::choice(tr("Cut at —"), !source, [setSource] { setSource(std::nullopt); }));
    // A stored scale that matches no preset gets a ticked item of its own, whose action does
    // nothing.
    if (source && !preset)
        items.append(BarPopUp::Item::choice(tr("Cut at ") + PageCalibration{*source}.scaleLabel(), true, [] {}));
    items.append(BarPopUp::Item::separator());
    for (int n : presetScales()) {
        // The inverse of the test in matchedPreset, so choosing "1:n" later ticks that same
        // preset.
        const double mmPerPoint = n * PageCalibration::paperMMPerPoint;
        items.append(BarPopUp::Item::choice(tr("Cut at 1:") + QString::number(n), preset == n,
                                            [setSource, mmPerPoint] { setSource(mmPerPoint); }));
    }
    m_cutAt->setItems(items);

    const std::optional<PageCalibration> sheet = m_canvas.collection().calibration(int(snip.pageIndex));
    m_sheet->setText(tr("· this sheet ") + (sheet ? sheet->scaleLabel() : QStringLiteral("—")));

    // Stored so that the match button's click handler uses the same scale the label offers.
    m_matchScale = offeredMatch(m_canvas, snip);
    m_match->setVisible(m_matchScale.has_value());
    if (m_matchScale) {
        m_match->setText(tr("Set ") + matchPercent(*m_matchScale) + tr("% to match this sheet"));
        // sheet is dereferenced only here, where offeredMatch has already returned a value, which
        // it does only when this page's calibration exists.
        m_match->setToolTip(tr("Resize the snip so its drawing reads true at this sheet's scale (") +
                            sheet->scaleLabel() + u')');
    }
}
