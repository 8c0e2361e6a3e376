/*
 * Builds the fixed dark look of the utility windows from one grey ramp. grey makes opaque colours
 * with equal channels, and darkPalette assigns each palette role a level of that ramp, using the
 * pane accent colour as the highlight. applyDark installs that palette and makes the widget fill
 * its own background. The font helpers start from the system general or fixed font and set a pixel
 * size rounded to a whole pixel. paintFloatingBar fills a rounded rectangle and draws a thin rim
 * around it.
 */
#include "UtilityWindowStyle.h"

#include "PaneContainerView.h"

#include <QFontDatabase>
#include <QPainter>
#include <QPainterPath>
#include <QWidget>

QColor UtilityWindowStyle::grey(double whiteLevel)
{
    // Equal red, green and blue give a neutral grey, and alpha is always 1; for example,
    // grey(0.18) is the window ground.
    return QColor::fromRgbF(float(whiteLevel), float(whiteLevel), float(whiteLevel), 1.0f);
}

QColor UtilityWindowStyle::secondaryText()
{
    return QColor::fromRgbF(1.0f, 1.0f, 1.0f, 0.55f);
}

QPalette UtilityWindowStyle::darkPalette()
{
    QPalette p;
    const QColor text = grey(0.92);
    const QColor disabledText = grey(0.45);
    p.setColor(QPalette::Window, grey(0.18));
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, grey(0.13));
    p.setColor(QPalette::AlternateBase, grey(0.20));
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::PlaceholderText, grey(0.48));
    p.setColor(QPalette::Button, grey(0.30));
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::BrightText, Qt::white);
    p.setColor(QPalette::Light, grey(0.40));
    p.setColor(QPalette::Midlight, grey(0.34));
    p.setColor(QPalette::Mid, grey(0.24));
    p.setColor(QPalette::Dark, grey(0.12));
    p.setColor(QPalette::Shadow, grey(0.05));
    p.setColor(QPalette::Highlight, PaneContainerView::accentColor());
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::ToolTipBase, grey(0.26));
    p.setColor(QPalette::ToolTipText, text);
    p.setColor(QPalette::Link, QColor::fromRgbF(0.56f, 0.70f, 0.82f));
    // Only these three text roles and Button get separate disabled colours; setColor without a
    // group sets every group, so the other roles look the same when disabled.
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, disabledText);
    p.setColor(QPalette::Disabled, QPalette::Button, grey(0.24));
    return p;
}

void UtilityWindowStyle::applyDark(QWidget* widget)
{
    widget->setPalette(darkPalette());
    // Without background filling, the widget would not paint its Window colour itself and the
    // parent's colours would show through.
    widget->setAutoFillBackground(true);
}

QFont UtilityWindowStyle::font(double pixelSize, QFont::Weight weight)
{
    QFont f = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    // Rounding means 12.6 becomes 13 pixels, so fractional sizes are lost.
    f.setPixelSize(qRound(pixelSize));
    f.setWeight(weight);
    return f;
}

QFont UtilityWindowStyle::monospaceFont(double pixelSize, QFont::Weight weight)
{
    QFont f = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // DejaVu Sans Mono, where installed, has the arrows and symbols that key names use at
    // a readable size; other monospaced fonts may draw them tiny or borrow them.
    static const bool haveDejaVu = QFontDatabase::hasFamily(QStringLiteral("DejaVu Sans Mono"));
    if (haveDejaVu)
        f.setFamilies({QStringLiteral("DejaVu Sans Mono"), f.family()});
    f.setPixelSize(qRound(pixelSize));
    f.setWeight(weight);
    return f;
}

void UtilityWindowStyle::paintFloatingBar(QPainter& painter, const QRect& rect)
{
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath outline;
    // The 0.25 inset keeps the 0.5-wide rim inside rect, since a stroke is centred on its path.
    outline.addRoundedRect(QRectF(rect).adjusted(0.25, 0.25, -0.25, -0.25), 8, 8);
    QColor ground = grey(0.16);
    // At 0.96 opacity, a trace of the sheet shows through the bar.
    ground.setAlphaF(0.96f);
    painter.fillPath(outline, ground);
    painter.setPen(QPen(grey(0.35), 0.5));
    painter.drawPath(outline);
}
