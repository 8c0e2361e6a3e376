// The detail row: the sections a markup's kind gets below the main row (fill, corners, line
// ends, the callout leader and number, the cloud's scallops and note) and the places of the
// kind editors that other classes provide.
#include "PropertiesBar.h"

#include "MeasurementControls.h"
#include "MenuIcons.h"
#include "RebarControls.h"
#include "SectionControls.h"
#include "TableControls.h"
#include "TriangleControls.h"

#include "Canvas/CanvasController.h"
#include "Widgets/BarPopUp.h"
#include "Widgets/PanelSymbols.h"
#include "Widgets/UtilityWindowStyle.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSlider>
#include <QToolButton>

#include <cmath>

using WhichEnd = MarkupAmendments::WhichEnd;

// The setbacks, in points, that the corner size menu offers. cornerSizeMenu ticks an entry only on
// an exact match, so a corner of 7.5 shows no tick.
const QList<double>& PropertiesBar::cornerSizes()
{
    static const QList<double> sizes{3, 6, 9, 12, 18, 24};
    return sizes;
}

// The ending sizes, in points, that the size menus of both ends offer. Each is checked by exact
// equality against that end's current size.
const QList<double>& PropertiesBar::endingSizes()
{
    static const QList<double> sizes{6, 9, 12, 18, 24};
    return sizes;
}

// The arrow group of the ending-shape menu, listed under the "Arrows" header in this order.
const QList<LineEndingShape>& PropertiesBar::arrowEndingShapes()
{
    static const QList<LineEndingShape> shapes{LineEndingShape::openArrow, LineEndingShape::closedArrow,
                                               LineEndingShape::reverseOpenArrow, LineEndingShape::reverseClosedArrow};
    return shapes;
}

// The mark group, listed under "Marks". With none and the four arrows it makes up the ten shapes
// that endingTitle names.
const QList<LineEndingShape>& PropertiesBar::markEndingShapes()
{
    static const QList<LineEndingShape> shapes{LineEndingShape::square, LineEndingShape::circle,
                                               LineEndingShape::diamond, LineEndingShape::butt, LineEndingShape::slash};
    return shapes;
}

// Scallop sizes, in points, for the cloud arc menu. A cloud without its own arc is shown as 12,
// which is in this list.
const QList<double>& PropertiesBar::cloudArcSizes()
{
    static const QList<double> sizes{5, 8, 12, 18, 26, 40};
    return sizes;
}

// Menu titles for each ending shape, shared by the start and end menus.
QString PropertiesBar::endingTitle(LineEndingShape shape)
{
    switch (shape) {
    case LineEndingShape::none:
        return QStringLiteral("None");
    case LineEndingShape::openArrow:
        return QStringLiteral("Open arrow");
    case LineEndingShape::closedArrow:
        return QStringLiteral("Closed arrow");
    case LineEndingShape::reverseOpenArrow:
        return QStringLiteral("Reverse open");
    case LineEndingShape::reverseClosedArrow:
        return QStringLiteral("Reverse closed");
    case LineEndingShape::square:
        return QStringLiteral("Square");
    case LineEndingShape::circle:
        return QStringLiteral("Circle");
    case LineEndingShape::diamond:
        return QStringLiteral("Diamond");
    case LineEndingShape::butt:
        return QStringLiteral("Butt");
    case LineEndingShape::slash:
        return QStringLiteral("Slash");
    }
    // A value the switch does not name gets an empty title.
    return {};
}

// Sections are added to the one row in a fixed order. Fill comes first, so a later section opens
// with a divider only when the markup is fillable, to set itself apart from the fill controls. For
// example, a filled, hatched rectangle with cut corners gets Fill, the fill menu, the transparency
// slider, the pattern menu, the spacing and thickness menus, a divider, then Corners, the corner
// menu and the size menu. Kind editors come through hostedRow or tableControls, so a field being
// typed in survives a rebuild.
void PropertiesBar::detailControls(QHBoxLayout* row, const Markup& markup)
{
    const bool fillable = isFillable(markup);
    const MarkupKind kind = markup.kind;

    // 1. Fill.
    if (fillable) {
        row->addWidget(barCaption(QStringLiteral("Fill")));
        row->addWidget(fillMenu(markup));
        // Transparency and pattern only mean something once there is a fill colour, and spacing
        // and thickness only once there is a pattern. Each control therefore waits for the one
        // before it.
        if (markup.style.fill) {
            row->addWidget(fillAlphaSlider(markup));
            row->addWidget(hatchMenu(markup));
            if (markup.style.hatch) {
                row->addWidget(hatchSpacingMenu(markup));
                row->addWidget(hatchWidthMenu(markup));
            }
        }
    }
    // 2. A snip's scale controls.
    if (SnipControls::appliesTo(markup))
        row->addWidget(snipControls(markup, SnipControls::Part::scale));
    // 3. A measurement's controls.
    if (MeasurementControls::appliesTo(markup)) {
        if (fillable)
            row->addWidget(divider());
        row->addWidget(hostedRow<MeasurementControls>(QStringLiteral("measurement"), markup));
    }
    // 4. A rebar shape's dimension controls.
    if (RebarControls::appliesTo(markup))
        row->addWidget(hostedRow<RebarControls>(QStringLiteral("rebar"), markup));
    // 5. A section's designation menu, after a divider when fillable.
    if (SectionControls::appliesTo(markup)) {
        if (fillable)
            row->addWidget(divider());
        row->addWidget(hostedRow<SectionControls>(QStringLiteral("section"), markup));
    }
    // 6. A table's grid controls, after a divider when fillable.
    if (TableControls::appliesTo(markup)) {
        if (fillable)
            row->addWidget(divider());
        row->addWidget(tableControls(markup, false));
    }
    // 7. A triangle's controls.
    if (TriangleControls::appliesTo(markup)) {
        if (fillable)
            row->addWidget(divider());
        row->addWidget(hostedRow<TriangleControls>(QStringLiteral("triangle"), markup));
    }

    // 8. Corners.
    if (kind == MarkupKind::rectangle || kind == MarkupKind::polyline || kind == MarkupKind::polygon) {
        if (fillable)
            row->addWidget(divider());
        row->addWidget(barCaption(QStringLiteral("Corners")));
        row->addWidget(cornerMenu(markup));
        // The size menu appears only once the corners are fillet or chamfer; sharp corners have no
        // setback.
        if (markup.style.corner)
            row->addWidget(cornerSizeMenu(markup));
    }
    // 9. Line ends.
    if (kind == MarkupKind::line || kind == MarkupKind::arrow || kind == MarkupKind::polyline) {
        // A polyline has just added its Corners section above, so its line ends always open with a
        // divider, fillable or not.
        if (kind == MarkupKind::polyline)
            row->addWidget(divider());
        row->addWidget(barCaption(QStringLiteral("Start")));
        // Each end has its own shape and size menu; WhichEnd picks which end an amendment touches.
        row->addWidget(endingShapeMenu(markup, WhichEnd::start));
        row->addWidget(endingSizeMenu(markup, WhichEnd::start));
        row->addWidget(divider());
        row->addWidget(barCaption(QStringLiteral("End")));
        row->addWidget(endingShapeMenu(markup, WhichEnd::end));
        row->addWidget(endingSizeMenu(markup, WhichEnd::end));
    }
    // 10. A callout's leader and number.
    if (kind == MarkupKind::callout) {
        // A callout's leader is its end ending: the same menus as a line's end, under another
        // caption.
        if (fillable)
            row->addWidget(divider());
        row->addWidget(barCaption(QStringLiteral("Leader")));
        row->addWidget(endingShapeMenu(markup, WhichEnd::end));
        row->addWidget(endingSizeMenu(markup, WhichEnd::end));
        row->addWidget(divider());
        row->addWidget(numberToggle(markup));
    }
    // 11. A cloud's scallops, its note's leader (or the button that adds a note) and number.
    if (kind == MarkupKind::cloud) {
        if (fillable)
            row->addWidget(divider());
        row->addWidget(cloudArcMenu(markup));
        row->addWidget(divider());
        // A cloud with a note edits the note's leader through the end ending. Without a note, the
        // row offers the button that starts adding one.
        if (markup.cloudHasNote()) {
            row->addWidget(barCaption(QStringLiteral("Leader")));
            row->addWidget(endingShapeMenu(markup, WhichEnd::end));
            row->addWidget(endingSizeMenu(markup, WhichEnd::end));
        } else {
            row->addWidget(noteButton());
        }
        row->addWidget(divider());
        row->addWidget(numberToggle(markup));
    }
}

// Three choices: sharp (no corner style), fillet and chamfer. Sharp clears the style with nullopt.
// The other two set the treatment and leave the setback to cornerSizeMenu.
BarPopUp* PropertiesBar::cornerMenu(const Markup& markup)
{
    BarPopUp* menu = popUp(QStringLiteral("cornerMenu"), QStringLiteral("Corners — sharp, rounded or cut"));
    const std::optional<CornerStyle>& corner = markup.style.corner;
    QList<BarPopUp::Item> items;
    auto sharp = BarPopUp::Item::choice(QStringLiteral("Sharp corners"), !corner,
                                        [this] { amend(MarkupAmendments::corner(std::nullopt)); });
    sharp.image = MenuIcons::corner(std::nullopt, menuInk());
    items.append(sharp);
    // The treatment is captured by value, so each item's action keeps its own choice after the
    // loop moves on.
    for (CornerTreatment treatment : {CornerTreatment::fillet, CornerTreatment::chamfer}) {
        auto item = BarPopUp::Item::choice(treatment == CornerTreatment::fillet ? QStringLiteral("Rounded (fillet)")
                                                                                : QStringLiteral("Cut (chamfer)"),
                                           corner && corner->treatment == treatment,
                                           [this, treatment] { amend(MarkupAmendments::corner(treatment)); });
        item.image = MenuIcons::corner(std::optional<CornerTreatment>(treatment), menuInk());
        items.append(item);
    }
    menu->setLabel(QStringLiteral("Corners"));
    menu->setItems(items);
    return menu;
}

// Each size is pictured with the markup's own treatment, so each preview matches what picking it
// will give.
BarPopUp* PropertiesBar::cornerSizeMenu(const Markup& markup)
{
    BarPopUp* menu =
        popUp(QStringLiteral("cornerSizeMenu"), QStringLiteral("Corner size — the setback along each edge"));
    const std::optional<CornerStyle>& corner = markup.style.corner;
    // These fallbacks (6 pt, fillet) only shape the previews and the tick when no corner style is
    // set. detailControls calls this menu only when a style is set.
    const double current = corner ? corner->size : 6;
    const CornerTreatment treatment = corner ? corner->treatment : CornerTreatment::fillet;
    QList<BarPopUp::Item> items;
    for (double size : cornerSizes()) {
        auto item = BarPopUp::Item::choice(pointTitle(size), size == current,
                                           [this, size] { amend(MarkupAmendments::cornerSize(size)); });
        item.image = MenuIcons::corner(treatment, size, menuInk());
        items.append(item);
    }
    menu->setLabel(QStringLiteral("Corner size"));
    menu->setItems(items);
    return menu;
}

// The start and end menus carry different object names, so each can be found on its own. The
// current shape comes from MarkupAmendments::currentEnding, so the tick follows that end as it is
// now.
BarPopUp* PropertiesBar::endingShapeMenu(const Markup& markup, WhichEnd end)
{
    const bool atStart = end == WhichEnd::start;
    const QString label = atStart ? QStringLiteral("Start ending") : QStringLiteral("End ending");
    BarPopUp* menu = popUp(atStart ? QStringLiteral("startEndingMenu") : QStringLiteral("endEndingMenu"), label);
    const LineEndingShape current = MarkupAmendments::currentEnding(markup, end).shape;
    const auto shapeItem = [&](LineEndingShape shape) {
        auto item = BarPopUp::Item::choice(endingTitle(shape), shape == current,
                                           [this, shape, end] { amend(MarkupAmendments::endingShape(shape, end)); });
        // atStart turns the picture to point the way of the end it stands for.
        item.image = MenuIcons::ending(shape, atStart, menuInk());
        return item;
    };
    // The menu holds twelve entries: "None", a header with the four arrows, then a header with the
    // five marks, giving ten choices in all.
    QList<BarPopUp::Item> items{shapeItem(LineEndingShape::none)};
    items.append(BarPopUp::Item::header(QStringLiteral("Arrows")));
    for (LineEndingShape shape : arrowEndingShapes())
        items.append(shapeItem(shape));
    items.append(BarPopUp::Item::header(QStringLiteral("Marks")));
    for (LineEndingShape shape : markEndingShapes())
        items.append(shapeItem(shape));
    menu->setLabel(label);
    menu->setItems(items);
    return menu;
}

BarPopUp* PropertiesBar::endingSizeMenu(const Markup& markup, WhichEnd end)
{
    const bool atStart = end == WhichEnd::start;
    const QString label = atStart ? QStringLiteral("Start ending size") : QStringLiteral("End ending size");
    BarPopUp* menu =
        popUp(atStart ? QStringLiteral("startEndingSizeMenu") : QStringLiteral("endEndingSizeMenu"), label);
    const LineEnding current = MarkupAmendments::currentEnding(markup, end);
    // With no ending set, the sizes are still pictured, as closed arrows, so the menu does not
    // show blank previews.
    const LineEndingShape pictured =
        current.shape == LineEndingShape::none ? LineEndingShape::closedArrow : current.shape;
    QList<BarPopUp::Item> items;
    for (double size : endingSizes()) {
        // The comparison is exact, so an ending size outside endingSizes leaves no entry ticked.
        auto item = BarPopUp::Item::choice(pointTitle(size), size == current.size,
                                           [this, size, end] { amend(MarkupAmendments::endingSize(size, end)); });
        item.image = MenuIcons::ending(pictured, size, atStart, menuInk());
        items.append(item);
    }
    menu->setLabel(label);
    menu->setItems(items);
    return menu;
}

// When the markup has a number, the button shows it in a monospaced font; otherwise it shows the
// word "Number". A click removes the number, or asks the canvas for the next callout number on the
// markup's page.
QToolButton* PropertiesBar::numberToggle(const Markup& markup)
{
    const bool numbered = markup.number.has_value();
    QToolButton* button = textButton(QStringLiteral("numberToggle"),
                                     numbered ? QString::number(*markup.number) : QStringLiteral("Number"),
                                     numbered ? QStringLiteral("Remove the sequence number")
                                              : QStringLiteral("Show a sequence number in a circle at this callout"));
    button->setIcon(symbolIcon(numbered ? QStringLiteral("circle.fill") : QStringLiteral("circle"), 12, menuInk()));
    if (numbered)
        button->setFont(UtilityWindowStyle::monospaceFont(11));
    // The page is copied when the button is made and narrowed to int for nextCalloutNumber.
    const qint64 page = markup.pageIndex;
    // numbered is captured at build time, so the click chooses between removing and adding from
    // the state the button was built with.
    connect(button, &QToolButton::clicked, this, [this, numbered, page] {
        // The controller is held by a QPointer and may be gone by the time of the click.
        if (!m_canvas)
            return;
        if (numbered)
            amend(MarkupAmendments::removeNumber());
        else
            amend(MarkupAmendments::numberCallout(m_canvas->nextCalloutNumber(int(page))));
    });
    return button;
}

BarPopUp* PropertiesBar::cloudArcMenu(const Markup& markup)
{
    BarPopUp* menu = popUp(QStringLiteral("cloudArcMenu"), QStringLiteral("Size of the cloud's scallops"));
    // A cloud with no arc of its own is treated as 12 pt.
    const double current = markup.style.cloudArc.value_or(12);
    QList<BarPopUp::Item> items;
    bool matched = false;
    for (double arc : cloudArcSizes()) {
        // A tolerance is used instead of equality, so 12.004 ticks "Arc 12 pt". A size of 15
        // matches no preset, leaves matched false and gets the inert first entry below.
        const bool selected = std::fabs(current - arc) < 0.01;
        matched = matched || selected;
        items.append(BarPopUp::Item::choice(QStringLiteral("Arc ") + pointTitle(arc), selected,
                                            [this, arc] { amend(MarkupAmendments::cloudArc(arc)); }));
    }
    // A size no preset matches shows as a first, inert entry.
    if (!matched)
        items.prepend(BarPopUp::Item::choice(QStringLiteral("Arc ") + pointTitle(current), true, [] {}));
    menu->setLabel(QStringLiteral("Cloud arc size"));
    menu->setItems(items);
    return menu;
}

// The button only hands over to the controller's beginAddCloudNote. It does not amend the markup,
// and it does nothing once the controller is gone.
QToolButton* PropertiesBar::noteButton()
{
    QToolButton* button = textButton(QStringLiteral("noteButton"), QStringLiteral("Add note"),
                                     QStringLiteral("Add a note on a leader — click where the text should go"));
    button->setIcon(symbolIcon(QStringLiteral("text.bubble"), 12, menuInk()));
    connect(button, &QToolButton::clicked, this, [this] {
        if (m_canvas)
            m_canvas->beginAddCloudNote();
    });
    return button;
}
