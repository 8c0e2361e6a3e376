#pragma once

#include <QStyledItemDelegate>

#include <functional>
#include <optional>

// Paints a row of the section picker's list: the section's title on the left, its size on the
// right in the secondary colour, on a rounded highlight while the pointer is over the row.
// Each row is 22 points high with a point of air below it.
class ProfilePickerRowDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    // The item data the rows carry beside their title (Qt::DisplayRole).
    enum Role { designationRole = Qt::UserRole + 1, sizeRole };

    // hovered names the designation of the row under the pointer.
    ProfilePickerRowDelegate(std::function<std::optional<QString>()> hovered, QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    std::function<std::optional<QString>()> m_hovered;
};
