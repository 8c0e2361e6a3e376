/*
 * Draws and runs a section header band: a translucent accent fill with rounded top corners, a tint
 * rule along the bottom pixel, an optional chevron, the title elided to fit and an optional count
 * at the right. The static paint does all of the drawing, and paintEvent calls it with the
 * widget's own state, passing the expanded flag only when the header is collapsible. Setters skip
 * unchanged values and repaint, while a press followed by a release toggles the flag and emits
 * expandedChanged.
 */
#include "PanelSectionHeader.h"

#include "PaneContainerView.h"
#include "PanelSymbols.h"
#include "UtilityWindowStyle.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace {

// Layout in pixels, shared by sizeHint and paint so that measured and drawn widths agree.
constexpr int kHorizontalPadding = 6;
constexpr int kVerticalPadding = 4;
constexpr int kSpacing = 5;
constexpr int kChevronWidth = 8;
constexpr int kCornerRadius = 4;

QFont titleFont()
{
    return UtilityWindowStyle::monospaceFont(10, QFont::DemiBold);
}
QFont countFont()
{
    return UtilityWindowStyle::monospaceFont(9);
}

} // namespace

PanelSectionHeader::PanelSectionHeader(const QString& title, QWidget* parent) : QWidget(parent), m_title(title)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QColor PanelSectionHeader::tint()
{
    static const QColor colour = QColor::fromRgbF(0.56f, 0.70f, 0.82f, 1.0f);
    return colour;
}

void PanelSectionHeader::setTitle(const QString& title)
{
    // Each setter returns early on an unchanged value; setTitle also calls updateGeometry because
    // the title's width feeds sizeHint.
    if (title == m_title)
        return;
    m_title = title;
    updateHelp();
    updateGeometry();
    update();
}

void PanelSectionHeader::setCount(std::optional<int> count)
{
    if (count == m_count)
        return;
    m_count = count;
    update();
}

void PanelSectionHeader::setCollapsible(bool collapsible)
{
    if (collapsible == m_collapsible)
        return;
    m_collapsible = collapsible;
    setCursor(collapsible ? Qt::PointingHandCursor : Qt::ArrowCursor);
    updateHelp();
    update();
}

void PanelSectionHeader::setExpanded(bool expanded)
{
    if (expanded == m_expanded)
        return;
    m_expanded = expanded;
    updateHelp();
    update();
}

void PanelSectionHeader::updateHelp()
{
    // The help text names what a click would do, "Collapse " plus the title while expanded and
    // "Expand " plus the title while collapsed.
    if (!m_collapsible)
        setToolTip(QString());
    else
        setToolTip((m_expanded ? tr("Collapse ") : tr("Expand ")) + m_title);
}

QSize PanelSectionHeader::sizeHint() const
{
    const QFontMetrics title(titleFont());
    // Full band width is padding on both sides, the title, the chevron plus its gap and the count
    // plus its gap. Example: a 60-pixel title on a collapsible header with a 14-pixel count gives
    // 12 + 60 + 13 + 19 = 104.
    int width = 2 * kHorizontalPadding + title.horizontalAdvance(m_title);
    if (m_collapsible)
        width += kChevronWidth + kSpacing;
    if (m_count)
        width += kSpacing + QFontMetrics(countFont()).horizontalAdvance(QString::number(*m_count));
    return QSize(width, bandHeight());
}

QSize PanelSectionHeader::minimumSizeHint() const
{
    // The title may elide to nothing, so the minimum keeps only padding and chevron: 25 pixels
    // when collapsible, 12 otherwise.
    return QSize(2 * kHorizontalPadding + (m_collapsible ? kChevronWidth + kSpacing : 0), sizeHint().height());
}

void PanelSectionHeader::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paint(painter, rect(), m_title, m_count, m_collapsible ? std::optional<bool>(m_expanded) : std::nullopt);
}

int PanelSectionHeader::bandHeight()
{
    // The extra pixel holds the tint rule along the bottom.
    return QFontMetrics(titleFont()).height() + 2 * kVerticalPadding + 1;
}

void PanelSectionHeader::paint(QPainter& painter, const QRectF& rect, const QString& title, std::optional<int> count,
                               std::optional<bool> expanded)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    const QRectF band = rect;

    // Rounded top corners, square bottom corners.
    QPainterPath background;
    background.addRoundedRect(band, kCornerRadius, kCornerRadius);
    // The rounded rectangle and a plain rectangle over the lower half, joined under the winding
    // rule and simplified into one outline, give the squared bottom corners.
    background.addRect(band.adjusted(0, band.height() / 2, 0, 0));
    background.setFillRule(Qt::WindingFill);
    QColor fill = PaneContainerView::accentColor();
    fill.setAlphaF(0.28f);
    painter.fillPath(background.simplified(), fill);

    QColor rule = tint();
    rule.setAlphaF(0.5f);
    painter.fillRect(QRectF(band.left(), band.bottom() - 1, band.width(), 1), rule);

    // Content drops the padding and the bottom rule pixel; the chevron and the count then trim it
    // from the left and right, and the title gets whatever remains.
    QRectF content = band.adjusted(kHorizontalPadding, 0, -kHorizontalPadding, -1);
    // This tests presence only, so any collapsible header gets a chevron, whether expanded or not.
    if (expanded) {
        const QRectF chevron(content.left(), content.center().y() - kChevronWidth / 2.0, kChevronWidth, kChevronWidth);
        painter.save();
        // Rotating 90° about the chevron's centre turns the right-pointing chevron down while
        // expanded.
        painter.translate(chevron.center());
        if (*expanded)
            painter.rotate(90);
        painter.translate(-chevron.center());
        PanelSymbols::paint(painter, PanelSymbols::Symbol::chevronRight, chevron, tint(), 1.3);
        painter.restore();
        content.setLeft(chevron.right() + kSpacing);
    }
    if (count) {
        painter.setFont(countFont());
        painter.setPen(UtilityWindowStyle::secondaryText());
        const QString number = QString::number(*count);
        const int width = painter.fontMetrics().horizontalAdvance(number);
        painter.drawText(QRectF(content.right() - width, content.top(), width, content.height()),
                         Qt::AlignRight | Qt::AlignVCenter, number);
        content.setRight(content.right() - width - kSpacing);
    }
    painter.setFont(titleFont());
    painter.setPen(tint());
    const QString shown = painter.fontMetrics().elidedText(title, Qt::ElideRight, int(content.width()));
    painter.drawText(content, Qt::AlignLeft | Qt::AlignVCenter, shown);
    painter.restore();
}

void PanelSectionHeader::mousePressEvent(QMouseEvent* event)
{
    // Only left presses on a collapsible header are taken; other presses go to the base class.
    if (m_collapsible && event->button() == Qt::LeftButton) {
        m_pressed = true;
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void PanelSectionHeader::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_collapsible && m_pressed && event->button() == Qt::LeftButton) {
        m_pressed = false;
        // The flag toggles only if the release lands inside the header, so dragging off cancels
        // the click. The flag is changed here rather than through setExpanded, then emitted.
        if (rect().contains(event->position().toPoint())) {
            m_expanded = !m_expanded;
            updateHelp();
            update();
            emit expandedChanged(m_expanded);
        }
        event->accept();
        return;
    }
    // Clears a press left over from any other release.
    m_pressed = false;
    QWidget::mouseReleaseEvent(event);
}
