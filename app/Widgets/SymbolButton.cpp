/*
 * Paints a SymbolButton by hand: a rounded accent patch while checked, a faint white patch on
 * hover or press, the SymbolImages symbol centred in a square of m_symbolSide, then the optional
 * badge. Each setter only stores its value and calls update, so the next paint picks it up.
 */
#include "SymbolButton.h"

#include "AccessibleName.h"
#include "SymbolImages.h"
#include "UtilityWindowStyle.h"

#include <QPainter>
#include <QPainterPath>

SymbolButton::SymbolButton(const QString& symbolName, int width, QWidget* parent)
    : QToolButton(parent), m_symbolName(symbolName), m_accent(QColor::fromRgbF(0.32f, 0.45f, 0.58f, 1.0f))
{
    // The width comes from the caller, the height is fixed at 26; callers may resize afterwards.
    setFixedSize(width, 26);
    setAutoRaise(true);
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::ArrowCursor);
    // The face is a symbol alone: the help text names it.
    AccessibleName::followToolTip(this);
}

void SymbolButton::setAccent(const QColor& accent)
{
    m_accent = accent;
    update();
}

void SymbolButton::setBadge(const QString& badge)
{
    m_badge = badge;
    update();
}

void SymbolButton::setSymbolSide(double side)
{
    m_symbolSide = side;
    update();
}

void SymbolButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF face(rect());
    const bool active = isCheckable() && isChecked();
    if (active) {
        QPainterPath patch;
        // The half-pixel inset keeps the antialiased edge of the 5-pixel-radius patch inside the
        // widget.
        patch.addRoundedRect(face.adjusted(0.5, 0.5, -0.5, -0.5), 5, 5);
        painter.fillPath(patch, m_accent);
    } else if (isEnabled() && (underMouse() || isDown())) {
        QPainterPath patch;
        patch.addRoundedRect(face.adjusted(0.5, 0.5, -0.5, -0.5), 5, 5);
        // White at 16% while pressed, 8% while only hovered.
        painter.fillPath(patch, QColor::fromRgbF(1, 1, 1, isDown() ? 0.16f : 0.08f));
    }
    // Ink is white on the accent patch, grey 0.78 when enabled and 0.4 when disabled.
    const double grey = active ? 1.0 : isEnabled() ? 0.78 : 0.4;
    const QColor ink = QColor::fromRgbF(grey, grey, grey, 1);
    const double side = m_symbolSide;
    // The symbol square is centred on the face: a 20-pixel-wide button with side 11 spans x from
    // 4.5 to 15.5.
    SymbolImages::paint(painter, m_symbolName,
                        QRectF(face.center().x() - side / 2, face.center().y() - side / 2, side, side), ink);
    if (!m_badge.isEmpty()) {
        QFont font = UtilityWindowStyle::font(9, QFont::Bold);
        font.setStyleHint(QFont::Monospace);
        font.setFamily(QStringLiteral("monospace"));
        painter.setFont(font);
        painter.setPen(active ? QColor::fromRgbF(1, 1, 1, 0.9f) : QColor::fromRgbF(0.62f, 0.62f, 0.62f, 1));
        // Aligned to the bottom-right corner, 2 pixels in from the right edge.
        painter.drawText(face.adjusted(0, 0, -2, 0), Qt::AlignRight | Qt::AlignBottom, m_badge);
    }
}
