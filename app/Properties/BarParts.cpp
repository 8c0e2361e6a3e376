#include "BarParts.h"

#include "Canvas/CanvasController.h"
#include "SheetView/DrawingView.h"
#include "Widgets/PanelSymbols.h"
#include "Widgets/UtilityWindowStyle.h"

#include <QFrame>
#include <QLabel>
#include <QToolButton>

#include <cmath>

namespace {

const char* const symbolProperty = "barSymbol";
const char* const highlightProperty = "barHighlighted";

void paintSymbol(QToolButton* button)
{
    const bool on = button->property(highlightProperty).toBool();
    const QColor ink = on ? BarParts::accent().lighter(150) : UtilityWindowStyle::grey(0.92);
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
    if (!PanelSymbols::named(symbolName))
        button->setText(fallbackText);
    button->setFont(UtilityWindowStyle::font(12, QFont::DemiBold));
    paintSymbol(button);
    return button;
}

void BarParts::setHighlighted(QToolButton* button, bool highlighted)
{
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

QString BarParts::trimmed(double value)
{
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
    static const QList<QPair<QString, MarkupColor>> colours = {
        {QStringLiteral("White"), {1, 1, 1, 1}},           {QStringLiteral("Red"), {0.85, 0.1, 0.1, 1}},
        {QStringLiteral("Blue"), {0.16, 0.32, 0.85, 1}},   {QStringLiteral("Green"), {0, 0.55, 0.24, 1}},
        {QStringLiteral("Orange"), {0.95, 0.55, 0.05, 1}}, {QStringLiteral("Yellow"), {1, 0.8, 0, 1}},
        {QStringLiteral("Magenta"), {0.85, 0.1, 0.55, 1}}, {QStringLiteral("Purple"), {0.5, 0.2, 0.75, 1}},
        {QStringLiteral("Teal"), {0, 0.55, 0.6, 1}},       {QStringLiteral("Brown"), {0.55, 0.35, 0.15, 1}},
        {QStringLiteral("Grey"), {0.45, 0.45, 0.45, 1}},   {QStringLiteral("Black"), {0.12, 0.12, 0.12, 1}},
    };
    return colours;
}
