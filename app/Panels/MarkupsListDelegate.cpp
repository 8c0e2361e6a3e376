/*
 * Paints each row of the markups list as a section header band, a text row, or a card with a
 * picture, chosen by the row kind role and the card switch. sizeHint gives the sizes and titleRect
 * the title position, and both repeat the painting's arithmetic. A change to one of the fixed
 * heights or to the 0.66 picture ratio therefore has to be made in all three places. A row's
 * height depends on whether its text needs one line or two, measured once per distinct text and
 * cached. Card pictures come from the shared thumbnail cache, which may answer with nothing until
 * a worker has drawn them.
 */
#include "MarkupsListDelegate.h"

#include "MarkupThumbnailCache.h"
#include "MarkupsListModel.h"
#include "Widgets/PaneContainerView.h"
#include "Widgets/PanelSectionHeader.h"
#include "Widgets/UtilityWindowStyle.h"

#include <QAbstractItemView>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace {

// Fixed layout metrics in pixels, shared by sizeHint, titleRect and the painters: a row's title
// line is kTitleHeight tall, each text or value line kLineHeight, and a card's title line
// kCardTitleHeight.
constexpr int kPadding = 6;
constexpr int kTitleHeight = 16;
constexpr int kLineHeight = 13;
constexpr int kCardTitleHeight = 14;

// The accent at 55% opacity, used for selected rows and cards.
QColor selectedFill()
{
    QColor fill = PaneContainerView::accentColor();
    fill.setAlphaF(0.55f);
    return fill;
}

// The number badge: the number on a grey capsule; returns its width.
int paintBadge(QPainter& painter, const QRect& line, int x, const QString& number, double size)
{
    const QFont font = UtilityWindowStyle::monospaceFont(size);
    // Four pixels of room either side of the number; callers reserve this width plus a gap (12 in
    // rows, 11 in cards) when they elide the title.
    const int width = QFontMetrics(font).horizontalAdvance(number) + 8;
    const int height = int(size) + 4;
    // Centred vertically on the line with a half-pixel shift; a corner radius of half the height
    // makes the ends round.
    const QRectF capsule(x, line.center().y() - height / 2.0 + 0.5, width, height);
    QPainterPath path;
    path.addRoundedRect(capsule, height / 2.0, height / 2.0);
    painter.fillPath(path, UtilityWindowStyle::grey(0.32));
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(capsule, Qt::AlignCenter, number);
    return width;
}

} // namespace

MarkupsListDelegate::MarkupsListDelegate(MarkupsListModel* model, QObject* parent)
    : QStyledItemDelegate(parent), m_model(model)
{
}

int MarkupsListDelegate::cardWidth(int viewportWidth)
{
    // Fits as many columns of at least kMinimumCardWidth as the width allows, with kCardSpacing
    // between and around them, then shares out the spare width. For a 300-pixel viewport, (300 -
    // 6) / 94 gives 3 columns, and (300 - 24) / 3 gives cards 92 wide. A viewport narrower than
    // one card still gets one column of kMinimumCardWidth.
    const int columns = std::max(1, (viewportWidth - kCardSpacing) / (kMinimumCardWidth + kCardSpacing));
    return std::max(kMinimumCardWidth, (viewportWidth - kCardSpacing * (columns + 1)) / columns);
}

int MarkupsListDelegate::viewportWidth(const QStyleOptionViewItem& option)
{
    // Uses the viewport width when the option comes from a view, so every row is sized to the
    // visible width; otherwise the option's own rectangle.
    if (const auto* view = qobject_cast<const QAbstractItemView*>(option.widget))
        return view->viewport()->width();
    return option.rect.width();
}

QSize MarkupsListDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const int width = viewportWidth(option);
    if (index.data(MarkupsListModel::RowKindRole).toInt() == int(MarkupsListModel::RowKind::header))
        return QSize(m_cards ? width - 2 * kCardSpacing : width, PanelSectionHeader::bandHeight());
    if (m_cards) {
        const int card = cardWidth(width);
        // Top margin, picture at 0.66 of the width, gap, title line, bottom margin: a 92-wide card
        // is 4 + 60 + 3 + 14 + 4 = 85 high.
        return QSize(card, 4 + int(card * 0.66) + 3 + kCardTitleHeight + 4);
    }
    int height = 4 + kTitleHeight;
    const QString text = index.data(MarkupsListModel::ListTextRole).toString();
    if (!text.isEmpty()) {
        auto found = m_textAdvances.constFind(text);
        if (found == m_textAdvances.constEnd()) {
            // Held to what a drawing's texts need; a list of more distinct texts measures again.
            if (m_textAdvances.size() > 100000)
                m_textAdvances.clear();
            found = m_textAdvances.insert(text, QFontMetrics(UtilityWindowStyle::font(10)).horizontalAdvance(text));
        }
        // The text takes two lines when it is wider than the row less its padding, the same test
        // paintRow makes. In a 240-wide row a text 300 wide gets 26 pixels, so with a value the
        // row is 4 + 16 + 26 + 13 + 4 = 63 high.
        height += *found > width - 2 * kPadding ? 2 * kLineHeight : kLineHeight;
    }
    if (!index.data(MarkupsListModel::ListValueRole).toString().isEmpty())
        height += kLineHeight;
    return QSize(width, height + 4);
}

void MarkupsListDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // Saved and restored around each paint so the fonts, pens and hints set below do not reach the
    // next row.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    if (index.data(MarkupsListModel::RowKindRole).toInt() == int(MarkupsListModel::RowKind::header)) {
        painter->fillRect(option.rect, UtilityWindowStyle::grey(0.18));
        PanelSectionHeader::paint(*painter, option.rect, index.data().toString(),
                                  index.data(MarkupsListModel::SectionCountRole).toInt());
    } else if (m_cards) {
        paintCard(*painter, option.rect, index);
    } else {
        paintRow(*painter, option.rect, index);
    }
    painter->restore();
}

QRect MarkupsListDelegate::titleRect(const QRect& rect) const
{
    if (m_cards) {
        // Below the picture, whose height is 0.66 of the card width, as in sizeHint and paintCard.
        const int top = rect.top() + 4 + int(rect.width() * 0.66) + 3;
        return QRect(rect.left() + 4, top, rect.width() - 8, kCardTitleHeight);
    }
    return QRect(rect.left() + kPadding, rect.top() + 4, rect.width() - 2 * kPadding, kTitleHeight);
}

void MarkupsListDelegate::paintRow(QPainter& painter, const QRect& rect, const QModelIndex& index) const
{
    const QUuid id = index.data(MarkupsListModel::MarkupIDRole).toUuid();
    // With no isSelected hook, nothing is drawn as selected.
    if (isSelected && isSelected(id)) {
        QPainterPath path;
        path.addRoundedRect(QRectF(rect).adjusted(1, 0.5, -1, -0.5), 4, 4);
        painter.fillPath(path, selectedFill());
    }
    QRect line = titleRect(rect);
    // The sheet at the trailing end first: the title takes what is left.
    const QString sheet = index.data(MarkupsListModel::SheetTitleRole).toString();
    const QFont sheetFont = UtilityWindowStyle::monospaceFont(9);
    painter.setFont(sheetFont);
    painter.setPen(UtilityWindowStyle::secondaryText());
    // The sheet title is capped at half the line and elided to fit; the line then gives up that
    // width and a 4-pixel gap.
    const int sheetWidth = std::min(QFontMetrics(sheetFont).horizontalAdvance(sheet), line.width() / 2);
    painter.drawText(QRect(line.right() - sheetWidth, line.top(), sheetWidth, line.height()),
                     Qt::AlignRight | Qt::AlignVCenter,
                     QFontMetrics(sheetFont).elidedText(sheet, Qt::ElideRight, sheetWidth));
    line.setRight(line.right() - sheetWidth - 4);

    const QString label = index.data(MarkupsListModel::ListLabelRole).toString();
    const QString type = index.data(MarkupsListModel::TypeNameRole).toString();
    const QString number = index.data(MarkupsListModel::NumberRole).toString();
    // Room for the number badge: its text width plus 8 of capsule padding and a 4-pixel gap.
    const int badgeRoom =
        number.isEmpty() ? 0 : QFontMetrics(UtilityWindowStyle::monospaceFont(9)).horizontalAdvance(number) + 12;
    int x = line.left();
    const int room = std::max(0, line.width() - badgeRoom);
    // With a label, the label leads in bold and the type follows in smaller grey text, capped at
    // half the room; without one, the type itself is the title.
    if (!label.isEmpty()) {
        const QFont labelFont = UtilityWindowStyle::font(10, QFont::DemiBold);
        const QFont typeFont = UtilityWindowStyle::font(9);
        const int typeWidth = std::min(QFontMetrics(typeFont).horizontalAdvance(type), room / 2);
        const QString shownLabel =
            QFontMetrics(labelFont).elidedText(label, Qt::ElideRight, std::max(0, room - typeWidth - 4));
        painter.setFont(labelFont);
        painter.setPen(Qt::white);
        painter.drawText(QRect(x, line.top(), room, line.height()), Qt::AlignLeft | Qt::AlignVCenter, shownLabel);
        // x advances by the elided text actually drawn, so the type sits right after a short label
        // rather than at the end of the room.
        x += QFontMetrics(labelFont).horizontalAdvance(shownLabel) + 4;
        painter.setFont(typeFont);
        painter.setPen(UtilityWindowStyle::secondaryText());
        painter.drawText(QRect(x, line.top(), typeWidth, line.height()), Qt::AlignLeft | Qt::AlignVCenter,
                         QFontMetrics(typeFont).elidedText(type, Qt::ElideRight, typeWidth));
        x += typeWidth + 4;
    } else {
        const QFont typeFont = UtilityWindowStyle::font(10, QFont::Medium);
        const QString shown = QFontMetrics(typeFont).elidedText(type, Qt::ElideRight, room);
        painter.setFont(typeFont);
        painter.setPen(Qt::white);
        painter.drawText(QRect(x, line.top(), room, line.height()), Qt::AlignLeft | Qt::AlignVCenter, shown);
        x += QFontMetrics(typeFont).horizontalAdvance(shown) + 4;
    }
    if (!number.isEmpty())
        paintBadge(painter, line, x, number, 9);

    int y = line.bottom() + 1;
    const QString text = index.data(MarkupsListModel::ListTextRole).toString();
    const QRect body(rect.left() + kPadding, y, rect.width() - 2 * kPadding, 0);
    if (!text.isEmpty()) {
        const QFont textFont = UtilityWindowStyle::font(10);
        const QFontMetrics metrics(textFont);
        // The same measure as sizeHint, so the painted lines fit the height the row was given.
        const int lines = metrics.horizontalAdvance(text) > body.width() ? 2 : 1;
        painter.setFont(textFont);
        painter.setPen(UtilityWindowStyle::grey(0.72));
        if (lines == 1) {
            painter.drawText(QRect(body.left(), y, body.width(), kLineHeight), Qt::AlignLeft | Qt::AlignVCenter, text);
        } else {
            // Two lines at most: what does not fit is cut off below.
            const QRect twoLines(body.left(), y, body.width(), 2 * kLineHeight);
            painter.save();
            painter.setClipRect(twoLines);
            painter.drawText(twoLines, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, text);
            painter.restore();
        }
        // y moves past the text lines so the value line sits beneath them.
        y += lines * kLineHeight;
    }
    const QString value = index.data(MarkupsListModel::ListValueRole).toString();
    if (!value.isEmpty()) {
        painter.setFont(UtilityWindowStyle::monospaceFont(10));
        painter.setPen(UtilityWindowStyle::grey(0.85));
        painter.drawText(QRect(body.left(), y, body.width(), kLineHeight), Qt::AlignLeft | Qt::AlignVCenter, value);
    }
}

void MarkupsListDelegate::paintCard(QPainter& painter, const QRect& rect, const QModelIndex& index) const
{
    const QUuid id = index.data(MarkupsListModel::MarkupIDRole).toUuid();
    QPainterPath card;
    card.addRoundedRect(QRectF(rect), 4, 4);
    // The whole card is filled, accent when selected and grey otherwise; the picture frame is then
    // filled white even while no picture is available.
    painter.fillPath(card, isSelected && isSelected(id) ? selectedFill() : UtilityWindowStyle::grey(0.22));

    const QRectF picture(rect.left() + 4, rect.top() + 4, rect.width() - 8, int(rect.width() * 0.66));
    QPainterPath frame;
    frame.addRoundedRect(picture, 3, 3);
    painter.fillPath(frame, Qt::white);
    // A markup the model no longer holds gets only the empty white frame.
    if (const std::shared_ptr<const Markup> markup = m_model->markup(id)) {
        // With no pageRotation hook the picture is asked for unrotated.
        const int rotation = pageRotation ? pageRotation(int(markup->pageIndex)) : 0;
        // The card width is passed as the size and the cache rounds it to a bucket, so cards of
        // similar width share a picture. A null answer means the picture is still being drawn, and
        // the frame stays blank.
        const QImage image = MarkupThumbnailCache::shared().image(*markup, rotation, rect.width());
        if (!image.isNull()) {
            // Fitted, its proportions kept.
            const QSizeF size = image.deviceIndependentSize().scaled(picture.size(), Qt::KeepAspectRatio);
            const QRectF target(picture.center().x() - size.width() / 2, picture.center().y() - size.height() / 2,
                                size.width(), size.height());
            painter.save();
            painter.setClipPath(frame);
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            painter.drawImage(target, image);
            painter.restore();
        }
    }

    QRect line = titleRect(rect);
    const QString sheet = index.data(MarkupsListModel::SheetTitleRole).toString();
    const QFont sheetFont = UtilityWindowStyle::monospaceFont(8);
    const int sheetWidth = std::min(QFontMetrics(sheetFont).horizontalAdvance(sheet), line.width() / 2);
    painter.setFont(sheetFont);
    painter.setPen(UtilityWindowStyle::secondaryText());
    painter.drawText(QRect(line.right() - sheetWidth, line.top(), sheetWidth, line.height()),
                     Qt::AlignRight | Qt::AlignVCenter,
                     QFontMetrics(sheetFont).elidedText(sheet, Qt::ElideRight, sheetWidth));
    line.setRight(line.right() - sheetWidth - 3);
    // A card shows one title: the label, else the type name.
    QString title = index.data(MarkupsListModel::ListLabelRole).toString();
    if (title.isEmpty())
        title = index.data(MarkupsListModel::TypeNameRole).toString();
    const QString number = index.data(MarkupsListModel::NumberRole).toString();
    const int badgeRoom =
        number.isEmpty() ? 0 : QFontMetrics(UtilityWindowStyle::monospaceFont(8)).horizontalAdvance(number) + 11;
    const QFont titleFont = UtilityWindowStyle::font(9, QFont::Medium);
    const QString shown =
        QFontMetrics(titleFont).elidedText(title, Qt::ElideRight, std::max(0, line.width() - badgeRoom));
    painter.setFont(titleFont);
    painter.setPen(Qt::white);
    painter.drawText(line, Qt::AlignLeft | Qt::AlignVCenter, shown);
    if (!number.isEmpty())
        paintBadge(painter, line, line.left() + QFontMetrics(titleFont).horizontalAdvance(shown) + 3, number, 8);
}

QWidget* MarkupsListDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const
{
    auto* field = new QLineEdit(parent);
    field->setPlaceholderText(tr("Name"));
    field->setAccessibleName(tr("Name"));
    field->setFont(UtilityWindowStyle::font(10));
    return field;
}

void MarkupsListDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    // Filled once: what the user types outlives every later change of the list.
    if (editor->property("seeded").toBool())
        return;
    editor->setProperty("seeded", true);
    // Seeded from the stored label role, not the list label role the row paints.
    static_cast<QLineEdit*>(editor)->setText(index.data(MarkupsListModel::StoredLabelRole).toString());
}

void MarkupsListDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    // Hands the typed text to the model under the edit role; the model decides what to do with it.
    model->setData(index, static_cast<QLineEdit*>(editor)->text(), Qt::EditRole);
}

void MarkupsListDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                               const QModelIndex&) const
{
    const QRect line = titleRect(option.rect);
    // The field is at least the title line plus 4 high, or its own preferred height if that is
    // taller, and is centred on the title line.
    const int height = std::max(line.height() + 4, editor->sizeHint().height());
    editor->setGeometry(line.left(), line.center().y() - height / 2, line.width(), height);
}
