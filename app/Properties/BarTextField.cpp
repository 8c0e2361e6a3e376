#include "BarTextField.h"

#include "Widgets/AccessibleName.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QPointer>

BarTextField::BarTextField(const QString& placeholder, const QString& help, bool commitsOnFocusLoss, QWidget* parent)
    : QLineEdit(parent), m_commitsOnFocusLoss(commitsOnFocusLoss)
{
    setPlaceholderText(placeholder);
    setToolTip(help);
    // The placeholder goes once something is typed: a screen reader names the field by its
    // help, as it names the symbol buttons beside it.
    AccessibleName::followToolTip(this);
    setClearButtonEnabled(false);
}

void BarTextField::present(const QString& identity, const QString& text, Commit commit)
{
    if (m_presented && identity == m_identity) {
        m_commit = std::move(commit);
        return;
    }
    m_presented = true;
    m_identity = identity;
    m_commit = std::move(commit);
    setText(text);
}

void BarTextField::commitText()
{
    setModified(false);
    if (m_commit) {
        const Commit commit = m_commit;
        commit(text());
    }
}

void BarTextField::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // The commit refreshes the bar, which may replace this field.
        const QPointer<BarTextField> alive(this);
        const std::function<void()> onReturn = m_onReturn;
        commitText();
        if (onReturn)
            onReturn();
        if (alive)
            event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void BarTextField::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    // A number field commits only typing: passed through, it keeps the stored value, which
    // its text may show rounded.
    if (m_commitsOnFocusLoss && (m_commitsUntyped || isModified()))
        commitText();
}
