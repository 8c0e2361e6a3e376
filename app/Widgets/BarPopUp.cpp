#include "BarPopUp.h"

#include "AccessibleName.h"

#include <QAction>
#include <QEvent>
#include <QMenu>
#include <QPainter>
#include <QPixmap>

#include <algorithm>

BarPopUp::Item BarPopUp::Item::choice(const QString& title, bool selected, std::function<void()> action)
{
    Item item;
    item.title = title;
    item.isSelected = selected;
    item.action = std::move(action);
    return item;
}

BarPopUp::Item BarPopUp::Item::header(const QString& title)
{
    Item item;
    item.role = Role::header;
    item.title = title;
    item.action = [] {};
    return item;
}

BarPopUp::Item BarPopUp::Item::separator()
{
    Item item;
    item.role = Role::separator;
    item.action = [] {};
    return item;
}

BarPopUp::BarPopUp(const QString& helpText, QWidget* parent) : QToolButton(parent), m_menu(new QMenu(this))
{
    setToolTip(helpText);
    m_givenName = AccessibleName::fromHelp(helpText);
    setAccessibleName(m_givenName);
    setPopupMode(QToolButton::InstantPopup);
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    setAutoRaise(true);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    QFont face = font();
    face.setPointSizeF(std::max(8.0, face.pointSizeF() - 1));
    face.setStyleHint(QFont::TypeWriter);
    setFont(face);
    setMenu(m_menu);
    m_menu->installEventFilter(this);
    setStyleSheet(
        QStringLiteral("QToolButton { color: rgb(230, 230, 230); padding: 1px 16px 1px 5px; border: 1px solid "
                       "rgb(90, 90, 90); border-radius: 4px; background: rgb(58, 58, 58); }"
                       "QToolButton::menu-indicator { subcontrol-position: right center; }"));
}

bool BarPopUp::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_menu && event->type() == QEvent::Show)
        startOnShownEntry();
    return QToolButton::eventFilter(watched, event);
}

void BarPopUp::setLabel(const std::optional<QString>& label)
{
    m_label = label;
    rebuild();
}

void BarPopUp::setItems(const QList<Item>& items)
{
    m_items = items;
    rebuild();
}

QIcon BarPopUp::swatchIcon(const QColor& colour)
{
    const qreal ratio = 2;
    QPixmap pixmap(QSize(12, 12) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor opaque = colour;
    opaque.setAlphaF(1);
    painter.setPen(Qt::NoPen);
    painter.setBrush(opaque);
    painter.drawEllipse(QRectF(1, 1, 10, 10));
    return QIcon(pixmap);
}

void BarPopUp::rebuild()
{
    // An action may be rebuilding the menu from inside its own trigger: the old rows go
    // once control is back in the event loop.
    for (QAction* old : m_menu->actions()) {
        m_menu->removeAction(old);
        old->deleteLater();
    }
    m_actions.clear();
    if (m_label)
        m_menu->addSection(*m_label);
    int fallback = -1;
    int selected = -1;
    for (int i = 0; i < m_items.size(); ++i) {
        const Item& item = m_items.at(i);
        switch (item.role) {
        case Item::Role::separator:
            m_actions.append(nullptr);
            m_menu->addSeparator();
            break;
        case Item::Role::header:
            m_actions.append(nullptr);
            m_menu->addSection(item.title);
            break;
        case Item::Role::choice: {
            QAction* action = m_menu->addAction(item.title);
            action->setCheckable(true);
            action->setChecked(item.isSelected);
            if (item.swatch)
                action->setIcon(swatchIcon(*item.swatch));
            else if (!item.image.isNull())
                action->setIcon(item.image);
            if (item.font)
                action->setFont(*item.font);
            // The tag is the item's index: separators and headers do not shift it. Qt flips
            // a checkable action's tick as it is picked; the tick shows the bar's value, so it
            // is put back first (picking the current entry keeps it, a command row never
            // keeps one), and the action's own rebuild moves it where the value went.
            connect(action, &QAction::triggered, this, [this, i] {
                showSelection();
                choose(i);
            });
            m_actions.append(action);
            if (fallback < 0)
                fallback = i;
            if (item.isSelected)
                selected = i;
            break;
        }
        }
    }
    m_shown = selected >= 0 ? selected : fallback;
    if (m_shown >= 0) {
        const Item& shown = m_items.at(m_shown);
        setText(shown.title);
        setIcon(shown.swatch ? swatchIcon(*shown.swatch) : shown.image);
    } else {
        setText(QString());
        setIcon(QIcon());
    }
    // The face shows only the value: a screen reader reads what the button sets, then the
    // value ("Text size: 12 pt"), unless the owner named the button itself.
    if (accessibleName() == m_givenName) {
        const QString what = AccessibleName::fromHelp(toolTip());
        m_givenName = what.isEmpty() || text().isEmpty() ? what + text() : what + QStringLiteral(": ") + text();
        setAccessibleName(m_givenName);
    }
    adjustSize();
}

void BarPopUp::showSelection()
{
    for (int i = 0; i < m_actions.size() && i < m_items.size(); ++i) {
        if (QAction* action = m_actions.at(i))
            action->setChecked(m_items.at(i).isSelected);
    }
}

void BarPopUp::startOnShownEntry()
{
    // The keyboard starts on the entry the button shows, so Return keeps it and the arrows
    // step from it.
    if (QAction* action = actionFor(m_shown))
        m_menu->setActiveAction(action);
}

QString BarPopUp::shownTitle() const
{
    return m_shown >= 0 ? m_items.at(m_shown).title : QString();
}

QAction* BarPopUp::actionFor(int index) const
{
    return index >= 0 && index < m_actions.size() ? m_actions.at(index) : nullptr;
}

void BarPopUp::choose(int index)
{
    if (index < 0 || index >= m_items.size() || m_items.at(index).role != Item::Role::choice)
        return;
    // The action may hand this button a new list: it runs on a copy.
    const std::function<void()> action = m_items.at(index).action;
    if (action)
        action();
}
