#pragma once

#include <QHash>
#include <QStyledItemDelegate>
#include <QUuid>

#include <functional>

class MarkupsListModel;

// Paints the markups list's rows: section headers as header bands, markups as one-line
// rows (title, number badge, sheet; then the text and the value) or as cards (a picture,
// then the title line). The label editor is a small "Name" field over the title; it is
// filled from the stored label once, when it opens, so that a later change of the list
// leaves what is being typed alone.
class MarkupsListDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    static constexpr int kMinimumCardWidth = 88;
    static constexpr int kCardSpacing = 6;

    explicit MarkupsListDelegate(MarkupsListModel* model, QObject* parent = nullptr);

    bool showsCards() const { return m_cards; }
    void setShowsCards(bool cards) { m_cards = cards; }
    // Whether a markup is selected on the canvas (drawn on the accent).
    std::function<bool(const QUuid& id)> isSelected;
    // The rotation of a sheet, for the cards' pictures.
    std::function<int(int pageIndex)> pageRotation;

    // The width of a card in a list viewportWidth wide.
    static int cardWidth(int viewportWidth);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override;

private:
    void paintRow(QPainter& painter, const QRect& rect, const QModelIndex& index) const;
    void paintCard(QPainter& painter, const QRect& rect, const QModelIndex& index) const;
    // The title line's rectangle in a row or card.
    QRect titleRect(const QRect& rect) const;
    static int viewportWidth(const QStyleOptionViewItem& option);

    MarkupsListModel* m_model;
    bool m_cards = false;
    // The width of each text measured, in the list's one text font: a relayout asks every
    // row its height, and shaping the same texts again is most of that work.
    mutable QHash<QString, int> m_textAdvances;
};
