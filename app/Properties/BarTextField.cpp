#include "BarTextField.h"

#include <QKeyEvent>

BarTextField::BarTextField(const QString& identity, const QString& text, const QString& helpText,
                           std::function<void(const QString&)> commit, QWidget* parent)
    : QLineEdit(text, parent), m_identity(identity), m_committed(text), m_commit(std::move(commit))
{
    setToolTip(helpText);
    setObjectName(identity);
}

void BarTextField::showValue(const QString& text)
{
    if (hasFocus() || text == m_committed)
        return;
    m_committed = text;
    setText(text);
}

void BarTextField::commitIfChanged()
{
    const QString typed = text();
    if (typed == m_committed)
        return;
    m_committed = typed;
    if (m_commit)
        m_commit(typed);
}

void BarTextField::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        commitIfChanged();
        if (onReturn)
            onReturn();
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void BarTextField::focusOutEvent(QFocusEvent* event)
{
    commitIfChanged();
    QLineEdit::focusOutEvent(event);
}
