#pragma once

#include <QColor>
#include <QFont>
#include <QIcon>
#include <QList>
#include <QString>
#include <QToolButton>

#include <functional>
#include <optional>

class QMenu;

// The compact pop-up button of the floating bars: it shows the chosen entry's title and
// opens a menu of choices, separators and headers, the chosen entry checked. The bar
// keeps the value; the button is handed a fresh item list whenever the value may have
// changed and rebuilds its menu from it, so it always shows what the bar holds.
class BarPopUp : public QToolButton
{
    Q_OBJECT

public:
    struct Item
    {
        enum class Role { choice, separator, header };
        Role role = Role::choice;
        QString title;
        bool isSelected = false;
        // A colour dot before the title, always drawn opaque; wins over the image.
        std::optional<QColor> swatch;
        QIcon image;
        std::optional<QFont> font;
        std::function<void()> action;

        static Item choice(const QString& title, bool selected, std::function<void()> action);
        static Item header(const QString& title);
        static Item separator();
    };

    // The help text is the button's tool tip for its whole life.
    explicit BarPopUp(const QString& helpText, QWidget* parent = nullptr);

    // A header row at the top of the menu, when present. The button still shows the choice.
    void setLabel(const std::optional<QString>& label);
    void setItems(const QList<Item>& items);
    const QList<Item>& items() const { return m_items; }

    // The index in items() of the entry shown: the last selected choice, else the first
    // choice; -1 when there is no choice.
    int shownIndex() const { return m_shown; }
    QString shownTitle() const;
    // Runs the action of the entry at an index of items(), as picking it in the menu does;
    // nothing for an index outside the list or of a separator or header.
    void choose(int index);
    // The menu action of an entry of items(); null for separators and outside the list.
    QAction* actionFor(int index) const;

    // A 12 × 12 dot of the colour at full opacity, inset by 1 point.
    static QIcon swatchIcon(const QColor& colour);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void rebuild();
    // Ticks exactly the entries whose item is selected.
    void showSelection();
    void startOnShownEntry();

    std::optional<QString> m_label;
    QList<Item> m_items;
    QList<QAction*> m_actions;
    QMenu* m_menu;
    int m_shown = -1;
    // The accessible name this button gave itself; a name its owner gives is kept.
    QString m_givenName;
};
