#pragma once

#include <QStyledItemDelegate>
#include <QUuid>

#include <functional>
#include <optional>

class LibraryModel;

// Paints the library panel's rows: section headers as header bands, tools as rows (number,
// preview, name over its mode or subtitle, the tool menu's button) or as cards (preview with
// the number badge, then the name line), the hints as wrapped secondary text. Previews come
// from the controller's caches: painting never draws a markup once the caches hold them.
class LibraryDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    static constexpr int kMinimumCardWidth = 84;
    static constexpr int kCardSpacing = 6;
    static constexpr int kListPadding = 6;
    // The width asked of a card's preview.
    static constexpr double kCardPreviewRequest = 168;

    explicit LibraryDelegate(LibraryModel* model, QObject* parent = nullptr);

    // The tool armed on the canvas, drawn on the accent.
    std::function<std::optional<QUuid>()> armedToolID;

    // The width of a card in a column viewportWidth wide.
    static int cardWidth(int viewportWidth);
    // Where a row's or card's parts lie, for clicks and the name field.
    static QRect menuButtonRect(const QRect& itemRect, bool card);
    static QRect nameRect(const QRect& itemRect, bool card);
    bool hasMenuButton(const QModelIndex& index) const;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    void paintTool(QPainter& painter, const QRect& rect, const QModelIndex& index, double dpr) const;
    void paintCard(QPainter& painter, const QRect& rect, const QModelIndex& index, double dpr) const;
    static int viewportWidth(const QStyleOptionViewItem& option);

    LibraryModel* m_model;
};
