/*
 * Builds a hidden, dark, rounded floating panel with a drop shadow, holding a title and, when
 * asked, a line edit. The filter on that field turns Escape into fieldEscaped. setContent restyles
 * the panel once, for a widget that paints itself.
 */
#include "ChromePanel.h"

#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

ChromePanel::ChromePanel(const QString& title, bool withField, QWidget* parent)
    : QFrame(parent), m_title(new QLabel(title, this))
{
    // The style sheet's #ChromePanel rule matches this name, so the background and rounding stay
    // on the panel rather than on its children.
    setObjectName(QStringLiteral("ChromePanel"));
    setFrameShape(QFrame::NoFrame);
    setAutoFillBackground(true);
    setStyleSheet(QStringLiteral("#ChromePanel { background: rgba(40, 40, 40, 235); border-radius: 6px; }"
                                 "QLabel { color: white; }"));
    auto* shadow = new QGraphicsDropShadowEffect(this);
    shadow->setBlurRadius(12);
    shadow->setOffset(0, 2);
    setGraphicsEffect(shadow);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(10, 6, 10, 6);
    layout->addWidget(m_title);
    if (withField) {
        m_field = new QLineEdit(this);
        m_field->setMinimumWidth(90);
        // Watched so that Escape can be caught before the line edit handles it.
        m_field->installEventFilter(this);
        layout->addWidget(m_field);
    }
    // Starts hidden; the owner shows it when a session begins.
    hide();
}

QString ChromePanel::title() const
{
    return m_title->text();
}

void ChromePanel::setFieldTakesTyping(bool takes)
{
    if (m_field)
        m_field->setReadOnly(!takes);
}

bool ChromePanel::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_field && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        emit fieldEscaped();
        // Eaten, so neither the field nor the window reacts to this Escape.
        return true;
    }
    return QFrame::eventFilter(watched, event);
}

void ChromePanel::setContent(QWidget* content)
{
    // Only the first non-null content is taken; later calls change nothing.
    if (m_content || !content)
        return;
    m_content = content;
    m_title->hide();
    setAutoFillBackground(false);
    // A translucent ground lets the content paint its own background while the shadow effect still
    // draws around it.
    setAttribute(Qt::WA_TranslucentBackground);
    setStyleSheet(QStringLiteral("#ChromePanel { background: transparent; }"));
    layout()->setContentsMargins(0, 0, 0, 0);
    layout()->addWidget(content);
}
