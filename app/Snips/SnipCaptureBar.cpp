/*
 * Builds the small dark bar that appears when a capture ends, with two flat buttons and a hairline
 * divider between them. Both buttons close the capture offer through the CanvasController. "File
 * as detail" also hands the offered entry to a static hook that the application installs. The
 * canvas is held through a QPointer, so each click does nothing once the canvas is gone. When this
 * code is loaded, it registers a factory with PaneBarContent so that panes can create the bar.
 */
#include "SnipCaptureBar.h"

#include "Canvas/CanvasController.h"
#include "Canvas/PaneBarContent.h"
#include "Widgets/PanelSectionHeader.h"
#include "Widgets/SymbolImages.h"
#include "Widgets/UtilityWindowStyle.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>

namespace {

QToolButton* barButton(QWidget* parent, const QString& text, const QString& symbol, const QColor& ink,
                       const QString& help)
{
    auto* button = new QToolButton(parent);
    button->setAutoRaise(true);
    // NoFocus stops a click on the bar from taking keyboard focus.
    button->setFocusPolicy(Qt::NoFocus);
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setIconSize(QSize(12, 12));
    button->setCursor(Qt::PointingHandCursor);
    button->setFont(UtilityWindowStyle::font(11));
    button->setText(text);
    button->setIcon(SymbolImages::icon(symbol, 12, ink));
    button->setToolTip(help);
    button->setAccessibleName(text);
    button->setAccessibleDescription(help);
    // The colour is written with its alpha (HexArgb), so a translucent ink keeps its transparency
    // in the text.
    button->setStyleSheet(QStringLiteral("QToolButton { color: %1; border: none; background: transparent; }")
                              .arg(ink.name(QColor::HexArgb)));
    return button;
}

} // namespace

SnipCaptureBar::SnipCaptureBar(CanvasController* canvas, QWidget* parent) : QWidget(parent), m_canvas(canvas)
{
    setObjectName(QStringLiteral("snipCaptureBar"));
    setAccessibleName(tr("Snip captured"));
    UtilityWindowStyle::applyDark(this);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(10, 5, 10, 5);
    row->setSpacing(8);

    m_copied = barButton(this, tr("Copied — Ctrl V pastes"), QStringLiteral("doc.on.clipboard"),
                         UtilityWindowStyle::grey(0.85),
                         tr("The capture is in the snip memory — Ctrl V pastes it on any sheet"));
    auto* divider = new QWidget(this);
    // A 1×14 widget with a filled background draws the divider line without any custom painting.
    divider->setFixedSize(1, 14);
    divider->setAutoFillBackground(true);
    QPalette line = divider->palette();
    line.setColor(QPalette::Window, UtilityWindowStyle::grey(0.35));
    divider->setPalette(line);
    m_file = barButton(this, tr("File as detail"), QStringLiteral("tray.and.arrow.down"), PanelSectionHeader::tint(),
                       tr("Also add the capture to your detail library's Inbox"));
    row->addWidget(m_copied, 0, Qt::AlignVCenter);
    row->addWidget(divider, 0, Qt::AlignVCenter);
    row->addWidget(m_file, 0, Qt::AlignVCenter);

    connect(m_copied, &QToolButton::clicked, this, [this] {
        if (m_canvas)
            m_canvas->dismissSnipCaptureOffer();
    });
    connect(m_file, &QToolButton::clicked, this, [this] { fileOffer(); });
}

std::function<void(const SnipEntry&)>& SnipCaptureBar::fileAsDetail()
{
    // A function-local static: every bar shares the one hook. It is empty until something assigns
    // to it.
    static std::function<void(const SnipEntry&)> file;
    return file;
}

void SnipCaptureBar::fileOffer()
{
    // There is nothing to do when the canvas is gone or no offer is held.
    if (!m_canvas || !m_canvas->snipCaptureOffer())
        return;
    // The entry is copied by value, because dismissing the offer on the next line clears the offer
    // it comes from.
    const SnipEntry entry = m_canvas->snipCaptureOffer()->entry;
    // The bar goes first; filing rescans the library, which the pane need not wait for.
    m_canvas->dismissSnipCaptureOffer();
    // With no hook installed, the click has already closed the bar and does nothing more.
    if (fileAsDetail())
        fileAsDetail()(entry);
}

void SnipCaptureBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath ground;
    // The rectangle is inset by half a pixel so that the 1-pixel border falls on pixel centres.
    // The corners are rounded with a radius of 7.
    ground.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 7, 7);
    QColor fill = UtilityWindowStyle::grey(0.18);
    // The fill is almost opaque (0.97), so only a trace of the sheet shows through the bar.
    fill.setAlphaF(0.97f);
    painter.fillPath(ground, fill);
    painter.setPen(QPen(UtilityWindowStyle::grey(0.35), 1));
    painter.drawPath(ground);
}

namespace {
// The variable exists only to run the lambda during static initialisation, which installs the bar
// factory.
[[maybe_unused]] const bool captureBarInstalled = [] {
    PaneBarContent::makeCaptureBar() = [](CanvasController* canvas) -> QWidget* { return new SnipCaptureBar(canvas); };
    return true;
}();
} // namespace
