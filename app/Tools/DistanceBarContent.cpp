/*
 * Lays out a caption, a line edit and a unit label in one row, and watches the line edit's key
 * presses through an event filter on this widget. Return runs the text through acceptedNumber and
 * hands any number that passes to the configured commit. Escape drops the field's focus and calls
 * the configured cancel. Both keys are consumed there; every other key and event goes on as usual.
 */
#include "DistanceBarContent.h"

#include "BarStyle.h"
#include "Widgets/BarNumber.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>

DistanceBarContent::DistanceBarContent(const Configuration& configuration, QWidget* parent)
    : QWidget(parent), m_configuration(configuration), m_label(new QLabel(configuration.label, this)),
      m_field(new QLineEdit(this)), m_unit(new QLabel(configuration.unit, this))
{
    BarStyle::applyCaption(m_label, true);
    BarStyle::applyField(m_field, 64);
    m_field->setPlaceholderText(QStringLiteral("distance"));
    m_field->setToolTip(configuration.help);
    m_field->installEventFilter(this);
    BarStyle::applyCaption(m_unit, false);
    auto* row = new QHBoxLayout(this);
    BarStyle::applyRow(row);
    row->addWidget(m_label);
    row->addWidget(m_field);
    row->addWidget(m_unit);
}

void DistanceBarContent::setLabel(const QString& label)
{
    if (m_label->text() != label)
        m_label->setText(label);
}

QString DistanceBarContent::labelText() const
{
    return m_label->text();
}

QString DistanceBarContent::unitText() const
{
    return m_unit->text();
}

std::optional<double> DistanceBarContent::acceptedNumber(const QString& text, bool allowsNegative)
{
    QString rewritten = text;
    // A decimal comma becomes a point before the strict reader sees it, so "2,5" is read as "2.5".
    rewritten.replace(QLatin1Char(','), QLatin1Char('.'));
    const std::optional<double> number = BarNumber::read(rewritten);
    if (!number)
        return std::nullopt;
    // With negatives allowed, only zero is refused, so "-3" gives -3; otherwise anything not above
    // zero is refused, so "-3" and "0" give nothing.
    if (allowsNegative ? *number == 0 : !(*number > 0))
        return std::nullopt;
    return number;
}

void DistanceBarContent::commitTyped()
{
    const std::optional<double> number = acceptedNumber(m_field->text(), m_configuration.allowsNegative);
    // A refused text or an empty commit does nothing, and the field keeps its text either way.
    if (number && m_configuration.commit)
        m_configuration.commit(*number);
}

bool DistanceBarContent::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_field || event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Escape) {
        m_field->clearFocus();
        if (m_configuration.cancel)
            m_configuration.cancel();
        return true;
    }
    // Return is the bar's alone: a line edit passes it on to its window, where the sheet
    // would take it as finishing the tool's work.
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        commitTyped();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void DistanceBarContent::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    BarStyle::paintGround(painter, rect());
}
