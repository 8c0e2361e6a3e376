// The style controls: the ink dots, the line weight and pattern menus, the opacity slider,
// the fill colour, transparency and pattern controls and the border colour menu.
#include "PropertiesBar.h"

#include "BarParts.h"
#include "MarkupPalette.h"
#include "MenuIcons.h"

#include "Widgets/BarPopUp.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPixmap>
#include <QSlider>
#include <QToolButton>

#include <cmath>

namespace {

// The palette colour at full alpha, used for the menu swatches; the colour's own alpha is dropped.
QColor opaque(const MarkupColor& colour)
{
    return QColor::fromRgbF(float(colour.red), float(colour.green), float(colour.blue), 1.0f);
}

} // namespace

// One 14-pixel dot per palette colour, made afresh on each build and adopted into it. The dot
// whose colour equals the style's colour is drawn as chosen; a style colour outside the palette
// marks none.
void PropertiesBar::colorDots(QHBoxLayout* row, const Markup& markup)
{
    for (const MarkupPalette::Entry& entry : MarkupPalette::colors()) {
        auto* dot = made(new QToolButton(this));
        dot->setObjectName(QStringLiteral("colorDot-") + entry.name);
        dot->setToolTip(entry.name);
        dot->setAccessibleName(entry.name);
        dot->setAutoRaise(true);
        // NoFocus leaves the keyboard focus where it was when a dot is clicked.
        dot->setFocusPolicy(Qt::NoFocus);
        dot->setFixedSize(14, 14);
        dot->setIconSize(QSize(14, 14));
        dot->setIcon(BarParts::inkDot(entry.color, entry.color == markup.style.color));
        // The colour is copied out of the palette entry, so the click lambda holds its own value.
        const MarkupColor colour = entry.color;
        connect(dot, &QToolButton::clicked, this, [this, colour] { amend(MarkupAmendments::colour(colour)); });
        row->addWidget(dot);
    }
}

// Picking a width amends the line weight as one undo step. The match is exact, so a width not in
// MarkupPalette::lineWidths leaves no entry ticked.
BarPopUp* PropertiesBar::weightMenu(const Markup& markup, const QString& label)
{
    BarPopUp* menu = popUp(QStringLiteral("weightMenu"), label);
    QList<BarPopUp::Item> items;
    for (double width : MarkupPalette::lineWidths()) {
        auto item = BarPopUp::Item::choice(pointTitle(width), width == markup.style.lineWidth,
                                           [this, width] { amend(MarkupAmendments::lineWeight(width)); });
        item.image = MenuIcons::lineWeight(width, menuInk());
        items.append(item);
    }
    menu->setLabel(label);
    menu->setItems(items);
    return menu;
}

BarPopUp* PropertiesBar::patternMenu(const Markup& markup, const QString& label)
{
    BarPopUp* menu = popUp(QStringLiteral("patternMenu"), label);
    QList<BarPopUp::Item> items;
    // An absent pattern means "Solid". Comparing the empty optional with any pattern is false, so
    // only Solid is ticked then.
    auto solid = BarPopUp::Item::choice(QStringLiteral("Solid"), !markup.style.linePattern,
                                        [this] { amend(MarkupAmendments::linePattern(std::nullopt)); });
    solid.image = MenuIcons::linePattern(std::nullopt, menuInk());
    items.append(solid);
    items.append(BarPopUp::Item::separator());
    for (LinePattern pattern :
         {LinePattern::dashed, LinePattern::dotted, LinePattern::dashDot, LinePattern::longDash}) {
        auto item = BarPopUp::Item::choice(patternTitle(pattern), markup.style.linePattern == pattern,
                                           [this, pattern] { amend(MarkupAmendments::linePattern(pattern)); });
        item.image = MenuIcons::linePattern(pattern, menuInk());
        items.append(item);
    }
    menu->setLabel(label);
    menu->setItems(items);
    return menu;
}

// Titles for the four patterns that patternMenu lists; solid has no enum value and is titled in
// the menu itself.
QString PropertiesBar::patternTitle(LinePattern pattern)
{
    switch (pattern) {
    case LinePattern::dashed:
        return QStringLiteral("Dashed");
    case LinePattern::dotted:
        return QStringLiteral("Dotted");
    case LinePattern::dashDot:
        return QStringLiteral("Dash-dot");
    case LinePattern::longDash:
        return QStringLiteral("Long dash");
    }
    // A value the switch does not name gets an empty title.
    return {};
}

// Shared by the opacity and fill-transparency sliders. The staged pointer refers to a member of
// the bar, so a drag's value outlives any rebuild made during the drag.
QSlider* PropertiesBar::stagedSlider(const QString& name, const QString& help, double low, double high, double value,
                                     std::optional<double>* staged, std::function<MarkupAmendment(double)> amendment)
{
    // Thousandths of the value: the slider moves in whole steps.
    auto* slider = made(new QSlider(Qt::Horizontal, this));
    slider->setObjectName(name);
    slider->setToolTip(help);
    slider->setFixedWidth(70);
    // For opacity, 0.1 to 1.0 becomes 100 to 1000 steps. A single step of 50 is 0.05 and a page
    // step of 100 is 0.1.
    slider->setRange(int(std::lround(low * 1000)), int(std::lround(high * 1000)));
    slider->setSingleStep(50);
    slider->setPageStep(100);
    slider->setFocusPolicy(Qt::NoFocus);
    // The bar's eventFilter receives the slider's events.
    slider->installEventFilter(this);
    {
        // Setting the value with signals blocked keeps the build from firing valueChanged and
        // amending the markup with the value it already has.
        const QSignalBlocker quiet(slider);
        // A staged value takes precedence over the markup's, so a slider rebuilt mid-drag stays
        // where the drag left it.
        slider->setValue(int(std::lround((staged->has_value() ? **staged : value) * 1000)));
    }
    // A drag only stages its value; the drawing changes once, when it is released. A key
    // step is a whole change of its own.
    connect(slider, &QSlider::valueChanged, this, [this, slider, staged, amendment](int steps) {
        const double chosen = steps / 1000.0;
        // Dragging opacity to 450 steps stages 0.45 and leaves the markup unchanged. A change made
        // while the handle is not held amends at once.
        if (slider->isSliderDown())
            *staged = chosen;
        else
            amend(amendment(chosen));
    });
    connect(slider, &QSlider::sliderReleased, this, [this, staged, amendment] {
        // A release with no staged value, such as a press without movement, changes nothing.
        if (!staged->has_value())
            return;
        const double chosen = **staged;
        // The staged value is cleared before amending, so any rebuild the amendment causes reads
        // the markup's new value, not the stale staged one.
        staged->reset();
        amend(amendment(chosen));
    });
    return slider;
}

QSlider* PropertiesBar::opacitySlider(const Markup& markup)
{
    // The lowest opacity this slider offers is 0.1.
    return stagedSlider(QStringLiteral("opacitySlider"), QStringLiteral("Opacity"), 0.1, 1.0, markup.style.opacity,
                        &m_stagedOpacity, [](double value) { return MarkupAmendments::opacity(value); });
}

// "No fill" removes the fill and each palette entry sets it; the swatches are drawn opaque.
BarPopUp* PropertiesBar::fillMenu(const Markup& markup)
{
    BarPopUp* menu = popUp(QStringLiteral("fillMenu"), QStringLiteral("Fill colour"));
    QList<BarPopUp::Item> items;
    items.append(BarPopUp::Item::choice(QStringLiteral("No fill"), !markup.style.fill,
                                        [this] { amend(MarkupAmendments::removeFill()); }));
    items.append(BarPopUp::Item::separator());
    const std::optional<MarkupColor>& fill = markup.style.fill;
    for (const MarkupPalette::Entry& entry : MarkupPalette::fillColors()) {
        const MarkupColor colour = entry.color;
        // Only red, green and blue are compared, because the alpha belongs to the transparency
        // slider. A red fill at 0.3 still ticks the red entry.
        const bool selected =
            fill && fill->red == colour.red && fill->green == colour.green && fill->blue == colour.blue;
        auto item =
            BarPopUp::Item::choice(entry.name, selected, [this, colour] { amend(MarkupAmendments::fill(colour)); });
        item.swatch = opaque(colour);
        items.append(item);
    }
    menu->setLabel(QStringLiteral("Fill colour"));
    menu->setItems(items);
    return menu;
}

QSlider* PropertiesBar::fillAlphaSlider(const Markup& markup)
{
    // The 0.3 fallback applies only without a fill; detailControls adds this slider only when a
    // fill is set.
    const double alpha = markup.style.fill ? markup.style.fill->alpha : 0.3;
    return stagedSlider(QStringLiteral("fillAlphaSlider"), QStringLiteral("Fill transparency"), 0.05, 1.0, alpha,
                        &m_stagedFillAlpha, [](double value) { return MarkupAmendments::fillAlpha(value); });
}

// The seven line hatches, listed under "Lines" in hatchMenu. The remaining kinds are listed by
// enum value under "Materials".
const QList<HatchKind>& PropertiesBar::lineHatchKinds()
{
    static const QList<HatchKind> kinds{HatchKind::diagonal,   HatchKind::reverseDiagonal, HatchKind::cross,
                                        HatchKind::horizontal, HatchKind::vertical,        HatchKind::grid,
                                        HatchKind::dots};
    return kinds;
}

// Spacings in points; pointTitle shows 4.5 as "4.5 pt".
const QList<double>& PropertiesBar::hatchSpacings()
{
    static const QList<double> spacings{3, 4.5, 6, 9, 12};
    return spacings;
}

// Thicknesses in points. hatchWidthMenu titles them with %g, so 0.25 and 0.75 print in full.
const QList<double>& PropertiesBar::hatchWidths()
{
    static const QList<double> widths{0.25, 0.5, 0.75, 1, 1.5, 2};
    return widths;
}

// Titles for every kind that hatchMenu offers, lines and materials alike.
QString PropertiesBar::hatchTitle(HatchKind kind)
{
    switch (kind) {
    case HatchKind::diagonal:
        return QStringLiteral("Diagonal");
    case HatchKind::reverseDiagonal:
        return QStringLiteral("Reverse diagonal");
    case HatchKind::cross:
        return QStringLiteral("Cross");
    case HatchKind::horizontal:
        return QStringLiteral("Horizontal");
    case HatchKind::vertical:
        return QStringLiteral("Vertical");
    case HatchKind::grid:
        return QStringLiteral("Grid");
    case HatchKind::dots:
        return QStringLiteral("Dots");
    case HatchKind::concrete:
        return QStringLiteral("Concrete");
    case HatchKind::brick:
        return QStringLiteral("Brick (Face)");
    case HatchKind::brickSection:
        return QStringLiteral("Brick (Section)");
    case HatchKind::blockwork:
        return QStringLiteral("Blockwork");
    case HatchKind::gravel:
        return QStringLiteral("Gravel");
    case HatchKind::stone:
        return QStringLiteral("Stone");
    case HatchKind::earth:
        return QStringLiteral("Earth 1");
    case HatchKind::earth2:
        return QStringLiteral("Earth 2");
    case HatchKind::earth3:
        return QStringLiteral("Earth 3");
    case HatchKind::woodGrain:
        return QStringLiteral("Wood (Grain)");
    case HatchKind::woodEnd:
        return QStringLiteral("Wood (End)");
    case HatchKind::aluminium:
        return QStringLiteral("Aluminium");
    case HatchKind::roofTiles:
        return QStringLiteral("Roof tiles");
    }
    // A value the switch does not name gets an empty title.
    return {};
}

// Solid clears the hatch and each kind sets it. The tick falls on Solid when there is no hatch,
// otherwise on the hatch's kind.
BarPopUp* PropertiesBar::hatchMenu(const Markup& markup)
{
    BarPopUp* menu = popUp(QStringLiteral("hatchMenu"), QStringLiteral("Fill pattern"));
    const std::optional<Hatch>& hatch = markup.style.hatch;
    QList<BarPopUp::Item> items;
    auto solid = BarPopUp::Item::choice(QStringLiteral("Solid"), !hatch,
                                        [this] { amend(MarkupAmendments::hatch(std::nullopt)); });
    solid.image = MenuIcons::hatch(std::nullopt, menuInk());
    items.append(solid);
    const auto kindItem = [&](HatchKind kind) {
        auto item = BarPopUp::Item::choice(hatchTitle(kind), hatch && hatch->kind == kind,
                                           [this, kind] { amend(MarkupAmendments::hatch(kind)); });
        item.image = MenuIcons::hatch(kind, menuInk());
        return item;
    };
    items.append(BarPopUp::Item::header(QStringLiteral("Lines")));
    for (HatchKind kind : lineHatchKinds())
        items.append(kindItem(kind));
    items.append(BarPopUp::Item::header(QStringLiteral("Materials")));
    // Materials are the enum values after dots up to and including roofTiles. This relies on those
    // kinds being declared together in that range; a kind declared outside it is not listed.
    for (int k = int(HatchKind::dots) + 1; k <= int(HatchKind::roofTiles); ++k)
        items.append(kindItem(HatchKind(k)));
    menu->setLabel(QStringLiteral("Fill pattern"));
    menu->setItems(items);
    return menu;
}

BarPopUp* PropertiesBar::hatchSpacingMenu(const Markup& markup)
{
    BarPopUp* menu = popUp(QStringLiteral("hatchSpacingMenu"), QStringLiteral("Hatch spacing"));
    const std::optional<Hatch>& hatch = markup.style.hatch;
    // The fallbacks (6 pt, diagonal, 0.5 pt) only shape the previews and tick. A hatch without its
    // own line width is pictured at 0.5.
    const double current = hatch ? hatch->spacing : 6;
    const HatchKind kind = hatch ? hatch->kind : HatchKind::diagonal;
    const double width = hatch && hatch->lineWidth ? *hatch->lineWidth : 0.5;
    QList<BarPopUp::Item> items;
    for (double spacing : hatchSpacings()) {
        auto item = BarPopUp::Item::choice(pointTitle(spacing), spacing == current,
                                           [this, spacing] { amend(MarkupAmendments::hatchSpacing(spacing)); });
        // Each entry is pictured with the hatch's kind and thickness, so only the spacing varies
        // between previews.
        item.image = MenuIcons::hatch(kind, spacing, width, menuInk());
        items.append(item);
    }
    menu->setLabel(QStringLiteral("Hatch spacing"));
    menu->setItems(items);
    return menu;
}

BarPopUp* PropertiesBar::hatchWidthMenu(const Markup& markup)
{
    BarPopUp* menu = popUp(QStringLiteral("hatchWidthMenu"), QStringLiteral("Hatch line thickness"));
    const std::optional<Hatch>& hatch = markup.style.hatch;
    // A hatch without its own line width counts as 0.5, which ticks the 0.5 pt entry.
    const double current = hatch && hatch->lineWidth ? *hatch->lineWidth : 0.5;
    const HatchKind kind = hatch ? hatch->kind : HatchKind::diagonal;
    const double spacing = hatch ? hatch->spacing : 6;
    QList<BarPopUp::Item> items;
    for (double width : hatchWidths()) {
        auto item = BarPopUp::Item::choice(QString::asprintf("%g pt", width), width == current,
                                           [this, width] { amend(MarkupAmendments::hatchWidth(width)); });
        item.image = MenuIcons::hatch(kind, spacing, width, menuInk());
        items.append(item);
    }
    menu->setLabel(QStringLiteral("Hatch line thickness"));
    menu->setItems(items);
    return menu;
}

// Offers the same palette as the fill menu. The border takes the line weight, so this menu has no
// thickness.
BarPopUp* PropertiesBar::borderMenu(const Markup& markup)
{
    BarPopUp* menu = popUp(QStringLiteral("borderMenu"), QStringLiteral("Border colour (uses the line weight)"));
    QList<BarPopUp::Item> items;
    items.append(BarPopUp::Item::choice(QStringLiteral("No border"), !markup.style.borderColor,
                                        [this] { amend(MarkupAmendments::removeBorder()); }));
    items.append(BarPopUp::Item::separator());
    for (const MarkupPalette::Entry& entry : MarkupPalette::fillColors()) {
        const MarkupColor colour = entry.color;
        // Unlike fillMenu's red-green-blue check, this match compares the whole colour with ==.
        auto item = BarPopUp::Item::choice(entry.name, markup.style.borderColor == colour,
                                           [this, colour] { amend(MarkupAmendments::border(colour)); });
        item.swatch = opaque(colour);
        items.append(item);
    }
    menu->setLabel(QStringLiteral("Border colour"));
    menu->setItems(items);
    return menu;
}
