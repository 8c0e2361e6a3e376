#pragma once

#include <QImage>
#include <QList>
#include <QString>
#include <QToolButton>

#include <functional>
#include <optional>

class QMenu;

// A borderless button that pulls down a menu of items. The items are kept as values and
// the menu is made from them each time it opens, so a caller can hand over a fresh list
// whenever what it shows changes.
class PullDownMenu : public QToolButton
{
    Q_OBJECT

public:
    struct Item
    {
        QString title;
        bool checked = false;
        bool isSeparator = false;
        std::optional<QString> symbolName;
        std::optional<QList<Item>> submenu;
        std::function<void()> action;
        // A row that names what follows and cannot be chosen.
        bool isHeader = false;
        // A row that cannot be chosen now.
        bool enabled = true;
        // A picture the row shows as its icon (a thumbnail of what it stands for), in place
        // of a symbol; null for none.
        QImage image;

        static Item header(const QString& title);
        static Item separator();
    };

    // What the button itself shows.
    struct Face
    {
        QString symbolName;
        std::optional<QString> title;
        QString helpText;
        bool enabled = true;
        // The symbol's size in pixels; absent: the size of the title's font.
        std::optional<double> symbolPointSize;
        // Tinted like secondary text; otherwise a light grey for dark bars.
        bool usesSystemInk = true;
        bool showsSystemArrow = false;
        // The title's font size in pixels; absent: the small font size.
        std::optional<double> faceFontSize;

        bool operator==(const Face&) const = default;
    };

    explicit PullDownMenu(QWidget* parent = nullptr);

    const Face& face() const { return m_face; }
    void setFace(const Face& face);
    const QList<Item>& items() const { return m_items; }
    void setItems(const QList<Item>& items);

    // Fills menu with items: headers as disabled rows, checked items with a check mark,
    // submenus as submenus; choosing an item runs its action.
    static void fill(QMenu* menu, const QList<Item>& items);

private:
    void applyFace();

    Face m_face;
    QList<Item> m_items;
    QMenu* m_menu;
};
