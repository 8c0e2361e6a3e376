#pragma once

#include <QStyledItemDelegate>
#include <QUuid>

#include <functional>
#include <optional>

class DetailPanelModel;

// Paints the details panel's rows: folder headers as header bands with their actions button,
// details as rows (preview, name over subtitle, actions button) or as cards (thumbnail, then
// the name line), the hint and the no-match line as wrapped secondary text. Previews are
// asked for without waiting: a grey placeholder shows until the drawn one lands.
class DetailPanelDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    static constexpr int kMinimumCardWidth = 84;
    static constexpr int kCardSpacing = 6;
    static constexpr int kListPadding = 6;
    static constexpr int kIndent = 12;
    // The width asked of a card's thumbnail.
    static constexpr double kCardPreviewRequest = 168;

    explicit DetailPanelDelegate(DetailPanelModel* model, QObject* parent = nullptr);

    // The detail armed on the window's canvas, drawn on the accent.
    std::function<std::optional<QUuid>()> armedDetailID;
    bool showsGrid = false;

    static int cardWidth(int viewportWidth);
    // Where a row's parts lie, for clicks and the rename field; depth indents rows.
    static QRect menuButtonRect(const QRect& detailRect, bool card);
    static QRect folderMenuRect(const QRect& itemRect, int depth);
    static QRect nameRect(const QRect& itemRect, bool card);
    // The rectangle of a detail's row or card inside its item (rows are indented).
    static QRect detailRect(const QRect& itemRect, int depth, bool card);
    static int folderTopPadding(int depth) { return depth == 0 ? 6 : 2; }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    void paintRow(QPainter& painter, const QRect& rect, int row) const;
    void paintCard(QPainter& painter, const QRect& rect, int row) const;
    bool isRenaming(int row) const;
    bool isArmed(int row) const;
    static int viewportWidth(const QStyleOptionViewItem& option);

    DetailPanelModel* m_model;
};
