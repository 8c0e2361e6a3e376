#include "FilterField.h"

#include "AccessibleName.h"
#include "PanelSymbols.h"
#include "UtilityWindowStyle.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>

FilterField::FilterField(const QString& placeholder, const QMargins& padding, QWidget* parent) : QWidget(parent)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(padding);
    row->setSpacing(8);

    auto* glass = new QLabel(this);
    glass->setPixmap(PanelSymbols::icon(PanelSymbols::Symbol::magnifyingGlass, 12, UtilityWindowStyle::grey(0.55))
                         .pixmap(QSize(12, 12), devicePixelRatioF()));
    row->addWidget(glass, 0, Qt::AlignVCenter);

    m_edit = new QLineEdit(this);
    m_edit->setFrame(false);
    m_edit->setPlaceholderText(placeholder);
    // The placeholder is gone once something is typed; the field keeps its words as its name
    // unless the owner names it.
    m_edit->setAccessibleName(placeholder);
    m_edit->setFont(UtilityWindowStyle::font(12));
    m_edit->setTextMargins(0, 0, 0, 0);
    // A plain field: no box of its own, the band behind it is the field.
    QPalette palette = m_edit->palette();
    palette.setColor(QPalette::Base, Qt::transparent);
    m_edit->setPalette(palette);
    m_edit->setAttribute(Qt::WA_MacShowFocusRect, false);
    m_edit->installEventFilter(this);
    row->addWidget(m_edit, 1, Qt::AlignVCenter);

    m_clear = new QToolButton(this);
    m_clear->setAutoRaise(true);
    m_clear->setIcon(PanelSymbols::icon(PanelSymbols::Symbol::xmarkCircleFill, 11, UtilityWindowStyle::grey(0.5)));
    m_clear->setIconSize(QSize(11, 11));
    m_clear->setToolTip(tr("Clear the filter"));
    // The button shows only a symbol: it is named by its tool tip, and by the one an owner
    // gives it instead.
    AccessibleName::followToolTip(m_clear);
    m_clear->setCursor(Qt::ArrowCursor);
    m_clear->setStyleSheet(QStringLiteral("QToolButton { border: none; padding: 0px; background: transparent; }"));
    m_clear->setVisible(false);
    row->addWidget(m_clear, 0, Qt::AlignVCenter);

    connect(m_clear, &QToolButton::clicked, m_edit, &QLineEdit::clear);
    connect(m_edit, &QLineEdit::textChanged, this, &FilterField::textChanged);
}

QString FilterField::text() const
{
    return m_edit->text();
}

void FilterField::setText(const QString& text)
{
    m_edit->setText(text);
}

void FilterField::setClearButtonVisible(bool visible)
{
    m_clear->setVisible(visible);
}

void FilterField::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    QPainterPath band;
    band.addRoundedRect(QRectF(rect()), 6, 6);
    painter.fillPath(band, UtilityWindowStyle::grey(0.22));
}

bool FilterField::eventFilter(QObject* watched, QEvent* event)
{
    // Escape clears the filter; an empty filter leaves it to the window (which may close).
    if (watched == m_edit && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape && !m_edit->text().isEmpty()) {
        m_edit->clear();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
