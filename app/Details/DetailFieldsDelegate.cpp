/*
 * Paints and edits the rows of the vocabulary list, asking the model for each row's kind, text and
 * count. A value row is laid out right to left within the inset row: the menu button at the right
 * edge, the count column to its left, and the text field filling the rest. fieldRect builds on
 * countRect, which builds on menuRect, so painting and the editor's placement share one geometry.
 * Only value rows get an editor, a frameless line edit placed exactly over the painted field.
 */
#include "Details/DetailFieldsDelegate.h"

#include "Details/DetailFieldsModel.h"
#include "Widgets/PanelSectionHeader.h"
#include "Widgets/PanelSymbols.h"
#include "Widgets/UtilityWindowStyle.h"

#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>

namespace {

constexpr int kValueRowHeight = 26;
constexpr int kSpacing = 6;
constexpr int kCountWidth = 30;
constexpr int kMenuWidth = 22;

// The list's rows keep clear of its edges.
QRect inset(const QRect& row)
{
    // Six pixels off each side; the height is untouched, so each part starts from the row's full
    // height before its own margins.
    return row.adjusted(6, 0, -6, 0);
}

DetailFieldsModel::Kind kindOf(const QModelIndex& index)
{
    return DetailFieldsModel::Kind(index.data(DetailFieldsModel::KindRole).toInt());
}

} // namespace

QRect DetailFieldsDelegate::menuRect(const QRect& full)
{
    const QRect row = inset(full);
    // For a row at x 0 and 300 wide, the inset right edge is 293, so the button spans 270 to 291,
    // two pixels clear of that edge and two pixels in from top and bottom.
    return QRect(row.right() - 2 - kMenuWidth + 1, row.top() + 2, kMenuWidth, row.height() - 4);
}

QRect DetailFieldsDelegate::countRect(const QRect& row)
{
    const QRect menu = menuRect(row);
    // Continuing the 300-wide example, the count spans 234 to 263, leaving a six-pixel gap before
    // the button at 270; it keeps the row's full height.
    return QRect(menu.left() - kSpacing - kCountWidth, row.top(), kCountWidth, row.height());
}

QRect DetailFieldsDelegate::fieldRect(const QRect& full)
{
    const QRect row = inset(full);
    const QRect count = countRect(full);
    // In the 300-wide example the field runs from 8 to 227, six pixels short of the count at 234,
    // and two pixels in from top and bottom.
    return QRect(QPoint(row.left() + 2, row.top() + 2), QPoint(count.left() - kSpacing - 1, row.bottom() - 2));
}

QSize DetailFieldsDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // Falls back to 300 when the view has not yet given a width.
    const int width = option.rect.width() > 0 ? option.rect.width() : 300;
    switch (kindOf(index)) {
    case DetailFieldsModel::Kind::header:
        // Eight pixels taller than the band: paint places the band six pixels below the row's top.
        return QSize(width, PanelSectionHeader::bandHeight() + 8);
    case DetailFieldsModel::Kind::empty:
        // Sized to the note's 10-point font plus the four-pixel margins drawn above and below it.
        return QSize(width, QFontMetrics(UtilityWindowStyle::font(10)).height() + 8);
    case DetailFieldsModel::Kind::value:
        break;
    }
    return QSize(width, kValueRowHeight);
}

void DetailFieldsDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QRect rect = option.rect;
    const QRect inner = inset(rect);
    const QString text = index.data(Qt::DisplayRole).toString();
    switch (kindOf(index)) {
    case DetailFieldsModel::Kind::header: {
        const QRectF band(inner.left(), rect.top() + 6, inner.width(), PanelSectionHeader::bandHeight());
        PanelSectionHeader::paint(*painter, band, text, index.data(DetailFieldsModel::CountRole).toInt());
        break;
    }
    case DetailFieldsModel::Kind::empty:
        painter->setFont(UtilityWindowStyle::font(10));
        painter->setPen(UtilityWindowStyle::secondaryText());
        painter->drawText(inner.adjusted(8, 4, -8, -4), Qt::AlignLeft | Qt::AlignVCenter, text);
        break;
    case DetailFieldsModel::Kind::value: {
        const QRect field = fieldRect(rect);
        QPainterPath ground;
        ground.addRoundedRect(QRectF(field), 4, 4);
        // The focused row's field is drawn a shade lighter, 0.25 against 0.21 grey.
        const bool current = option.state & QStyle::State_HasFocus;
        painter->fillPath(ground, UtilityWindowStyle::grey(current ? 0.25 : 0.21));
        painter->setFont(UtilityWindowStyle::font(11));
        painter->setPen(option.palette.color(QPalette::Text));
        const QRect textRect = field.adjusted(5, 0, -5, 0);
        painter->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter,
                          painter->fontMetrics().elidedText(text, Qt::ElideRight, textRect.width()));

        painter->setFont(UtilityWindowStyle::monospaceFont(9));
        painter->setPen(UtilityWindowStyle::secondaryText());
        // The count is right-aligned in its fixed 30-pixel column, so the numbers of all rows line
        // up.
        painter->drawText(countRect(rect), Qt::AlignRight | Qt::AlignVCenter,
                          QString::number(index.data(DetailFieldsModel::CountRole).toInt()));

        const QRect menu = menuRect(rect);
        const QColor ink = UtilityWindowStyle::grey(0.75);
        if (const auto symbol = PanelSymbols::named(QStringLiteral("ellipsis"))) {
            // The symbol is drawn four pixels inside the button on every side.
            PanelSymbols::paint(*painter, *symbol, QRectF(menu).adjusted(4, 4, -4, -4), ink);
        } else {
            // Three dots stand in until the symbol set has its own.
            painter->setPen(Qt::NoPen);
            painter->setBrush(ink);
            const QPointF centre = QRectF(menu).center();
            // Dots at -4.5, 0 and 4.5 pixels from the button's centre, each of radius 1.4.
            for (int i = -1; i <= 1; ++i)
                painter->drawEllipse(centre + QPointF(i * 4.5, 0), 1.4, 1.4);
        }
        break;
    }
    }
    painter->restore();
}

QWidget* DetailFieldsDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                            const QModelIndex& index) const
{
    // Header and empty rows get no editor; the model's flags also leave them uneditable.
    if (kindOf(index) != DetailFieldsModel::Kind::value)
        return nullptr;
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QStringLiteral("vocabularyValueField"));
    edit->setPlaceholderText(tr("Value"));
    edit->setAccessibleName(tr("Value"));
    edit->setFont(UtilityWindowStyle::font(11));
    edit->setFrame(false);
    // The editor's ground is darker (0.13 grey) than the painted field, so a row under editing
    // stands apart.
    edit->setStyleSheet(QStringLiteral("QLineEdit { background: %1; color: %2; border: none; border-radius: 4px;"
                                       " padding: 0 4px; }")
                            .arg(UtilityWindowStyle::grey(0.13).name(), UtilityWindowStyle::grey(0.92).name()));
    return edit;
}

void DetailFieldsDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    auto* edit = qobject_cast<QLineEdit*>(editor);
    // The text typed so far stays; only a fresh editor takes the value.
    if (edit && edit->property("filled").toBool() == false) {
        edit->setText(index.data(Qt::EditRole).toString());
        edit->selectAll();
        // The mark makes every later setEditorData call for this editor leave its text alone, even
        // when the model's value changes.
        edit->setProperty("filled", true);
    }
}

void DetailFieldsDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    if (auto* edit = qobject_cast<QLineEdit*>(editor))
        model->setData(index, edit->text(), Qt::EditRole);
}

void DetailFieldsDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                                const QModelIndex&) const
{
    // Placed over fieldRect alone, so the count and the "…" button stay visible while typing.
    editor->setGeometry(fieldRect(option.rect));
}
