// The bar's frame: which arrangement of rows shows for which selection, the rows' order,
// the look, the field-identity rule and the operations the rows share.
#include "PropertiesBar.h"

#include "BarParts.h"
#include "GroupControls.h"
#include "LineTextControls.h"
#include "MeasurementControls.h"
#include "MeasurementLabelField.h"
#include "TableControls.h"
#include "TextControls.h"
#include "TriangleControls.h"

#include "Canvas/CanvasController.h"
#include "Canvas/MarkupOverlayView.h"
#include "Widgets/ChromePanel.h"
#include "SheetView/DrawingView.h"
#include "Widgets/BarPopUp.h"
#include "Widgets/AccessibleName.h"
#include "Widgets/PanelSymbols.h"
#include "Widgets/UtilityWindowStyle.h"

#include <QApplication>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QProxyStyle>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// The pane's properties panel shows this bar: installed as the library loads, before any
// pane is made.
const bool propertiesBarInstalled = [] {
    PaneBarContent::makeProperties() = [](CanvasController* canvas) -> QWidget* { return new PropertiesBar(canvas); };
    return true;
}();

} // namespace

PropertiesBar* PropertiesBar::of(const MarkupOverlayView& overlay)
{
    const ChromePanel* panel = overlay.panel(MarkupOverlayView::Bar::properties);
    return panel ? qobject_cast<PropertiesBar*>(panel->content()) : nullptr;
}

PropertiesBar::PropertiesBar(CanvasController* canvas, QWidget* parent) : QWidget(parent), m_canvas(canvas)
{
    setObjectName(QStringLiteral("PropertiesBar"));
    setAttribute(Qt::WA_TranslucentBackground);
    // Dark whatever the desktop's colours: the controls inherit the palette.
    setPalette(UtilityWindowStyle::darkPalette());
    setAutoFillBackground(false);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The panel's style sheet stops the palette from reaching the fields and switches of
    // the rows (this bar's and those it hosts): a rule of the bar's own colours them.
    setStyleSheet(QStringLiteral("QLineEdit { background: rgb(30, 30, 30); color: rgb(235, 235, 235);"
                                 " border: 1px solid rgb(84, 84, 84); border-radius: 4px; padding: 1px 4px; }"
                                 "QLineEdit:focus { border-color: rgb(82, 115, 148); }"
                                 "QCheckBox, QLabel { color: rgb(235, 235, 235); }"));
}

PropertiesBar::~PropertiesBar() = default;

void PropertiesBar::setCanvas(CanvasController* canvas)
{
    if (m_canvas == canvas)
        return;
    m_canvas = canvas;
    m_shown.reset();
    // Kept fields and rows belong to the earlier canvas: none is kept for the next build.
    m_keyed.clear();
}

PropertiesBar::Shown PropertiesBar::shownNow() const
{
    Shown shown;
    if (!m_canvas)
        return shown;
    shown.selection = m_canvas->selectedIDs();
    // The selected markups by id: the whole drawing is never copied for this.
    for (const QUuid& id : shown.selection) {
        if (std::optional<Markup> markup = m_canvas->collection().markup(id))
            shown.markups.append(std::move(*markup));
    }
    shown.editingGroup = m_canvas->editingGroupID();
    // The group rows read what the selection does not hold: the edited group's scale and
    // frame, and how many copies a selected copy's family has.
    if (shown.editingGroup) {
        shown.editingGroupScale = m_canvas->groupScale(*shown.editingGroup);
        shown.editingGroupFramed = m_canvas->editingGroupFramed();
    }
    if (std::any_of(shown.markups.cbegin(), shown.markups.cend(), [](const Markup& m) { return m.instanceID; }))
        shown.instanceCount = m_canvas->selectionInstanceCount();
    shown.formatPainter = m_canvas->formatPainter().has_value();
    shown.defaultConfirmed = m_defaultConfirmed;
    shown.pages = m_canvas->pagesGeneration();
    for (const Markup& markup : std::as_const(shown.markups))
        shown.sheetScales.append(m_canvas->collection().calibration(int(markup.pageIndex)));
    return shown;
}

void PropertiesBar::sync()
{
    Shown now = shownNow();
    if (m_shown && *m_shown == now)
        return;
    m_shown = std::move(now);
    rebuild();
}

void PropertiesBar::adopt(QWidget* widget)
{
    if (widget->parentWidget() != this)
        widget->setParent(this);
    m_widgets.append(widget);
}

QWidget* PropertiesBar::kept(const QString& identity, const std::function<QWidget*()>& make,
                             const std::function<void(QWidget*)>& refresh)
{
    m_keysThisBuild.insert(identity);
    if (QWidget* widget = m_keyed.value(identity)) {
        if (refresh)
            refresh(widget);
        m_widgets.append(widget);
        return widget;
    }
    QWidget* widget = make();
    adopt(widget);
    m_keyed.insert(identity, widget);
    return widget;
}

void PropertiesBar::rebuild()
{
    // A control hidden by this build may commit as it loses the focus and so ask for
    // another build: that one runs once this one is done.
    if (m_building) {
        m_buildAgain = true;
        return;
    }
    m_building = true;
    // Controls made while the bar is hidden are shown at once with it, instead of one by
    // one; a bar holding the keyboard focus (a field being typed in) stays up.
    const bool showAfter = isVisible() && !isAncestorOf(QApplication::focusWidget());
    if (showAfter)
        hide();
    if (!m_shown)
        m_shown = shownNow();
    ++m_builds;
    const QList<QPointer<QWidget>> previous = m_widgets;
    m_widgets.clear();
    m_keysThisBuild.clear();
    // Layouts only arrange: deleting them leaves every widget a child of the bar, so a
    // field kept for this build is neither re-parented nor loses its focus.
    delete layout();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(10, 6, 10, 6);
    column->setSpacing(6);
    column->setSizeConstraint(QLayout::SetFixedSize);
    build(column);
    // Rows stand at the leading edge, each at its own width.
    for (int i = 0; i < column->count(); ++i) {
        if (auto* row = qobject_cast<QHBoxLayout*>(column->itemAt(i)->layout()))
            row->addStretch(1);
    }

    for (const QPointer<QWidget>& widget : previous) {
        if (widget && !m_widgets.contains(widget)) {
            // The control being used may be the one that asked for this build.
            widget->hide();
            widget->deleteLater();
        }
    }
    for (auto it = m_keyed.begin(); it != m_keyed.end();) {
        if (!it.value() || !m_keysThisBuild.contains(it.key()))
            it = m_keyed.erase(it);
        else
            ++it;
    }
    m_hasContent = !m_widgets.isEmpty();
    for (const QPointer<QWidget>& widget : std::as_const(m_widgets)) {
        if (widget && widget->isHidden())
            widget->show();
    }
    if (showAfter)
        show();
    column->activate();
    adjustSize();
    m_building = false;
    if (m_buildAgain) {
        m_buildAgain = false;
        m_shown.reset();
        sync();
        return;
    }
    emit contentChanged();
}

QHBoxLayout* PropertiesBar::newRow(QVBoxLayout* column, int spacing)
{
    auto* row = new QHBoxLayout;
    row->setSpacing(spacing);
    row->setContentsMargins(0, 0, 0, 0);
    column->addLayout(row);
    return row;
}

void PropertiesBar::build(QVBoxLayout* column)
{
    if (!m_canvas)
        return;
    const std::optional<GroupControls::Row> groupRow = GroupControls::rowFor(*m_canvas);
    // 1. A selection holding a pinned markup: the pinned row alone.
    if (groupRow == GroupControls::Row::pinned) {
        newRow(column, 10)->addWidget(groupControls(*groupRow));
        return;
    }
    // 2. One markup.
    if (const std::optional<Markup> markup = m_canvas->selectedMarkup()) {
        singleMarkupRows(column, *markup);
        return;
    }
    // 3. Several markups: the multi-selection row. 4. Nothing selected inside a group being
    //    edited: the group-editing row. 5. Otherwise nothing.
    if (groupRow == GroupControls::Row::multiSelection || groupRow == GroupControls::Row::editingGroup)
        newRow(column, 10)->addWidget(groupControls(*groupRow));
}

QWidget* PropertiesBar::groupControls(GroupControls::Row row)
{
    CanvasController& canvas = *m_canvas;
    // Kept while the row shows the same group (or the same loose selection), so that a group
    // name or an angle being typed survives a rebuild; the row keeps its fields itself.
    QString subject;
    if (row == GroupControls::Row::editingGroup)
        subject = m_canvas->editingGroupID().value_or(QUuid()).toString(QUuid::WithoutBraces).toUpper();
    else if (const std::optional<QUuid> group = m_canvas->selectionGroupID())
        subject = group->toString(QUuid::WithoutBraces).toUpper();
    else
        subject = QStringLiteral("loose");
    return kept(
        QStringLiteral("group-%1-").arg(int(row)) + subject, [&] { return new GroupControls(canvas, row, this); },
        [](QWidget* widget) { static_cast<GroupControls*>(widget)->refresh(); });
}

void PropertiesBar::singleMarkupRows(QVBoxLayout* column, const Markup& markup)
{
    const bool isSnip = markup.kind == MarkupKind::snip;
    const bool detail = hasDetailRow(markup);

    QHBoxLayout* main = newRow(column, 10);
    // 1. The group identity of a markup of a group: its name and instance badge, a divider.
    if (GroupControls::rowFor(*m_canvas) == GroupControls::Row::identity) {
        main->addWidget(groupControls(GroupControls::Row::identity));
        main->addWidget(divider());
    }
    // 2. Ink: a snip's tint dots come with the snip controls; every other kind its dots.
    if (isSnip) {
        main->addWidget(snipControls(markup, SnipControls::Part::tint));
        main->addWidget(divider());
    } else {
        auto* dots = new QHBoxLayout;
        dots->setSpacing(5);
        colorDots(dots, markup);
        main->addLayout(dots);
        main->addWidget(divider());
    }
    // 3. The line menus.
    if (showsLineMenus(markup)) {
        main->addWidget(barCaption(QStringLiteral("Line")));
        main->addWidget(weightMenu(markup, QStringLiteral("Line weight")));
        main->addWidget(patternMenu(markup, QStringLiteral("Line pattern")));
        main->addWidget(divider());
    }
    // 4. Opacity.
    main->addWidget(opacitySlider(markup));
    // 5. A snip's own controls.
    if (isSnip) {
        main->addWidget(divider());
        main->addWidget(snipControls(markup, SnipControls::Part::tools));
    }
    // 6. Without detail rows the trailing buttons end the main row.
    if (!detail) {
        main->addWidget(divider());
        trailingButtons(main, markup);
        return;
    }

    // The detail rows.
    if (detailRowHasContent(markup)) {
        QHBoxLayout* row = newRow(column, 10);
        detailControls(row, markup);
        if (row->count() == 0) {
            column->removeItem(row);
            delete row;
        }
    }
    // The text controls of text boxes, callouts, tables and noted clouds; the border menus
    // of the style controls stand in their border slot.
    if (TextControls::appliesTo(markup)) {
        auto* text = static_cast<TextControls*>(hostedRow<TextControls>(QStringLiteral("text"), markup));
        newRow(column, 10)->addWidget(text);
        if (QWidget* slot = text->borderSlot(); slot && slot->layout()) {
            slot->layout()->addWidget(borderMenu(markup));
            if (TextControls::showsBorderStyle(markup)) {
                slot->layout()->addWidget(weightMenu(markup, QStringLiteral("Border weight")));
                slot->layout()->addWidget(patternMenu(markup, QStringLiteral("Border pattern")));
            }
        }
    }
    // The line text controls of lines, arrows and polylines.
    if (LineTextControls::appliesTo(markup))
        newRow(column, 10)->addWidget(hostedRow<LineTextControls>(QStringLiteral("linetext"), markup));
    // The table cell controls, in a row of their own.
    if (TableControls::appliesTo(markup))
        newRow(column, 10)->addWidget(tableControls(markup, true));

    // The last row: the label field (measurements are named among their own controls),
    // then the trailing buttons.
    QHBoxLayout* last = newRow(column, 10);
    if (!markup.measurement) {
        last->addWidget(labelField(markup));
        last->addWidget(divider());
    }
    trailingButtons(last, markup);
}

QWidget* PropertiesBar::tableControls(const Markup& table, bool cells)
{
    if (!m_canvas)
        return nullptr;
    CanvasController& canvas = *m_canvas;
    const TableControls::Part part = cells ? TableControls::Part::cells : TableControls::Part::grid;
    return kept((cells ? QStringLiteral("tablecells-") : QStringLiteral("tablegrid-")) +
                    table.id.toString(QUuid::WithoutBraces).toUpper(),
                [&] { return new TableControls(canvas, table, part, this); },
                [&](QWidget* widget) { static_cast<TableControls*>(widget)->refresh(table); });
}

QWidget* PropertiesBar::snipControls(const Markup& snip, SnipControls::Part part)
{
    if (!m_canvas)
        return nullptr;
    CanvasController& canvas = *m_canvas;
    auto* controls = static_cast<SnipControls*>(kept(
        QStringLiteral("snip%1-").arg(int(part)) + snip.id.toString(QUuid::WithoutBraces).toUpper(),
        [&] { return new SnipControls(canvas, snip, part, this); },
        [&](QWidget* widget) { static_cast<SnipControls*>(widget)->refresh(snip); }));
    if (QWidget* slot = controls->borderSlot(); slot && slot->layout()) {
        slot->layout()->addWidget(borderMenu(snip));
        if (snip.style.borderColor) {
            slot->layout()->addWidget(weightMenu(snip, QStringLiteral("Border weight")));
            slot->layout()->addWidget(patternMenu(snip, QStringLiteral("Border pattern")));
        }
    }
    return controls;
}

QWidget* PropertiesBar::labelField(const Markup& markup)
{
    const QString identity = QStringLiteral("label-") + markup.id.toString(QUuid::WithoutBraces).toUpper();
    const QString text = markup.label.value_or(QString());
    // The commit names the markup the field was made for, whatever is selected by then.
    const BarTextField::Commit commit = [canvas = m_canvas, id = markup.id](const QString& typed) {
        if (canvas)
            canvas->setLabel(typed, id);
    };
    return kept(
        identity,
        [&] {
            auto* field = new MeasurementLabelField(
                QStringLiteral("Name this markup — shown in the markups list, never on the sheet"));
            field->setObjectName(QStringLiteral("labelField"));
            field->setOnReturn([this] { focusCanvas(); });
            field->present(identity, text, commit);
            return field;
        },
        [&](QWidget* widget) { static_cast<MeasurementLabelField*>(widget)->present(identity, text, commit); });
}

// --- Shared operations ----------------------------------------------------------------------

QLabel* PropertiesBar::barCaption(const QString& text)
{
    return made(BarParts::caption(text, this));
}

QString PropertiesBar::trimmed(double value)
{
    return BarParts::trimmed(value);
}

QString PropertiesBar::pointTitle(double value)
{
    return trimmed(value) + QStringLiteral(" pt");
}

QWidget* PropertiesBar::divider()
{
    return made(BarParts::divider(this));
}

namespace {

// The style of the bar's menus: icons 28 points wide, so that a line or pattern picture is
// shown at its size rather than squeezed into a square.
class BarMenuStyle : public QProxyStyle
{
public:
    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override
    {
        if (metric == PM_SmallIconSize)
            return 28;
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
};

} // namespace

QStyle* PropertiesBar::menuStyle()
{
    static QStyle* style = [] {
        auto* made = new BarMenuStyle;
        made->setParent(qApp);
        return made;
    }();
    return style;
}

QIcon PropertiesBar::symbolIcon(const QString& name, int size, const QColor& ink)
{
    // Drawn once per name, size and ink: every build asks for the same few.
    static QHash<QString, QIcon> icons;
    const QString key = name + QLatin1Char('/') + QString::number(size) + QLatin1Char('/') + ink.name(QColor::HexArgb);
    if (const auto found = icons.constFind(key); found != icons.constEnd())
        return *found;
    QIcon icon;
    if (const std::optional<PanelSymbols::Symbol> symbol = PanelSymbols::named(name))
        icon = PanelSymbols::icon(*symbol, size, ink);
    icons.insert(key, icon);
    return icon;
}

QColor PropertiesBar::menuInk()
{
    return UtilityWindowStyle::grey(0.92);
}

BarPopUp* PropertiesBar::popUp(const QString& name, const QString& helpText)
{
    auto* button = made(new BarPopUp(helpText, this));
    button->setObjectName(name);
    button->setFocusPolicy(Qt::NoFocus);
    // The style pictures are 28 by 16 points: the menu gives them room at their own size.
    button->setIconSize(QSize(28, 16));
    // The menus are windows of their own: they get the bar's dark colours and room for the
    // pictures when they first open, so that a rebuild does not restyle menus never opened.
    QMenu* menu = button->menu();
    connect(menu, &QMenu::aboutToShow, menu, [menu] {
        if (menu->style() == menuStyle())
            return;
        menu->setStyle(menuStyle());
        menu->setPalette(UtilityWindowStyle::darkPalette());
    });
    return button;
}

void PropertiesBar::amend(const MarkupAmendment& amendment)
{
    if (m_canvas)
        amendment.apply(*m_canvas);
}

void PropertiesBar::focusCanvas()
{
    if (m_canvas)
        BarParts::focusCanvas(*m_canvas);
}

QToolButton* PropertiesBar::symbolButton(const QString& name, const QString& symbol, const QString& help)
{
    auto* button = made(new QToolButton(this));
    button->setObjectName(name);
    button->setToolTip(help);
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);
    button->setFixedSize(24, 20);
    button->setIconSize(QSize(14, 14));
    button->setIcon(symbolIcon(symbol, 14, menuInk()));
    AccessibleName::followToolTip(button);
    return button;
}

QToolButton* PropertiesBar::textButton(const QString& name, const QString& text, const QString& help)
{
    auto* button = made(new QToolButton(this));
    button->setObjectName(name);
    button->setToolTip(help);
    button->setText(text);
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);
    button->setFont(UtilityWindowStyle::font(11));
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setStyleSheet(QStringLiteral("QToolButton { color: rgb(235, 235, 235); border: none; padding: 1px 3px; }"
                                         "QToolButton:pressed { color: white; }"));
    return button;
}

// --- The look ---------------------------------------------------------------------------------

void PropertiesBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath ground;
    ground.addRoundedRect(QRectF(rect()), 8, 8);
    painter.fillPath(ground, QColor::fromRgbF(0.16f, 0.16f, 0.16f, 0.96f));
    // The border lies inside the edge.
    QPainterPath edge;
    edge.addRoundedRect(QRectF(rect()).adjusted(0.25, 0.25, -0.25, -0.25), 7.75, 7.75);
    painter.setPen(QPen(QColor::fromRgbF(0.35f, 0.35f, 0.35f, 1), 0.5));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(edge);
}

bool PropertiesBar::eventFilter(QObject* watched, QEvent* event)
{
    // The wheel never moves the bar's sliders: it would write a step per notch.
    if (event->type() == QEvent::Wheel && qobject_cast<QSlider*>(watched)) {
        event->ignore();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// --- Which controls a markup gets -------------------------------------------------------------

const QList<MarkupKind>& PropertiesBar::fillableKinds()
{
    static const QList<MarkupKind> kinds{MarkupKind::rectangle, MarkupKind::ellipse, MarkupKind::polygon,
                                         MarkupKind::triangle,  MarkupKind::text,    MarkupKind::callout,
                                         MarkupKind::table,     MarkupKind::cloud,   MarkupKind::steelProfile,
                                         MarkupKind::groupFrame};
    return kinds;
}

bool PropertiesBar::isFillable(const Markup& markup)
{
    if (fillableKinds().contains(markup.kind))
        return true;
    return markup.measurement &&
           (markup.measurement->type == MeasurementType::area || markup.measurement->type == MeasurementType::legend);
}

bool PropertiesBar::hasDetailRow(const Markup& markup)
{
    if (markup.measurement)
        return true;
    switch (markup.kind) {
    case MarkupKind::text:
    case MarkupKind::line:
    case MarkupKind::arrow:
    case MarkupKind::rectangle:
    case MarkupKind::ellipse:
    case MarkupKind::polyline:
    case MarkupKind::polygon:
    case MarkupKind::callout:
    case MarkupKind::snip:
    case MarkupKind::rebar:
    case MarkupKind::table:
    case MarkupKind::cloud:
    case MarkupKind::triangle:
    case MarkupKind::groupFrame:
    case MarkupKind::steelProfile:
        return true;
    default:
        return false;
    }
}

bool PropertiesBar::detailRowHasContent(const Markup& markup)
{
    // The same answer as hasDetailRow, asked section by section.
    return isFillable(markup) || markup.measurement || markup.kind == MarkupKind::snip ||
           markup.kind == MarkupKind::rebar || markup.kind == MarkupKind::steelProfile ||
           markup.kind == MarkupKind::table || markup.kind == MarkupKind::triangle ||
           markup.kind == MarkupKind::rectangle || markup.kind == MarkupKind::polyline ||
           markup.kind == MarkupKind::polygon || markup.kind == MarkupKind::line || markup.kind == MarkupKind::arrow ||
           markup.kind == MarkupKind::callout || markup.kind == MarkupKind::cloud;
}

bool PropertiesBar::showsLineMenus(const Markup& markup)
{
    return markup.kind != MarkupKind::snip && markup.kind != MarkupKind::text && markup.kind != MarkupKind::symbol &&
           markup.kind != MarkupKind::textHighlight;
}
