/*
 * Sizes and paints the library panel's rows for a QListView, reading each row from LibraryModel
 * and each preview from the controller the model holds. sizeHint and paint share one geometry. A
 * list row is 40 high: a 32-point preview between 3-point insets, plus a 2-point gap. A card is
 * cardWidth wide with a preview frame 0.66 of its inner width, and nameRect and menuButtonRect
 * repeat that arithmetic so the view can hit-test the button and lay its name field over the
 * painted name. While a tool's name is being typed in an editable listing, painting stops before
 * its name and button so the field covers that part.
 */
#include "LibraryDelegate.h"

#include "LibraryController.h"
#include "LibraryModel.h"

#include "Widgets/PaneContainerView.h"
#include "Widgets/PanelSectionHeader.h"
#include "Widgets/SymbolImages.h"
#include "Widgets/UtilityWindowStyle.h"

#include <QAbstractItemView>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

// Thirty-two for the preview plus the 3-point top and bottom insets that paintTool takes from the
// row.
constexpr int kRowHeight = 32 + 6;
constexpr int kRowGap = 2;
constexpr int kMenuSide = 16;
constexpr int kCardNameHeight = 12;
constexpr int kCardSubtitleHeight = 11;

// The panel's accent at the given alpha, used as the armed tool's fill in both rows and cards.
QColor accentAt(double opacity)
{
    QColor colour = PaneContainerView::accentColor();
    colour.setAlphaF(float(opacity));
    return colour;
}

void fillRounded(QPainter& painter, const QRectF& rect, double radius, const QColor& colour)
{
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    painter.fillPath(path, colour);
}

// The row's subtitle when it has one, else the tool's placement mode as a word; paintTool shows it
// under the name.
QString secondLine(const LibraryModel::Row& row)
{
    if (row.subtitle)
        return *row.subtitle;
    return row.tool.mode == ToolPlacementMode::style ? LibraryModel::tr("Style") : LibraryModel::tr("Stamp");
}

// The painting widget's pixel ratio, so previews are drawn at screen density; 1 when the option
// names no widget.
double ratioOf(const QStyleOptionViewItem& option)
{
    return option.widget ? option.widget->devicePixelRatioF() : 1.0;
}

} // namespace

LibraryDelegate::LibraryDelegate(LibraryModel* model, QObject* parent) : QStyledItemDelegate(parent), m_model(model)
{
}

// Fits as many columns as the 84-point minimum plus spacing allows (at least one), then shares
// what is left after spacing on both sides of every column. For 300 points: 294 / 90 gives 3
// columns, and (300 − 24 − 2) / 3 gives 91 each. For 80 points: one column, kept at the 84-point
// minimum.
int LibraryDelegate::cardWidth(int viewportWidth)
{
    const int columns = std::max(1, (viewportWidth - kCardSpacing) / (kMinimumCardWidth + kCardSpacing));
    // Two points of slack: the view wraps a row that would end on the viewport's last pixel.
    return std::max(kMinimumCardWidth, (viewportWidth - kCardSpacing * (columns + 1) - 2) / columns);
}

// The viewport's width when the option's widget is an item view, else the item's own width.
int LibraryDelegate::viewportWidth(const QStyleOptionViewItem& option)
{
    if (const auto* view = qobject_cast<const QAbstractItemView*>(option.widget))
        return view->viewport()->width();
    return option.rect.width();
}

// A 16-point square. On a card it sits in the bottom-right corner, 3 points in from both edges,
// beside the name line. On a list row it sits 4 points in from the right of the padded row and is
// centred vertically.
QRect LibraryDelegate::menuButtonRect(const QRect& itemRect, bool card)
{
    if (card) {
        const int bottom = itemRect.bottom() - 3;
        return QRect(itemRect.right() - 3 - kMenuSide + 1, bottom - kMenuSide + 1, kMenuSide, kMenuSide);
    }
    const QRect row = itemRect.adjusted(kListPadding, 0, -kListPadding, -kRowGap);
    return QRect(row.right() - 4 - kMenuSide + 1, row.center().y() - kMenuSide / 2, kMenuSide, kMenuSide);
}

// On a card, the area under the preview frame, with the same 3-point inset and 0.66 ratio as
// paintCard and at least 20 high. On a row, the text column after the 4-point inset, the 10-point
// number column, the 48-point preview and a 6-point gap on each side of it: it starts 74 points
// into the padded row and is 20 high, centred.
QRect LibraryDelegate::nameRect(const QRect& itemRect, bool card)
{
    if (card) {
        const int top = itemRect.top() + 3 + int(std::round((itemRect.width() - 6) * 0.66)) + 3;
        return QRect(itemRect.left() + 3, top, itemRect.width() - 6, std::max(20, itemRect.bottom() - 3 - top + 1));
    }
    const QRect row = itemRect.adjusted(kListPadding, 0, -kListPadding, -kRowGap);
    const int left = row.left() + 4 + 10 + 6 + 48 + 6;
    return QRect(left, row.center().y() - 10, row.right() - 4 - left + 1, 20);
}

// Built-in tools and non-editable listings get no menu; paint, the view's clicks and its context
// menu all ask here.
bool LibraryDelegate::hasMenuButton(const QModelIndex& index) const
{
    const LibraryModel::Row& row = m_model->row(index.row());
    return row.isEditableListing() && !row.builtin;
}

QSize LibraryDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const int width = viewportWidth(option);
    const bool grid = m_model->showsGrid();
    // In the grid the view puts spacing on both sides, so full-width rows give up twice the card
    // spacing to fit on one line.
    const int full = grid ? width - 2 * kCardSpacing : width;
    const LibraryModel::Row& row = m_model->row(index.row());
    switch (row.kind) {
    case LibraryModel::RowKind::header:
        // Two points under the band, the same two that paint takes off.
        return QSize(full, row.topPadding + PanelSectionHeader::bandHeight() + 2);
    case LibraryModel::RowKind::hint: {
        // Measured with the font and the 12-point margins that paint uses, so the wrapped text
        // fits its row; the width never falls under 40 in a narrow panel.
        const QFontMetrics metrics(UtilityWindowStyle::font(10));
        const QRect text = metrics.boundingRect(QRect(0, 0, std::max(40, full - 2 * kListPadding - 24), 10000),
                                                Qt::TextWordWrap, row.title);
        return QSize(full, text.height() + 24);
    }
    case LibraryModel::RowKind::endZone:
        // Nothing is painted here; the view draws the drop line over its top edge.
        return QSize(full, 28);
    case LibraryModel::RowKind::tool:
        break;
    }
    if (grid) {
        const int card = cardWidth(width);
        const int preview = int(std::round((card - 6) * 0.66));
        // The name line holds the name, plus the subtitle when present, and is at least as tall as
        // the menu button beside it. For a 91-wide card the preview is round(85 × 0.66) = 56 and
        // the height is 3 + 56 + 3 + 16 + 3 = 81, or 88 with a subtitle.
        const int nameLine = row.subtitle ? std::max(kMenuSide, kCardNameHeight + kCardSubtitleHeight)
                                          : std::max(kMenuSide, kCardNameHeight);
        return QSize(card, 3 + preview + 3 + nameLine + 3);
    }
    return QSize(width, kRowHeight + kRowGap);
}

void LibraryDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const LibraryModel::Row& row = m_model->row(index.row());
    // Saved and restored around every kind, so fonts, pens and hints set here never carry into the
    // next row.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    switch (row.kind) {
    case LibraryModel::RowKind::header: {
        const QRect band = option.rect.adjusted(0, row.topPadding, 0, -2);
        PanelSectionHeader::paint(*painter, band, row.title, row.count,
                                  !m_model->library().isCollapsed(row.sectionKey));
        break;
    }
    case LibraryModel::RowKind::hint:
        painter->setFont(UtilityWindowStyle::font(10));
        painter->setPen(UtilityWindowStyle::secondaryText());
        painter->drawText(option.rect.adjusted(kListPadding + 12, 12, -kListPadding - 12, -12),
                          Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, row.title);
        break;
    case LibraryModel::RowKind::endZone:
        break;
    case LibraryModel::RowKind::tool:
        if (m_model->showsGrid())
            paintCard(*painter, option.rect, index, ratioOf(option));
        else
            paintTool(*painter, option.rect, index, ratioOf(option));
        break;
    }
    painter->restore();
}

void LibraryDelegate::paintTool(QPainter& painter, const QRect& itemRect, const QModelIndex& index, double dpr) const
{
    const LibraryModel::Row& row = m_model->row(index.row());
    const QRect rect = itemRect.adjusted(kListPadding, 0, -kListPadding, -kRowGap);
    // With no armedToolID callback set, no row shows as armed.
    const bool armed = armedToolID && armedToolID() == row.tool.id;
    if (armed)
        fillRounded(painter, rect, 5, accentAt(0.35));

    const QRect inner = rect.adjusted(4, 3, -4, -3);
    painter.setFont(UtilityWindowStyle::monospaceFont(9));
    painter.setPen(UtilityWindowStyle::secondaryText());
    // The number key, when the row has one, in a 10-point column at the inner left.
    painter.drawText(QRect(inner.left(), inner.top(), 10, inner.height()), Qt::AlignCenter,
                     row.numberKey ? QString::number(*row.numberKey) : QString());

    // Asked at the painting ratio; the controller caches it, so a repaint draws nothing new.
    const QImage preview = m_model->library().preview(row.tool, dpr);
    // A 48 × 32 box 16 points into the inner rect, the room that nameRect leaves for it.
    const QRectF previewRect(inner.left() + 16, inner.center().y() - 16 + 0.5, 48, 32);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(previewRect, preview);

    const QRect name = nameRect(itemRect, false);
    // Only an editable listing can hold the name field, so the same tool listed elsewhere keeps
    // its painted name.
    const bool renaming = row.isEditableListing() && m_model->library().renamingToolID() == row.tool.id;
    if (renaming)
        return; // the name field lies over this part
    int right = name.right();
    if (hasMenuButton(index)) {
        const QRect button = menuButtonRect(itemRect, false);
        SymbolImages::paint(painter, QStringLiteral("ellipsis"), button.adjusted(2, 2, -2, -2),
                            UtilityWindowStyle::grey(0.78));
        // The name gives up the button's width plus a 4-point gap.
        right = button.left() - 4;
    }
    const QRect text(name.left(), inner.top(), right - name.left() + 1, inner.height());
    painter.setFont(UtilityWindowStyle::font(10));
    painter.setPen(UtilityWindowStyle::grey(0.92));
    const QFontMetrics nameMetrics(painter.font());
    // Name and second line split the text area at its centre: the name ends one point below the
    // centre, and the second line starts there.
    painter.drawText(QRect(text.left(), text.center().y() - 13, text.width(), 14), Qt::AlignLeft | Qt::AlignVCenter,
                     nameMetrics.elidedText(row.tool.name, Qt::ElideRight, text.width()));
    painter.setFont(UtilityWindowStyle::font(9));
    painter.setPen(UtilityWindowStyle::secondaryText());
    const QFontMetrics subMetrics(painter.font());
    painter.drawText(QRect(text.left(), text.center().y() + 1, text.width(), 12), Qt::AlignLeft | Qt::AlignVCenter,
                     subMetrics.elidedText(secondLine(row), Qt::ElideRight, text.width()));
}

void LibraryDelegate::paintCard(QPainter& painter, const QRect& rect, const QModelIndex& index, double dpr) const
{
    const LibraryModel::Row& row = m_model->row(index.row());
    const bool armed = armedToolID && armedToolID() == row.tool.id;
    // The whole card carries the armed fill; other cards get a dark grey.
    fillRounded(painter, rect, 4, armed ? accentAt(0.35) : UtilityWindowStyle::grey(0.22));

    // The same frame that nameRect assumes: a 3-point inset and a height of 0.66 of the inner
    // width.
    const QRectF previewFrame(rect.left() + 3, rect.top() + 3, rect.width() - 6, std::round((rect.width() - 6) * 0.66));
    {
        QPainterPath clip;
        clip.addRoundedRect(previewFrame, 3, 3);
        painter.save();
        painter.setClipPath(clip);
        painter.fillRect(previewFrame, Qt::white);
        // Asked at the fixed request width rather than the card's width, so every card size reuses
        // one cached image. It is scaled into the frame keeping its aspect, centred on white and
        // clipped to the rounded corners.
        const QImage preview = m_model->library().preview(row.tool, kCardPreviewRequest, dpr);
        const QSizeF size = preview.deviceIndependentSize().scaled(previewFrame.size(), Qt::KeepAspectRatio);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRectF(previewFrame.center() - QPointF(size.width() / 2, size.height() / 2), size), preview);
        painter.restore();
    }
    if (row.numberKey) {
        painter.setFont(UtilityWindowStyle::monospaceFont(8));
        const QString number = QString::number(*row.numberKey);
        const QFontMetrics metrics(painter.font());
        // The badge hugs the number: its advance plus 3 points on each side, one line high plus 2.
        const QRectF badge(previewFrame.left() + 2, previewFrame.top() + 2, metrics.horizontalAdvance(number) + 6,
                           metrics.height() + 2);
        fillRounded(painter, badge, 3, QColor::fromRgbF(0.25f, 0.25f, 0.25f, 0.85f));
        painter.setPen(Qt::white);
        painter.drawText(badge, Qt::AlignCenter, number);
    }

    const bool renaming = row.isEditableListing() && m_model->library().renamingToolID() == row.tool.id;
    if (renaming)
        return;
    const QRect line = nameRect(rect, true);
    int right = line.right();
    if (hasMenuButton(index)) {
        const QRect button = menuButtonRect(rect, true);
        SymbolImages::paint(painter, QStringLiteral("ellipsis"), button.adjusted(2, 2, -2, -2),
                            UtilityWindowStyle::grey(0.78));
        // Three points between the name and the button on a card.
        right = button.left() - 3;
    }
    const int width = right - line.left() + 1;
    painter.setFont(UtilityWindowStyle::font(9, QFont::Medium));
    painter.setPen(UtilityWindowStyle::grey(0.92));
    const QFontMetrics nameMetrics(painter.font());
    painter.drawText(QRect(line.left(), line.top(), width, kCardNameHeight), Qt::AlignLeft | Qt::AlignVCenter,
                     nameMetrics.elidedText(row.tool.name, Qt::ElideRight, width));
    // Without a subtitle a card shows only the name; unlike a list row, it never falls back to the
    // mode.
    if (row.subtitle) {
        painter.setFont(UtilityWindowStyle::font(8));
        painter.setPen(UtilityWindowStyle::secondaryText());
        const QFontMetrics subMetrics(painter.font());
        painter.drawText(QRect(line.left(), line.top() + kCardNameHeight, width, kCardSubtitleHeight),
                         Qt::AlignLeft | Qt::AlignVCenter, subMetrics.elidedText(*row.subtitle, Qt::ElideRight, width));
    }
}
