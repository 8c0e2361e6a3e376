/*
 * Static helpers that give the typed-entry bars one look: row margins, white captions, dark
 * right-aligned fixed-pitch number fields, flat mode buttons, and the rounded dark ground painted
 * behind them. Each helper sets the widget's font and style sheet outright. It can be called again
 * to restyle the widget, as a bar does when its mode changes.
 */
#include "BarStyle.h"

#include <QFont>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>

void BarStyle::applyRow(QHBoxLayout* row)
{
    row->setContentsMargins(10, 7, 10, 7);
    row->setSpacing(6);
}

void BarStyle::applyCaption(QLabel* label, bool semibold)
{
    QFont font = label->font();
    // Semibold captions are 11 px opaque white. Plain ones are 10 px white at alpha 150 of 255.
    font.setPixelSize(semibold ? 11 : 10);
    font.setWeight(semibold ? QFont::DemiBold : QFont::Normal);
    label->setFont(font);
    label->setStyleSheet(semibold ? QStringLiteral("color: white; background: transparent;")
                                  : QStringLiteral("color: rgba(255, 255, 255, 150); background: transparent;"));
}

void BarStyle::applyField(QLineEdit* field, int width)
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPixelSize(11);
    field->setFont(font);
    // The 8 extra pixels cover the style sheet's 4 px padding on each side, so width is the text
    // area.
    field->setFixedWidth(width + 8);
    field->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    field->setFrame(false);
    field->setStyleSheet(QStringLiteral("QLineEdit { color: white; background: rgb(26, 26, 26); border-radius: 4px;"
                                        " padding: 2px 4px; selection-background-color: rgb(82, 128, 184); }"));
}

void BarStyle::applyModeButton(QPushButton* button, bool chosen)
{
    QFont font = button->font();
    font.setPixelSize(10);
    // Only the chosen button is bold and accent-filled. Others are dimmed text on a transparent
    // ground.
    font.setBold(chosen);
    button->setFont(font);
    button->setFlat(true);
    button->setCursor(Qt::ArrowCursor);
    button->setStyleSheet(chosen
                              ? QStringLiteral("QPushButton { color: white; background: rgb(82, 128, 184);"
                                               " border: none; border-radius: 4px; padding: 2px 5px; }")
                              : QStringLiteral("QPushButton { color: rgba(255, 255, 255, 150); background: "
                                               "transparent; border: none; border-radius: 4px; padding: 2px 5px; }"));
}

void BarStyle::paintGround(QPainter& painter, const QRect& rect)
{
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // The quarter-point inset keeps the centred 0.5-wide border stroke wholly inside rect.
    path.addRoundedRect(QRectF(rect).adjusted(0.25, 0.25, -0.25, -0.25), 8, 8);
    painter.fillPath(path, QColor::fromRgbF(0.16f, 0.16f, 0.16f, 0.96f));
    painter.setPen(QPen(QColor::fromRgbF(0.35f, 0.35f, 0.35f), 0.5));
    painter.drawPath(path);
}

QColor BarStyle::accent()
{
    return QColor::fromRgbF(0.32f, 0.5f, 0.72f);
}
