/*
 * Builds the small widgets and shared colours of the properties bar. Symbol buttons carry their
 * symbol name and highlight state as dynamic Qt properties. paintSymbol draws a button from those
 * two alone, so symbolButton and setHighlighted share one drawing path. The rest are stand-alone
 * helpers: handing keyboard focus back to the drawing view, size text for menus, the accent
 * colour, the cached fill palette and the ink dot icons.
 */
#include "BarParts.h"

#include "MarkupPalette.h"

#include "Canvas/CanvasController.h"
#include "SheetView/DrawingView.h"
#include "Widgets/AccessibleName.h"
#include "Widgets/PanelSymbols.h"
#include "Widgets/UtilityWindowStyle.h"

#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QToolButton>

#include <cmath>

namespace {

// Property names set on each symbol button. paintSymbol, setHighlighted and isHighlighted read
// them back from the button itself.
const char* const symbolProperty = "barSymbol";
const char* const highlightProperty = "barHighlighted";

void paintSymbol(QToolButton* button)
{
    const bool on = button->property(highlightProperty).toBool();
    // A highlighted button uses the accent lightened by half; otherwise a near-white grey.
    const QColor ink = on ? BarParts::accent().lighter(150) : UtilityWindowStyle::grey(0.92);
    // A symbol known by name gets a 14-point icon in the ink. A button without one keeps its
    // fallback text, and the style sheet colours that text instead.
    if (const std::optional<PanelSymbols::Symbol> symbol =
            PanelSymbols::named(button->property(symbolProperty).toString())) {
        button->setIcon(PanelSymbols::icon(*symbol, 14, ink));
    } else {
        button->setStyleSheet(
            QStringLiteral("QToolButton { color: %1; border: none; padding: 1px 3px; }").arg(ink.name()));
    }
}

} // namespace

QLabel* BarParts::caption(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setFont(UtilityWindowStyle::font(10));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, UtilityWindowStyle::secondaryText());
    label->setPalette(palette);
    return label;
}

QWidget* BarParts::divider(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFixedSize(1, 16);
    line->setAutoFillBackground(true);
    QPalette palette = line->palette();
    palette.setColor(QPalette::Window, UtilityWindowStyle::grey(0.35));
    line->setPalette(palette);
    return line;
}

QToolButton* BarParts::symbolButton(const QString& symbolName, const QString& fallbackText, const QString& help,
                                    QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);
    button->setCursor(Qt::ArrowCursor);
    button->setToolTip(help);
    button->setProperty(symbolProperty, symbolName);
    // Only a button without a symbol shows text. One with a symbol has no text, so its accessible
    // name follows the tool tip.
    if (!PanelSymbols::named(symbolName))
        button->setText(fallbackText);
    else
        AccessibleName::followToolTip(button);
    button->setFont(UtilityWindowStyle::font(12, QFont::DemiBold));
    // The highlight property is not set yet, so toBool() reads false and the first paint is
    // unhighlighted.
    paintSymbol(button);
    return button;
}

void BarParts::setHighlighted(QToolButton* button, bool highlighted)
{
    // Skips the repaint only when the stored state matches. The isValid test makes the first call
    // always store the property and paint, even with false.
    if (button->property(highlightProperty).toBool() == highlighted && button->property(highlightProperty).isValid())
        return;
    button->setProperty(highlightProperty, highlighted);
    paintSymbol(button);
}

bool BarParts::isHighlighted(const QToolButton* button)
{
    return button->property(highlightProperty).toBool();
}

void BarParts::focusCanvas(CanvasController& canvas)
{
    DrawingView* view = canvas.pdfView();
    if (!view || !view->window())
        return;
    view->window()->activateWindow();
    view->setFocus(Qt::OtherFocusReason);
}

std::function<void()> BarParts::focusCanvasAction(CanvasController& canvas)
{
    // Only a guarded pointer to the controller is captured. If the controller is deleted first,
    // calling the action does nothing.
    return [canvas = QPointer<CanvasController>(&canvas)] {
        if (canvas)
            focusCanvas(*canvas);
    };
}

QString BarParts::trimmed(double value)
{
    // Whole values below 1e15 in magnitude print through qint64 without a point: 12.0 gives "12"
    // and -0.0 gives "0". Fractions, NaN, infinities and 1e15 itself take one decimal, so 13.5
    // gives "13.5".
    if (std::isfinite(value) && value == std::floor(value) && std::abs(value) < 1e15)
        return QString::number(qint64(value));
    return QString::asprintf("%.1f", value);
}

QColor BarParts::accent()
{
    return QColor::fromRgbF(0.32f, 0.45f, 0.58f, 1.0f);
}

const QList<QPair<QString, MarkupColor>>& BarParts::fillColors()
{
    // Built once on the first call from MarkupPalette::fillColors(). Later calls return the same
    // list.
    static const QList<QPair<QString, MarkupColor>> colours = [] {
        QList<QPair<QString, MarkupColor>> list;
        for (const MarkupPalette::Entry& entry : MarkupPalette::fillColors())
            list.append({entry.name, entry.color});
        return list;
    }();
    return colours;
}

QIcon BarParts::inkDot(const MarkupColor& colour, bool current)
{
    // 28 × 28 pixels at ratio 2 make a 14-point icon.
    QPixmap pixmap(28, 28);
    pixmap.setDevicePixelRatio(2);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // The colour's own alpha is ignored; the dot is drawn opaque.
    painter.setBrush(QColor::fromRgbF(float(colour.red), float(colour.green), float(colour.blue), 1.0f));
    painter.drawEllipse(QRectF(0, 0, 14, 14));
    // The ring is inset by half its pen width so the stroke stays inside the dot. The current
    // colour gets 2 points of solid white, the others 0.5 points at quarter opacity.
    const double width = current ? 2 : 0.5;
    painter.setPen(QPen(current ? QColor(Qt::white) : QColor::fromRgbF(1, 1, 1, 0.25f), width));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(QRectF(width / 2, width / 2, 14 - width, 14 - width));
    return QIcon(pixmap);
}
