/*
 * Turns a PullDownMenu's Face into the button's look and its Item list into a QMenu. The
 * constructor hooks the menu's aboutToShow so the menu is cleared and rebuilt from m_items every
 * time it opens, which is why setItems only stores the list. fill walks the items recursively, one
 * QMenu level per submenu. applyFace sets enabled state, tooltip, accessible name and description,
 * font, icon, text and a style sheet carrying the ink colour.
 */
#include "PullDownMenu.h"

#include "AccessibleName.h"
#include "PanelSymbols.h"
#include "SymbolImages.h"
#include "UtilityWindowStyle.h"

#include <QIcon>
#include <QMenu>
#include <QPixmap>

namespace {

// The title's font size in pixels when the face gives none; it also becomes the symbol size when
// that is absent.
constexpr double kSmallFontSize = 11;

} // namespace

PullDownMenu::Item PullDownMenu::Item::header(const QString& title)
{
    Item item;
    item.title = title;
    item.isHeader = true;
    return item;
}

PullDownMenu::Item PullDownMenu::Item::separator()
{
    Item item;
    item.isSeparator = true;
    return item;
}

PullDownMenu::PullDownMenu(QWidget* parent) : QToolButton(parent), m_menu(new QMenu(this))
{
    setAutoRaise(true);
    setFocusPolicy(Qt::NoFocus);
    // A press opens the menu at once; the button has no action of its own.
    setPopupMode(QToolButton::InstantPopup);
    setMenu(m_menu);
    connect(m_menu, &QMenu::aboutToShow, this, [this] {
        // Clearing first keeps rows from the previous opening from piling up.
        m_menu->clear();
        fill(m_menu, m_items);
    });
    applyFace();
}

void PullDownMenu::setFace(const Face& face)
{
    // Face's defaulted == compares every field, so an unchanged face skips the whole restyle.
    if (face == m_face)
        return;
    m_face = face;
    applyFace();
}

void PullDownMenu::setItems(const QList<Item>& items)
{
    m_items = items;
}

void PullDownMenu::fill(QMenu* menu, const QList<Item>& items)
{
    for (const Item& item : items) {
        if (item.isSeparator) {
            menu->addSeparator();
            continue;
        }
        QAction* action = nullptr;
        if (item.submenu) {
            // A submenu row opens its entries; it has no check mark and no action of its own.
            QMenu* sub = menu->addMenu(item.title);
            fill(sub, *item.submenu);
            action = sub->menuAction();
        } else {
            action = menu->addAction(item.title);
        }
        // Names are looked up in PanelSymbols first, then in SymbolImages; a name known to neither
        // leaves the row without an icon.
        if (item.symbolName) {
            if (const std::optional<PanelSymbols::Symbol> symbol = PanelSymbols::named(*item.symbolName))
                action->setIcon(PanelSymbols::icon(*symbol, 14, menu->palette().color(QPalette::Text)));
            else if (SymbolImages::has(*item.symbolName))
                action->setIcon(SymbolImages::icon(*item.symbolName, 14, menu->palette().color(QPalette::Text)));
        }
        // Submenu rows stop here: no image, header, check, enabled state or trigger handling
        // applies to them.
        if (item.submenu)
            continue;
        // A non-null image replaces any symbol icon set just above.
        if (!item.image.isNull())
            action->setIcon(QIcon(QPixmap::fromImage(item.image)));
        // Headers are disabled rows and get no check mark or connection.
        if (item.isHeader) {
            action->setEnabled(false);
            continue;
        }
        // Only checked items become checkable, so unchecked ones carry no check state at all.
        if (item.checked) {
            action->setCheckable(true);
            action->setChecked(true);
        }
        action->setEnabled(item.enabled);
        // A copy of the function goes into the lambda; an empty one makes the row do nothing when
        // chosen.
        const std::function<void()> run = item.action;
        QObject::connect(action, &QAction::triggered, menu, [run] {
            if (run)
                run();
        });
    }
}

void PullDownMenu::applyFace()
{
    setEnabled(m_face.enabled);
    setToolTip(m_face.helpText);
    // A face of a symbol alone is named by the words of its help text.
    setAccessibleName(m_face.title.value_or(AccessibleName::fromHelp(m_face.helpText)));
    // A screen reader reads the help text after the name, as the tooltip shows it.
    setAccessibleDescription(m_face.helpText);
    const double fontSize = m_face.faceFontSize.value_or(kSmallFontSize);
    setFont(UtilityWindowStyle::font(fontSize));

    // System ink is the window text colour at 55% opacity (30% disabled); otherwise a light grey
    // at full (40% disabled) opacity.
    QColor ink;
    if (m_face.usesSystemInk) {
        ink = palette().color(QPalette::WindowText);
        ink.setAlphaF(m_face.enabled ? 0.55f : 0.3f);
    } else {
        ink = QColor::fromRgbF(0.78f, 0.78f, 0.78f, m_face.enabled ? 1.0f : 0.4f);
    }
    const double symbolSize = m_face.symbolPointSize.value_or(fontSize);
    // The icon is 1.2 times the symbol size, rounded, and never below 6 pixels: the 11-pixel
    // default gives 13.2, so 13.
    const int iconSide = std::max(6, int(std::lround(symbolSize * 1.2)));
    if (const std::optional<PanelSymbols::Symbol> symbol = PanelSymbols::named(m_face.symbolName)) {
        // Drawn at weight 1.3, the semibold weight of PanelSymbols.
        setIcon(PanelSymbols::icon(*symbol, iconSide, ink, 1.3));
        setIconSize(QSize(iconSide, iconSide));
    } else if (SymbolImages::has(m_face.symbolName)) {
        setIcon(SymbolImages::icon(m_face.symbolName, iconSide, ink));
        setIconSize(QSize(iconSide, iconSide));
    } else {
        // A name known to neither table clears any earlier icon.
        setIcon(QIcon());
    }
    if (m_face.title) {
        setText(*m_face.title);
        setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    } else {
        setText(QString());
        setToolButtonStyle(Qt::ToolButtonIconOnly);
    }
    // The platform's arrow only where asked for; elsewhere the face symbol says it all.
    QString sheet = QStringLiteral("QToolButton { border: none; background: transparent; color: %1; padding: 0px; }")
                        .arg(ink.name(QColor::HexArgb));
    if (!m_face.showsSystemArrow)
        sheet += QStringLiteral(" QToolButton::menu-indicator { image: none; width: 0px; }");
    setStyleSheet(sheet);
}
