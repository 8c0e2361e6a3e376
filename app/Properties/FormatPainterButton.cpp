#include "FormatPainterButton.h"

#include "Canvas/CanvasController.h"
#include "Widgets/AccessibleName.h"
#include "Widgets/SymbolImages.h"

#include <QPointer>

FormatPainterButton::FormatPainterButton(CanvasController& canvas, QWidget* parent)
    : QToolButton(parent), m_canvas(canvas)
{
    setObjectName(QStringLiteral("formatPainter"));
    setAutoRaise(true);
    setFixedSize(24, 20);
    setToolTip(tr("Paint format: click each markup to give it this one's look — Esc finishes"));
    AccessibleName::followToolTip(this);
    QPointer<CanvasController> target(&canvas);
    connect(this, &QToolButton::clicked, this, [this, target] {
        if (!target)
            return;
        if (target->formatPainter())
            target->endFormatPainter();
        else
            target->armFormatPainter();
        refresh();
    });
    refresh();
}

QColor FormatPainterButton::onColour()
{
    return QColor::fromRgbF(0.42f, 0.62f, 0.86f);
}

void FormatPainterButton::refresh()
{
    m_tinted = m_canvas.formatPainter().has_value();
    const QColor ink = m_tinted ? onColour() : palette().color(QPalette::ButtonText);
    // The program's own drawing: an emoji brush needs a colour emoji font, which a Linux
    // desktop may lack, and then shows as an empty box.
    setIcon(SymbolImages::icon(QStringLiteral("paintbrush"), 14, ink));
}
