// The trailing buttons every single markup's last row ends with, and "Make default".
#include "FormatPainterButton.h"
#include "GroupControls.h"
#include "PropertiesBar.h"
#include "TransformControls.h"

#include "Canvas/CanvasController.h"
#include "Canvas/ToolDefaults.h"
#include "Widgets/PanelSymbols.h"

#include <QHBoxLayout>
#include <QTimer>
#include <QToolButton>

// Every row gets one nested layout with 10 points between buttons, in this order: transform
// controls, a divider and the format painter when there is a canvas; then pin; then "Finish group"
// while a group is edited; then "Make default" when the markup maps to a tool; then a divider and
// trash.
void PropertiesBar::trailingButtons(QHBoxLayout* row, const Markup& markup)
{
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    row->addLayout(buttons);
    // The transform buttons in a row of spacing 4, then a divider; kept while they show the
    // same markup, so that an angle being typed survives a rebuild. Then the format painter.
    if (m_canvas) {
        CanvasController* canvas = m_canvas;
        // The key is "transform-" and the markup's upper-case id without braces, so a row for
        // another markup builds new controls, while the same markup only has refresh called on the
        // existing ones.
        buttons->addWidget(kept(
            QStringLiteral("transform-") + markup.id.toString(QUuid::WithoutBraces).toUpper(),
            [&] { return new TransformControls(canvas, this); },
            [](QWidget* widget) { static_cast<TransformControls*>(widget)->refresh(); }));
        buttons->addWidget(divider());
        buttons->addWidget(made(new FormatPainterButton(*canvas, this)));
    }

    QToolButton* pin = symbolButton(QStringLiteral("pinButton"), QStringLiteral("pin"),
                                    QStringLiteral("Pin — lock against changes until unpinned"));
    // m_canvas is read when the button is clicked, not when the row is built, so the click does
    // nothing if the bar has no canvas by then.
    connect(pin, &QToolButton::clicked, this, [this] {
        if (m_canvas)
            m_canvas->setSelectionPinned(true);
    });
    buttons->addWidget(pin);

    // "Finish group" while a group is being edited.
    if (m_canvas && m_canvas->editingGroupID())
        buttons->addWidget(made(GroupControls::makeFinishGroupButton(*m_canvas, this)));

    // Snips never get the button, and neither does any markup for which defaultTool gives no tool,
    // such as a legend.
    if (const std::optional<ToolKind> tool = defaultTool(markup); tool && markup.kind != MarkupKind::snip) {
        QToolButton* button =
            textButton(QStringLiteral("makeDefaultButton"),
                       m_defaultConfirmed ? QStringLiteral("Default set") : QStringLiteral("Make default"),
                       QStringLiteral("New ") + ToolKindInfo::displayName(*tool).toLower() +
                           QStringLiteral(" markups will start with this style"));
        // In the confirmed state the label turns green with a checkmark; the stylesheet colour
        // matches the icon's: 0.2, 0.78 and 0.35 of 255 round to 51, 199 and 89.
        if (m_defaultConfirmed) {
            const QColor green = QColor::fromRgbF(0.2f, 0.78f, 0.35f, 1);
            button->setIcon(symbolIcon(QStringLiteral("checkmark"), 11, green));
            button->setStyleSheet(
                QStringLiteral("QToolButton { color: rgb(51, 199, 89); border: none; padding: 1px 3px; }"));
        }
        // The markup is captured by value, so the click stores the style as it was when this row
        // was built.
        connect(button, &QToolButton::clicked, this, [this, markup] {
            setAsDefault(markup);
            confirmDefault();
        });
        buttons->addWidget(button);
    }

    buttons->addWidget(divider());
    QToolButton* trash =
        symbolButton(QStringLiteral("deleteButton"), QStringLiteral("trash"), QStringLiteral("Delete markup"));
    connect(trash, &QToolButton::clicked, this, [this] {
        if (m_canvas)
            m_canvas->deleteSelection();
    });
    buttons->addWidget(trash);
}

// The flag is raised first, and then the chrome and the bar are rebuilt so the label reads
// "Default set". The timer's context is this bar, so if the bar is destroyed first, Qt drops the
// timer's callback.
void PropertiesBar::confirmDefault()
{
    m_defaultConfirmed = true;
    // Each click starts its own wait; the first to end turns the label back.
    QTimer::singleShot(defaultConfirmationMilliseconds, Qt::PreciseTimer, this, [this] {
        m_defaultConfirmed = false;
        if (m_canvas)
            m_canvas->refreshChrome();
        sync();
    });
    if (m_canvas)
        m_canvas->refreshChrome();
    sync();
}

// A measurement's type decides the tool before the markup's kind does; a legend gives no tool.
std::optional<ToolKind> PropertiesBar::defaultTool(const Markup& markup)
{
    if (markup.measurement) {
        switch (markup.measurement->type) {
        case MeasurementType::length:
            return ToolKind::measureLength;
        case MeasurementType::path:
            return ToolKind::measurePath;
        case MeasurementType::area:
            return ToolKind::measureArea;
        case MeasurementType::count:
            return ToolKind::count;
        case MeasurementType::legend:
            return std::nullopt;
        }
        // Reached only when the type holds a value outside the listed cases.
        return std::nullopt;
    }
    // Any other markup maps by its kind, and ToolKindInfo::tool may itself give no tool.
    return ToolKindInfo::tool(markup.kind);
}

void PropertiesBar::setAsDefault(const Markup& markup)
{
    const std::optional<ToolKind> tool = defaultTool(markup);
    if (!tool)
        return;
    // Style and font size are stored for every tool. A count also stores its symbol and size,
    // falling back to a cross and MeasurementInfo::defaultSymbolSize when the markup has none.
    ToolDefaults::setDefault(markup.style, markup.fontSize, *tool);
    if (markup.measurement && markup.measurement->type == MeasurementType::count)
        ToolDefaults::setCountDefaults(markup.measurement->symbol.value_or(CountSymbol::cross),
                                       markup.measurement->symbolSize.value_or(MeasurementInfo::defaultSymbolSize));
}
